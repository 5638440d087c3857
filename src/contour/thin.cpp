#include "contour/thin.hpp"

#include <cmath>

namespace contour {

void SIMFLT(std::span<const double> XIN, std::span<const double> YIN, int N, std::span<double> XOUT,
            std::span<double> YOUT, int& NOUT) {
    // 1-based points as in the description above.
    const auto X = [&](int k) { return XIN[static_cast<std::size_t>(k - 1)]; };
    const auto Y = [&](int k) { return YIN[static_cast<std::size_t>(k - 1)]; };
    NOUT = 0;
    const auto append = [&](int k) {
        XOUT[static_cast<std::size_t>(NOUT)] = X(k);
        YOUT[static_cast<std::size_t>(NOUT)] = Y(k);
        ++NOUT;
    };
    if (N <= 2) {
        for (int k = 1; k <= N; ++k) append(k);
        return;
    }
    append(1);
    int a = 1;
    for (;;) {
        if (a > N - 2) break;
        bool moved = false;
        for (int b = a + 1; b < N && !moved; ++b) {
            // The trial chord from the anchor to q = b + 1; its length is
            // the same for every point tried against it.
            const int q = b + 1;
            const double ex = X(q) - X(a), ey = Y(q) - Y(a);
            const double L = std::sqrt(ex * ex + ey * ey);
            for (int m = a + 1; m <= b; ++m) {
                const double dx = X(m) - X(a), dy = Y(m) - Y(a);
                const float d = L > 0 ? static_cast<float>((dx * ey - ex * dy) / L)
                                      : static_cast<float>(kZeroChordDistance);
                if (std::fabs(d) > kThinTolerance) {
                    append(m);
                    a = m;
                    moved = true;
                    break;
                }
            }
        }
        if (!moved) break;  // every point up to N lies within the tolerance
    }
    append(N);
}

}  // namespace contour
