// Sort stream: the binary file through which a presort hands its neighbour
// lists to the estimation programs.
//
// The logical stream is a sequence of 4-byte integers (level numbers, counts,
// point numbers and the markers -1 and 0); -2 ends it. Runs of a marker longer
// than one are stored as the repeat code -(n + 1000) followed by the marker.
// The stored integers fill records of 1024 slots, each record framed by its
// length (4096) before and after: 4104 bytes a record. Slots after the end
// mark keep whatever the buffer held before (they are never cleared).
//
// One SortStream object is one stream state: it writes or reads one stream at
// a time. The file is bound to the caller's channel in the channel table and
// is never closed here; the caller closes the channel.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace store {

// Record layout of a sort stream file.
struct SortRecord {
    static constexpr int kSlots = 1024;                       // integers a record
    static constexpr std::int32_t kLength = kSlots * 4;       // 4096, the framing word
    static constexpr std::size_t kHeadOffset = 0;             // framing word before
    static constexpr std::size_t kSlotsOffset = 4;            // first slot
    static constexpr std::size_t kTailOffset = 4 + kLength;   // framing word after
    static constexpr std::size_t kBytes = kTailOffset + 4;    // 4104 bytes on disk
};

class SortStream {
public:
    static constexpr std::int32_t kEnd = -2;
    static constexpr std::int32_t kNotSearched = -1;
    static constexpr std::int32_t kEmpty = 0;
    static constexpr std::int32_t kMaxValue = 2'100'000'000;
    static constexpr std::int32_t kMaxRun = 2'099'999'999;
    static constexpr std::int32_t kRepeatBase = 1000;  // codes are -(n + 1000)

    enum Mode : std::int32_t { Write = 1, Read = 2 };

    SortStream();

    // Opens the stream file `name` (a blank-padded field) on `channel` and
    // resets the state; mode 1 writes, 2 reads (and loads the first record).
    // Returns the error flag: 0 success, 1 failure (after an error box in
    // read mode and for an illegal mode; silently when a file to write cannot
    // be opened, so that the caller can show its own box).
    std::int32_t BUFFINIT(std::int32_t mode, std::string_view name, std::int32_t channel);

    // Appends one value to the logical stream with the run-length coding.
    // Values above 2,100,000,000 or below -1000 stop the program.
    void SORTOUT(std::int32_t value) {
        // The common case, one more marker of a pending run, stays inline.
        if (repeat_ && value == marker_ && count_ < kMaxRun) {
            ++count_;
            return;
        }
        sortout(value);
    }
    // The values one after the other, as SORTOUT of each.
    void SORTOUT(std::span<const std::int32_t> values);
    // Ends the stream (-2); the file stays open.
    void SORTEND() { SORTOUT(kEnd); }
    // Appends one stored integer to the record buffer, writing full records.
    void SORTPUT(std::int32_t value);

    // The next value of the logical stream, repeat codes expanded.
    std::int32_t Sortbuffer();
    // The next stored integer, reading the next record when the buffer is
    // used up. Reading past the last record throws fortio::FileError.
    std::int32_t SORTGET();

    // Reading: true when the file's last record is whole and holds the end
    // mark, so that the stream was written to its end.
    bool complete() const;


private:
    void sortout(std::int32_t value);
    void write_record();
    void read_record();

    std::array<std::int32_t, SortRecord::kSlots> buffer_{};
    bool repeat_ = false;         // writing: a run is pending; reading: copies remain
    std::int64_t count_ = 0;      // writing: run length; reading: copies still to return
    std::int32_t marker_ = 0;     // the pending or repeated marker
    int position_ = 0;            // last slot used, 0..1024
    std::int32_t channel_ = 0;
    std::int64_t record_ = 0;     // records transferred so far
};

}  // namespace store
