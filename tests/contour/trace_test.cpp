#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "contour/trace.hpp"
#include "support/contour_grid_builder.hpp"

namespace {

using contour::Grid;
constexpr float M = contour::kMissing;
constexpr float kThird = 1.0f / 3.0f, kTwoThirds = 2.0f / 3.0f;

struct Point {
    int i, j;
    float x, y;
    int pen;  // as handed over
};

// Keeps every point and the line ends, each line as one list.
class Recorder : public contour::PointSink {
public:
    std::vector<std::vector<Point>> lines{{}};
    int ends = 0, stops = 0;
    int error_at = 0;  // sets the error flag at the n-th point of a line
    void point(int i, int j, float, float, float x, float y, int& pen, float, int& error) override {
        lines.back().push_back({i, j, x, y, pen});
        pen = pen == 3 ? 1 : 2;
        if (error_at > 0 && static_cast<int>(lines.back().size()) == error_at) error = 1;
    }
    void line_end() override { ++ends, lines.emplace_back(); }
    void line_stopped() override { ++stops, lines.emplace_back(); }
    // The lines that handed over points.
    std::vector<std::vector<Point>> drawn() const {
        std::vector<std::vector<Point>> out;
        for (const auto& l : lines)
            if (!l.empty()) out.push_back(l);
        return out;
    }
};

std::string show(const std::vector<std::vector<Point>>& lines) {
    std::string s;
    char buf[96];
    for (const auto& l : lines) {
        s += "line:";
        for (const Point& p : l) {
            std::snprintf(buf, sizeof buf, " (%d,%d %.8g,%.8g %d)", p.i, p.j, p.x, p.y, p.pen);
            s += buf;
        }
        s += "\n";
    }
    return s;
}

struct TraceCase {
    const char* name;
    std::vector<std::vector<float>> rows;  // north row first
    float level;
    std::vector<std::vector<Point>> lines;
};

// Hand-followed lines over the cell triangles, a line per list.
TEST(ContourLevel, TinyGridsGiveTheHandFollowedLines) {
    const std::vector<TraceCase> cases{
        {"one high corner: the bottom start cuts corner 4 off over the right triangle",
         {{0, 0}, {0, 10}},
         5,
         {{{1, 1, 0.5f, 0, 3}, {1, 1, kTwoThirds, kThird, 1}, {1, 1, 1, 0.5f, 2}}}},
        {"saddle, centre above: the low corners 4 and 2 cut off apart (the second by the unpassed left side)",
         {{0, 10}, {10, 0}},
         4,
         {{{1, 1, 0.6f, 0, 3}, {1, 1, 0.6f, 0.4f, 1}, {1, 1, 1, 0.4f, 2}},
          {{1, 1, 0, 0.6f, 3}, {1, 1, 0.4f, 0.6f, 1}, {1, 1, 0.4f, 1, 2}}}},
        {"saddle, centre below: the high corners 1 and 3 cut off apart",
         {{0, 10}, {10, 0}},
         6,
         {{{1, 1, 0.4f, 0, 3}, {1, 1, 0.4f, 0.4f, 1}, {1, 1, 0, 0.4f, 2}},
          {{1, 1, 0.6f, 1, 3}, {1, 1, 0.6f, 0.6f, 1}, {1, 1, 1, 0.6f, 2}}}},
        {"closed loop round the middle node: starts in the lowest cell on its first crossed side (top), "
         "ends on its first point",
         {{0, 0, 0}, {0, 10, 0}, {0, 0, 0}},
         5,
         {{{1, 1, 0.5f, 1, 3},
           {1, 1, kTwoThirds, kTwoThirds, 1},
           {1, 1, 1, 0.5f, 2},
           {2, 1, kThird, kTwoThirds, 2},
           {2, 1, 0.5f, 1, 2},
           {2, 2, kThird, kThird, 2},
           {2, 2, 0, 0.5f, 2},
           {1, 2, kTwoThirds, kThird, 2},
           {1, 2, 0.5f, 0, 2}}}},
        {"open line from the bottom run back to the bottom: its end cell is cleared, so it is drawn once",
         {{0, 0, 0}, {0, 10, 0}},
         5,
         {{{1, 1, 0.5f, 0, 3},
           {1, 1, kTwoThirds, kThird, 1},
           {1, 1, 1, 0.5f, 2},
           {2, 1, kThird, kThird, 2},
           {2, 1, 0.5f, 0, 2}}}},
        {"flat area at the level: no line", {{5, 5, 5}, {5, 5, 5}}, 5, {}},
        {"a node at the level counts as above: the line passes beside nodes (1,2) and (2,1)",
         {{5, 10}, {0, 5}},
         5,
         {{{1, 1, 1.0f - std::numeric_limits<float>::epsilon(), 0, 3},
           {1, 1, 0.5f, 0.5f, 1},
           {1, 1, 0, 1.0f - std::numeric_limits<float>::epsilon(), 2}}}},
        {"missing corner in the bottom row: the line's piece ends where it enters the first missing cell and "
         "the next starts at the first exit inside the next good cell",
         {{12, 12, 12, 12, 12}, {0, 0, M, 0, 0}},
         5,
         {{{1, 1, 0, 5.0f / 12, 3},
           {1, 1, 5.0f / 12, 5.0f / 12, 1},
           {1, 1, 7.0f / 12, 5.0f / 12, 2},
           {1, 1, 1, 5.0f / 12, 2},
           {4, 1, 5.0f / 12, 5.0f / 12, 3},
           {4, 1, 7.0f / 12, 5.0f / 12, 1},
           {4, 1, 1, 5.0f / 12, 2}}}},
        {"start cell with a missing corner: neither its start point nor its exits",
         {{12, 12, 12}, {M, 0, 0}},
         5,
         {{{2, 1, 5.0f / 12, 5.0f / 12, 3}, {2, 1, 7.0f / 12, 5.0f / 12, 1}, {2, 1, 1, 5.0f / 12, 2}}}},
        {"level above every value", {{0, 3}, {7, 10}}, 10.5f, {}},
        {"level below every value", {{0, 3}, {7, 10}}, -1, {}},
        {"level below the missing value", {{0, M}, {7, 10}}, -1000, {}},
        {"one column", {{0}, {10}, {0}}, 5, {}},
        {"one row", {{0, 10, 0}}, 5, {}},
    };
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g = support::contour_grid(c.rows);
        Recorder sink;
        const auto end = contour::contour_level(contour::kPlotFollower, g, c.level, 1, 1, sink);
        EXPECT_EQ(end.kind, contour::LevelEnd::Done);
        const auto got = sink.drawn();
        ASSERT_EQ(got.size(), c.lines.size()) << show(got);
        for (std::size_t l = 0; l < got.size(); ++l) {
            ASSERT_EQ(got[l].size(), c.lines[l].size()) << show(got);
            for (std::size_t k = 0; k < got[l].size(); ++k) {
                const Point &a = got[l][k], &b = c.lines[l][k];
                EXPECT_TRUE(a.i == b.i && a.j == b.j && a.pen == b.pen) << "point " << k << "\n" << show(got);
                EXPECT_FLOAT_EQ(a.x, b.x) << "point " << k << "\n" << show(got);
                EXPECT_FLOAT_EQ(a.y, b.y) << "point " << k << "\n" << show(got);
            }
        }
    }
}

TEST(ContourLevel, ANodeAtTheLevelIsNeverOnTheLine) {
    Grid g = support::contour_grid({{5, 10}, {0, 5}});
    Recorder sink;
    contour::contour_level(contour::kPlotFollower, g, 5, 1, 1, sink);
    const auto lines = sink.drawn();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(lines[0].front().x, 1.0f);
    EXPECT_LT(lines[0].back().y, 1.0f);
}

TEST(ContourLevel, TheClosedLoopEndsOnItsFirstPointInPlan) {
    Grid g = support::contour_grid({{0, 0, 0, 0}, {0, 7.3f, 9.1f, 0}, {0, 8.2f, 6.6f, 0}, {0, 0, 0, 0}});
    Recorder sink;
    contour::contour_level(contour::kPlotFollower, g, 5, 2.5f, 4, sink);
    const auto lines = sink.drawn();
    ASSERT_EQ(lines.size(), 1u);
    const auto plan = [](const Point& p) {
        return std::pair{(static_cast<float>(p.i) - 1 + p.x + 0.5f) * 2.5f, (static_cast<float>(p.j) - 1 + p.y + 0.5f) * 4};
    };
    const auto [x0, y0] = plan(lines[0].front());
    const auto [x1, y1] = plan(lines[0].back());
    EXPECT_FLOAT_EQ(x0, x1);
    EXPECT_FLOAT_EQ(y0, y1);
}

// A value equal to the level is taken as the next 4-byte value above it;
// below the level it would be the one under it for levels above 1.
TEST(ContourCorners, AValueAtTheLevelMovesToTheNextValueAbove) {
    Grid g = support::contour_grid({{2, 1}, {2, 3}});
    contour::Corners CORN;
    int missing = 0;
    contour::CONTCORN(2.0f, CORN, 1, 1, g, missing);
    EXPECT_EQ(CORN[0], 2.0000002f);
    EXPECT_EQ(CORN[1], 2.0000002f);
    EXPECT_EQ(CORN[2], 1.0f);
    EXPECT_EQ(CORN[3], 3.0f);
    EXPECT_EQ(CORN[4], 2.0000002f);  // the centre (2 + 2 + 1 + 3) / 4 is at the level too
    EXPECT_EQ(missing, 1);
    for (const float v : {2.0f, -2.0f, 0.0f, -0.0f, 0.1f, -1e-40f, 1e-45f, 1e30f, -1e30f,
                          std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()})
        EXPECT_EQ(contour::next_above(v), std::nextafter(v, std::numeric_limits<float>::infinity())) << v;

    Grid m = support::contour_grid({{M, 1}, {2, 3}});
    contour::CONTCORN(2.0f, CORN, 1, 1, m, missing);
    EXPECT_EQ(missing, -1);
    EXPECT_EQ(CORN[4], ((2.0f + M) + 1.0f + 3.0f) * 0.25f);
}

// The grid of the five high nodes: the scan alone (flag pass, border
// starts, the still-flagged cells) cannot reach the loop round node (3,3),
// whose cells the saddle lines have all cleared.
const std::vector<std::vector<float>> kFiveHighNodes{
    {0, 0, 0, 0, 10}, {0, 10, 0, 10, 10}, {0, 0, 10, 0, 10}, {0, 10, 0, 10, 10}, {0, 0, 0, 0, 10}};

// What a program running the three steps alone draws.
Recorder scan_only(Grid& g, float level) {
    Recorder sink;
    contour::CONTFLAG(g, level);
    contour::EDGEG(level, g, 1, 1, sink);
    for (int j = 1; j < g.nrow(); ++j)
        for (int i = 1; i < g.ncol(); ++i) {
            if (!g.flagged(i, j)) continue;
            contour::Corners CORN;
            int missing = 0, error = 0;
            contour::CONTCORN(level, CORN, i, j, g, missing);
            contour::CONTDRAW(level, i, j, contour::first_crossed_side(CORN, level), g, 1, 1, error, sink);
        }
    return sink;
}

bool surrounds_middle(const std::vector<Point>& line) {
    for (const Point& p : line) {
        const float x = static_cast<float>(p.i) + p.x, y = static_cast<float>(p.j) + p.y;  // node units
        if (std::fabs(x - 3) >= 1 || std::fabs(y - 3) >= 1) return false;
    }
    return line.size() > 2 && line.front().i + line.front().x == line.back().i + line.back().x &&
           line.front().j + line.front().y == line.back().j + line.back().y;
}

TEST(ContourLevel, TheLoopTheScanCannotReachIsDrawnAfterTheOtherLines) {
    Grid g = support::contour_grid(kFiveHighNodes);
    const Recorder scan = scan_only(g, 6);
    for (const auto& l : scan.drawn()) EXPECT_FALSE(surrounds_middle(l)) << show(scan.drawn());

    Recorder sink;
    EXPECT_EQ(contour::contour_level(contour::kPlotFollower, g, 6, 1, 1, sink).kind, contour::LevelEnd::Done);
    const auto lines = sink.drawn(), before = scan.drawn();
    ASSERT_GT(lines.size(), before.size());
    for (std::size_t l = 0; l < before.size(); ++l) EXPECT_EQ(show({lines[l]}), show({before[l]}));
    int loops = 0;
    for (std::size_t l = before.size(); l < lines.size(); ++l) loops += surrounds_middle(lines[l]);
    EXPECT_EQ(loops, 1) << show(lines);
}

// The lines that hand over a point on each cell side, a side keyed by its
// lower or left node and its direction: line number, and whether the point
// is the line's first or last.
using Side = std::tuple<int, int, char>;
struct Hand {
    int line;
    bool first, last;
};
std::map<Side, std::vector<Hand>> sides_by_line(const std::vector<std::vector<Point>>& lines) {
    std::map<Side, std::vector<Hand>> by;
    for (std::size_t l = 0; l < lines.size(); ++l)
        for (std::size_t k = 0; k < lines[l].size(); ++k) {
            const Point& p = lines[l][k];
            Side s;
            if (p.x == 0 || p.x == 1) s = {p.i + static_cast<int>(p.x), p.j, '|'};
            else if (p.y == 0 || p.y == 1) s = {p.i, p.j + static_cast<int>(p.y), '-'};
            else continue;  // a half diagonal
            auto& v = by[s];
            const Hand h{static_cast<int>(l), k == 0, k + 1 == lines[l].size()};
            if (v.empty() || v.back().line != h.line) v.push_back(h);  // a closed line's start and end count once
        }
    return by;
}
std::vector<Side> crossed_sides(const Grid& g, float level) {
    std::vector<Side> out;
    const auto below = [&](int i, int j) { return g.at(i, j) < level; };
    for (int j = 1; j <= g.nrow(); ++j)
        for (int i = 1; i <= g.ncol(); ++i) {
            if (j < g.nrow() && below(i, j) != below(i, j + 1)) out.emplace_back(i, j, '|');
            if (i < g.ncol() && below(i, j) != below(i + 1, j)) out.emplace_back(i, j, '-');
        }
    return out;
}
// The crossed sides not handed over by exactly one line, and the points
// handed over off the crossed sides. A second line may end on the first
// point of an earlier one: there the rest of an open line joins the part
// the scan started inside.
int sides_not_once(const Grid& g, float level, const std::vector<std::vector<Point>>& lines) {
    auto by = sides_by_line(lines);
    int bad = 0;
    for (const Side& s : crossed_sides(g, level)) {
        const auto it = by.find(s);
        if (it == by.end()) {
            ++bad;
            continue;
        }
        const auto& h = it->second;
        const bool join = h.size() == 2 && h[0].first && h[1].last;
        bad += (h.size() == 1 || join) ? 0 : 1;
        by.erase(it);
    }
    return bad + static_cast<int>(by.size());
}

TEST(ContourLevel, EveryCrossedSideIsHandedOverByExactlyOneLine) {
    {
        Grid g = support::contour_grid(kFiveHighNodes);
        EXPECT_GT(sides_not_once(g, 6, scan_only(g, 6).drawn()), 0);  // the scan alone misses the loop
        Recorder sink;
        contour::contour_level(contour::kPlotFollower, g, 6, 1, 1, sink);
        EXPECT_EQ(sides_not_once(g, 6, sink.drawn()), 0) << show(sink.drawn());
    }
    int scan_misses = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        Grid g = support::random_contour_grid(7 + static_cast<int>(seed % 17), 5 + static_cast<int>(seed % 13), seed,
                                              0, 100, 10, 1e-3f);
        for (float level = 10; level < 100; level += 10) {
            Recorder sink;
            contour::contour_level(contour::kPlotFollower, g, level, 1, 1, sink);
            ASSERT_EQ(sides_not_once(g, level, sink.drawn()), 0) << "seed " << seed << " level " << level;
            EXPECT_EQ(sink.ends, static_cast<int>(sink.drawn().size()));
            scan_misses += sides_not_once(g, level, scan_only(g, level).drawn()) > 0;
        }
    }
    EXPECT_GT(scan_misses, 0);  // random grids have lines the scan alone loses
}

// One contour from the top border to the right border whose border cells
// other lines clear first: the scan starts it inside twice, at (3,2) and
// (3,3), and its piece in (2,3) is left for the unpassed top side. Each
// part ends on the first point of the one before, so no stretch is drawn
// twice and none is lost.
TEST(ContourLevel, AContourStartedInsideIsDrawnOnceInPartsThatJoin) {
    Grid g = support::contour_grid({{10, 10, 0, 0}, {0, 0, 10, 0}, {10, 10, 10, 0}, {10, 0, 0, 10}});
    Recorder sink;
    contour::contour_level(contour::kPlotFollower, g, 4, 1, 1, sink);
    const auto lines = sink.drawn();
    ASSERT_EQ(lines.size(), 5u) << show(lines);
    EXPECT_EQ(sides_not_once(g, 4, lines), 0) << show(lines);
    const auto at = [](const Point& p) { return std::pair{static_cast<float>(p.i) + p.x, static_cast<float>(p.j) + p.y}; };
    EXPECT_EQ(lines[2].front().i, 3);
    EXPECT_EQ(lines[2].front().j, 2);
    EXPECT_EQ(at(lines[3].back()), at(lines[2].front())) << show(lines);
    EXPECT_EQ(at(lines[4].back()), at(lines[3].front())) << show(lines);
    EXPECT_EQ(lines[3].size(), 3u);  // through (3,3) only, not on over (3,2) and (3,1)
    EXPECT_EQ(lines[4].front().y, 1.0f);  // from the top side of (2,3)
}

// The export's border starts stop at a line its sink stopped; the plot's go
// on to the next start, and its sink hears the end of every line.
TEST(ContourBorder, EdgexReturnsOnTheErrorFlagEdgegGoesOn) {
    // Four lines start at the border: two from the bottom, two from the left.
    const std::vector<std::vector<float>> rows{{0, 0, 0, 0, 0, 0}, {10, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
                                               {10, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 10, 0, 10, 0, 0}};
    for (const bool plot : {false, true}) {
        SCOPED_TRACE(plot ? "EDGEG" : "EDGEX");
        Grid g = support::contour_grid(rows);
        Recorder free_run;
        contour::CONTFLAG(g, 5);
        contour::EDGEG(5, g, 1, 1, free_run);
        ASSERT_EQ(free_run.drawn().size(), 4u);
        EXPECT_EQ(free_run.ends, 4);

        Recorder sink;
        sink.error_at = 2;  // stops every line at its second point
        contour::CONTFLAG(g, 5);
        int error = 0;
        if (plot) {
            contour::EDGEG(5, g, 1, 1, sink);
            // A stopped line leaves its end cell flagged: every line is
            // started again from its other end.
            EXPECT_EQ(sink.stops, 8);
            EXPECT_EQ(sink.ends, 0);
            ASSERT_EQ(sink.drawn().size(), 8u);
        } else {
            contour::EDGEX(5, g, 1, 1, error, sink);
            EXPECT_EQ(error, 1);
            EXPECT_EQ(sink.stops + sink.ends, 0);  // the export's sink keeps its open piece
            ASSERT_EQ(sink.lines.size(), 1u);
        }
        for (const auto& l : sink.drawn()) EXPECT_EQ(l.size(), 2u);
    }
}

TEST(ContourBorder, TheExportStopsAtTheStartPointItsSinkRefused) {
    Grid g = support::contour_grid({{0, 0, 0}, {10, 0, 0}, {0, 0, 0}});
    for (const auto* how : {&contour::kWriteFollower, &contour::kPlotFollower}) {
        Recorder sink;
        sink.error_at = 1;
        contour::CONTFLAG(g, 5);
        int error = 0;
        contour::follow_line(*how, 5, 1, 1, 1, g, 1, 1, sink, error);
        EXPECT_EQ(error, 1);
        // The export returns at once; the plot leaves at the next exit choice.
        EXPECT_EQ(sink.stops, how->tell_ends ? 1 : 0);
        EXPECT_EQ(sink.lines.front().size(), 1u);
    }
}

TEST(ContourLevel, TheExportStopsTheLevelTheOtherGoesOn) {
    Grid g = support::random_contour_grid(12, 9, 4, 0, 100, 10, 1e-3f);
    Recorder all;
    contour::contour_level(contour::kPlotFollower, g, 45, 1, 1, all);
    ASSERT_GT(all.drawn().size(), 2u);
    Recorder write_sink, plot_sink;
    write_sink.error_at = plot_sink.error_at = 1;
    EXPECT_EQ(contour::contour_level(contour::kWriteFollower, g, 45, 1, 1, write_sink).kind,
              contour::LevelEnd::Stopped);
    EXPECT_EQ(write_sink.lines.front().size(), 1u);
    EXPECT_EQ(contour::contour_level(contour::kPlotFollower, g, 45, 1, 1, plot_sink).kind, contour::LevelEnd::Done);
    EXPECT_GE(plot_sink.stops, static_cast<int>(all.drawn().size()));
}

// The flag pass looks only into blocks of cells whose range holds the
// level: on grids of whole and part blocks, level after level, exactly the
// cells with a corner below the level and one at or above it are flagged,
// listed row by row, and no side mark of a level outlives it.
TEST(ContourGrid, TheFlagPassFlagsExactlyTheCrossedCellsRowByRow) {
    for (const auto& [ncol, nrow] : {std::pair{17, 9}, std::pair{40, 33}, std::pair{2, 25}, std::pair{25, 2}}) {
        Grid g = support::random_contour_grid(ncol, nrow, static_cast<unsigned>(ncol * nrow), 0, 10);
        for (int j = 1; j <= nrow; ++j)  // a slope, so that the blocks differ
            for (int i = 1; i <= ncol; ++i) g.at(i, j) += 3.0f * static_cast<float>(i + j);
        g.at(3, 2) = 40.0f;  // a level on a node counts as above it
        for (const float level : {40.0f, 20.0f, 90.0f, 55.5f, 1000.0f, 20.0f}) {
            SCOPED_TRACE(std::to_string(ncol) + "x" + std::to_string(nrow) + " level " + std::to_string(level));
            Recorder sink;
            contour::contour_level(contour::kPlotFollower, g, level, 1, 1, sink);
            contour::CONTFLAG(g, level);
            std::vector<std::int32_t> expect;
            for (int j = 1; j < nrow; ++j)
                for (int i = 1; i < ncol; ++i) {
                    const float c[] = {g.at(i, j), g.at(i, j + 1), g.at(i + 1, j + 1), g.at(i + 1, j)};
                    bool below = false, above = false;
                    for (const float v : c) (v < level ? below : above) = true;
                    EXPECT_EQ(g.flagged(i, j), below && above) << i << "," << j;
                    if (below && above) expect.push_back(static_cast<std::int32_t>(g.index(i, j)));
                    for (int side = 1; side <= 4; ++side) EXPECT_FALSE(g.side_passed(i, j, side)) << i << "," << j;
                }
            const auto got = g.crossed_cells();
            EXPECT_EQ(std::vector<std::int32_t>(got.begin(), got.end()), expect);
        }
    }
}

TEST(ContourGrid, ValuesThatAreNotFiniteAreMissing) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Grid g = support::contour_grid({{12, 12, 12, 12}, {nan, 0, inf, 0}});
    Recorder sink;
    EXPECT_EQ(contour::contour_level(contour::kPlotFollower, g, 5, 1, 1, sink).kind, contour::LevelEnd::Done);
    EXPECT_EQ(g.at(1, 1), M);
    EXPECT_EQ(g.at(3, 1), M);
    Recorder level_nan;
    contour::contour_level(contour::kPlotFollower, g, nan, 1, 1, level_nan);
    EXPECT_TRUE(level_nan.drawn().empty());
}

}  // namespace
