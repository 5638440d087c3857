// Block discretisation: point-block covariance PBCOV and block variance BLKVAR.
#include <array>
#include <cmath>

#include "kriging/kriging.hpp"

namespace kriging {

float Engine::PBCOV(float x0, float y0, float z0, float px, float py, float pz) const {
    const int n = IACC + 1;
    const float fn = static_cast<float>(n);
    const float dx = XSIZE / fn, dy = YSIZE / fn;
    const float xs = x0 - XSIZE / 2.0f, ys = y0 - YSIZE / 2.0f;
    // The grid points row by row, their covariances with the point side by
    // side, summed in grid order.
    constexpr int kGrid = (kMaxIacc + 1) * (kMaxIacc + 1);
    std::array<float, kGrid> GX{}, GY{}, GZ{}, C{};
    int g = 0;
    for (int i = 1; i <= n; ++i) {
        const float gy = ys + (static_cast<float>(i) - 0.5f) * dy;
        for (int j = 1; j <= n; ++j, ++g) {
            GX[static_cast<std::size_t>(g)] = xs + (static_cast<float>(j) - 0.5f) * dx;
            GY[static_cast<std::size_t>(g)] = gy;
            GZ[static_cast<std::size_t>(g)] = z0;
        }
    }
    COVPP_to(px, py, pz, GX.data(), GY.data(), GZ.data(), g, C.data());
    float sum = 0.0f;
    for (int k = 0; k < g; ++k) {
        float c = C[static_cast<std::size_t>(k)];
        if (run.log_transform) c = std::exp(c);
        sum = sum + c;
    }
    const float mean = sum / (fn * fn);
    return run.log_transform ? std::log(mean) : mean;
}

void Engine::PBCOV_to(float x0, float y0, float z0, const float* PX, const float* PY, const float* PZ, int n,
                      float* out) const {
    const int k = IACC + 1;
    const float fn = static_cast<float>(k);
    const float dx = XSIZE / fn, dy = YSIZE / fn;
    const float xs = x0 - XSIZE / 2.0f, ys = y0 - YSIZE / 2.0f;
    // Grid point after grid point, the covariances with all the points side
    // by side; each point's sum still runs in grid order.
    std::array<float, kMaxSystem> sum{}, c;
    for (int i = 1; i <= k; ++i) {
        const float gy = ys + (static_cast<float>(i) - 0.5f) * dy;
        for (int j = 1; j <= k; ++j) {
            const float gx = xs + (static_cast<float>(j) - 0.5f) * dx;
            COVPP_to(gx, gy, z0, PX, PY, PZ, n, c.data());
            if (run.log_transform)
                for (int t = 0; t < n; ++t) sum[t] = sum[t] + std::exp(c[t]);
            else
                for (int t = 0; t < n; ++t) sum[t] = sum[t] + c[t];
        }
    }
    for (int t = 0; t < n; ++t) {
        const float mean = sum[t] / (fn * fn);
        out[t] = run.log_transform ? std::log(mean) : mean;
    }
}

float Engine::BLKVAR() const {
    const int n = IACC + 1;
    const float fn = static_cast<float>(n);
    const float dx = XSIZE / fn, dy = YSIZE / fn;
    const float cx = XSIZE / 2.0f, cy = YSIZE / 2.0f, cz = ZSIZE / 2.0f;
    float sum = 0.0f;
    for (int i = 1; i <= n; ++i) {
        const float gy = (static_cast<float>(i) - 0.5f) * dy;
        for (int j = 1; j <= n; ++j) {
            const float gx = (static_cast<float>(j) - 0.5f) * dx;
            float b = PBCOV(gx, gy, cz, cx, cy, cz);
            // With the log transform PBCOV is ln of a mean on the lognormal
            // scale; the block mean is taken on that same scale.
            if (run.log_transform) b = std::exp(b);
            sum = sum + b;
        }
    }
    const float mean = sum / (fn * fn);
    return run.log_transform ? std::log(mean) : mean;
}

void Engine::set_block_variance() {
    run.block_variance = IACC == 0 ? model.C0 : BLKVAR();
}

}  // namespace kriging
