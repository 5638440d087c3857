#include "geom/polygon.hpp"

namespace geom {

Polygon::Polygon()
    : x_(static_cast<std::size_t>(kMaxVertices) + 1), y_(static_cast<std::size_t>(kMaxVertices) + 1) {}

void Polygon::clear() {
    n_ = 0;
    added_ = 0;
}

bool Polygon::add(double x, double y) {
    if (added_ >= kMaxVertices) return false;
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
    const double px = x, py = y;
    if (px < xmin_ || px > xmax_ || py < ymin_ || py > ymax_) return false;
    bool inside = false;
    for (std::int32_t i = 0; i < n_; ++i) {
        const double xi = x_[static_cast<std::size_t>(i)], yi = y_[static_cast<std::size_t>(i)];
        const double xj = x_[static_cast<std::size_t>(i) + 1], yj = y_[static_cast<std::size_t>(i) + 1];
        if (yj == yi) continue;  // horizontal edges never count
        // Half-open span: the upper end belongs to the edge, the lower not.
        if ((yi < py && py <= yj) || (yj < py && py <= yi)) {
            const float xc = static_cast<float>(xi + (xj - xi) * (py - yi) / (yj - yi));
            if (xc - x < 0.0f) inside = !inside;
        }
    }
    return inside;
}

}  // namespace geom
