// What a block section draws around its cells: the topography profile on a
// small T200 (entry distance, bridged gaps, breaks, heights against a
// bilinear evaluation of its own, a grid that cannot be read or is already
// open), the elevation lines, the end-point coordinates, the ticks and the
// row, column and level numbers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cellplot/section_axes.hpp"
#include "fortio/channels.hpp"
#include "plot/plot.hpp"
#include "store/modelfile.hpp"
#include "support/box_recorder.hpp"
#include "support/model_builder.hpp"
#include "support/plot_commands.hpp"
#include "support/project_builder.hpp"

namespace {

constexpr int kPlot = 3;
constexpr double OX = 1000, OY = 2000;  // project origin
constexpr float kCell = 10;
constexpr int kCols = 10, kRows = 4;

using Cmds = std::vector<support::PlotCommand>;

template <class Draw>
Cmds drawn(Draw draw) {
    plot::Plot p;
    // A name of this process's own: tests that draw outside a project
    // folder share the test folder with the others running beside them.
    const std::string file = "T" + std::to_string(::getpid()) + ".PLT";
    std::filesystem::remove(file);
    p.PLTOPEN(kPlot, file);
    draw(p);
    fortio::channels().close(kPlot);
    Cmds cmds = support::plot_commands(support::read_lines(file));
    std::filesystem::remove(file);
    return cmds;
}

struct Point {
    int code;
    float x, y;
};
std::pair<float, float> pair_of(const std::string& s) {
    const auto comma = s.find(',');
    return {std::stof(s.substr(0, comma)), std::stof(s.substr(comma + 1))};
}
std::vector<Point> moves(const Cmds& cmds) {
    std::vector<Point> out;
    for (const auto& c : cmds)
        if (c.code >= 1 && c.code <= 3) {
            const auto [x, y] = pair_of(c.ops[0]);
            out.push_back({c.code, x, y});
        }
    return out;
}

struct Text {
    float x, y, angle;
    std::string text;
};
std::vector<Text> texts(const Cmds& cmds) {
    std::vector<Text> out;
    for (const auto& c : support::only_code(cmds, 4)) {
        const auto [x, y] = pair_of(c.ops[0]);
        std::string t = c.ops[2];
        if (!t.empty() && t.back() == '"') t.pop_back();
        out.push_back({x, y, std::stof(c.ops[1]), t});
    }
    return out;
}

// ------------------------------------------------------------------ profile

// The fixture's surface: not plane, so that the interpolation shows.
float surface(int c, int r) { return 100.0f + 3.0f * c + 2.0f * r + 0.5f * c * r; }

// The surface between cell centres in 8-byte arithmetic, held within half
// a cell of the border: the independent evaluation the profile is checked
// against.
double bilinear(double x, double y) {
    auto centre = [](double v, int n) { return std::clamp(v / kCell + 0.5, 1.0, static_cast<double>(n)); };
    const double u = centre(x, kCols), v = centre(y, kRows);
    const int c = std::min(static_cast<int>(u), kCols - 1), r = std::min(static_cast<int>(v), kRows - 1);
    const double tx = u - c, ty = v - r;
    auto z = [](int cc, int rr) { return static_cast<double>(surface(cc, rr)); };
    return (1 - ty) * ((1 - tx) * z(c, r) + tx * z(c + 1, r)) + ty * ((1 - tx) * z(c, r + 1) + tx * z(c + 1, r + 1));
}

class Profile : public ::testing::Test {
protected:
    Profile() {
        store::Project p = support::grid_project(kCols, kRows, 1, kCell, kCell, 10);
        p.origin_east = OX, p.origin_north = OY;
        folder_ = std::make_unique<support::ProjectFolder>(p);
    }
    // The profile of the local line (x1, y1) - (x2, y2) in the window
    // zb .. zt above the origin elevation.
    std::vector<Point> profile(float x1, float y1, float x2, float y2, float zb, float zt, float vscale = 1,
                               int nrow = kRows) {
        double X1 = OX + x1, Y1 = OY + y1, X2 = OX + x2, Y2 = OY + y2;
        return moves(drawn([&](plot::Plot& p) {
            cellplot::PTOPO_SV(p, kPlot, X1, Y1, X2, Y2, zb, zt, kCols, nrow, OX, OY, 0.0f, kCell, kCell,
                               cellplot::kTopoChannel, vscale);
        }));
    }
    std::unique_ptr<support::ProjectFolder> folder_;
};

TEST_F(Profile, StartsAtTheFirstCellCentreAndFollowsTheSurface) {
    support::write_surface("T200", kCols, kRows, surface);
    // From 15 west of the grid, along y = 17 (between row centres): the
    // line enters the box of cell centres at x = 5, 20 from its start.
    const float vscale = 2, zb = 50;
    const std::vector<Point> pts = profile(-15, 17, 85, 17, zb, 500, vscale);
    ASSERT_EQ(pts.size(), 10241u);
    EXPECT_EQ(pts[0].code, 3);
    EXPECT_EQ(pts[1].code, 1);
    for (std::size_t k = 2; k < pts.size(); ++k) ASSERT_EQ(pts[k].code, 2) << k;
    EXPECT_NEAR(pts[0].x, 20.0f, 1e-4f);
    EXPECT_NEAR(pts.back().x, 100.0f, 1e-4f);
    for (std::size_t k = 0; k < pts.size(); k += 97) {
        const double z = pts[k].y / vscale + zb;
        EXPECT_NEAR(z, bilinear(pts[k].x - 15.0, 17.0), 1e-4) << "at " << pts[k].x;
    }
    EXPECT_FALSE(fortio::channels().is_open(cellplot::kTopoChannel));
}

TEST_F(Profile, MissingCellsAreBridgedAndLeavingTheWindowBreaksTheLine) {
    // Column 5 unestimated in every row: the samples from x 35 to 55 have
    // no value and the line goes on over them.
    support::write_surface("T200", kCols, kRows, [](int c, int r) { return c == 5 ? store::kMissing : surface(c, r); });
    std::vector<Point> pts = profile(5, 17, 95, 17, 0, 500);
    int starts = 0;
    std::size_t gap = 0;
    for (std::size_t k = 1; k < pts.size(); ++k) {
        if (pts[k].code == 3) ++starts;
        if (pts[k].x - pts[k - 1].x > 1.0f) gap = k;
    }
    EXPECT_EQ(starts, 0);
    ASSERT_GT(gap, 0u);
    EXPECT_EQ(pts[gap].code, 2);
    EXPECT_NEAR(pts[gap - 1].x, 30.0f, 0.01f);
    EXPECT_NEAR(pts[gap].x, 50.0f, 0.01f);

    // Column 5 far above the window top: the line stops before it and
    // starts again after it with a move, a draw, then draws on.
    support::write_surface("T200", kCols, kRows, [](int c, int r) { return c == 5 ? 900.0f : surface(c, r); });
    pts = profile(5, 17, 95, 17, 0, 500);
    std::vector<std::size_t> runs;
    for (std::size_t k = 0; k < pts.size(); ++k)
        if (pts[k].code == 3) runs.push_back(k);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(pts[runs[1] + 1].code, 1);
    EXPECT_EQ(pts[runs[1] + 2].code, 2);
    EXPECT_LT(pts[runs[1] - 1].x, 35.0f);  // before column 5's centre (distance 40)
    EXPECT_GT(pts[runs[1]].x, 45.0f);
    for (const Point& q : pts) ASSERT_LE(q.y, 500.0f);

    // Below the window bottom breaks it as well: only the stretch where
    // the surface rises above 130 (from column 6.24 on) is drawn, as one line.
    support::write_surface("T200", kCols, kRows, surface);
    pts = profile(5, 17, 95, 17, 130, 500);
    ASSERT_FALSE(pts.empty());
    EXPECT_EQ(pts[0].code, 3);
    for (std::size_t k = 1; k < pts.size(); ++k) ASSERT_NE(pts[k].code, 3) << k;
    EXPECT_NEAR(pts[0].x, 52.4f, 0.1f);
    EXPECT_NEAR(pts.back().x, 90.0f, 1e-3f);
}

TEST_F(Profile, ReadErrorLeavesTheRestOutAndBadGridsDrawNothing) {
    support::BoxRecorder boxes;
    support::write_surface("T200", kCols, kRows, surface);
    // Told of six rows where the file holds four: going north, the samples
    // past the centre of row 4 need a row that cannot be read.
    const std::vector<Point> pts = profile(25, -5, 25, 65, 0, 500, 1, 6);
    ASSERT_FALSE(pts.empty());
    EXPECT_LE(pts.back().x, 40.0f + 1e-3f);  // distance of y = 35 from the start
    EXPECT_GT(pts.back().x, 39.9f);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Error reading topo grid"});
    EXPECT_FALSE(fortio::channels().is_open(cellplot::kTopoChannel));

    boxes.clear();
    support::write_bytes("T200", 17);
    EXPECT_TRUE(profile(5, 17, 95, 17, 0, 500).empty());
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_NE(boxes.errors()[0].find("The file size for T200"), std::string::npos);

    boxes.clear();
    std::filesystem::remove("T200");
    EXPECT_TRUE(profile(5, 17, 95, 17, 0, 500).empty());
    EXPECT_EQ(boxes.errors().size(), 1u);
}

TEST_F(Profile, DrawnAlsoWhileTheSeamPassHoldsTheTopography) {
    support::BoxRecorder boxes;
    support::write_surface("T200", kCols, kRows, surface);
    store::DBOPEN(16, 2, 2, 0, 0, kCols * 4);  // the first seam's upper surface
    EXPECT_EQ(profile(5, 17, 95, 17, 0, 500).size(), 10241u);
    EXPECT_TRUE(boxes.errors().empty());
    EXPECT_TRUE(fortio::channels().is_open(16));
}

// ------------------------------------------------------------ elevations

TEST(SectionAxes, ElevationLinesInsideTheWindow) {
    struct Case {
        float zbot, ztop, step;
        std::vector<std::string> labels;
    } const cases[] = {
        // 1020 and 1050 lie on the edges, nothing within 3 of them is drawn.
        {1020, 1050, 10, {"1030", "1040"}},
        {1022, 1048, 10, {"1030", "1040"}},
        {1024, 1047, 10, {"1030", "1040"}},
        {1016, 1054, 10, {"1020", "1030", "1040", "1050"}},
        {1017, 1053, 10, {"1030", "1040"}},
        // Below sea level the first multiple is the floor's.
        {-35, -5, 10, {"-30", "-20", "-10"}},
        {-35, 5, 0, {}},
    };
    for (const auto& c : cases) {
        const Cmds cmds = drawn([&](plot::Plot& p) {
            cellplot::PLTELEV_SV(p, kPlot, OX, OY, c.zbot, OX + 60, OY + 80, c.ztop, c.step, 7, 1);
        });
        std::vector<std::string> labels;
        for (const Text& t : texts(cmds))
            if (t.text != " EL") labels.push_back(t.text);  // written without its last blank
        EXPECT_EQ(labels, c.labels) << c.zbot << " to " << c.ztop;
    }

    // One line: its number at (H2, y - u), " EL " after its n characters,
    // the line from the end of the label to the section's end (100).
    const Cmds cmds = drawn([](plot::Plot& p) {
        cellplot::PLTELEV_SV(p, kPlot, OX, OY, 1020, OX + 60, OY + 80, 1050, 10, 7, 2);
    });
    const std::vector<Text> t = texts(cmds);
    ASSERT_EQ(t.size(), 4u);  // 1030 at y 20, 1040 at y 40 with VSCALE 2
    EXPECT_FLOAT_EQ(t[0].x, 7);
    EXPECT_FLOAT_EQ(t[0].y, 17);
    EXPECT_FLOAT_EQ(t[0].angle, 90);
    EXPECT_EQ(t[1].text, " EL");
    EXPECT_FLOAT_EQ(t[1].x, 31);
    EXPECT_FLOAT_EQ(t[1].y, 17);
    const std::vector<Point> m = moves(cmds);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].code, 3);
    EXPECT_FLOAT_EQ(m[0].x, 55);
    EXPECT_FLOAT_EQ(m[0].y, 20);
    EXPECT_EQ(m[1].code, 1);
    EXPECT_FLOAT_EQ(m[1].x, 100);
    EXPECT_FLOAT_EQ(m[1].y, 20);
}

// ------------------------------------------------------------ coordinates

TEST(SectionAxes, EndPointCoordinatesBelowTheBox) {
    // Section 100 long; the north coordinate above the east one, each
    // number one blank before its letter, the right pair ending at 100.
    for (int iframe : {1, 2, 3}) {
        const float yb = iframe == 1 ? 0.0f : -12.0f;  // -6 x H1 under the numbers
        const Cmds cmds = drawn([&](plot::Plot& p) {
            cellplot::PLTB_SV(p, 512345.6, 12.3, 512405.6, 92.3, 2, {7, 0, 0, 0, 0}, kPlot, iframe);
        });
        EXPECT_EQ(support::only_code(cmds, 6).at(0).ops[0], "7");
        EXPECT_EQ(support::only_code(cmds, 8).at(0).ops[0], "2.");
        const std::vector<Text> t = texts(cmds);
        ASSERT_EQ(t.size(), 8u);
        const float cw = 2 * plot::CHRRAT;
        struct Want {
            std::string text;
            float x, y;
        } const want[] = {
            {"512345.6", 0, yb - 6},       {"E", 9 * cw, yb - 6},
            {"12.3", 8, yb - 3},           {"N", 8 + 5 * cw, yb - 3},
            {"512405.6", 100 - 10 * cw, yb - 6}, {"E", 100 - cw, yb - 6},
            {"92.3", 100 - 6 * cw, yb - 3}, {"N", 100 - cw, yb - 3},
        };
        for (std::size_t k = 0; k < 8; ++k) {
            EXPECT_EQ(t[k].text, want[k].text) << iframe;
            EXPECT_NEAR(t[k].x, want[k].x, 1e-4f) << want[k].text << ", IFRAME " << iframe;
            EXPECT_FLOAT_EQ(t[k].y, want[k].y) << want[k].text << ", IFRAME " << iframe;
        }
    }
}

// --------------------------------------------------------- ticks, numbers

struct Strip {
    sections::CutCells cut;
    cellplot::SectionLevels lev;
    Strip(int n, float cellw, float xfirst, int istart, int istop, float lh, bool seam) {
        for (int j = 1; j <= n; ++j) cut.INDEXROW.push_back(j), cut.INDEXCOL.push_back(10 * j);
        cut.NCUT = n, cut.CELLW = cellw, cut.XFIRST = xfirst;
        lev.ISTART = istart, lev.ISTOP = istop, lev.level_height = lh, lev.seam = seam;
    }
};

TEST(SectionAxes, TicksOnTheCellAndLevelBoundaries) {
    struct Case {
        bool seam;
        int bottom, right, top, left, numbers;
    } const cases[] = {
        {true, 9, 0, 9, 0, 8 + 8 + 2},     // seam mode: no side ticks, no level numbers
        {false, 9, 3, 9, 3, 8 + 8 + 2 + 2},
    };
    for (const auto& c : cases) {
        const Strip s(8, 10, 5, 3, 4, 20, c.seam);
        const Cmds cmds = drawn([&](plot::Plot& p) { cellplot::TICPLTX_SV(p, kPlot, s.cut, s.lev, 4, 90, 60, 5); });
        const float t = 10 * 0.5f * 0.25f;
        const float top = c.seam ? 60.0f : 40.0f;
        int bottom = 0, right = 0, upper = 0, left = 0;
        const std::vector<Point> m = moves(cmds);
        for (std::size_t k = 0; k + 1 < m.size(); k += 2) {
            ASSERT_EQ(m[k].code, 3);
            ASSERT_EQ(m[k + 1].code, 1);
            const Point a = m[k], b = m[k + 1];
            if (a.y == 0 && b.y == -t && a.x == b.x) {
                ++bottom;
            } else if (a.x == 90 && b.x == 90 + t) {
                ++right;
            } else if (a.y == top && b.y == top + t) {
                ++upper;
            } else if (a.x == 0 && b.x == -t) {
                ++left;
            } else {
                ADD_FAILURE() << "tick " << a.x << "," << a.y << " - " << b.x << "," << b.y;
            }
        }
        EXPECT_EQ(bottom, c.bottom);
        EXPECT_EQ(right, c.right);
        EXPECT_EQ(upper, c.top);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(support::only_code(cmds, 6).at(0).ops[0], "4");
        EXPECT_EQ(static_cast<int>(texts(cmds).size()), c.numbers);
    }
    // Pens of 0: neither ticks nor numbers.
    const Strip s(8, 10, 5, 3, 4, 20, false);
    EXPECT_TRUE(drawn([&](plot::Plot& p) { cellplot::TICPLTX_SV(p, kPlot, s.cut, s.lev, 0, 90, 60, 0); }).empty());
}

TEST(SectionAxes, NumbersCentredUnderTheirCells) {
    // Text height min(12 / (4 x 6/7), 100 / 2) = 3.5, character width 3.
    Strip s(2, 12, 5, -1, 1, 100, false);
    s.cut.INDEXROW = {9, 10};
    s.cut.INDEXCOL = {99, 100};
    const Cmds cmds = drawn([&](plot::Plot& p) { cellplot::SIDELABX(p, kPlot, s.cut, s.lev); });
    EXPECT_EQ(support::only_code(cmds, 8).at(0).ops[0], "3.5");
    struct Want {
        std::string text;
        float x, y;
    } const want[] = {
        {"9", 9.5f, -4.55f},  {"99", 8, -9.1f},  {"10", 20, -4.55f}, {"100", 18.5f, -9.1f},
        {"ROW", 6.5f, -15.75f}, {"COLUMN", 2, -21},
        // Levels -1, 0 and 1, right-aligned a third of a height left of the box.
        {"-1", -6 - 3.5f / 3, 48.25f}, {"0", -3 - 3.5f / 3, 148.25f}, {"1", -3 - 3.5f / 3, 248.25f},
    };
    const std::vector<Text> t = texts(cmds);
    ASSERT_EQ(t.size(), std::size(want));
    for (std::size_t k = 0; k < t.size(); ++k) {
        EXPECT_EQ(t[k].text, want[k].text);
        EXPECT_NEAR(t[k].x, want[k].x, 1e-4f) << want[k].text;
        EXPECT_NEAR(t[k].y, want[k].y, 1e-4f) << want[k].text;
        EXPECT_FLOAT_EQ(t[k].angle, 90);
    }
}

}  // namespace
