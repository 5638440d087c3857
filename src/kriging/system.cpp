// Kriging system: KSETUP, KSOLVE and the sums formed from a solution.
#include <algorithm>
#include <cmath>

#include "kriging/kriging.hpp"
#include "platform/boxes.hpp"

namespace kriging {

void Engine::KSETUP(std::span<const float> X, std::span<const float> Y, std::span<const float> Z,
                    std::span<const float> U, float x0, float y0, float z0, float u0, int n,
                    KMatrix& A, KVector& B, std::int32_t mode) const {
    // U.K. values are read only when a drift or a substitution uses them.
    const bool uses_uk = mode >= 1 && mode <= 4;
    auto uk = [&](int i) { return uses_uk ? U[i] : 0.0f; };

    if (mode < 2 || mode > 4) {
        // Without a substituted axis: the covariances of sample i with the
        // samples after it side by side.
        std::array<float, kMaxSystem> c;
        for (int i = 0; i < n - 1; ++i) {
            const int m = n - 1 - i;
            COVPP_to(X[i], Y[i], Z[i], X.data() + i + 1, Y.data() + i + 1, Z.data() + i + 1, m, c.data());
            for (int j = i + 1; j < n; ++j) {
                A(i, j) = c[static_cast<std::size_t>(j - i - 1)];
                A(j, i) = c[static_cast<std::size_t>(j - i - 1)];
            }
        }
    } else {
        for (int i = 0; i < n - 1; ++i)
            for (int j = i + 1; j < n; ++j) {
                const float c = COVPPZ(X[j], Y[j], Z[j], uk(j), X[i], Y[i], Z[i], uk(i), mode);
                A(i, j) = c;
                A(j, i) = c;
            }
    }
    KSETUP_border(X, Y, Z, U, x0, y0, z0, u0, n, A, B, mode);
}

void Engine::KSETUP_border(std::span<const float> X, std::span<const float> Y, std::span<const float> Z,
                           std::span<const float> U, float x0, float y0, float z0, float u0, int n, KMatrix& A,
                           KVector& B, std::int32_t mode) const {
    const bool uses_uk = mode >= 1 && mode <= 4;
    auto uk = [&](int i) { return uses_uk ? U[i] : 0.0f; };
    for (int i = 0; i < n; ++i) A(i, i) = model.C0;

    // The covariances with the target side by side; with a substituted
    // axis one after the other.
    if (IACC >= 1 && IACC <= kMaxIacc)
        PBCOV_to(x0, y0, z0, X.data(), Y.data(), Z.data(), n, B.data());
    else if (mode < 2 || mode > 4)
        COVPP_to(x0, y0, z0, X.data(), Y.data(), Z.data(), n, B.data());
    else
        for (int i = 0; i < n; ++i) B[i] = COVPPZ(x0, y0, z0, u0, X[i], Y[i], Z[i], uk(i), mode);
    for (int i = 0; i < n; ++i) {
        A(i, n) = 1.0f;
        A(n, i) = 1.0f;
    }
    A(n, n) = 0.0f;
    B[n] = 1.0f;

    if (mode == 1 && run.NUK >= 1) {
        const int d = n + 1;
        for (int i = 0; i < n; ++i) {
            A(i, d) = U[i];
            A(d, i) = U[i];
        }
        A(d, n) = 0.0f;
        A(n, d) = 0.0f;
        A(d, d) = 0.0f;
        B[d] = u0;
    }
}

namespace {

// d[i] = d[i] - s[i] * f for i < 4 * runs, four side by side; both start
// on a 16-byte boundary and do not overlap (likewise below).
inline void subtract_scaled(float* __restrict dst, const float* __restrict src, float f, int runs) {
    float* d = static_cast<float*>(__builtin_assume_aligned(dst, 16));
    const float* s = static_cast<const float*>(__builtin_assume_aligned(src, 16));
    for (int b = 0; b < runs; ++b)
        for (int t = 0; t < 4; ++t) d[4 * b + t] = d[4 * b + t] - s[4 * b + t] * f;
}

// d[i] = s[i] * f for i < 4 * runs.
inline void scaled(float* __restrict dst, const float* __restrict src, float f, int runs) {
    float* d = static_cast<float*>(__builtin_assume_aligned(dst, 16));
    const float* s = static_cast<const float*>(__builtin_assume_aligned(src, 16));
    for (int b = 0; b < runs; ++b)
        for (int t = 0; t < 4; ++t) d[4 * b + t] = s[4 * b + t] * f;
}

// Four columns at once: dk[i] = dk[i] - s[i] * f[k] for the columns
// dk = dst + k * kStride, k < 4.
template <int kStride>
inline void subtract_scaled4(float* __restrict dst, const float* __restrict src, const float* f, int runs) {
    float* __restrict d0 = static_cast<float*>(__builtin_assume_aligned(dst, 16));
    float* __restrict d1 = static_cast<float*>(__builtin_assume_aligned(dst + kStride, 16));
    float* __restrict d2 = static_cast<float*>(__builtin_assume_aligned(dst + 2 * kStride, 16));
    float* __restrict d3 = static_cast<float*>(__builtin_assume_aligned(dst + 3 * kStride, 16));
    const float* s = static_cast<const float*>(__builtin_assume_aligned(src, 16));
    const float f0 = f[0], f1 = f[1], f2 = f[2], f3 = f[3];
    for (int b = 0; b < runs; ++b) {
        for (int t = 0; t < 4; ++t) d0[4 * b + t] = d0[4 * b + t] - s[4 * b + t] * f0;
        for (int t = 0; t < 4; ++t) d1[4 * b + t] = d1[4 * b + t] - s[4 * b + t] * f1;
        for (int t = 0; t < 4; ++t) d2[4 * b + t] = d2[4 * b + t] - s[4 * b + t] * f2;
        for (int t = 0; t < 4; ++t) d3[4 * b + t] = d3[4 * b + t] - s[4 * b + t] * f3;
    }
}

}  // namespace

std::int32_t Engine::KSOLVE(const KMatrix& A, const KVector& B, KVector& W, int N) {
    const int m = N + 1;
    // Rows are taken in runs of four from a multiple of four, columns in
    // fours from a multiple of four; the entries above the diagonal that
    // they take along are never read, and the rows and columns beyond the
    // system, zero at the start, never reach the solution.
    const int rows = (m + 3) / 4 * 4;
    Work& w = work_;
    for (int j = 0; j < rows; ++j) {
        float* c = w.col(j);
        const int i0 = j / 4 * 4;
        if (j < m) {
            const float* a = &A.a[static_cast<std::size_t>(j) * kMaxSystem];
            for (int i = i0; i < m; ++i) c[i] = a[i];
            for (int i = m; i < rows; ++i) c[i] = 0.0f;
        } else {
            for (int i = i0; i < rows; ++i) c[i] = 0.0f;
        }
    }
    float* x = w.W.data();
    for (int i = 0; i < m; ++i) x[i] = B[i];

    // A pivot that is not finite counts as singular as well.
    auto singular = [] {
        platform::ERRBOX(kSingularMessage);
        return 1;
    };

    // Forward elimination on the lower triangle; symmetry stands in for the
    // entries above the diagonal. Each entry gets the same operations in the
    // same order as one row update after the other gives it.
    float* f = w.f.data();
    for (int k = 0; k < m - 1; ++k) {
        const float* ck = w.col(k);
        const float p = ck[k];
        if (!std::isfinite(p) || std::fabs(p) <= 1.0e-6f) return singular();
        const float r = 1.0f / p;
        const int j0 = (k + 1) / 4 * 4;
        scaled(f + j0, ck + j0, r, (rows - j0) / 4);
        const float xk = x[k];
        for (int j = k + 1; j < m; ++j) x[j] = x[j] - xk * f[j];
        // The columns up to the next multiple of four one by one, then four
        // at a time.
        const int j1 = std::min((k + 4) / 4 * 4, rows);
        for (int j = k + 1; j < j1; ++j) subtract_scaled(w.col(j) + j0, ck + j0, f[j], (rows - j0) / 4);
        for (int j = j1; j < rows; j += 4) subtract_scaled4<kWorkRows>(w.col(j) + j, ck + j, f + j, (rows - j) / 4);
    }
    // The last pivot passes at exactly 1e-6.
    const float last = w.col(m - 1)[m - 1];
    if (!std::isfinite(last) || std::fabs(last) < 1.0e-6f) return singular();

    for (int q = m - 1; q >= 0; --q) {
        x[q] = x[q] / w.col(q)[q];
        const float xq = x[q];
        for (int j = 0; j < q; ++j) x[j] = x[j] - xq * w.col(j)[q];
    }
    for (int i = 0; i < m; ++i) W[i] = x[i];
    return 0;
}

float Engine::KRGVAR(const KVector& W, const KVector& B, int N, float V) {
    float s = 0.0f;
    for (int i = 0; i <= N; ++i) s = s + W[i] * B[i];
    return V - s;
}

float Engine::WTMEAN(std::span<const float> W, std::span<const float> V, int N) {
    float sw = 0.0f, swv = 0.0f;
    for (int i = 0; i < N; ++i) {
        swv = swv + W[i] * V[i];
        sw = sw + W[i];
    }
    return swv / sw;
}

float Engine::KWTVAR(std::span<const float> W, std::span<const float> V, int NV, int NQ,
                     const KMatrix& A) const {
    float sq = 0.0f, cross = 0.0f;
    for (int i = 0; i < NQ; ++i) {
        sq = sq + W[i] * W[i];
        for (int j = i + 1; j < NQ; ++j) cross = cross + W[i] * W[j] * A(i, j);
    }
    const float Q = model.C0 * sq + 2.0f * cross;
    const float mean = WTMEAN(W, V, NV);
    return std::exp(mean + (model.C0 - Q) / 2.0f) - run.log_constant;
}

float Engine::WTERR(std::span<const float> W, const KVector& B, int N, float V,
                    const KMatrix& A) const {
    float sq = 0.0f, cross = 0.0f, wb = 0.0f;
    for (int i = 0; i < N; ++i) {
        sq = sq + W[i] * W[i];
        wb = wb + W[i] * B[i];
        for (int j = i + 1; j < N; ++j) cross = cross + W[i] * W[j] * A(j, i);
    }
    return model.C0 * sq + V + 2.0f * cross - 2.0f * wb;
}

}  // namespace kriging
