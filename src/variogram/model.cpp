/*
 * Evaluates nested variogram models, converts log variogram lags to relative ones and chooses
 * chart tick values. make_axis hands automatic axes to SCALIT and works out fixed ones itself;
 * both return ticks already multiplied by the factor that the caption announces.
 */
#include "variogram/model.hpp"

#include <cmath>

namespace variogram {

namespace {

constexpr std::array<std::string_view, 6> kTypeLabels = {
    "  SPHERICAL  ", "  LINEAR     ", "  EXPONENTIAL", "  GAUSSIAN   ", "  POWER      ", "  de WIJSIAN ",
};

// Must stay in ascending order, as must SMULT: SCALIT takes the first product that is large
// enough.
constexpr std::array<float, 5> VLAB = {1.0f, 2.0f, 2.5f, 4.0f, 5.0f};
constexpr std::array<float, 9> SMULT = {0.01f, 0.1f, 1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 100000.0f, 1000000.0f};
// Decades beyond the table: up to the largest 4-byte real.
constexpr int kMaxDecades = 45;

}  // namespace

std::string_view model_type_label(std::int32_t type) {
    if (type < 1 || type > static_cast<std::int32_t>(kTypeLabels.size())) return {};
    return kTypeLabels[static_cast<std::size_t>(type - 1)];
}

// At H = 0 the result is the nugget, not 0, plus the sills of structures without a range. A
// spherical structure with sill 2 and range 100 gives 2 * (0.75 - 0.0625) = 1.375 at H = 50.
float GAMVAL(float H, std::int32_t NVNEST, const std::array<std::int32_t, kMaxStructures>& VMODEL,
             const std::array<float, kMaxStructures>& SILL, const std::array<float, kMaxStructures>& RANGE,
             float nugget) {
    const int n = NVNEST < 0 ? 0 : (NVNEST > kMaxStructures ? kMaxStructures : NVNEST);
    float g = 0.0f;
    for (int k = 0; k < n; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const float c = SILL[i], a = RANGE[i];
        if (!(a > 0.0f)) {
            // No distance scale: the structure is at its sill everywhere.
            if (VMODEL[i] >= 1 && VMODEL[i] <= 4) g = g + c;
            continue;
        }
        const float r = H / a;
        switch (VMODEL[i]) {
            case 1: g = g + (H < a ? c * (1.5f * r - 0.5f * (r * r * r)) : c); break;
            case 2: g = g + (H < a ? c * H / a : c); break;
            case 3: g = g + (c - c * std::exp(-r)); break;
            case 4: g = g + (c - c * std::exp(-(r * r))); break;
            default: break;
        }
    }
    return g + nugget;
}

// Works in place, so a second call on the same table would convert the values twice. With V = 1
// and g = 1 the result is e - 1, about 1.718.
void CONVVG(int NLAG, LagTable& lags, float V) {
    const int n = NLAG < 0 ? 0 : (NLAG > kMaxLags ? kMaxLags : NLAG);
    const float ev = std::exp(V);
    for (int k = 0; k < n; ++k) {
        LagResult& l = lags[static_cast<std::size_t>(k)];
        if (l.ICUM > 0) l.VAR[3] = ev - std::exp(V - l.VAR[3]);
    }
}

void SCALIT(float vmax, std::span<float> VINTS, std::string& PLABEL, float& factor) {
    const int NINT = static_cast<int>(VINTS.size());
    factor = 1.0f;
    PLABEL = std::string(kNoCaption);
    float p = vmax / static_cast<float>(NINT);
    if (p <= 0.01f) {
        factor = 1000.0f;
        PLABEL = std::string(kThousandths);
    }
    // Both tests use the unscaled interval, so the multiplication has to wait until after them,
    // and the smaller threshold must come second to override the first. A vmax of 0 passes both
    // and ends with ticks of 0.01 under the millionths caption.
    if (p <= 0.00001f) {
        factor = 1000000.0f;
        PLABEL = std::string(kMillionths);
    }
    p = p * factor;
    float s = VLAB[0] * SMULT[0];
    float decade = SMULT[0];
    bool found = false;
    // For vmax = 0.03 and ten intervals, p is 0.003, scaled to 3; the first step not below it is
    // 4, so the ticks run 4, 8, up to 40.
    for (int i = 0; i < kMaxDecades && !found; ++i) {
        decade = i < static_cast<int>(SMULT.size()) ? SMULT[static_cast<std::size_t>(i)] : decade * 10.0f;
        for (float v : VLAB) {
            s = v * decade;
            if (p <= s) {
                found = true;
                break;
            }
        }
    }
    for (int k = 1; k <= NINT; ++k) VINTS[static_cast<std::size_t>(k - 1)] = s * static_cast<float>(k);
}

// n must not exceed the ten ticks that an Axis holds.
Axis make_axis(bool automatic, float interval, float top, int n, bool captioned) {
    Axis a;
    const std::span<float> ticks(a.ticks.data(), static_cast<std::size_t>(n));
    if (automatic || !(interval > 0.0f)) {
        SCALIT(top, ticks, a.caption, a.factor);
        return a;
    }
    a.fixed = true;
    if (captioned) {
        // The fixed axis is judged by its top, whereas SCALIT judges a single interval. Interval
        // 0.001 with n = 5 has top 0.005, so the factor is 1000 and the ticks are 1 to 5.
        const float axis_top = interval * static_cast<float>(n);
        if (axis_top <= 0.01f) {
            a.factor = 1000.0f;
            a.caption = std::string(kThousandths);
        }
        if (axis_top <= 0.00001f) {
            a.factor = 1000000.0f;
            a.caption = std::string(kMillionths);
        }
    }
    for (int k = 1; k <= n; ++k) ticks[static_cast<std::size_t>(k - 1)] = interval * static_cast<float>(k) * a.factor;
    return a;
}

}  // namespace variogram
