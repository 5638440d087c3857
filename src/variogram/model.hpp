// Nested variogram models and chart axes of the display programs (the plot,
// the character chart and the interactive fitter).
//
//   GAMVAL   value of a nugget plus up to ten structures at a distance H;
//   CONVVG   experimental values of a log variogram shown as a relative
//            variogram: g -> e^V - e^(V - g) for the lags with pairs;
//   SCALIT   axis interval of 1, 2, 2.5, 4 or 5 times a power of ten with a
//            power-of-ten caption for tiny values.
//
// Structure types: 1 spherical, 2 linear, 3 exponential, 4 gaussian (the
// range is the scale parameter: no factor 3 in the exponents); 5 power and
// 6 de Wijsian have labels but no formula and add nothing. A structure with
// a range of 0 or less is at its sill at every distance. All arithmetic is
// 4-byte, in the order written.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "variogram/engine.hpp"

namespace variogram {

constexpr int kMaxStructures = 10;

// The model of one direction.
struct NestedModel {
    std::int32_t NVNEST = 0;  // structures in use, 0..10
    std::array<std::int32_t, kMaxStructures> VXTYPE{};
    std::array<float, kMaxStructures> SILL{}, RANGE{};
    float nugget = 0;
};

// The 13-character label of a structure type 1..6 ("  SPHERICAL  "), or
// an empty view for any other type.
std::string_view model_type_label(std::int32_t type);

float GAMVAL(float H, std::int32_t NVNEST, const std::array<std::int32_t, kMaxStructures>& VMODEL,
             const std::array<float, kMaxStructures>& SILL, const std::array<float, kMaxStructures>& RANGE,
             float nugget);
inline float GAMVAL(float H, const NestedModel& m) { return GAMVAL(H, m.NVNEST, m.VXTYPE, m.SILL, m.RANGE, m.nugget); }

// Lags 1..NLAG of one direction; the fourth value of every lag with pairs
// is converted with the log variance V.
void CONVVG(int NLAG, LagTable& lags, float V);

// The caption of an axis without a power of ten, and the two with one.
inline constexpr std::string_view kNoCaption = "        ";
inline constexpr std::string_view kThousandths = "(x10**3)";
inline constexpr std::string_view kMillionths = "(x10**6)";

// VINTS[0..NINT-1] (NINT = VINTS.size()) receive the tick values as
// printed, PLABEL the 8-character caption and factor 1, 1000 or 1000000
// (printed = true value x factor).
void SCALIT(float vmax, std::span<float> VINTS, std::string& PLABEL, float& factor);

// One axis of a chart: tick values 1..n in printed units, caption, factor.
struct Axis {
    std::array<float, 10> ticks{};
    std::string caption = std::string(kNoCaption);
    float factor = 1;
    bool fixed = false;  // the ticks come from the fixed interval
};
// An automatic axis (SCALIT over `n` intervals up to `top`) or, when
// `automatic` is false and the interval is positive, ticks interval x k;
// with `captioned` the fixed axis takes the caption and factor that its
// top (n x interval) calls for (at most 0.01: thousandths, at most 0.00001:
// millionths) and its ticks are multiplied by the factor. A fixed interval
// of 0 or less cannot make an axis and is scaled automatically.
Axis make_axis(bool automatic, float interval, float top, int n, bool captioned);

}  // namespace variogram
