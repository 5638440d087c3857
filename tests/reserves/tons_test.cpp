// The accumulator and the level records: layout, offsets, accumulation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "reserves/tons.hpp"
#include "support/level_builder.hpp"
#include "support/scratch_dir.hpp"

using reserves::ReserveCounts;

namespace {

// The raw bytes of level record `level` as the scratch file holds them.
std::vector<std::byte> raw_record(int level, std::size_t recl) {
    fortio::channels().direct(reserves::kLevelChannel).flush();
    const std::string path = fortio::channels().name(reserves::kLevelChannel);
    std::vector<std::byte> all = fortio::read_all_bytes(path);
    return {all.begin() + (level - 1) * static_cast<std::ptrdiff_t>(recl),
            all.begin() + level * static_cast<std::ptrdiff_t>(recl)};
}

}  // namespace

TEST(LevelRecords, SizeAndOffsets) {
    support::ScratchDir dir;
    // One process, two grade items, three cut-offs, no density model, 40 rocks.
    const ReserveCounts c{1, 2, 3, 0, 40};
    EXPECT_EQ(c.items(), 3);
    EXPECT_EQ(c.classes(), 4);
    EXPECT_EQ(c.level_values(), 480u);
    support::LevelBuilder levels(c, 3);
    EXPECT_EQ(levels.store().record_bytes(), 3840u);
    EXPECT_EQ(fortio::channels().direct(reserves::kLevelChannel).recl(), 3840u);

    // Every record starts as zeros.
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(raw_record(k, 3840), std::vector<std::byte>(3840, std::byte{0})) << k;

    // A value lands at 8 x ((p-1) + NUMPROC x ((i-1) + NI x ((c-1) + NC x (r-1)))).
    levels.set(2, 1, 3, 2, 17, 12.5);
    levels.set(2, 1, 1, 4, 40, -3.0);
    const auto rec = raw_record(2, 3840);
    EXPECT_EQ(fortio::get_f64(rec, 8 * (2 + 3 * (1 + 4 * 16))), 12.5);
    EXPECT_EQ(fortio::get_f64(rec, 8 * (0 + 3 * (3 + 4 * 39))), -3.0);
    EXPECT_EQ(8 * (0 + 3 * (3 + 4 * 39)), 3840 - 24);
    EXPECT_EQ(raw_record(1, 3840), std::vector<std::byte>(3840, std::byte{0}));

    reserves::Tons t(c);
    t.load(levels.store(), 2);
    EXPECT_EQ(t.at(1, 3, 2, 17), 12.5);
    EXPECT_EQ(t.block(40)[c.block_values() - 3], -3.0);  // (p 1, item 1, class 4) of rock 40
}

TEST(LevelRecords, ProcessesFastestThenItemsClassesRocks) {
    const ReserveCounts c{2, 2, 3, 1, 5};
    EXPECT_EQ(c.index(2, 1, 1, 1), 1u);
    EXPECT_EQ(c.index(1, 2, 1, 1), 2u);
    EXPECT_EQ(c.index(1, 1, 2, 1), 8u);   // NUMPROC x NI
    EXPECT_EQ(c.index(1, 1, 1, 2), 32u);  // NUMPROC x NI x NC
    EXPECT_EQ(c.block_values(), 32u);
}

TEST(Accumulator, ClassesUpToTheBlocksClassAndTheTotal) {
    // Two grade items and three cut-offs in every process (NC = 4): a block
    // of rock entry 7 in process 2 reaching class 2.
    const ReserveCounts c{2, 2, 3, 1, 10};
    reserves::Tons t(c);
    t.add_tonnage(2, 7, 2, 100.0f, 40.0f, 0.5f);
    t.add_grade(2, 7, 2, 1, 100.0f * 1.5f * 0.5f);
    t.add_grade(2, 7, 2, 2, 100.0f * 0.2f * 0.5f);
    const int vol = c.NMINSMAX + 2;
    for (int cls : {1, 2}) {
        EXPECT_EQ(t.at(2, 1, cls, 7), 50.0) << cls;          // scaled by the ore fraction
        EXPECT_EQ(t.at(2, vol, cls, 7), 20.0) << cls;
        EXPECT_EQ(t.at(2, 2, cls, 7), 75.0) << cls;
        EXPECT_EQ(t.at(2, 3, cls, 7), static_cast<double>(100.0f * 0.2f * 0.5f)) << cls;
    }
    EXPECT_EQ(t.at(2, 1, 4, 7), 100.0);  // all material, unscaled
    EXPECT_EQ(t.at(2, vol, 4, 7), 40.0);
    EXPECT_EQ(t.at(2, 2, 4, 7), 75.0);   // grade products scaled
    double elsewhere = 0;
    for (double v : t.values()) elsewhere += v;
    EXPECT_EQ(elsewhere, 2 * (50 + 20 + 75) + 100 + 40 + 75 + 3 * static_cast<double>(100.0f * 0.2f * 0.5f));
    EXPECT_EQ(t.at(2, 1, 3, 7), 0.0);
    EXPECT_EQ(t.at(1, 1, 4, 7), 0.0);

    // Class 0 reaches only the total; without VARDENS no volume is kept.
    reserves::Tons u(ReserveCounts{1, 1, 2, 0, 1});
    u.add_tonnage(1, 1, 0, 8.0f, 3.0f, 1.0f);
    EXPECT_EQ(u.at(1, 1, 3, 1), 8.0);
    EXPECT_EQ(u.at(1, 1, 1, 1), 0.0);
    EXPECT_EQ(u.at(1, 2, 3, 1), 0.0);
}

TEST(Accumulator, SumsAcrossLevelsStayInTheirRecords) {
    support::ScratchDir dir;
    const ReserveCounts c{1, 1, 1, 0, 2};
    reserves::LevelStore store(c, 4);
    reserves::Tons t(c);
    for (int pass = 0; pass < 2; ++pass) {  // a level computed twice counts twice
        t.load(store, 3);
        t.add_tonnage(1, 2, 1, 0.1f, 0, 1.0f);
        t.save(store, 3);
    }
    t.load(store, 3);
    EXPECT_EQ(t.at(1, 1, 2, 2), static_cast<double>(0.1f) + static_cast<double>(0.1f));
    t.load(store, 4);
    for (double v : t.values()) EXPECT_EQ(v, 0.0);
    EXPECT_THROW(t.load(store, 5), fortio::FileError);

    // Closing the channel removes the scratch file.
    const std::string path = fortio::channels().name(reserves::kLevelChannel);
    fortio::channels().close(reserves::kLevelChannel);
    EXPECT_TRUE(fortio::read_all_bytes(path).empty());
}

TEST(ReservePassState, FromThePitDesignRecord) {
    frame::AnswerRecord r(reserves::pit_design_answers());
    r.set_int("NMINS", 1);
    r.set_int("NCUTS", 2);
    r.set_int("NRCKS", 2);
    r.set_int("IRPT", 3, 1);
    r.set_int("IRPT", 9, 2);
    r.set_real("DENS", 2.7f, 1);
    r.set_bool("ITHOU", true);
    r.set_int("IVOLMODE", 2);
    r.set_int("IVOID", 1);
    r.set_int("VOIDLABEL", 12);
    r.set_int("VOIDKIND", 2);
    const auto s = reserves::ReservePass::from(reserves::PitDesign(r), 6, 10, 10, 5, false);
    EXPECT_EQ(s.counts, (ReserveCounts{1, 1, 2, 0, 2}));
    EXPECT_EQ(s.IRPT[1], 9);
    EXPECT_EQ(s.MYDENS[0], 2.7f);
    EXPECT_TRUE(s.ITHOU);
    EXPECT_EQ(s.IVOLMODE, 2);
    EXPECT_TRUE(s.void_model.used);
    EXPECT_EQ(s.void_model.label, 12);
    EXPECT_EQ(s.void_model.subtype, 5);
    EXPECT_FALSE(s.density.used);
    EXPECT_EQ(s.block_volume(), 500.0f);

    reserves::ReservePass t = s;
    const std::int32_t subrock[] = {3, 7, 5};
    const std::int32_t usesub[] = {1, 0, 1};
    t.set_subcategories(1, 0, 4, 2, subrock, usesub, {});
    EXPECT_EQ(t.CHKROCK[0], 2);
    EXPECT_EQ(t.CHKROCK[1], 3);
    EXPECT_EQ(t.CHKROCK[2], 5);
}
