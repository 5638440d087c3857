// The per-block rotation of the presort and the estimation: the search
// matrix of one block from the five per-block model values read from the
// block's model files.
#pragma once

#include <array>

#include "geom/rotation.hpp"

namespace store {

// The angles and ratios of the answers, the five model values of the block
// (-999.99 where a model has none) and which models are used. Returns true
// when a value differs from the answers, with `rot` the block's own matrix;
// false with `rot` the default matrix.
struct BlockRotation {
    std::array<float, 3> AROT{};  // grid-frame azimuth, dip, third angle
    std::array<float, 3> AX{1, 1, 1};
    std::array<int, 5> use{};     // ROT1, ROT2, ROT3, AR2, AR3
    int TILTTYPE = 1;
    float project_rotation = 0;
    geom::Mat3 DEFAULTROT{1, 0, 0, 0, 1, 0, 0, 0, 1};
};
bool block_rotation(const BlockRotation& r, const std::array<float, 5>& values, geom::Mat3& rot,
                    std::array<float, 3>* ratios = nullptr);

}  // namespace store
