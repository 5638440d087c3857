// The consolidation of sub-blocked input through the real sort tool, the
// closing report, the sort's failures and the program end to end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "support/golden.hpp"
#include "support/process.hpp"
#include "txlod/txlod_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace txlod_test;
using support::TxlodEntry;
using support::TxlodSetup;

// Runs whole imports of sub-blocked lines and checks the model values, the messages, the report
// and the files they leave behind. A test fills a TxlodSetup, writes IN.TXT and starts the import,
// which stores the sub-blocks, sorts them by block and merges those of a block into one value per
// model. The TxlodMerge tests call run(), while the TxlodProgram tests save the setup as an answer
// set and start the built program in the same folder. Files in the current folder are shared by
// successive runs of a test, so flags, logs and models of an earlier run have to be cleared or
// rewritten where a later check depends on them.
constexpr int kXExt = -6, kYExt = -5, kZExt = -4;

class TxlodMerge : public TxlodTest {};

// Column, row, level, then X, Y, Z extents from columns 1 to 6.
std::vector<TxlodEntry> sub_located(std::vector<TxlodEntry> values) {
    // These six entries take input columns 1 to 6, so the values of a test start at column 7. The
    // caller's entries are appended, which is why entries.back() is the last value entry.
    std::vector<TxlodEntry> e = {{kCol, 1}, {kRow, 2}, {kLev, 3}, {kXExt, 4}, {kYExt, 5}, {kZExt, 6}};
    e.insert(e.end(), values.begin(), values.end());
    return e;
}

// Runs one import per table row and compares the listed blocks with values worked out by hand.
// Blocks without a sub-block are listed in some rows to show that they keep the initial value of
// their entry.
TEST_F(TxlodMerge, BlockValuesOfTheSubBlocks) {
    struct Case {
        const char* what;
        std::function<void(TxlodSetup&)> setup;
        std::vector<std::string> lines;  // c r l dx dy dz values...
        std::vector<BlockValue> expect;
    };
    // First row: volumes 1 and 3 with values 2 and 4 give (1 x 2 + 3 x 4) / 4 = 3.5. Second row:
    // codes 7 and 5 both hold volume 2 and code 3 holds 1, so the tie goes to 5. In the
    // all-missing row a block with nothing to average becomes kMissing and a majority entry
    // becomes -1, both replacing the initial 8, while block 3 3 2, which has no line, keeps its 8.
    const std::vector<Case> cases = {
        {"weighted by volume",
         [](TxlodSetup& s) { s.entries = sub_located({{1, 7, 1, -99, 1, -1}}); },
         {"1 1 1 1 1 1 2.0", "1 1 1 3 1 1 4.0"}, {{"G101", 1, 1, 1, 3.5f}}},
        {"majority code, ties to the smaller",
         [](TxlodSetup& s) { s.entries = sub_located({{1, 7, 1, -99, 1, -1, 0, 1}}); },
         {"2 1 1 2 1 1 7", "2 1 1 1 1 1 3", "2 1 1 2 1 1 5"}, {{"G101", 2, 1, 1, 5}}},
        {"halves round away from zero",
         [](TxlodSetup& s) { s.entries = sub_located({{0, 7}}); s.entries.back().majority = 1; },
         {"1 1 1 1 1 1 4.5", "2 1 1 1 1 1 -4.5"}, {{"R200", 1, 1, 1, 5}, {"R200", 2, 1, 1, -5}}},
        {"volume fraction",
         [](TxlodSetup& s) {
             s.entries = sub_located({{1, 7, 1, -99, 1, -1}});
             // With volstore 3 the summed volume is divided by that of the block: 2 x 62.5 = 125
             // out of 500 gives 0.25. A block without sub-blocks reads as missing in G109, not as
             // 0.
             s.volstore = 3, s.vollabel = 9;
         },
         {"1 1 1 5 5 2.5 1", "1 1 1 5 5 2.5 3"}, {{"G109", 1, 1, 1, 0.25f}, {"G109", 2, 1, 1, kMissing}}},
        {"volume summed",
         [](TxlodSetup& s) {
             s.entries = sub_located({{1, 7, 1, -99, 1, -1}});
             // With volstore 2 the sum itself is stored, 62.5 + 62.5 = 125, and G101 is still
             // averaged to (1 + 3) / 2 = 2.
             s.volstore = 2, s.vollabel = 9;
         },
         {"1 1 1 5 5 2.5 1", "1 1 1 5 5 2.5 3"}, {{"G109", 1, 1, 1, 125}, {"G101", 1, 1, 1, 2}}},
        {"density by volume, the others by mass",
         [](TxlodSetup& s) {
             s.entries = sub_located({{1, 7, 1, -99, 1, -1, 1}, {2, 8, 1, -99, 1, -1}});
             // The masses are 62.5 x 2 = 125 and 62.5 x 4 = 250, so G102 is (125 x 1 + 250 x 3) /
             // 375 = 875 / 375. The density entry is averaged over equal volumes instead, giving
             // 3.
             s.weighting = 3, s.volstore = 2, s.vollabel = 9;
         },
         {"1 1 1 5 5 2.5 2 1", "1 1 1 5 5 2.5 4 3"},
         {{"G101", 1, 1, 1, 3}, {"G102", 1, 1, 1, static_cast<float>(875.0 / 375.0)}, {"G109", 1, 1, 1, 125}}},
        {"density by mass without a volume model",
         [](TxlodSetup& s) {
             s.entries = sub_located({{1, 7, 1, -99, 1, -1, 1}});
             // No volume model is set here, so the density is weighted by its own mass: (125 x 2 +
             // 250 x 4) / 375 = 3.33, where the row above gets 3 from the same densities.
             s.weighting = 3;
         },
         {"1 1 1 5 5 2.5 2", "1 1 1 5 5 2.5 4"}, {{"G101", 1, 1, 1, static_cast<float>(1250.0 / 375.0)}}},
        {"a missing value of the volume entry drops its volume",
         [](TxlodSetup& s) {
             s.entries = sub_located({{1, 7, 1, -99, 1, -1}, {2, 8, 1, -99, 1, -1}});
             // The volume model follows G101: the first sub-block has no G101 value, so its 62.5
             // is left out and 125 remains. G102 has both values and still uses the full 187.5.
             s.volstore = 2, s.vollabel = 9;
         },
         {"3 2 1 5 5 2.5 -999.99 1", "3 2 1 5 5 5 6 2"},
         {{"G101", 3, 2, 1, 6}, {"G109", 3, 2, 1, 125}, {"G102", 3, 2, 1, static_cast<float>(5.0 * 62.5 / 187.5)}}},
        {"all-missing blocks, the last one too",
         [](TxlodSetup& s) { s.entries = sub_located({{1, 7, 1, -99, 1, 8}, {2, 8, 1, -99, 1, 8, 0, 1}}); },
         {"1 1 1 1 1 1 -999.99 -999.99", "2 1 1 1 1 1 1 2", "4 3 2 1 1 1 -999.99 -999.99"},
         {{"G101", 1, 1, 1, kMissing}, {"G102", 1, 1, 1, -1}, {"G101", 2, 1, 1, 1}, {"G102", 2, 1, 1, 2},
          {"G101", 4, 3, 2, kMissing}, {"G102", 4, 3, 2, -1}, {"G101", 3, 3, 2, 8}}},
        {"all lines in one block",
         [](TxlodSetup& s) { s.entries = sub_located({{1, 7, 1, -99, 1, 8}}); },
         {"2 2 2 1 1 1 1", "2 2 2 1 1 1 3"}, {{"G101", 2, 2, 2, 2}, {"G101", 1, 2, 2, 8}, {"G101", 2, 1, 2, 8}}},
        {"no accepted line",
         [](TxlodSetup& s) { s.entries = sub_located({{1, 7, 1, -99, 1, 8}}); },
         {"9 9 9 1 1 1 1"}, {{"G101", 1, 1, 1, 8}}},
    };
    for (const Case& c : cases) {
        TxlodSetup s;
        s.subblocked = 1, s.xsub = 1, s.ysub = 1, s.zsub = 1;
        // The case's setup runs after the common fields are set, so it can override them.
        c.setup(s);
        support::write_text("IN.TXT", c.lines);
        ASSERT_EQ(run(s), 0) << c.what << testing::PrintToString(boxes_.errors());
        EXPECT_TRUE(flagged()) << c.what;
        expect_values(c.expect, c.what);
        // A flag left by this run would satisfy the flagged() check of the next case even if that
        // run wrote none.
        fs::remove("T.FLG");
    }
}

// A sub-block of the random fixture.
struct Sub {
    int c, r, l;
    float dx, dy, dz, au, den, rock;
};

// Builds a large random input, computes the expected block values independently and compares them
// for exact float equality. The widths of the products and sums and the order of addition below
// are therefore part of the test.
TEST_F(TxlodMerge, RandomSubBlocksAgreeWithAGroupByOfTheirOwn) {
    // The fixed seed gives the same input at each run with the same standard library, so a
    // mismatch can be reproduced.
    std::mt19937 gen(20240611);
    std::uniform_int_distribution<int> col(1, NC), row(1, NR), lev(1, NL), hundredths(1, 400), code(1, 6);
    std::vector<Sub> subs;
    std::vector<std::string> lines;
    for (int k = 0; k < 21000; ++k) {
        // A braced list is evaluated from left to right, so the draws from gen happen in a defined
        // order. The au values are multiples of 1/8, which the three decimals written below hold
        // exactly.
        Sub s{col(gen), row(gen), lev(gen), hundredths(gen) / 100.0f, 2.5f, 1.25f, hundredths(gen) / 8.0f,
              1 + hundredths(gen) / 100.0f, static_cast<float>(code(gen))};
        // k = 0 gives column NC + 1 and k = 50 gives NC + 1 - (NC + 1) = 0, so the stray lines
        // alternate between the two sides.
        if (k % 50 == 0) s.c = NC + 1 - (k % 100) / 50 * (NC + 1);  // outside: column 0 or NC + 1
        if (k % 17 == 0) s.au = kMissing;
        if (k % 23 == 0) s.rock = kMissing;
        subs.push_back(s);
        char b[160];
        std::snprintf(b, sizeof b, "%d,%d,%d,%.2f,%.2f,%.2f,%.3f,%.3f,%.2f", s.c, s.r, s.l, s.dx, s.dy, s.dz, s.au,
                      s.den, s.rock);
        lines.push_back(b);
    }
    TxlodSetup s;
    s.subblocked = 1, s.delimiter = 1, s.weighting = 3, s.volstore = 3, s.vollabel = 9;
    // The initial value -5 marks a block that received nothing. G102 is the density entry and R200
    // the majority entry.
    s.entries = sub_located({{1, 7, 1, -99, 1, -5}, {2, 8, 1, -99, 1, -5, 1}, {0, 9, 1, -99, 1, -5, 0, 1}});
    support::write_text("IN.TXT", lines);
    ASSERT_EQ(run(s), 0) << testing::PrintToString(boxes_.errors());

    // The reference: the sub-blocks of every block in input order (the
    // sort is stable), 4-byte products, 8-byte sums, codes by volume.
    struct Sums {
        // Each average has its own divisor because a sub-block can lack one value and have
        // another.
        double au = 0, w_au = 0, den = 0, v_den = 0, vol = 0;
        std::vector<std::pair<int, float>> codes;
        bool any = false;
    };
    std::map<std::tuple<int, int, int>, Sums> blocks;
    for (const Sub& u : subs) {
        // Rows and levels are drawn inside the model, so the column is the one index that needs a
        // check.
        if (u.c < 1 || u.c > NC) continue;
        Sums& b = blocks[{u.l, u.r, u.c}];
        b.any = true;
        // The product is formed in 4 bytes and in this order; another grouping could round
        // differently and break the exact comparison.
        const float v = (u.dx * u.dy) * u.dz;
        const float w = u.den > 0 && u.den != kMissing ? v * u.den : kMissing;
        // The product is rounded to a float before it is widened for the sum. The volume is added
        // under the same condition, since a sub-block without G101 does not count in G109.
        if (u.au != kMissing) b.au += static_cast<double>(u.au * w), b.w_au += w, b.vol += v;
        if (u.den != kMissing) b.den += static_cast<double>(u.den * v), b.v_den += v;
        {
            // A missing rock code is stored as 9999 and counts as that code.
            const int c = u.rock == kMissing ? 9999 : static_cast<int>(std::lround(u.rock));
            auto it = std::find_if(b.codes.begin(), b.codes.end(), [c](auto& p) { return p.first == c; });
            if (it == b.codes.end())
                b.codes.emplace_back(c, v);
            else
                it->second += v;
        }
    }
    int wrong = 0, checked = 0;
    for (int l = 1; l <= NL; ++l)
        for (int r = 1; r <= NR; ++r)
            for (int c = 1; c <= NC; ++c) {
                const auto it = blocks.find({l, r, c});
                if (it == blocks.end()) {
                    // An empty block must still hold the initial value. It is not counted in
                    // checked, so the final count also proves that the input reached all blocks.
                    wrong += value("G101", c, r, l) != -5.0f;
                    continue;
                }
                const Sums& b = it->second;
                float best = 0;
                // Extents are drawn positive, so the first code replaces -1; equal volumes then go
                // to the smaller code.
                int mode = -1;
                for (const auto& [code_, size] : b.codes)
                    if (size > best)
                        mode = code_, best = size;
                    else if (size == best)
                        mode = mode == -1 ? code_ : std::min(mode, code_);
                const float block = XS * YS * ZS;
                wrong += value("G101", c, r, l) != (b.w_au > 0 ? static_cast<float>(b.au / b.w_au) : kMissing);
                wrong += value("G102", c, r, l) != (b.v_den > 0 ? static_cast<float>(b.den / b.v_den) : kMissing);
                wrong += value("R200", c, r, l) != static_cast<float>(mode);
                wrong += value("G109", c, r, l) != static_cast<float>(b.vol / static_cast<double>(block));
                ++checked;
            }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(checked, NC * NR * NL);
    // Every pass counts afresh.
    std::vector<std::string> counts;
    for (const auto& t : boxes_.counter_texts())
        if (t.rfind("Consolidating", 0) == 0) counts.push_back(t);
    // 420 of the 21000 lines lie outside, which leaves 20580 and so two counter texts per pass.
    const std::vector<std::string> pass = {"Consolidating values 10000", "Consolidating values 20000"};
    EXPECT_EQ(counts, (std::vector<std::string>{pass[0], pass[1], pass[0], pass[1], pass[0], pass[1]}));
}

TEST_F(TxlodMerge, ClosingReportsOfBothPaths) {
    TxlodSetup sub;
    sub.subblocked = 1, sub.xsub = 1, sub.ysub = 1, sub.zsub = 1, sub.header = 1;
    sub.entries = sub_located({{1, 7, 1, -99, 1, 0}, {2, 8, 1, -99, 1, 0}, {-8, 9}});
    support::write_text("IN.TXT",
                        {"C R L DX DY DZ AU CU X", "1 1 1 1 1 1 1.5 -999.99 4", "2 1 1 1 1 1 2.25 -999.99 1e6"});
    ASSERT_EQ(run(sub), 0);
    // Both runs write TXLOD.PRN, so this one is compared before the second run replaces it.
    support::expect_golden("TXLOD.PRN", "txlod", "TXLOD_subblocked.PRN");

    TxlodSetup direct;
    direct.entries = located({{1, 4}});
    std::vector<std::string> lines;
    for (int k = 0; k < 150; ++k) lines.push_back("1 1 " + std::to_string(10 + k) + " 3");
    lines.push_back("1 1 1 2.5");
    support::write_text("IN.TXT", lines);
    ASSERT_EQ(run(direct), 0);
    support::expect_golden("TXLOD.PRN", "txlod", "TXLOD_errors.PRN");
}

// The blocks are merged in order of level, row and column, so row 1 is finished before the zero
// density in row 2 stops the run. The message gives the row before the column.
TEST_F(TxlodMerge, AWeightOfZeroEndsTheRun) {
    TxlodSetup s;
    s.subblocked = 1, s.xsub = 1, s.ysub = 1, s.zsub = 1, s.weighting = 2;
    s.entries = sub_located({{1, 7, 1, -99, 1, -1, 1}});
    support::write_text("IN.TXT", {"2 1 1 1 1 1 2", "3 2 1 1 1 1 0"});
    EXPECT_NE(run(s), 0);
    EXPECT_EQ(boxes_.errors(),
              (std::vector<std::string>{"ERROR: Density value negative/missing r/c/l     2    3    1"}));
    EXPECT_FALSE(flagged());
    EXPECT_EQ(value("G101", 2, 1, 1), 2.0f);  // its row was written before
    EXPECT_EQ(report().find("Results of Model Input"), std::string::npos);
}

TEST_F(TxlodMerge, AStaleSortedFileIsNeverUsed) {
    TxlodSetup s;
    s.subblocked = 1, s.xsub = 1, s.ysub = 1, s.zsub = 1;
    s.entries = sub_located({{1, 7, 1, -99, 1, -1}});
    support::write_text("IN.TXT", {"2 1 1 1 1 1 6"});
    // An earlier run's sorted file is replaced by this run's.
    support::write_text("TXLOD_TEMP_SORTED_FILE.TXT", {"   1   1   1           1", "   1   1   1           1"});
    ASSERT_EQ(run(s), 0);
    EXPECT_EQ(value("G101", 2, 1, 1), 6.0f);
    EXPECT_EQ(value("G101", 1, 1, 1), -1.0f);
    // One that cannot be removed ends the run.
    fs::remove("TXLOD_TEMP_SORTED_FILE.TXT");
    // A directory of this name stands where the sorted file has to go, so the sorting step fails.
    fs::create_directory("TXLOD_TEMP_SORTED_FILE.TXT");
    support::write_text("IN.TXT", {"1 1 1 1 1 1 6"});
    EXPECT_NE(run(s), 0);
    EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{"ERROR: Could Not run CMSort on Output"}));
    EXPECT_FALSE(flagged());
    EXPECT_EQ(value("G101", 1, 1, 1), -1.0f);
}

// The built program in a folder of its own, beside a stand-in sort tool.
class TxlodProgram : public TxlodTest {
protected:
    void SetUp() override {
        TxlodTest::SetUp();
        // Taken after the base set-up, so that it is the folder in which the test writes its files
        // and the program is started.
        dir_ = fs::current_path();
    }
    support::ProcessResult start(const std::string& exe, std::vector<std::string> args) {
        return support::run_process(exe, args, dir_);
    }
    fs::path dir_;
};

TEST_F(TxlodProgram, UnattendedRunEndToEnd) {
    TxlodSetup s;
    s.subblocked = 1, s.xsub = 5, s.ysub = 5, s.zsub = 5, s.volstore = 2, s.vollabel = 9;
    s.entries = sub_located({{1, 7, 1, -99, 1, -1}});
    support::write_answer_set("TXLOD.ANS", {s.record()});
    support::write_text("IN.TXT", {"1 1 1 5 5 5 2", "1 1 1 5 5 5 4", "4 3 2 5 5 5 9"});
    // The name between the ampersands turns up below as a file holding a copy of the report.
    support::write_text("L.TPL", {"ANSNAME = \"Unattended import &IMPCOPY&\""});
    const auto r = start(support::bin("txlod"), {"TF=L.TPL", "BO=run.log", "FL=L.FLG"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(value("G101", 1, 1, 1), 3.0f);
    EXPECT_EQ(value("G101", 4, 3, 2), 9.0f);
    // Two sub-blocks of 5 x 5 x 5 = 125 add up to 250.
    EXPECT_EQ(value("G109", 1, 1, 1), 250.0f);
    EXPECT_EQ(fortio::read_all_text("L.FLG"), " TXLOD.PRN\r\n");
    EXPECT_EQ(fortio::read_all_text("IMPCOPY"), report());
    const std::string log = fortio::read_all_text("run.log");
    EXPECT_NE(log.find(" Running program TXLOD"), std::string::npos);
    EXPECT_NE(log.find(" Batch Override Successful"), std::string::npos);
    for (const char* f : {"TXLOD_TEMP_WORK_FILE.DAT", "TXLOD_TEMP_OUTPUT_FILE.TXT", "TXLOD_TEMP_SORTED_FILE.TXT"})
        EXPECT_TRUE(fs::exists(f)) << f;
}

TEST_F(TxlodProgram, SortToolsThatFailEndTheRunBeforeAnyRowChanges) {
    // The program copied beside each stand-in, which it starts from its own folder.
    const fs::path exe = dir_ / "bin" / "txlod";
    fs::create_directories(exe.parent_path());
    fs::copy_file(support::bin("txlod"), exe);
    struct Case {
        const char* what;
        const char* script;
    };
    // The second script succeeds but passes on one of the two lines, so its exit status alone does
    // not reveal the failure.
    for (const Case& c : {Case{"a failing sort", "#!/bin/sh\nexit 3\n"},
                          Case{"a short sorted file", "#!/bin/sh\nhead -n 1 \"$4\" > \"$5\"\n"}}) {
        {
            // The inner block closes the stream, so the script is complete on disk and no longer
            // open for writing when the program starts it.
            std::ofstream(dir_ / "bin" / "cmsort") << c.script;
        }
        fs::permissions(dir_ / "bin" / "cmsort", fs::perms::owner_all);
        TxlodSetup s;
        s.subblocked = 1, s.xsub = 1, s.ysub = 1, s.zsub = 1;
        s.entries = sub_located({{1, 7, 1, -99, 1, -1}});
        support::write_answer_set("TXLOD.ANS", {s.record()});
        support::write_text("IN.TXT", {"2 1 1 1 1 1 6", "1 1 1 1 1 1 5"});
        support::write_text("L.TPL", {"! nothing to change"});
        // A log kept from the first case could supply the message that the second case looks for.
        fs::remove("run.log");
        const auto r = start(exe.string(), {"TF=L.TPL", "BO=run.log", "FL=L.FLG"});
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_FALSE(fs::exists("L.FLG")) << c.what;
        // The whole model is compared: both lines are valid, yet neither value may reach a block.
        EXPECT_EQ(support::read_model("G101", NC), std::vector<float>(NC * NR * NL, -1.0f)) << c.what;
        EXPECT_NE(fortio::read_all_text("run.log").find("ERROR: Could Not run CMSort on Output"), std::string::npos)
            << c.what << fortio::read_all_text("run.log");
    }
}

}  // namespace
