/*
 * Tests of store::SortStream, which writes and reads a stream of integers in framed records of
 * 1024 slots. Runs of the markers -1 and 0 are shortened: n copies, n at least 2, become the code
 * -(1000 + n) followed by the marker, and -2 ends the stream. Writing goes through BUFFINIT with
 * mode 1, SORTOUT for the values and SORTEND for the end mark; reading goes through BUFFINIT with
 * mode 2 and Sortbuffer until it returns -2. The helpers below look at the file either as stored
 * integers or as the expanded values, so a test can check the coding apart from the round trip.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "platform/stop.hpp"
#include "store/sortstream.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"

using store::SortRecord;
using store::SortStream;

namespace {

constexpr int kChan = 8;

// The stored integers of a stream file, record by record, with the framing
// checked.
std::vector<std::vector<std::int32_t>> records_of(const std::string& path) {
    auto bytes = fortio::read_all_bytes(path);
    // EXPECT and not ASSERT, because the ASSERT macros can only be used in functions that return
    // void. The test goes on after a failure here.
    EXPECT_EQ(bytes.size() % SortRecord::kBytes, 0u);
    std::vector<std::vector<std::int32_t>> out;
    // A cut-off record at the end is left out rather than read past the buffer.
    for (std::size_t off = 0; off + SortRecord::kBytes <= bytes.size(); off += SortRecord::kBytes) {
        fortio::CBytes r(bytes.data() + off, SortRecord::kBytes);
        EXPECT_EQ(fortio::get_i32(r, 0), 4096);
        // The length stands on both sides of the data: 4 bytes in front, 1024 slots of 4 bytes, so
        // the second one is at 4 + 4096 = 4100.
        EXPECT_EQ(fortio::get_i32(r, 4100), 4096);
        std::vector<std::int32_t> slots(SortRecord::kSlots);
        for (int k = 0; k < SortRecord::kSlots; ++k) slots[k] = fortio::get_i32(r, 4 + 4 * k);
        out.push_back(std::move(slots));
    }
    return out;
}

// The stored stream up to and including -2 (or everything when absent).
std::vector<std::int32_t> stored(const std::string& path) {
    std::vector<std::int32_t> s;
    for (const auto& rec : records_of(path))
        for (std::int32_t v : rec) {
            s.push_back(v);
            // What follows the end mark is leftover buffer content and no part of the stream. Run
            // codes are returned as stored, not expanded.
            if (v == -2) return s;
        }
    return s;
}

// Writes a stream file from stored integers (a fixture for the reader),
// the last record padded with `fill`.
void write_stored(const std::string& path, const std::vector<std::int32_t>& ints, std::int32_t fill = 0) {
    std::ofstream f(path, std::ios::binary);
    // Rounds up to whole records: 1024 integers give one record, 1025 give two, and none give an
    // empty file.
    std::size_t nrec = (ints.size() + SortRecord::kSlots - 1) / SortRecord::kSlots;
    for (std::size_t r = 0; r < nrec; ++r) {
        std::int32_t len = 4096;
        f.write(reinterpret_cast<const char*>(&len), 4);
        for (int k = 0; k < SortRecord::kSlots; ++k) {
            std::size_t i = r * SortRecord::kSlots + static_cast<std::size_t>(k);
            // The integers go out unchanged, without run coding, so a test can also store
            // sequences that SORTOUT would never produce.
            std::int32_t v = i < ints.size() ? ints[i] : fill;
            f.write(reinterpret_cast<const char*>(&v), 4);
        }
        f.write(reinterpret_cast<const char*>(&len), 4);
    }
}

// The order matters: SORTEND has to come before the close, since it adds the end mark and
// completes the last record. A failed ASSERT leaves only this helper, and the calling test goes
// on.
void write_stream(const std::string& name, const std::vector<std::int32_t>& values) {
    SortStream s;
    ASSERT_EQ(s.BUFFINIT(1, name, kChan), 0);
    for (std::int32_t v : values) s.SORTOUT(v);
    s.SORTEND();
    fortio::channels().close(kChan);
}

// The result includes the closing -2. A stream that lacks it does not loop for ever, because
// Sortbuffer throws when the records run out.
std::vector<std::int32_t> read_stream(const std::string& name) {
    SortStream s;
    EXPECT_EQ(s.BUFFINIT(2, name, kChan), 0);
    std::vector<std::int32_t> out;
    for (;;) {
        std::int32_t v = s.Sortbuffer();
        out.push_back(v);
        if (v == -2) break;
    }
    fortio::channels().close(kChan);
    return out;
}

// Turns the values given to write_stream into what read_stream returns for them.
std::vector<std::int32_t> with_end(std::vector<std::int32_t> v) {
    v.push_back(-2);
    return v;
}

// Even a stream without values takes a full record, with the end mark in its first slot.
TEST(SortStream, EndOnlyIsOneRecordAndReadsBackAtOnce) {
    support::ScratchDir dir;
    write_stream("ONLY.DAT", {});
    auto recs = records_of(dir.file("ONLY.DAT"));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0][0], -2);
    EXPECT_EQ(read_stream("ONLY.DAT"), std::vector<std::int32_t>{-2});
}

// In the first case three copies of -1 become -1003, -1, while the single 0 after them is stored
// as it is. Neighbouring runs of -1 and 0 are coded separately, and repeats of other values, such
// as 1, 1, 1, are not shortened. -1000 is still a plain value, as the codes start below it.
TEST(SortStream, RunLengthCodingTable) {
    struct Case {
        std::vector<std::int32_t> values;  // before SORTEND
        std::vector<std::int32_t> stored;  // including -2
    } cases[] = {
        {{7, -1, -1, -1, 0, 5}, {7, -1003, -1, 0, 5, -2}},
        {{-1, -1, 0, 0, 0, 9}, {-1002, -1, -1003, 0, 9, -2}},
        {{-1, -1}, {-1002, -1, -2}},
        {{0, -1, 0}, {0, -1, 0, -2}},
        {{-1, 3, -1}, {-1, 3, -1, -2}},
        {{-1000, -3, 2100000000, 1}, {-1000, -3, 2100000000, 1, -2}},
        {{1, 1, 1}, {1, 1, 1, -2}},
    };
    support::ScratchDir dir;
    for (const auto& c : cases) {
        write_stream("S.DAT", c.values);
        EXPECT_EQ(stored(dir.file("S.DAT")), c.stored);
        EXPECT_EQ(read_stream("S.DAT"), with_end(c.values));
    }
}

TEST(SortStream, LevelsCountsAndPointNumbersRoundTrip) {
    // A presort-like stream: per level the level number, per block either -1
    // (not searched), 0 (nothing found) or a count and that many points.
    std::vector<std::int32_t> v;
    // A fixed seed and a generator written out here give the same stream in every run and on every
    // platform.
    std::uint32_t seed = 12345;
    // The unsigned product wraps at 32 bits, which the generator relies on. The result is bits 8
    // to 23 of the new seed, so it lies between 0 and 65535.
    auto rnd = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    for (int lev = 1; lev <= 5; ++lev) {
        v.push_back(lev);
        for (int b = 0; b < 3000; ++b) {
            // Four draws in ten give -1, three give 0 and three give a count, so runs of both
            // markers mix with plain values.
            unsigned r = rnd() % 10;
            if (r < 4) {
                v.push_back(-1);
            } else if (r < 7) {
                v.push_back(0);
            } else {
                // The count is 1 to 12; a 0 here would look like a block with nothing found.
                int n = 1 + static_cast<int>(rnd() % 12);
                v.push_back(n);
                for (int k = 0; k < n; ++k) v.push_back(1 + static_cast<std::int32_t>(rnd() % 500000));
            }
        }
    }
    support::ScratchDir dir;
    write_stream("NBRBLG01S.DAT", v);
    EXPECT_EQ(read_stream("NBRBLG01S.DAT"), with_end(v));
    // A record takes 4104 bytes: 4096 of data and a 4-byte length on each side.
    EXPECT_EQ(fortio::read_all_bytes(dir.file("NBRBLG01S.DAT")).size() % 4104, 0u);
}

TEST(SortStream, RecordBoundaries) {
    support::ScratchDir dir;
    {
        // 1024 stored integers, then the end mark alone in a second record.
        std::vector<std::int32_t> v(1024);
        // The values 1 to 1024 hold no markers, so each takes one slot and the first record is
        // exactly full.
        for (int i = 0; i < 1024; ++i) v[i] = i + 1;
        write_stream("B.DAT", v);
        auto recs = records_of(dir.file("B.DAT"));
        ASSERT_EQ(recs.size(), 2u);
        EXPECT_EQ(recs[0][1023], 1024);
        EXPECT_EQ(recs[1][0], -2);
        EXPECT_EQ(read_stream("B.DAT"), with_end(v));
    }
    {
        // A repeat code in the last slot, its marker in slot 1 of the next.
        std::vector<std::int32_t> v(1023, 4);
        // The 1023 fours fill slots 0 to 1022. The three zeros become -1003, which takes slot
        // 1023, and their marker has to go to the next record; the reader must fetch that record
        // in the middle of the pair.
        v.insert(v.end(), {0, 0, 0, 6});
        write_stream("C.DAT", v);
        auto recs = records_of(dir.file("C.DAT"));
        ASSERT_EQ(recs.size(), 2u);
        EXPECT_EQ(recs[0][1023], -1003);
        EXPECT_EQ(recs[1][0], 0);
        EXPECT_EQ(recs[1][1], 6);
        EXPECT_EQ(recs[1][2], -2);
        EXPECT_EQ(read_stream("C.DAT"), with_end(v));
    }
    {
        // A run far longer than a record is still two stored integers.
        std::vector<std::int32_t> v{3};
        // 5000 copies are stored as -(1000 + 5000) = -6000, and the 2500 zeros below as -3500.
        v.insert(v.end(), 5000, -1);
        v.insert(v.end(), 2500, 0);
        v.push_back(8);
        write_stream("D.DAT", v);
        EXPECT_EQ(stored(dir.file("D.DAT")), (std::vector<std::int32_t>{3, -6000, -1, -3500, 0, 8, -2}));
        EXPECT_EQ(records_of(dir.file("D.DAT")).size(), 1u);
        EXPECT_EQ(read_stream("D.DAT"), with_end(v));
    }
}

// A row's values handed over at once give the same file as one by one:
// plain values, markers and their runs, a run open when the values come,
// record boundaries inside a row.
TEST(SortStream, ValuesAtOnceWriteTheSameFileAsOneByOne) {
    support::ScratchDir dir;
    std::vector<std::vector<std::int32_t>> rows;
    for (int r = 0; r < 40; ++r) {
        std::vector<std::int32_t> row;
        // The rows grow from 37 to 466 values, so the record boundaries fall at different places
        // inside them.
        for (int k = 0; k < 37 + r * 11; ++k) {
            const int pick = (r * 7 + k * 13) % 10;
            // Picks 0 and 1 give the marker 0 and pick 2 gives -1; the other values lie between 1
            // and 5000.
            row.push_back(pick < 2 ? 0 : pick == 2 ? -1 : 1 + (r * 1000 + k) % 5000);
        }
        rows.push_back(std::move(row));
    }
    // This run is still open when the row ends, so the plain row that follows must first write out
    // -4000 and 0.
    rows.push_back(std::vector<std::int32_t>(3000, 0));
    std::vector<std::int32_t> plain(2500);  // values only, across two records
    // 2500 slots are more than two records, so a single call has to write out full buffers on its
    // way.
    for (int k = 0; k < 2500; ++k) plain[static_cast<std::size_t>(k)] = 1 + k;
    rows.push_back(plain);
    rows.push_back({5, 6});
    {
        SortStream s;
        ASSERT_EQ(s.BUFFINIT(1, "ONE.DAT", kChan), 0);
        for (const auto& row : rows)
            for (std::int32_t v : row) s.SORTOUT(v);
        s.SORTEND();
        fortio::channels().close(kChan);
    }
    {
        SortStream s;
        ASSERT_EQ(s.BUFFINIT(1, "ROWS.DAT", kChan), 0);
        for (const auto& row : rows) s.SORTOUT(std::span<const std::int32_t>(row));
        s.SORTEND();
        fortio::channels().close(kChan);
    }
    // Makes sure the comparison covers files in which records were filled and written several
    // times.
    ASSERT_GT(records_of(dir.file("ONE.DAT")).size(), 3u);
    // Compares whole files, including the slots after the end mark, so both ways must also leave
    // the same leftovers in the buffer.
    EXPECT_EQ(fortio::read_all_bytes(dir.file("ROWS.DAT")), fortio::read_all_bytes(dir.file("ONE.DAT")));
}

TEST(SortStream, SlotsAfterTheEndMarkKeepTheOldBuffer) {
    support::ScratchDir dir;
    // The first 1024 values fill record 1. The other 476 take slots 0 to 475 of record 2, the last
    // being 100 + 1499 = 1599, and the end mark follows in slot 476.
    std::vector<std::int32_t> v(1500);
    for (int i = 0; i < 1500; ++i) v[i] = 100 + i;
    write_stream("E.DAT", v);
    auto recs = records_of(dir.file("E.DAT"));
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[1][475], 1599);
    EXPECT_EQ(recs[1][476], -2);
    // Slots 478.. still hold the first record's values.
    for (int k = 477; k < 1024; ++k) ASSERT_EQ(recs[1][k], 100 + k) << k;
}

TEST(SortStream, RunCapOnDisk) {
    // A run of 2,099,999,999 + 2 markers: the full run, then a run of 2.
    support::ScratchDir dir;
    SortStream s;
    ASSERT_EQ(s.BUFFINIT(1, "CAP.DAT", kChan), 0);
    s.SORTOUT(5);
    // The cap keeps the code within 32 bits: 2,099,999,999 copies give -2100000999. The two copies
    // beyond it start a new run, stored as -1002. The loop makes over two thousand million calls,
    // so this test takes its time.
    for (std::int64_t i = 0; i < 2'099'999'999LL + 2; ++i) s.SORTOUT(-1);
    // The other marker ends the open run of -1 and is stored as a single 0.
    s.SORTOUT(0);
    s.SORTEND();
    fortio::channels().close(kChan);
    EXPECT_EQ(stored(dir.file("CAP.DAT")), (std::vector<std::int32_t>{5, -2100000999, -1, -1002, -1, 0, -2}));
}

TEST(SortStream, ReaderExpandsCodesIncludingTheLargest) {
    support::ScratchDir dir;
    // -1000 is a value; -1001 is one copy; a large code gives its count.
    write_stored(dir.file("R.DAT"), {-1000, -1001, 0, -1004, -1, 12, -2});
    SortStream s;
    ASSERT_EQ(s.BUFFINIT(2, "R.DAT", kChan), 0);
    std::vector<std::int32_t> got;
    // Seven stored integers expand to eight values: -1000, one 0, four times -1, then 12 and the
    // end mark.
    for (int i = 0; i < 8; ++i) got.push_back(s.Sortbuffer());
    EXPECT_EQ(got, (std::vector<std::int32_t>{-1000, 0, -1, -1, -1, -1, 12, -2}));
}

TEST(SortStream, ValueLimits) {
    support::ScratchDir dir;
    SortStream s;
    ASSERT_EQ(s.BUFFINIT(1, "L.DAT", kChan), 0);
    // The largest and, on the next line, the smallest value allowed; both must pass without a
    // stop.
    s.SORTOUT(2'100'000'000);
    s.SORTOUT(-1000);
    // One above the upper limit, one below the lower limit and one far below it. Values under
    // -1000 would be read back as run codes.
    for (std::int32_t bad : {2'100'000'001, -1001, -2'000'000'000}) {
        try {
            s.SORTOUT(bad);
            // Reached only when SORTOUT did not throw.
            ADD_FAILURE() << bad << " accepted";
        } catch (const platform::ProgramStop& e) {
            EXPECT_EQ(e.kind, platform::ProgramStop::Kind::Immediate);
            EXPECT_NE(e.reason.find(bad > 0 ? "VALUE Exceeds max allowed in SORTOUT" : "SORTOUT"), std::string::npos);
        }
    }
}

TEST(SortStream, OpenFailures) {
    support::ScratchDir dir;
    SortStream s;
    // For reading, a missing file, an empty one and one too short for a record all give 1 instead
    // of ending the run.
    EXPECT_EQ(s.BUFFINIT(2, "MISSING.DAT", kChan), 1);
    EXPECT_FALSE(fortio::channels().is_open(kChan));
    std::ofstream(dir.file("EMPTY.DAT")).close();
    EXPECT_EQ(s.BUFFINIT(2, "EMPTY.DAT", kChan), 1);
    std::ofstream(dir.file("SHORT.DAT")) << "abc";
    EXPECT_EQ(s.BUFFINIT(2, "SHORT.DAT", kChan), 1);
    // Only modes 1 (write) and 2 (read) exist.
    EXPECT_EQ(s.BUFFINIT(3, "EMPTY.DAT", kChan), 1);
    EXPECT_EQ(s.BUFFINIT(0, "EMPTY.DAT", kChan), 1);
    // Write mode reports a file it cannot create without ending the run.
    EXPECT_EQ(s.BUFFINIT(1, "NO_SUCH_DIR/S.DAT", kChan), 1);
}

TEST(SortStream, MessagesOfTheFailures) {
    // The boxes name the file by its 15-character field.
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    SortStream s;
    EXPECT_EQ(s.BUFFINIT(2, "MISSING.DAT", kChan), 1);
    std::ofstream(dir.file("EMPTY.DAT")).close();
    // The name is padded to 15 characters here, yet the recorded text ends without the blanks.
    EXPECT_EQ(s.BUFFINIT(2, "EMPTY.DAT      ", kChan), 1);
    EXPECT_FALSE(fortio::channels().is_open(kChan));
    EXPECT_EQ(s.BUFFINIT(3, "EMPTY.DAT", kChan), 1);
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR: S/R Buffinit cannot open MISSING.DAT",
                                                        "ERROR: No Sort Data Found in EMPTY.DAT",
                                                        "Illegal read/write parameter in BUFFINIT"}));
    EXPECT_FALSE(fortio::channels().is_open(kChan));
    // Write mode leaves the box to the caller.
    boxes.clear();
    EXPECT_EQ(s.BUFFINIT(1, "NO_SUCH_DIR/S.DAT", kChan), 1);
    EXPECT_TRUE(boxes.boxes().empty());

    ASSERT_EQ(s.BUFFINIT(1, "V.DAT", kChan), 0);
    // The box is shown before the stop is thrown, so the recorder has its text.
    EXPECT_THROW(s.SORTOUT(2'100'000'001), platform::ProgramStop);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"VALUE Exceeds max allowed in SORTOUT"});
    fortio::channels().close(kChan);

    boxes.clear();
    // A code must be followed by -1 or 0; the 3 is neither.
    write_stored(dir.file("X.DAT"), {-1002, 3, -2});
    ASSERT_EQ(s.BUFFINIT(2, "X.DAT", kChan), 0);
    EXPECT_THROW(s.Sortbuffer(), platform::ProgramStop);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ILLEGAL repeat value in Sortbuffer"});
    fortio::channels().close(kChan);
}

TEST(SortStream, ExistingFileIsWrittenOverFromItsStart) {
    support::ScratchDir dir;
    // Nines are not run-coded, so 5000 of them and the end mark need 5001 slots, which is five
    // records. The short stream written next must leave one record and none of the old ones.
    std::vector<std::int32_t> big(5000, 9);
    write_stream("W.DAT", big);
    EXPECT_EQ(records_of(dir.file("W.DAT")).size(), 5u);
    write_stream("w.dat", {1, 2});  // found case-insensitively
    EXPECT_EQ(records_of(dir.file("W.DAT")).size(), 1u);
    EXPECT_EQ(read_stream("W.DAT"), (std::vector<std::int32_t>{1, 2, -2}));
}

TEST(SortStream, BlankPaddedNameAndCaseInsensitiveOpen) {
    support::ScratchDir dir;
    write_stream("PAD.DAT        ", {4});
    EXPECT_EQ(read_stream("pad.dat        "), (std::vector<std::int32_t>{4, -2}));
}

TEST(SortStream, ReadingPastAStreamWithoutEndMarkIsAnError) {
    support::ScratchDir dir;
    // Exactly one full record without an end mark: all 1024 values can be read, and the next call
    // needs a record that does not exist.
    std::vector<std::int32_t> ints(1024, 3);
    write_stored(dir.file("T.DAT"), ints);
    SortStream s;
    ASSERT_EQ(s.BUFFINIT(2, "T.DAT", kChan), 0);
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(s.Sortbuffer(), 3);
    EXPECT_THROW(s.Sortbuffer(), fortio::FileError);
}

TEST(SortStream, RepeatCodeWithoutMarkerStops) {
    support::ScratchDir dir;
    write_stored(dir.file("X.DAT"), {-1005, 7, -2});
    SortStream s;
    ASSERT_EQ(s.BUFFINIT(2, "X.DAT", kChan), 0);
    try {
        // The very first call fails, because the reader checks the marker together with its code
        // before it returns a copy.
        s.Sortbuffer();
        ADD_FAILURE() << "no stop";
    } catch (const platform::ProgramStop& e) {
        EXPECT_EQ(e.reason, "ILLEGAL repeat value in Sortbuffer");
    }
}

TEST(SortStream, OneReaderAndOneWriterAtOnce) {
    // Each object is its own stream state: a program can copy one stream into
    // another value by value.
    support::ScratchDir dir;
    std::vector<std::int32_t> v{1, -1, -1, 0, 3, 0, 0, 0, 7};
    write_stream("IN.DAT", v);
    SortStream in, out;
    ASSERT_EQ(in.BUFFINIT(2, "IN.DAT", 3), 0);
    ASSERT_EQ(out.BUFFINIT(1, "OUT.DAT", 4), 0);
    // The end mark stops the loop and is not passed on; SORTEND writes the one of the copy.
    for (std::int32_t x; (x = in.Sortbuffer()) != -2;) out.SORTOUT(x);
    out.SORTEND();
    fortio::channels().close(4);
    // The copy received expanded values, so equal stored integers show that the writer rebuilt the
    // same runs: 1, -1002, -1, 0, 3, -1003, 0, 7, -2.
    EXPECT_EQ(stored(dir.file("OUT.DAT")), stored(dir.file("IN.DAT")));
}

TEST(SortStream, BuffinitDiscardsAnEarlierState) {
    support::ScratchDir dir;
    write_stored(dir.file("Y.DAT"), {-1010, -1, -2});
    write_stream("Z.DAT", {5});
    SortStream s;
    ASSERT_EQ(s.BUFFINIT(2, "Y.DAT", kChan), 0);
    EXPECT_EQ(s.Sortbuffer(), -1);  // nine copies still pending
    // Without a full reset this stream would go on with the pending copies of -1 instead of giving
    // 5.
    ASSERT_EQ(s.BUFFINIT(2, "Z.DAT", kChan), 0);
    EXPECT_EQ(s.Sortbuffer(), 5);
    EXPECT_EQ(s.Sortbuffer(), -2);
}

}  // namespace
