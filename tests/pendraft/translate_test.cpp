// Plot commands into HP-GL/2: golden outputs of the main codes, the move
// memory across pen changes, texts and symbols, rectangles and polygons,
// the ends of a plot, and the boxes of bad input.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "support/golden.hpp"
#include "support/scratch_dir.hpp"
#include "pendraft_test_util.hpp"

namespace {

using pendraft::PlotEnd;
using pendraft_test::Page;
using support::PlotFileBuilder;

// Builds small plots in memory, has them translated into HP-GL/2 and checks the result as golden
// files, as single output lines or as the boxes that bad input raises. Each test starts with its
// own scratch directory, a new scripted backend that records the boxes, and a palette of three
// pens. A test fills a PlotFileBuilder and hands it to pendraft_test::translate, which writes the
// plot file, runs its plots and closes the output; only then is the output read back. Coordinates
// are scaled, shifted by an offset in inches and written at 1016 units to the inch.
class PlotterTranslate : public ::testing::Test {
protected:
    void SetUp() override {
        auto b = std::make_unique<platform::ScriptedBackend>();
        // The pointer is taken before the move below, since the kit owns the backend from then on;
        // kit_ only looks at it.
        kit_ = b.get();
        platform::kit().set_backend(std::move(b));
        // The default Page names PENS.PAL, so the palette has to exist before the first translate.
        // dir_ is a member and so is set up before SetUp runs.
        pendraft_test::write_three_pens();
    }
    // Replacing the backend gives up the scripted one, so kit_ must not be used after this.
    void TearDown() override { platform::kit().set_backend(platform::make_unattended_backend()); }

    support::ScratchDir dir_;
    platform::ScriptedBackend* kit_ = nullptr;
};

// One row of the golden table: plot fills the builder, page places the drawing, and ends lists how
// each plot in the file must stop, in file order. Two rows may share a golden file when different
// input must give the same output.
struct GoldenCase {
    const char* golden;
    std::function<void(PlotFileBuilder&)> plot;
    Page page;
    std::vector<PlotEnd> ends;
};

// The scale applies to world coordinates, the offsets are inches added after it: with 0.1 and 0.5,
// world x 10 becomes 10 * 0.1 + 0.5 = 1.5 inches, or 1524 units.
Page scaled(float s, float x0, float y0) {
    Page p;
    p.where = {s, x0, y0};
    return p;
}

// Keeps the unscaled default placement and changes only the sheet, so the start block goldens
// differ by rotation and by which side is longer.
Page page_of(int rotation, float length, float width) {
    Page p;
    p.rotation = rotation;
    p.length = length;
    p.width = width;
    return p;
}

// The usual ending: a single plot closed by code 9. A file with code 7 in it needs one next_plot
// entry for each plot before the last.
const std::vector<PlotEnd> kToEnd{PlotEnd::end_of_file};

const std::vector<GoldenCase>& golden_cases() {
    // Built on the first call, when kToEnd above already holds its value, and kept for the whole
    // run, so the returned reference stays valid.
    static const std::vector<GoldenCase> cases{
        // PU, PA 508 508, PD, PA 1524 508, then PU before PA 0 0 as the
        // memory says down.
        {"first_plot.OUT", [](PlotFileBuilder& b) { b.move(3, 0, 0).move(1, 10, 0).code(9); },
         scaled(0.1f, 0.5f, 0.5f), kToEnd},
        {"pd_once.OUT", [](PlotFileBuilder& b) { b.move(1, 0, 0).move(2, 1, 0).move(2, 1, 1).code(9); }, {}, kToEnd},
        // The pen change lifts the pen: the next code 2 writes its PD again.
        {"pen_change.OUT",
         [](PlotFileBuilder& b) { b.pen(1).move(3, 1, 1).move(1, 3, 1).pen(2).move(2, 3, 3).move(2, 1, 3).code(9); },
         {}, kToEnd},
        // Plot angle 90 is along +x, 0 along +y, 45 halfway; 0.15 inch high.
        {"text_angles.OUT",
         [](PlotFileBuilder& b) {
             // The height is given once and holds for all three texts; only position and angle
             // change between them.
             b.pen(1).code(28).line("0.15").text(4, 1, 1, 90, "EAST").text(4, 1, 2, 0, "NORTH").text(4, 1, 3, 45, "HALF");
             b.code(9);
         },
         {}, kToEnd},
        {"text_100.OUT", [](PlotFileBuilder& b) { b.pen(1).text(4, 1, 1, 90, std::string(100, 'W')).code(9); }, {},
         kToEnd},
        {"symbol.OUT", [](PlotFileBuilder& b) { b.pen(1).move(5, 2, 2).line("0.2").line("3").code(9); }, {}, kToEnd},
        {"rectangle.OUT", [](PlotFileBuilder& b) { b.pen(3).code(15).point(1, 2).point(3, 4).code(9); }, {}, kToEnd},
        {"polygon_one.OUT", [](PlotFileBuilder& b) { b.code(16).line("1").point(1, 1).code(9); }, {}, kToEnd},
        {"polygon.OUT",
         [](PlotFileBuilder& b) { b.pen(1).code(16).line("3").point(1, 1).point(4, 1).point(2, 3).code(9); }, {},
         kToEnd},
        // Code 10 is passed over: the plot is the plain code 3's.
        {"code3.OUT", [](PlotFileBuilder& b) { b.code(10).move(3, 1, 1).code(9); }, {}, kToEnd},
        {"code3.OUT", [](PlotFileBuilder& b) { b.move(3, 1, 1).code(9); }, {}, kToEnd},
        // Code 17 ends the run in the middle of the plot: no end block.
        {"code17.OUT", [](PlotFileBuilder& b) { b.move(1, 0, 0).move(2, 1, 1).code(17).move(2, 2, 2); }, {},
         {PlotEnd::end_of_run}},
        // Two plots in one output; the second selects its pen again.
        {"two_plots.OUT",
         [](PlotFileBuilder& b) { b.pen(2).move(3, 1, 1).move(1, 2, 2).code(7).pen(2).move(3, 2, 1).move(1, 1, 2).code(9); },
         {}, {PlotEnd::next_plot, PlotEnd::end_of_file}},
        {"start_normal_long.OUT", [](PlotFileBuilder& b) { b.code(9); }, page_of(pendraft::kNormal, 20321, 10170),
         kToEnd},
        {"start_normal_wide.OUT", [](PlotFileBuilder& b) { b.code(9); }, page_of(pendraft::kNormal, 10170, 20321),
         kToEnd},
        {"start_rotated_long.OUT", [](PlotFileBuilder& b) { b.code(9); }, page_of(pendraft::kRotated, 20321.9f, 10170),
         kToEnd},
        {"start_rotated_wide.OUT", [](PlotFileBuilder& b) { b.code(9); }, page_of(pendraft::kRotated, 10170, 20321),
         kToEnd},
    };
    return cases;
}

TEST_F(PlotterTranslate, GoldenOutputs) {
    // The cases share one output name. That works because translate makes a new Translation for
    // each call, and the first plot of a run replaces the file instead of adding to it.
    for (const GoldenCase& c : golden_cases()) {
        SCOPED_TRACE(c.golden);
        PlotFileBuilder b;
        c.plot(b);
        EXPECT_EQ(pendraft_test::translate(b, "OUT.OUT", c.page), c.ends);
        support::expect_golden("OUT.OUT", "pendraft", c.golden);
    }
    // The transcript is not cleared between cases, so a box raised by any of them fails here.
    EXPECT_EQ(kit_->transcript().size(), 0u) << kit_->text();
}

TEST_F(PlotterTranslate, FirstPlotLines) {
    // The golden's drawing, spelled out.
    PlotFileBuilder b;
    // With scale 0.1 and offsets of 0.5 inch, (0, 0) lands on 0.5 * 1016 = 508 in both axes, and
    // (10, 0) on x = 1.5 * 1016 = 1524 with y still 508.
    b.move(3, 0, 0).move(1, 10, 0).code(9);
    pendraft_test::translate(b, "HP750C.OUT", scaled(0.1f, 0.5f, 0.5f));
    // The last six lines come from code 9: the pen is lifted and sent to the origin, then the end
    // block lifts it and goes there again in fixed columns, puts the pen away and ends the page.
    EXPECT_EQ(pendraft_test::drawing_of("HP750C.OUT"),
              (std::vector<std::string>{"PU", "PA 508 508", "PD", "PA 1524 508", "PU", "PA 0 0", "PU",
                                        "PA     0      0", "SP0", " PG;"}));
}

// Plot angles run clockwise from +y, so the DI pair follows the sine and cosine of the angle. The
// quarter turns, and 450 as a full turn more than 90, must give clean ones and zeros. The slanted
// angles use 5 for the smaller part, and at 89.9999, where the ratio of the two runs into the
// hundred thousands, the larger part is expected to stop at 127.9.
TEST_F(PlotterTranslate, TextDirectionsAndSize) {
    struct Case {
        float angle;
        const char* direction;
    };
    const Case cases[] = {
        {90, "DI 1.0000 0.0000"},  {0, "DI 0.0000 1.0000"},   {45, "DI 5.0000 5.0000"},
        {-90, "DI -1.0000 0.0000"}, {180, "DI 0.0000 -1.0000"}, {89.9999f, "DI 127.9000 5.0000"},
        {135, "DI 5.0000 -5.0000"}, {450, "DI 1.0000 0.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        PlotFileBuilder b;
        b.code(28).line("0.15").text(4, 0, 0, c.angle, "T").code(9);
        pendraft_test::translate(b, "T.OUT");
        const auto d = pendraft_test::drawing_of("T.OUT");
        ASSERT_GE(d.size(), 4u);
        EXPECT_EQ(d[2], std::string("SI 0.2177 0.3810;LO1;") + c.direction);
        // The label ends with the character 3, which closes LB; without it the plotter would go on
        // printing the commands that follow as text.
        EXPECT_EQ(d[3], "LBT\x03");
    }
}

TEST_F(PlotterTranslate, TextHeightCarriesOverAndSymbolsKeepIt) {
    // Code 8 takes world units, code 28 inches; a symbol's size is its own
    // and leaves the text height alone; the height lives for the run.
    pendraft::Translation run;
    PlotFileBuilder b;
    // At scale 0.5 the height 0.3 becomes 0.15 inch and the symbol size 1 becomes 0.5 inch. The
    // symbol stands between the height and text B on purpose, to show that B is not drawn at the
    // symbol's size.
    b.text(4, 0, 0, 90, "A").code(8).line("0.3").move(5, 0, 0).line("1").line("0").text(4, 0, 0, 90, "B");
    b.code(7).text(4, 0, 0, 90, "C").code(9);
    pendraft_test::translate(b, "H.OUT", scaled(0.5f, 0, 0), &run);
    std::vector<std::string> si;
    for (const auto& l : pendraft_test::lines_of("H.OUT"))
        if (l.starts_with("SI")) si.push_back(l);
    // In order: A at the starting height of 0.1 inch (0.2540 cm), the symbol at 0.5 inch (1.2700
    // cm) with its own LO5, then B and, in the next plot, C, both at 0.15 inch (0.3810 cm).
    EXPECT_EQ(si, (std::vector<std::string>{"SI 0.1451 0.2540;LO1;DI 1.0000 0.0000",
                                            "SI 0.7257 1.2700;LO5;DI 1.0000 0.0000",
                                            "SI 0.2177 0.3810;LO1;DI 1.0000 0.0000",
                                            "SI 0.2177 0.3810;LO1;DI 1.0000 0.0000"}));
    EXPECT_FLOAT_EQ(run.height(), 0.15f);
}

TEST_F(PlotterTranslate, MoveMemoryAfterLinesOutsideTheMoves) {
    // Whatever lifted the pen outside the moves, the next pen-down move
    // writes its PD; a pen-up move after it writes no extra PU.
    struct Case {
        const char* what;
        std::function<void(PlotFileBuilder&)> between;
    };
    const Case cases[] = {
        {"pen change", [](PlotFileBuilder& b) { b.pen(2); }},
        {"rectangle", [](PlotFileBuilder& b) { b.code(15).point(5, 5).point(6, 6); }},
        {"polygon", [](PlotFileBuilder& b) { b.code(16).line("2").point(5, 5).point(6, 6); }},
    };
    // Each case is run twice, once between pen-down moves and once between pen-up moves, because a
    // wrong memory shows differently: a missing PD in the first, a needless PU in the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlotFileBuilder down;
        down.move(1, 0, 0);
        c.between(down);
        down.move(2, 1, 1).code(9);
        pendraft_test::translate(down, "D.OUT");
        const auto d = pendraft_test::drawing_of("D.OUT");
        // ... PD, PA 1016 1016, then code 9's PU, PA 0 0 and the end block.
        ASSERT_GE(d.size(), 8u);
        // Counted from the end, as the lines that a pen change, rectangle or polygon writes differ
        // in number. Code 9 adds six lines after a pen-down move, so the move is at size - 7 and
        // its PD at size - 8.
        EXPECT_EQ(d[d.size() - 8], "PD");
        EXPECT_EQ(d[d.size() - 7], "PA 1016 1016");

        PlotFileBuilder up;
        up.move(3, 0, 0);
        c.between(up);
        up.move(3, 1, 1).code(9);
        pendraft_test::translate(up, "U.OUT");
        const auto u = pendraft_test::drawing_of("U.OUT");
        // ... PA 1016 1016, PA 0 0 and the end block.
        ASSERT_GE(u.size(), 7u);
        // With the pen already up, code 9 writes no PU before its PA 0 0 and adds five lines
        // instead of six, which puts the move at size - 6.
        EXPECT_EQ(u[u.size() - 6], "PA 1016 1016");
        EXPECT_NE(u[u.size() - 7], "PU");
    }
}

TEST_F(PlotterTranslate, OffsetsAndInchCommands) {
    // World offsets scale, inch positions and offsets do not; 21 to 33
    // set, keep and lift the pen as 1 to 3.
    PlotFileBuilder b;
    // Scale 0.1 and an x offset of 1 inch: (10, 10) is 2 by 1 inch, or 2032 1016, and the world
    // offset of 10 adds 1 inch, giving 3048. Code 21 at (1, 1) is not scaled but still gets the x
    // offset, so it returns to 2032 1016; code 32 then adds half an inch, 508 units, with the pen
    // still down.
    b.move(3, 10, 10).move(11, 10, 0).move(21, 1, 1).move(32, 0.5, 0).move(33, 0, 0.5).move(13, -10, 0);
    b.move(31, 1, 0).move(22, 0, 0).code(9);
    pendraft_test::translate(b, "O.OUT", scaled(0.1f, 1, 0));
    const auto d = pendraft_test::drawing_of("O.OUT");
    // PU and PD appear only where the pen changes state: codes 21, 32 and 22 follow a lowered pen
    // and 13 a lifted one, so none of them writes either.
    EXPECT_EQ(d, (std::vector<std::string>{"PU", "PA 2032 1016", "PD", "PA 3048 1016", "PA 2032 1016",
                                           "PA 2540 1016", "PU", "PA 2540 1524", "PA 1524 1524", "PD",
                                           "PA 2540 1524", "PA 1016 0", "PU", "PA 0 0", "PU", "PA     0      0",
                                           "SP0", " PG;"}));
}

TEST_F(PlotterTranslate, WideNumbersAreWrittenInFull) {
    // Seven-digit plotter units and an SI number past nine columns.
    PlotFileBuilder b;
    // 1000 inches * 1016 = 1016000 takes seven digits, and a height of 5000 inches is 12700 cm.
    b.move(3, 1000, -200).code(15).point(1000, 0).point(1001, 1).code(28).line("5000").text(4, 0, 0, 90, "X").code(9);
    pendraft_test::translate(b, "W.OUT");
    const auto d = pendraft_test::drawing_of("W.OUT");
    ASSERT_GE(d.size(), 6u);
    // A seven-digit number leaves no blank after PA, PU;PA or RA. The digits must all be there, as
    // a cut number would draw in the wrong place.
    EXPECT_EQ(d[1], "PA1016000 -203200");
    EXPECT_EQ(d[2], "PU;PA1016000      0");
    EXPECT_EQ(d[3], "RA1017016   1016");
    EXPECT_EQ(d[5], "SI7257.1426 12700.0000;LO1;DI 1.0000 0.0000");
}

TEST_F(PlotterTranslate, CodesWithoutDrawing) {
    // Codes 35-42 are read with their values and draw nothing; 43 draws as
    // 5 and 44 as 4.
    PlotFileBuilder b;
    // Each value must be taken by the code it belongs to: a line left unread would be the next
    // code and would end the plot early or draw something. The corners call gives the record of
    // code 39.
    b.code(35).code(36).code(37).code(38).corners(1, 2, 3, 4, 5, 6).code(40).code(41).line("120.5");
    b.code(42).line("2.5,0");
    b.move(43, 2, 2).line("0.2").line("3").text(44, 1, 1, 90, "LABEL").code(9);
    PlotFileBuilder same;
    same.move(5, 2, 2).line("0.2").line("3").text(4, 1, 1, 90, "LABEL").code(9);
    EXPECT_EQ(pendraft_test::translate(b, "A.OUT"), kToEnd);
    pendraft_test::translate(same, "B.OUT");
    // The whole files are compared, start and end blocks included, so the codes that draw nothing
    // may not leave even an empty line behind.
    EXPECT_EQ(fortio::read_all_text("A.OUT"), fortio::read_all_text("B.OUT"));
}

TEST_F(PlotterTranslate, SkippedPlotWritesNothing) {
    // The second plot is read through and written nowhere; its code 7
    // still forgets the pen, so the third plot selects pen 2 again.
    PlotFileBuilder b;
    // Plot 2 changes to pen 3 and writes a text, so any output that slips through can be told
    // apart from plots 1 and 3, which use only pen 2.
    b.pen(2).move(1, 1, 1).code(7).pen(3).move(1, 2, 2).text(4, 0, 0, 90, "SKIP").code(7);
    b.pen(2).move(1, 3, 3).code(9);
    Page page;
    // translate also leaves out HPINIT for a skipped plot, so no start block is written for it
    // either.
    page.skipped = {2};
    EXPECT_EQ(pendraft_test::translate(b, "S.OUT", page),
              (std::vector<PlotEnd>{PlotEnd::next_plot, PlotEnd::next_plot, PlotEnd::end_of_file}));
    int pg = 0, sp2 = 0;
    for (const auto& l : pendraft_test::lines_of("S.OUT")) {
        pg += l == " PG;";
        sp2 += l == "SP2";
        EXPECT_NE(l, "SP3");
        EXPECT_EQ(l.find("SKIP"), std::string::npos);
    }
    // One page end for each of the two drawn plots, and one SP2 for each: had the pen been
    // remembered over code 7, the third plot would not select it and the count would be 1.
    EXPECT_EQ(pg, 2);
    EXPECT_EQ(sp2, 2);
}

TEST_F(PlotterTranslate, OutputReplacedOnceThenAppended) {
    // A file of the same name from before the run; its line must be gone when the first plot is
    // written.
    support::write_lines("OLD.OUT", {"an older plot"});
    PlotFileBuilder b;
    b.move(1, 1, 1).code(7).move(1, 2, 2).code(9);
    pendraft_test::translate(b, "OLD.OUT");
    const auto lines = pendraft_test::lines_of("OLD.OUT");
    // The literal is split because E is a hex digit: in one piece, the escape would take it in as
    // part of the character's number.
    EXPECT_EQ(lines.front(), "\x1b" "E");
    int starts = 0;
    for (const auto& l : lines) starts += l == "\x1b%-1B";
    // One start sequence per plot shows that the second plot was added behind the first and did
    // not replace it.
    EXPECT_EQ(starts, 2);
}

TEST_F(PlotterTranslate, BadCodes) {
    // Below 1 or above 44: the routine's box by the marker file, then the
    // bad-code box; the output written so far stays.
    for (int code : {0, 45}) {
        for (bool hard : {false, true}) {
            SCOPED_TRACE(std::to_string(code) + (hard ? " HARD.TMP" : ""));
            // The file is empty: that it exists is enough to change the routine named in the box
            // from POSTS to POSTP.
            if (hard) support::write_lines("HARD.TMP", {});
            kit_->clear();
            PlotFileBuilder b;
            b.move(1, 1, 1).code(code).move(2, 2, 2).code(9);
            // bad_code ends the run, so neither the move after the code nor code 9 is read.
            EXPECT_EQ(pendraft_test::translate(b, "E.OUT"), (std::vector<PlotEnd>{PlotEnd::bad_code}));
            const std::string where = hard ? "POSTP" : "POSTS";
            EXPECT_EQ(kit_->transcript(),
                      (std::vector<std::string>{
                          "box \"Plot Info\" OK information default 1:  Error in plot file \"PLTDATA.DAT\" in " +
                              where + " -> 1 (default)",
                          "box \"Plot Info\" OK information default 1:  Bad code \"ICODE\"  -> 1 (default)"}));
            // Only the first move is there and no end block follows it, so drawing_of finds no
            // page end and returns all lines to the end of the file.
            const auto d = pendraft_test::drawing_of("E.OUT");
            EXPECT_EQ(d, (std::vector<std::string>{"PD", "PA 1016 1016"}));
            // Taken away so that the next code starts its first round without the marker; when
            // there is no such file, remove just returns false.
            std::filesystem::remove("HARD.TMP");
        }
    }
}

TEST_F(PlotterTranslate, UnreadableInput) {
    struct Case {
        const char* what;
        std::function<void(PlotFileBuilder&)> tail;
        PlotEnd end;
        bool point_box;
    };
    // A coordinate pair that cannot be read, in a move or in a polygon, ends as bad_point with a
    // box. Any other value, or a file that stops too soon, ends as unreadable without one. Codes 4
    // and 5 are written with move where the tail has to leave out or spoil the lines that follow
    // the position.
    const Case cases[] = {
        {"point not a number", [](PlotFileBuilder& b) { b.code(2).line("1,x"); }, PlotEnd::bad_point, true},
        {"point at the end", [](PlotFileBuilder& b) { b.code(2).line("1"); }, PlotEnd::bad_point, true},
        {"polygon point", [](PlotFileBuilder& b) { b.code(16).line("3").point(1, 1).line("y"); }, PlotEnd::bad_point,
         true},
        {"code not a number", [](PlotFileBuilder& b) { b.line("X"); }, PlotEnd::unreadable, false},
        {"no code 9", [](PlotFileBuilder&) {}, PlotEnd::unreadable, false},
        {"pen", [](PlotFileBuilder& b) { b.code(6).line("red"); }, PlotEnd::unreadable, false},
        {"angle", [](PlotFileBuilder& b) { b.move(4, 1, 1).line("east"); }, PlotEnd::unreadable, false},
        {"text at the end", [](PlotFileBuilder& b) { b.move(4, 1, 1).line("90"); }, PlotEnd::unreadable, false},
        {"symbol number", [](PlotFileBuilder& b) { b.move(5, 1, 1).line("1").line("z"); }, PlotEnd::unreadable,
         false},
        {"polygon count", [](PlotFileBuilder& b) { b.code(16).line("n"); }, PlotEnd::unreadable, false},
        {"corner record", [](PlotFileBuilder& b) { b.code(39).line("1,2,3,4,5,q"); }, PlotEnd::unreadable, false},
        {"level", [](PlotFileBuilder& b) { b.code(41).line("z"); }, PlotEnd::unreadable, false},
        {"vertical scale", [](PlotFileBuilder& b) { b.code(42).line("2"); }, PlotEnd::unreadable, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit_->clear();
        PlotFileBuilder b;
        // A good move first, so that there is output which has to survive the failure.
        b.move(1, 1, 1);
        c.tail(b);
        EXPECT_EQ(pendraft_test::translate(b, "R.OUT"), (std::vector<PlotEnd>{c.end}));
        if (c.point_box)
            EXPECT_EQ(kit_->transcript(),
                      (std::vector<std::string>{"box \"Strativa Error\" OK information default 1:  Error in reading "
                                                "plot input file \"PLTDATA.DAT\". -> 1 (default)"}));
        else
            EXPECT_TRUE(kit_->transcript().empty()) << kit_->text();
        const auto d = pendraft_test::drawing_of("R.OUT");
        ASSERT_GE(d.size(), 2u);
        // Just the first two lines are compared, because some cases, such as the text ones, may
        // write more before they fail.
        EXPECT_EQ(std::vector<std::string>(d.begin(), d.begin() + 2), (std::vector<std::string>{"PD", "PA 1016 1016"}));
        // A plot broken off by bad input must not get the end block that code 9 writes.
        EXPECT_EQ(d.back() == " PG;", false);
    }
}

}  // namespace
