#include "plot/cells.hpp"

namespace plot {

float INTSCALE(int n, float v) {
    const float t = static_cast<float>(n) * 2.0f * v;
    float p = 0.01f;
    while (t / p > 32767.0f) p = p * 10.0f;
    return p;
}

}  // namespace plot
