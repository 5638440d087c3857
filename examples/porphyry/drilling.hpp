// The drilling of the example deposit: about 100 holes on a jittered 50 m
// pattern (25 m in the small deposit), a quarter of them inclined at 60-70
// degrees towards the stock and some of those (and a few vertical ones)
// with down-hole surveys every 50 m. Every hole is sampled in 2 m samples
// (core loss leaves about one in seventy missing) and the samples are
// composited to 10 m.
//
// A sample's copper is the mean of the deposit's point grade at four points
// along it, times a sampling error exp(0.3 e - 0.045), e ~ N(0, 1) (the
// nugget effect); a composite's is the mean of its samples that are not
// missing. Rock codes are those of the interval's mid-depth. Positions along
// a hole follow its surveys exactly as the programs place them (READSURV).
#pragma once

#include <vector>

#include "deposit.hpp"
#include "support/dh_builder.hpp"

namespace example {

inline constexpr double kFullSpacing = 50;  // pattern spacing of the full-size deposit (m)
inline constexpr float kSampleLength = 2;
inline constexpr float kCompositeLength = 10;

// A composite's copper at its mid-depth (grid frame).
struct DataPoint {
    double x = 0, y = 0, z = 0, cu = 0;
};

struct Drilling {
    support::DhDatabase samples{{"CU"}};
    support::DhDatabase composites{{"CU"}};
    int inclined = 0;  // holes with a collar dip below 90
    int surveyed = 0;  // holes with survey stations
    std::vector<DataPoint> composite_points;  // composites with a value
};

Drilling drill(const Deposit& deposit);

// World position at `depth` along `hole` (collar and surveys as stored).
void hole_point(const support::DhHole& hole, float depth, double& east, double& north, double& elev);

}  // namespace example
