/*
 * Decides from plan offsets whether points surround the origin closely enough for one of three
 * classes. INLIMIT judges one triple, and assigncat_literal tries triples with it until one
 * passes; Rules reaches the same answer from tables that ASSIGNCAT loads and fill_row extends on
 * demand. Since one passing triple settles a class, covered may test in another order. ZSORT is
 * separate and slides an index window along sorted values.
 */
#include "confcode/rules.hpp"

#include <algorithm>
#include <cmath>

namespace confcode {

namespace {

// The area test and the three side tests of a triple whose spacings passed:
// d the squared distances of the three points from the centre, s the
// squared side lengths, c12, c31, c23 the cross products.
bool surrounds(float d1, float d2, float d3, float s12, float s23, float s13, float c12, float c31, float c23,
               float RE2) {
    const float A = std::fabs(c12 + c31 + c23);
    // The cross products sum to twice the signed triangle area. With the origin inside they share
    // a sign and nothing cancels: 1, 1, 1 gives 0.003 > 0 and passes, while 2, 2, -1 gives 0.003
    // against 2 and fails.
    if (0.001f * A > std::fabs(A - std::fabs(c12) - std::fabs(c31) - std::fabs(c23))) return true;
    // c12 squared over s12 is the squared distance from the origin to the line through points 1
    // and 2; multiplying out avoids a division by zero when they coincide. For (-3, 1) and (3, 1)
    // with RE 2, 36 * 4 > 36 and 36 > 10, so it passes.
    if (s12 * RE2 > c12 * c12 && s12 > d1 && s12 > d2) return true;
    if (s23 * RE2 >= c23 * c23 && s23 > d2 && s23 > d3) return true;
    if (s13 * RE2 >= c31 * c31 && s13 > d1 && s13 > d3) return true;
    return false;
}

float sq(float v) { return v * v; }

}  // namespace

bool INLIMIT(float x1, float y1, float x2, float y2, float x3, float y3, float RI, float RE) {
    const float d1 = x1 * x1 + y1 * y1;
    const float d2 = x2 * x2 + y2 * y2;
    const float d3 = x3 * x3 + y3 * y3;
    const float s12 = sq(x1 - x2) + sq(y1 - y2);
    const float s23 = sq(x3 - x2) + sq(y3 - y2);
    const float s13 = sq(x1 - x3) + sq(y1 - y3);
    const float c12 = x1 * y2 - x2 * y1;
    const float c31 = x3 * y1 - x1 * y3;
    const float c23 = x2 * y3 - x3 * y2;
    const float RE2 = RE * RE;
    // Only the first point is measured against RE, and before the spacings, so a wide triple can
    // still pass here.
    if (RE2 > d1) return true;
    const float RI2 = RI * RI;
    if (s12 > RI2) return false;
    if (s23 > RI2) return false;
    if (s13 > RI2) return false;
    return surrounds(d1, d2, d3, s12, s23, s13, c12, c31, c23, RE2);
}

void assigncat_literal(std::span<const float> XC, std::span<const float> YC, int n, const Limits& lim, int& code) {
    const auto T = [&](int a) {
        const float RI = lim.RINT[static_cast<std::size_t>(a - 1)], RE = lim.REXT[static_cast<std::size_t>(a - 1)];
        // Missing points sit at kFar, about 2e14 away in squared spacing, so with ordinary limits
        // only the first point's distance can pass.
        if (n == 1) return INLIMIT(XC[0], YC[0], kFar, kFar, kFar, kFar, RI, RE);
        if (n == 2) return INLIMIT(XC[0], YC[0], XC[1], YC[1], kFar, kFar, RI, RE);
        for (int i = 0; i < n - 2; ++i)
            for (int j = i + 1; j < n - 1; ++j)
                for (int k = j + 1; k < n; ++k) {
                    const auto I = static_cast<std::size_t>(i), J = static_cast<std::size_t>(j),
                               K = static_cast<std::size_t>(k);
                    if (INLIMIT(XC[I], YC[I], XC[J], YC[J], XC[K], YC[K], RI, RE)) return true;
                }
        return false;
    };
    // Class 1 is tried only after class 2 passes; meeting the class 1 limits alone does not give
    // code 1.
    if (T(2))
        code = T(1) ? 1 : 2;
    else if (T(3))
        code = 3;
}

void Rules::fill_row(int i) {
    const auto I = static_cast<std::size_t>(i);
    for (int j = i + 1; j < n_; ++j) {
        const auto J = static_cast<std::size_t>(j);
        // One length serves both orders: (a - b)^2 = (b - a)^2 exactly.
        s_[I * kMaxKept + J] = sq(x_[I] - x_[J]) + sq(y_[I] - y_[J]);
        c_[I * kMaxKept + J] = x_[I] * y_[J] - x_[J] * y_[I];
        // Both orders are stored because covered reads c31 from row k, column i, with the later
        // point first.
        c_[J * kMaxKept + I] = x_[J] * y_[I] - x_[I] * y_[J];
    }
    row_ready_[I] = true;
}

bool Rules::covered(int n, float RI, float RE) {
    if (n == 1) return INLIMIT(x_[0], y_[0], kFar, kFar, kFar, kFar, RI, RE);
    if (n == 2) return INLIMIT(x_[0], y_[0], x_[1], y_[1], kFar, kFar, RI, RE);
    const float RE2 = RE * RE;
    // A first point within the extrapolation limit decides its triples.
    for (int i = 0; i < n - 2; ++i)
        if (RE2 > d_[static_cast<std::size_t>(i)]) return true;
    const float RI2 = RI * RI;
    for (int i = 0; i < n - 2; ++i) {
        // The pair lengths and cross products of a row, once a triple needs them.
        if (!row_ready_[static_cast<std::size_t>(i)]) fill_row(i);
        const std::size_t ri = static_cast<std::size_t>(i) * kMaxKept;
        const float d1 = d_[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < n - 1; ++j) {
            const std::size_t ij = ri + static_cast<std::size_t>(j);
            const float s12 = s_[ij];
            if (s12 > RI2) continue;
            if (!row_ready_[static_cast<std::size_t>(j)]) fill_row(j);
            const float d2 = d_[static_cast<std::size_t>(j)], c12 = c_[ij];
            int side12 = -1;  // the side test of the pair, once a triple needs it
            const std::size_t rj = static_cast<std::size_t>(j) * kMaxKept;
            for (int k = j + 1; k < n; ++k) {
                const auto K = static_cast<std::size_t>(k);
                const std::size_t jk = rj + K, ik = ri + K;
                const float s23 = s_[jk];
                if (s23 > RI2) continue;
                const float s13 = s_[ik];
                if (s13 > RI2) continue;
                // This test does not depend on k, but it may count only once some k has passed
                // both spacings, as in INLIMIT.
                if (side12 < 0) side12 = s12 * RE2 > c12 * c12 && s12 > d1 && s12 > d2 ? 1 : 0;
                if (side12 == 1) return true;
                const float d3 = d_[K], c31 = c_[K * kMaxKept + static_cast<std::size_t>(i)], c23 = c_[jk];
                if (s23 * RE2 >= c23 * c23 && s23 > d2 && s23 > d3) return true;
                if (s13 * RE2 >= c31 * c31 && s13 > d1 && s13 > d3) return true;
                // Two points at one plan position make the triangle's three
                // cross products cancel exactly: no area, the test fails.
                if (same(i, j) || same(j, k) || same(i, k)) continue;
                const float A = std::fabs(c12 + c31 + c23);
                if (0.001f * A > std::fabs(A - std::fabs(c12) - std::fabs(c31) - std::fabs(c23))) return true;
            }
        }
    }
    return false;
}

void Rules::ASSIGNCAT(std::span<const float> XC, std::span<const float> YC, int n, const Limits& lim, int& code) {
    if (n > kMaxKept) n = kMaxKept;
    if (n < 1) return;
    for (int k = 0; k < n; ++k) {
        const auto K = static_cast<std::size_t>(k);
        x_[K] = XC[K];
        y_[K] = YC[K];
        d_[K] = x_[K] * x_[K] + y_[K] * y_[K];
    }
    n_ = n;
    // Rows of the last block must be dropped here; between the classes of one block they stay
    // valid, since no limit enters them.
    std::fill_n(row_ready_.begin(), n, false);
    const auto T = [&](int a) {
        return covered(n, lim.RINT[static_cast<std::size_t>(a - 1)], lim.REXT[static_cast<std::size_t>(a - 1)]);
    };
    if (T(2))
        code = T(1) ? 1 : 2;
    else if (T(3))
        code = 3;
}

// Z must ascend and ZC must not fall between calls, as neither end moves back. With Z 1, 2, 3, 4,
// LO 1, HI 0, ZC 2.5 and DZ 1, HI goes to 3 and LO to 2. From that same start, no value in reach
// leaves LO above HI.
void ZSORT(std::span<const float> Z, float ZC, int& LO, int& HI, int N, float DZ) {
    const float top = ZC + DZ;
    int k = HI + 1;
    while (k <= N && Z[static_cast<std::size_t>(k - 1)] <= top) {
        HI = k;
        ++k;
    }
    if (LO > N) return;
    const float bottom = ZC - DZ;
    while (LO <= N && Z[static_cast<std::size_t>(LO - 1)] < bottom) ++LO;
}

}  // namespace confcode
