/*
 * Codes the model blocks that lie within a set distance of a polygon drawn on a vertical section.
 * setup fits a section line to the vertices, turns them into distance along the line and height,
 * and derives the block window; it must run before either apply. Each level is then filled through
 * the shared fill, which projects block centres onto the section and asks a supplied test whether
 * they are inside. apply answers from crossings computed once per level, apply_literal from
 * INPOLYDPPN for each block.
 */
#include "rockmodel/section_fill.hpp"

#include <algorithm>
#include <cmath>

namespace rockmodel {

namespace {

// trunc(v) held within lo..hi (also for values beyond the integer range).
int held(float v, int lo, int hi) {
    // A NaN fails the comparison and returns lo; the range tests come before the cast because an
    // int cannot hold every float.
    if (!(v >= static_cast<float>(lo))) return lo;
    if (!(v <= static_cast<float>(hi))) return hi;
    return static_cast<int>(std::trunc(v));
}

}  // namespace

void GETRC_PN(float d, double ang, float x1, float y1, float x2, float y2, float xsize, float ysize, int ncol,
              int nrow, int& ic1, int& ic2, int& ir1, int& ir2) {
    const float a = static_cast<float>(ang / static_cast<double>(57.29578f));
    // The band reaches d to either side of the line, so its spread along each axis depends on the
    // direction. At angle 0 the rows widen by the full d and the columns not at all.
    const float dy = std::fabs(std::cos(a)) * d, dx = std::fabs(std::sin(a)) * d;
    // With both y at 25, d 10 and ysize 10, the values 2.5 and 4.5 truncate to rows 2 and 4.
    ir1 = held((std::min(y1, y2) - dy) / ysize + 1.0f, 1, nrow);
    ir2 = held((std::max(y1, y2) + dy) / ysize + 1.0f, 1, nrow);
    ic1 = held((std::min(x1, x2) - dx) / xsize + 1.0f, 1, ncol);
    ic2 = held((std::max(x1, x2) + dx) / xsize + 1.0f, 1, ncol);
}

void SectionPolygon::setup(std::span<double> xp, std::span<double> yp, std::span<const double> zp, float distance,
                           const store::Project& p) {
    // The shortest of the three spans sets the count, so no index passes the end of another.
    const std::size_t n = std::min({xp.size(), yp.size(), zp.size()});
    distance_ = distance;
    // The extremes; the first point to reach one keeps it.
    double xmin = 1e15, xmax = -1e15, ymin = 1e15, ymax = -1e15;
    float y_at_xmin = 0, y_at_xmax = 0, x_at_ymin = 0, x_at_ymax = 0;
    float zmin = 1e15f, zmax = -1e15f;
    for (std::size_t i = 0; i < n; ++i) {
        if (xp[i] < xmin) xmin = xp[i], y_at_xmin = static_cast<float>(yp[i]);
        if (xp[i] > xmax) xmax = xp[i], y_at_xmax = static_cast<float>(yp[i]);
        if (yp[i] < ymin) ymin = yp[i], x_at_ymin = static_cast<float>(xp[i]);
        if (yp[i] > ymax) ymax = yp[i], x_at_ymax = static_cast<float>(xp[i]);
        if (zp[i] < zmin) zmin = static_cast<float>(zp[i]);
        if (zp[i] > zmax) zmax = static_cast<float>(zp[i]);
    }
    // The section line.
    const double dx = std::fabs(xmax - xmin), dy = std::fabs(ymax - ymin);
    // A line more than 50 times longer in y than in x is made exactly parallel to y at the mean x
    // of its two ends: x 200 and 201 with a y extent of 100 gives 200.5. The caller's xp values
    // are overwritten to match.
    if (dy > 50.0 * dx) {
        const float xs = (x_at_ymin + x_at_ymax) * 0.5f;
        p1x_ = xs, p1y_ = ymin, p2x_ = xs, p2y_ = ymax;
        for (std::size_t i = 0; i < n; ++i) xp[i] = xs;
    } else if (dx > 50.0 * dy) {
        const float ys = (y_at_xmin + y_at_xmax) * 0.5f;
        p1x_ = xmin, p1y_ = ys, p2x_ = xmax, p2y_ = ys;
        for (std::size_t i = 0; i < n; ++i) yp[i] = ys;
    } else {
        // An oblique line runs from the point of least x to that of greatest x. Vertices off the
        // line keep their coordinates, and only their position along it is used later.
        p1x_ = xmin, p1y_ = y_at_xmin, p2x_ = xmax, p2y_ = y_at_xmax;
    }
    // The vertical window.
    ltop_ = held(zmax / p.lev_size + 1.0f, 1, p.NLEV);
    lbot_ = held(zmin / p.lev_size, 1, p.NLEV);
    if (ltop_ < lbot_) std::swap(ltop_, lbot_);
    // The section frame and the vertices on it.
    sections::GETANG_TINCUT(ang_, p1x_, p1y_, p2x_, p2y_);
    len_ = std::sqrt((p2x_ - p1x_) * (p2x_ - p1x_) + (p2y_ - p1y_) * (p2y_ - p1y_));
    height_ = zmax - zmin;
    zmin_ = zmin;
    sections::ROTINITDP_TINCUT(ang_, r_, rinv_);
    // The extra entry repeats the first vertex, so that loops over i and i + 1 also cover the
    // closing edge.
    u_.resize(n + 1);
    w_.resize(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        // The transform changes its arguments, so copies are passed and the caller's points are
        // not moved again.
        double x = xp[i], y = yp[i], z = zp[i];
        sections::TROTWLDP_TINCUT(p1x_, p1y_, zmin_, r_, x, y, z);
        u_[i] = x, w_[i] = z;
    }
    if (n > 0) u_[n] = u_[0], w_[n] = w_[0];
    if (n == 0) u_.clear(), w_.clear();
    GETRC_PN(distance, ang_, static_cast<float>(p1x_), static_cast<float>(p1y_), static_cast<float>(p2x_),
             static_cast<float>(p2y_), p.col_size, p.row_size, p.NCOL, p.NROW, window_.c1, window_.c2, window_.r1,
             window_.r2);
}

bool SectionPolygon::INPOLYDPPN(double u, double w) const {
    if (u_.empty()) return true;
    if (u < 0.0 || u > len_ || w < 0.0 || w > height_) return false;
    bool inside = false;
    for (std::size_t i = 0; i + 1 < u_.size(); ++i) {
        const double yi = w_[i], yj = w_[i + 1];
        if (yi == yj) continue;
        // An edge counts its upper end but not its lower, so a shared vertex is not counted twice
        // on a rising outline: for heights 0, 10, 20 at w = 10, only the first edge counts.
        if ((yi < w && w <= yj) || (yj < w && w <= yi)) {
            // An edge from (0, 0) to (20, 10) crosses w = 4 at u = 20 x 4 / 10 = 8.
            const double xint = (u_[i + 1] - u_[i]) * (w - yi) / (yj - yi) + u_[i];
            if (xint - u < 0.0) inside = !inside;
        }
    }
    return inside;
}

template <class Inside>
void SectionPolygon::fill(int level, WindowRows& rows, WindowRows* dist, const SectionRule& rule,
                          const store::Project& p, Inside&& inside) const {
    const float zc = static_cast<float>(level) * p.lev_size - p.lev_size / 2.0f;
    for (int r = window_.r1; r <= window_.r2; ++r) {
        std::span<float> row = rows.row(r);
        std::span<float> drow = dist ? dist->row(r) : std::span<float>();
        const float yc = block_centre(r, p.row_size);
        for (int c = window_.c1; c <= window_.c2; ++c) {
            float& v = row[static_cast<std::size_t>(c - 1)];
            // Air is left alone, whatever the rule.
            if (v == 0.0f) continue;  // air
            double u = block_centre(c, p.col_size), across = yc, w = zc;
            // In place, u becomes the distance along the section line, across the offset from it
            // and w the height above the polygon's lowest point.
            sections::TROTWLDP_TINCUT(p1x_, p1y_, zmin_, r_, u, across, w);
            if (u < 0.0 || u > len_) continue;
            const double off = std::fabs(across);
            if (off > static_cast<double>(distance_)) continue;
            if (!inside(u, w)) continue;
            // Without the closest rule a later polygon simply overwrites an earlier one and dist
            // is not touched. With it, dist must be given, since drow is empty otherwise.
            if (!rule.closest) {
                v = rule.code;
                continue;
            }
            float& d = drow[static_cast<std::size_t>(c - 1)];
            // With a stored distance of 12 and a tolerance of 0.5, a polygon at 12.3 still takes
            // the block and the stored distance rises to 12.3. With no tolerance an equal distance
            // leaves the earlier code.
            const float reach = d + rule.tolerance;
            if (static_cast<double>(reach) > off) {
                v = rule.code;
                d = static_cast<float>(off);
            }
        }
    }
}

void SectionPolygon::apply(int level, WindowRows& rows, WindowRows* dist, const SectionRule& rule,
                           const store::Project& p) {
    if (u_.empty()) return;
    // The height of the level's centres on the section, as the frame gives
    // it (the vertical row of the matrix is exactly (0, 0, 1)).
    const float zc = static_cast<float>(level) * p.lev_size - p.lev_size / 2.0f;
    const double w = static_cast<double>(zc) - static_cast<double>(zmin_);
    if (w < 0.0 || w > height_) return;
    // cross_ is a member reused from level to level, so calls of apply on one object must not
    // overlap.
    cross_.clear();
    for (std::size_t i = 0; i + 1 < u_.size(); ++i) {
        const double yi = w_[i], yj = w_[i + 1];
        if (yi == yj) continue;
        // The edge rule and formula are those of INPOLYDPPN, term for term; changing one alone
        // would make the two fills differ.
        if ((yi < w && w <= yj) || (yj < w && w <= yi)) cross_.push_back((u_[i + 1] - u_[i]) * (w - yi) / (yj - yi) + u_[i]);
    }
    std::sort(cross_.begin(), cross_.end());
    fill(level, rows, dist, rule, p, [this](double u, double) {
        // lower_bound counts the crossings strictly below u, as INPOLYDPPN does. For crossings at
        // 8 and 30, u = 8 has none and is outside, while u = 15 has one and is inside.
        const auto left = std::lower_bound(cross_.begin(), cross_.end(), u) - cross_.begin();
        return (left & 1) != 0;
    });
}

void SectionPolygon::apply_literal(int level, WindowRows& rows, WindowRows* dist, const SectionRule& rule,
                                   const store::Project& p) const {
    fill(level, rows, dist, rule, p, [this](double u, double w) { return INPOLYDPPN(u, w); });
}

}  // namespace rockmodel
