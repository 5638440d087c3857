// TXDUMP end to end on a generated, rotated project: the four layouts
// against golden files and against lines recomputed here from the model
// files, the report, the filters and the endings.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/clock.hpp"
#include "programs/txdump/txdump_answers.hpp"
#include "programs/txdump/txdump_run.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"

namespace {

namespace fs = std::filesystem;
using store::kMissing;

// Runs TXDUMP on a small rotated project of 5 by 4 by 3 blocks and checks the export, the report,
// the message boxes and the exit status. The model files are filled from small functions of
// column, row and level, and the tests call the same functions again to work out what the export
// must hold. A test builds an answer record, changes single fields, and passes it to run(), which
// writes TXDUMP.ANS and starts the program; changes made after that reach only the next run. The
// results are then read back from EXPORT.TXT and TXDUMP.PRN.
constexpr int NC = 5, NR = 4, NL = 3;
constexpr float XS = 10, YS = 8, ZS = 5;
constexpr double E0 = 1000, N0 = 2000, Z0 = 100;
constexpr float ROT = 30;

std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

// Missing where column, row and level add up to a multiple of 4, which is 15 of the 60 blocks.
// Block 1,1,1 holds 0.25 + 1.5 + 0.125 = 1.875; block 1,1,2 is missing.
float au(int c, int r, int l) { return (c + r + l) % 4 == 0 ? kMissing : 0.25f * c + 1.5f * r + 0.125f * l; }
// Has no missing block, so the blank flag that all_items() sets for it changes nothing.
float cu(int c, int r, int l) { return 0.01f * (c * r + l); }
// A real zero in column 2, row 2 of each level and nowhere else: the smallest other value is 3 -
// 2.5 = 0.5. The VMISS 0 case counts on exactly NL zeros.
float ag(int c, int r, int l) { return (c == 2 && r == 2) ? 0.0f : 3.0f * l - 0.5f * c; }
// Codes 1 to 3, negative where column plus level is 5. Block 2,1,3 gives 7 % 3 + 1 = 2 and so -2,
// which the ROKFILTER case needs.
float rock(int c, int r, int l) { return static_cast<float>(((c + 2 * r + l) % 3 + 1) * ((c + l) % 5 == 0 ? -1 : 1)); }
// Runs from 9 at block 1,1 to 14 at block 5,4. Level 1 ends at 5 and lies wholly below it, level 2
// (5 to 10) and level 3 (10 to 15) are cut or missed depending on the column and row.
float topo(int c, int r) { return 7.5f + 0.5f * c + r; }  // above level 1's base, through level 2 and 3

// Item codes.
constexpr int kLevel = -1, kRow = -2, kCol = -3, kZ = -4, kY = -5, kX = -6, kZint = -7, kYint = -8, kXint = -9,
              kTopo = -10;

class TxdumpTest : public ::testing::Test {
public:
    // One export column. A positive label is a grade, 0 is the rock model and the negative codes
    // above are computed values; label 3 with model 3 reads G303. The number in vmiss is written
    // in place of a missing value.
    struct Item {
        int label, model = 1, ndig = 3, width = 12;
        float vmiss = -99;
        int blank = 0, nowrite = 0;
    };

protected:
    void SetUp() override {
        store::Project p = support::grid_project(NC, NR, NL, XS, YS, ZS);
        p.origin_east = E0, p.origin_north = N0, p.origin_elev = Z0, p.rotation = ROT;
        p.title = fortio::pad("Export project", 64);
        support::set_labels(p.LABGNAM, p.n_grade_labels, {"AU", "CU", "AG"});
        // The folder is built from p, so origin, rotation, title and labels have to be set before
        // this line.
        folder_ = std::make_unique<support::ProjectFolder>(p);
        support::write_model("G101", NC, NR, NL, au);
        support::write_model("G102", NC, NR, NL, cu);
        support::write_model("G303", NC, NR, NL, ag);
        support::write_model("R200", NC, NR, NL, rock);
        support::write_surface("T200", NC, NR, topo);
    }
    // Gives answers that export the whole model with a heading line, by default in the comma
    // layout. A test then alters only the fields it is about.
    frame::AnswerRecord answers(const std::vector<Item>& items, int layout = 1) {
        frame::AnswerRecord r(txdump::txdump_answers());
        r.set_pointer(1);
        r.set_text("ANSNAME", "Export test");
        r.set_int("NITEMS", static_cast<int>(items.size()));
        r.set_text("TXTFILE", "EXPORT.TXT");
        r.set_int("IDELIM", layout);
        for (std::size_t i = 0; i < items.size(); ++i) {
            // The item arrays of the record count from 1, the vector from 0.
            const int k = static_cast<int>(i) + 1;
            r.set_int("LABEL", items[i].label, k);
            r.set_int("MODEL", items[i].model, k);
            r.set_int("NDIG", items[i].ndig, k);
            r.set_int("COLWIDTH", items[i].width, k);
            r.set_real("VMISS", items[i].vmiss, k);
            r.set_int("BLANKMISS", items[i].blank, k);
            r.set_int("NOWRITEMISS", items[i].nowrite, k);
        }
        r.set_int("ICOL1", 1), r.set_int("ICOL2", NC), r.set_int("IROW1", 1), r.set_int("IROW2", NR);
        r.set_int("ILEV1", 1), r.set_int("ILEV2", NL);
        // The heading is why the line counts in the tests start with 1 +.
        r.set_int("IHEAD", 1);
        return r;
    }
    // Replaces TXDUMP.ANS with this single record and returns the program's exit status. Other
    // files of an earlier run stay in the folder, so a test that checks for absence has to remove
    // them or not have made them.
    int run(const frame::AnswerRecord& rec, std::vector<std::string> args = {"FL=X.FLG"}) {
        support::write_answer_set("TXDUMP.ANS", {rec});
        return support::run_main("txdump", args, txdump::TXDUMP);
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(slurp("EXPORT.TXT"));
        for (std::string l; std::getline(in, l);) {
            // The export ends its lines with CR LF and getline splits at the LF only, so the CR is
            // taken off here. Element 0 is the heading when there is one.
            if (!l.empty() && l.back() == '\r') l.pop_back();
            out.push_back(l);
        }
        return out;
    }
    std::string report() const { return slurp("TXDUMP.PRN"); }

    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    // A fake clock, so that no time of day can make a run differ from its golden files.
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

// Every item of the export: three grade labels, the rock model and every
// computed value.
std::vector<TxdumpTest::Item> all_items() {
    // The order here is the order of the export columns. The heading, the field numbers f[0] to
    // f[13] and the golden files all depend on it.
    return {{1, 1, 3},      {2, 1, 4, 12, -99, 1}, {3, 3, 2, 12, 0}, {0, 1, 0},   {kCol, 1, -1}, {kRow, 1, -1},
            {kLevel, 1, -1}, {kX, 1, 3, 14},       {kY, 1, 3, 14},   {kZ, 1, 3},  {kXint, 1, 1}, {kYint, 1, 1},
            {kZint, 1, 3},  {kTopo, 1, 2}};
}

TEST_F(TxdumpTest, FourLayoutsEqualTheGoldenFilesAndARecomputation) {
    // Indexed by the IDELIM value: 0 space, 1 comma, 2 tab, 3 fixed width.
    const char* names[] = {"EXPORT_space.TXT", "EXPORT_comma.TXT", "EXPORT_tab.TXT", "EXPORT_fixed.TXT"};
    for (int layout = 0; layout < 4; ++layout) {
        frame::AnswerRecord a = answers(all_items(), layout);
        a.set_real8("XOFF", 0.5), a.set_real8("YOFF", -1.0), a.set_real8("ZOFF", 2.0);
        ASSERT_EQ(run(a), 0) << testing::PrintToString(boxes_.errors());
        support::expect_golden("EXPORT.TXT", "txdump", names[layout]);
    }
    // Each run rewrites the report, so this is the one of the last layout, fixed.
    support::expect_golden("TXDUMP.PRN", "txdump", "TXDUMP_fixed.PRN");

    // The comma file once more, each line recomputed here.
    frame::AnswerRecord a = answers(all_items(), 1);
    a.set_real8("XOFF", 0.5), a.set_real8("YOFF", -1.0), a.set_real8("ZOFF", 2.0);
    // The loop left the fixed-width file behind, so the comma layout has to run again.
    ASSERT_EQ(run(a), 0);
    const std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), std::size_t(1 + NC * NR * NL));
    EXPECT_EQ(got[0], "G101,G102,G303,R200,Column,Row,Level,Easting,Northing,Elevation,XINT,YINT,ZINT,Topo_Percent");
    const double rad = static_cast<double>(ROT) * 3.14159265358979323846 / 180.0;
    std::size_t n = 1;
    double sum_au = 0;
    int count_au = 0, miss_au = 0;
    // Blocks are exported with the column running fastest, then the row, then the level; n follows
    // them from the first line after the heading.
    for (int l = 1; l <= NL; ++l)
        for (int r = 1; r <= NR; ++r)
            for (int c = 1; c <= NC; ++c, ++n) {
                std::vector<double> v;
                std::stringstream s(got[n]);
                std::vector<std::string> f;
                for (std::string t; std::getline(s, t, ',');) f.push_back(t);
                // getline yields no field after a final comma, so an empty last item is added by
                // hand to keep the count at 14.
                if (got[n].back() == ',') f.push_back("");
                ASSERT_EQ(f.size(), 14u) << got[n];
                const float a1 = au(c, r, l);
                if (a1 == kMissing) {
                    // The missing value comes out as VMISS with the item's three decimals.
                    EXPECT_EQ(f[0], "-99.000");
                    ++miss_au;
                } else {
                    EXPECT_NEAR(std::stod(f[0]), a1, 5e-4);
                    sum_au += a1, ++count_au;
                }
                EXPECT_NEAR(std::stod(f[1]), cu(c, r, l), 5e-5);
                EXPECT_NEAR(std::stod(f[2]), ag(c, r, l), 5e-3);
                // No decimals still leaves the point, so a code reads 2. or -2. in the file.
                EXPECT_EQ(f[3], std::to_string(static_cast<int>(rock(c, r, l))) + ".");
                EXPECT_EQ(f[4], std::to_string(c));
                EXPECT_EQ(f[5], std::to_string(r));
                EXPECT_EQ(f[6], std::to_string(l));
                // The offsets XOFF and YOFF are added in the model's own axes, before the
                // rotation. Block 1,1 has its centre at 5 + 0.5 = 5.5 and 4 - 1 = 3.
                const double x = (c - 0.5) * XS + 0.5, y = (r - 0.5) * YS - 1.0;
                // A positive rotation turns the model clockwise. For block 1,1 at 30 degrees the
                // easting is 1000 + 4.763 + 1.5 = 1006.263 and the northing 2000 - 2.75 + 2.598 =
                // 1999.848.
                EXPECT_NEAR(std::stod(f[7]), E0 + x * std::cos(rad) + y * std::sin(rad), 2e-3);
                EXPECT_NEAR(std::stod(f[8]), N0 - x * std::sin(rad) + y * std::cos(rad), 2e-3);
                const double t = topo(c, r), base = (l - 1) * ZS;
                // The share of the block below the topography, held between 0 and 100. In column
                // 1, row 1 the surface is at 9, so level 2 with its base at 5 gives 4 / 5 = 80
                // percent and level 3 gives 0.
                const double tp = t < base ? 0 : t > l * ZS ? 100 : (t - base) / ZS * 100;
                EXPECT_NEAR(std::stod(f[13]), tp, 5e-3);
                // ZINT is the thickness below the topography, not the full level height: 80
                // percent of 5 is 4.
                EXPECT_NEAR(std::stod(f[12]), ZS * tp / 100, 5e-4);
                // The centre of the part below the topography.
                EXPECT_NEAR(std::stod(f[9]), Z0 + base + 2.0 + ZS * tp / 100 / 2, 2e-3);
                EXPECT_EQ(f[10], "10.0");
                EXPECT_EQ(f[11], "8.0");
            }
    // The summary of AU: its count, its missing count and its average.
    std::istringstream rep(report());
    std::string line;
    bool found = false;
    while (std::getline(rep, line))
        if (line.rfind("    1     AU ", 0) == 0) {
            found = true;
            // Skips the text columns before the numbers, which follow as minimum, maximum, missing
            // count, valid count and average. A change of the report's column widths moves this
            // position.
            std::istringstream f(line.substr(57));
            double vmin, vmax, avg;
            long long nmiss, nvalid;
            f >> vmin >> vmax >> nmiss >> nvalid >> avg;
            EXPECT_EQ(nmiss, miss_au);
            EXPECT_EQ(nvalid, count_au);
            EXPECT_NEAR(avg, sum_au / count_au, 1e-6);
        }
    // Without this a report that lacks the AU line would pass, as the checks above would not run.
    EXPECT_TRUE(found);
}

TEST_F(TxdumpTest, CasesOfTheFiltersAndTheOrder) {
    // Each case starts from the full comma export, lets set change the answers, and hands the
    // export lines and the report text to check.
    struct Case {
        const char* what;
        std::vector<Item> items;
        std::function<void(frame::AnswerRecord&)> set;
        std::function<void(const std::vector<std::string>&, const std::string&)> check;
    } cases[] = {
        {"REVLEV writes the top level first as 1", {{kLevel, 1, -1}, {1, 1, 3}},
         [](frame::AnswerRecord& a) { a.set_int("REVLEV", 1); },
         [](const std::vector<std::string>& l, const std::string& rep) {
             EXPECT_EQ(l[1].substr(0, 2), "1,");
             // The level number is cut off first. Block 1,1,3 adds up to 5 and so is not missing;
             // its value is 0.25 + 1.5 + 0.375 = 2.125.
             EXPECT_NEAR(std::stod(l[1].substr(2)), 0.25 + 1.5 + 0.125 * NL, 1e-3);  // column 1, row 1, top level
             EXPECT_NE(rep.find(" WARNING: Level Order is Reversed from QX convention"), std::string::npos);
         }},
        {"REVROW numbers from the north, lines unchanged", {{kRow, 1, -1}, {kCol, 1, -1}},
         [](frame::AnswerRecord& a) { a.set_int("REVROW", 1); },
         [](const std::vector<std::string>& l, const std::string& rep) {
             // The first block written is still the southern row with column 1, only its number
             // turns from 1 into NR.
             EXPECT_EQ(l[1], std::to_string(NR) + ",1");
             EXPECT_NE(rep.find("          (Output has Row 1 = Top/North)"), std::string::npos);
         }},
        {"NOWRITEMISS leaves out a missing grade, not a missing rock", {{1, 1, 3, 12, -99, 0, 1}},
         [](frame::AnswerRecord&) {},
         [](const std::vector<std::string>& l, const std::string&) {
             int missing = 0;
             for (int lv = 1; lv <= NL; ++lv)
                 for (int r = 1; r <= NR; ++r)
                     for (int c = 1; c <= NC; ++c) missing += au(c, r, lv) == kMissing;
             // 15 missing blocks leave 45 lines and the heading.
             EXPECT_EQ(l.size(), std::size_t(1 + NC * NR * NL - missing));
         }},
        {"VMISS 0 writes a real 0 but does not count it", {{3, 3, 2, 12, 0}},
         [](frame::AnswerRecord&) {},
         [](const std::vector<std::string>& l, const std::string& rep) {
             int zeros = 0;
             // A single item is followed by a comma in this layout, hence the comma in the text
             // compared.
             for (const auto& s : l) zeros += s == "0.00,";
             EXPECT_EQ(zeros, NL);
             // The three zeros equal VMISS and are not counted as valid, which leaves 57 in a
             // field of 12 characters.
             EXPECT_NE(rep.find(fortio::fmt_i(NC * NR * NL - NL, 12) + "   "), std::string::npos);
         }},
        {"ROKFILTER 2 takes 2 and -2", {{0, 1, 0}},
         [](frame::AnswerRecord& a) { a.set_int("ROKFILTER", 1), a.set_int("NROK", 1), a.set_int("IROK", 2, 1); },
         [](const std::vector<std::string>& l, const std::string&) {
             int want = 0;
             bool negative = false;
             for (int lv = 1; lv <= NL; ++lv)
                 for (int r = 1; r <= NR; ++r)
                     for (int c = 1; c <= NC; ++c) want += std::fabs(rock(c, r, lv)) == 2.0f;
             // The filter compares without the sign, but the sign stays in the value written.
             for (const auto& s : l) negative = negative || s == "-2.,";
             EXPECT_EQ(l.size(), std::size_t(1 + want));
             EXPECT_TRUE(negative);
         }},
        {"ROKFILTER with no code writes nothing", {{0, 1, 0}},
         [](frame::AnswerRecord& a) { a.set_int("ROKFILTER", 1), a.set_int("NROK", 0); },
         [](const std::vector<std::string>& l, const std::string& rep) {
             EXPECT_EQ(l.size(), 1u);
             EXPECT_NE(rep.find("  Number of Blocks Written:            0"), std::string::npos);
         }},
        {"window", {{kCol, 1, -1}},
         [](frame::AnswerRecord& a) { a.set_int("ICOL1", 2), a.set_int("ICOL2", 3); },
         [](const std::vector<std::string>& l, const std::string& rep) {
             EXPECT_EQ(l.size(), std::size_t(1 + 2 * NR * NL));
             // The warning belongs to the narrowed columns alone: the row range covers the model,
             // so its line ends right after the numbers.
             EXPECT_NE(rep.find(" Starting and Ending Column for Export:     2    3 ** Warning: Not Entire Model!"),
                       std::string::npos);
             EXPECT_NE(rep.find("    Starting and Ending Row for Export:     1    4\r\n"), std::string::npos);
         }},
    };
    for (const auto& k : cases) {
        frame::AnswerRecord a = answers(k.items, 1);
        k.set(a);
        boxes_.clear();
        ASSERT_EQ(run(a), 0) << k.what << testing::PrintToString(boxes_.errors());
        k.check(lines(), report());
    }
}

TEST_F(TxdumpTest, SurfacesBoundTheBlocksByTheirCentres) {
    // Pit 1 at the centre of level 2 (7.5), pit 2 at the centre of level 1
    // (2.5): a centre on the ending surface is written, on the starting one
    // not; so only level 1.
    support::write_surface("T201", NC, NR, [](int, int) { return 7.5f; });
    support::write_surface("T202", NC, NR, [](int, int) { return 2.5f; });
    frame::AnswerRecord a = answers({{kLevel, 1, -1}}, 1);
    a.set_int("ISURF", 1), a.set_int("NSURF1", 1), a.set_int("NSURF2", 2);
    ASSERT_EQ(run(a), 0);
    const auto l = lines();
    ASSERT_EQ(l.size(), std::size_t(1 + NC * NR));
    for (std::size_t i = 1; i < l.size(); ++i) EXPECT_EQ(l[i], "1,");

    // The topography as ending surface while T200 is open for Topo_Percent.
    a = answers({{kTopo, 1, 1}}, 1);
    // Surface number 0 is the topography.
    a.set_int("ISURF", 1), a.set_int("NSURF1", 1), a.set_int("NSURF2", 0);
    ASSERT_EQ(run(a), 0) << testing::PrintToString(boxes_.errors());

    a.set_int("NSURF2", 1);
    boxes_.clear();
    EXPECT_EQ(run(a), 1);
    EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{"Starting and Ending Surface are the same!"}));
    EXPECT_TRUE(fs::exists("X.FLG"));
    EXPECT_EQ(report().find("Results of Model Output"), std::string::npos);
}

TEST_F(TxdumpTest, DuplicatesRefusalsAndScanOnly) {
    // Columns 1 and 3 match in label and model. Column 2 has the same label but another model and
    // is accepted. Columns 4 and 5 are both rock, where a different model type does not make them
    // distinct.
    frame::AnswerRecord a = answers({{1, 1, 3}, {1, 2, 3}, {1, 1, 3}, {0, 4, 0}, {0, 5, 0}}, 1);
    // Removed first, so that the flag file read below comes from this run.
    fs::remove("X.FLG");
    EXPECT_EQ(run(a, {"TF=NONE", "BO=run.log", "FL=X.FLG"}), 1);
    EXPECT_EQ(boxes_.errors(),
              (std::vector<std::string>{
                  "ERROR: Label and Model type for column   1\r Is the same as that for column   3\r Please change "
                  "your responses and run again.",
                  "ERROR: Label and Model type for column   4\r Is the same as that for column   5\r Please change "
                  "your responses and run again.",
                  " ERROR: One or more labels and model types have been duplicated."}));
    EXPECT_EQ(slurp("X.FLG"), " TXDUMP.PRN\r\n");  // the report tells what happened
    EXPECT_NE(report().find("  Number of Blocks Written:            0"), std::string::npos);
    EXPECT_FALSE(fs::exists("EXPORT.TXT"));

    // Each refusal spoils one answer of a valid single-item export and must show exactly one box.
    // The width case also picks the fixed layout.
    struct Refusal {
        std::function<void(frame::AnswerRecord&)> set;
        std::string box;
    } refusals[] = {
        {[](frame::AnswerRecord& r) { r.set_int("NITEMS", 49); }, "ERROR: Number of items 49 in TXDUMP.ANS must be 1 to 48"},
        {[](frame::AnswerRecord& r) { r.set_int("MODEL", 7, 1); }, "ERROR: Model type 7 of item 1 in TXDUMP.ANS must be 1 to 6"},
        {[](frame::AnswerRecord& r) { r.set_int("LABEL", -11, 1); }, "ERROR: Label -11 of item 1 in TXDUMP.ANS must be -10 to 99"},
        {[](frame::AnswerRecord& r) { r.set_int("NDIG", 8, 1); }, "Strativa FATAL ERROR:  Bad Ndec value in Function VALOUT"},
        {[](frame::AnswerRecord& r) { r.set_int("IDELIM", 3), r.set_int("COLWIDTH", -1, 1); },
         "ERROR: Column width -1 of item 1 in TXDUMP.ANS is below 0"},
    };
    for (const auto& k : refusals) {
        frame::AnswerRecord b = answers({{1, 1, 3}}, 1);
        k.set(b);
        boxes_.clear();
        EXPECT_EQ(run(b), 1) << k.box;
        EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{k.box}));
        // No run so far in this test has written an export, so none has to be removed beforehand.
        EXPECT_FALSE(fs::exists("EXPORT.TXT")) << k.box;
    }

    frame::AnswerRecord s = answers({{2, 1, 4}}, 1);
    s.set_int("SCANONLY", 1);
    boxes_.clear();
    ASSERT_EQ(run(s), 0);
    EXPECT_FALSE(fs::exists("EXPORT.TXT"));
    EXPECT_NE(report().find("Results of Min/Max Scan are as follows: "), std::string::npos);
    // No counted value: the start values do not fit their fields.
    frame::AnswerRecord none = answers({{1, 1, 3}}, 1);
    // A range from level 2 to level 1 holds no block, and the run still ends with 0.
    none.set_int("ILEV1", 2), none.set_int("ILEV2", 1);
    ASSERT_EQ(run(none), 0);
    EXPECT_NE(report().find(std::string(40, '*')), std::string::npos);
}

TEST_F(TxdumpTest, AMissingPolygonExportsEverythingButSaysSo) {
    frame::AnswerRecord a = answers({{kCol, 1, -1}}, 1);
    a.set_int("IPOLY", 1);
    a.set_text("POLYFILE", "NONE.PLY");
    // Status 1 here does not mean that the export is lacking: the run goes on without the limit,
    // writes all 60 blocks and the flag file, and puts the error in both the report and the log.
    EXPECT_EQ(run(a, {"FL=X.FLG", "BO=run.log"}), 1);
    EXPECT_TRUE(fs::exists("X.FLG"));
    EXPECT_EQ(lines().size(), std::size_t(1 + NC * NR * NL));
    EXPECT_NE(report().find(" ERROR: The polygon limit file does not exist\r\n"), std::string::npos);
    EXPECT_NE(slurp("run.log").find(" ERROR: The polygon limit file does not exist"), std::string::npos);
}

// An export file named like one of the project's files or the run's own
// polygon is refused before anything is written; the run ends without the
// flag file and the file keeps its bytes.
TEST_F(TxdumpTest, AnExportNameOfTheProjectsFilesIsRefused) {
    std::ofstream("LIMIT.PLY", std::ios::binary) << "polygon";
    const char* data = "it names a data file of the project";
    struct Case {
        std::string name, kept, why;
    } cases[] = {
        {"PROJINFO.DAT", "PROJINFO.DAT", data},
        {"g101", "G101", data},
        {"Txdump.Ans  ", "TXDUMP.ANS", data},
        {".\\T200", "T200", data},
        {"limit.ply", "LIMIT.PLY", "it names an input of the run"},
    };
    for (const Case& c : cases) {
        frame::AnswerRecord a = answers({{1, 1, 3}}, 1);
        a.set_text("TXTFILE", c.name);
        a.set_int("IPOLY", 1);
        a.set_text("POLYFILE", "LIMIT.PLY");
        // The answers are written before the bytes are saved because TXDUMP.ANS is itself one of
        // the kept files. That is why run(), which writes and starts in one step, is not used.
        support::write_answer_set("TXDUMP.ANS", {a});
        const std::string before = slurp(c.kept);
        // Flag file and report are cleared away, so their absence afterwards is the work of this
        // case.
        fs::remove("X.FLG");
        fs::remove("TXDUMP.PRN");
        boxes_.clear();
        EXPECT_EQ(support::run_main("txdump", {"FL=X.FLG"}, txdump::TXDUMP), 1) << c.name;
        EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{"ERROR: Output file " +
                                                             std::string(fortio::trim(c.name)) + " refused: " + c.why}));
        EXPECT_EQ(slurp(c.kept), before) << c.name;
        EXPECT_FALSE(fs::exists("X.FLG")) << c.name;
        EXPECT_FALSE(fs::exists("TXDUMP.PRN")) << c.name;
    }
    // A scan writes no export file: its name is not looked at.
    frame::AnswerRecord scan = answers({{1, 1, 3}}, 1);
    scan.set_text("TXTFILE", "PROJINFO.DAT");
    scan.set_int("SCANONLY", 1);
    EXPECT_EQ(run(scan), 0);
}

TEST_F(TxdumpTest, UnattendedRunCompletes) {
    // The template's title replaces the "Export test" of the answer record, which the report's
    // title line then shows.
    std::ofstream("X.TPL") << "ANSNAME = \"Batch export\"\n";
    ASSERT_EQ(run(answers(all_items(), 1), {"TF=X.TPL", "BO=run.log", "FL=X.FLG"}), 0);
    EXPECT_EQ(slurp("X.FLG"), " TXDUMP.PRN\r\n");
    EXPECT_NE(slurp("run.log").find(" Batch Override Successful"), std::string::npos);
    EXPECT_NE(report().find(" RUNTIME TITLE : Batch export"), std::string::npos);
}

}  // namespace
