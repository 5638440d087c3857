// PENDRAFT as a user runs it: the command line, the page of each plot
// (scale, origin, page size, clip check), the output names plot by plot,
// the answers, the failures that end a run, and a run nobody can answer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "platform/cmdline.hpp"
#include "programs/pendraft/pendraft.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/pty.hpp"
#include "support/run_main.hpp"
#include "support/text_file_builder.hpp"
#include "support/titblock_builder.hpp"
#include "pendraft_test_util.hpp"

namespace {

namespace fs = std::filesystem;
using pendraft::CommandLine;
using support::PlotFileBuilder;

// `plots` plots, plot n a line from (1000, 500 + n) to (3000, 1500).
PlotFileBuilder plots(int count) {
    PlotFileBuilder b;
    // The y of the first point carries the plot number, so a test can tell from the output which
    // plot was drawn: at S 0.01 from y0 = -5, plot 1 starts at 0.01 inch (written 10) and plot 3
    // at 0.03 inch (written 30).
    for (int n = 1; n <= count; ++n) {
        b.pen(1).move(3, 1000, 500 + n).move(1, 3000, 1500);
        // Code 7 separates one plot from the next and code 9 closes the last, so plots(1) holds no
        // 7 at all.
        b.code(n < count ? 7 : 9);
    }
    return b;
}

// Writes the extents as xmin, xmax, ymin, ymax and the length allowance on a second line. An empty
// allowance leaves that line out, which is how the title block case makes the run turn to
// TITBLOCK.ANS.
void write_scale(const std::string& name, const std::string& extents, const std::string& allowance = "0.") {
    std::vector<std::string> lines{extents};
    if (!allowance.empty()) lines.push_back(allowance);
    support::write_lines(name, lines);
}

// An answer set of one record; the palette of the test folder.
frame::AnswerRecord answers(std::int32_t type = pendraft::kScaled, float scale = 100) {
    // Starts from the program's own defaults, so fields not set here, such as the output name
    // HP750C.OUT, are the ones a new user would get.
    frame::AnswerRecord r = pendraft::new_answers();
    r.set_text("PALFILE", "PENS.PAL");
    r.set_int("PLTYPE", type);
    r.set_real("PSCALE", scale);
    return r;
}

// Compares whole lines, blanks included, so the expected strings must keep the column padding of
// the output, as in " PS   5090  10161".
int count_of(const std::vector<std::string>& lines, const std::string& line) {
    int n = 0;
    for (const auto& l : lines) n += l == line;
    return n;
}

// Gives each test a fresh project folder with a palette and a default scale file, and runs the
// program inside the test process so that its boxes and screens land in the recorder. Tests add
// the plot file and, where they need one, the answer set.
class Pendraft : public ::testing::Test {
protected:
    // The body runs after the members below are constructed, so the project folder already exists
    // when the palette and scale file are written by their relative names.
    Pendraft() {
        pendraft_test::write_three_pens();
        write_scale("PLTMAX.DAT", "1000. 3000. 500. 1500.");
    }
    // Loads the scripted user input first, then calls the program's main routine and returns its
    // exit status. A script that does not parse is reported but does not stop the run. An empty
    // script suits unattended runs, which ask nothing.
    int run(const std::vector<std::string>& args, const std::string& script = "") {
        std::string error;
        EXPECT_TRUE(boxes.script().load_script(script, error)) << error;
        return support::run_main("pendraft", args,
                                 [](int argc, char** argv) { return pendraft::PENDRAFT(argc, argv); });
    }
    // Reads back record n, counted from 1, with the program's own field layout, so a test sees
    // what a later run would load.
    frame::AnswerRecord record(int n) {
        return support::read_answer_record("PENDRAFT.ANS", pendraft::pendraft_answers(), n);
    }
    // The transcript runs on over several runs in one test. Clear it before a run whose check is
    // that something was not shown.
    std::string text() { return boxes.script().text(); }
    std::vector<std::string> out(const std::string& name = "HP750C.OUT") { return pendraft_test::lines_of(name); }

    support::BoxRecorder boxes;
    support::ProjectFolder folder{support::grid_project(10, 10, 10)};
};

TEST(PendraftStart, CommandLine) {
    // Without FN= the two default names are used. With it, the scale file takes the plot name with
    // its last extension replaced by .SCL, and a plot name without an extension gains .PLT; the
    // dots of "../plots/PIT" do not count as an extension. IX= makes the run interactive whatever
    // its value, even empty or negative, while IY= does not. The last FN= wins.
    const struct {
        std::vector<std::string> args;
        bool interactive;
        std::string plot, scale;
    } files[] = {
        {{}, false, "PLTDATA.DAT", "PLTMAX.DAT"},
        {{"FN=PIT.PLT"}, false, "PIT.PLT", "PIT.SCL"},
        {{"FN=PIT"}, false, "PIT.PLT", "PIT.SCL"},
        {{"FN=A.B"}, false, "A.B", "A.SCL"},
        {{"FN=PIT.PLOT"}, false, "PIT.PLOT", "PIT.SCL"},
        {{"FN=../plots/PIT"}, false, "../plots/PIT.PLT", "../plots/PIT.SCL"},
        {{"IX=-5"}, true, "PLTDATA.DAT", "PLTMAX.DAT"},
        {{"IX="}, true, "PLTDATA.DAT", "PLTMAX.DAT"},
        {{"IY=100"}, false, "PLTDATA.DAT", "PLTMAX.DAT"},
        {{"ix=1", "FN=A", "FN=B.PLT"}, false, "B.PLT", "B.SCL"},
    };
    for (const auto& c : files) {
        // read_command_line takes no parameters: it reads the arguments set here, so they must be
        // in place before each call.
        platform::set_arguments(c.args);
        const CommandLine cl = pendraft::read_command_line();
        EXPECT_EQ(cl.interactive, c.interactive) << c.args.size();
        EXPECT_EQ(cl.plot_file, c.plot);
        EXPECT_EQ(cl.scale_file, c.scale);
        EXPECT_TRUE(cl.too_long.empty());
    }

    // A bare number is the scale, and U and R are single-letter switches. Each value has its own
    // "given" flag, which lets the run tell an argument from a default when it overrides the
    // answers.
    platform::set_arguments({"U", "R", "250", "OF=ALL.OUT", "TS=UNITS.TXT"});
    CommandLine cl = pendraft::read_command_line();
    EXPECT_TRUE(cl.unscaled);
    EXPECT_TRUE(cl.rotation_given);
    EXPECT_EQ(cl.rotation, pendraft::kRotated);
    EXPECT_TRUE(cl.scale_given);
    EXPECT_EQ(cl.scale, 250.0f);
    EXPECT_TRUE(cl.output_given);
    EXPECT_EQ(cl.output, "ALL.OUT");
    EXPECT_TRUE(cl.unit_given);
    EXPECT_EQ(cl.unit_file, "UNITS.TXT");

    platform::set_arguments({"Rotate", "No", "2.5e2x", "u"});  // the later of R and N; no number; case counts
    cl = pendraft::read_command_line();
    EXPECT_EQ(cl.rotation, pendraft::kNormal);
    EXPECT_FALSE(cl.scale_given);
    EXPECT_FALSE(cl.unscaled);

    // Names that do not fit their fields are refused, not cut.
    for (const std::string& a : {"OF=" + std::string(61, 'A') + ".OUT", "TS=" + std::string(16, 'U'),
                                 "FN=" + std::string(126, 'P')}) {
        // The refused value comes back without its three-character key. The OF= value is 61 + 4 =
        // 65 characters, one more than the 64 an output name may have.
        platform::set_arguments({a});
        EXPECT_EQ(pendraft::read_command_line().too_long, a.substr(3));
    }
    // The arguments outlive this test, so they are emptied for whatever runs next in the same
    // process.
    platform::set_arguments({});
}

TEST(PendraftPage, ScaleOriginAndPageSize) {
    // Lengths are in steps of 1016 to the inch, with 1 step added along the roll and 10 across it.
    // For "scaled", 2000 / 100 = 20 inches gives 20 x 1016 + 1 = 20321, and 1000 / 100 = 10 inches
    // gives 10 x 1016 + 10 = 10170. The allowance of 4.25 inches adds 4318 to the length alone,
    // hence 24639. The setup lists type, scale, X offset, Y offset, allowance and metric.
    const struct {
        const char* what;
        pendraft::PlotSetup setup;
        plot::ScaleExtents extent;
        float s, x0, y0, ymax;
        long long length, width;
    } cases[] = {
        {"scaled", {pendraft::kScaled, 100, 0, 0, 0, false}, {1000, 3000, 500, 1500}, 0.01f, -10, -5, 1500, 20321,
         10170},
        {"offsets", {pendraft::kScaled, 100, 1, 2, 0, false}, {1000, 3000, 500, 1500}, 0.01f, -9, -3, 1500, 21337,
         12202},
        {"allowance", {pendraft::kScaled, 100, 0, 0, 4.25f, false}, {1000, 3000, 500, 1500}, 0.01f, -10, -5, 1500,
         24639, 10170},
        {"unscaled", {pendraft::kUnscaled, 1, 0, 0, 0, true}, {0, 10, 0, 5}, 1, 0, 0, 5, 10161, 5090},
        {"report", {pendraft::kReportSized, 100, 3, 3, 0, false}, {0, 100, 0, 50}, 0.1f, 0.1f, 1.6f, 62, 10211,
         6715},
        {"report off origin", {pendraft::kReportSized, 100, 0, 0, 0, false}, {1000, 1100, 2000, 2050}, 0.1f, -99.9f,
         -198.4f, 2062, 10211, 6715},
    };
    // The two report rows expect the same page although one has offsets of 3 and the other lies
    // far from the origin: a report-sized plot ignores the offsets and puts its lower left corner
    // at (0.1, 1.6) inches. For xmin = 1000 at S 0.1 that makes x0 = 0.1 - 100 = -99.9.
    for (const auto& c : cases) {
        const pendraft::Layout l = pendraft::lay_out(c.setup, c.extent);
        EXPECT_FLOAT_EQ(l.where.scale, c.s) << c.what;
        // The origins are differences of much larger numbers, such as 1.6 - 200, so they are
        // compared within a tolerance rather than to the last float digits.
        EXPECT_NEAR(l.where.x0, c.x0, 1e-4) << c.what;
        EXPECT_NEAR(l.where.y0, c.y0, 1e-4) << c.what;
        EXPECT_FLOAT_EQ(l.drawn.ymax, c.ymax) << c.what;
        // The cast drops the fraction, so the expected page sizes are whole steps rounded down.
        EXPECT_EQ(static_cast<long long>(l.length), c.length) << c.what;
        EXPECT_EQ(static_cast<long long>(l.width), c.width) << c.what;
    }
    // Metric: 1 : 1000 is one millimetre of plot per metre.
    const pendraft::Layout m = pendraft::lay_out({pendraft::kScaled, 1000, 0, 0, 0, true}, {0, 1, 0, 1});
    // One metre at 1 : 1000 is 1 mm, and S is in inches per unit, hence 1 / 25.4.
    EXPECT_FLOAT_EQ(m.where.scale, 1.0f / 25.4f);
}

TEST(PendraftPage, OutputNamesSequence) {
    // The name moves on only if the three digits before the extension equal the number of plots
    // finished. CELL001 after 1 plot becomes CELL002, but CELL005 after 1 plot stays, as does
    // 01.OUT with two digits. P999 stays because its successor would need a fourth digit. Trailing
    // blanks from the fixed-width answer field are dropped.
    const struct {
        const char* name;
        int finished;
        const char* next;
    } cases[] = {{"CELL001.OUT", 1, "CELL002.OUT"}, {"CELL002.OUT", 2, "CELL003.OUT"},
                 {"CELL005.OUT", 1, "CELL005.OUT"}, {"PLOT.OUT", 1, "PLOT.OUT"},
                 {"001.OUT", 1, "002.OUT"},         {"01.OUT", 1, "01.OUT"},
                 {"P998.OUT  ", 998, "P999.OUT"},   {"P999.OUT", 999, "P999.OUT"}};
    for (const auto& c : cases) EXPECT_EQ(pendraft::next_output(c.name, c.finished), c.next) << c.name;
}

TEST_F(Pendraft, UnattendedRunOnTheDefaultFiles) {
    support::write_answer_set("PENDRAFT.ANS", {answers()});
    plots(1).write("PLTDATA.DAT");
    EXPECT_EQ(run({}), 0) << text();
    const auto lines = out();
    // This page size is the "scaled" row of the layout test, now seen through the whole run: scale
    // file, answers and output together.
    EXPECT_EQ(count_of(lines, " PS  20321  10170"), 1) << text();
    EXPECT_EQ(count_of(lines, "PA 0 10"), 1);  // (1000, 501) at S 0.01 from (-10, -5)
    // The far corner is 20 by 10 inches from the origin, so it falls 1 and 10 steps inside the
    // page size above.
    EXPECT_EQ(count_of(lines, "PA 20320 10160"), 1);
    // An unattended run must neither open a preview window nor show the completion box, since
    // nobody is there to close it.
    EXPECT_FALSE(boxes.script().contains("window ")) << text();
    EXPECT_FALSE(boxes.script().contains("Plot Complete")) << text();
}

TEST_F(Pendraft, CommandLineOverridesTheAnswers) {
    support::write_answer_set("PENDRAFT.ANS", {answers()});
    plots(2).write("PIT.PLT");
    write_scale("PIT.SCL", "1000. 3000. 500. 1500.");
    // Rotated, at 1 : 200, both plots into ALL.OUT.
    EXPECT_EQ(run({"FN=PIT", "R", "200", "OF=ALL.OUT"}), 0) << text();
    auto lines = out("ALL.OUT");
    // At 1 : 200 the plot is 10 by 5 inches: 10 x 1016 + 1 = 10161 long and 5 x 1016 + 10 = 5090
    // wide. The count of 2 shows that the arguments hold for both plots, not just the first.
    EXPECT_EQ(count_of(lines, " PS   5090  10161"), 2) << text();  // width first
    EXPECT_EQ(count_of(lines, " RO270"), 0);
    EXPECT_EQ(count_of(lines, " PG;"), 2);
    // OF= replaces the name in the answers, so the default output must not appear beside ALL.OUT.
    EXPECT_FALSE(fs::exists("HP750C.OUT"));
    // Unscaled: S 1 whatever the answers and the scale argument say.
    EXPECT_EQ(run({"FN=PIT.PLT", "U", "250"}), 0) << text();
    // At S 1 the extents are taken as inches: 2000 x 1016 + 1 and 1000 x 1016 + 10. The argument
    // 250 would have given a far smaller page.
    EXPECT_EQ(count_of(out(), " PS 2032001 1016010"), 2) << text();
    EXPECT_EQ(record(1).get_int("PLTYPE"), pendraft::kScaled);  // an unattended run writes no answers
}

TEST_F(Pendraft, OutputNamesAreSequencedPlotByPlot) {
    frame::AnswerRecord a = answers();
    a.set_text("OUTFILE", "CELL001.OUT");
    support::write_answer_set("PENDRAFT.ANS", {a});
    plots(3).write("PLTDATA.DAT");
    EXPECT_EQ(run({}), 0) << text();
    // ASSERT rather than EXPECT, because the next check reads the file and makes no sense without
    // it.
    for (const char* name : {"CELL001.OUT", "CELL002.OUT", "CELL003.OUT"}) {
        ASSERT_TRUE(fs::exists(name)) << name;
        EXPECT_EQ(count_of(out(name), " PG;"), 1) << name;
    }
    // Plot 3 starts at y = 503, which is 0.03 inch above the origin: 30.48 steps, written as 30.
    // This proves that the third file holds the third plot and not a copy of the first.
    EXPECT_EQ(count_of(out("CELL003.OUT"), "PA 0 30"), 1);  // the third plot's first point

    // Neither name ends in the number of plots finished, so neither is advanced and all three
    // plots go into one file, one PG each.
    for (const char* name : {"PLOT.OUT", "CELL005.OUT"}) {
        a.set_text("OUTFILE", name);
        support::write_answer_set("PENDRAFT.ANS", {a});
        EXPECT_EQ(run({}), 0) << text();
        EXPECT_EQ(count_of(out(name), " PG;"), 3) << name;
    }
    EXPECT_FALSE(fs::exists("CELL006.OUT"));
}

TEST_F(Pendraft, ReportSizedPlotsKeepTheirOwnPage) {
    support::write_answer_set("PENDRAFT.ANS", {answers(pendraft::kReportSized)});
    write_scale("PLTMAX.DAT", "0. 100. 0. 50.");
    // The two plots are identical, so each expected line must occur twice. A page or origin
    // carried over wrongly from the first plot to the second would break the counts.
    PlotFileBuilder b;
    b.move(3, 0, 0).move(1, 100, 50).code(7).move(3, 0, 0).move(1, 100, 50).code(9);
    b.write("PLTDATA.DAT");
    EXPECT_EQ(run({}), 0) << text();
    const auto lines = out();
    EXPECT_EQ(count_of(lines, " PS  10211   6715"), 2) << text();
    // Coordinates lose their fraction instead of being rounded: 0.1 x 1016 = 101.6 gives 101, and
    // 1.6 x 1016 = 1625.6 gives 1625.
    EXPECT_EQ(count_of(lines, "PA 101 1625"), 2);    // (0, 0) at (0.1, 1.6) inches
    EXPECT_EQ(count_of(lines, "PA 10261 6705"), 2);  // (100, 50) 10 by 5 inches further
}

TEST_F(Pendraft, MetricScaleAndOffsets) {
    store::Project p = support::grid_project(10, 10, 10);
    p.unit = "METERS";
    // This folder takes the place of the one from the fixture, so the palette and the scale file
    // have to be written again.
    support::ProjectFolder metric(p);
    pendraft_test::write_three_pens();
    write_scale("PLTMAX.DAT", "0. 254. 0. 254.");
    frame::AnswerRecord a = answers(pendraft::kScaled, 1000);
    // XOFF and YOFF count only while IOFFSET is 1. In a metric project they are centimetres, so
    // 2.54 and 5.08 are one and two inches.
    a.set_int("IOFFSET", 1);
    a.set_real("XOFF", 2.54f);
    a.set_real("YOFF", 5.08f);
    support::write_answer_set("PENDRAFT.ANS", {a});
    PlotFileBuilder b;
    b.move(3, 0, 0).move(1, 254, 254).code(9);
    b.write("PLTDATA.DAT");
    EXPECT_EQ(run({}), 0) << text();
    const auto lines = out();
    EXPECT_EQ(count_of(lines, "PA 1016 2032"), 1) << text();  // one and two inches

    // The unit file takes the place of the project's unit.
    support::write_lines("UNITS.TXT", {"FEET  and more"});
    // Only the leading word of the unit file is used. Read as inches, the same offsets give 2.54 x
    // 1016 = 2580.64 and 5.08 x 1016 = 5161.28, both cut to whole steps.
    EXPECT_EQ(run({"TS=UNITS.TXT"}), 0) << text();
    EXPECT_EQ(count_of(out(), "PA 2580 5161"), 1) << text();  // the offsets in inches
}

// The page length a plot 0..ymax high at S 1 gives: K = ymax x 1016 + 10.
float height_for(float k) {
    // Walks up one float at a time and stops at the first value whose K is not below k. Between 32
    // and 64 neighbouring floats differ by 2^-18, about 0.004 in K, so the search can land on k
    // itself. It must start below the answer: 35.5 gives K = 36078.
    float y = 35.5f;
    while (y * 1016.0f + 10.0f < k) y = std::nextafter(y, 40.0f);
    return y;
}

TEST_F(Pendraft, ClipCheckAgainstTheRoll) {
    // The two heights lie on either side of the limit: a page of exactly 36175 still fits, and
    // half a step more is clipped.
    const float exact = height_for(36175.0f), over = height_for(36175.5f);
    // Confirms that the search hit both values exactly. Otherwise the runs below would test some
    // point near the limit instead of the limit.
    ASSERT_EQ(exact * 1016.0f + 10.0f, 36175.0f);
    ASSERT_EQ(over * 1016.0f + 10.0f, 36175.5f);
    // At scale 1 the extents in the scale file are already inches on paper, so the ymax written
    // below is the height being tested.
    support::write_answer_set("PENDRAFT.ANS", {answers(pendraft::kScaled, 1)});
    plots(1).write("PLTDATA.DAT");
    char buf[64];
    // Nine significant digits are enough to carry a float through text and back unchanged. Fewer
    // could move the height across the limit.
    std::snprintf(buf, sizeof buf, "0. 1. 0. %.9g", static_cast<double>(exact));
    write_scale("PLTMAX.DAT", buf);
    EXPECT_EQ(run({}), 0) << text();
    EXPECT_FALSE(boxes.script().contains("clipped")) << text();

    std::snprintf(buf, sizeof buf, "0. 1. 0. %.9g", static_cast<double>(over));
    write_scale("PLTMAX.DAT", buf);
    EXPECT_EQ(run({}), 0) << text();
    EXPECT_TRUE(boxes.script().contains("box \"Plot Info\" OK information default 1: "
                                        "ERROR: Your plot will be clipped at the top. -> 1"))
        << text();
    EXPECT_EQ(count_of(out(), " PG;"), 1);  // written all the same
    // Rotated, the length is compared: 1017 x 1016 + 1 is well inside.
    boxes.script().clear();
    EXPECT_EQ(run({"R"}), 0) << text();
    EXPECT_FALSE(boxes.script().contains("clipped")) << text();

    boxes.script().clear();
    // The interactive run uses a different box, which also names the two sizes. Both read 36175
    // because the half step is lost in printing, though the comparison itself saw it.
    EXPECT_EQ(run({"IX=1"}, "button 1\n"), 0) << text();
    EXPECT_TRUE(boxes.script().contains("box \"Strativa Error\" OK information default 1: ERROR: Your plot "
                                        "will be clipped at the top. Plot length:      36175 Plotter Size:      "
                                        "36175 -> 1"))
        << text();
}

TEST_F(Pendraft, ScreenPerPlotSkipAndAnswersOfTheFirstScreen) {
    // No answer set is written here, so the first screen starts from defaults and the script has
    // to supply both scale and palette.
    plots(3).write("PLTDATA.DAT");
    support::write_lines("HP750C.OUT", {"older output"});
    // Plot 1 at 1 : 50 with the palette of the folder; Skip Plot on plot 2;
    // plot 3 with a scale typed on its screen that is not saved.
    EXPECT_EQ(run({"IX="}, "field 1018 50\nfield 1021 PENS.PAL\nbutton 1\n"
                           "button 1022\n"
                           "field 1018 25\nbutton 1\n"),
              0)
        << text();
    // One screen per plot, the skipped one included. The title carries a plot number from the
    // second plot on.
    EXPECT_EQ(boxes.script().count("show 101 modeless"), 3) << text();
    EXPECT_TRUE(boxes.script().contains("show 101 modeless \"Plot PLTDATA.DAT to HP750C\"")) << text();
    EXPECT_TRUE(boxes.script().contains("show 101 modeless \"Plot PLTDATA.DAT to HP750C, plot #002\"")) << text();
    EXPECT_TRUE(boxes.script().contains("show 101 modeless \"Plot PLTDATA.DAT to HP750C, plot #003\"")) << text();
    EXPECT_TRUE(boxes.script().contains("box \"Plot Complete\" OK information default 1: HP750 Plot to HP750C.OUT "
                                        "is complete. -> 1"))
        << text();
    EXPECT_TRUE(boxes.script().contains("window 0,0 786x492 flags 3")) << text();
    const auto lines = out();
    // The skipped plot leaves no page behind, and the older output is replaced.
    EXPECT_EQ(count_of(lines, " PG;"), 2);
    // At 1 : 50 the plot is 40 by 20 inches: 40 x 1016 + 1 = 40641 and 20 x 1016 + 10 = 20330.
    // Half the scale number doubles both measures in inches.
    EXPECT_EQ(count_of(lines, " PS  40641  20330"), 1);  // 1 : 50
    EXPECT_EQ(count_of(lines, " PS  81281  40650"), 1);  // 1 : 25
    EXPECT_EQ(count_of(lines, "PA 0 20"), 1);            // plot 1's (1000, 501), at 50 ft per inch
    // Plot 2 would start 2 / 50 = 0.04 inch up, which is 40.64 steps, so this line would be there
    // had it been drawn.
    EXPECT_EQ(count_of(lines, "PA 0 40"), 0);            // plot 2's (1000, 502) skipped
    const frame::AnswerRecord r = record(1);
    EXPECT_EQ(r.pointer(), 1);
    // The scale of the first screen is kept, not the 25 typed for plot 3.
    EXPECT_EQ(r.get_real("PSCALE"), 50.0f);
    EXPECT_EQ(r.get_text("PALFILE"), fortio::pad("PENS.PAL", 64));
    EXPECT_EQ(r.get_int("RECLEN"), 224);
    EXPECT_EQ(r.get_text("ANSNAME"), fortio::pad("Plot to HP750C.OUT", 64));
    // The file holds exactly one record of RECLEN bytes, so the later screens added none.
    EXPECT_EQ(fs::file_size("PENDRAFT.ANS"), 224u);
}

TEST_F(Pendraft, ScreenRebuildsOnRadioOffsetsAndCloseRequests) {
    plots(1).write("PLTDATA.DAT");
    support::write_answer_set("PENDRAFT.ANS", {answers()});
    // "U": unscaled, the scale blank and off; ticking the offsets and then
    // choosing the scaled plot each build the screen again, as does a
    // close request.
    EXPECT_EQ(run({"IX=1", "U"}, "check 1006 1\nfield 1027 2\nfield 1028 1.5\ncheck 1013 1\nclose\n"
                                  "field 1018 200\nbutton 1\n"),
              0)
        << text();
    // One screen at the start plus three rebuilds. The offsets are typed after the first rebuild,
    // so the values checked below must survive the other two.
    EXPECT_EQ(boxes.script().count("show 101 modeless"), 4) << text();
    const frame::AnswerRecord r = record(1);
    EXPECT_EQ(r.get_int("PLTYPE"), pendraft::kScaled);
    EXPECT_EQ(r.get_int("IOFFSET"), 1);
    EXPECT_EQ(r.get_real("XOFF"), 2.0f);
    EXPECT_EQ(r.get_real("YOFF"), 1.5f);
    EXPECT_EQ(r.get_real("PSCALE"), 200.0f);
    EXPECT_EQ(count_of(out(), " PS  12193   6614"), 1) << text();  // 10 + 2 by 5 + 1.5 inches
}

// The screen's fields as built, looked at on the kit itself.
TEST_F(Pendraft, ScreenFieldsAsBuilt) {
    auto& k = platform::kit();
    // HPSCREEN is called directly here, without the program's start, so the test has to register
    // the dialog template itself.
    k.use_program_dialogs({pendraft::screen_template()});
    const struct {
        std::int32_t type, offsets;
        bool metric;
        bool scale_on;
        const char* scale_text;
        const char* unit;
    } cases[] = {{pendraft::kUnscaled, 0, false, false, "", "Feet/Inch"},
                 {pendraft::kScaled, 1, true, true, "100.", "Meters/Meter"},
                 {7, 0, false, false, "", "Feet/Inch"}};
    for (const auto& c : cases) {
        frame::AnswerRecord r = answers(c.type);
        r.set_int("IOFFSET", c.offsets);
        r.set_real("XOFF", 2.5f);
        platform::Dialog seen;
        std::string error;
        // The dialog is unloaded when the screen ends: take it at its help box.
        ASSERT_TRUE(boxes.script().load_script("button 1025\nbutton 1\n", error));
        // The help button opens a box while the screen is still loaded. This answer copies the
        // dialog at that moment and closes the box; the second scripted button then ends the
        // screen.
        boxes.script().answer([&](platform::Dialog&) {
            seen = *k.dialog(pendraft::kScreen);
            return platform::kOK;
        });
        EXPECT_EQ(pendraft::HPSCREEN("T", r, c.metric), pendraft::ScreenEnd::ok);
        // A type out of range, such as 7, is shown as type 3 and is written back to the record
        // that way.
        const std::int32_t type = std::min<std::int32_t>(c.type, 3);
        // Controls 1013 to 1015 are the radio buttons of types 1 to 3, and exactly one of them may
        // be set.
        for (int t = 1; t <= 3; ++t) EXPECT_EQ(seen.control(1012 + t)->checked, t == type) << c.type;
        EXPECT_EQ(seen.control(1018)->enabled, c.scale_on);
        // The record holds a scale of 100 in each case, but the field stays blank while it is
        // disabled. The offset fields behave the same way: 2.50 appears only with the offsets on.
        EXPECT_EQ(fortio::trim(seen.control(1018)->text), c.scale_text);
        EXPECT_EQ(seen.control(1026)->text, c.unit);
        EXPECT_EQ(seen.control(1009)->text, c.metric ? "Cm." : "Inches");
        EXPECT_EQ(seen.control(1027)->enabled, c.offsets == 1);
        EXPECT_EQ(fortio::trim(seen.control(1027)->text), c.offsets == 1 ? "2.50" : "");
        EXPECT_EQ(r.get_int("PLTYPE"), type);
    }
}

TEST_F(Pendraft, HelpIsAboutTheFocusedField) {
    plots(1).write("PLTDATA.DAT");
    support::write_answer_set("PENDRAFT.ANS", {answers()});
    const struct {
        int field;
        const char* begins;
    } cases[] = {
        {1002, "The description of the answer set will be stored along\r with"},
        {1006, "Select this check box to add an offset in the X and/or Y\rdirection"},
        {1012, "Normally, plots are oriented with the X axis along the roll\r"},
        {1013, "Select the scale at which you wish to plot this file.  \"Scaled\rPlot\""},
        {1014, "Select the scale at which you wish to plot this file."},
        {1015, "Select the scale at which you wish to plot this file."},
        {1016, "Enter the name of the file that will contain the HP750 plot\r"},
        {1018, "Enter the scale at which you wish to plot this file.  For English\r"},
        {1021, "Enter the name of the color palette control file to use when\r"},
        {1027, "Enter the offset to add to your plot (in inches) in the X\rdirection."},
        {1028, "Enter the offset to add to your plot (in inches) in the Y\rdirection."},
        {1001, "Enter the offset to add to your plot (in inches) in the Y\rdirection."},  // a label: the last
    };
    // The focus has to be set before each press of the help button, since the help text follows
    // the focused field and not the button.
    std::string script = "button 1025\n";  // nothing shown yet: empty
    for (const auto& c : cases) script += "focus " + std::to_string(c.field) + "\nbutton 1025\n";
    EXPECT_EQ(run({"IX=1"}, script + "button 1\n"), 0) << text();
    const std::string box = "box \"Strativa Help\" OK information default 1: ";
    const auto& lines = boxes.script().transcript();
    std::vector<std::string> helps;
    // Cuts the message out between the box heading and the " -> " that introduces the answer,
    // leaving only the help text.
    for (const auto& l : lines)
        if (l.starts_with(box)) helps.push_back(l.substr(box.size(), l.find(" -> ") - box.size()));
    // The checks below index the list, so a missing box must stop the test here. The extra entry
    // is the empty help from before any field had the focus, which shifts the cases by one:
    // helps[5] belongs to field 1014 and helps[7] to 1016.
    ASSERT_EQ(helps.size(), std::size(cases) + 1) << text();
    EXPECT_EQ(helps[0], "");
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(helps[i + 1].starts_with(cases[i].begins)) << cases[i].field << ": " << helps[i + 1];
    EXPECT_TRUE(helps[5].ends_with("onto an 8.5 by 11.0 inch area."));
    EXPECT_TRUE(helps[7].ends_with("through CELL002.OUT, CELL003.OUT, etc."));
}

TEST_F(Pendraft, ChoosersAndOverLongPaths) {
    plots(1).write("PLTDATA.DAT");
    support::write_answer_set("PENDRAFT.ANS", {answers()});
    const std::string here = (fs::current_path() / "pens.pal").string();
    const std::string long_path = "/" + std::string(70, 'p') + "/OUT.OUT";
    // A saveas or openas line sets the reply for the next chooser, so it stands before the button
    // that uses it. The first press of 1023 has no reply and counts as cancel, the second gets the
    // overlong path and the third FIRST.OUT.
    EXPECT_EQ(run({"IX=1"}, "button 1023\nsaveas " + long_path + "\nbutton 1023\nsaveas FIRST.OUT\nbutton 1023\n"
                                "openas " + here + "\nbutton 1024\nfield 1016 " + long_path + "\nbutton 1\n"),
              0)
        << text();
    EXPECT_TRUE(boxes.script().contains("save \"Select name of Output File\" HP750C.OUT -> cancel filter Plot "
                                        "Output Files (*.OUT)|*.out|All Files|*.*|"))
        << text();
    EXPECT_TRUE(boxes.script().contains("open \"Select new Palette File\" PENS.PAL -> " + here +
                                        " filter QX Palette File (*.PAL)|*.PAL|All Files|*.*|"))
        << text();
    // The overlong path is refused twice, once from the chooser and once when typed into the
    // field.
    EXPECT_EQ(boxes.script().count("ERROR: The file name is longer than 64 characters:\r" + long_path), 2)
        << text();
    const frame::AnswerRecord r = record(1);
    // The refused name does not displace the last good one, and the plot goes to FIRST.OUT. The
    // palette path into the run's own folder ends up as the bare name PENS.PAL.
    EXPECT_EQ(r.get_text("OUTFILE"), fortio::pad("FIRST.OUT", 64));
    EXPECT_EQ(r.get_text("PALFILE"), fortio::pad("PENS.PAL", 64));
    EXPECT_EQ(count_of(out("FIRST.OUT"), " PG;"), 1);
}

TEST_F(Pendraft, QuitAndFailuresWriteNothingAndFail) {
    plots(1).write("PLTDATA.DAT");
    support::write_lines("HP750C.OUT", {"older output"});
    // The old contents are kept so that each failure can be shown to leave the output file
    // untouched, not merely present.
    const std::string older = fortio::read_all_text("HP750C.OUT");
    auto complete = [&] { return boxes.script().contains("Plot Complete"); };

    // Quit in the answer-set choice.
    support::write_answer_set("PENDRAFT.ANS", {answers()});
    boxes.script().answer([](platform::Dialog&) { return platform::kCancel; });
    EXPECT_NE(run({"IX=1"}), 0) << text();
    EXPECT_FALSE(complete()) << text();
    EXPECT_EQ(fortio::read_all_text("HP750C.OUT"), older);

    // No answer set in an unattended run.
    fs::remove("PENDRAFT.ANS");
    boxes.script().clear();
    // An unattended run cannot ask for answers, so a missing PENDRAFT.ANS ends it with a failure.
    EXPECT_NE(run({}), 0);
    EXPECT_EQ(boxes.script().count("box \"Strativa Error\" OK information default 1: Error: Could not open "
                                   "PENDRAFT.ANS -> 1"),
              1)
        << text();

    // Each case damages one input of an otherwise complete folder and names the text the user must
    // see. A missing scale file gives a beep and a box when interactive, but a note when
    // unattended.
    const struct {
        const char* what;
        std::function<void()> spoil;
        std::vector<std::string> args;
        std::string shown;
    } cases[] = {
        {"no scale file", [] { fs::remove("PLTMAX.DAT"); }, {"IX=1"},
         "beep\nbox \"Plot Error\" OK information default 1: Error reading scale file.  No plot created -> 1"},
        {"bad scale file", [] { support::write_lines("PLTMAX.DAT", {"1000. x"}); }, {"IX=1"},
         "box \"Plot Error\" OK information default 1: Error reading scale file.  No plot created -> 1"},
        {"scale file unattended", [] { fs::remove("PLTMAX.DAT"); }, {}, "note Error reading scale file."},
        {"unit file", [] { support::write_lines("UNITS.TXT", {}); }, {"TS=UNITS.TXT"},
         "box \"Strativa Error\" OK information default 1: Error: Could not read the length unit from UNITS.TXT"},
        {"title block", [] {
             // The allowance line is left out so that the title block answers are needed. With
             // "0." in the scale file the damaged TITBLOCK.ANS would not bring the run down.
             write_scale("PLTMAX.DAT", "1000. 3000. 500. 1500.", "");
             support::write_lines("TITBLOCK.ANS", {"short"});
         },
         {}, "Error: Could not read the title block answers of TITBLOCK.ANS"},
        {"answer record", [] {
             // The file says record 5 is the current one but holds a single record.
             support::write_answer_set("PENDRAFT.ANS", {answers()}, 5);
         },
         {}, "Error: Could not read answer set 5 of PENDRAFT.ANS"},
        {"no plot file", [] { fs::remove("PLTDATA.DAT"); }, {}, "note ERROR: Plot file PLTDATA.DAT does not exist"},
        {"long output name", [] {}, {"OF=" + std::string(65, 'O')}, "Error: The name is too long: OOOO"},
    };
    for (const auto& c : cases) {
        // All inputs are restored before each case, and TITBLOCK.ANS is removed, so the damage of
        // one case cannot cause the failure of the next.
        support::write_answer_set("PENDRAFT.ANS", {answers()});
        write_scale("PLTMAX.DAT", "1000. 3000. 500. 1500.");
        plots(1).write("PLTDATA.DAT");
        fs::remove("TITBLOCK.ANS");
        c.spoil();
        // The cases share several messages, so a leftover from the case before could satisfy the
        // search below.
        boxes.script().clear();
        const bool interactive = !c.args.empty() && c.args[0] == "IX=1";
        EXPECT_NE(run(c.args, interactive ? "button 1\n" : ""), 0) << c.what;
        EXPECT_NE(text().find(c.shown), std::string::npos) << c.what << "\n" << text();
        EXPECT_FALSE(complete()) << c.what;
        EXPECT_EQ(fortio::read_all_text("HP750C.OUT"), older) << c.what;
    }

    // A plot file that cannot be read to its end: the box after a beep,
    // the output as written so far, no completion.
    support::write_answer_set("PENDRAFT.ANS", {answers()});
    // The first move is complete and the third line is not a valid code, so the failure comes
    // after output has begun. Unlike the cases above, this one does replace the older output.
    support::write_lines("PLTDATA.DAT", {"3", "1000,501", "x"});
    boxes.script().clear();
    EXPECT_NE(run({"IX=1"}, "button 1\n"), 0);
    EXPECT_NE(text().find("beep\nbox \"Plot Error\" OK information default 1: Error reading plot file.  No plot "
                          "created -> 1"),
              std::string::npos)
        << text();
    EXPECT_FALSE(complete());
    // The point read before the bad line is in the file: y = 501 gives 0.01 inch, written as 10.
    EXPECT_EQ(count_of(out(), "PA 0 10"), 1);
}

// With neither a display nor a terminal nobody can answer the screen: the
// run ends as Quit, with nothing written.
TEST(PendraftProcess, NobodyToAnswerEndsAsQuit) {
    support::ProjectFolder folder(support::grid_project(10, 10, 10));
    plots(1).write("PLTDATA.DAT");
    write_scale("PLTMAX.DAT", "1000. 3000. 500. 1500.");
    support::write_answer_set("PENDRAFT.ANS", {answers()});
    support::write_lines("HP750C.OUT", {"older output"});
    ::unsetenv("DISPLAY");
    // Runs the built program as a separate process, without the recorder, so what would have been
    // a box has to be looked for on the error stream.
    auto r = support::run_process(support::bin("pendraft"), {"IX=1"}, folder.path());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Plot PLTDATA.DAT to HP750C: Cancel"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Quit, no plot created"), std::string::npos) << r.err;
    // Quit must leave the older output as it was, to the byte.
    EXPECT_EQ(fortio::read_all_text("HP750C.OUT"), "older output\n");

    // Unattended, the same folder: the plot is written, exit status 0.
    r = support::run_process(support::bin("pendraft"), {}, folder.path());
    // The same folder now succeeds, which shows that the failure above came from the missing user
    // and not from the files.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count_of(pendraft_test::lines_of("HP750C.OUT"), " PG;"), 1);
}

// On a terminal the screen is a page: a field set by number comes as a
// change of that field, which keeps the focus; ticking the offsets builds
// the page again with the offset fields open.
TEST(PendraftProcess, PageFilledInOnATerminal) {
    support::ProjectFolder folder(support::grid_project(10, 10, 10));
    plots(1).write("PLTDATA.DAT");
    write_scale("PLTMAX.DAT", "1000. 3000. 500. 1500.");
    ::unsetenv("DISPLAY");
    // Each pair is a text to wait for and the keys sent once it appears, so the order matters. The
    // "h" after ticking 1006 brings the help on offsets, which shows that the focus stayed on that
    // field. The empty lines dismiss boxes, and "o" accepts the page.
    auto r = support::run_on_terminal(support::bin("pendraft"), {"IX=1"}, folder.path(), 120,
                                      {{"(Enter = OK):", "1018 50\n"},
                                       {"1018 <50>", "1006 1\n"},
                                       {"1006 [x]", "h\n"},
                                       {"The offsets are specified in inches.", "\n"},
                                       {"1027 <0.>", "1027 1.5\n"},
                                       {"1027 <1.5>", "o\n"},
                                       {"Color Pallette file specified does not exist", "\n"},
                                       {"HP750 Plot to HP750C.OUT is complete.", "\n"}});
    if (r.no_terminal) GTEST_SKIP() << "no pseudo-terminal";
    // The timeout is checked first, since a run that hung would make the remaining checks
    // misleading.
    ASSERT_FALSE(r.timed_out) << r.screen;
    EXPECT_EQ(r.status, 0) << r.screen;
    // At 1 : 50 the plot is 40 inches long and the offset adds 1.5: 41.5 x 1016 + 1 = 42165. The
    // width has no offset and stays 20 x 1016 + 10 = 20330.
    EXPECT_EQ(count_of(pendraft_test::lines_of("HP750C.OUT"), " PS  42165  20330"), 1) << r.screen;
    // What was typed on the terminal page must reach the stored answers just as it does from the
    // scripted screen.
    const frame::AnswerRecord a = support::read_answer_record("PENDRAFT.ANS", pendraft::pendraft_answers(), 1);
    EXPECT_EQ(a.get_real("PSCALE"), 50.0f);
    EXPECT_EQ(a.get_int("IOFFSET"), 1);
    EXPECT_EQ(a.get_real("XOFF"), 1.5f);
}

}  // namespace
