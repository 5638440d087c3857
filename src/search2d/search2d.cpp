#include "search2d/search2d.hpp"

#include <cmath>

#include "store/modelfile.hpp"

namespace search2d {

namespace {

// The candidate's offset and squared distance; false when beyond RANGE.
inline bool within(const Search& s, float x, float y, float px, float py, float& dx, float& dy, float& d2) {
    dx = px - x;
    dy = py - y;
    if (s.rotate == 1) {
        float dz = 0.0f;
        geom::ROTATE3(s.M, dx, dy, dz);
    }
    d2 = dx * dx + dy * dy;
    return d2 <= s.RANGE * s.RANGE;
}

}  // namespace

int sector_of(float dx, float dy) {
    if (dx > 0.0f) {
        if (dy > 0.0f) return dy > dx ? 1 : 2;
        return std::fabs(dy) <= dx ? 3 : 4;
    }
    if (dy <= 0.0f) return std::fabs(dy) > std::fabs(dx) ? 5 : 6;
    return dy <= std::fabs(dx) ? 7 : 8;
}

void NodeSearch::insert(float* d, std::int32_t* id, std::int32_t n, float d2, std::int32_t j) {
    if (d2 >= d[n - 1]) return;
    std::int32_t r = n;
    for (std::int32_t k = 1; k <= n - 1; ++k)
        if (d[k - 1] > d2) {
            r = k;
            break;
        }
    for (std::int32_t k = n - 1; k >= r; --k) {
        d[k] = d[k - 1];
        id[k] = id[k - 1];
    }
    d[r - 1] = d2;
    id[r - 1] = j;
}

bool NodeSearch::write(const std::int32_t* ids, std::int32_t n, store::SortStream& out) {
    std::int32_t k = 0;
    for (std::int32_t i = 0; i < n; ++i) k += ids[i] != 0;
    out.SORTOUT(k);
    for (std::int32_t i = 0; i < n; ++i)
        if (ids[i] != 0) out.SORTOUT(ids[i]);
    return k == 0;
}

bool NodeSearch::CLOSE(float x, float y, std::int32_t N, std::int32_t ILO, std::int32_t IHI, const Search& s,
                       const Candidates& c, store::SortStream& out) {
    FILLREAL(N, kEmptySlot, ndist_);
    FILLINT(N, 0, nid_);
    for (std::int32_t p = ILO; p <= IHI; ++p) {
        const auto i = static_cast<std::size_t>(p - 1);
        float dx, dy, d2;
        if (within(s, x, y, c.x[i], c.y[i], dx, dy, d2)) insert(ndist_.data(), nid_.data(), N, d2, c.point[i]);
    }
    return write(nid_.data(), N, out);
}

bool NodeSearch::SECT2(float x, float y, std::int32_t N, std::int32_t ILO, std::int32_t IHI, const Search& s,
                       const Candidates& c, store::SortStream& out) {
    // Sector s holds its N ranks at [(s - 1) N, s N).
    FILLREAL(kSectors * N, kEmptySlot, sdist_);
    FILLINT(kSectors * N, 0, sid_);
    for (std::int32_t p = ILO; p <= IHI; ++p) {
        const auto i = static_cast<std::size_t>(p - 1);
        float dx, dy, d2;
        if (!within(s, x, y, c.x[i], c.y[i], dx, dy, d2)) continue;
        const auto base = static_cast<std::size_t>((sector_of(dx, dy) - 1) * N);
        insert(sdist_.data() + base, sid_.data() + base, N, d2, c.point[i]);
    }
    return write(sid_.data(), kSectors * N, out);
}

namespace {

// Both windows: the upper end moves on while the values stay within
// value + range, the lower end past the values below value - range.
template <class ValueAt>
void window(ValueAt&& v, float value, std::int32_t& ILO, std::int32_t& IHI, std::int32_t n, float range) {
    const float hi = value + range, lo = value - range;
    std::int32_t p = IHI + 1;
    while (p <= n && v(p) <= hi) ++p;
    if (p - 1 > IHI) IHI = p - 1;
    while (ILO <= n && v(ILO) < lo) ++ILO;
}

}  // namespace

void WINSRCH(std::span<const float> V, float value, std::int32_t& ILO, std::int32_t& IHI, std::int32_t n, float range,
             std::span<const std::int32_t> IDX) {
    window([&](std::int32_t pos) { return V[static_cast<std::size_t>(IDX[static_cast<std::size_t>(pos - 1)] - 1)]; },
           value, ILO, IHI, n, range);
}

void WINSRCH(std::span<const float> sorted, float value, std::int32_t& ILO, std::int32_t& IHI, std::int32_t n,
             float range) {
    window([&](std::int32_t pos) { return sorted[static_cast<std::size_t>(pos - 1)]; }, value, ILO, IHI, n, range);
}

void SRCHBOX(float& HX, float& HY, float& HZ, const geom::Mat3& MINV, float RANGE) {
    // Only the first two rows of the forward matrix M turn a plan offset:
    // the search area is {v : |M2 v| <= RANGE}, M2 the top-left 2 x 2 of M,
    // an ellipse with half-extents RANGE sqrt((A^-1)_xx) and RANGE
    // sqrt((A^-1)_yy), A = M2^T M2. MINV's columns are the rows of M times
    // their squared lengths' reciprocals (M = D^-1 R, MINV = R^T D for a
    // rotation R and the axis ratios D), so M2 comes from MINV's first two
    // columns without inverting a matrix that a zero third ratio leaves
    // singular.
    auto col = [&](int j) { return std::array<double, 3>{MINV[j], MINV[3 + j], MINV[6 + j]}; };
    const auto c1 = col(0), c2 = col(1);
    const double n1 = c1[0] * c1[0] + c1[1] * c1[1] + c1[2] * c1[2];
    const double n2 = c2[0] * c2[0] + c2[1] * c2[1] + c2[2] * c2[2];
    const double m11 = c1[0] / n1, m12 = c1[1] / n1, m21 = c2[0] / n2, m22 = c2[1] / n2;
    const double a11 = m11 * m11 + m21 * m21, a12 = m11 * m12 + m21 * m22, a22 = m12 * m12 + m22 * m22;
    const double adet = a11 * a22 - a12 * a12;
    const double range = RANGE;
    double hx = range * std::sqrt(a22 / adet), hy = range * std::sqrt(a11 / adet);
    // The ellipsoid's extents bound every plane section of it: the box of a
    // degenerate ellipse (an axis ratio of 0).
    auto row = [&](int i) {
        return range * std::sqrt(double(MINV[3 * i]) * MINV[3 * i] + double(MINV[3 * i + 1]) * MINV[3 * i + 1] +
                                 double(MINV[3 * i + 2]) * MINV[3 * i + 2]);
    };
    if (!std::isfinite(hx) || !std::isfinite(hy)) hx = row(0), hy = row(1);
    const double hz = row(2);
    auto up = [](double v) {
        float f = static_cast<float>(v);
        if (static_cast<double>(f) < v) f = std::nextafter(f, INFINITY);
        return f;
    };
    HX = up(hx);
    HY = up(hy);
    HZ = up(hz);
}

void FILLINT(std::int32_t n, std::int32_t value, std::span<std::int32_t> array) { store::FILLW(array, n, value); }

void FILLREAL(std::int32_t n, float value, std::span<float> array) { store::FILLW(array, n, value); }

}  // namespace search2d
