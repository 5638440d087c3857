// Cut-off matrix files and phase levels: the class map, the checks and
// their texts, loading, differencing and classifying a level, skipping
// empty levels, exhaustion.
#include <cmath>

#include "engine.hpp"

namespace {

using Levels = plan::EngineTest;

// A class takes the ore type with the highest cut-off it reaches. With 0.2 for type 1 and 0.5 for
// type 2, class 1 is type 1 while classes 2 and 3 are type 2. With the two swapped, class 1 goes
// to type 2 and the richer classes to type 1, so the order of the types does not matter.
TEST_F(Levels, ClassMapFromTheCutoffValues) {
    // Process 1 has cut-offs 0.2, 0.5, 1.0; rock 10 is phase rock 1.
    struct Case {
        const char* file;
        // The expected values are ore type numbers, with 0 for waste. A 999 equals no cut-off of
        // the phase, yet it raises no mismatch and the type simply gets no class. A -1 for type 1
        // leaves class 1 as waste. 0.5004 still counts as 0.5 but 0.5006 does not, so the match
        // allows a small difference.
        std::vector<int> classes;  // classes 0..3 of rock 10
        bool mismatch;
    } cases[] = {
        {"10 0.2 0.5\n20 0.5 999\n", {0, 1, 2, 2}, false},
        {"10 0.2 999\n20 0.5 999\n", {0, 1, 1, 1}, false},
        {"10 0.2 0.5004\n20 0.5 999\n", {0, 1, 2, 2}, false},
        {"10 0.2 0.5006\n20 0.5 999\n", {}, true},
        {"10 0.5 0.2\n20 0.5 999\n", {0, 2, 1, 1}, false},  // type 2 below type 1
        {"20 0.5 999\n10,\n 0.2, 0.5\n", {0, 1, 2, 2}, false},  // another order, over two lines
        {"10 -1 0.5\n20 0.5 999\n", {0, 0, 2, 2}, false},
    };
    for (const Case& c : cases) {
        support::write_text("CUTOFF.DAT", c.file);
        // The recorder lives as long as the test, so messages of an earlier case would otherwise
        // be counted in this one.
        boxes.clear();
        const bool ok = start();
        if (c.mismatch) {
            EXPECT_FALSE(ok) << c.file;
            EXPECT_EQ(boxes.errors(),
                      (std::vector<std::string>{
                          "No cutoff match for value 0.5006 for rock code 10 Cutoff File: CUTOFF.DAT",
                          "No match for one or more cutoffs in cutoff matrix definition file. Values in this file must "
                          "match exactly with the cutoffs used in generating the phase reserve (*.TON) files"}))
                << c.file;
            continue;
        }
        ASSERT_TRUE(ok) << c.file << (boxes.errors().empty() ? "" : boxes.errors().front());
        for (int cl = 0; cl <= 3; ++cl) EXPECT_EQ(classmap(1, 1, 1, cl), c.classes[static_cast<std::size_t>(cl)]) << c.file << " class " << cl;
        EXPECT_TRUE(boxes.errors().empty()) << c.file;
        // Rock 20: type 1 from 0.5, classes 2 and 3.
        EXPECT_EQ(classmap(1, 1, 2, 1), 0);
        EXPECT_EQ(classmap(1, 1, 2, 2), 1);
        // The old schedule goes before its channels are closed. The next start() opens the same
        // reports and ton files again, and would build the new schedule while the old one still
        // existed.
        s.reset();
        fortio::channels().close_all();
    }
}

// A value must match in every phase that has the rock. In the fifth case 0.5 for rock 20 suits
// phase 1 but not phase 2, so one mismatch is told. In the last, 0.7 for rock 10 fits neither
// phase and is told twice. The closing message comes once, after all mismatches.
TEST_F(Levels, CutoffFileFailuresAndTheirTexts) {
    set.rec.set_int("NPH", 2);
    set.phase(2, "P2.TON", "EAST", 3, {10, 20});
    set.process(2, 1, 1, {0.2f, 0.4f, 1.0f});  // 0.5 is no cut-off of phase 2
    support::write_sample_ton("P2.TON");
    struct Case {
        const char* file;  // nullptr: no file
        std::vector<std::string> errors;
    } cases[] = {
        {nullptr, {"ERROR: Cutoff matrix file CUTOFF.DAT not found"}},
        {"10 0.2 abc\n", {"ERROR: Read error for cutoff matrix file CUTOFF.DAT"}},
        {"30 0.2 0.4\n", {" Unmatched Rock in cutoff matrix file!"}},
        {"10 0.2 999\n", {"One or more rock codes not found in CUTMAT file that are in phases"}},
        {"10 0.2 999\n20 0.5 999\n",
         {"No cutoff match for value 0.5000 for rock code 20 Cutoff File: CUTOFF.DAT",
          "No match for one or more cutoffs in cutoff matrix definition file. Values in this file must match exactly "
          "with the cutoffs used in generating the phase reserve (*.TON) files"}},
        {"10 0.7 999\n20 0.2 999\n",
         {"No cutoff match for value 0.7000 for rock code 10 Cutoff File: CUTOFF.DAT",
          "No cutoff match for value 0.7000 for rock code 10 Cutoff File: CUTOFF.DAT",
          "No match for one or more cutoffs in cutoff matrix definition file. Values in this file must match exactly "
          "with the cutoffs used in generating the phase reserve (*.TON) files"}},
    };
    for (const Case& c : cases) {
        // Removed in each round so that the nullptr case finds no file, whatever was written
        // before.
        std::filesystem::remove("CUTOFF.DAT");
        if (c.file) support::write_text("CUTOFF.DAT", c.file);
        boxes.clear();
        EXPECT_FALSE(start()) << (c.file ? c.file : "none");
        EXPECT_EQ(boxes.errors(), c.errors) << (c.file ? c.file : "none");
        // A failed start() still leaves the schedule and the files it had opened, so the cleanup
        // is needed here too.
        s.reset();
        fortio::channels().close_all();
    }
}

TEST_F(Levels, TopLevelClassifiedIntoOreTypes) {
    ASSERT_TRUE(start());
    EXPECT_EQ(ph().LEVNO, 3);
    EXPECT_EQ(ph().LEVEL, 120.0f);
    // The whole level: 1000 t of rock 10 and 500 t of rock 20. It equals the sum of the three
    // AVTON values below.
    EXPECT_EQ(ph().LVLEFT, 1500.0f);
    // Rock 10: 400, 300, 200, 100 t in classes 0..3.
    const std::vector<float> want{400, 300, 200, 100};
    for (int c = 0; c <= 3; ++c) EXPECT_EQ(ph().CLTON[ph().cl(1, c, 1)], want[static_cast<std::size_t>(c)]) << c;
    EXPECT_EQ(ph().CLVOL[ph().cl(1, 0, 1)], 200.0f);  // tons over the factor 2.0
    // Waste is 400 t from each rock. Type 1 is 300 t of rock 10 plus 100 t of rock 20, and type 2
    // is 200 + 100 t of rock 10 alone.
    EXPECT_EQ(ph().AVTON[0], 800.0f);
    EXPECT_EQ(ph().AVTON[1], 400.0f);
    EXPECT_EQ(ph().AVTON[2], 300.0f);
    // Grades are metal over tons, 150 / 400 for type 1, and are compared with a tolerance because
    // of the division.
    EXPECT_FLOAT_EQ(ph().AVGRD[1][0], 0.375f);
    EXPECT_FLOAT_EQ(ph().AVGRD[2][0], 290.0f / 300.0f);
    EXPECT_EQ(at(1001, 4, 12), "400.0");
}

TEST_F(Levels, TwoCutoffsGiveThreeClasses) {
    set.process(1, 1, 1, {0.3f, 0.8f});
    const reserves::ReserveCounts c{1, 1, 2, 0, 2};
    support::TonFileBuilder ton(c);
    auto& r = ton.rock(3, 1, 10);
    // The arguments are process, item, cut-off slot and value. Item 1 is tons and item 2 the first
    // metal; slot 3, one past the two cut-offs, holds the whole. Values are cumulative, so a class
    // is the difference of two slots: class 1 has 60 - 25 = 35 t and 40 - 20 = 20 of metal.
    r.set(1, 1, 3, 100).set(1, 1, 1, 60).set(1, 1, 2, 25).set(1, 2, 3, 50).set(1, 2, 1, 40).set(1, 2, 2, 20);
    ton.write("P1.TON");
    support::write_text("CUTOFF.DAT", "10 0.3 0.8\n20 0.3 0.8\n");
    ASSERT_TRUE(start());
    EXPECT_EQ(ph().CLTON[ph().cl(1, 0, 1)], 40.0f);  // whole minus at or above 0.3
    EXPECT_EQ(ph().CLTON[ph().cl(1, 1, 1)], 35.0f);  // at or above 0.3 minus at or above 0.8
    EXPECT_EQ(ph().CLTON[ph().cl(1, 2, 1)], 25.0f);
    EXPECT_EQ(ph().CLMET[ph().clm(1, 1, 0, 1)], 10.0f);
    EXPECT_EQ(ph().CLMET[ph().clm(1, 1, 1, 1)], 20.0f);
    EXPECT_EQ(ph().CLMET[ph().clm(1, 1, 2, 1)], 20.0f);
}

TEST_F(Levels, EmptyLevelsSkippedAndTheLastLevelClearsTheRow) {
    ASSERT_TRUE(start());
    // Type -1 takes all types, and a tonnage above what is there is cut to what is left. Mining
    // alone does not change the level; ADVANCEPHASE does that once nothing remains.
    s->MINEPHASE(1, -1, 1.0e20f);
    s->ADVANCEPHASE(1);
    // Level 2 has no records: level 1 is loaded in the same call.
    EXPECT_EQ(ph().LEVNO, 1);
    EXPECT_EQ(ph().LEVEL, 100.0f);
    EXPECT_EQ(ph().AVTON[0], 200.0f);
    EXPECT_EQ(at(1001, 2, 12), "100.0");
    // Level 1 holds only waste, 200 t, so mining type 0 is enough to finish it.
    s->MINEPHASE(1, 0, 1.0e20f);
    s->ADVANCEPHASE(1);
    EXPECT_EQ(ph().LEVNO, 0);
    for (int c = 1; c <= 13; ++c) EXPECT_EQ(at(1001, c, 12), "") << c;
    for (float t : ph().AVTON) EXPECT_EQ(t, 0.0f);
    // Further commands on the exhausted phase take nothing.
    s->MINEPHASE(1, -1, 1.0e20f);
    s->ADVANCEPHASE(1);
    // The number keeps falling after the last level, from 0 to -1, so an exhausted phase is one
    // below 1, not just one at 0.
    EXPECT_EQ(ph().LEVNO, -1);
    // 1500 t of level 3 and 200 t of level 1; the last command added nothing.
    EXPECT_EQ(s->MINTON, 1700.0f);
}

TEST_F(Levels, ZeroTonFactorToldOncePerPhaseAndRock) {
    set.phase(1, "P1.TON", "WEST", 3, {10, 20}, 0.0f);
    ASSERT_TRUE(start());
    s->MINEPHASE(1, -1, 1.0e20f);
    s->ADVANCEPHASE(1);  // loads level 1: rock 10 again
    // One message for rock 10 and one for rock 20. Loading rock 10 again on level 1 adds no third,
    // and the volume stays 0 instead of being divided by zero.
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR: Rock ton factor = 0.0", "ERROR: Rock ton factor = 0.0"}));
    EXPECT_EQ(ph().AVVOL[0], 0.0f);
}

TEST_F(Levels, CubicFeetFactorsAndVolumeItems) {
    set.rec.set_int("IUNITS", 1);
    // With IUNITS 1 the factor multiplies the tons, and 27 turns cubic feet into cubic yards.
    // Dividing by the factor, as with IUNITS 0, would give about 29.6 here.
    set.phase(1, "P1.TON", "WEST", 3, {10, 20}, 13.5f);
    ASSERT_TRUE(start());
    EXPECT_EQ(ph().CLVOL[ph().cl(1, 0, 1)], 200.0f);  // 400 t x 13.5 / 27
    s.reset();
    fortio::channels().close_all();

    // A volume item wins over any factor; eight grade items and the volume fit.
    set.rec.set_int("IUNITS", 0);
    set.rec.set_int("VARDENS", 1, 1);
    set.process(1, 1, 8, {0.2f, 0.5f, 1.0f});
    const reserves::ReserveCounts c{1, 8, 3, 1, 2};
    support::TonFileBuilder ton(c);
    auto& r = ton.rock(3, 1, 10);
    // Item 1 is tons, items 2 to 9 the eight grades and item 10 the volume. Slot 4 is the whole,
    // and with no values at the cut-offs all of it falls in class 0. The factor is still 13.5,
    // which would give about 74 rather than 333.
    r.set(1, 1, 4, 1000).set(1, 10, 4, 333).set(1, 9, 4, 80);
    ton.write("P1.TON");
    ASSERT_TRUE(start());
    EXPECT_EQ(ph().CLVOL[ph().cl(1, 0, 1)], 333.0f);
    EXPECT_EQ(ph().CLMET[ph().clm(1, 8, 0, 1)], 80.0f);
}

TEST_F(Levels, WasteOfTheSecondProcessIsOfferedSoTheLevelFinishes) {
    set.process(1, 2, 1, {0.4f});
    const reserves::ReserveCounts c{2, 1, 3, 0, 2};
    support::TonFileBuilder ton(c);
    auto& r = ton.rock(3, 1, 10);
    // Process 1: 100 t, 40 t at or above 0.2; process 2: 100 t, 30 at or above 0.4.
    r.set(1, 1, 4, 100).set(1, 1, 1, 40).set(2, 1, 4, 100).set(2, 1, 1, 30);
    ton.write("P1.TON");
    // Ore type 2 is fed by process 2, so its 0.4 is matched against that process's cut-offs and
    // not those of process 1.
    set.rec.set_int("OTPROC", 2, 2);
    support::write_text("CUTOFF.DAT", "10 0.2 0.4\n20 0.2 0.4\n");
    ASSERT_TRUE(start());
    // Both processes count towards the level. If the 70 t of waste in process 2 were not offered
    // as type 0, they could never be mined and the phase would stay on this level.
    EXPECT_EQ(ph().LVLEFT, 200.0f);
    EXPECT_EQ(ph().AVTON[0], 130.0f);  // 60 of process 1 and 70 of process 2
    EXPECT_EQ(ph().AVTON[1], 40.0f);
    EXPECT_EQ(ph().AVTON[2], 30.0f);
    s->MINEPHASE(1, -1, 1.0e20f);
    s->ADVANCEPHASE(1);
    EXPECT_EQ(ph().LEVNO, 0);  // the only level finished
}

}  // namespace
