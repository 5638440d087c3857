// GAMDRW: the charts of a two-direction run against golden files, the
// preview run, the inputs and their errors, and the chart's edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortio/text.hpp"
#include "platform/clock.hpp"
#include "plot/plot.hpp"
#include "plot/plot_test_util.hpp"
#include "programs/gamdrw/gamdrw_run.hpp"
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

using plottest::Cmd;
using plottest::slurp;
using support::VarDirection;

constexpr float W = plot::CHRRAT;
constexpr float H = 0.42857143f;

void expect_golden(const std::string& file, const std::string& name) {
    support::expect_golden(file, "gamdrw", name);
}

// The inputs live in memory as `vg`, `dirs` and `plot`. A test edits them, calls write_inputs to
// put them on disk, then run; an edit made after write_inputs does not reach the program until
// they are written again.
class GamdrwTest : public ::testing::Test {
public:
    // A grade project in METERS rotated by 10 degrees, with two directions.
    void SetUp() override { project(5, "METERS"); }
    // Starts over with a new folder and fresh input records, so a test that calls it again must
    // make its edits to `vg`, `dirs` and `plot` afterwards.
    void project(std::int32_t itype, const char* unit) {
        store::Project p = support::grid_project(10, 10, 5, 10, 10, 10);
        p.ITYPE = itype;
        p.rotation = 10;
        p.unit = fortio::pad(unit, 6);
        p.LABSNAM[0] = fortio::pad("CU", 6);
        // The old folder must be gone before the new one is made; the assignment alone would build
        // the new one first and destroy the old one after it.
        folder_.reset();
        folder_ = std::make_unique<support::ProjectFolder>(p);
        vg = support::two_direction_answers();
        dirs = support::two_direction_results();
        plot = variogram::new_plot_answers(1);
        plot.set_text("ANSNAME", "Copper variograms");
        support::two_direction_display(plot);
        plot.set_real("PAIRSIZE", 0.06f);
        plot.set_int("ICOLPAIR", 3);
        plot.set_int("ICOLLINE", 2);
        // Entry k gets pen k, so a part of the chart can be found by its pen number, as the model
        // curve is found by pen 6.
        for (int k = 1; k <= 7; ++k) plot.set_int("ICOLPLOT", k, k);
    }
    // The name of the plot answers decides the kind of run: GAMDRWPV.ANS gives a preview,
    // GAMDRW.ANS a normal run. Other files already in the folder stay.
    void write_inputs(const char* answers = "GAMDRW.ANS") {
        support::write_answer_set("GAMVR.ANS", {vg});
        support::write_results("VARVAL.001", dirs, "CU");
        support::write_answer_set(answers, {plot});
    }
    int run(std::vector<std::string> args = {}) { return support::run_main("gamdrw", args, gamdrw::GAMDRW); }
    std::vector<Cmd> commands() const { return plottest::commands(plottest::lines_of("GAMDRW.PLT")); }
    // The commands of each chart (split at code 7).
    std::vector<std::vector<Cmd>> charts() const {
        std::vector<std::vector<Cmd>> out(1);
        for (const Cmd& c : commands()) {
            if (c.code == 7) out.emplace_back();
            else out.back().push_back(c);
        }
        return out;
    }
    std::vector<std::string> errors() const { return boxes_.errors(); }

    frame::AnswerRecord vg{variogram::gamvr_answers()};
    frame::AnswerRecord plot{variogram::gamdrw_answers()};
    std::vector<VarDirection> dirs;
    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    // Replaces the real clock for the life of the fixture, so the output compared with golden
    // files does not depend on when the test runs.
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

// Splits an operand such as "0.65,5.5" into 0.65 and 5.5. Without a comma both halves are the
// whole text, since npos + 1 wraps to 0.
std::pair<float, float> xy(const std::string& s) {
    const auto comma = s.find(',');
    return {std::stof(s.substr(0, comma)), std::stof(s.substr(comma + 1))};
}

TEST_F(GamdrwTest, TwoDirectionsMatchGoldenFiles) {
    plot.set_int("ISYMOPT", 2);
    plot.set_real("TXTHGT", 0.05f);
    plot.set_real("TXTANG", 90);
    write_inputs();
    ASSERT_EQ(run({"FL=DONE.FLG"}), 0) << testing::PrintToString(errors());
    EXPECT_TRUE(errors().empty());
    expect_golden("GAMDRW.PLT", "two_directions.PLT");
    expect_golden("GAMDRW.SCL", "two_directions.SCL");
    expect_golden("VAR3D.DAT", "two_directions_VAR3D.DAT");
    EXPECT_EQ(slurp("DONE.FLG"), " GAMDRW.PLT\r\n");
    // The renderer takes every record; STRATIVA_KEEP_PNG keeps the pictures.
    ASSERT_EQ(plottest::run_plt2png({"--dpi=100", "GAMDRW.PLT", "gamdrw.png"}), 0);
    EXPECT_TRUE(fs::exists("gamdrw.png"));
    // Each direction has its own chart, and the second picture gets the suffix -2.
    EXPECT_TRUE(fs::exists("gamdrw-2.png"));
    if (const char* keep = std::getenv("STRATIVA_KEEP_PNG"))
        for (const char* f : {"gamdrw.png", "gamdrw-2.png"})
            fs::copy_file(f, std::string(keep) + "/" + f, fs::copy_options::overwrite_existing);
}

TEST_F(GamdrwTest, PreviewRunReadsAndDeletesItsAnswers) {
    // The &COPY& in the name asks for copies named COPY. A preview must ignore it, and the FL
    // argument as well.
    plot.set_text("ANSNAME", "Preview &COPY&");
    write_inputs("GAMDRWPV.ANS");
    ASSERT_EQ(run({"FL=DONE.FLG"}), 0) << testing::PrintToString(errors());
    // The answers have to go: both runs here take the same arguments, so only the answer file
    // present tells a preview from a normal run.
    EXPECT_FALSE(fs::exists("GAMDRWPV.ANS"));
    EXPECT_TRUE(fs::exists("GAMDRW.PLT"));
    EXPECT_FALSE(fs::exists("COPY.PLT"));
    EXPECT_FALSE(fs::exists("DONE.FLG"));

    // The same answers in a normal run: copied and flagged.
    write_inputs();
    ASSERT_EQ(run({"FL=DONE.FLG"}), 0);
    EXPECT_EQ(slurp("COPY.PLT"), slurp("GAMDRW.PLT"));
    EXPECT_EQ(slurp("COPY.SCL"), slurp("GAMDRW.SCL"));
    EXPECT_EQ(slurp("DONE.FLG"), " GAMDRW.PLT\r\n");
}

TEST_F(GamdrwTest, SkippedDirectionAndTheFirstChart) {
    // Sets IOPT to 1 for direction 1 alone, which leaves it out of the plot.
    plot.set_int("IOPT", 1, 1);
    write_inputs();
    ASSERT_EQ(run(), 0);
    const std::vector<Cmd> c = commands();
    // Code 7 separates charts, so none means that a single chart was drawn.
    EXPECT_EQ(plottest::only(c, 7).size(), 0u);
    ASSERT_GE(c.size(), 3u);
    EXPECT_EQ(c[0].code, 8);
    EXPECT_EQ(c[1].code, 6);
    EXPECT_EQ(c[2].code, 39);
    // The skipped direction was read past: the chart is direction 2's.
    const auto texts = plottest::only(c, 4);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const Cmd& t) { return t.ops[2] == "Down dip"; }));
    // Its header is written all the same, without lag records.
    const auto v = plottest::lines_of("VAR3D.DAT");
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(v[0], "  1 12");
    EXPECT_EQ(v[1], "  2 10");
    // Two headers and the 10 records of direction 2; the 12 announced for direction 1 are not
    // written.
    EXPECT_EQ(v.size(), 2u + 10u);
    // A finished plot ends with code 40 and then code 9; the log variance test relies on that 9
    // being absent after a stop.
    EXPECT_EQ(c.back().code, 9);
    EXPECT_EQ(c[c.size() - 2].code, 40);
}

TEST_F(GamdrwTest, LogVarianceLimit) {
    vg.set_int("ILOG", 1);
    vg.set_int("NUMDIR", 1);
    plot.set_int("IRELAT", 1);
    // With IAUTOVAR at 0 the variance is the one given here, so both sides of the limit can be
    // tried: 65.0 still passes and 65.01 is refused.
    plot.set_int("IAUTOVAR", 0);
    plot.set_real("VARIANCE", 65.0f);
    write_inputs();
    ASSERT_EQ(run({"FL=DONE.FLG"}), 0) << testing::PrintToString(errors());
    plot.set_real("VARIANCE", 65.01f);
    write_inputs();
    // The first run left its flag file, which would make the check below fail even if the second
    // run wrote none.
    fs::remove("DONE.FLG");
    EXPECT_EQ(run({"FL=DONE.FLG"}), 1);
    EXPECT_EQ(errors(), std::vector<std::string>{"ERROR: Log variance is too large for this program"});
    EXPECT_FALSE(fs::exists("DONE.FLG"));
    // The plot stops where the run stopped: no end records.
    EXPECT_NE(commands().back().code, 9);
}

TEST_F(GamdrwTest, PointsAboveAndBeyondTheAxes) {
    vg.set_int("NUMDIR", 1);
    dirs = {VarDirection("Along strike")};
    // Only two of these six lags get a mark. The second is too high for the axis, the fourth too
    // far out, and the fifth, though its value would fit, comes after the one that ran off the
    // axis. The sixth has a count of 0.
    dirs[0].lag(10, 0.5f, 5).lag(20, 2.0f, 5).lag(30, 0.6f, 5).lag(120, 0.5f, 5).lag(40, 0.3f, 5).lag(50, 0.3f, 0);
    vg.set_int("KLAG", 6, 1);
    plot.set_int("AUTOHZ", 0, 1);
    plot.set_real("VSCLHZ", 10, 1);
    plot.set_int("AUTOVR", 0, 1);
    plot.set_real("VSCLVR", 0.1f, 1);
    plot.set_real("SILL", 3.0f, 1, 1);  // the model rises past the top
    plot.set_int("ICOLLINE", 0);
    write_inputs();
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    const std::vector<Cmd> c = commands();
    const auto marks = plottest::only(c, 5);
    ASSERT_EQ(marks.size(), 2u);
    // At 0.065 for each unit of distance, lag 10 stands at 0.65 and lag 30 at 1.95; lag 120 would
    // stand at 7.8.
    EXPECT_FLOAT_EQ(xy(marks[0].ops[0]).first, 10 * 0.065f);
    EXPECT_FLOAT_EQ(xy(marks[1].ops[0]).first, 30 * 0.065f);
    // Lags 1 to 4 have their vectors, the lag beyond the axis among them.
    EXPECT_EQ(plottest::lines_of("VAR3D.DAT").size(), 1u + 8u);
    // The model curve (pen 6): 101 points, none above the axis top.
    std::size_t k = 0;
    while (k < c.size() && !(c[k].code == 6 && c[k].ops[0] == "6")) ++k;
    // Also fails when no pen 6 was found, as k is then the size of the list, and keeps the loop
    // below within it.
    ASSERT_LT(k + 101, c.size());
    float highest = 0;
    for (std::size_t j = k + 1; j <= k + 101; ++j) {
        // The first point has code 3, the second code 1 and the other 99 code 2.
        EXPECT_EQ(c[j].code, j == k + 1 ? 3 : (j == k + 2 ? 1 : 2));
        highest = std::max(highest, xy(c[j].ops[0]).second);
    }
    // Points above the top are held at 5.5 rather than dropped: the curve keeps its 101 points and
    // its highest lies exactly on the top.
    EXPECT_EQ(highest, 5.5f);
}

TEST_F(GamdrwTest, DistanceLabelCentredByUnit) {
    for (const char* unit : {"FEET", "METERS"}) {
        project(5, unit);
        // Must follow project, which puts both directions back.
        vg.set_int("NUMDIR", 1);
        write_inputs();
        ASSERT_EQ(run(), 0);
        const float L = 0.1125f;
        // The label is centred on 3.25 with its unit counted: "LAG DISTANCE - FEET" has 19
        // characters, the one with METERS 21. H * L is half a character's width, so the starts are
        // about 2.334 and 2.2375.
        const float want = 3.25f - (unit[0] == 'F' ? 19.0f : 21.0f) * H * L;
        bool found = false;
        for (const Cmd& t : plottest::only(commands(), 4))
            if (t.ops[2] == "LAG DISTANCE -") {
                found = true;
                EXPECT_FLOAT_EQ(xy(t.ops[0]).first, want) << unit;
            }
        // Without this the test would pass when the label is not drawn at all.
        EXPECT_TRUE(found);
    }
}

TEST_F(GamdrwTest, InputErrors) {
    struct Case {
        const char* name;
        // Writes the inputs itself, because some cases spoil a record before writing and others
        // remove a file afterwards.
        std::function<void(GamdrwTest&)> setup;
        // The full list in order. Set number 1000 gives two messages: it does not fit the three
        // places of the extension, which turns into asterisks, and no such file exists.
        std::vector<std::string> errors;
    } cases[] = {
        {"project type", [](GamdrwTest& t) { t.project(8, "FEET"); t.write_inputs(); },
         {"ERROR: Itype must be surface, grade, or I.K."}},
        {"variogram answers", [](GamdrwTest& t) { t.write_inputs(); fs::remove("GAMVR.ANS"); },
         {"ERROR: Answerfile GAMVR.ANS does not exist."}},
        {"topography answers", [](GamdrwTest& t) { t.project(2, "FEET"); t.write_inputs(); },
         {"ERROR: Answerfile GAMVRT.ANS does not exist."}},
        {"results", [](GamdrwTest& t) { t.write_inputs(); fs::remove("VARVAL.001"); },
         {"ERROR: File VARVAL.001   does not exist."}},
        {"set number", [](GamdrwTest& t) { t.write_inputs(); t.vg.set_pointer(1000); support::write_answer_set("GAMVR.ANS", {t.vg}, 1000); },
         {"ERROR write FILEIN_43 (gamdrw)", "ERROR: File VARVAL.***   does not exist."}},
        {"plot answers", [](GamdrwTest& t) { t.write_inputs(); fs::remove("GAMDRW.ANS"); },
         {"ERROR: Answerfile GAMDRW.ANS does not exist"}},
        {"old layout", [](GamdrwTest& t) { t.plot.set_int("IRECL", 4916); t.write_inputs(); },
         {"ERROR: Answerfile GAMDRW.ANS is of an older version; open it in GAMFITTER to update it"}},
        {"short results", [](GamdrwTest& t) { t.dirs.pop_back(); t.write_inputs(); },
         {"ERROR: Cannot read direction 2 of VARVAL.001"}},
    };
    for (const Case& c : cases) {
        // Builds the folder and records anew, so a file removed or a record changed by one case
        // does not reach the next.
        SetUp();
        c.setup(*this);
        // The recorder outlives SetUp, so messages of the case before have to be cleared by hand.
        boxes_.clear();
        EXPECT_EQ(run({"FL=DONE.FLG"}), 1) << c.name;
        EXPECT_EQ(errors(), c.errors) << c.name;
        EXPECT_FALSE(fs::exists("DONE.FLG")) << c.name;
    }
}

TEST_F(GamdrwTest, IndicatorAndTopographyInputs) {
    project(11, "FEET");
    write_inputs();
    support::write_answer_set("GAMVRK.ANS", {vg});
    // GAMVR.ANS is still there, but its results file no longer is, so a run that took the grade
    // names instead of the K names would fail.
    fs::rename("VARVAL.001", "VARVALK.001");
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    EXPECT_TRUE(boxes_.script().contains("\"Print I.K. variogram results\"")) << boxes_.script().text();

    project(2, "FEET");
    // Set after project, which has just replaced `vg` and `plot`.
    vg.set_int("ILOG", 1);  // a topography set keeps its surface kind here
    plot.set_int("IRELAT", 1);
    write_inputs();
    support::write_answer_set("GAMVRT.ANS", {vg});
    fs::rename("VARVAL.001", "VARVALT.001");
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    bool general = false, topo = false;
    for (const Cmd& t : plottest::only(commands(), 4)) {
        general = general || t.ops[2] == "GEN RELATIVE";
        // The two leading blanks belong to the text as plotted.
        topo = topo || t.ops[2] == "  TOPOGRAPHY";
    }
    EXPECT_TRUE(general);
    EXPECT_TRUE(topo);
}

}  // namespace
