/*
 * Gives a code to the blocks whose centres lie inside a plan polygon. prepare finds where the
 * edges cross each row's centre line and stores the crossings in one array, sorted within each
 * row; apply then sweeps the columns and decides by the parity of the crossings passed. The
 * crossings do not depend on the level, so one prepare serves many calls of apply. fill_literal
 * reaches the same result by testing each centre separately.
 */
#include "rockmodel/plan_fill.hpp"

#include <algorithm>
#include <cmath>

namespace rockmodel {

namespace {

// trunc(v) held within lo..hi (also for values beyond the integer range).
int clamp_index(double v, int lo, int hi) {
    // The comparisons are negated so that a NaN also returns lo. Both tests come before the cast,
    // which is undefined for values an int cannot hold.
    if (!(v >= lo)) return lo;
    if (!(v <= hi)) return hi;
    return static_cast<int>(v);
}

}  // namespace

void PlanFill::prepare(const geom::Polygon& polygon, const BlockWindow& window, float row_size) {
    window_ = window;
    const int rows = std::max(0, window.r2 - window.r1 + 1);
    yc_.resize(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) yc_[static_cast<std::size_t>(r)] = block_centre(window.r1 + r, row_size);
    // One entry more than there are rows, so that start_[k + 1] ends row k, even the last.
    start_.assign(static_cast<std::size_t>(rows) + 1, 0);
    edge_rows_.clear();
    found_.clear();
    crossings_.clear();
    if (rows == 0) return;

    // Each edge is counted by the rows whose centre lies in its span; the
    // rows around that span are tried by the exact test, the rest not.
    const std::int32_t n = polygon.vertices();
    for (std::int32_t i = 1; i <= n; ++i) {
        // The last vertex joins back to the first, closing the outline.
        const double ya = polygon.vertex_y(i), yb = polygon.vertex_y(i < n ? i + 1 : 1);
        if (ya == yb) continue;
        const double lo = std::min(ya, yb), hi = std::max(ya, yb);
        int from = window.r1, to = window.r2;
        if (row_size > 0.0f) {
            // With row_size 10 and an edge from y 12 to 38, the rows tried are 0 to 5 before
            // clamping, although only centres 15, 25 and 35 lie in the span. The spare row at each
            // end absorbs rounding. The limits r2 + 1 and r1 - 1 let an edge outside the window
            // give an empty loop.
            from = clamp_index(std::floor(lo / row_size + 0.5) - 1.0, window.r1, window.r2 + 1);
            to = clamp_index(std::floor(hi / row_size + 0.5) + 1.0, window.r1 - 1, window.r2);
        }
        for (int r = from; r <= to; ++r) {
            float xc = 0;
            if (polygon.crossing(i, yc_[static_cast<std::size_t>(r - window.r1)], xc)) {
                edge_rows_.push_back(r - window.r1);
                found_.push_back(xc);
            }
        }
    }
    // Crossings grouped by row, each row's sorted.
    for (const std::int32_t r : edge_rows_) ++start_[static_cast<std::size_t>(r) + 1];
    for (int r = 0; r < rows; ++r) start_[static_cast<std::size_t>(r) + 1] += start_[static_cast<std::size_t>(r)];
    crossings_.resize(found_.size());
    std::vector<std::int32_t> next(start_.begin(), start_.end() - 1);
    for (std::size_t k = 0; k < found_.size(); ++k)
        crossings_[static_cast<std::size_t>(next[static_cast<std::size_t>(edge_rows_[k])]++)] = found_[k];
    for (int r = 0; r < rows; ++r)
        std::sort(crossings_.begin() + start_[static_cast<std::size_t>(r)],
                  crossings_.begin() + start_[static_cast<std::size_t>(r) + 1]);
}

void PlanFill::apply(const geom::Polygon& polygon, WindowRows& rows, float col_size, float code,
                     bool keep_air) const {
    if (polygon.vertices() == 0) return;
    for (int r = window_.r1; r <= window_.r2; ++r) {
        const std::size_t k = static_cast<std::size_t>(r - window_.r1);
        const float yc = yc_[k];
        const float* cross = crossings_.data() + start_[k];
        const std::int32_t count = start_[k + 1] - start_[k];
        std::span<float> row = rows.row(r);
        std::int32_t left = 0;  // crossings strictly left of the centre; centres ascend along the row
        for (int c = window_.c1; c <= window_.c2; ++c) {
            const float xc = block_centre(c, col_size);
            while (left < count && cross[left] < xc) ++left;
            float& v = row[static_cast<std::size_t>(c - 1)];
            if (keep_air && v == 0.0f) continue;
            // With crossings at 12 and 38 and columns of 10, centres 15, 25 and 35 have one
            // crossing to their left and are filled; 45 has two and is not.
            if ((left & 1) != 0 && polygon.in_box(xc, yc)) v = code;
        }
    }
}

void fill_literal(const geom::Polygon& polygon, WindowRows& rows, const BlockWindow& window, float col_size,
                  float row_size, float code, bool keep_air) {
    if (polygon.vertices() == 0) return;
    for (int r = window.r1; r <= window.r2; ++r) {
        std::span<float> row = rows.row(r);
        const float yc = block_centre(r, row_size);
        for (int c = window.c1; c <= window.c2; ++c) {
            float& v = row[static_cast<std::size_t>(c - 1)];
            if (keep_air && v == 0.0f) continue;
            if (polygon.INPOLY(block_centre(c, col_size), yc)) v = code;
        }
    }
}

}  // namespace rockmodel
