// Plan frame: perimeter, ticks, local grid, numbers, global grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fortio/channels.hpp"
#include "plot/plot.hpp"
#include "plot_test_util.hpp"
#include "support/scratch_dir.hpp"

using plottest::Cmd;
using plottest::commands;
using plottest::drawn;
using plottest::lines_of;
using plottest::only;
using Lines = plottest::Lines;

namespace {

// Label texts: numbers followed by their letter when there is one.
Lines labels(const std::vector<Cmd>& c) {
    Lines out;
    const auto t = only(c, 4);
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (i + 1 < t.size() && (t[i + 1].ops[2] == " N" || t[i + 1].ops[2] == " E")) {
            out.push_back(t[i].ops[2] + t[i + 1].ops[2]);
            ++i;
        } else {
            out.push_back(t[i].ops[2]);
        }
    }
    return out;
}

const std::array<int, 5> kPens = {1, 2, 3, 4, 5};

TEST(PlanFrame, GoldenFrames) {
    support::ScratchDir dir;
    struct Case {
        const char* name;
        int iframe, igrid;
    };
    // Columns 3..6 and rows 2..4 of 20 x 25 blocks, rotation 30.
    const Case cases[] = {{"PLAN1", 1, 2}, {"PLAN2", 2, 2}, {"PLAN3", 3, 0}, {"PLAN4", 4, 2}};
    for (const auto& c : cases) {
        const std::string plt = std::string(c.name) + ".PLT";
        plot::Plot p;
        p.PLTOPEN(2, plt);
        p.PLANFRAME(2, 4, 3, 20, 25, 3, 6, 2, 4, 4, 1000, 2000, 30, c.iframe, c.igrid, 50, kPens);
        EXPECT_FLOAT_EQ(p.text_height, 4);
        EXPECT_TRUE(plottest::end_and_render(p, c.name)) << c.name;
        EXPECT_TRUE(plottest::same_as_golden(plt, plt)) << c.name;

        const Lines l = lines_of(plt);
        // The frame ends with the labels' text height in force.
        EXPECT_EQ(Lines(l.end() - 3, l.end()), (Lines{"8", "4.", "9"})) << c.name;
        const auto cmds = commands(l);
        const auto pens = only(cmds, 6);
        Lines pen_seq;
        for (const auto& x : pens) pen_seq.push_back(x.ops[0]);
        const Lines want_pens[] = {{"3", "1"}, {"3", "5", "4", "1"}, {"2", "4"}, {"1"}};
        EXPECT_EQ(pen_seq, want_pens[c.iframe - 1]) << c.name;
        const Lines lab = labels(cmds);
        const bool grid = std::any_of(lab.begin(), lab.end(), [](const std::string& s) { return s.size() > 2 && s[s.size() - 2] == ' '; });
        EXPECT_EQ(grid, c.igrid == 2) << c.name;
    }
}

TEST(PlanFrame, LocalGridOptions) {
    support::ScratchDir dir;
    const auto frame = [](int iframe) {
        return commands(drawn([&](plot::Plot& p) {
            p.PLANFRAME(2, 2, 1, 10, 10, 1, 2, 1, 1, 2, 0, 0, 0, iframe, 0, 50, kPens);
        }));
    };
    // 0 or below behaves as 1: the perimeter only.
    const auto one = frame(1);
    EXPECT_EQ(one.size(), 1u + 5 + 1);
    const auto zero = frame(0);
    ASSERT_EQ(zero.size(), one.size());
    for (std::size_t i = 0; i < one.size(); ++i) EXPECT_EQ(zero[i].ops, one[i].ops);
    // 3: no separate perimeter, the grid lines in alternate directions.
    const auto three = frame(3);
    const Lines want = {"6", "2", "3", "0.,0.", "1", "20.,0.", "3", "20.,10.", "1", "0.,10.", "3", "0.,0.", "1",
                        "0.,10.", "3", "10.,10.", "1", "10.,0.", "3", "20.,0.", "1", "20.,10."};
    Lines got;
    for (std::size_t i = 0; i < 11; ++i) {
        got.push_back(std::to_string(three[i].code));
        got.push_back(three[i].ops[0]);
    }
    EXPECT_EQ(got, want);
    // 4 or more: no local grid at all.
    EXPECT_EQ(frame(4).size(), 1u);
    EXPECT_EQ(frame(9).size(), 1u);
}

TEST(PlanFrame, OneBlockWindowTicks) {
    support::ScratchDir dir;
    const auto c = commands(drawn([](plot::Plot& p) { p.PLANTICKY(2, 7, 7, 3, 3, 20, 25, 4); }));
    // Two ticks on each edge, anticlockwise from the bottom, 2.5 long.
    Lines ticks;
    for (std::size_t i = 0; i < 16; i += 2) ticks.push_back(c[i].ops[0] + ">" + c[i + 1].ops[0]);
    EXPECT_EQ(ticks, (Lines{"0.,0.>0.,-2.5", "20.,0.>20.,-2.5", "20.,0.>22.5,0.", "20.,25.>22.5,25.",
                            "20.,25.>20.,27.5", "0.,25.>0.,27.5", "0.,25.>-2.5,25.", "0.,0.>-2.5,0."}));
    EXPECT_EQ(c[16].code, 6);
    EXPECT_EQ(c[16].ops[0], "4");
    EXPECT_EQ(labels(c), (Lines{"7", "3"}));
    // A negative count gives no ticks on its edges.
    const auto n = commands(drawn([](plot::Plot& p) { p.PLANTICKY(2, 7, 5, 3, 3, 20, 25, 4); }));
    EXPECT_EQ(only(n, 1).size(), 4u);  // the right and left edges' ticks only
}

TEST(PlanFrame, TickNumberPlaces) {
    support::ScratchDir dir;
    // Columns -1..1 and rows 9..10 of 30 x 20: text height min(30 / 3.4285715, 10) = 8.75.
    const auto c = commands(drawn([](plot::Plot& p) { p.TICKNUM(2, -1, 1, 9, 10, 30, 20); }));
    EXPECT_EQ(c[0].ops[0], "8.75");
    const auto t = only(c, 4);
    ASSERT_EQ(t.size(), 5u);
    const Lines want_text = {"-1", "0", "1", "9", "10"};
    // Columns centred by their character counts (2, 1, 1); rows ending a
    // third of a height left of the frame.
    const Lines want_at = {"7.5,-11.375", "41.25,-11.375", "71.25,-11.375", "-10.4167,5.625", "-17.9167,25.625"};
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].ops[2], want_text[i]);
        EXPECT_EQ(t[i].ops[0], want_at[i]);
    }
    const auto m = only(commands(drawn([](plot::Plot& p) { p.TICKNUM(2, -10, -10, 1, 0, 30, 20); })), 4);
    ASSERT_EQ(m.size(), 1u);  // no rows
    EXPECT_EQ(m[0].ops[0], "3.75,-11.375");  // "-10": three characters
}

TEST(PlanGrid, FirstAndLastLines) {
    struct Case {
        double edge;
        double first, last;
    };
    const Case cases[] = {
        {100, 150, 50},    // a line on the edge is left out
        {145, 200, 100},   // and one within a tenth of an interval inside it
        {-120, -100, -150},
        {-100, -50, -150},
        {0, 50, 0},  // trunc(-0.1) is 0: a last line on an edge at 0 stays
        {300, 350, 250},
        {305, 350, 250},   // exactly a tenth inside: the 4-byte 0.1 is a little more
        {306, 350, 300},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(plot::plan_grid_first(c.edge, 50), c.first) << c.edge;
        EXPECT_DOUBLE_EQ(plot::plan_grid_last(c.edge, 50), c.last) << c.edge;
    }
}

TEST(PlanGrid, LinesOfAnUnrotatedWindow) {
    support::ScratchDir dir;
    // Columns 6..15 of 20 (world x 100..300), rows 1..4 of 25 (y 0..100).
    const auto c = commands(drawn([](plot::Plot& p) { p.PLANGRID(2, 6, 15, 1, 4, 20, 25, 0, 0, 0, 50, 3); }));
    EXPECT_EQ(c[0].code, 8);
    EXPECT_EQ(labels(c), (Lines{"50 N", "150 E", "200 E", "250 E"}));
    // Northing lines along the rows (text at 90), easting lines along the
    // columns (text at 0), in window-local coordinates.
    const auto t = only(c, 4);
    EXPECT_EQ(t[0].ops[1], "90.");
    EXPECT_EQ(t[2].ops[1], "0.");
    const auto draws = only(c, 1);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].ops[0], "200.,50.");
    EXPECT_EQ(draws[1].ops[0], "50.,100.");
    // Negative world coordinates take the other branch: x -120..80.
    const auto n = commands(drawn([](plot::Plot& p) { p.PLANGRID(2, 1, 10, 1, 4, 20, 25, -120, 0, 0, 50, 3); }));
    EXPECT_EQ(labels(n), (Lines{"50 N", "-100 E", "-50 E", "0 E", "50 E"}));
}

TEST(PlanGrid, TooSmallIntervalDrawsNothing) {
    support::ScratchDir dir;
    EXPECT_TRUE(drawn([](plot::Plot& p) { p.PLANGRID(2, 1, 10, 1, 10, 20, 20, 0, 0, 0, 0.09f, 3); }).empty());
    EXPECT_EQ(drawn([](plot::Plot& p) { p.PLANFRAME(2, 10, 10, 20, 20, 1, 10, 1, 10, 3, 0, 0, 0, 4, 2, 0.05f, kPens); }),
              (Lines{"6", "1", "8", "3."}));
}

TEST(PlanGrid, Gridstep) {
    struct Case {
        float xl, yl, ang;
        float x1, y1, x2, y2;
    };
    // A 100 x 100 window (5 x 4 blocks of 20 x 25).
    const Case cases[] = {
        {0, 0, 45, 0.01f, 0, 100, 99.99f},     // through two corners: just inside them
        {50, 0, 180, 50, 0, 50, 100},          // a column line
        {30, 40, 90, 100, 40, 0, 40},          // a row line, right then left
        {0, 50, 45, 50, 100, 0, 50},           // top then left
    };
    for (const auto& c : cases) {
        float x1 = -7, y1 = -7, x2 = -7, y2 = -7;
        plot::GRIDSTEP(c.xl, c.yl, c.ang, 5, 4, 20, 25, x1, y1, x2, y2);
        EXPECT_NEAR(x1, c.x1, 1e-3) << c.ang;
        EXPECT_NEAR(y1, c.y1, 1e-3) << c.ang;
        EXPECT_NEAR(x2, c.x2, 1e-3) << c.ang;
        EXPECT_NEAR(y2, c.y2, 1e-3) << c.ang;
    }
    EXPECT_FLOAT_EQ(plot::PTDIST(1, 1, 4, 5), 5);
}

TEST(PlanGrid, WindowCorner) {
    double xw = 0, yw = 0;
    int nc = 0, nr = 0;
    plot::PLANWIN(3, 6, 2, 4, 1000, 2000, 0, 20, 25, xw, yw, nc, nr);
    EXPECT_EQ(nc, 4);
    EXPECT_EQ(nr, 3);
    EXPECT_DOUBLE_EQ(xw, 1040);
    EXPECT_DOUBLE_EQ(yw, 2025);
    plot::PLANWIN(3, 6, 2, 4, 1000, 2000, 90, 20, 25, xw, yw, nc, nr);
    EXPECT_NEAR(xw, 1025, 1e-4);
    EXPECT_NEAR(yw, 1960, 1e-4);
}

}  // namespace
