// The ton file: writer, copies, record layout and the readers' checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "platform/stop.hpp"
#include "reserves/tonfile.hpp"
#include "support/box_recorder.hpp"
#include "support/level_builder.hpp"
#include "support/scratch_dir.hpp"
#include "support/tonfile_builder.hpp"

using reserves::ReserveCounts;

namespace {

// Rocks 1, 2, 3 get the codes 10, 20, 30, so a code never equals its rock index and a mix-up of
// the two shows in the record checks below. IRPT counts from 0 while rocks count from 1.
reserves::ReservePass pass_of(const ReserveCounts& c, int nlev) {
    reserves::ReservePass s;
    s.counts = c;
    s.NLEV = nlev;
    for (int r = 0; r < c.NRCKS; ++r) s.IRPT[static_cast<std::size_t>(r)] = 10 * (r + 1);
    return s;
}

// Record numbers start at 1: with 156-byte records, n = 2 gives bytes 156 to 311. The file must
// hold at least n records, so the caller asserts its size before it cuts.
std::vector<std::byte> record(const std::vector<std::byte>& file, std::size_t recl, int n) {
    return {file.begin() + (n - 1) * static_cast<std::ptrdiff_t>(recl),
            file.begin() + n * static_cast<std::ptrdiff_t>(recl)};
}

}  // namespace

TEST(TonFile, RecordLengths) {
    // 8 bytes x 1 process x 3 items x 4 classes, plus 12 bytes of integers in front, is 108. Items
    // are the tonnage, the grades and, with VARDENS 1, a volume; classes are the cut-offs plus the
    // total. The rock count has no part in it, since a record holds one rock.
    EXPECT_EQ(reserves::ton_record_length(ReserveCounts{1, 2, 3, 0, 10}), 108u);
    EXPECT_EQ(reserves::ton_record_length(ReserveCounts{5, 8, 20, 1, 500}), 8412u);
    EXPECT_EQ(reserves::ton_record_length(ReserveCounts{5, 2, 3, 0, 7}), 492u);
}

TEST(TonFile, TwoLevelsThreeRocksTwoProcesses) {
    support::ScratchDir dir;
    // Two processes, one grade item, two cut-offs, a volume item, three rocks.
    const ReserveCounts c{2, 1, 2, 1, 3};
    const std::size_t recl = reserves::ton_record_length(c);
    ASSERT_EQ(recl, 2u * 8 * (3 * 3) + 12);
    support::LevelBuilder levels(c, 2);
    levels.material(1, 1, 1, 2, 100.0, {1.5}, 40.0);   // level 1 rock 1: process 1
    levels.material(1, 2, 2, 1, 30.0, {0.5}, 12.0);    // rock 2: tonnage only in process 2
    levels.set(2, 1, 4, 3, 1, 25.0);                    // level 2 rock 1: volume without tonnage
    levels.set(2, 1, 1, 3, 3, 5.0);                     // rock 3: 5 - 7 < 0
    levels.set(2, 2, 1, 3, 3, -7.0);
    levels.material(2, 1, 2, 0, 0.0001, {2.0}, 0.0);   // rock 2: a little
    const auto pass = pass_of(c, 2);

    // The prefix is blank-padded to 64 characters; the copy must still be named PIT3.TON, without
    // the blanks.
    reserves::TONOUT(pass, levels.store(), "KVR.TON", reserves::ton_copy_name("PIT3" + std::string(60, ' ')));
    EXPECT_FALSE(fortio::channels().is_open(reserves::kTonChannel));
    EXPECT_FALSE(fortio::channels().is_open(reserves::kTonCopyChannel));
    const auto ton = fortio::read_all_bytes(dir.file("KVR.TON"));
    EXPECT_EQ(ton, fortio::read_all_bytes(dir.file("PIT3.TON")));
    // The header and three rock records. This has to stop the test on failure, because the slices
    // below rely on the size.
    ASSERT_EQ(ton.size(), 4 * recl);

    const auto head = record(ton, recl, 1);
    // The order differs from that of ReserveCounts: the rock count, 3, is last there but fourth
    // here.
    const std::int32_t want_head[] = {-999, 1, 2, 3, 1, 2};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(fortio::get_i32(head, 4 * k), want_head[k]) << k;
    // The header fills 24 bytes of its 156-byte record; the remaining 132 must be written as
    // zeros.
    EXPECT_EQ(std::vector<std::byte>(head.begin() + 24, head.end()), std::vector<std::byte>(recl - 24, std::byte{0}));

    reserves::Tons t(c);
    // Level, rock and rock code of each record, in file order. Rock 3 of level 2 gets none, as its
    // tonnage over both processes is 5 - 7 = -2, while 0.0001 is enough for rock 2. Rock 2 of
    // level 1 shows that tonnage in process 2 alone counts.
    const int want[][3] = {{1, 1, 10}, {1, 2, 20}, {2, 2, 20}};
    for (int n = 2; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const auto rec = record(ton, recl, n);
        const auto& w = want[n - 2];
        EXPECT_EQ(fortio::get_i32(rec, 0), w[0]);
        EXPECT_EQ(fortio::get_i32(rec, 4), w[1]);
        EXPECT_EQ(fortio::get_i32(rec, 8), w[2]);
        t.load(levels.store(), w[0]);
        const auto block = t.block(w[1]);
        // The doubles follow the three integers directly, in the same order as the accumulator's
        // block, so position k is at byte 12 + 8k.
        for (std::size_t k = 0; k < block.size(); ++k) EXPECT_EQ(fortio::get_f64(rec, 12 + 8 * k), block[k]) << k;
    }
    // (p 2, item 1, class 3) of rock 2 on level 1: offset 12 + 8 x (1 + 2 x (0 + 3 x 2)).
    EXPECT_EQ(fortio::get_f64(record(ton, recl, 3), 12 + 8 * (1 + 2 * (0 + 3 * 2))), 30.0);
}

TEST(TonFile, CopiesAndEmptyPasses) {
    support::ScratchDir dir;
    const ReserveCounts c{1, 1, 1, 0, 2};
    support::LevelBuilder levels(c, 3);
    const auto pass = pass_of(c, 3);
    const std::size_t recl = reserves::ton_record_length(c);

    // Nothing mined: the header alone; a blank first character of PREFIX gives no copy.
    EXPECT_EQ(reserves::ton_copy_name(" PIT3"), "");
    EXPECT_EQ(reserves::ton_copy_name("A"), "A.TON");
    EXPECT_EQ(reserves::ton_copy_name(std::string(64, '\0')), "");  // never written
    EXPECT_EQ(reserves::ton_copy_name(std::string("P1") + std::string(62, '\0')), "P1.TON");
    reserves::TONOUT(pass, levels.store(), "KVR.TON", reserves::ton_copy_name(" PIT3"));
    // One record of 8 x 1 x 2 x 2 + 12 = 44 bytes: even with nothing mined the file exists and can
    // be read.
    EXPECT_EQ(fortio::read_all_bytes(dir.file("KVR.TON")).size(), recl);
    EXPECT_FALSE(std::filesystem::exists(dir.file("PIT3.TON")));
    // An empty copy name must not turn into a file that has just the extension.
    EXPECT_FALSE(std::filesystem::exists(dir.file(".TON")));

    // A copy under the ton file's own name is not made over it; an old,
    // longer file is replaced whole.
    levels.material(3, 1, 2, 1, 8.0, {1.0});
    // The two names differ only in case and count as the same file, so the result is the header
    // and the one record for rock 2 of level 3.
    reserves::TONOUT(pass, levels.store(), "KVR.TON", "kvr.ton");
    EXPECT_EQ(fortio::read_all_bytes(dir.file("KVR.TON")).size(), 2 * recl);
}

TEST(TonFile, FailuresEndTheRun) {
    support::ScratchDir dir;
    // Collects the error texts, so that each failure can be matched to its exact message. It is
    // cleared between the cases because the comparisons are against the whole list.
    support::BoxRecorder boxes;
    const ReserveCounts c{1, 1, 1, 0, 2};
    support::LevelBuilder levels(c, 1);
    levels.material(1, 1, 1, 1, 8.0, {1.0});
    const auto pass = pass_of(c, 1);

    std::filesystem::create_directory(dir.file("KVR.TON"));  // cannot be deleted
    EXPECT_THROW(reserves::TONOUT(pass, levels.store(), "KVR.TON", ""), platform::ProgramStop);
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR: Cannot overwrite File KVR.TON"}));
    std::filesystem::remove(dir.file("KVR.TON"));
    boxes.clear();

    std::filesystem::create_directory(dir.file("COPY.TON"));
    // The main file can be opened here and the copy cannot, so the failure comes after the output
    // has begun. The channel must then be closed and the unfinished KVR.TON removed, or a later
    // program could take it for a result.
    EXPECT_THROW(reserves::TONOUT(pass, levels.store(), "KVR.TON", "COPY.TON"), platform::ProgramStop);
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR: Cannot overwrite File COPY.TON"}));
    EXPECT_FALSE(fortio::channels().is_open(reserves::kTonChannel));
    EXPECT_FALSE(std::filesystem::exists(dir.file("KVR.TON")));  // begun, then removed
    boxes.clear();

    // No grade item and no cut-off: 20-byte records cannot hold the header.
    const ReserveCounts bare{1, 0, 0, 0, 2};
    support::ScratchDir dir2;
    support::LevelBuilder bare_levels(bare, 1);
    // The length is 8 x 1 x 1 x 1 + 12 = 20 bytes. The run must stop before a file is created,
    // which the last check confirms.
    EXPECT_THROW(reserves::TONOUT(pass_of(bare, 1), bare_levels.store(), "KVR.TON", ""), platform::ProgramStop);
    // The words STGTAB gives for the same layout.
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR: Ton file KVR.TON: records of 20 bytes (NUMPROC 1,"
                                                        " NMINSMAX 0, NCUTSMAX 0, VARDENS 0) cannot hold the 24-byte"
                                                        " header"}));
    EXPECT_FALSE(std::filesystem::exists(dir2.file("KVR.TON")));
}

TEST(TonFileReader, IndexesLevelsAndReadsBlocks) {
    support::ScratchDir dir;
    const ReserveCounts c{2, 2, 3, 0, 4};
    support::TonFileBuilder b(c);
    // The arguments of set are process, item, class and value; the level, rock and code come from
    // rock().
    b.rock(1, 2, 20).set(2, 1, 4, 7.5);
    b.rock(3, 1, 10).fill(1.0);
    b.rock(3, 4, 40).set(1, 3, 1, 2.25);
    b.write(dir.file("PHASE1.TON"));

    // The last argument is the number of levels in the model. It bounds level(): 2 and 5 give
    // empty lists, as no record names them, while 6 is out of range and throws.
    reserves::TonFileReader ton(30, "PHASE1.TON", c, 5);
    ASSERT_EQ(ton.entries().size(), 3u);
    EXPECT_EQ(ton.level(1).size(), 1u);
    EXPECT_TRUE(ton.level(2).empty());
    ASSERT_EQ(ton.level(3).size(), 2u);
    // Record numbers are positions in the file with the header as 1, so the third rock record is
    // number 4.
    EXPECT_EQ(ton.level(3)[1].record, 4);
    EXPECT_EQ(ton.level(3)[1].head.rock, 4);
    EXPECT_EQ(ton.level(3)[1].head.code, 40);
    EXPECT_TRUE(ton.level(5).empty());
    EXPECT_THROW(ton.level(6), std::out_of_range);
    std::vector<double> block(c.block_values());
    ton.read_block(ton.level(1)[0], block);
    // A block holds a single rock, so the rock argument of index is 1 whatever rock was read. Here
    // that gives 1 + 2 x (0 + 3 x 3) = 19 of 24 values.
    EXPECT_EQ(block[c.index(2, 1, 4, 1)], 7.5);
    ton.read_block(ton.level(3)[1], block);
    EXPECT_EQ(block[c.index(1, 3, 1, 1)], 2.25);

    // What TONOUT writes the reader takes back.
    support::LevelBuilder levels(c, 5);
    levels.material(4, 2, 3, 2, 12.0, {0.5, 1.5});
    reserves::ReservePass pass = pass_of(c, 5);
    reserves::TONOUT(pass, levels.store(), "KVR.TON", "");
    // A different channel, since the first reader is still in scope with channel 30.
    reserves::TonFileReader back(31, "KVR.TON", c, 5);
    ASSERT_EQ(back.level(4).size(), 1u);
    back.read_block(back.level(4)[0], block);
    // Grade items hold tonnage times grade: 12.0 x 0.5 for the first grade in process 2, class 2.
    EXPECT_EQ(block[c.index(2, 2, 2, 1)], 6.0);
}

TEST(TonFileReader, RefusesFilesOfOtherCounts) {
    support::ScratchDir dir;
    const ReserveCounts c{1, 2, 3, 0, 4};
    using Kind = reserves::TonFileError::Kind;
    struct Case {
        const char* what;
        ReserveCounts header;
        const char* field;
    };
    // Each case differs from c in exactly one count, so there is only one field the error can
    // rightly name.
    const Case cases[] = {
        {"items", {1, 3, 3, 0, 4}, "NMINSMAX"}, {"cut-offs", {1, 2, 2, 0, 4}, "NCUTSMAX"},
        {"rocks", {1, 2, 3, 0, 5}, "NRCKS"},    {"density", {1, 2, 3, 1, 4}, "VARDENS"},
        {"processes", {2, 2, 3, 0, 4}, "NUMPROC"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        support::TonFileBuilder b(c);
        b.write(dir.file("X.TON"), k.header);
        try {
            reserves::TonFileReader r(30, "X.TON", c, 3);
            ADD_FAILURE() << "accepted";
        } catch (const reserves::TonFileError& e) {
            EXPECT_EQ(e.kind, Kind::Count);
            EXPECT_EQ(e.field, k.field);
            EXPECT_NE(std::string(e.what()).find(k.field), std::string::npos);
        }
        // A refused file must not keep its channel, or the next case could not use 30 again.
        EXPECT_FALSE(fortio::channels().is_open(30));
    }

    // Returns the reason for a refusal. CannotOpen is only the fallback after an accepted file; no
    // caller expects it, so the comparison fails as well.
    auto refused = [&](const support::TonFileBuilder& b) -> Kind {
        b.write(dir.file("Y.TON"));
        try {
            reserves::TonFileReader r(30, "Y.TON", c, 3);
        } catch (const reserves::TonFileError& e) {
            return e.kind;
        }
        ADD_FAILURE() << "accepted";
        return Kind::CannotOpen;
    };
    support::TonFileBuilder level(c);
    // Level 4 in a model of 3 levels; the next two cases have rock 5 of 4, and level 1 after level
    // 2.
    level.rock(4, 1, 10);
    EXPECT_EQ(refused(level), Kind::Level);
    support::TonFileBuilder rock(c);
    rock.rock(1, 5, 10);
    EXPECT_EQ(refused(rock), Kind::Rock);
    support::TonFileBuilder order(c);
    order.rock(2, 1, 10);
    order.rock(1, 1, 10);
    EXPECT_EQ(refused(order), Kind::Order);

    // A file that is not whole records: cut in its last record, or grown.
    for (const int extra : {-50, 3}) {
        SCOPED_TRACE(extra);
        support::TonFileBuilder cut(c);
        cut.rock(1, 1, 10).fill(1.0);
        cut.rock(2, 1, 10).fill(2.0);
        cut.write(dir.file("CUT.TON"));
        // Three records of 108 bytes make 324, so the sizes tried are 274 and 327. The error
        // carries the size found as text.
        const auto size = static_cast<std::uintmax_t>(3 * static_cast<int>(reserves::ton_record_length(c)) + extra);
        std::filesystem::resize_file(dir.file("CUT.TON"), size);
        try {
            reserves::TonFileReader r(30, "CUT.TON", c, 3);
            ADD_FAILURE() << "accepted";
        } catch (const reserves::TonFileError& e) {
            EXPECT_EQ(e.kind, Kind::Length);
            EXPECT_EQ(e.field, std::to_string(size));
        }
        EXPECT_FALSE(fortio::channels().is_open(30));
    }

    EXPECT_THROW(reserves::TonFileReader(30, "NONE.TON", c, 3), reserves::TonFileError);
    // A file shorter than its header.
    fortio::channels().open_direct(40, "SHORT.TON", fortio::Status::Replace, 10).write(1, std::vector<std::byte>(10));
    // Closed first, so that the ten bytes are in the file before the reader opens it.
    fortio::channels().close(40);
    try {
        reserves::TonFileReader r(30, "SHORT.TON", c, 3);
        ADD_FAILURE() << "accepted";
    } catch (const reserves::TonFileError& e) {
        // Ten bytes are not whole records either, but the missing header is the reason that must
        // be reported.
        EXPECT_EQ(e.kind, Kind::Header);
    }
}

TEST(TonFileReader, SkipsRecordsOutsideTheModelWhenAsked) {
    support::ScratchDir dir;
    const ReserveCounts c{1, 2, 3, 0, 4};
    support::TonFileBuilder b(c);
    b.rock(1, 1, 10).fill(1.0);
    b.rock(1, 9, 90).fill(2.0);  // rock index beyond NRCKS
    b.rock(2, 2, 20).fill(3.0);
    b.rock(7, 1, 10).fill(4.0);  // level beyond the model
    b.write(dir.file("OUT.TON"));
    // With Skip the records that name rock 9 or level 7 are left out of the index instead of
    // ending in an error. The others keep their place in the file, so level 2 still points to
    // record 4.
    reserves::TonFileReader r(30, "OUT.TON", c, 3, reserves::TonFileReader::Outside::Skip);
    ASSERT_EQ(r.entries().size(), 2u);
    EXPECT_EQ(r.level(1).size(), 1u);
    EXPECT_EQ(r.level(1)[0].record, 2);
    EXPECT_EQ(r.level(2)[0].record, 4);
    EXPECT_TRUE(r.level(3).empty());
    fortio::channels().close(30);
}

TEST(TonFileReader, IndexesLevelsInAnyOrderWhenAsked) {
    support::ScratchDir dir;
    const ReserveCounts c{1, 2, 3, 0, 4};
    support::TonFileBuilder b(c);
    b.rock(2, 1, 10).fill(1.0);
    b.rock(1, 2, 20).fill(2.0);
    b.rock(2, 3, 30).fill(3.0);
    b.rock(1, 2, 20).fill(4.0);  // the same level and rock again
    b.write(dir.file("ANY.TON"));
    // The default order refuses a level that goes down, as tested above. With Any the records are
    // grouped by level, and a repeated level and rock stays as two entries, neither merged nor
    // replaced.
    reserves::TonFileReader r(30, "ANY.TON", c, 3, reserves::TonFileReader::Outside::Skip,
                              reserves::TonFileReader::Order::Any);
    ASSERT_EQ(r.level(1).size(), 2u);
    EXPECT_EQ(r.level(1)[0].record, 3);  // file order within a level
    EXPECT_EQ(r.level(1)[1].record, 5);
    ASSERT_EQ(r.level(2).size(), 2u);
    EXPECT_EQ(r.level(2)[0].record, 2);
    EXPECT_EQ(r.level(2)[1].record, 4);
    EXPECT_TRUE(r.level(3).empty());
    fortio::channels().close(30);
}
