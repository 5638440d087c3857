/*
 * Gathers selected points together with their running extent, then sorts them into grid cells so
 * that a search reads neighbours side by side. Points come in through add, and build_grid goes
 * after the last of them, since it copies the columns and does not follow later additions.
 * search_box gives the outer window that the stored extent later cuts down.
 */
#include "confcode/points.hpp"

#include <algorithm>

#include "presort/grid.hpp"

namespace confcode {

presort::Window search_box(const geom::Mat3& M, const std::array<float, 3>& lo, const std::array<float, 3>& hi,
                           float range, float margin) {
    std::array<float, 3> mn{kHuge, kHuge, kHuge}, mx{-kHuge, -kHuge, -kHuge};
    // Bits 0, 1 and 2 of corner choose hi over lo on x, y and z: corner 5 takes hi, lo, hi.
    for (int corner = 0; corner < 8; ++corner) {
        float c[3] = {(corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1], (corner & 4) ? hi[2] : lo[2]};
        geom::ROTATE3(M, c[0], c[1], c[2]);
        for (int a = 0; a < 3; ++a) {
            mn[static_cast<std::size_t>(a)] = std::min(mn[static_cast<std::size_t>(a)], c[a]);
            mx[static_cast<std::size_t>(a)] = std::max(mx[static_cast<std::size_t>(a)], c[a]);
        }
    }
    presort::Window w;
    for (std::size_t a = 0; a < 3; ++a) {
        w.lo[a] = mn[a] - range - margin;
        w.hi[a] = mx[a] + range + margin;
    }
    return w;
}

void PointTable::add(float pu, float pv, float pw, float px, float py) {
    ++selected_;
    // Counting goes on past the capacity, but such points touch neither the columns nor the
    // extent.
    if (selected_ > capacity_) return;
    const float c[3] = {pu, pv, pw};
    for (std::size_t a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], c[a]);
        hi[a] = std::max(hi[a], c[a]);
    }
    u.push_back(pu);
    v.push_back(pv);
    w.push_back(pw);
    x.push_back(px);
    y.push_back(py);
}

void PointTable::clear() {
    selected_ = 0;
    u.clear(), v.clear(), w.clear(), x.clear(), y.clear();
    // An inverted extent lets the first point set both ends.
    lo = {kHuge, kHuge, kHuge};
    hi = {-kHuge, -kHuge, -kHuge};
}

presort::Window PointTable::shrunk(const presort::Window& b) const {
    presort::Window s = b;
    for (std::size_t a = 0; a < 3; ++a) {
        s.lo[a] = std::max(s.lo[a], lo[a]);
        s.hi[a] = std::min(s.hi[a], hi[a]);
    }
    return s;
}

void PointTable::build_grid(const presort::Window& b, float range) {
    box = shrunk(b);
    const auto n = static_cast<std::size_t>(stored());
    INDEXPTS.resize(n);
    CELLCODE.resize(n);
    presort::bucket_points(grid, box, range, u, v, w, CELLCODE, INDEXPTS);
    bu.resize(n), bv.resize(n), bw.resize(n), bx.resize(n), by.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        // INDEXPTS holds 1-based point numbers.
        const auto q = static_cast<std::size_t>(INDEXPTS[j] - 1);
        bu[j] = u[q], bv[j] = v[q], bw[j] = w[q], bx[j] = x[q], by[j] = y[q];
    }
}

}  // namespace confcode
