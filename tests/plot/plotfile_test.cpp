// Plot and scale files: the number rule, the records and the extent.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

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

// The number rule from the exact decimal expansion of the binary value:
// the band's decimals, rounded half away from zero (the first dropped digit
// 5 or more rounds up), trailing zeros cut back to the point, no sign when
// only zeros show; beyond the 15-character field the fixed-field rule of
// the formatted writes decides (asterisks give E notation).
std::string reference_rule(double v) {
    const double a = std::fabs(v);
    if (a == 0) return "0.";
    const int d = a >= 10000000.0 ? 2 : a >= 10000.0 ? 3 : a >= 10.0 ? 4 : 6;
    if (a >= 1.0e9) {
        const std::string f = plot::fixed_field(v, 15, d);
        return f[0] == '*' ? std::string() : plot::trim_zeros(f);
    }
    static char buf[2000];
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, 1100);
    std::string digits(buf, r.ptr);  // exact: every double has at most 1074 decimals
    const std::size_t point = digits.find('.');
    std::string kept = digits.substr(0, point) + digits.substr(point + 1, static_cast<std::size_t>(d));
    if (digits[point + 1 + static_cast<std::size_t>(d)] >= '5') {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i == 0) kept.insert(kept.begin(), '1');
        else ++kept[i - 1];
    }
    std::string whole = kept.substr(0, kept.size() - static_cast<std::size_t>(d));
    std::string frac = kept.substr(kept.size() - static_cast<std::size_t>(d));
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    const bool zero = whole.find_first_not_of('0') == std::string::npos && frac.empty();
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    return (std::signbit(v) && !zero ? "-" : "") + whole + "." + frac;
}

// Every value of a large table against the reference: each band and its
// edges, exact ties at each band's decimals, carries into a new digit and
// a new band, values that round to zero, negative zero, the smallest and
// largest magnitudes, and random 4- and 8-byte values over all magnitudes.
TEST(NumberRule, AgreesWithTheExactRuleOverALargeTable) {
    std::vector<double> values = {0.0, -0.0, std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                                  std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                                  std::numeric_limits<double>::max(), 4.999999e-7, 5.0e-7, 5.000001e-7};
    for (double edge : {1.0e-6, 1.0, 10.0, 10000.0, 1.0e7, 1.0e9, 1.0e12, 1.0e15}) {
        double up = edge, down = edge;
        float fup = static_cast<float>(edge), fdown = fup;
        for (int k = 0; k < 200; ++k) {
            values.insert(values.end(), {up, down, fup, fdown});
            up = std::nextafter(up, 1.0e300), down = std::nextafter(down, 0.0);
            fup = std::nextafterf(fup, 1.0e30f), fdown = std::nextafterf(fdown, 0.0f);
        }
        // The largest values below the edge that round up to it.
        for (int d : {2, 3, 4, 6}) values.push_back(edge - 0.5 * std::pow(10.0, -d));
    }
    // Exact ties: an odd multiple of 2^-k whose expansion ends in a 5 just
    // past each band's decimals.
    const struct {
        double base;
        int k;
    } ties[] = {{0.0, 7}, {1.0, 7}, {9.0, 7}, {10.0, 5}, {1234.0, 5}, {10000.0, 4}, {9999998.0, 4},
                {1.0e7, 3}, {123456789.0, 3}};
    for (const auto& t : ties)
        for (int j = 1; j < 64; j += 2) values.push_back(t.base + std::ldexp(static_cast<double>(j), -t.k));
    std::mt19937_64 gen(12345);
    for (int i = 0; i < 100000; ++i) {
        const auto bits = gen();
        const double d = std::ldexp(static_cast<double>(bits >> 11) / 9007199254740992.0, static_cast<int>(bits % 80) - 40);
        const auto fb = static_cast<std::uint32_t>(bits >> 20);
        const float f = std::ldexp(static_cast<float>(fb >> 8) / 16777216.0f, static_cast<int>(fb % 72) - 36);
        values.insert(values.end(), {d, -d, f, -static_cast<double>(f)});
    }
    int failures = 0;
    for (double v : values) {
        for (double w : {v, -v}) {
            const std::string want = reference_rule(w);
            const std::string got = plot::number_text(w);
            char buf[plot::kNumberChars];
            EXPECT_EQ(std::string(buf, plot::put_number(buf, w)), got);
            if (want.empty()) {
                EXPECT_NE(got.find('E'), std::string::npos) << w;
            } else if (got != want && ++failures < 20) {
                ADD_FAILURE() << std::setprecision(17) << w << ": " << got << " want " << want;
            }
        }
    }
    EXPECT_EQ(failures, 0);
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
