// CHRMAP in generated project folders: the classes of values, the column
// heading and the legend; whole runs against golden reports (a surface
// grid with an elevation origin, a grade model printed downwards, a seam
// project, a one-cell window); every printed character of a random model
// against a classification in 8-byte arithmetic; refused, empty and
// cancelled runs; a run of the program without a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/clock.hpp"
#include "programs/chrmap/chrmap_answers.hpp"
#include "programs/chrmap/chrmap_run.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/defs_builder.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/refused_run.hpp"
#include "support/run_main.hpp"
#include "support/seam_project.hpp"
#include "support/status_dialog.hpp"

namespace {

namespace fs = std::filesystem;

// The text comes back with its CR LF line ends, which the exact comparisons below rely on.
std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

// ---- classes, heading, legend ------------------------------------------

TEST(ChrmapClasses, ValuesAndTheirCharacters) {
    // Ten classes 10 wide over 100 to 200. A value v falls in class floor((v - low) / width) + 1,
    // so 105 gives class 1 ('A') and 110 gives class 2 ('+'). The high end itself would give class
    // 11 and has to be held in class 10 ('=').
    const chrmap::Classes ten{100.0f, 200.0f, 10.0f, 10};
    // The float just under 1.0 is so close to the high end that (v - low) / width comes out just
    // under 2. It must still print as class 2 and not run on to a third.
    const chrmap::Classes two{0.0f, 1.0f, 0.5f, 2};
    // Around -999.99 so that the missing value lies inside the range.
    const chrmap::Classes wide{-2000.0f, 0.0f, 400.0f, 5};
    // The largest number of classes a run accepts. Odd classes print as letters, so class 51 is
    // the 26th letter, 'Z'.
    const chrmap::Classes all{0.0f, 51.0f, 1.0f, 51};
    struct Case {
        const char* what;
        const chrmap::Classes& k;
        float v;
        char mark;
    } const cases[] = {
        {"the low end", ten, 100.0f, 'A'},
        {"inside the first class", ten, 105.0f, 'A'},
        {"a class boundary opens the next class", ten, 110.0f, '+'},
        {"the high end takes the last class", ten, 200.0f, '='},
        {"just below the high end", ten, std::nextafter(200.0f, 0.0f), '='},
        {"rounding past the last class stays in it", two, std::nextafter(1.0f, 0.0f), '+'},
        {"below the range", ten, 99.99f, '<'},
        {"above the range", ten, 200.01f, '>'},
        {"missing inside the range", wide, store::kMissing, ' '},
        {"beside the missing value", wide, -999.98f, 'B'},
        {"missing outside the range", ten, store::kMissing, ' '},
        {"not a number", ten, std::nanf(""), ' '},
        {"zero is a value like any other", wide, 0.0f, 'C'},
        {"the last of 51 classes", all, 50.5f, 'Z'},
        {"the high end of 51 classes", all, 51.0f, 'Z'},
        {"infinity", ten, INFINITY, '>'},
    };
    for (const Case& c : cases) EXPECT_EQ(c.k.mark(c.v), c.mark) << c.what;
    // Classes 1 to 51 use the characters at index 0 to 50, so the table has to reach at least that
    // far.
    EXPECT_EQ(chrmap::kClassCharacters.size(), 54u);
}

// The heading shows the last three digits of a column number. A zero is blanked only where the
// number has no digit at all in that place or above it: 7 prints as "  7", while 1005 keeps both
// its zeros as "005" because a thousands digit stands before them.
TEST(ChrmapHeading, DigitsWithLeadingZerosBlank) {
    struct Case {
        std::int32_t column;
        const char* digits;  // hundreds, tens, units
    } const cases[] = {{1005, "005"}, {7, "  7"}, {40, " 40"}, {100, "100"}, {1, "  1"}, {2048, "048"}, {999, "999"}};
    for (const Case& c : cases) {
        // The second argument is the power of ten: 2 for hundreds, 1 for tens, 0 for units. The
        // printed heading puts each of these digits on a line of its own.
        const std::string got{chrmap::heading_digit(c.column, 2), chrmap::heading_digit(c.column, 1),
                              chrmap::heading_digit(c.column, 0)};
        EXPECT_EQ(got, c.digits) << c.column;
    }
    EXPECT_EQ(chrmap::legend_line('A', 100.0f, 110.0f), "  CODE A =    100.000   TO   110.000");
}

// ---- whole runs ------------------------------------------------------

constexpr int kCols = 12, kRows = 8, kLevels = 3;

// Each test works in a generated project folder that is also the current folder, so the file names
// below are relative. A test changes a_, writes its model files and then calls run(). After a call
// to make() both the files and the changes to a_ are gone and have to be made again.
class ChrmapRun : public ::testing::Test {
public:
    void SetUp() override { make(support::grade_project(kCols, kRows, kLevels)); }

    void make(const store::Project& p) {
        // Plain assignment would construct the new folder while the old one still exists. The old
        // one has to be gone first, so that the new folder starts from the directory the tests
        // were started in.
        folder_.reset();
        folder_ = std::make_unique<support::ProjectFolder>(p);
        a_ = chrmap::Answers{};
        // The name between the ampersands is the file the finished report is copied to, which is
        // why the tests look for COPY.PRN.
        a_.ANSNAME = fortio::pad("Character map &COPY.PRN&", 64);
        a_.RPTTITLE = fortio::pad("Copper by level", 64);
        // With IRANGE 0 the class range comes from the data inside the window; with IRANGE 1 it is
        // RLOW to RHIGH.
        a_.IRANGE = 0, a_.NCLASS = 10;
        a_.LEV1 = 1, a_.LEV2 = p.NLEV;
        // The window starts as the whole grid of p, so a test that wants less sets the limits
        // after make().
        a_.ICOL1 = 1, a_.ICOL2 = p.NCOL, a_.IROW1 = 1, a_.IROW2 = p.NROW;
        // For a grade project, kind 1 and label 2 select the model file DBNAME(5, 1, 2, 0), which
        // most tests below write.
        a_.KIND = 1, a_.LABEL = 2;
    }
    void write_answers() const {
        frame::AnswerRecord r(chrmap::chrmap_answers());
        chrmap::encode_answers(a_, r);
        support::write_answer_set("CHRMAP.ANS", {r});
    }
    // Runs with whatever CHRMAP.ANS is on disk. Tests that remove, shorten or specially write that
    // file need this one, since run() would replace it from a_.
    static int run_as_is() { return support::run_main("chrmap", {"FL=CHRMAP.FLG"}, chrmap::CHRMAP); }
    int run() const {
        write_answers();
        return run_as_is();
    }
    // The report's lines after the heading's form-feed line.
    static std::vector<std::string> body() {
        const std::vector<std::string> lines = support::read_lines("CHRMAP.PRN");
        std::size_t i = 0;
        while (i < lines.size() && lines[i] != "\f") ++i;
        // When there is no form-feed line, i stops at lines.size(). Clamping i + 1 then gives an
        // empty body instead of an iterator beyond the end.
        return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(i + 1, lines.size())), lines.end()};
    }

    std::unique_ptr<support::ProjectFolder> folder_;
    chrmap::Answers a_;
    // As a member the fake clock is in place before SetUp and stays for the whole test, so no run
    // inside the test process sees the real time.
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

// Copper: rising to the north-east and by level, one cell missing.
float copper(int c, int r, int l) {
    // The hole is at the same cell on each level. Elsewhere the values go from 0.8 at cell (1, 1)
    // of level 1 to 4.3 at cell (12, 8) of level 3.
    if (c == 4 && r == 3) return store::kMissing;
    return 0.1f * static_cast<float>(c + 2 * r) + 0.5f * static_cast<float>(l);
}

TEST_F(ChrmapRun, SurfaceGridWithAnElevationOrigin) {
    store::Project p = support::grid_project(kCols, kRows, 1, 10, 10, 10);
    p.ITYPE = 2;
    p.origin_elev = 50;
    make(p);
    // Stored relative to the origin: 40 to 160 with a hole and the ends.
    support::write_surface("T200", kCols, kRows, [](int c, int r) {
        if (c == 6 && r == 4) return store::kMissing;
        if (c == 1 && r == 1) return 50.0f;
        if (c == kCols && r == kRows) return 150.0f;
        return 30.0f + 10.0f * static_cast<float>(c - 1) + 2.5f * static_cast<float>(r - 1);
    });
    // The range is given in elevations, while the file holds heights above the origin of 50.
    // Stored 50 is elevation 100, the low end ('A'); stored 150 is 200, the high end ('='). Stored
    // 40 at column 2 of row 1 is 90 and prints '<'. Leaving out the origin would shift the whole
    // map by five classes.
    a_.IRANGE = 1, a_.RLOW = 100, a_.RHIGH = 200, a_.LABEL = 0;
    support::BoxRecorder boxes;
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(boxes.errors().empty());
    support::expect_golden("CHRMAP.PRN", "chrmap", "CHRMAP_surface_origin.PRN");
    // The flag file is the sign of a completed run and names the report.
    EXPECT_EQ(slurp("CHRMAP.FLG"), " CHRMAP.PRN\r\n");
    EXPECT_EQ(slurp("COPY.PRN"), slurp("CHRMAP.PRN"));

    const std::vector<std::string> b = body();
    // Label block, heading, one line per row, four lines before the legend entries, and ten legend
    // entries: 29 lines. A surface has no level block, so the label text is already at index 2.
    ASSERT_EQ(b.size(), 4u + 3u + kRows + 4u + 10u);
    EXPECT_EQ(b[2], " Original Topo Surface");
    // Twelve columns have no hundreds digit, so the first heading line is blank over the
    // six-character row label and the columns. The tens line below starts at column 10.
    EXPECT_EQ(b[4], std::string(6 + kCols, ' '));
    EXPECT_EQ(b[5], std::string(6 + 9, ' ') + "111");
    EXPECT_EQ(b[6], "      123456789012");
    // Row 8 on top, ending in the high end; row 1 at the bottom, starting
    // with the low end and a value of 40 below it.
    EXPECT_EQ(b[7].substr(0, 6), "    8 ");
    EXPECT_EQ(b[7].back(), '=');
    EXPECT_EQ(b[7 + kRows - 1].substr(0, 8), "    1 A<");
    // Rows print from the top down, so row 4 is four lines up from the end of the map. Column 6
    // sits five places after the six-character row label and holds the missing value.
    EXPECT_EQ(b[7 + kRows - 4][6 + 5], ' ');
    EXPECT_EQ(b[7 + kRows + 4], "  CODE A =    100.000   TO   110.000");
    EXPECT_EQ(b.back(), "  CODE = =    190.000   TO   200.000");
}

TEST_F(ChrmapRun, GradeModelPrintedFromTheHigherLevelDown) {
    support::write_model(store::DBNAME(5, 1, 2, 0), kCols, kRows, kLevels, copper);
    // A first level above the last one reverses the printing order and is not an error.
    a_.LEV1 = 3, a_.LEV2 = 2;
    support::BoxRecorder boxes;
    // Record 1 holds the answers whatever its first word says.
    frame::AnswerRecord r(chrmap::chrmap_answers());
    chrmap::encode_answers(a_, r);
    support::write_answer_set("CHRMAP.ANS", {r}, 7);
    ASSERT_EQ(run_as_is(), 0);
    EXPECT_TRUE(boxes.errors().empty());
    support::expect_golden("CHRMAP.PRN", "chrmap", "CHRMAP_grade_descending.PRN");
    const std::vector<std::string> b = body();
    ASSERT_GE(b.size(), 6u);
    // Level blocks come first in a model report: four lines for the level, then four for the
    // label, which moves the label text from index 2 to index 6. The number in brackets rises by
    // 10 a level, from 10 on level 2 to 20 on level 3.
    EXPECT_EQ(b[2], "  LEVEL    3 (   20.)");
    EXPECT_EQ(b[3], "  " + fortio::pad("Kriged Grade CU", 30));
    EXPECT_EQ(b[6], " Kriged Grade CU");
    int levels = 0;
    for (const std::string& l : b)
        if (l.rfind("  LEVEL ", 0) == 0) {
            // The count of blocks seen so far selects the expected text, so this checks the order
            // of the levels as well as their headings.
            EXPECT_EQ(l, levels == 0 ? "  LEVEL    3 (   20.)" : "  LEVEL    2 (   10.)");
            ++levels;
        }
    EXPECT_EQ(levels, 2);
    EXPECT_EQ(slurp("CHRMAP.FLG"), " CHRMAP.PRN\r\n");
}

TEST_F(ChrmapRun, SeamProjectGluesTheSeamNameToTheLabel) {
    // The grid itself has one level. In this project the level answers are positions in the seam
    // hierarchy, so 3 is a valid answer here.
    make(support::seam_project(kCols, kRows, 1, 10, 10, 10, {"CV", "ASH"}));
    support::write_defs("SEAMDEF.ANS", std::vector{support::seam_hierarchy(
                                           {{11, 1, "UPPER"}, {12, 0, "PARTING"}, {13, 1, "LOWER"}})});
    // The file is named by the seam code 13, the third entry of the hierarchy, and not by the
    // position 3. Its values go from 3 to 5 in steps of 0.25, which makes the four classes 0.5
    // wide.
    support::write_surface(store::DBNAME(15, 1, 2, 13), kCols, kRows,
                           [](int c, int r) { return 3.0f + 0.25f * static_cast<float>(c * r % 9); });
    a_.LEV1 = 3, a_.LEV2 = 3, a_.LABEL = 2, a_.NCLASS = 4;
    support::BoxRecorder boxes;
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(boxes.errors().empty());
    support::expect_golden("CHRMAP.PRN", "chrmap", "CHRMAP_seam.PRN");
    const std::vector<std::string> b = body();
    ASSERT_GE(b.size(), 3u);
    // Position 0 means that the line starts with the seam's code and name; the label has to follow
    // on the same line.
    EXPECT_EQ(b[2].find(" Code#   13 LOWER"), 0u) << b[2];
    EXPECT_NE(b[2].find("[Ore Seam]Kriged Quality ASH"), std::string::npos) << b[2];
}

TEST_F(ChrmapRun, WindowOfOneCell) {
    support::write_model(store::DBNAME(5, 1, 2, 0), kCols, kRows, kLevels, copper);
    a_.ICOL1 = a_.ICOL2 = 7, a_.IROW1 = a_.IROW2 = 5, a_.LEV1 = a_.LEV2 = 1;
    // Two classes over 0 to 4 are 2 wide, so the cell's 2.2 gives floor(1.1) + 1 = class 2,
    // printed as '+'. A given range is needed here, since one cell alone has no spread to make
    // classes from.
    a_.IRANGE = 1, a_.RLOW = 0, a_.RHIGH = 4, a_.NCLASS = 2;
    support::BoxRecorder boxes;
    ASSERT_EQ(run(), 0);
    support::expect_golden("CHRMAP.PRN", "chrmap", "CHRMAP_one_cell.PRN");
    const std::vector<std::string> b = body();
    // Eight lines of level and label blocks, three of heading, one row, four before the legend
    // entries and two legend entries.
    ASSERT_EQ(b.size(), 8u + 3u + 1u + 4u + 2u);
    EXPECT_EQ(b[8], "       ");
    EXPECT_EQ(b[9], "       ");
    EXPECT_EQ(b[10], "      7");
    EXPECT_EQ(b[11], "    5 +");  // 0.1 x 17 + 0.5 = 2.2
}

// Every printed character against the class that 8-byte arithmetic gives;
// values within one 4-byte step of a class boundary may fall either way.
TEST_F(ChrmapRun, RandomModelAgainstAnIndependentClassification) {
    constexpr int nc = 37, nr = 23, nl = 4;
    make(support::grade_project(nc, nr, nl));
    // The fixed seed repeats the same model from run to run, so a failure can be reproduced.
    std::mt19937 gen(105);
    // The spread goes past both ends of the given range 0.5 to 12.25, so the third case also
    // prints '<' and '>'.
    std::uniform_real_distribution<float> u(-3.0f, 17.0f);
    std::vector<float> v(static_cast<std::size_t>(nc * nr * nl));
    // About one cell in 13 becomes missing.
    for (float& x : v) x = gen() % 13 == 0 ? store::kMissing : u(gen);
    // Columns run fastest, then rows, then levels, with the arguments counted from 1: at(3, 2, 1)
    // reads index 37 + 2 = 39.
    auto at = [&](int c, int r, int l) { return v[static_cast<std::size_t>(((l - 1) * nr + r - 1) * nc + c - 1)]; };
    support::write_model(store::DBNAME(5, 1, 2, 0), nc, nr, nl, at);
    struct Case {
        int range, classes;
        float low, high;
    } const cases[] = {{0, 51, 0, 0}, {0, 7, 0, 0}, {1, 13, 0.5f, 12.25f}};
    for (const Case& k : cases) {
        a_.IRANGE = k.range, a_.NCLASS = k.classes, a_.RLOW = k.low, a_.RHIGH = k.high;
        // The window leaves out columns 1, 2 and 37 and row 1, so a range taken from the whole
        // model could differ from one taken inside the window.
        a_.ICOL1 = 3, a_.ICOL2 = nc - 1, a_.IROW1 = 2, a_.IROW2 = nr;
        a_.LEV1 = 1, a_.LEV2 = nl;
        ASSERT_EQ(run(), 0);
        double low = k.low, high = k.high;
        // The range is worked out here from the model itself, over the window and all its levels
        // together and without the missing cells. One range serves all the levels, so a character
        // means the same class on each of them.
        if (k.range != 1) {
            low = 1e30, high = -1e30;
            for (int l = 1; l <= nl; ++l)
                for (int r = a_.IROW1; r <= a_.IROW2; ++r)
                    for (int c = a_.ICOL1; c <= a_.ICOL2; ++c)
                        if (at(c, r, l) != store::kMissing) low = std::min(low, double(at(c, r, l))),
                                                              high = std::max(high, double(at(c, r, l)));
        }
        // Computed in 8 bytes from 4-byte values that convert exactly, so it carries far less
        // rounding than the program's own width.
        const double width = (high - low) / k.classes;
        const std::vector<std::string> b = body();
        std::size_t i = 0;
        int checked = 0, near = 0;
        for (int l = 1; l <= nl; ++l) {
            i += 4 + 4 + 3;  // the level block, the label block and the heading
            // Rows print from the highest number down, and i moves on one report line with each
            // row. After the last row it stands at the next level's block.
            for (int r = a_.IROW2; r >= a_.IROW1; --r, ++i) {
                ASSERT_LT(i, b.size());
                for (int c = a_.ICOL1; c <= a_.ICOL2; ++c) {
                    const double x = at(c, r, l);
                    char want = ' ';
                    // The constant is widened from its 4-byte form. Comparing with the 8-byte
                    // literal -999.99 would not match a stored missing value.
                    if (x == double(store::kMissing)) want = ' ';
                    else if (x < low) want = '<';
                    else if (x > high) want = '>';
                    else {
                        const double t = (x - low) / width;
                        const int cls = std::min(static_cast<int>(std::floor(t)) + 1, k.classes);
                        // Rounding error grows with the largest number in the subtraction, so the
                        // margin does too. For low 0.5, high 12.25 and x between them it is 12.25
                        // x 2.4e-7, about 0.000003.
                        const double step = std::max({std::abs(x), std::abs(low), std::abs(high)}) * 2.4e-7;
                        // The distance to the nearest class boundary, turned back from classes
                        // into model units. Cells at the very low or high end of the range land
                        // here as well and are not compared.
                        if (std::abs(t - std::round(t)) * width <= step) {
                            ++near;
                            continue;
                        }
                        want = chrmap::kClassCharacters[static_cast<std::size_t>(cls - 1)];
                    }
                    // The six characters before the map are the row label, so the window's first
                    // column is at index 6 whatever its number is.
                    const char got = b[i][static_cast<std::size_t>(6 + c - a_.ICOL1)];
                    EXPECT_EQ(got, want) << "column " << c << " row " << r << " level " << l << " value " << x;
                    ++checked;
                }
            }
        }
        // Each case prints 34 x 22 x 4 = 2992 cells. The two limits make sure that nearly all of
        // them were compared and that the margin did not hide a wrong classification.
        EXPECT_GT(checked, 2500);
        EXPECT_LT(near, checked / 100);
    }
}

// A surface project's file table.
TEST_F(ChrmapRun, KindsOfASurfaceProjectAndTheirFiles) {
    store::Project p = support::grid_project(kCols, kRows, 1, 10, 10, 10);
    p.ITYPE = 2;
    make(p);
    // In a surface project kind 2 is read from the thickness file with label number 3, so the
    // answers below must name the same file.
    support::write_surface(store::DBNAME(7, 2, 3, 0), kCols, kRows,
                           [](int c, int r) { return static_cast<float>(c + r); });
    a_.KIND = 2, a_.LABEL = 3, a_.LEV1 = 4, a_.LEV2 = 9;  // levels of a surface are 1 to 1
    support::BoxRecorder boxes;
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(boxes.errors().empty());
    EXPECT_EQ(body().at(2), " Thickness Model Number  3");
}

TEST_F(ChrmapRun, RefusedRunsLeaveAnOlderReport) {
    // Turns a change of the answers into a step for the table: it edits a_ and rewrites
    // CHRMAP.ANS. The function is captured by value because the step runs long after this call has
    // returned.
    auto answers = [](std::function<void(chrmap::Answers&)> f) {
        return [f](ChrmapRun& t) {
            f(t.a_);
            t.write_answers();
        };
    };
    // Builds a step that swaps in a project of another type. make() resets the answers and starts
    // an empty folder, so the answers are saved around it and both CHRMAP.ANS and the model are
    // written again.
    auto project = [](int itype, int seam_mode = 0) {
        return [=](ChrmapRun& t) {
            store::Project p = support::grade_project(kCols, kRows, kLevels);
            p.ITYPE = itype, p.seam_mode = seam_mode;
            const chrmap::Answers a = t.a_;
            t.make(p);
            t.a_ = a;
            t.write_answers();
            support::write_model(store::DBNAME(5, 1, 2, 0), kCols, kRows, kLevels, copper);
        };
    };
    struct Case {
        const char* what;
        std::function<void(ChrmapRun&)> change;
        std::string message;  // empty: the file check's own box on G101
        // The copy's name comes from the answer record, so a run that cannot read the record makes
        // no copy. A refusal over the answers' values comes later, when the old report has already
        // been copied.
        bool copied;          // the old report copied to the run title's name
    } const cases[] = {
        {"grade thickness project", project(8), "ERROR: ITYPE must be Surface,Rock,Grade, or KVR", false},
        {"answer set missing", [](ChrmapRun&) { fs::remove("CHRMAP.ANS"); },
         "ERROR: Answerfile CHRMAP.ANS does not exist", false},
        {"answer set shorter than a record", [](ChrmapRun&) { fs::resize_file("CHRMAP.ANS", 180); },
         "ERROR: Answer record 1 does not exist in CHRMAP.ANS", false},
        {"no classes", answers([](chrmap::Answers& a) { a.NCLASS = 0; }),
         "ERROR: Number of classes 0 is not within 1 to 51", true},
        {"52 classes", answers([](chrmap::Answers& a) { a.NCLASS = 52; }),
         "ERROR: Number of classes 52 is not within 1 to 51", true},
        {"columns beyond the grid", answers([](chrmap::Answers& a) { a.ICOL2 = kCols + 1; }),
         "ERROR: Columns 1 to 13 are not within 1 to 12", true},
        {"rows from 0", answers([](chrmap::Answers& a) { a.IROW1 = 0; }), "ERROR: Rows 0 to 8 are not within 1 to 8",
         true},
        {"levels beyond the model", answers([](chrmap::Answers& a) { a.LEV1 = 4; }),
         "ERROR: Levels 4 to 3 are not within 1 to 3", true},
        {"model missing", answers([](chrmap::Answers& a) { a.LABEL = 1; }), "", true},
        {"model of another size",
         [](ChrmapRun& t) {
             // One level of 4-byte values, 384 bytes, where three levels need 1152. Label 1 is
             // chosen so that the run reads this file and not the good one of label 2.
             support::write_bytes(store::DBNAME(5, 1, 1, 0), kCols * kRows * 4);
             t.a_.LABEL = 1;
             t.write_answers();
         },
         "", true},
        {"seam grids without seams",
         [](ChrmapRun& t) {
             store::Project p = support::grid_project(kCols, kRows, 1);
             p.ITYPE = 2;
             const chrmap::Answers a = t.a_;
             t.make(p);
             t.a_ = a;
             t.a_.KIND = 3;
             t.write_answers();
         },
         "ERROR: Seam grids (kind 3) need a project with seams", true},
        {"seam number 0 of a grade model", [=](ChrmapRun& t) {
             // In a seam project the seam number of a grade model comes from the first level
             // answer; the rock model case below takes it from the label instead.
             project(5, 1)(t);
             t.a_.LEV1 = 0;
             t.write_answers();
         },
         "ERROR: Seam number 0 is not within 1 to 100", true},
        {"seam number 101 of a rock model", [=](ChrmapRun& t) {
             project(3, 1)(t);
             t.a_.LABEL = 101;
             t.write_answers();
         },
         "ERROR: Seam number 101 is not within 1 to 100", true},
        {"report in the way",
         [](ChrmapRun& t) {
             support::write_model(store::DBNAME(5, 1, 2, 0), kCols, kRows, kLevels, copper);
             t.write_answers();
             // A directory of that name cannot be opened as a file for writing, whatever the
             // user's rights are.
             fs::remove("CHRMAP.PRN"), fs::create_directory("CHRMAP.PRN");
         },
         "ERROR: Cannot overwrite File CHRMAP.PRN", false},
    };
    for (const Case& c : cases) {
        // Each case starts from a project that would run, so the refusal comes from its one
        // change.
        make(support::grade_project(kCols, kRows, kLevels));
        support::write_model(store::DBNAME(5, 1, 2, 0), kCols, kRows, kLevels, copper);
        write_answers();
        c.change(*this);
        // Written after the change because some changes replace the whole folder.
        if (!fs::is_directory("CHRMAP.PRN")) std::ofstream("CHRMAP.PRN") << "old report\r\n";
        support::BoxRecorder boxes;
        // run() would write the answer file again and undo the cases that remove or shorten it.
        const int rc = run_as_is();
        // A seam project without SEAMDEF.ANS says so first.
        if (boxes.errors().size() == 2 && boxes.errors()[0] == "ERROR: You must Define Seam Hierarchy") {
            EXPECT_EQ(boxes.errors()[1], c.message) << c.what;
            EXPECT_FALSE(fs::exists("CHRMAP.FLG")) << c.what;
        } else {
            support::expect_refused(rc, boxes, "CHRMAP.FLG", c.message, c.what);
            if (c.message.empty() && !boxes.errors().empty()) {
                EXPECT_EQ(boxes.errors()[0].rfind(" ERROR: The file size for G101 is zero, or not", 0), 0u) << c.what;
            }
        }
        // Here there is no old report text to compare, so the remaining checks do not apply.
        if (fs::is_directory("CHRMAP.PRN")) {
            fs::remove("CHRMAP.PRN");
            continue;
        }
        EXPECT_EQ(slurp("CHRMAP.PRN"), "old report\r\n") << c.what;
        EXPECT_EQ(fs::exists("COPY.PRN"), c.copied) << c.what;
        if (c.copied) {
            EXPECT_EQ(slurp("COPY.PRN"), "old report\r\n") << c.what;
        }
    }
}

// All three cases give a class width of zero or no range at all, which would make the class
// formula divide by zero. The run ends as refused, but only after the report has been opened, so
// the old report is replaced here.
TEST_F(ChrmapRun, NoClassWidthLeavesTheHeadingOnly) {
    struct Case {
        const char* what;
        float value;
        int range;
    } const cases[] = {{"a constant level", 0.75f, 0}, {"every cell missing", store::kMissing, 0},
                       {"low equal to high", 1.0f, 1}};
    for (const Case& c : cases) {
        support::write_constant(store::DBNAME(5, 1, 2, 0), kCols, kRows, kLevels, c.value);
        a_.IRANGE = c.range, a_.RLOW = 2, a_.RHIGH = 2;
        support::BoxRecorder boxes;
        support::expect_refused(run(), boxes, "CHRMAP.FLG", "All data has same value! No printer plot created",
                                c.what);
        // An empty body alone would also result from a report without a form feed. The check of
        // the last line below makes sure that the heading was printed.
        EXPECT_TRUE(body().empty()) << c.what;
        const std::vector<std::string> lines = support::read_lines("CHRMAP.PRN");
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines.back(), "\f") << c.what;
        EXPECT_EQ(slurp("COPY.PRN"), slurp("CHRMAP.PRN")) << c.what;
    }
}

// Cancelled before the second level of a descending range: the bar runs
// over the range, the report holds the first level.
TEST_F(ChrmapRun, CancelInTheStatusDialog) {
    support::write_model(store::DBNAME(5, 1, 2, 0), kCols, kRows, kLevels, copper);
    // Three levels counted down from 3 to 1, while the status bar still needs its lower limit
    // first: 1 to 3.
    a_.LEV1 = 3, a_.LEV2 = 1;
    support::BoxRecorder boxes;
    support::StatusDialog seen;
    boxes.script().press(2, 1);
    boxes.script().answer([&](platform::Dialog&) {
        // The dialog is read while the abort question is open, since it belongs to the run and has
        // to be seen before that ends. The 6 returned is the Yes button.
        seen = support::status_dialog();
        return 6;
    });
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(boxes.script().contains("Abort Run?"));
    EXPECT_TRUE(boxes.script().contains("Printer Plot"));
    EXPECT_EQ(seen.text, " Creating Printout");
    EXPECT_EQ(seen.lo, 1);
    EXPECT_EQ(seen.hi, 3);
    EXPECT_EQ(seen.pos, 2);
    EXPECT_FALSE(fs::exists("CHRMAP.FLG"));
    // One complete level: level block, label block, heading and eight rows. The legend is not
    // there because the run stopped before it.
    EXPECT_EQ(body().size(), 4u + 4u + 3u + kRows);
    EXPECT_EQ(body().at(2), "  LEVEL    3 (   20.)");
}

TEST_F(ChrmapRun, RunsWithoutATerminal) {
    support::write_model(store::DBNAME(5, 1, 2, 0), kCols, kRows, kLevels, copper);
    write_answers();
    // An older log shows whether the program touches it: a successful run must leave its text as
    // it was.
    std::ofstream("run.log") << "earlier run\r\n";
    const auto r =
        support::run_process(support::bin("chrmap"), {"TF=NONE", "BO=run.log", "FL=F.FLG"}, folder_->path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp("F.FLG"), " CHRMAP.PRN\r\n");
    EXPECT_EQ(slurp("run.log"), "earlier run\r\n");
    EXPECT_FALSE(body().empty());
}

}  // namespace
