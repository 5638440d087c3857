/*
 * Codes a stream of integers into fixed records and decodes it again. When writing, SORTOUT holds
 * back a run of markers until a different value arrives, then passes the repeat code and marker to
 * SORTPUT, which fills the buffer and writes it out when full. When reading, Sortbuffer expands
 * the codes it takes from SORTGET, which loads the next record when the buffer is used up.
 * BUFFINIT must come first, and a written stream needs SORTEND, or the pending run and the last
 * record never reach the file.
 */
#include "store/sortstream.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/stop.hpp"

namespace store {

namespace {

// The file is handled as fixed records of 4104 bytes, so that the framing
// words are written and checked here, record by record, without allocation.
using RecordBytes = std::array<std::byte, SortRecord::kBytes>;

void encode(const std::array<std::int32_t, SortRecord::kSlots>& slots, RecordBytes& rec) {
    fortio::Bytes r(rec);
    fortio::put_i32(r, SortRecord::kHeadOffset, SortRecord::kLength);
    std::memcpy(rec.data() + SortRecord::kSlotsOffset, slots.data(), SortRecord::kLength);
    fortio::put_i32(r, SortRecord::kTailOffset, SortRecord::kLength);
}

// Both framing words must hold 4096; otherwise slots is left unchanged.
bool decode(const RecordBytes& rec, std::array<std::int32_t, SortRecord::kSlots>& slots) {
    fortio::CBytes r(rec);
    if (fortio::get_i32(r, SortRecord::kHeadOffset) != SortRecord::kLength ||
        fortio::get_i32(r, SortRecord::kTailOffset) != SortRecord::kLength)
        return false;
    std::memcpy(slots.data(), rec.data() + SortRecord::kSlotsOffset, SortRecord::kLength);
    return true;
}

// The name as the messages show it: the 15-character field.
std::string field15(std::string_view name) {
    // A name of 15 or more characters is shown whole, not cut.
    return name.size() >= 15 ? std::string(name) : fortio::pad(name, 15);
}

// The file is found through the channel table each time a record moves.
fortio::DirectFile& file_on(std::int32_t channel) { return fortio::channels().direct(channel); }

}  // namespace

static_assert(SortRecord::kBytes == 4104);

SortStream::SortStream() = default;

std::int32_t SortStream::BUFFINIT(std::int32_t mode, std::string_view name, std::int32_t channel) {
    // The reset comes before the mode is looked at, so a run still pending from an earlier stream
    // is dropped, not written.
    repeat_ = false;
    count_ = 0;
    position_ = 0;
    channel_ = channel;
    record_ = 0;
    const std::string file(fortio::rtrim(name));

    if (mode == Write) {
        try {
            fortio::channels().open_direct(channel, file, fortio::Status::Replace, SortRecord::kBytes);
        } catch (const fortio::FileError&) {
            return 1;
        }
        return 0;
    }
    if (mode == Read) {
        try {
            fortio::channels().open_direct(channel, file, fortio::Status::Old, SortRecord::kBytes);
        } catch (const fortio::FileError&) {
            platform::ERRBOX("ERROR: S/R Buffinit cannot open " + field15(name));
            return 1;
        }
        try {
            // Loading record 1 now makes an empty or badly framed file fail here and not at the
            // first value; position_ stays 0, so SORTGET starts at slot 1.
            read_record();
        } catch (const fortio::FileError&) {
            // The only place that closes the channel: after a failed first read the caller gets no
            // open stream.
            fortio::channels().close(channel);
            platform::ERRBOX("ERROR: No Sort Data Found in " + field15(name));
            return 1;
        }
        return 0;
    }
    platform::ERRBOX("Illegal read/write parameter in BUFFINIT");
    return 1;
}

void SortStream::sortout(std::int32_t value) {
    if (value > kMaxValue) {
        platform::ERRBOX("VALUE Exceeds max allowed in SORTOUT");
        platform::stop_now(1, "VALUE Exceeds max allowed in SORTOUT");
    }
    // Below -1000 a value would read back as a repeat code.
    if (value < -kRepeatBase) {
        platform::ERRBOX("VALUE below min allowed in SORTOUT");
        platform::stop_now(1, "VALUE below min allowed in SORTOUT");
    }
    if (repeat_) {
        if (value == marker_) {
            // The longest run gives the code -2,100,000,999, which still fits in 32 bits. The run
            // is written out and the current marker starts a new one.
            if (count_ == kMaxRun) {
                SORTPUT(-(kMaxRun + kRepeatBase));
                SORTPUT(marker_);
                count_ = 1;
            } else {
                ++count_;
            }
            return;
        }
        // Three zeros are stored as -1003, 0; a single marker is stored without a code.
        if (count_ > 1) SORTPUT(static_cast<std::int32_t>(-(count_ + kRepeatBase)));
        SORTPUT(marker_);
        repeat_ = false;
    }
    if (value == kNotSearched || value == kEmpty) {
        repeat_ = true;
        marker_ = value;
        count_ = 1;
        return;
    }
    SORTPUT(value);
}

// Gives the same stored integers as single calls. The end mark is negative, so it takes the
// single-value path, which first writes out a pending run.
void SortStream::SORTOUT(std::span<const std::int32_t> values) {
    const std::int32_t* v = values.data();
    const std::int32_t* const end = v + values.size();
    while (v != end) {
        // Point numbers and counts while no run is pending go straight into
        // the record, as many at a time as the record takes.
        if (repeat_ || *v <= 0 || *v > kMaxValue) {
            SORTOUT(*v++);
            continue;
        }
        // A full record waits until another value needs room, as in SORTPUT, so an end mark that
        // lands in slot 1024 writes its record just once.
        if (position_ == SortRecord::kSlots) {
            write_record();
            position_ = 0;
        }
        // With 1000 slots used and 50 values left, at most 24 are copied in this pass.
        const std::int32_t* const stop = v + std::min<std::ptrdiff_t>(end - v, SortRecord::kSlots - position_);
        const std::int32_t* run = v + 1;
        while (run != stop && *run > 0 && *run <= kMaxValue) ++run;
        const auto n = static_cast<std::size_t>(run - v);
        std::memcpy(buffer_.data() + position_, v, n * sizeof(std::int32_t));
        position_ += static_cast<int>(n);
        v = run;
    }
}

// Knows nothing of pending runs: a direct call while one is held back puts its value ahead of that
// run.
void SortStream::SORTPUT(std::int32_t value) {
    if (++position_ > SortRecord::kSlots) {
        write_record();
        position_ = 1;
    }
    buffer_[static_cast<std::size_t>(position_ - 1)] = value;
    // The end mark forces out the partly filled record, which would otherwise stay in memory.
    if (value == kEnd) write_record();
}

std::int32_t SortStream::Sortbuffer() {
    if (repeat_) {
        if (--count_ <= 0) repeat_ = false;
        return marker_;
    }
    std::int32_t w = SORTGET();
    // Ordinary values, single markers and the end mark pass through unchanged; only codes from
    // -1001 down are expanded.
    if (w >= -kRepeatBase) return w;
    std::int32_t m = SORTGET();
    if (m != kNotSearched && m != kEmpty) {
        platform::ERRBOX("ILLEGAL repeat value in Sortbuffer");
        platform::stop_now(1, "ILLEGAL repeat value in Sortbuffer");
    }
    // |w| - 1000 copies; this call returns the first of them.
    count_ = -static_cast<std::int64_t>(w) - kRepeatBase - 1;
    repeat_ = count_ > 0;
    marker_ = m;
    return m;
}

// Does not stop at the end mark. The caller must, because the slots after it hold leftover data.
std::int32_t SortStream::SORTGET() {
    if (++position_ > SortRecord::kSlots) {
        read_record();
        position_ = 1;
    }
    return buffer_[static_cast<std::size_t>(position_ - 1)];
}

void SortStream::write_record() {
    RecordBytes rec;
    encode(buffer_, rec);
    file_on(channel_).write(++record_, rec);
}

// Works on its own local buffers and leaves the reading position alone, so it can be called
// between two reads.
bool SortStream::complete() const {
    fortio::DirectFile& f = file_on(channel_);
    RecordBytes rec;
    std::array<std::int32_t, SortRecord::kSlots> slots{};
    const std::int64_t n = f.records();
    // The exact size test rejects a file that ends in a partial record.
    if (n < 1 || f.size() != n * static_cast<std::int64_t>(SortRecord::kBytes) || !f.read(n, rec) ||
        !decode(rec, slots))
        return false;
    // Only the end mark is -2: counts and point numbers are not negative,
    // markers -1 and repeat codes -1001 and below.
    return std::find(slots.begin(), slots.end(), kEnd) != slots.end();
}

void SortStream::read_record() {
    RecordBytes rec;
    fortio::DirectFile& f = file_on(channel_);
    std::int64_t n = record_ + 1;
    if (!f.read(n, rec)) throw fortio::FileError(f.path(), "end of file in sort stream record " + std::to_string(n));
    if (!decode(rec, buffer_)) throw fortio::FileError(f.path(), "broken record framing");
    // Advances only after both checks pass, so a failed read leaves the record count as it was.
    record_ = n;
}

}  // namespace store
