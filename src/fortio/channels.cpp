/*
 * Keeps one table from channel numbers to open files. Opening a channel first closes what the
 * number held, then builds the file and files it under its canonical key; lookups go through the
 * table and check the file's kind. Adding or removing an entry raises generation_, so an unchanged
 * value means the same entries.
 */
#include "fortio/channels.hpp"

#include <climits>

#include "fortio/path.hpp"

namespace fortio {

Channels& channels() {
    static Channels table;
    return table;
}

bool Channels::is_open(int n) const { return units_.count(n) != 0; }

std::optional<int> Channels::find(std::string_view path) const {
    std::string key = canonical_key(resolve_path(path));
    // A linear scan in ascending channel order, so the lowest number wins when two channels hold
    // the same file.
    for (const auto& [n, e] : units_)
        if (e.key == key) return n;
    return std::nullopt;
}

std::string Channels::name(int n) const {
    auto it = units_.find(n);
    return it == units_.end() ? std::string() : it->second.unit->path();
}

// The key is taken once the file exists, so that a later change of the
// working folder does not change which file a channel holds.
template <class F>
F& Channels::bind(int n, std::unique_ptr<F> f) {
    // Taken before the move below empties f; the file object itself stays where it is.
    F& ref = *f;
    std::string key = canonical_key(f->path());
    units_[n] = Entry{std::move(f), std::move(key)};
    ++generation_;
    return ref;
}

DirectFile& Channels::open_direct(int n, std::string_view path, Status st, std::size_t recl) {
    // If building the new file throws, the old one is already closed and the channel stays empty.
    close(n);
    return bind(n, std::make_unique<DirectFile>(std::string(path), st, recl));
}

SeqFile& Channels::open_seq(int n, std::string_view path, Status st) {
    close(n);
    return bind(n, std::make_unique<SeqFile>(std::string(path), st));
}

TextFile& Channels::open_text(int n, std::string_view path, Status st) {
    close(n);
    return bind(n, std::make_unique<TextFile>(std::string(path), st));
}

Unit* Channels::unit(int n) {
    auto it = units_.find(n);
    return it == units_.end() ? nullptr : it->second.unit.get();
}

template <class F>
static F& typed(Channels& c, int n, const char* kind) {
    Unit* u = c.unit(n);
    if (!u) throw FileError("channel " + std::to_string(n), "channel not open");
    auto* f = dynamic_cast<F*>(u);
    if (!f) throw FileError(u->path(), std::string("channel ") + std::to_string(n) + " is not a " + kind + " file");
    return *f;
}

DirectFile& Channels::direct(int n) { return typed<DirectFile>(*this, n, "direct-access"); }
SeqFile& Channels::seq(int n) { return typed<SeqFile>(*this, n, "sequential"); }
TextFile& Channels::text(int n) { return typed<TextFile>(*this, n, "text"); }

TextFile& Channels::text_or_default(int n) {
    // Channel 7, when not open, becomes the file "fort.7"; an open channel of another kind still
    // throws.
    if (!is_open(n)) return open_text(n, "fort." + std::to_string(n), Status::Unknown);
    return text(n);
}

void Channels::close(int n, bool remove) {
    auto it = units_.find(n);
    if (it == units_.end()) return;
    // The entry goes before the file is closed, so the channel is free even when close throws.
    std::unique_ptr<Unit> u = std::move(it->second.unit);
    units_.erase(it);
    ++generation_;
    u->close(remove);
}

void Channels::close_quietly(int n, bool remove) {
    try {
        close(n, remove);
    } catch (const FileError&) {
    }
}

void Channels::close_range(int first, int last) {
    std::string failed;
    // A failure does not stop the loop: if 12 and 15 fail in 10 to 20, all are still closed and
    // 12's message is thrown.
    for (auto it = units_.lower_bound(first); it != units_.end() && it->first <= last;) {
        std::unique_ptr<Unit> u = std::move(it->second.unit);
        it = units_.erase(it);
        ++generation_;
        try {
            u->close();
        } catch (const FileError& e) {
            if (failed.empty()) failed = e.what();
        }
    }
    if (!failed.empty()) throw FileError(failed, "close failed");
}

void Channels::close_all() {
    try {
        close_range(INT_MIN, INT_MAX);
    } catch (const FileError&) {
    }
}

}  // namespace fortio
