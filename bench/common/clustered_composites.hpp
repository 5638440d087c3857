// A drill-hole database for the presort benchmarks: `holes` vertical holes
// gathered around 40 cluster centres over 2000 x 2000, each straight down in
// `per_hole` intervals of 2.5, one lognormal grade label; CHED, COMP and
// DBINFO in a temporary folder that is the working folder while it lives.
#pragma once

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "support/dh_builder.hpp"
#include "support/scratch_dir.hpp"

namespace bench {

struct ClusteredComposites {
    support::ScratchDir dir;
    ClusteredComposites(int holes, int per_hole) {
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> centre(100.0f, 1900.0f);
        std::normal_distribution<float> spread(0.0f, 120.0f);
        std::lognormal_distribution<float> grade(0.0f, 1.0f);
        std::vector<std::array<float, 2>> clusters(40);
        for (auto& c : clusters) c = {centre(rng), centre(rng)};
        support::DhDatabase db;
        for (int h = 0; h < holes; ++h) {
            const auto& c = clusters[static_cast<std::size_t>(h) % clusters.size()];
            const float east = std::clamp(c[0] + spread(rng), 0.0f, 2000.0f);
            const float north = std::clamp(c[1] + spread(rng), 0.0f, 2000.0f);
            auto& hole = db.hole("H" + std::to_string(h + 1), east, north, 250);
            for (int k = 0; k < per_hole; ++k)
                hole.interval(2.5f * static_cast<float>(k), 2.5f * static_cast<float>(k) + 2.5f, 1, {grade(rng)});
        }
        db.write_composites();
    }
};

}  // namespace bench
