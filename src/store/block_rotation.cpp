#include "store/block_rotation.hpp"

#include "store/modelfile.hpp"

namespace store {

bool block_rotation(const BlockRotation& r, const std::array<float, 5>& values, geom::Mat3& rot,
                    std::array<float, 3>* ratios) {
    std::array<float, 3> arot = r.AROT;
    std::array<float, 3> ax = r.AX;
    bool changed = false;
    for (int i = 0; i < 5; ++i) {
        if (r.use[static_cast<std::size_t>(i)] != 1) continue;
        float v = values[static_cast<std::size_t>(i)];
        if (v == kMissing) continue;
        // A ratio of 0 or less counts as no value, as in the estimation: it
        // would make every distance infinite or not a number.
        if (i >= 3 && !(v > 0.0f)) continue;
        if (i == 0) {
            v -= r.project_rotation;
            if (v < 0.0f) v += 360.0f;
        }
        float& target = i < 3 ? arot[static_cast<std::size_t>(i)] : ax[static_cast<std::size_t>(i - 2)];
        const float answer = i < 3 ? r.AROT[static_cast<std::size_t>(i)] : r.AX[static_cast<std::size_t>(i - 2)];
        if (v != answer) {
            target = v;
            changed = true;
        }
    }
    if (ratios) *ratios = changed ? ax : r.AX;
    rot = changed ? geom::search_matrix(r.TILTTYPE, arot, 1.0f, ax[1], ax[2]) : r.DEFAULTROT;
    return changed;
}

}  // namespace store
