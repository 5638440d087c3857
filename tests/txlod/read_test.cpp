// The reading stage of TXLOD: data lines in every layout placed in their
// blocks, the edge cases of fields and block locations, outside lines,
// read errors, the sub-blocked work files and the abort.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/format.hpp"
#include "geom/rotation.hpp"
#include "platform/backends.hpp"
#include "txlod/txlod_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace txlod_test;
using support::TxlodEntry;
using support::TxlodSetup;
using Block = std::tuple<int, int, int>;

// Feeds generated and hand-written lines to the import and checks where their values land, what is
// reported and what stays unchanged when reading fails. Tests on the direct path read the models
// back, while the sub-blocked ones also look into the work file and the block index that reading
// leaves for the sort. The generator turns block positions into input coordinates by undoing the
// offsets, reversals and rotation that the import applies, so a wrong step shows up as a value in
// the wrong block. Runs within a test share one folder and one list of messages, so models, flags
// and messages are reset where a later check depends on them.
class TxlodRead : public TxlodTest {};

// One generated input: its lines and the values it puts in each block.
struct Generated {
    std::vector<std::string> lines;
    // Blocks that generate() skips have no entry here, and the caller then expects their initial
    // value.
    std::map<Block, std::pair<float, float>> values;  // G101, G102
};

std::string join(const std::vector<std::string>& fields, char sep) {
    std::string s;
    // The separator goes before each field but the first, so no line ends in one; a trailing comma
    // could count as a further field.
    for (std::size_t k = 0; k < fields.size(); ++k) s += (k ? std::string(1, sep) : "") + fields[k];
    return s;
}

std::string num(double v) {
    char b[40];
    // Three decimals are enough for the finest positions used here, 0.005 from a bench boundary.
    std::snprintf(b, sizeof b, "%.3f", v);
    return b;
}

// Every block but one in three, in level-row-column order reversed, in the
// layout of `delimiter` (3: "(3I4,2F10.3)" or "(3F14.3,2F10.3)").
Generated generate(const TxlodSetup& s, const store::Project& p) {
    // Works backwards from the block: it picks the target first and derives the coordinates that
    // the import must map to it. The setup has to be complete before the call, since offsets,
    // reversals and delimiter are read from it.
    Generated g;
    for (int l = p.NLEV; l >= 1; --l)
        for (int r = p.NROW; r >= 1; --r)
            for (int c = p.NCOL; c >= 1; --c) {
                if ((c + r + l) % 3 == 0) continue;
                // The values depend on the block and have short binary fractions, so the printed
                // text gives back the same floats. Block 2 3 1 gets 0.5 + 30 + 100 = 130.5 and
                // -0.5 x 6 = -3.
                const float au = 0.25f * c + 10.0f * r + 100.0f * l, cu = -0.5f * c * r * l;
                g.values[{c, r, l}] = {au, cu};
                std::vector<std::string> f;
                if (s.otype == 1) {
                    // The import adds the offset, so it is subtracted here. With an offset of 2,
                    // column 1 is written as -1: an input index may lie outside the model as long
                    // as the shifted one does not.
                    int ci = c - static_cast<int>(std::lround(s.xoff));
                    int ri = r - static_cast<int>(std::lround(s.yoff));
                    int li = l - static_cast<int>(std::lround(s.zoff));
                    // The import reverses first and shifts afterwards, so the offset is removed
                    // before the reversal is undone. With 7 input rows and an offset of -1, row 1
                    // becomes 2 and then 8 - 2 = 6; reading gives 8 - 6 = 2 and 2 - 1 = 1.
                    if (s.revrow == 1) ri = s.nrowin + 1 - ri;
                    if (s.revlev == 1) li = s.nlevin + 1 - li;
                    f = {std::to_string(ci), std::to_string(ri), std::to_string(li)};
                    if (s.delimiter == 3) {
                        g.lines.push_back(fortio::Format("(3I4,2F10.3)").line({ci, ri, li, au, cu}));
                        continue;
                    }
                } else {
                    // The point is the centre of the block, so rounding to three decimals cannot
                    // push it into a neighbour.
                    double x = (c - 0.5) * p.col_size, y = (r - 0.5) * p.row_size, z = (l - 0.5) * p.lev_size;
                    geom::LOC2WLD(p.origin_east, p.origin_north, p.origin_elev, p.rotation, x, y, z);
                    // LOC2WLD has replaced x, y and z by world coordinates, so the offsets are
                    // taken off in the world system and not along the rotated model axes.
                    x -= s.xoff, y -= s.yoff, z -= s.zoff;
                    if (s.delimiter == 3) {
                        g.lines.push_back(fortio::Format("(3F14.3,2F10.3)").line({x, y, z, au, cu}));
                        continue;
                    }
                    f = {num(x), num(y), num(z)};
                }
                f.push_back(num(au));
                f.push_back(num(cu));
                g.lines.push_back(join(f, s.delimiter == 1 ? ',' : s.delimiter == 2 ? '\t' : ' '));
            }
    return g;
}

TEST_F(TxlodRead, DirectImportsPlaceEveryValueInItsBlock) {
    // This project replaces the one that NC, NR and NL describe, so the loops and model reads
    // below take their sizes from p.
    const store::Project p = import_project(6, 5, 4, 30);
    use_project(p);
    struct Case {
        const char* what;
        int otype, delimiter;
        double xoff, yoff, zoff;
        int revrow, revlev;
    };
    const std::vector<Case> cases = {
        {"grid, space", 1, 0, 0, 0, 0, 0, 0},
        {"grid, comma, offsets, both reversals", 1, 1, 2, -1, 1, 1, 1},
        {"grid, tab", 2 - 1, 2, 0, 0, 0, 0, 0},
        {"grid, fixed format, reversed rows", 1, 3, -1, 0, 0, 1, 0},
        {"world, space, rotated", 2, 0, 0, 0, 0, 0, 0},
        {"world, comma, offsets", 2, 1, 500.25, -1200.5, 33, 0, 0},
        {"world, tab", 2, 2, 0, 0, 0, 0, 0},
        {"world, fixed format, offsets", 2, 3, 10, 20, 5, 0, 0},
    };
    for (const Case& c : cases) {
        TxlodSetup s;
        s.otype = c.otype, s.delimiter = c.delimiter, s.xoff = c.xoff, s.yoff = c.yoff, s.zoff = c.zoff;
        // The input row and level counts are set in all cases; without a reversal they must have
        // no effect.
        s.revrow = c.revrow, s.revlev = c.revlev, s.nrowin = 7, s.nlevin = 9;
        s.format = c.otype == 1 ? "(3I4,2F10.3)" : "(3F14.3,2F10.3)";
        s.entries = located({{1, 4, 1, -99, 1, -1}, {2, 5, 1, -99, 1, -1}});
        const Generated g = generate(s, p);
        support::write_text("IN.TXT", g.lines);
        ASSERT_EQ(run(s), 0) << c.what << testing::PrintToString(boxes_.errors());
        EXPECT_NE(report().find("*** NO INPUT ERRORS ***"), std::string::npos) << c.what;
        int wrong = 0;
        // All blocks are compared, including those left out of the input, which must still hold
        // the initial -1.
        for (int l = 1; l <= p.NLEV; ++l)
            for (int r = 1; r <= p.NROW; ++r)
                for (int col = 1; col <= p.NCOL; ++col) {
                    const auto it = g.values.find({col, r, l});
                    const float au = it == g.values.end() ? -1.0f : it->second.first;
                    const float cu = it == g.values.end() ? -1.0f : it->second.second;
                    wrong += support::model_value("G101", p.NCOL, p.NROW, col, r, l) != au;
                    wrong += support::model_value("G102", p.NCOL, p.NROW, col, r, l) != cu;
                }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

// Runs one small import per table row. An empty expect list means that no value may reach G101,
// and in_report names a piece of text that the report has to contain.
TEST_F(TxlodRead, FieldsAndBlockLocationsAtTheirEdges) {
    struct Case {
        const char* what;
        std::function<void(TxlodSetup&)> change;
        std::vector<std::string> lines;
        std::vector<BlockValue> expect;
        std::string in_report;  // "" for none
    };
    auto grid = [](TxlodSetup&) {};
    auto comma = [](TxlodSetup& s) { s.delimiter = 1; };
    auto world = [](TxlodSetup& s) { s.otype = 2; };
    // Only x sits on an edge; y and z are block centres, so the world cases test one coordinate at
    // a time.
    const double x0 = E0, y0 = N0 + 5, z0 = Z0 + 2.5;  // column 1, row 1, level 1 at the low x edge
    const std::string yz = " " + num(y0) + " " + num(z0);
    // The reversed level 1 becomes 10 + 1 - 1 = 10, and the offset -8.5 rounds away from zero to
    // -9, which leaves level 1. Indexes are cut and not rounded, so 3.7 is column 3. A word ends
    // the reading of its line, so the 5 behind it is not stored either. A missing-value code
    // applies to its own entry: 0.1 is missing for G101 but an ordinary value for G102.
    const std::vector<Case> cases = {
        {"fewer fields", grid, {"2 1 1 7.5"}, {{"G101", 2, 1, 1, 7.5f}, {"G102", 2, 1, 1, kMissing}}, ""},
        {"an empty line", grid, {""}, {},
         "  ERROR: Illegal Row-Column-Level value (outside model limits) -999 -999 -999"},
        {"two commas keep field 4 unset", comma, {"1,1,1,,5"}, {{"G101", 1, 1, 1, kMissing}, {"G102", 1, 1, 1, 5}},
         ""},
        {"a word stops the line quietly", grid, {"1 1 1 abc 5"},
         {{"G101", 1, 1, 1, kMissing}, {"G102", 1, 1, 1, kMissing}}, "*** NO INPUT ERRORS ***"},
        {"x = 0 is column 1", world, {num(x0) + yz + " 3 4"}, {{"G101", 1, 1, 1, 3}}, ""},
        {"x = NCOL x XINT is outside", world, {num(x0 + NC * XS) + yz + " 3 4"}, {},
         "  ERROR: Illegal X-Y-Z value (outside model limits) 1040 2005 102.5"},
        {"x = -0.5 XINT is outside", world, {num(x0 - 0.5 * XS) + yz + " 3 4"}, {},
         "  ERROR: Illegal X-Y-Z value (outside model limits) 995 2005 102.5"},
        {"3.7 gives 3", grid, {"3.7 2.2 1.9 6"}, {{"G101", 3, 2, 1, 6}}, ""},
        {"offset 0.5 adds one", [](TxlodSetup& s) { s.xoff = 0.5; }, {"1 1 1 6"}, {{"G101", 2, 1, 1, 6}}, ""},
        {"offset -0.5 takes one", [](TxlodSetup& s) { s.yoff = -0.5; }, {"1 2 1 6"}, {{"G101", 1, 1, 1, 6}}, ""},
        {"REVLEV with NLEVIN 10, then the offset",
         [](TxlodSetup& s) { s.revlev = 1, s.nlevin = 10, s.zoff = -8.5; }, {"1 1 1 6"}, {{"G101", 1, 1, 1, 6}}, ""},
        {"REVLEV is ignored for world input",
         [](TxlodSetup& s) { s.otype = 2, s.revlev = 1, s.nlevin = 10; }, {num(x0) + yz + " 6 7"},
         {{"G101", 1, 1, 1, 6}}, ""},
        {"the second line for a block wins", grid, {"1 1 1 6 1", "2 2 2 8", "1 1 1 7 2"},
         {{"G101", 1, 1, 1, 7}, {"G102", 1, 1, 1, 2}, {"G101", 2, 2, 2, 8}}, ""},
        {"VMISS 0.1", [](TxlodSetup& s) { s.entries[3].vmiss = 0.1f; }, {"1 1 1 0.1 0.1"},
         {{"G101", 1, 1, 1, kMissing}, {"G102", 1, 1, 1, 0.1f}}, ""},
        {"-999.99 is missing", grid, {"1 1 1 -999.99 -999.990"},
         {{"G101", 1, 1, 1, kMissing}, {"G102", 1, 1, 1, kMissing}}, ""},
        {"a missing rock code", [](TxlodSetup& s) { s.entries.push_back({0, 4}); }, {"1 1 1 -999.99"},
         {{"R200", 1, 1, 1, 9999.0f}}, ""},
        {"end of file after the header", [](TxlodSetup& s) { s.header = 1; }, {"C R L AU CU"}, {},
         "  Number of Blocks Read:            0"},
    };
    for (const Case& c : cases) {
        TxlodSetup s;
        // located() puts the three location entries first, so entries[3], which one case changes,
        // is the G101 entry. The list has to exist before change() is called.
        s.entries = located({{1, 4, 1, -99, 1, -1}, {2, 5, 1, -99, 1, -1}});
        c.change(s);
        support::write_text("IN.TXT", c.lines);
        ASSERT_EQ(run(s), 0) << c.what;
        expect_values(c.expect, c.what);
        if (!c.in_report.empty()) {
            EXPECT_NE(report().find(c.in_report), std::string::npos) << c.what << "\n" << report();
        }
        // A line outside changes nothing.
        if (c.expect.empty() && fs::exists("G101")) {
            EXPECT_EQ(support::read_model("G101", NC), std::vector<float>(NC * NR * NL, -1.0f)) << c.what;
        }
    }
}

// Reads the same lines under three delimiter settings and expects the same models from all of
// them.
TEST_F(TxlodRead, TheThreeDelimitersReadAlike) {
    // The second line mixes blanks, a tab and commas and still reads as 2 3 2 6. In the third,
    // 1.5e1 is 15 and 2* stands for two null values, so G102 stays missing.
    const std::vector<std::string> lines = {"1 2 1 4.5 -3", "  2\t3 ,2 ,6", "4 1 2 1.5e1 2*"};
    std::vector<float> first;
    for (int d : {0, 1, 2}) {
        TxlodSetup s;
        s.delimiter = d;
        s.entries = located({{1, 4, 1, -99, 1, -1}, {2, 5, 1, -99, 1, -1}});
        support::write_text("IN.TXT", lines);
        ASSERT_EQ(run(s), 0);
        std::vector<float> got = support::read_model("G101", NC);
        const std::vector<float> cu = support::read_model("G102", NC);
        // Both models are joined into one list, so a single comparison covers them.
        got.insert(got.end(), cu.begin(), cu.end());
        // The first run sets the reference; the later two are measured against it.
        if (first.empty()) first = got;
        EXPECT_EQ(got, first) << "delimiter " << d;
    }
    EXPECT_EQ(value("G101", 2, 3, 2), 6.0f);
    EXPECT_EQ(value("G101", 4, 1, 2), 15.0f);
    EXPECT_EQ(value("G102", 4, 1, 2), kMissing);
}

TEST_F(TxlodRead, OutsideLinesAreReportedUpToALimitAndCounted) {
    TxlodSetup s;
    s.entries = located({{1, 4}});
    std::vector<std::string> lines;
    // The columns run from 11 to 160, all of them outside the model.
    for (int k = 1; k <= 150; ++k) lines.push_back(std::to_string(k + 10) + " 1 1 5");
    lines.push_back("1 1 1 5");
    support::write_text("IN.TXT", lines);
    ASSERT_EQ(run(s), 0);
    const std::string r = report();
    int errors = 0;
    // Starting again one character after the last match finds the next one without counting the
    // same text twice.
    for (std::size_t at = r.find("ERROR: Illegal"); at != std::string::npos; at = r.find("ERROR: Illegal", at + 1))
        ++errors;
    // 101 lines are listed singly, the last being column 111 from k = 101. The other 49 are
    // suppressed but still counted in the 150 errors, and the 151 blocks read include the rejected
    // lines.
    EXPECT_EQ(errors, 101);
    EXPECT_NE(r.find("value (outside model limits) 1 111 1\r\n  (Remaining Row-Column-Level Errors suppressed)\r\n"),
              std::string::npos);
    EXPECT_NE(r.find("  There were 150 Input Errors"), std::string::npos);
    EXPECT_NE(r.find("  Number of Blocks Read:          151"), std::string::npos);
    EXPECT_EQ(value("G101", 1, 1, 1), 5.0f);
}

// Checks that a Z centroid on or within 0.005 of a level boundary brings a warning, which does not
// stop the run from completing.
TEST_F(TxlodRead, BenchBoundaryWarningOnTheDirectPath) {
    struct Case {
        double z;
        bool warned;
    };
    // Levels are 5 high, so Z0 + 5 lies on a boundary and Z0 + 7.5 is the middle of level 2. The
    // last two are 0.005 from a boundary, above one and below the other.
    for (const Case& c : {Case{Z0 + 5, true}, Case{Z0 + 7.5, false}, Case{Z0 + 0.005, true}, Case{Z0 + 4.995, true}}) {
        TxlodSetup s;
        s.otype = 2;
        s.entries = located({{1, 4}});
        support::write_text("IN.TXT", {num(E0 + 5) + " " + num(N0 + 5) + " " + num(c.z) + " 3"});
        // Messages add up over the runs, so without this a warning from an earlier case would be
        // counted again.
        boxes_.clear();
        ASSERT_EQ(run(s), 0);
        EXPECT_EQ(boxes_.errors().size(), c.warned ? 1u : 0u) << c.z;
        if (c.warned) {
            EXPECT_EQ(boxes_.errors()[0],
                      "WARNING: One or more Z Centroids in the input fall on a bench boundary.  This could indicate "
                      "a mismatch in bench elevations between modeling systems.");
        }
        EXPECT_TRUE(flagged());
    }
    // The sub-blocked path never counts.
    TxlodSetup s;
    s.otype = 2, s.subblocked = 1, s.xsub = 1, s.ysub = 1, s.zsub = 1;
    s.entries = located({{1, 4}});
    support::write_text("IN.TXT", {num(E0 + 5) + " " + num(N0 + 5) + " " + num(Z0 + 5) + " 3"});
    boxes_.clear();
    ASSERT_EQ(run(s), 0);
    EXPECT_TRUE(boxes_.errors().empty());
    // A centroid exactly on the boundary belongs to the level above it.
    EXPECT_EQ(value("G101", 1, 1, 2), 3.0f);
}

// A line that cannot be read ends the run as not completed and names the
// line; a fixed-format file is read through before any model file is
// touched, so the earlier models keep every value, also on initialisation.
TEST_F(TxlodRead, ALineThatCannotBeReadEndsTheRunAndLeavesTheModels) {
    // Gives the blocks different values, so that a changed, moved or initialised block alters the
    // file.
    auto earlier = [](int c, int r, int l) { return static_cast<float>(c + 10 * r + 100 * l); };
    const std::string box = " Your Input file contains a line \rthat cannot be read with the input\r format specified:\r";
    std::vector<std::string> lines;
    // Four good lines come before the bad one. If values were stored while the file was being
    // checked, these would already have changed the model.
    for (int c = 1; c <= 4; ++c) lines.push_back(fortio::Format("(3I4,F8.2)").line({c, 1, 1, 1.5f * c}));
    lines.push_back("   1   2   1   12abc");
    lines.push_back("   1   3   1    9.00");
    struct Case {
        std::string what, format;
        // The expected status depends on the fault: 1 for letters in a number field and 2 for a
        // real descriptor where an index is read. The expected line counts the header, so the same
        // bad line is 5 without one and 6 with it.
        int header, initialize, subblocked, status, line;
        std::string text;
    } cases[] = {
        {"letters in a number field", "(3I4,F8.2)", 0, 0, 0, 1, 5, "   1   2   1   12abc"},
        {"after a header, models initialised", "(3I4,F8.2)", 1, 1, 0, 1, 6, "   1   2   1   12abc"},
        {"sub-blocked input", "(3I4,F8.2)", 0, 1, 1, 1, 5, "   1   2   1   12abc"},
        {"a real descriptor among the indexes", "(F4.0,2I4,F8.2)", 0, 0, 0, 2, 1, lines[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The model is written anew for each case, and its bytes are kept so that the comparison
        // after the run covers the whole file.
        support::write_model("G101", NC, NR, NL, earlier);
        const std::string model = fortio::read_all_text("G101");
        TxlodSetup s;
        s.delimiter = 3, s.format = c.format, s.header = c.header, s.subblocked = c.subblocked;
        // located() gives no extent columns, so the sub-blocked case takes its extents from these
        // fields, here the size of a whole block.
        s.xsub = XS, s.ysub = YS, s.zsub = ZS;
        s.entries = located({{1, 4, 1, -99999.0f, c.initialize, -1.0f}});
        std::vector<std::string> file = lines;
        if (c.header == 1) file.insert(file.begin(), "COL ROW LEV AU");
        support::write_text("IN.TXT", file);
        fs::remove("T.FLG");
        boxes_.clear();
        EXPECT_NE(run(s), 0);
        EXPECT_FALSE(flagged());
        EXPECT_EQ(fortio::read_all_text("G101"), model);
        EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{box + c.text}));
        const std::string named = " ERROR: Line " + std::to_string(c.line) +
                                  " of the input file IN.TXT cannot be read; no model file was changed";
        EXPECT_NE(report().find("\r\n\r\n  FATAL ERROR: Fortran Read Error #" + std::to_string(c.status) + "\r\n" +
                                named + "\r\n"),
                  std::string::npos)
            << report();
        EXPECT_EQ(report().find("Results of Model Input"), std::string::npos);
    }

    // A line that cannot be read from the file at all: the lines before it
    // are in the model, the run does not complete.
    TxlodSetup mem;
    // On Linux this file opens, but reading at its start fails because nothing is mapped there.
    // The input is not fixed-format, so there is no read-through beforehand and the message says
    // that the models hold the earlier lines.
    mem.file = "/proc/self/mem";
    mem.entries = located({{1, 4}});
    boxes_.clear();
    EXPECT_NE(run(mem), 0);
    EXPECT_FALSE(flagged());
    EXPECT_NE(report().find("  FATAL ERROR: Fortran Read Error #3\r\n ERROR: Line 1 of the input file /proc/self/mem "
                            "cannot be read; the models hold the lines before it\r\n"),
              std::string::npos);

    // A format that does not parse is refused before the models are touched.
    TxlodSetup bad;
    // The closing bracket is left out on purpose.
    bad.delimiter = 3, bad.format = "(3I4,F8.2";
    // Initialisation is switched on, so opening the models before checking the format would
    // overwrite the values with -1.
    bad.entries = located({{1, 4, 1, -99999.0f, 1, -1.0f}});
    support::write_model("G101", NC, NR, NL, earlier);
    const std::string model = fortio::read_all_text("G101");
    boxes_.clear();
    EXPECT_NE(run(bad), 0);
    EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{"ERROR: The input format (3I4,F8.2 is not valid"}));
    EXPECT_FALSE(flagged());
    EXPECT_EQ(fortio::read_all_text("G101"), model);
}

// A fixed-format file read through first is read again from its start:
// every line lands in its block.
TEST_F(TxlodRead, AFixedFormatFileIsReadWhole) {
    // With a header, the second reading has to skip that line again, or the title would be taken
    // for data.
    for (int header : {0, 1}) {
        SCOPED_TRACE(header);
        TxlodSetup s;
        s.delimiter = 3, s.format = "(3I4,F8.2)", s.header = header;
        s.entries = located({{1, 4}});
        std::vector<std::string> lines;
        if (header == 1) lines.push_back("COL ROW LEV AU");
        for (int c = 1; c <= 4; ++c) lines.push_back(fortio::Format("(3I4,F8.2)").line({c, 2, 1, 2.5f * c}));
        support::write_text("IN.TXT", lines);
        ASSERT_EQ(run(s), 0);
        for (int c = 1; c <= 4; ++c) EXPECT_EQ(value("G101", c, 2, 1), 2.5f * c);
        // The count is 4 and not 8: the lines of the first reading are not added, and neither is
        // the header.
        EXPECT_NE(report().find("  Number of Blocks Read:            4"), std::string::npos);
    }
}

TEST_F(TxlodRead, ALongDelimitedLineIsReadWhole) {
    std::vector<TxlodEntry> e = located({});
    // Gives each field from 4 to 40 an entry, so the reader has to work through the entire line.
    // Field 40 also feeds G101 through the entry added next.
    for (int f = 4; f <= 40; ++f) e.push_back({-7, f});
    e.push_back({1, 40});
    TxlodSetup s;
    s.entries = e;
    std::string line = "2 3 1";
    for (int f = 4; f <= 40; ++f) line += " " + std::to_string(f) + ".000000";
    // The line has 5 + 6 x 9 + 31 x 10 = 369 characters. The assertion keeps the test meaningful
    // if the text is changed, since a shorter line would not go past 256.
    ASSERT_GT(line.size(), 256u);
    support::write_text("IN.TXT", {line});
    ASSERT_EQ(run(s), 0);
    // The value comes from the last field, so a line cut short could not supply it.
    EXPECT_EQ(value("G101", 2, 3, 1), 40.0f);
}

// Scripts a cancel during reading and checks that the values stored before it stay, while the run
// counts as not completed: no flag and no closing results.
TEST_F(TxlodRead, CancelThenYesEndsTheRunKeepingTheRowsWritten) {
    TxlodSetup s;
    s.entries = located({{1, 4, 1, -99, 1, -1}});
    support::write_text("IN.TXT", {"1 1 1 5", "2 2 1 6", "3 3 2 7"});
    boxes_.script().press(2, 1);  // seen at the second line's look
    boxes_.script().answer(6);
    EXPECT_NE(run(s), 0);
    EXPECT_TRUE(boxes_.script().contains("Abort Run?"));
    EXPECT_FALSE(flagged());
    EXPECT_EQ(value("G101", 1, 1, 1), 5.0f);
    // The second line was not stored when the cancel was seen, so its block and that of the third
    // line keep the initial value. The counter accordingly stops at 1.
    EXPECT_EQ(value("G101", 2, 2, 1), -1.0f);
    EXPECT_EQ(value("G101", 3, 3, 2), -1.0f);
    EXPECT_EQ(report().find("Results of Model Input"), std::string::npos);
    EXPECT_EQ(boxes_.counter_texts().back(), fortio::pad("Records Read:           1", 64));
    EXPECT_TRUE(boxes_.script().contains("title 10107 \"Input Model from ASCII File\""));
}

// The work file's records as 4-byte reals, NV a record.
std::vector<std::vector<float>> work_records(int nv) {
    const std::string bytes = fortio::read_all_text("TXLOD_TEMP_WORK_FILE.DAT");
    std::vector<std::vector<float>> out;
    // The condition requires a full record, so leftover bytes at the end are dropped and not read
    // beyond the buffer.
    for (std::size_t at = 0; at + 4 * nv <= bytes.size(); at += 4 * nv) {
        std::vector<float> r;
        for (int k = 0; k < nv; ++k) {
            float f;
            // Copying the bytes avoids reading a float through a char pointer that may not be
            // aligned for it.
            std::memcpy(&f, bytes.data() + at + 4 * k, 4);
            r.push_back(f);
        }
        out.push_back(r);
    }
    return out;
}

TEST_F(TxlodRead, SubBlockedLinesGoToTheWorkFileAndTheBlockIndex) {
    TxlodSetup s;
    s.subblocked = 1, s.weighting = 2, s.volstore = 2, s.vollabel = 9;
    // Only the Z extent has an input column, so X and Y take 5 and 5 from here. The third line
    // gives 5 x 5 x 2.5 = 62.5.
    s.xsub = 5, s.ysub = 5, s.zsub = 2.5f;
    s.entries = located({{1, 4, 1, -99, 1, -1, 1}, {2, 5}, {-4, 6}});
    support::write_text("IN.TXT", {
                                      "1 1 1 2.5 7 10",   // w = 5 x 5 x 10 / 2.5 = 100
                                      "9 1 1 2.5 7 10",   // outside: neither file
                                      "2 3 2 4 -999.99 2.5",  // CU missing; a level of 2.5
                                      "3 1 1 0 1 10",     // density 0: w stays 0
                                  });
    EXPECT_NE(run(s), 0);  // the density 0 ends the consolidation
    EXPECT_EQ(boxes_.errors().back(), "ERROR: Density value negative/missing r/c/l     1    3    1");
    EXPECT_FALSE(flagged());
    // A record holds the two values, the weight and the volume. With weighting 2 the weight is
    // volume over density, 250 / 2.5 = 100, and a density of 0 gives a weight of 0.
    EXPECT_EQ(work_records(4), (std::vector<std::vector<float>>{
                                   {2.5f, 7, 100, 250}, {4, kMissing, 62.5f / 4, 62.5f}, {0, 1, 0, 250}}));
    // Each index line gives column, row, level and record number. The rejected line uses up no
    // number, so the fourth input line is record 3.
    EXPECT_EQ(fortio::read_all_text("TXLOD_TEMP_OUTPUT_FILE.TXT"),
              "   1   1   1           1\r\n   2   3   2           2\r\n   3   1   1           3\r\n");
    EXPECT_NE(report().find("\n ERROR: Illegal Row-Column-Level value (outside model limits)     1    9    1\r"),
              std::string::npos);
}

// Reads the weight straight from the work file, before any averaging can hide it.
TEST_F(TxlodRead, TheWeightOfASubBlock) {
    struct Case {
        int weighting;
        float density;
        float w;
    };
    // The volume is 5 x 5 x 10 = 250, giving 250 alone, 250 / 2.5 = 100 and 250 x 2.5 = 625. A
    // density of 0 or -1 is stored as the weight itself, so the last but one is -1 and not -250,
    // and a missing density gives a missing weight.
    for (const Case& c : {Case{1, 2.5f, 250}, Case{2, 2.5f, 100}, Case{3, 2.5f, 625}, Case{2, 0, 0},
                          Case{3, -1, -1}, Case{2, -99, kMissing}}) {
        TxlodSetup s;
        s.subblocked = 1, s.weighting = c.weighting;
        s.entries = located({{1, 4, 1, -99, 1, -1, 1}, {-6, 5}, {-5, 6}, {-4, 7}});
        // The extent columns take precedence over these; otherwise the volume would be 1.
        s.xsub = 1, s.ysub = 1, s.zsub = 1;
        support::write_text("IN.TXT", {"1 1 1 " + num(c.density) + " 5 5 10"});
        // The result is not checked, because a density that cannot be used ends the run during
        // consolidation, after the work file has been written.
        run(s);
        // There is one value entry and no volume model, so a record is just the value and its
        // weight.
        const auto recs = work_records(2);
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(recs[0][1], c.w) << c.weighting << " " << c.density;
    }
}

}  // namespace
