/*
 * Collects vertices into a ring and tests points against it by counting edge crossings at the
 * point's height. Vertices go in through add, and close must succeed before the tests mean
 * anything: until then n_ is 0, INPOLY accepts every point and crossings appends nothing.
 */
#include "geom/polygon.hpp"

namespace geom {

// One slot beyond the limit, so that close can store its copy of the first vertex even when 20000
// are held.
Polygon::Polygon()
    : x_(static_cast<std::size_t>(kMaxVertices) + 1), y_(static_cast<std::size_t>(kMaxVertices) + 1) {}

void Polygon::clear() {
    n_ = 0;
    added_ = 0;
}

bool Polygon::add(double x, double y) {
    if (added_ >= kMaxVertices) return false;
    // Adding reopens the ring, and the new vertex may overwrite the closing copy, so close has to
    // run again.
    n_ = 0;
    x_[static_cast<std::size_t>(added_)] = x;
    y_[static_cast<std::size_t>(added_)] = y;
    ++added_;
    return true;
}

bool Polygon::close(std::array<double, 4>& box) {
    const double big = static_cast<double>(1e38f);
    double xmin = big, ymin = big, xmax = -big, ymax = -big;
    for (std::int32_t i = 0; i < added_; ++i) {
        const double vx = x_[static_cast<std::size_t>(i)], vy = y_[static_cast<std::size_t>(i)];
        if (vx < xmin) xmin = vx;
        if (vx > xmax) xmax = vx;
        if (vy < ymin) ymin = vy;
        if (vy > ymax) ymax = vy;
    }
    std::int32_t n = added_;
    // A closing repeat of the first vertex is dropped (the box keeps it; it
    // equals the first).
    if (n > 0 && x_[static_cast<std::size_t>(n - 1)] == x_[0] && y_[static_cast<std::size_t>(n - 1)] == y_[0]) --n;
    // Fewer than three vertices enclose nothing.
    if (n < 3) {
        clear();
        return false;
    }
    n_ = n;
    // Close the ring for the crossing count.
    x_[static_cast<std::size_t>(n)] = x_[0];
    y_[static_cast<std::size_t>(n)] = y_[0];
    xmin_ = xmin;
    xmax_ = xmax;
    ymin_ = ymin;
    ymax_ = ymax;
    box = {xmin, xmax, ymin, ymax};
    return true;
}

bool Polygon::INPOLY(float x, float y) const {
    if (n_ == 0) return true;
    if (!in_box(x, y)) return false;
    bool inside = false;
    for (std::int32_t i = 1; i <= n_; ++i) {
        float xc = 0;
        // Each crossing to the left flips the answer: with crossings at 1 and 4, x = 2 is inside
        // and x = 5 outside.
        if (crossing(i, y, xc) && xc - x < 0.0f) inside = !inside;
    }
    return inside;
}

void Polygon::crossings(float y, std::vector<float>& out) const {
    for (std::int32_t i = 1; i <= n_; ++i) {
        float xc = 0;
        if (crossing(i, y, xc)) out.push_back(xc);
    }
}

}  // namespace geom
