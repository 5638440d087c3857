// Plot and scale files: the number rule, the records and the extent.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fortio/channels.hpp"
#include "platform/stop.hpp"
#include "plot/numtext.hpp"
#include "plot/plot.hpp"
#include "plot_test_util.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"

using plottest::lines_of;
using plottest::slurp;

namespace {

struct RuleCase {
    double v;
    const char* text;
};

TEST(NumberRule, Table) {
    const RuleCase cases[] = {
        {0.0, "0."},
        {-0.0, "0."},
        {100.0, "100."},
        {10.0, "10."},            // 4-decimal field, every decimal removed
        {9.9999999, "10."},       // 6-decimal field rounds up to 10.000000
        {10000000.0, "10000000."},  // 2-decimal field
        {9999999.0, "9999999."},
        {10000.0, "10000."},
        {0.5, "0.5"},
        {-3.25, "-3.25"},
        {1234.56789, "1234.5679"},
        {12345.6789, "12345.679"},
        {0.0000004, "0."},
        {0.0000006, "0.000001"},
        {-0.0000004, "0."},       // rounds to zero: no sign
        {-12.5, "-12.5"},
        {1.0 / 128.0, "0.007813"},  // an exact tie rounds away from zero
        {999999999999.99, "999999999999.99"},
    };
    for (const auto& c : cases) EXPECT_EQ(plot::number_text(c.v), c.text) << c.v;
    // 4-byte values are rounded from their own binary value.
    EXPECT_EQ(plot::number_text(1234.56789f), "1234.5679");
    EXPECT_EQ(plot::PLTRSTR(12.5f), "12.5           ");
    EXPECT_EQ(plot::PLTDSTR(-3.25), "-3.25          ");
    EXPECT_EQ(plot::PLTISTR(-39), "-39         ");
}

// Numbers whose digits do not fit the 15-character field are written in E
// notation, which every free-format reader reads back.
TEST(NumberRule, TooWideGoesToENotation) {
    const double cases[] = {1.0e12, -1.0e11, 1.0e30, -1.0e30, 1.2345678901e15, 3.0e300};
    for (double v : cases) {
        const std::string s = plot::number_text(v);
        EXPECT_LE(s.size(), 15u) << s;
        EXPECT_NE(s.find('E'), std::string::npos) << s;
        EXPECT_EQ(s.find('*'), std::string::npos) << s;
        const double back = std::strtod(s.c_str(), nullptr);
        EXPECT_NEAR(back / v, 1.0, 1e-8) << s;
    }
    EXPECT_EQ(plot::number_text(1.0e30), "1.E+30");
    // The float 1e30 of an empty extent reads back as the same float.
    EXPECT_EQ(static_cast<float>(std::strtod(plot::number_text(1.0e30f).c_str(), nullptr)), 1.0e30f);
}

TEST(NumberRule, NotANumberIsAnErrorNotAText) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    plot::Plot p;
    p.PLTOPEN(2, "BAD.PLT");
    EXPECT_THROW(p.PLTXY(2, std::numeric_limits<float>::quiet_NaN(), 1), platform::ProgramStop);
    EXPECT_THROW(p.PLTREAL(2, std::numeric_limits<float>::infinity()), platform::ProgramStop);
    ASSERT_EQ(boxes.errors().size(), 2u);
    EXPECT_NE(boxes.errors()[0].find("not a number"), std::string::npos);
    fortio::channels().close(2);
    EXPECT_EQ(slurp("BAD.PLT"), "");
}

// A drawing of two plots in one file: a square with a text and a number
// label, then a section-like triangle with an upward text.
void demo_drawing(plot::Plot& p) {
    p.PLTOPEN(2, "DEMO.PLT");
    fortio::channels().open_text(3, "DEMO.SCL", fortio::Status::New);
    p.frame_counter = 0;

    plottest::square(p);

    p.PLTNEXT(2);
    p.STRTMAIN(2, 200, 0, 95, 1);
    p.STRTMAIN(2, 300, 0, 180.5f, 2);
    p.PLTSECOR(2, 2.0f, 10);
    p.PLTPEN(2, 3);
    p.PLTMOVE(2, 3, 200, 0);
    p.PLTMOVE(2, 1, 300, 0);
    p.PLTMOVE(2, 2, 250, 80);
    p.PLTMOVE(2, 2, 200, 0);
    p.pltsym(2, 310, 10, 0, 4, "EAST");
    p.STRTMAIN(2, 0, 0, 0, 3);

    p.PLTEND(2);
    p.SCLOUT(3);
    fortio::channels().close(2);
    fortio::channels().close(3);
}

TEST(PlotFile, DemoDrawingMatchesGolden) {
    support::ScratchDir dir;
    plot::Plot p;
    demo_drawing(p);
    EXPECT_TRUE(plottest::same_as_golden("DEMO.PLT", "DEMO.PLT"));
    EXPECT_TRUE(plottest::same_as_golden("DEMO.SCL", "DEMO.SCL"));
    // The scale file covers both plots: the square, the triangle and the
    // upward text, which reaches left of its point by one text height.
    EXPECT_FLOAT_EQ(p.extent.xmin, 0);
    EXPECT_FLOAT_EQ(p.extent.xmax, 310);
    EXPECT_FLOAT_EQ(p.extent.ymin, 0);
    EXPECT_FLOAT_EQ(p.extent.ymax, 100);
}

TEST(PlotFile, MarksAndCircleLabels) {
    support::ScratchDir dir;
    plot::Plot p;
    const plottest::Lines l = plottest::drawn(
        [](plot::Plot& q) {
            q.PLTSYMB(2, 1, 2, 0.5f, 1);
            q.PLTCIRC(2, 3, 4, 0.25f);
            q.PLTSIZE(2, 0.5f);
            q.PLTCLAB(2, 5, 6, 90, 6, "12.5 3");
        },
        p);
    EXPECT_EQ(l, (plottest::Lines{"5", "1.,2.", "0.5", "1", "43", "3.,4.", "0.25", "1", "8", "0.5", "44", "5.,6.", "90.",
                                  "12.5 3"}));
    // The point and one upright character of the mark's size; the label's
    // box as a text's: six characters of 6/7 of the height, one height up.
    EXPECT_FLOAT_EQ(p.extent.xmin, 1);
    EXPECT_FLOAT_EQ(p.extent.ymin, 2);
    EXPECT_FLOAT_EQ(p.extent.xmax, 5 + 6 * plot::CHRRAT * 0.5f);
    EXPECT_FLOAT_EQ(p.extent.ymax, 6.5f);
}

TEST(PlotFile, RecordForms) {
    support::ScratchDir dir;
    plot::Plot p;
    p.PLTOPEN(2, "R.PLT");
    p.PLTXY(2, 100, 200);
    p.PLTSECOR(2, 1.0f, 7);  // exaggeration 1: nothing
    p.PLTSECOR(2, 2.5f, 0);
    p.PLTLEVEL(1250.5f, 2);
    p.PLTXYZ6(2, 1, -2, 3.5f, 0, 0.25f, 1e7f);
    p.PLTICODE(2, -17);
    p.PLTTEXT(2, "  two leading, trailing blanks   ", 40);
    p.PLTTEXT(2, std::string(150, 'A'), 150);  // cut at 100
    p.PLTTEXT(2, "short", 50);                 // never read past the text
    p.PLTTEXT(2, "anything", 0);
    fortio::channels().close(2);
    const std::vector<std::string> want = {"100.,200.",
                                           "42",
                                           "2.5,0.",
                                           "41",
                                           "1250.5",
                                           "1.,-2.,3.5,0.,0.25,10000000.",
                                           "-17",
                                           "  two leading, trailing blanks",
                                           std::string(100, 'A'),
                                           "short",
                                           ""};
    EXPECT_EQ(lines_of("R.PLT"), want);
    // Lines end with CRLF.
    EXPECT_EQ(slurp("R.PLT").substr(0, 11), "100.,200.\r\n");
}

TEST(PlotFile, ReopenRewritesFromTheStartAndResetsTheExtent) {
    support::ScratchDir dir;
    plot::Plot p;
    p.PLTOPEN(2, "A.PLT");
    for (int i = 0; i < 20; ++i) p.PLTMOVE(2, 1, float(i), float(i));
    fortio::channels().close(2);
    p.frame_counter = 4;
    p.PLTOPEN(2, "a.plt");  // found case-insensitively
    EXPECT_EQ(p.extent.xmin, 1.0e30f);
    EXPECT_EQ(p.extent.xmax, -1.0e30f);
    EXPECT_EQ(p.frame_counter, 4);
    p.PLTEND(2);
    fortio::channels().close(2);
    EXPECT_EQ(slurp("A.PLT"), "9\r\n");
}

// Relative and paper codes widen the extent by their raw values.
TEST(PlotFile, EveryMoveCodeWidensTheExtentByItsRawValues) {
    support::ScratchDir dir;
    plot::Plot p;
    p.PLTOPEN(2, "M.PLT");
    p.PLTMOVE(2, 3, 100, 100);
    p.PLTMOVE(2, 31, 2.5f, 0);
    p.PLTMOVE(2, 13, -40, 300);
    p.PLTMOVE(2, 22, 1, 1);
    EXPECT_FLOAT_EQ(p.extent.xmin, -40);
    EXPECT_FLOAT_EQ(p.extent.xmax, 100);
    EXPECT_FLOAT_EQ(p.extent.ymin, 0);
    EXPECT_FLOAT_EQ(p.extent.ymax, 300);
    fortio::channels().close(2);
    EXPECT_EQ(lines_of("M.PLT"),
              (std::vector<std::string>{"3", "100.,100.", "31", "2.5,0.", "13", "-40.,300.", "22", "1.,1."}));
}

TEST(PlotFile, SavedExtentComesBack) {
    plot::Plot p;
    p.EXTUPD(1, 2);
    p.EXTSAVE();
    p.EXTUPD(-5, 50);
    EXPECT_FLOAT_EQ(p.extent.xmin, -5);
    p.EXTREST();
    EXPECT_FLOAT_EQ(p.extent.xmin, 1);
    EXPECT_FLOAT_EQ(p.extent.xmax, 1);
    EXPECT_FLOAT_EQ(p.extent.ymax, 2);
}

TEST(PlotFile, EmptyPlotKeepsTheResetExtentInItsScaleFile) {
    support::ScratchDir dir;
    plot::Plot p;
    p.PLTOPEN(2, "E.PLT");
    fortio::channels().open_text(3, "E.SCL", fortio::Status::New);
    p.SCLOUT(3);
    fortio::channels().close(3);
    const auto l = lines_of("E.SCL");
    ASSERT_EQ(l.size(), 2u);
    float v[4];
    ASSERT_EQ(std::sscanf(l[0].c_str(), "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]), 4);
    EXPECT_EQ(v[0], 1.0e30f);
    EXPECT_EQ(v[1], -1.0e30f);
    EXPECT_EQ(v[2], 1.0e30f);
    EXPECT_EQ(v[3], -1.0e30f);
    EXPECT_EQ(l[1], " 0");
}

TEST(PlotFile, StrtmainCorners) {
    support::ScratchDir dir;
    plot::Plot p;
    p.PLTOPEN(2, "S.PLT");
    p.STRTMAIN(2, 1, 2, 3, 1);  // writes nothing
    p.STRTMAIN(2, 4, 5, 6, 2);
    p.STRTMAIN(2, 0, 0, 0, 3);
    fortio::channels().close(2);
    EXPECT_EQ(lines_of("S.PLT"), (std::vector<std::string>{"39", "1.,2.,3.,4.,5.,6.", "40"}));
}

TEST(PlotFile, IllegalStrtmainCodeStopsWritingNothing) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    plot::Plot p;
    p.PLTOPEN(2, "S.PLT");
    for (int code : {0, 4, -1}) EXPECT_THROW(p.STRTMAIN(2, 1, 1, 1, code), platform::ProgramStop);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>(3, " ILLEGAL ICODE IN S/R STRTMAIN"));
    fortio::channels().close(2);
    EXPECT_EQ(slurp("S.PLT"), "");
}

}  // namespace
