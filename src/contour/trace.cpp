#include "contour/trace.hpp"

#include <bit>
#include <limits>

namespace contour {

namespace {

// A corner of the cell: its position and its CORN entry (1..5).
struct Node {
    float x, y;
    int entry;
};
// The ends of the edges 1..8; a line crossing an edge is interpolated from
// the first end to the second.
constexpr std::array<std::array<Node, 2>, 9> kEdge{{
    {},
    {{{0, 0, 1}, {0, 1, 2}}},
    {{{0, 1, 2}, {1, 1, 3}}},
    {{{1, 1, 3}, {1, 0, 4}}},
    {{{1, 0, 4}, {0, 0, 1}}},
    {{{0, 0, 1}, {0.5f, 0.5f, 5}}},
    {{{0, 1, 2}, {0.5f, 0.5f, 5}}},
    {{{1, 1, 3}, {0.5f, 0.5f, 5}}},
    {{{1, 0, 4}, {0.5f, 0.5f, 5}}},
}};

// The two ways out of a triangle: edge A between CORN entries p and q,
// else edge B between r and s.
struct Candidates {
    int A, p, q, B, r, s;
};
constexpr Candidates kLeft1{5, 1, 5, 6, 2, 5}, kTop2{6, 2, 5, 7, 3, 5}, kRight3{7, 3, 5, 8, 4, 5},
    kBottom4{5, 1, 5, 8, 4, 5};
// Entered through edge e: the triangle is `from` when the previous entry
// code was one of from_codes (the line came over the half diagonal from
// that side), else `other`. Through a side there is one triangle.
struct Entry {
    std::array<int, 2> from_codes;
    Candidates from, other;
};
constexpr std::array<Entry, 9> kEnter{{
    {{-1, -1}, kLeft1, kLeft1},
    {{-1, -1}, kLeft1, kLeft1},
    {{-1, -1}, kTop2, kTop2},
    {{-1, -1}, kRight3, kRight3},
    {{-1, -1}, kBottom4, kBottom4},
    {{1, 6}, {4, 1, 4, 8, 4, 5}, {1, 1, 2, 6, 2, 5}},
    {{1, 5}, {2, 2, 3, 7, 3, 5}, {1, 1, 2, 5, 1, 5}},
    {{2, 6}, {3, 3, 4, 8, 4, 5}, {2, 2, 3, 6, 2, 5}},
    {{3, 7}, {4, 1, 4, 5, 1, 5}, {3, 3, 4, 7, 3, 5}},
}};

// The cell across side 1..4 and the same side seen from there: where a
// line goes on after leaving through the side, and where a line started on
// the side closes.
struct Across {
    int di, dj, side;
};
constexpr std::array<Across, 5> kAcross{{{0, 0, 0}, {-1, 0, 3}, {0, 1, 4}, {1, 0, 1}, {0, -1, 2}}};

// The border runs in their order: the side on the border and whether the
// run goes along a row (else up a column) on the far row or column.
struct BorderRun {
    int side;
    bool along_row, far;
};
constexpr std::array<BorderRun, 4> kBorderRuns{{{4, true, false}, {1, false, false}, {2, true, true}, {3, false, true}}};

int start_side(int side) { return side >= 2 && side <= 4 ? side : 1; }

// CONTCORN with the level's next value above computed once.
int load_cell(float level, float above, Corners& CORN, int i, int j, const Grid& grid) {
    const float c1 = grid.at(i, j), c2 = grid.at(i, j + 1), c3 = grid.at(i + 1, j + 1), c4 = grid.at(i + 1, j);
    CORN = {c1, c2, c3, c4, (((c1 + c2) + c3) + c4) * 0.25f};
    for (float& v : CORN)
        if (v == level) v = above;
    return (c1 == kMissing || c2 == kMissing || c3 == kMissing || c4 == kMissing) ? -1 : 1;
}

void edge_point(int edge, const Corners& CORN, float level, float& x, float& y) {
    const auto& [a, b] = kEdge[static_cast<std::size_t>(edge)];
    CONTINTP(a.x, a.y, CORN[a.entry - 1], b.x, b.y, CORN[b.entry - 1], x, y, level);
}

// Whether the level crosses side 1..4 of cell (i, j), a value equal to the
// level counting as above it (the same answer as CONTCROSS on CORN).
bool side_crossed(const Grid& grid, int i, int j, int side, float level) {
    static constexpr std::array<std::array<int, 4>, 5> kEnds{{{}, {0, 0, 0, 1}, {0, 1, 1, 1}, {1, 1, 1, 0}, {1, 0, 0, 0}}};
    const auto& e = kEnds[static_cast<std::size_t>(side)];
    return (grid.at(i + e[0], j + e[1]) < level) != (grid.at(i + e[2], j + e[3]) < level);
}

// Calls visit(i, j, side) for the cells of the border runs in order until
// it returns false.
template <class Visit>
void for_border_cells(const Grid& grid, Visit visit) {
    if (!grid.has_cells()) return;
    for (const BorderRun& run : kBorderRuns) {
        const int n = run.along_row ? grid.ncol() - 1 : grid.nrow() - 1;
        const int fixed = run.far ? (run.along_row ? grid.nrow() - 1 : grid.ncol() - 1) : 1;
        for (int k = 1; k <= n; ++k)
            if (!(run.along_row ? visit(k, fixed, run.side) : visit(fixed, k, run.side))) return;
    }
}

}  // namespace

float next_above(float v) {
    if (v != v || v == std::numeric_limits<float>::infinity()) return v;
    if (v == 0.0f) return std::numeric_limits<float>::denorm_min();
    const auto bits = std::bit_cast<std::uint32_t>(v);
    return std::bit_cast<float>(v > 0.0f ? bits + 1 : bits - 1);
}

void CONTFLAG(Grid& grid, float level) { grid.flag_level(level); }

void CONTCORN(float level, Corners& CORN, int i, int j, const Grid& grid, int& missing) {
    missing = load_cell(level, next_above(level), CORN, i, j, grid);
}

void CONTEXIT(int A, int p, int q, int B, int r, int s, int& exit, const Corners& CORN, float level, int& error) {
    if (CONTCROSS(CORN[static_cast<std::size_t>(p - 1)], CORN[static_cast<std::size_t>(q - 1)], level))
        exit = A;
    else if (CONTCROSS(CORN[static_cast<std::size_t>(r - 1)], CORN[static_cast<std::size_t>(s - 1)], level))
        exit = B;
    else
        error = 1;
}

void CONTINTP(float x1, float y1, float z1, float x2, float y2, float z2, float& x, float& y, float level) {
    const float t = (level - z1) / (z2 - z1);
    x = x1 + (x2 - x1) * t;
    y = y1 + (y2 - y1) * t;
}

int FIRSTPTX(int i, int j, int side, int& close_i, int& close_j, int& close_side, float level, Corners& CORN,
             Grid& grid, float col_width, float row_height, int& pen, int& error, PointSink& sink) {
    const int missing = load_cell(level, next_above(level), CORN, i, j, grid);
    side = start_side(side);
    float x = 0, y = 0;
    edge_point(side, CORN, level, x, y);
    const Across& back = kAcross[static_cast<std::size_t>(side)];
    close_i = i + back.di, close_j = j + back.dj, close_side = back.side;
    pen = 3;
    if (missing > 0) sink.point(i, j, col_width, row_height, x, y, pen, level, error);
    return missing;
}

void follow_line(const Follower& how, float level, int i, int j, int side, Grid& grid, float col_width,
                 float row_height, PointSink& sink, int& error) {
    error = 0;
    const float above = next_above(level);
    grid.clear_flag(i, j);
    Corners CORN;
    int close_i = 0, close_j = 0, close_side = 0, pen = 3;
    int missing = FIRSTPTX(i, j, side, close_i, close_j, close_side, level, CORN, grid, col_width, row_height, pen,
                           error, sink);
    if (how.start_error_returns && error != 0) return;
    if (missing <= 0 && how.tell_ends) sink.point_missed();
    int e = start_side(side), previous = 0, exit = 0;
    // (a side the level does not cross is no start and is not marked)
    if (CONTCROSS(CORN[static_cast<std::size_t>(e - 1)], CORN[static_cast<std::size_t>(e % 4)], level))
        grid.mark_side(i, j, e);
    for (;;) {
        const Entry& entry = kEnter[static_cast<std::size_t>(e)];
        const Candidates& c =
            (previous == entry.from_codes[0] || previous == entry.from_codes[1]) ? entry.from : entry.other;
        CONTEXIT(c.A, c.p, c.q, c.B, c.r, c.s, exit, CORN, level, error);
        if (error != 0) {
            if (how.tell_ends) sink.line_stopped();
            return;
        }
        float x = 0, y = 0;
        edge_point(exit, CORN, level, x, y);
        if (missing > 0)
            sink.point(i, j, col_width, row_height, x, y, pen, level, error);
        else {
            pen = 3;
            if (how.tell_ends) sink.point_missed();
        }
        if (exit >= 5) {
            previous = e, e = exit;
            continue;
        }
        // Coming back to the start side closes the line; any other side
        // passed before is where an earlier line of the level began.
        const bool joined = grid.side_passed(i, j, exit);
        grid.mark_side(i, j, exit);
        if ((i == close_i && j == close_j && exit == close_side) || joined) break;
        const Across& next = kAcross[static_cast<std::size_t>(exit)];
        const int ni = i + next.di, nj = j + next.dj;
        if (ni < 1 || ni >= grid.ncol() || nj < 1 || nj >= grid.nrow()) break;
        i = ni, j = nj;
        grid.clear_flag(i, j);
        missing = load_cell(level, above, CORN, i, j, grid);
        previous = e, e = next.side;
    }
    if (how.tell_ends) sink.line_end();
}

void CONTDRAWX(float level, int i, int j, int side, Grid& grid, float col_width, float row_height, int& error,
               PointSink& sink) {
    follow_line(kWriteFollower, level, i, j, side, grid, col_width, row_height, sink, error);
}

void CONTDRAW(float level, int i, int j, int side, Grid& grid, float col_width, float row_height, int& error,
              PointSink& sink) {
    follow_line(kPlotFollower, level, i, j, side, grid, col_width, row_height, sink, error);
}

void border_starts(const Follower& how, float level, Grid& grid, float col_width, float row_height, PointSink& sink,
                   int& error) {
    if (!grid.prepared()) grid.prepare();
    for_border_cells(grid, [&](int i, int j, int side) {
        if (!grid.flagged(i, j) || !side_crossed(grid, i, j, side, level)) return true;
        follow_line(how, level, i, j, side, grid, col_width, row_height, sink, error);
        return !(how.error_stops_level && error != 0);
    });
}

void EDGEX(float level, Grid& grid, float col_width, float row_height, int& error, PointSink& sink) {
    border_starts(kWriteFollower, level, grid, col_width, row_height, sink, error);
}

void EDGEG(float level, Grid& grid, float col_width, float row_height, PointSink& sink) {
    int error = 0;
    border_starts(kPlotFollower, level, grid, col_width, row_height, sink, error);
}

int first_crossed_side(const Corners& CORN, float level) {
    for (int k = 1; k <= 4; ++k)
        if (CONTCROSS(CORN[static_cast<std::size_t>(k - 1)], CORN[static_cast<std::size_t>(k % 4)], level)) return k;
    return 0;
}

LevelEnd contour_level(const Follower& how, Grid& grid, float level, float col_width, float row_height,
                       PointSink& sink) {
    CONTFLAG(grid, level);
    int error = 0;
    const auto stopped = [&] { return how.error_stops_level && error != 0; };
    border_starts(how, level, grid, col_width, row_height, sink, error);
    if (stopped()) return {LevelEnd::Stopped};

    const float above = next_above(level);
    Corners CORN;
    for (const std::int32_t cell : grid.crossed_cells()) {
        const int i = grid.column_of(cell), j = grid.row_of(cell);
        if (!grid.flagged(i, j)) continue;
        load_cell(level, above, CORN, i, j, grid);
        const int side = first_crossed_side(CORN, level);
        if (side == 0) return {LevelEnd::NoCrossedSide, i, j};
        follow_line(how, level, i, j, side, grid, col_width, row_height, sink, error);
        if (stopped()) return {LevelEnd::Stopped};
    }

    // The lines no start reached: every crossed side not yet passed. What
    // is left inside once the border sides are done is closed.
    const auto unpassed = [&](int i, int j, int side) {
        if (grid.side_passed(i, j, side) || !side_crossed(grid, i, j, side, level)) return true;
        follow_line(how, level, i, j, side, grid, col_width, row_height, sink, error);
        return !stopped();
    };
    for_border_cells(grid, unpassed);
    if (stopped()) return {LevelEnd::Stopped};
    for (const std::int32_t cell : grid.crossed_cells()) {
        const int i = grid.column_of(cell), j = grid.row_of(cell);
        for (int side = 1; side <= 4; ++side)
            if (!unpassed(i, j, side)) return {LevelEnd::Stopped};
    }
    return {};
}

}  // namespace contour
