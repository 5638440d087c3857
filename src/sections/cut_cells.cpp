#include "sections/cut_cells.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sections {

namespace {

// The stepping walk over one axis: `a` the stepped coordinate (y for rows),
// `o` the other. n cells of size `step` along a, `across` cells of size
// `width` along o. Appends (stepped index, crossed index) pairs.
struct Walk {
    int n, across;
    float step, width;
};

template <class Push>
void walk(const Walk& w, double a1, double o1, double a2, double o2, float l, CutCells& cut, Push push) {
    const double da = a2 - a1;
    cut.CELLW = static_cast<float>(static_cast<double>(l) / std::fabs(da) * static_cast<double>(w.step));
    const float s = static_cast<float>((o2 - o1) / da);
    const auto held = [&](double v) {
        const double q = std::trunc(v / static_cast<double>(w.step));
        return q >= static_cast<double>(w.n) ? std::max(w.n, 1) : q >= 1.0 ? static_cast<int>(q) : 1;
    };
    const int i1 = held(a1), i2 = held(a2);
    const float limit = w.width * static_cast<float>(w.across);
    const bool forward = a2 > a1;
    const int di = forward ? 1 : -1;
    for (int i = i1; forward ? i <= i2 : i >= i2; i += di) {
        const float lo = static_cast<float>(i - 1) * w.step, hi = static_cast<float>(i) * w.step;
        const float c = static_cast<float>(o1 + (static_cast<double>((hi + lo) * 0.5f) - a1) * static_cast<double>(s));
        if (!(c >= 0.0f && c <= limit)) continue;
        if (forward ? !(lo >= a1 && hi <= a2) : !(hi <= a1 && lo >= a2)) continue;
        if (cut.NCUT == 0) {
            const double gap = forward ? lo - a1 : a1 - hi;
            cut.XFIRST = static_cast<float>(gap * static_cast<double>(cut.CELLW) / static_cast<double>(w.step));
        }
        // A crossing on the model's far edge stays in the last cell.
        const int other = std::min(static_cast<int>(c / w.width + 1.0f), w.across);
        push(i, other);
        ++cut.NCUT;
    }
}

}  // namespace

void SETINDX(int ncol, float xsize, int nrow, float ysize, double x1, double y1, double x2, double y2,
             CutCells& cut) {
    cut.INDEXROW.clear();
    cut.INDEXCOL.clear();
    cut.NCUT = 0;
    cut.XFIRST = 0;
    cut.CELLW = 0;
    cut.IDIR = 1;
    const float l = static_cast<float>(std::sqrt((y2 - y1) * (y2 - y1) + (x2 - x1) * (x2 - x1)));
    if (std::fabs(y2 - y1) > std::fabs(x2 - x1)) {
        cut.IDIR = 0;
        walk({nrow, ncol, ysize, xsize}, y1, x1, y2, x2, l, cut, [&](int r, int c) {
            cut.INDEXROW.push_back(r);
            cut.INDEXCOL.push_back(c);
        });
    } else if (x2 != x1) {
        walk({ncol, nrow, xsize, ysize}, x1, y1, x2, y2, l, cut, [&](int c, int r) {
            cut.INDEXCOL.push_back(c);
            cut.INDEXROW.push_back(r);
        });
    }
}

void TRIM_SV(double& x1, double& y1, double& x2, double& y2, float lo, float hi, int& result, int axis) {
    result = -1;
    double* a1 = axis == 2 ? &y1 : &x1;
    double* b1 = axis == 2 ? &x1 : &y1;
    double* a2 = axis == 2 ? &y2 : &x2;
    double* b2 = axis == 2 ? &x2 : &y2;
    // Work from the lower end along the axis; the points keep their order.
    if (*a1 > *a2) std::swap(a1, a2), std::swap(b1, b2);
    const double l = lo, h = hi;
    if (*a1 >= l && *a2 <= h) return;
    if (*a2 < l || *a1 > h) {
        result = 0;
        return;
    }
    if (*a1 <= l) {
        *b1 = (l - *a1) / (*a2 - *a1) * (*b2 - *b1) + *b1;
        *a1 = l;
    }
    // A range of no width leaves the second point where the first now is.
    if (*a2 >= h && *a2 > *a1) {
        *b2 = (h - *a1) / (*a2 - *a1) * (*b2 - *b1) + *b1;
        *a2 = h;
    }
}

}  // namespace sections
