// Block discretisation: point-block covariance PBCOV and block variance BLKVAR.
#include <cmath>

#include "kriging/kriging.hpp"

namespace kriging {

float Engine::PBCOV(float x0, float y0, float z0, float px, float py, float pz) const {
    const int n = IACC + 1;
    const float fn = static_cast<float>(n);
    const float dx = XSIZE / fn, dy = YSIZE / fn;
    const float xs = x0 - XSIZE / 2.0f, ys = y0 - YSIZE / 2.0f;
    float sum = 0.0f;
    for (int i = 1; i <= n; ++i) {
        const float gy = ys + (static_cast<float>(i) - 0.5f) * dy;
        for (int j = 1; j <= n; ++j) {
            const float gx = xs + (static_cast<float>(j) - 0.5f) * dx;
            float c = COVPP(gx, gy, z0, px, py, pz);
            if (run.log_transform) c = std::exp(c);
            sum = sum + c;
        }
    }
    const float mean = sum / (fn * fn);
    return run.log_transform ? std::log(mean) : mean;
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
