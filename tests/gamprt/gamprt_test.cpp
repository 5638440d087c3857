// GAMPRT: a golden report, the cell placement, the axes, the variance
// line and the model curve of the character chart, and the run's inputs
// and errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "platform/clock.hpp"
#include "programs/gamprt/gamprt_run.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/varval_builder.hpp"
#include "variogram/plot_answers.hpp"

namespace fs = std::filesystem;

namespace {

using support::VarDirection;
using Lines = std::vector<std::string>;

std::string slurp(const std::string& f) { return fortio::read_all_text(f); }
Lines lines(const std::string& f) { return support::read_lines(f); }

void expect_golden(const std::string& file, const std::string& name) {
    support::expect_golden(file, "gamprt", name);
}

// A GAMPRT.ANS record: the new-set defaults of the plot answers in its
// shared fields.
frame::AnswerRecord print_answers() {
    // The copy goes by bytes, not by field names, so it holds only while the first 4824 bytes of
    // the two records are laid out alike. The run title and IRELAT are set after it, so that it
    // cannot overwrite them.
    frame::AnswerRecord r(variogram::gamprt_answers());
    const frame::AnswerRecord p = variogram::new_plot_answers(1);
    std::memcpy(r.bytes().data(), p.bytes().data(), 4824);
    r.set_text("ANSNAME", "Copper charts");
    r.set_int("IRELAT", 0);
    return r;
}

// Holds the inputs of a run in memory. A test changes vg (the variogram answers), dirs (the
// results) and ans (the print answers), then calls write_inputs() and run(), and reads the files
// left in the project folder. A record changed after write_inputs() has no effect until it is
// called again.
class GamprtTest : public ::testing::Test {
public:
    void SetUp() override { project(5, "FEET"); }
    // Starts over with a new project folder and default records. Whatever a test has set in vg,
    // dirs or ans is lost here, so this call comes before those changes. Messages recorded in
    // boxes_ stay.
    void project(std::int32_t itype, const char* unit) {
        store::Project p = support::grid_project(10, 10, 5, 10, 10, 10);
        p.ITYPE = itype;
        p.unit = fortio::pad(unit, 6);
        p.title = fortio::pad("Chart project", 64);
        // Destroys the old folder before the new one is made. The assignment alone would construct
        // the new folder first and destroy the old one after it.
        folder_.reset();
        folder_ = std::make_unique<support::ProjectFolder>(p);
        vg = support::variogram_answers(1);
        dirs = {VarDirection("Direction 1")};
        ans = print_answers();
    }
    // The result file's number must be that of the answer set the run uses: 001 goes with a single
    // set in GAMVR.ANS.
    void write_inputs() {
        support::write_answer_set("GAMVR.ANS", {vg});
        support::write_results("VARVAL.001", dirs);
        support::write_answer_set("GAMPRT.ANS", {ans});
    }
    int run(std::vector<std::string> args = {}) { return support::run_main("gamprt", args, gamprt::GAMPRT); }
    // The 50 chart lines of the first page (row 49 first).
    Lines chart() const {
        const Lines l = lines("GAMPRT.PRN");
        // A page begins with a form feed, so k stops at the first page line and the chart is the
        // 50 lines from k + 8 on. The report must have a page with that many lines; a run without
        // pages cannot be read this way.
        std::size_t k = 0;
        while (k < l.size() && l[k].rfind("\f", 0) != 0) ++k;
        // page line, empty line, three titles, three model lines
        return Lines(l.begin() + static_cast<long>(k + 8), l.begin() + static_cast<long>(k + 58));
    }
    // Grid cell (column 1..116, row 0..49) of the first chart.
    char cell(const Lines& c, int column, int row) const {
        // Row 0 is the last of the 50 lines, so row 24 is c[25]. The column is used directly as
        // the index into the line: the vertical axis stands at 16, and chart column n at 16 + n. A
        // line that ends before the column reads as blank there.
        const std::string& l = c[static_cast<std::size_t>(49 - row)];
        return static_cast<std::size_t>(column) < l.size() ? l[static_cast<std::size_t>(column)] : ' ';
    }
    std::vector<std::string> errors() const { return boxes_.errors(); }

    frame::AnswerRecord vg{variogram::gamvr_answers()};
    frame::AnswerRecord ans{variogram::gamprt_answers()};
    std::vector<VarDirection> dirs;
    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    // Stands in for the real clock while the fixture lives, so that a time taken from the platform
    // clock does not change from run to run.
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

// With 100 columns for 0 to 100 and 48 rows for 0 to 8, a value of 2.2 gives 2.2 / 8 x 48 = 13.2,
// row 13, and a distance of 37.5 rounds up to column 38. Points exactly on either end are outside,
// while 99.9 still rounds to column 100.
TEST(Prnloc, NearestCellAndTheEnds) {
    struct Case {
        float x, y;
        bool inside;
        int column, row;
    } cases[] = {
        {37.4f, 4, true, 37, 24}, {37.5f, 4, true, 38, 24}, {50, 2.2f, true, 50, 13}, {99.9f, 7.99f, true, 100, 48},
        {0, 4, false, -1, -1},    {100, 4, false, -1, -1},  {120, 4, false, -1, -1},  {50, 8, false, -1, -1},
        {50, 0, false, -1, -1},   {50, -1, false, -1, -1},
        {std::numeric_limits<float>::quiet_NaN(), 4, false, -1, -1},
    };
    for (const Case& c : cases) {
        int column = -1, row = -1;
        // Starts as true, so a point outside passes only if the call clears it. The second part
        // below starts from false and covers the other way.
        bool inside = true;
        gamprt::PRNLOC_GAMPRT(0, 100, 100, 0, 8, 48, c.x, c.y, column, row, inside, 1);
        EXPECT_EQ(inside, c.inside) << c.x << " " << c.y;
        EXPECT_EQ(column, c.column) << c.x << " " << c.y;
        EXPECT_EQ(row, c.row) << c.x << " " << c.y;
    }
    // The factor applies to the value only.
    int column = 0, row = 0;
    bool inside = false;
    // 0.022 x 1000 is 22, and 22 / 80 x 48 = 13.2 gives row 13. A distance of 50 multiplied as
    // well would be 50000, far beyond 100, and the point would be outside.
    gamprt::PRNLOC_GAMPRT(0, 100, 100, 0, 80, 48, 50, 0.022f, column, row, inside, 1000);
    EXPECT_TRUE(inside);
    EXPECT_EQ(row, 13);
}

TEST_F(GamprtTest, TwoDirectionsMatchGoldenReport) {
    vg = support::two_direction_answers();
    vg.set_int("TILTTYPE", 2);
    vg.set_real("XWIN", 22.5f, 1);
    vg.set_real("XBAND", 40, 1);
    dirs = support::two_direction_results();
    ans.set_text("ANSNAME", "Copper charts &CHARTS&");
    support::two_direction_display(ans);
    write_inputs();
    // FL= names a flag file that is written when the run succeeds; it holds the report's name.
    ASSERT_EQ(run({"FL=DONE.FLG"}), 0) << testing::PrintToString(errors());
    EXPECT_TRUE(errors().empty());
    expect_golden("GAMPRT.PRN", "two_directions.PRN");
    // The run title keeps its second name in the report and names the copy.
    EXPECT_EQ(slurp("CHARTS"), slurp("GAMPRT.PRN"));
    EXPECT_NE(slurp("GAMPRT.PRN").find("Title of Run: Copper charts &CHARTS&"), std::string::npos);
    EXPECT_EQ(slurp("DONE.FLG"), " GAMPRT.PRN\r\n");
}

TEST_F(GamprtTest, VarianceLineModelCurveAndPoints) {
    // HMAX 100, VMAX 8; V = 4 given; a linear model staying inside the
    // plot area (above row 0).
    ans.set_int("AUTOHZ", 0, 1);
    // The interval is given instead of the top: ten intervals of 10 make 100 across, eight of 1
    // make 8 upwards. That is one column per unit of distance and six rows per unit of value.
    ans.set_real("VSCLHZ", 10, 1);
    ans.set_int("AUTOVR", 0, 1);
    ans.set_real("VSCLVR", 1, 1);
    ans.set_int("PRINTVAR", 1, 1);
    ans.set_int("IAUTOVAR", 0);
    ans.set_real("VARIANCE", 4);
    ans.set_int("IOPT", 3, 1);
    ans.set_int("NVNEST", 1, 1);
    // Nugget 1 and sill 6 add up to 7, below the top of 8, so the curve is not cut off within its
    // range of 100, the full width of the chart.
    ans.set_real("NUGGET", 1);
    ans.set_int("VXTYPE", 2, 1, 1);
    ans.set_real("SILL", 6, 1, 1);
    ans.set_real("RANGE", 100, 1, 1);
    // Each lag is distance, value and number of pairs. The first two fall in neighbouring columns,
    // 37 and 38, at rows 24 and 13; the third lies above the top of 8; the fourth has no pairs.
    dirs[0].lag(37.4f, 4, 10).lag(37.5f, 2.2f, 10).lag(60, 9, 10).lag(70, 3, 0);
    // The number of lags the run takes for direction 1, so it must go with the lags added above.
    vg.set_int("KLAG", 4, 1);
    write_inputs();
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    const Lines c = chart();
    // The variance line lies one row above the row of a point of value 4.
    for (int col = 17; col <= 116; ++col)
        if (col != 16 + 37 && col != 16 + 38 && cell(c, col, 25) != '-') {
            // Cells where the model curve's '-' stands in place of the variance line's '=' are
            // passed over by the condition above.
            EXPECT_EQ(cell(c, col, 25), '=') << col;
        }
    EXPECT_EQ(cell(c, 16 + 37, 24), '*');
    EXPECT_EQ(cell(c, 16 + 38, 13), '*');
    // No point above the axis or without pairs.
    for (int row = 1; row <= 48; ++row) {
        EXPECT_NE(cell(c, 16 + 60, row), '*');
        EXPECT_NE(cell(c, 16 + 70, row), '*');
    }
    // The curve: one sample in each of chart columns 1..99, none in 0 or 100.
    for (int col = 0; col <= 100; ++col) {
        int marks = 0;
        // Row 0 is left out because the horizontal axis is drawn with '-' too.
        for (int row = 1; row <= 48; ++row) marks += cell(c, 16 + col, row) == '-';
        EXPECT_EQ(marks, col >= 1 && col <= 99 ? 1 : 0) << col;
    }
    // Ticks, tick numbers and axis words.
    EXPECT_EQ(c[49 - 48].substr(0, 17), "          8.000 +");
    // Tick numbers stand every six rows, 48 rows for eight intervals: 1.000 at row 6, 8.000 at row
    // 48.
    EXPECT_EQ(c[49 - 6].substr(0, 17), "          1.000 +");
    EXPECT_EQ(c[49 - 26].substr(0, 9), " VARIANCE");
    EXPECT_EQ(c[49].substr(0, 28), "                +---------+-");
    const Lines l = lines("GAMPRT.PRN");
    // Counting from the end of the report finds the axis lines only because this run prints a
    // single page.
    EXPECT_EQ(l[l.size() - 2],
              "               0.0      10.0      20.0      30.0      40.0      50.0      60.0      70.0      80.0"
              "      90.0     100.0");
    EXPECT_EQ(l.back(), std::string(58, ' ') + "Distance (Feet)");
}

TEST_F(GamprtTest, AxisFactors) {
    // Automatic top 0.05: placed times 1000, ticks 10..80; distances to 80.
    ans.set_int("AUTOHZ", 0, 1);
    ans.set_real("VSCLHZ", 8, 1);
    // The vertical axis is left automatic, so the largest value here, 0.05, decides the top and
    // the factor.
    dirs[0].lag(20, 0.05f, 10).lag(40, 0.022f, 10);
    vg.set_int("KLAG", 2, 1);
    write_inputs();
    ASSERT_EQ(run(), 0);
    Lines c = chart();
    EXPECT_EQ(c[49 - 48].substr(0, 16), "         80.000 ");
    EXPECT_EQ(c[49 - 6].substr(0, 16), "         10.000 ");
    EXPECT_EQ(c[49 - 22].substr(0, 9), " (x10**3)");
    EXPECT_EQ(cell(c, 16 + 50, 13), '*');  // 0.022 x 1000 of 80 at distance 40 of 80

    // A fixed interval of 0.001: numbers 1.000 .. 8.000, values placed as they are.
    project(5, "METERS");
    // project() has reset the records, so both axes are set again. 0.0022 of the top 0.008 is 13.2
    // of 48 rows, row 13, and 40 of 80 is column 50.
    dirs[0].lag(40, 0.0022f, 10);
    vg.set_int("KLAG", 1, 1);
    ans.set_int("AUTOHZ", 0, 1);
    ans.set_real("VSCLHZ", 8, 1);
    ans.set_int("AUTOVR", 0, 1);
    ans.set_real("VSCLVR", 0.001f, 1);
    write_inputs();
    ASSERT_EQ(run(), 0);
    c = chart();
    EXPECT_EQ(c[49 - 48].substr(0, 16), "          8.000 ");
    EXPECT_EQ(c[49 - 22].substr(0, 9), " (x10**3)");
    EXPECT_EQ(cell(c, 16 + 50, 13), '*');
    EXPECT_EQ(lines("GAMPRT.PRN").back(), std::string(58, ' ') + "Distance (Meters)");
}

TEST_F(GamprtTest, RunsWithoutPages) {
    // No direction means no page, but the report's head and the flag file are still written.
    vg.set_int("NUMDIR", 0);
    write_inputs();
    ASSERT_EQ(run({"FL=DONE.FLG"}), 0);
    EXPECT_EQ(slurp("GAMPRT.PRN").find('\f'), std::string::npos);
    EXPECT_NE(slurp("GAMPRT.PRN").find("Chart project"), std::string::npos);
    EXPECT_EQ(slurp("DONE.FLG"), " GAMPRT.PRN\r\n");

    // A skipped direction is read past and gets no page.
    vg = support::variogram_answers(2);
    dirs = {VarDirection("First"), VarDirection("Second")};
    dirs[0].lag(10, 1, 3);
    dirs[1].lag(10, 1, 3);
    vg.set_int("KLAG", 1, 1);
    vg.set_int("KLAG", 1, 2);
    // IOPT 1 skips direction 1. The second direction then becomes page 1, since pages are numbered
    // as they are printed and not by direction.
    ans.set_int("IOPT", 1, 1);
    write_inputs();
    ASSERT_EQ(run(), 0);
    const std::string r = slurp("GAMPRT.PRN");
    EXPECT_EQ(std::count(r.begin(), r.end(), '\f'), 1);
    EXPECT_NE(r.find("Page       1"), std::string::npos);
    // The results were built with the name "Second", so the title expected here is not the one
    // given there.
    EXPECT_NE(r.find("Variogram Title: Direction 2"), std::string::npos);
}

TEST_F(GamprtTest, BatchTemplateIsIgnored) {
    for (int k = 1; k <= 5; ++k) dirs[0].lag(static_cast<float>(10 * k), 0.1f, 4);
    write_inputs();
    // If the template were applied, its first line would change the run title, which is checked
    // both in the answer file's bytes and in the report.
    std::ofstream("RUN.TPL") << "ANSNAME = Changed\r\nNUMDIR = 0\r\n";
    const auto before = fortio::read_all_bytes("GAMPRT.ANS");
    ASSERT_EQ(run({"TF=RUN.TPL", "FL=DONE.FLG"}), 0) << testing::PrintToString(errors());
    EXPECT_EQ(fortio::read_all_bytes("GAMPRT.ANS"), before);
    EXPECT_NE(slurp("GAMPRT.PRN").find("Title of Run: Copper charts"), std::string::npos);
    EXPECT_EQ(slurp("DONE.FLG"), " GAMPRT.PRN\r\n");
}

TEST_F(GamprtTest, RelativeAndCorrelogramValues) {
    // ILOG 1, IRELAT 1: a log variance of 65 is converted, 65.01 ends the run.
    vg.set_int("ILOG", 1);
    ans.set_int("IRELAT", 1);
    ans.set_int("IAUTOVAR", 0);
    ans.set_real("VARIANCE", 65.0f);
    dirs[0].lag(10, 0.5f, 3);
    vg.set_int("KLAG", 1, 1);
    write_inputs();
    ASSERT_EQ(run({"FL=DONE.FLG"}), 0) << testing::PrintToString(errors());
    EXPECT_NE(slurp("GAMPRT.PRN").find(" RELATIVE"), std::string::npos);
    ans.set_real("VARIANCE", 65.01f);
    write_inputs();
    // The run before succeeded and left its flag file, which would make the check below fail.
    fs::remove("DONE.FLG");
    EXPECT_EQ(run({"FL=DONE.FLG"}), 1);
    EXPECT_EQ(errors(), std::vector<std::string>{"ERROR: Log variance is too large for this program"});
    EXPECT_FALSE(fs::exists("DONE.FLG"));

    // A correlogram: negative correlations at 0 (on the axis), no conversion.
    boxes_.clear();
    // ILOG 1, IRELAT 1 and the variance of 65.01 that has just ended a run are still set. This run
    // succeeds with them because a correlogram is not converted.
    vg.set_int("IVTYPE", 2);
    dirs = {VarDirection("Correlogram", 0, 1)};
    dirs[0].lag(20, -0.4f, 5).lag(40, 0.4f, 5);
    vg.set_int("KLAG", 2, 1);
    ans.set_int("AUTOHZ", 0, 1);
    ans.set_real("VSCLHZ", 8, 1);
    ans.set_int("AUTOVR", 0, 1);
    ans.set_real("VSCLVR", 0.1f, 1);
    write_inputs();
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    const Lines c = chart();
    EXPECT_EQ(cell(c, 16 + 50, 24), '*');  // 0.4 of 0.8 at 40 of 80: not converted
    // -0.4 at 20 of 80 belongs in column 25. Held at 0 it lies on the lower end of the axis, which
    // counts as outside, so no row has a mark.
    for (int row = 0; row <= 48; ++row) EXPECT_NE(cell(c, 16 + 25, row), '*');
}

TEST_F(GamprtTest, AnswersOutsideTheTablesAreHeld) {
    // NVNEST 15 prints ten structures; a type without a label a blank label;
    // KLAG above 25 reads the 25 lags a results file holds.
    ans.set_int("IOPT", 3, 1);
    ans.set_int("NVNEST", 15, 1);
    ans.set_int("VXTYPE", 9, 3, 1);
    vg.set_int("KLAG", 40, 1);
    for (int k = 1; k <= 25; ++k) dirs[0].lag(static_cast<float>(k), 0.1f, 2);
    // Follows the 25 lags in the results file, so a read of all 40 would run into this direction's
    // lines.
    dirs.push_back(VarDirection("Not read"));
    write_inputs();
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    const Lines l = lines("GAMPRT.PRN");
    std::size_t k = 0;
    while (l[k].rfind("\f", 0) != 0) ++k;
    const std::string& labels = l[k + 5];
    // The nugget and the structures take ten characters each, structure n starting at 17 + 10 x n:
    // the third at 47, the tenth at 117. A length of 127 therefore leaves no place for an
    // eleventh.
    ASSERT_EQ(labels.size(), 127u);
    EXPECT_EQ(labels.substr(1, 15), "       Model(s)");
    EXPECT_EQ(labels.substr(17, 10), "  (Nugget)");
    EXPECT_EQ(labels.substr(27, 10), " Spherical");
    EXPECT_EQ(labels.substr(47, 10), std::string(10, ' '));
    EXPECT_EQ(labels.substr(117, 10), " Spherical");
    EXPECT_EQ(l[k + 7].substr(117, 10), "     100.0");

    // Unlike NVNEST and KLAG, too many directions are not cut to the limit: the run ends with an
    // error.
    vg.set_int("NUMDIR", 40);
    write_inputs();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(errors().back(), "ERROR: NUMDIR = 40 is more than the 32 directions of the answer set");
}

// Type 11 reads its answers from GAMVRK.ANS instead of GAMVR.ANS. The last argument of
// write_answer_set gives the set whose number names the results file: 12 gives VARVAL.012, while
// 1000 does not fit the three places and gives VARVAL.***, with a message of its own first.
TEST_F(GamprtTest, InputErrors) {
    struct Case {
        const char* name;
        // Gets the fixture and must write the inputs itself, as the loop does not. It first writes
        // a complete set and then spoils one thing, or writes the set for a project of another
        // type.
        std::function<void(GamprtTest&)> setup;
        // The messages in their order; one more or one fewer fails the case.
        std::vector<std::string> errors;
    } cases[] = {
        {"project type", [](GamprtTest& t) { t.project(8, "FEET"); t.write_inputs(); },
         {"ERROR: Itype must be surface, grade, or I.K."}},
        {"variogram answers", [](GamprtTest& t) { t.write_inputs(); fs::remove("GAMVR.ANS"); },
         {"ERROR: Answerfile GAMVR.ANS does not exist."}},
        {"indicator answers", [](GamprtTest& t) { t.project(11, "FEET"); t.write_inputs(); },
         {"ERROR: Answerfile GAMVRK.ANS does not exist."}},
        {"results", [](GamprtTest& t) { t.write_inputs(); support::write_answer_set("GAMVR.ANS", {t.vg, t.vg, t.vg, t.vg, t.vg, t.vg, t.vg, t.vg, t.vg, t.vg, t.vg, t.vg}, 12); },
         {"ERROR: File VARVAL.012   does not exist."}},
        {"set number", [](GamprtTest& t) { t.write_inputs(); support::write_answer_set("GAMVR.ANS", {t.vg}, 1000); },
         {"ERROR write FILEIN_55 (gamprt)", "ERROR: File VARVAL.***   does not exist."}},
        {"print answers", [](GamprtTest& t) { t.write_inputs(); fs::remove("GAMPRT.ANS"); },
         {"ERROR: Answerfile GAMPRT.ANS does not exist"}},
        {"old report", [](GamprtTest& t) { t.write_inputs(); fs::create_directory("GAMPRT.PRN"); },
         {"ERROR: Cannot overwrite File GAMPRT.PRN"}},
    };
    for (const Case& c : cases) {
        // Called by hand for each case, so that a file removed or a directory made by one case
        // does not reach the next.
        SetUp();
        c.setup(*this);
        // SetUp() does not empty the recorder, so the messages of the case before are dropped
        // here.
        boxes_.clear();
        EXPECT_EQ(run({"FL=DONE.FLG"}), 1) << c.name;
        EXPECT_EQ(errors(), c.errors) << c.name;
        EXPECT_FALSE(fs::exists("DONE.FLG")) << c.name;
    }
}

}  // namespace
