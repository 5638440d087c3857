// The channel table: every open file of a program is bound to a channel
// number that its role fixes (1..200, 1001 the log, and the few others the
// programs name). The table belongs to the process, as the run-time
// library's unit table did.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fortio/files.hpp"

namespace fortio {

class Channels {
public:
    bool is_open(int n) const;
    // The channel that holds the named file open, if any.
    std::optional<int> find(std::string_view path) const;
    // File name bound to channel n (empty when closed).
    std::string name(int n) const;

    // Opening a channel that is open closes it first.
    DirectFile& open_direct(int n, std::string_view path, Status st, std::size_t recl);
    SeqFile& open_seq(int n, std::string_view path, Status st);
    TextFile& open_text(int n, std::string_view path, Status st);

    // The file open on channel n; throws FileError when the channel is not
    // open or holds another kind of file.
    DirectFile& direct(int n);
    SeqFile& seq(int n);
    TextFile& text(int n);
    // For writing: a channel never opened gets the file "fort.N".
    TextFile& text_or_default(int n);
    Unit* unit(int n);
    // The direct-access file on channel n, or null.
    DirectFile* direct_if(int n) { return dynamic_cast<DirectFile*>(unit(n)); }

    // Closes channel n (nothing when closed). `remove` deletes the file.
    // Throws FileError when buffered data could not be written; the channel
    // is closed either way.
    void close(int n, bool remove = false);
    // The same for a path that gives up on the file anyway: a failure to
    // write its buffered data is not reported.
    void close_quietly(int n, bool remove = false);
    // Closes every open channel in [first, last].
    void close_range(int first, int last);
    // Closes everything (end of the process, tests).
    void close_all();

    // Changes whenever a channel is opened or closed: a writer that keeps
    // the file of its channel between writes looks it up again when this
    // differs from the count it took.
    std::uint64_t generation() const { return generation_; }

private:
    struct Entry {
        std::unique_ptr<Unit> unit;
        std::string key;  // canonical name, taken when opened
    };
    std::map<int, Entry> units_;
    std::uint64_t generation_ = 0;
    template <class F>
    F& bind(int n, std::unique_ptr<F> f);
};

// The process's channel table.
Channels& channels();

}  // namespace fortio
