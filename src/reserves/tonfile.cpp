/*
 * Writes the reserves of a pass from the level records into the ton file, and reads such a file
 * back through an index by level. TONOUT encodes a header and then one record per rock with
 * tonnage, sending the same bytes to an optional copy. TonFileReader checks layout, header and
 * length in that order before it indexes the record heads; the tonnage blocks stay on disk until
 * read_block fetches one. Both sides derive the record length and the expected header from the
 * same functions, so a change to either applies to writing and reading together.
 */
#include "reserves/tonfile.hpp"

#include <algorithm>
#include <cstring>

#include "fortio/channels.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/stop.hpp"

namespace reserves {

// One process, two grade items, three cut-offs and no volume give 1 x 3 x 4 = 12 values, so 8 x 12
// + 12 = 108 bytes.
std::size_t ton_record_length(const ReserveCounts& c) { return 8 * c.block_values() + TonRecordHead::kSize; }

std::string ton_layout_refusal(std::string_view file, const ReserveCounts& c) {
    const std::size_t recl = ton_record_length(c);
    // A block of one value gives 20 bytes, too few for the header; two values give 28, which is
    // enough.
    if (recl >= TonFileHeader::kSize) return {};
    return "Ton file " + std::string(fortio::rtrim(file)) + ": records of " + std::to_string(recl) + " bytes (NUMPROC " +
           std::to_string(c.NUMPROC) + ", NMINSMAX " + std::to_string(c.NMINSMAX) + ", NCUTSMAX " +
           std::to_string(c.NCUTSMAX) + ", VARDENS " + std::to_string(c.VARDENS) + ") cannot hold the " +
           std::to_string(TonFileHeader::kSize) + "-byte header";
}

// The marker keeps the default of its struct; only the five counts come from the caller.
TonFileHeader ton_header(const ReserveCounts& c) {
    TonFileHeader h;
    h.NMINSMAX = c.NMINSMAX;
    h.NCUTSMAX = c.NCUTSMAX;
    h.NRCKS = c.NRCKS;
    h.VARDENS = c.VARDENS;
    h.NUMPROC = c.NUMPROC;
    return h;
}

void encode_ton_header(const ReserveCounts& c, fortio::Bytes rec) {
    // The header covers just the first 24 bytes, so the rest of the record must be cleared or it
    // would carry whatever the buffer held before.
    std::fill(rec.begin(), rec.end(), std::byte{0});
    fortio::layout::encode(ton_header(c), rec);
}

void encode_ton_record(const TonRecordHead& head, std::span<const double> block, fortio::Bytes rec) {
    // A longer `rec` is accepted, and the bytes past the block keep their old content.
    if (rec.size() < TonRecordHead::kSize + 8 * block.size()) throw std::invalid_argument("ton record too short");
    fortio::layout::encode(head, rec);
    if (!block.empty()) std::memcpy(rec.data() + TonRecordHead::kSize, block.data(), 8 * block.size());
}

// ---------------------------------------------------------------------------
// Writer

std::string ton_copy_name(std::string_view prefix) {
    // A field never written holds NUL bytes: they count as blanks.
    std::string p(prefix);
    // Done before the tests below, which look for blanks: a prefix of ABC padded with NUL bytes
    // becomes ABC.TON, and one of NUL bytes alone gives no copy name.
    std::replace(p.begin(), p.end(), '\0', ' ');
    if (p.empty() || p[0] == ' ') return {};
    return std::string(fortio::rtrim(p)) + ".TON";
}

namespace {

// The files of one TONOUT call; a failure closes and removes what was
// begun (a ton file cut short must not pass for a whole one) and ends the run.
class TonWriter {
public:
    explicit TonWriter(std::size_t recl) : recl_(recl) {}

    // Touches only channels whose opened_ flag is set, so a channel in use by someone else is left
    // alone. The cleanup has to come first because the stop does not return.
    [[noreturn]] void fail(const std::string& message) {
        auto& ch = fortio::channels();
        for (int channel : {kTonChannel, kTonCopyChannel})
            if (opened_[channel == kTonChannel ? 0 : 1]) ch.close_quietly(channel, true);
        platform::stop_with_error(message);
    }

    // Deletes `name` and creates it new on `channel`.
    void create(int channel, const std::string& name) {
        // If deleting or creating fails, the flag for this channel is still unset, so fail removes
        // only a file already begun on the other channel.
        if (platform::delete_file(name) != platform::kOk) fail("ERROR: Cannot overwrite File " + name);
        try {
            fortio::channels().open_direct(channel, name, fortio::Status::New, recl_);
        } catch (const fortio::FileError&) {
            fail("ERROR: Cannot create ton file " + name);
        }
        opened_[channel == kTonChannel ? 0 : 1] = true;
    }

    void write(int channel, const std::string& name, std::int64_t rec, fortio::CBytes bytes) {
        try {
            fortio::channels().direct(channel).write(rec, bytes);
        } catch (const fortio::FileError&) {
            fail("ERROR: Cannot write ton file " + name);
        }
    }

    // A failed close counts as a failed write. The flag is cleared only after success, so once the
    // ton file is closed, trouble closing the copy no longer removes the ton file.
    void close(int channel, const std::string& name) {
        try {
            fortio::channels().close(channel);
        } catch (const fortio::FileError&) {
            fail("ERROR: Cannot write ton file " + name);
        }
        opened_[channel == kTonChannel ? 0 : 1] = false;
    }

private:
    std::size_t recl_;
    bool opened_[2] = {false, false};
};

}  // namespace

void TONOUT(const ReservePass& pass, const LevelStore& levels, std::string_view ton_name, std::string_view copy_name) {
    const ReserveCounts& c = pass.counts;
    const std::size_t recl = ton_record_length(c);
    const std::string ton(fortio::rtrim(ton_name));
    const std::string copy(fortio::rtrim(copy_name));
    // A copy under the ton file's own name would delete what was just written.
    const bool want_copy = !copy.empty() && fortio::canonical_key(fortio::resolve_path(copy)) !=
                                                fortio::canonical_key(fortio::resolve_path(ton));
    // Must precede create, which deletes the existing file: a refused layout leaves the old ton
    // file in place.
    if (const std::string why = ton_layout_refusal(ton, c); !why.empty()) platform::stop_with_error("ERROR: " + why);

    TonWriter out(recl);
    std::vector<std::byte> rec(recl);
    encode_ton_header(c, rec);
    out.create(kTonChannel, ton);
    out.write(kTonChannel, ton, 1, rec);
    if (want_copy) {
        out.create(kTonCopyChannel, copy);
        out.write(kTonCopyChannel, copy, 1, rec);
    }
    // One buffer holds a whole level, all rocks, and is overwritten on each pass of the level
    // loop.
    std::vector<double> values(c.level_values());
    std::int64_t n = 1;
    const std::size_t block = c.block_values();
    const int NC = c.classes();
    for (int level = 1; level <= pass.NLEV; ++level) {
        try {
            levels.read(level, values);
        } catch (const fortio::FileError&) {
            out.fail("ERROR: Cannot read level record " + std::to_string(level) + " of the reserve pass");
        }
        for (int r = 1; r <= c.NRCKS; ++r) {
            double sum = 0;
            // Item 1 in class NC is the tonnage of all material, unscaled by ore fraction, so a
            // rock without any ore above cut-off still gets its record.
            for (int p = 1; p <= c.NUMPROC; ++p) sum += values[c.index(p, 1, NC, r)];
            // Written as a negation so that a NaN sum is skipped as well as zero and negative
            // ones.
            if (!(sum > 0.0)) continue;
            // Counted only for rocks that are written, which keeps the records without gaps: if
            // level 1 has tonnage in rocks 1 and 3, they become records 2 and 3.
            ++n;
            const TonRecordHead head{level, r, pass.IRPT[static_cast<std::size_t>(r - 1)]};
            // Rock varies slowest in a level record, so its block is one contiguous run: with 12
            // values per block, rock 3 starts at value 24.
            encode_ton_record(head, std::span<const double>(values).subspan((r - 1) * block, block), rec);
            out.write(kTonChannel, ton, n, rec);
            if (want_copy) out.write(kTonCopyChannel, copy, n, rec);
        }
    }
    out.close(kTonChannel, ton);
    if (want_copy) out.close(kTonCopyChannel, copy);
}

// ---------------------------------------------------------------------------
// Reader

TonFileReader::TonFileReader(int channel, std::string_view path, const ReserveCounts& expected, int nlev,
                             Outside outside, Order order)
    : channel_(channel), counts_(expected), nlev_(nlev), by_level_(static_cast<std::size_t>(nlev > 0 ? nlev : 0)),
      buf_(ton_record_length(expected)) {
    using Kind = TonFileError::Kind;
    const std::string name(fortio::rtrim(path));
    if (const std::string why = ton_layout_refusal(name, expected); !why.empty())
        throw TonFileError(Kind::Layout, "", why);
    auto& ch = fortio::channels();
    fortio::DirectFile* f = nullptr;
    try {
        // Thrown inside the try so that an absent file and a failed open end in the same
        // CannotOpen error.
        if (!fortio::find_existing(name)) throw fortio::FileError(name, "not found");
        f = &ch.open_direct(channel_, name, fortio::Status::Old, buf_.size());
    } catch (const fortio::FileError&) {
        throw TonFileError(Kind::CannotOpen, "", "cannot open ton file " + name);
    }
    // A constructor that throws runs no destructor for its object, so each refusal from here on
    // closes the channel itself.
    if (!f->read(1, buf_)) {
        ch.close_quietly(channel_);
        throw TonFileError(Kind::Header, "1", "cannot read the header of ton file " + name);
    }
    TonFileHeader h;
    fortio::layout::decode(fortio::CBytes(buf_), h);
    const TonFileHeader want = ton_header(expected);
    // Equal record lengths do not prove equal counts: one grade item without volume and no grade
    // item with volume both give two items, and NRCKS does not enter the length. The table order
    // decides which field is named when several differ.
    const std::pair<const char*, bool> checks[] = {
        {"NMINSMAX", h.NMINSMAX == want.NMINSMAX}, {"NCUTSMAX", h.NCUTSMAX == want.NCUTSMAX},
        {"NRCKS", h.NRCKS == want.NRCKS},          {"VARDENS", h.VARDENS == want.VARDENS},
        {"NUMPROC", h.NUMPROC == want.NUMPROC},
    };
    for (const auto& [field, same] : checks)
        if (!same) {
            ch.close_quietly(channel_);
            throw TonFileError(Kind::Count, field, "ton file " + name + " was written with another " + field);
        }
    // A partial record at the end would read as the end of the file.
    if (const std::int64_t size = f->size(); size % static_cast<std::int64_t>(buf_.size()) != 0) {
        ch.close_quietly(channel_);
        throw TonFileError(Kind::Length, std::to_string(size),
                           "Ton file " + name + " is " + std::to_string(size) + " bytes long, not whole records of " +
                               std::to_string(buf_.size()) + " bytes");
    }

    int last_level = 0;
    // The loop ends at the first record that cannot be read. The whole record is read but only its
    // 12-byte head is kept.
    for (std::int32_t n = 2; f->read(n, buf_); ++n) {
        Entry e;
        e.record = n;
        fortio::layout::decode(fortio::CBytes(buf_), e.head);
        const std::string rec = std::to_string(n);
        // Ends in a throw, so the code after a refuse call can rely on the tested condition.
        auto refuse = [&](Kind k, const std::string& what) {
            ch.close_quietly(channel_);
            throw TonFileError(k, rec, "ton file " + name + " record " + rec + ": " + what);
        };
        const bool level_in = e.head.level >= 1 && e.head.level <= nlev_;
        const bool rock_in = e.head.rock >= 1 && e.head.rock <= counts_.NRCKS;
        // Skipped before last_level is updated, so a record left out has no part in the order
        // test.
        if (outside == Outside::Skip && !(level_in && rock_in)) continue;
        if (!level_in) refuse(Kind::Level, "level " + std::to_string(e.head.level));
        if (!rock_in) refuse(Kind::Rock, "rock " + std::to_string(e.head.rock));
        // Equal levels pass, since a level has one record per rock: 1, 1, 3 is accepted and 1, 3,
        // 2 refused. The order of rocks within a level is not tested.
        if (order == Order::Ascending && e.head.level < last_level)
            refuse(Kind::Order, "level " + std::to_string(e.head.level) + " after " + std::to_string(last_level));
        last_level = e.head.level;
        entries_.push_back(e);
    }
    // Each level is stored as a single range of entries_, so its entries must be adjacent; a
    // stable sort also keeps them in file order.
    if (order == Order::Any)
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.head.level < b.head.level; });
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        auto& span = by_level_[static_cast<std::size_t>(entries_[k].head.level - 1)];
        // An end of 0 marks a level not met yet, as a real end is at least 1. Levels 1, 1, 3 give
        // [0, 2) for level 1, [0, 0) for level 2 and [2, 3) for level 3.
        if (span.second == 0) span.first = k;
        span.second = k + 1;
    }
}

// The span points into entries_, so it must not outlive the reader. A level without records still
// holds 0, 0 and gives an empty span.
std::span<const TonFileReader::Entry> TonFileReader::level(int level) const {
    if (level < 1 || level > nlev_) throw std::out_of_range("level " + std::to_string(level) + " outside the model");
    const auto& s = by_level_[static_cast<std::size_t>(level - 1)];
    return std::span<const Entry>(entries_).subspan(s.first, s.second - s.first);
}

// Although const, it overwrites the shared buf_ and needs the channel still open, so calls on one
// reader must not overlap.
void TonFileReader::read_block(const Entry& e, std::span<double> block) const {
    if (block.size() != counts_.block_values()) throw std::logic_error("tonnage block of the wrong size");
    fortio::channels().direct(channel_).read_or_throw(e.record, buf_);
    if (!block.empty()) std::memcpy(block.data(), buf_.data() + TonRecordHead::kSize, 8 * block.size());
}

}  // namespace reserves
