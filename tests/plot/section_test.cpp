// Section frame, elevation lines, dashed and labelled lines, clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fortio/channels.hpp"
#include "plot/plot.hpp"
#include "plot_test_util.hpp"
#include "render.hpp"
#include "support/scratch_dir.hpp"

using plottest::Cmd;
using plottest::commands;
using plottest::drawn;
using plottest::end_and_render;
using plottest::lines_of;
using plottest::only;
using Lines = plottest::Lines;

namespace {

std::pair<float, float> pair_of(const std::string& s) {
    const auto comma = s.find(',');
    return {std::stof(s.substr(0, comma)), std::stof(s.substr(comma + 1))};
}

struct SectionCase {
    const char* name;
    int iplan, igrid;
};

TEST(SectionFrame, GoldenFrames) {
    support::ScratchDir dir;
    const SectionCase cases[] = {{"SECGRID", 1, 1}, {"SECSTRIP", 1, 0}, {"SECBAND", 0, 1}};
    for (const auto& c : cases) {
        plot::Plot p;
        p.section = {95, 300, 1};
        p.PLTOPEN(2, std::string(c.name) + ".PLT");
        double x1 = 1000.04, y1 = 2000.06, x2 = 1300, y2 = 2400;  // 500 long, bearing 36.87
        p.SECFRAME(x1, y1, x2, y2, 5, 60, c.igrid, 100, c.iplan, 2, 1, 2, 3, 4, 5, 6);
        // The end points are left rounded to one decimal.
        EXPECT_DOUBLE_EQ(x1, 1000.0);
        EXPECT_DOUBLE_EQ(y1, 2000.1);
        EXPECT_TRUE(end_and_render(p, c.name)) << c.name;
        EXPECT_TRUE(plottest::same_as_golden(std::string(c.name) + ".PLT", std::string(c.name) + ".PLT")) << c.name;
        const Lines l = lines_of(std::string(c.name) + ".PLT");
        const auto has = [&](const std::string& s) { return std::count(l.begin(), l.end(), s); };
        EXPECT_EQ(has("CROSS-SECTION"), 1);
        EXPECT_EQ(has("PLAN VIEW"), c.iplan);
        EXPECT_EQ(has("1000.0"), 1);  // the end points' labels with one decimal
        EXPECT_EQ(has("2000.1"), 1);
        EXPECT_EQ(has(" N") > 0 && has(" E") > 0, c.iplan == 1 && c.igrid == 1) << c.name;
    }
}

TEST(SectionFrame, CoordinatesUnderTheCorners) {
    support::ScratchDir dir;
    plot::Plot p;
    p.section = {0, 100, 2};
    double x1 = -50, y1 = 7.04, x2 = 350, y2 = 7.04;
    const auto c = commands(drawn([&](plot::Plot& q) { q.SECFRAME(x1, y1, x2, y2, 2, 0, 0, 0, 0, 2, 1, 2, 3, 4, 5, 6); }, p));
    const auto texts = only(c, 4);
    // CROSS-SECTION, then x1, "E", y1, "N", x2, "E", y2, "N".
    ASSERT_EQ(texts.size(), 9u);
    const Lines want_text = {"CROSS-SECTION", "-50.0", "E", "7.0", "N", "350.0", "E", "7.0", "N"};
    // L = 400, H = 2, band 16..216; the first end's numbers shifted so that
    // their points line up (3 and 1 characters before the point).
    const Lines want_at = {"376.,213.", "0.,10.",    "10.2857,10.", "4.,13.",         "10.8571,13.",
                           "388.,10.",  "398.2857,10.", "391.4286,13.", "398.2857,13."};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].ops[2], want_text[i]) << i;
        EXPECT_EQ(texts[i].ops[0], want_at[i]) << i;
    }
    // Band frame from y0 = 8 H to y0 + S (ZTOP - ZBOT).
    const auto moves = std::vector<Cmd>(c.begin() + 1, c.begin() + 6);
    EXPECT_EQ(moves[0].ops[0], "0.,16.");
    EXPECT_EQ(moves[1].ops[0], "0.,216.");
    EXPECT_EQ(moves[2].ops[0], "400.,216.");
}

TEST(SectionFrame, ZeroLengthSection) {
    support::ScratchDir dir;
    plot::Plot p;
    p.section = {0, 10, 1};
    double x1 = 5, y1 = 5, x2 = 5, y2 = 5;
    const Lines l = drawn([&](plot::Plot& q) { q.SECFRAME(x1, y1, x2, y2, 1, 10, 1, 50, 1, 2, 1, 2, 3, 4, 5, 6); }, p);
    const auto c = commands(l);
    EXPECT_EQ(only(c, 4).size(), 11u);  // three titles, four numbers, four letters
    EXPECT_EQ(c[3].ops[0], "0.,28.");   // the band's frame has zero width
}

TEST(SectionLabels, FirstElevationLine) {
    support::ScratchDir dir;
    struct Case {
        float zbot, ztop;
        Lines labels;
        float zint = 10;
    };
    const Case cases[] = {
        {95, 130, {"100", "110", "120"}},
        {100, 130, {"110", "120"}},  // nothing on the bottom edge, nor on the top
        {-95, -60, {"-90", "-80", "-70"}},
        {-100, -60, {"-90", "-80", "-70"}},
        {-310, -90, {"-300", "-250", "-200", "-150", "-100"}, 50},
        {-25, 30, {"-20", "-10", "0", "10", "20"}},
        {130, 100, {}},              // bottom above top
        {0, 5, {}},                  // band lower than the interval
    };
    for (const auto& c : cases) {
        plot::Plot p;
        p.section = {c.zbot, c.ztop, 1};
        const float zint = c.zint;
        const auto t =
            only(commands(drawn([zint](plot::Plot& q) { q.SECLBL(0, 0, 300, 400, zint, 2, 20, 2); }, p)), 4);
        Lines labels;
        for (std::size_t i = 0; i < t.size(); i += 2) {
            labels.push_back(t[i].ops[2]);
            EXPECT_EQ(t[i + 1].ops[2], " EL");
        }
        EXPECT_EQ(labels, c.labels) << c.zbot;
    }
}

TEST(SectionLabels, GoldenAndLineLayout) {
    support::ScratchDir dir;
    plot::Plot p;
    p.section = {95, 300, 1};
    p.PLTOPEN(2, "SECLBL.PLT");
    p.PLTSIZE(2, 5);
    p.SECLBL(1000, 2000, 1300, 2400, 50, 5, 60, 2);
    EXPECT_TRUE(end_and_render(p, "SECLBL"));
    EXPECT_TRUE(plottest::same_as_golden("SECLBL.PLT", "SECLBL.PLT"));
    // Elevation 100 at y = 100 + 5 (100 - 95): the number at (H, y - 0.5 CW H),
    // " EL" after its 3 characters, the line from 7 characters in to L.
    const auto c = commands(lines_of("SECLBL.PLT"));
    EXPECT_EQ(c[1].ops[0], "5.,102.8571");
    EXPECT_EQ(c[1].ops[2], "100");
    EXPECT_EQ(c[2].ops[0], "17.8571,102.8571");
    EXPECT_EQ(c[3].ops[0], "35.,105.");
    EXPECT_EQ(c[4].ops[0], "500.,105.");
}

TEST(SectionLabels, NoIntervalNoLines) {
    support::ScratchDir dir;
    plot::Plot p;
    p.section = {0, 100, 1};
    EXPECT_TRUE(drawn([](plot::Plot& q) { q.SECLBL(0, 0, 10, 0, 0, 1, 1, 2); }, p).empty());
    EXPECT_TRUE(drawn([](plot::Plot& q) { q.SECLBL(0, 0, 10, 0, -5, 1, 1, 2); }, p).empty());
}

TEST(DashedLine, Axtick) {
    support::ScratchDir dir;
    {
        const auto c = commands(drawn([](plot::Plot& p) { p.AXTICK(2, 0, 30, 500, 30, 31); }));
        const auto dashes = only(c, 1);
        EXPECT_EQ(dashes.size(), 16u);
        EXPECT_EQ(c[0].ops[0], "0.,30.");
        const auto last = pair_of(dashes.back().ops[0]);
        EXPECT_NEAR(last.first, 500, 1e-3);
        EXPECT_FLOAT_EQ(last.second, 30);
        EXPECT_EQ(c.back().code, 3);
        EXPECT_EQ(c.back().ops[0], "500.,30.");
        // Every dash after the first follows two identical pen-up moves.
        EXPECT_EQ(c[2].code, 3);
        EXPECT_EQ(c[2].ops, c[3].ops);
        EXPECT_EQ(c[4].code, 1);
        EXPECT_EQ(c.size(), 16u * 2 + 15 + 1);
    }
    {
        const Lines l = drawn([](plot::Plot& p) { p.AXTICK(2, 0, 0, 0, 10, 2); });
        EXPECT_EQ(l, (Lines{"3", "0.,0.", "1", "0.,5.", "3", "0.,10.", "3", "0.,10."}));
    }
    EXPECT_EQ(drawn([](plot::Plot& p) { p.AXTICK(2, 1, 2, 3, 4, 0); }), (Lines{"3", "3.,4."}));
}

TEST(LabelledLine, Axlabel) {
    support::ScratchDir dir;
    {
        // Too short for "1250" and its letter: (4 + 5) x 6/7 x 2 = 15.43.
        float xa = 0, ya = 0, xb = 15, yb = 0;
        const Lines l = drawn([&](plot::Plot& p) { p.AXLABEL(2, xa, ya, xb, yb, 1250, 90, 2, " N  ", 4); });
        EXPECT_EQ(l, (Lines{"3", "0.,0.", "1", "15.,0."}));
    }
    {
        // Right to left becomes left to right; the label two characters in,
        // the letter after the number and a blank; the line from after them.
        float xa = 100, ya = 10, xb = 0, yb = 10;
        const auto c = commands(drawn([&](plot::Plot& p) { p.AXLABEL(2, xa, ya, xb, yb, 1250, 90, 2, " N  ", 4); }));
        ASSERT_EQ(c.size(), 4u);
        EXPECT_EQ(c[0].ops[0], "3.428571,9.142858");
        EXPECT_EQ(c[0].ops[2], "1250");
        EXPECT_EQ(c[1].ops[0], "12.,9.142859");
        EXPECT_EQ(c[1].ops[2], " N");
        EXPECT_EQ(c[2].ops[0], "18.8571,10.");
        EXPECT_EQ(c[3].ops[0], "100.,10.");
        EXPECT_FLOAT_EQ(xa, 18.857143f);  // changed in place
        EXPECT_FLOAT_EQ(xb, 100);
    }
    {
        // A line at angle 270 is labelled at 90.
        float xa = 0, ya = 5, xb = 100, yb = 5;
        const auto c = commands(drawn([&](plot::Plot& p) { p.AXLABEL(2, xa, ya, xb, yb, -35, 270, 1, " E  ", 4); }));
        EXPECT_EQ(c[0].ops[1], "90.");
        EXPECT_EQ(c[0].ops[2], "-35");
    }
    {
        // A nearly vertical line becomes vertical and runs bottom to top,
        // labelled upward along it.
        float xa = 5.005f, ya = 100, xb = 5, yb = 0;
        const auto c = commands(drawn([&](plot::Plot& p) { p.AXLABEL(2, xa, ya, xb, yb, 400, 180, 1, " E  ", 4); }));
        EXPECT_EQ(c[0].ops[1], "0.");
        EXPECT_FLOAT_EQ(xa, 5.005f);
        EXPECT_FLOAT_EQ(xb, 5.005f);
        EXPECT_FLOAT_EQ(ya, 2 * 0.85714287f + 8 * 0.85714287f);
        EXPECT_FLOAT_EQ(yb, 100);
    }
}

TEST(Clipping, Ordseg) {
    struct Case {
        float a[3], b[3];
        float lo, hi;
        int k;
        bool inside;
        float ra[3], rb[3];
    };
    const Case cases[] = {
        {{0, 0, 0}, {10, 10, 10}, 2, 8, 1, true, {2, 2, 2}, {8, 8, 8}},
        {{10, 10, 10}, {0, 0, 0}, 2, 8, 1, true, {8, 8, 8}, {2, 2, 2}},  // exchanged and back
        {{0, 0, 0}, {10, 10, 10}, -5, 50, 3, true, {0, 0, 0}, {10, 10, 10}},
        {{0, -5, 0}, {4, -1, 2}, 0, 10, 2, false, {0, -5, 0}, {4, -1, 2}},     // wholly below: unclipped
        {{4, 12, 2}, {0, 11, 0}, 0, 10, 2, false, {0, 11, 0}, {4, 12, 2}},     // above: ends stay exchanged
        {{0, 0, 0}, {10, 0, 20}, 5, 100, 1, true, {5, 0, 10}, {10, 0, 20}},
        {{0, 0, 0}, {10, 0, 20}, 5, 5, 1, true, {5, 0, 10}, {5, 0, 10}},
    };
    for (const auto& c : cases) {
        float a[3] = {c.a[0], c.a[1], c.a[2]}, b[3] = {c.b[0], c.b[1], c.b[2]};
        EXPECT_EQ(plot::ORDSEG(a[0], a[1], a[2], b[0], b[1], b[2], c.lo, c.hi, c.k), c.inside);
        for (int j = 0; j < 3; ++j) {
            EXPECT_FLOAT_EQ(a[j], c.ra[j]) << j;
            EXPECT_FLOAT_EQ(b[j], c.rb[j]) << j;
        }
        float e[3] = {c.a[0], c.a[1], c.a[2]}, f[3] = {c.b[0], c.b[1], c.b[2]};
        EXPECT_EQ(plot::ORDSEGE(e[0], e[1], e[2], f[0], f[1], f[2], c.lo, c.hi, c.k), c.inside);
    }
}

TEST(Clipping, Sframe3KeepsTheOrderOfTheEnds) {
    struct Case {
        float a[3], b[3];
        float lo, hi;
        int k;
        int inside;
        float ra[3], rb[3];
    };
    const Case cases[] = {
        {{0, 0, 0}, {10, 10, 10}, 2, 8, 1, -1, {2, 2, 2}, {8, 8, 8}},
        {{10, 10, 10}, {0, 0, 0}, 2, 8, 1, -1, {8, 8, 8}, {2, 2, 2}},
        {{10, 0, 20}, {0, 0, 0}, 5, 100, 1, -1, {10, 0, 20}, {5, 0, 10}},
        {{0, 0, 0}, {10, 10, 10}, -5, 50, 3, -1, {0, 0, 0}, {10, 10, 10}},
        {{0, -5, 0}, {4, -1, 2}, 0, 10, 2, 0, {0, -5, 0}, {4, -1, 2}},  // wholly below: unchanged
        {{4, 12, 2}, {0, 11, 0}, 0, 10, 2, 0, {4, 12, 2}, {0, 11, 0}},  // wholly above: not exchanged
        {{3, 5, 1}, {3, 5, 9}, 0, 10, 1, -1, {3, 5, 1}, {3, 5, 9}},     // no extent along the axis
        {{0, 0, 0}, {10, 0, 20}, 10, 12, 1, -1, {10, 0, 20}, {10, 0, 20}},  // touches the limit
    };
    for (const auto& c : cases) {
        float a[3] = {c.a[0], c.a[1], c.a[2]}, b[3] = {c.b[0], c.b[1], c.b[2]};
        int inside = 7;
        plot::SFRAME3(a[0], a[1], a[2], b[0], b[1], b[2], c.lo, c.hi, inside, c.k);
        EXPECT_EQ(inside, c.inside);
        for (int j = 0; j < 3; ++j) {
            EXPECT_FLOAT_EQ(a[j], c.ra[j]) << j;
            EXPECT_FLOAT_EQ(b[j], c.rb[j]) << j;
        }
    }
}

TEST(Clipping, Clipseg) {
    struct Case {
        float v1, v2, a1, a2, b1, b2;
        int flag;
        float rv1, rv2, ra1, ra2, rb1, rb2;
    };
    // Range 0..10.
    const Case cases[] = {
        {-5, -1, 1, 2, 3, 4, -1, -5, -1, 1, 2, 3, 4},
        {11, 20, 1, 2, 3, 4, -1, 11, 20, 1, 2, 3, 4},
        {2, 8, 1, 2, 3, 4, 0, 2, 8, 1, 2, 3, 4},
        {-10, 10, 0, 20, 0, -20, 0, 0, 10, 10, 20, -10, -20},
        {-10, 20, 0, 30, 0, 60, 0, 0, 10, 10, 20, 20, 40},
    };
    for (const auto& c : cases) {
        float v1 = c.v1, v2 = c.v2, a1 = c.a1, a2 = c.a2, b1 = c.b1, b2 = c.b2;
        int flag = 9;
        plot::CLIPSEGF(0, 10, v1, v2, flag, a1, a2, b1, b2);
        EXPECT_EQ(flag, c.flag);
        EXPECT_FLOAT_EQ(v1, c.rv1);
        EXPECT_FLOAT_EQ(v2, c.rv2);
        EXPECT_FLOAT_EQ(a1, c.ra1);
        EXPECT_FLOAT_EQ(a2, c.ra2);
        EXPECT_FLOAT_EQ(b1, c.rb1);
        EXPECT_FLOAT_EQ(b2, c.rb2);
    }
    // Without the flag's test a segment wholly on one side is still moved
    // onto the bound, and a segment along the bound gives no division by 0.
    float v1 = -5, v2 = -5, a1 = 1, a2 = 2, b1 = 3, b2 = 4;
    plot::CLIPSEG(0, 10, v1, v2, a1, a2, b1, b2);
    EXPECT_FLOAT_EQ(v1, 0);
    EXPECT_FLOAT_EQ(v2, 0);
    EXPECT_FALSE(std::isnan(a1) || std::isnan(a2) || std::isnan(b1) || std::isnan(b2));
}

TEST(SectionGrid, FirstLineAboveTheMinimum) {
    struct Case {
        double mn, k, first;
    };
    const Case cases[] = {{100, 50, 150}, {120, 50, 150}, {0, 50, 50}, {-120, 50, -100}, {-100, 50, -50},
                          {-0.5, 50, 0},  {149.99, 50, 150}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(plot::section_grid_first(c.mn, c.k), c.first) << c.mn;
}

TEST(SectionGrid, LinesAcrossTheWindow) {
    support::ScratchDir dir;
    // A window 0..250 x 0..120 at world (1000, -130), no rotation: northing
    // lines at -100 and -50 (the one at -100 lies inside); easting lines
    // 1050 .. 1200.
    const auto t = only(commands(drawn([](plot::Plot& p) {
                            p.SECGRID(2, 1, 1, 1, 1, 250, 120, 1000, -130, 0, 50, 2);
                        })),
                        4);
    Lines labels;
    for (std::size_t i = 0; i < t.size(); i += 2) labels.push_back(t[i].ops[2] + t[i + 1].ops[2]);
    EXPECT_EQ(labels, (Lines{"-100 N", "-50 N", "1050 E", "1100 E", "1150 E", "1200 E"}));
    // A grid interval below 0.1 draws no lines; the text height is set all
    // the same, as callers that write texts after the grid expect.
    for (float k : {0.09f, 0.0f, -50.0f}) {
        plot::Plot q;
        EXPECT_EQ(drawn([&](plot::Plot& p) { p.SECGRID(2, 1, 1, 1, 1, 250, 120, 0, 0, 0, k, 2); }, q),
                  (Lines{"8", "2."}))
            << k;
        EXPECT_FLOAT_EQ(q.text_height, 2);
    }
}

}  // namespace
