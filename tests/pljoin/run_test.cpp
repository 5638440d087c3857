// PLJOIN run end to end on fixture plots: parts merged with their corner
// records, overlays shifted and kept open, the overlay and elevation
// warnings, annotation files in every part, the scale file at every end,
// the unit rule, the refusals of the failure table, and the batch names.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fortio/freeline.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "programs/pljoin/pljoin_answers.hpp"
#include "programs/pljoin/pljoin_run.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/plot_commands.hpp"
#include "support/plot_file_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/status_dialog.hpp"
#include "support/template_log.hpp"
#include "support/text_file_builder.hpp"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using support::PlotFileBuilder;

// The file comes back as one string, so line ends can be checked too, as with the \r\n of the flag
// file.
std::string slurp(const std::string& p) { return fortio::read_all_text(p); }

// The scale record the run writes for this window.
std::string scale_line(float xmin, float xmax, float ymin, float ymax) {
    // The order is xmin, xmax, ymin, ymax, as in BASE.SCL, while the batch names run PXMIN, PYMIN,
    // PXMAX, PYMAX.
    return fortio::FreeLine(fortio::FreeLine::Numbers::Listed).real(xmin).real(xmax).real(ymin).real(ymax).str();
}

// Drops the operands, so a test can compare the sequence of codes alone and look at single
// operands afterwards.
std::vector<int> codes(const std::vector<support::PlotCommand>& cmds) {
    std::vector<int> c;
    for (const auto& k : cmds) c.push_back(k.code);
    return c;
}

// Each test starts in a fresh project folder, writes its input files there and then calls run. A
// test that needs another project calls project() before it writes files, since that replaces the
// folder. Message boxes collect in boxes_ over all runs of a test until clear() is called.
class Pljoin : public ::testing::Test {
protected:
    void SetUp() override { project(store::Project()); }
    void project(const store::Project& p) {
        // The old folder must be gone before the new one is built. Assignment alone would
        // construct the new one first and run the old one's destructor after it.
        folder_.reset();
        folder_ = std::make_unique<support::ProjectFolder>(p);
    }
    // A merge of the plots named, window 0..100 from BASE.SCL.
    static pljoin::Answers answers(const std::vector<std::string>& plots, const std::vector<std::string>& notes = {}) {
        // The arrays count from 0, so entry 0 is the base plot and entry 1 the first overlay,
        // while MAINPLOT counts from 1. Tests with plots must write BASE.SCL themselves or set
        // OVERRIDE.
        pljoin::Answers a;
        a.ANSNAME = "Merge test";
        a.PSCALE = 1.0f;
        a.NUMPLOTS = static_cast<int>(plots.size());
        for (std::size_t i = 0; i < plots.size(); ++i) a.PLOTNAME[i] = plots[i];
        a.NUMANNOT = static_cast<int>(notes.size());
        for (std::size_t i = 0; i < notes.size(); ++i) a.ANNOTNAME[i] = notes[i];
        a.SCALENAME = "BASE.SCL";
        a.SHOWITEM = {true, true, true, true};
        a.MAINPLOT = 1;
        return a;
    }
    // Values out of range are stored as they are, so a count such as 13 plots reaches the run and
    // is refused there.
    static void write_answers(const pljoin::Answers& a) {
        frame::AnswerRecord r(pljoin::pljoin_answers());
        r.set_pointer(1);
        pljoin::encode_answers(a, r);
        support::write_answer_set("PLJOIN.ANS", {r});
    }
    // Runs on whatever PLJOIN.ANS is in the folder, which lets a test run without one or with a
    // damaged one. The overload below writes the answers first.
    int run(std::vector<std::string> args = {"FL=P.FLG"}) {
        return support::run_main("pljoin", args, [](int argc, char** argv) { return pljoin::PLJOIN(argc, argv); });
    }
    int run(const pljoin::Answers& a) {
        write_answers(a);
        return run();
    }
    static std::vector<support::PlotCommand> merged() { return support::plot_commands(support::read_lines("PLJOIN.PLT")); }

    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
};

// A plan plot of `parts` parts at level z, each part one segment from
// (10 k, 0) to (10 k, 5), a frame marker after its drawing.
void plan_plot(const std::string& name, int parts, double z) {
    PlotFileBuilder b;
    for (int k = 1; k <= parts; ++k) {
        b.corners(0, 0, z, 100, 100, z).pen(k).move(3, 10 * k, 0).move(1, 10 * k, 5).code(40).code(10);
        b.code(k < parts ? 7 : 9);
    }
    b.write(name);
}

const std::string kOverlayWarning =
    " WARNING: the number of multiple plot overlays in one plot file does not \r"
    "match the total number in the first plot file. be sure to use the same starting and ending \r"
    "levels for all plots that are being combined.";

// The base has three parts and the overlay two, so the overlay is drawn in parts 1 and 2 and runs
// out in part 3, where the warning comes. It is only a warning: the run still returns 0. The
// annotation file is repeated in all three parts.
TEST_F(Pljoin, BasePlotOfThreePartsOverlayOfTwoAndAnAnnotationFile) {
    plan_plot("BASE.PLT", 3, 100);
    plan_plot("OVER.PLT", 2, 100);
    support::write_lines("BASE.SCL", {" 0. 100. 0. 100.", " 0."});
    support::write_lines("NOTE.ANN", {"OFFSET\\1\\1\\", "LINE\\0\\0\\400\\400\\"});
    pljoin::Answers a = answers({"BASE.PLT", "OVER.PLT"}, {"NOTE.ANN"});
    // Index 1 is the overlay, so its first point (10, 0) becomes (1010, 0). That is the sixth
    // command of the merge, after the four of the base part and the overlay's pen.
    a.PLOTXOFF[1] = 1000;
    support::StatusDialog seen;  // when the overlay warning shows, in part 3
    // The status dialog is read while the warning box is up, because that is the moment whose
    // phase, file and part number the test checks.
    boxes_.script().answer([&](platform::Dialog&) {
        seen = support::status_dialog();
        return platform::kOK;
    });
    ASSERT_EQ(run(a), 0);

    EXPECT_EQ(seen.phase, "Process plot");
    EXPECT_EQ(seen.counter, "OVER.PLT");
    EXPECT_EQ(seen.text, "Merge Plot    3 of    3");
    EXPECT_EQ(seen.hi, 3);
    EXPECT_EQ(seen.pos, 3);
    EXPECT_EQ(slurp("P.FLG"), " PLJOIN.PLT\r\n");
    EXPECT_EQ(boxes_.errors(), Lines{kOverlayWarning});
    // Guards the literal of this test against a lost blank or \r; it says nothing about the
    // program.
    EXPECT_EQ(kOverlayWarning.size(), 211u);
    const auto cmds = merged();
    // The frame codes 40 and 10 that plan_plot writes after each segment do not reach the merged
    // plot.
    const auto part = std::vector<int>{39, 6, 3, 1};  // corner record, then a part of a plot
    // This file of two lines yields three pen codes, where the file of one line in the next test
    // yields two.
    const auto note = std::vector<int>{6, 6, 3, 1, 2, 6};
    std::vector<int> want;
    for (int j = 1; j <= 3; ++j) {
        want.insert(want.end(), part.begin(), part.end());
        // Starting at begin() + 1 leaves out code 39: only the base plot's corner record is kept
        // in a part.
        if (j < 3) want.insert(want.end(), part.begin() + 1, part.end());  // the overlay in parts 1 and 2
        want.insert(want.end(), note.begin(), note.end());
        want.push_back(j < 3 ? 7 : 9);
    }
    EXPECT_EQ(codes(cmds), want);
    // The overlay shifted by its offset; the annotation's offset does not
    // carry from one part into the next.
    EXPECT_EQ(cmds[5].ops, Lines{"1010.,0."});
    // The line ends at 400 + 1 = 401 in each part. An offset that added up over the parts would
    // give 402 and 403.
    const auto lines = support::only_code(cmds, 2);
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& l : lines) EXPECT_EQ(l.ops, Lines{"401.,401."});
    // Only the annotation widens the window, from 100 to 401. The overlay, shifted to x = 1010 and
    // beyond, leaves it alone.
    EXPECT_EQ(support::read_lines("PLJOIN.SCL"), Lines{scale_line(0, 401, 0, 401)});
    EXPECT_EQ(slurp("ERRORS.GKS"), "");
}

// Without plots the window comes from the entered limits and not from the scale file, so no
// BASE.SCL is written here. The line starting at x = -5 still widens the entered 0 to 10 into -5
// to 10.
TEST_F(Pljoin, AnnotationsAloneAndNothingAtAll) {
    support::write_lines("NOTE.ANN", {"LINE\\-5\\0\\1\\1\\"});
    pljoin::Answers a = answers({}, {"NOTE.ANN"});
    a.PXMIN = 0, a.PXMAX = 10, a.PYMIN = 0, a.PYMAX = 20;
    ASSERT_EQ(run(a), 0);
    EXPECT_EQ(support::read_lines("PLJOIN.PLT"),
              (Lines{"6", "1", "3", "-5.,0.", "1", "-5.,0.", "2", "1.,1.", "6", "1", "9"}));
    EXPECT_EQ(support::read_lines("PLJOIN.SCL"), Lines{scale_line(-5, 10, 0, 20)});

    // No plots and no annotations is a valid merge: the plot holds just the end code, and the
    // window is the zeros of the unset limits.
    ASSERT_EQ(run(answers({})), 0);
    EXPECT_EQ(support::read_lines("PLJOIN.PLT"), Lines{"9"});
    EXPECT_EQ(support::read_lines("PLJOIN.SCL"), Lines{scale_line(0, 0, 0, 0)});
    EXPECT_TRUE(fs::exists("P.FLG"));
}

TEST_F(Pljoin, EnteredWindowAndInchesOfAMetricProject) {
    store::Project p;
    p.unit = "METERS";
    // Replaces the folder made in SetUp, so it has to come before the files are written.
    project(p);
    PlotFileBuilder b;
    // Code 21 is a move in inches and comes out as code 1 in project units: x = 1 becomes 1000 /
    // 39.37, about 25.4, and y = 2 becomes about 50.8.
    b.corners(0, 0, 50, 100, 100, 50).move(21, 1, 2).move(28, 0, 0).code(9);
    b.write("BASE.PLT");
    support::write_lines("NOTE.ANN", {"SCALE\\I\\", "LINE\\0\\0\\10\\10\\"});
    pljoin::Answers a = answers({"BASE.PLT"}, {"NOTE.ANN"});
    a.PSCALE = 1000;
    a.SCALENAME = "";  // not read with an entered window
    // An entered window stays exactly as given: the annotation's line runs to 10 inches on both
    // axes, well beyond 2 and 4, and PLJOIN.SCL still shows the entered limits.
    a.OVERRIDE = 1;
    a.PXMIN = -1, a.PXMAX = 2, a.PYMIN = -3, a.PYMAX = 4;
    ASSERT_EQ(run(a), 0);
    const auto cmds = merged();
    const float inch = 1000.0f / 39.37f;
    const auto moves = support::only_code(cmds, 1);
    ASSERT_EQ(moves.size(), 2u);  // the inch move and the annotation's line
    // The operand is one string "x,y". The part before the comma is x, and skipping its length
    // plus one gives y.
    const std::string x = moves[0].ops[0].substr(0, moves[0].ops[0].find(','));
    EXPECT_NEAR(std::stod(x), 25.4, 0.001);
    EXPECT_NEAR(std::stod(moves[0].ops[0].substr(x.size() + 1)), 2 * inch, 0.01);
    EXPECT_EQ(support::read_lines("PLJOIN.SCL"), Lines{scale_line(-1, 2, -3, 4)});
}

TEST_F(Pljoin, OverlaysOffTheBaseLevelWarnOnce) {
    // 1250.3 has no exact binary value, so its 4-byte and 8-byte forms differ. Comparing one with
    // the other would warn about SAME.PLT, which lies on the same level.
    plan_plot("BASE.PLT", 1, 1250.3);
    plan_plot("SAME.PLT", 1, 1250.3);
    plan_plot("LOW.PLT", 1, 1200);
    plan_plot("LOWER.PLT", 1, 1100);
    support::write_lines("BASE.SCL", {" 0. 100. 0. 100.", " 0."});
    // The levels compare as the plots hold them, in 4-byte reals.
    ASSERT_EQ(run(answers({"BASE.PLT", "SAME.PLT"})), 0);
    EXPECT_TRUE(boxes_.errors().empty());
    // LOW.PLT and LOWER.PLT are both off the base level, yet one warning is expected for the whole
    // run, and it does not stop the merge.
    ASSERT_EQ(run(answers({"BASE.PLT", "SAME.PLT", "LOW.PLT", "LOWER.PLT"})), 0);
    EXPECT_EQ(boxes_.errors(),
              Lines{" WARNING: Elevation of  overlay plot does not match base plot elevation.\r Check starting/ending levels!"});
}

// Each case changes one thing in a valid two-plot merge and expects exit code 1, one box and no
// flag file. The scale column shows how far the run got: zeros when it stopped before the window
// was read, as with the count checks, and 0 to 100 when it stopped later on.
TEST_F(Pljoin, FailuresEndWithoutTheFlagFile) {
    struct Case {
        const char* what;
        std::function<void(pljoin::Answers&)> set;
        std::string box;
        std::string scale;  // what PLJOIN.SCL holds after the run
    } cases[] = {
        {"scale file missing", [](pljoin::Answers& a) { a.SCALENAME = "NOPE.SCL"; },
         "ERROR: Scale file NOPE.SCL\r does not exist, or is the wrong format.", scale_line(0, 0, 0, 0)},
        {"scale file short", [](pljoin::Answers& a) { a.SCALENAME = "SHORT.SCL"; },
         "ERROR: Scale file SHORT.SCL\r does not exist, or is the wrong format.", scale_line(0, 0, 0, 0)},
        {"base plot missing", [](pljoin::Answers& a) { a.PLOTNAME[0] = "NOPE.PLT"; },
         "ERROR: Plot file NOPE.PLT\rdoes not exist.  Check your input", scale_line(0, 100, 0, 100)},
        {"overlay missing", [](pljoin::Answers& a) { a.PLOTNAME[1] = "GONE.PLT"; },
         "ERROR: Plot file GONE.PLT\rdoes not exist.  Check your input", scale_line(0, 100, 0, 100)},
        {"bad code", [](pljoin::Answers& a) { a.PLOTNAME[1] = "BAD.PLT"; }, "ERROR: Error reading plot file",
         scale_line(0, 100, 0, 100)},
        {"thirteen plots", [](pljoin::Answers& a) { a.NUMPLOTS = 13; },
         "ERROR: PLJOIN.ANS: the number of plot files 13 is not within 0 to 12", scale_line(0, 0, 0, 0)},
        {"negative annotation count", [](pljoin::Answers& a) { a.NUMANNOT = -1; },
         "ERROR: PLJOIN.ANS: the number of annotation files -1 is not within 0 to 12", scale_line(0, 0, 0, 0)},
        {"automatic offset of a section onto a plan",
         [](pljoin::Answers& a) {
             // SECTION.PLT has the same y in both corners, while the base plot has the same z, so
             // the two are of different types and no automatic offset can be worked out.
             a.PLOTNAME[1] = "SECTION.PLT";
             a.AUTOOFFSET[1] = 1;
         },
         "ERROR: Plot type for SECTION.PLT\ris not the same as that of main plot.\rCannot automatically set "
         "offset.\r\rIn order to use automatic offset, all maps\rmust be of similar type (plan, N-S section,\rE-W "
         "section).",
         scale_line(0, 100, 0, 100)},
        {"main plot beyond the plots",
         [](pljoin::Answers& a) {
             // The upper limit of 2 in the message is the number of plots in this merge, not the
             // size of the table.
             a.AUTOOFFSET[1] = 1;
             a.MAINPLOT = 5;
         },
         "ERROR: PLJOIN.ANS: the main plot 5 of the automatic offsets is not within 1 to 2", scale_line(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        plan_plot("BASE.PLT", 2, 100);
        PlotFileBuilder bad;
        // The level is 100 like that of the base, so no elevation warning joins the one box
        // expected for the unknown code 99.
        bad.corners(0, 0, 100, 100, 100, 100).code(99).code(9);
        bad.write("BAD.PLT");
        PlotFileBuilder section;
        section.corners(0, 500, 50, 100, 500, 150).move(3, 1, 1).code(9);
        section.write("SECTION.PLT");
        support::write_lines("BASE.SCL", {" 0. 100. 0. 100.", " 0."});
        support::write_lines("SHORT.SCL", {" 0. 100. 0."});
        // Removed before each run, so that the check below speaks for this case alone.
        fs::remove("P.FLG");
        // The base plot serves as its own overlay, so levels and part counts agree and no warning
        // adds a box to the expected one.
        pljoin::Answers a = answers({"BASE.PLT", "BASE.PLT"});
        c.set(a);
        boxes_.clear();
        EXPECT_EQ(run(a), 1) << c.what;
        EXPECT_FALSE(fs::exists("P.FLG")) << c.what;
        EXPECT_EQ(boxes_.errors(), Lines{c.box}) << c.what;
        EXPECT_EQ(support::read_lines("PLJOIN.SCL"), Lines{c.scale}) << c.what;
    }
}

TEST_F(Pljoin, AnswerSetMissingOrOfAnotherSize) {
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(boxes_.errors(), Lines{"ERROR: Answerfile PLJOIN.ANS does not exist"});
    // PLJOIN.SCL is written even when the answers cannot be read, with the window still at zero.
    EXPECT_EQ(support::read_lines("PLJOIN.SCL"), Lines{scale_line(0, 0, 0, 0)});
    EXPECT_FALSE(fs::exists("P.FLG"));

    frame::AnswerRecord r(pljoin::pljoin_answers());
    r.set_pointer(1);
    // The set carries its own record length, and a value other than the expected one is refused as
    // a size error before any answer is used.
    r.set_int("ANSRECL", 14204);
    support::write_answer_set("PLJOIN.ANS", {r});
    boxes_.clear();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(boxes_.errors(), Lines{"ERROR: Answerfile size error PLJOIN.ANS"});
    EXPECT_FALSE(fs::exists("P.FLG"));
}

TEST_F(Pljoin, AnOperandThatDoesNotReadStopsAtOnce) {
    PlotFileBuilder b;
    // The operand line holds no numbers. Unlike the unknown code 99, which gives a plain ERROR box
    // and exit code 1, this ends in a FATAL ERROR box, and only a nonzero exit code is required.
    b.corners(0, 0, 100, 100, 100, 100).code(1).line("x,y").code(9);
    b.write("BASE.PLT");
    support::write_lines("BASE.SCL", {" 0. 100. 0. 100."});
    EXPECT_NE(run(answers({"BASE.PLT"})), 0);
    EXPECT_EQ(boxes_.errors(), Lines{"FATAL ERROR: Error reading plot file"});
    EXPECT_FALSE(fs::exists("P.FLG"));
}

// ---- the batch names ------------------------------------------------------

TEST(PljoinAnswers, BatchNamesInTheirOrder) {
    const auto names = pljoin::pljoin_answers().batch_names();
    // Nine single names come first, then the tables with twelve entries each. PLOTNAME takes
    // positions 9 to 20, which puts PLOTXOFF(1) at 9 + 12 = 21.
    ASSERT_EQ(names.size(), 81u);
    EXPECT_EQ(Lines(names.begin(), names.begin() + 10),
              (Lines{"ANSNAME", "NUMPLOTS", "NUMANNOT", "SCALENAME", "PXMIN", "PYMIN", "PXMAX", "PYMAX", "PSCALE",
                     "PLOTNAME(1)"}));
    EXPECT_EQ(names[21], "PLOTXOFF(1)");
    EXPECT_EQ(names.back(), "ANNOTYOFF(12)");
}

// Names are accepted in lower case. A value out of bounds counts as an error and logs both bounds,
// while an unknown name only warns. The template asks for at least 1 plot, although the run itself
// accepts 0. PXMIN refuses 1000000000 even though both its bounds are logged as None.
TEST(PljoinAnswers, TemplateLines) {
    support::ScratchDir dir;
    const std::string min1 = " Minimum Value = 1              ", max12 = " Maximum Value = 12             ";
    const std::string none_min = " Minimum Value = None           ", none_max = " Maximum Value = None           ";
    struct Case {
        std::string line;
        int errors;
        Lines log;
    } cases[] = {
        {"numplots = 3", 0, {" NUMPLOTS set to            3"}},
        {"NUMPLOTS = 13", 1, {"  Bounds error for NUMPLOTS", "  Entered as           13", " " + min1, " " + max12, ""}},
        {"PSCALE = -1", 1,
         {"  Bounds error for PSCALE", "  Entered as   -1.000000    ", "  Minimum Value = 0.             ", " " + none_max,
          ""}},
        {"PXMIN = 1000000000", 1,
         {"  Bounds error for PXMIN", "  Entered as   0.1000000E+10", " " + none_min, " " + none_max, ""}},
        {"SHOWGRID(1) = 1", 0, {"  WARNING: Unknown Variable name = SHOWGRID(1)"}},
    };
    for (const Case& c : cases) {
        frame::AnswerRecord rec(pljoin::pljoin_answers());
        // Starts at -1 so that a count of 0 must have been set by the call.
        int errors = -1;
        const auto log = support::apply_lines(dir, pljoin::pljoin_answers(), rec, {c.line}, errors);
        EXPECT_EQ(errors, c.errors) << c.line;
        EXPECT_EQ(log, c.log) << c.line;
    }
    // Further values go to the next indices; the one past the table warns.
    frame::AnswerRecord rec(pljoin::pljoin_answers());
    int errors = -1;
    // The values go to indices 11, 12 and 13. The table ends at 12, so the 7 is dropped with a
    // warning and the error count stays 0.
    const auto log = support::apply_lines(dir, pljoin::pljoin_answers(), rec, {"PLOTXOFF(11) = 5 6 7"}, errors);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(rec.get_real("PLOTXOFF", 11), 5.0f);
    EXPECT_EQ(rec.get_real("PLOTXOFF", 12), 6.0f);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "  WARNING: Unknown Variable name = PLOTXOFF(13)");
}

// The 13 in the template breaks the bound of 12, and the run ends before anything is merged. Other
// refused runs leave a scale record in PLJOIN.SCL; here it stays at zero bytes.
TEST_F(Pljoin, AnUnattendedRunWithTemplateErrorsStopsWithBothOutputsEmpty) {
    plan_plot("BASE.PLT", 1, 100);
    write_answers(answers({"BASE.PLT"}));
    support::write_lines("X.TPL", {"NUMPLOTS = 13"});
    EXPECT_NE(run({"TF=X.TPL", "BO=run.log", "FL=P.FLG"}), 0);
    const std::string log = slurp("run.log");
    EXPECT_NE(log.find(" Minimum Value = 1              "), std::string::npos);
    EXPECT_NE(log.find("Batch Override Found one or more Errors "), std::string::npos);
    // file_size throws for a file that does not exist, so these two lines also prove that both
    // outputs were created.
    EXPECT_EQ(fs::file_size("PLJOIN.PLT"), 0u);
    EXPECT_EQ(fs::file_size("PLJOIN.SCL"), 0u);
    EXPECT_FALSE(fs::exists("P.FLG"));
}

}  // namespace
