// The pit list: any CONEPITS.DAT (or none) read for any pit number gives
// the record's entry or the status -1; an entry stored reads back byte for
// byte, the other pits stored before keep their records, and the file ends
// up holding every slot.
#include <array>
#include <cstddef>
#include <string>

#include "fortio/channels.hpp"
#include "fuzz.hpp"
#include "platform/stop.hpp"
#include "store/pitlist.hpp"

namespace {

using store::PitEntry;
using store::PitRecord;
constexpr int kUnit = 12;
constexpr std::size_t kLen = PitRecord::kLength;
using Record = std::array<std::byte, kLen>;

// The record starts zeroed, so a byte that encode does not write has a fixed value and the records
// of two equal entries compare equal over their full length.
Record encoded(const PitEntry& e) {
    Record r{};
    PitRecord::encode(e, r);
    return r;
}

// Pits count from 1: pit 1 starts at byte 0 and pit 3 at 2 * kLen. A last record cut short gives a
// shorter view, and a start beyond the end of the file throws, so callers check n against the size
// first. The view points into the string passed, which must outlive it.
std::string_view record_of(const std::string& file, std::int64_t n) {
    const auto at = static_cast<std::size_t>(n - 1) * kLen;
    return std::string_view(file).substr(at, kLen);
}

// Input that runs out early is padded with blanks to n characters, so the fixed-width fields of
// the entry are full whatever the input length.
std::string text(fuzz::Input& in, std::size_t n) {
    std::string t(in.take(n));
    t.resize(n, ' ');
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Session& s = fuzz::session();
    fuzz::Input in(data, size);
    const unsigned mode = in.byte();
    const auto pit = static_cast<std::int32_t>(in.range(-3, 102));
    // The two odd values differ: -1 must be refused, while 0 must be accepted although it names no
    // slot, so that every slot is then compared as a pit not stored.
    const auto put = static_cast<std::int32_t>(in.range(-1, 100));
    PitEntry e;
    // A start of -1 marks an empty slot, so the range also yields entries that are stored but read
    // back as no pit.
    e.start = static_cast<std::int32_t>(in.range(-1, 99));
    e.stamp = text(in, 16);
    e.rounding = in.f32();
    e.min_profit = in.f32();
    e.text = text(in, 6);
    e.title = text(in, 64);
    e.total_blocks = in.f32();
    e.ore_blocks = in.f32();
    e.avg_profit = in.f32();
    e.strip_ratio = in.f32();
    const bool had_file = mode & 1;
    if (had_file)
        s.write(store::kPitListFile, in.rest().substr(0, 200 * kLen));
    else
        s.remove(store::kPitListFile);
    const std::string before = s.read(store::kPitListFile);
    // Whole records only: a file of two and a half records counts as 2, and the half may not be
    // returned as an entry.
    const auto had = static_cast<std::int64_t>(before.size() / kLen);
    try {
        PitEntry got;
        got.title = "untouched";
        store::CONEGET(pit, got, kUnit);
        if (!had_file) {
            FUZZ_CHECK(got.start == -1, "a pit read from a missing list");
            FUZZ_CHECK(s.read(store::kPitListFile).size() == PitRecord::kRecords * kLen,
                       "a missing list is not created with every slot empty");
        } else if (got.start != -1) {
            FUZZ_CHECK(pit >= 1 && pit <= had, "an entry read from beyond the file");
            const Record r = encoded(got);
            FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(r.data()), PitEntry::kSize) ==
                           record_of(before, pit).substr(0, PitEntry::kSize),
                       "the entry read differs from its record");
        }
        // Taken after CONEGET because that call creates a missing list; this is the state CONEPUT
        // starts from.
        const std::string listed = s.read(store::kPitListFile);

        const std::int32_t rc = store::CONEPUT(put, e, kUnit);
        if (put < 0 || put > PitRecord::kRecords) {
            FUZZ_CHECK(rc == 1, "an illegal pit number stored");
            FUZZ_CHECK(s.read(store::kPitListFile) == listed, "a refused store changed the list");
            return 0;
        }
        FUZZ_CHECK(rc == 0, "a list that could be read refused a store");
        const std::string after = s.read(store::kPitListFile);
        const auto n = static_cast<std::int64_t>(listed.size() / kLen);
        FUZZ_CHECK(after.size() >= PitRecord::kRecords * kLen, "the list does not hold every slot");
        Record empty{};
        PitRecord::encode_empty(empty);
        const std::string_view empty_bytes(reinterpret_cast<const char*>(empty.data()), kLen);
        // Slots held before the store must keep their bytes and slots beyond them must be empty.
        // With 3 records and put 5, slots 1 to 3 are compared with the old file, and 4 and those
        // from 6 on with the empty record.
        for (std::int64_t k = 1; k <= PitRecord::kRecords; ++k) {
            if (k == put) continue;
            if (k <= n)
                FUZZ_CHECK(record_of(after, k) == record_of(listed, k), "pit " + std::to_string(k) + " was lost");
            else
                FUZZ_CHECK(record_of(after, k) == empty_bytes, "slot " + std::to_string(k) + " is not empty");
        }
        if (put >= 1) {
            const Record want = encoded(e);
            FUZZ_CHECK(record_of(after, put) == std::string_view(reinterpret_cast<const char*>(want.data()), kLen),
                       "the entry stored differs from its record");
            PitEntry back;
            store::CONEGET(put, back, kUnit);
            if (e.start != -1) {
                // Encoded bytes are compared rather than the fields, since a real that is not a
                // number would differ from itself.
                FUZZ_CHECK(encoded(back) == want, "the entry stored reads back differently");
            } else {
                FUZZ_CHECK(back.start == -1, "an entry stored as empty reads as a pit");
            }
        }
    } catch (const platform::ProgramStop&) {
    }
    fortio::channels().close_all();
    return 0;
}
