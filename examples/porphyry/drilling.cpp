/*
 * Turns the deposit into drill holes by walking each one through the deposit's point functions.
 * drill lays out a 10 x 10 pattern, gives each hole a direction and perhaps survey stations, finds
 * its length, then fills 10 m composites from the 2 m samples inside them. hole_point places the
 * depths both while the length is sought and while grades and rocks are read, so the data agree
 * with the stored surveys. One random generator runs through all the holes, so the order and
 * number of draws are part of the result.
 */
#include "drilling.hpp"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "store/drillhole.hpp"
#include "store/modelfile.hpp"

namespace example {

namespace {

constexpr double kDegree = std::numbers::pi / 180;
constexpr double kSamplingError = 0.3;   // log standard deviation of a sample's error
constexpr double kCoreLoss = 1.0 / 70;   // chance that a sample is missing
constexpr int kPattern = 10;             // holes along each side
constexpr double kSpacing = kFullSpacing;
constexpr double kStationStep = 50;      // full-size distance between survey stations (m)

// The stock's axis in full-size plan coordinates (at mid-height).
constexpr double kAxisX = 255, kAxisY = 245;

}  // namespace

// With stations at 50 and 100 m and a depth of 75, the first station is passed: 50 m are walked in
// the collar's direction and 25 m remain. The loop stops at the second station, and the 25 m go in
// the first station's direction. Stations must be in order of increasing depth.
void hole_point(const support::DhHole& hole, float depth, double& east, double& north, double& elev) {
    // The walk of READSURV: whole segments between stations, each in the
    // direction above its lower station, then the rest of the depth.
    store::HolePoint pos{hole.east, hole.north, hole.elev};
    float remaining = depth, from = 0, az = hole.azimuth, dip = hole.dip;
    for (const auto& s : hole.surveys) {
        if (from <= depth && depth <= s.depth) break;
        pos = store::SURVPT(pos, s.depth - from, az, dip);
        remaining = depth - s.depth;
        from = s.depth;
        az = s.azimuth;
        dip = s.dip;
    }
    // Without stations, or at a depth up to the first one, this is the whole walk from the collar.
    // Past the last station the rest continues in that station's direction.
    pos = store::SURVPT(pos, remaining, az, dip);
    east = pos.east;
    north = pos.north;
    elev = pos.elev;
}

Drilling drill(const Deposit& deposit) {
    const Grid& g = deposit.grid();
    const double s = g.scale;
    // A fixed seed apart from the deposit's kSeed. Adding, removing or moving a draw below changes
    // what is drawn after it.
    Rng rng(Deposit::kSeed + 1);
    Drilling out;
    int number = 0;
    for (int j = 0; j < kPattern; ++j)
        for (int i = 0; i < kPattern; ++i) {
            // Every hole draws the same numbers in the same order.
            const double jx = rng.uniform(-10, 10), jy = rng.uniform(-10, 10);
            const bool inclined = rng.uniform() < 0.28;
            const double dip0 = rng.uniform(60, 70);
            const double az_jitter = rng.uniform(-25, 25);
            const double az_random = rng.uniform(0, 360);
            const double survey_draw = rng.uniform();
            const double end_draw = rng.uniform(3, 9);

            const double fx = kSpacing / 2 + kSpacing * i + jx;
            const double fy = kSpacing / 2 + kSpacing * j + jy;
            const double x = s * fx, y = s * fy;
            char name[16];
            std::snprintf(name, sizeof name, "DH-%03d", ++number);
            support::DhHole& h = out.composites.hole(name, g.origin_east + x, g.origin_north + y,
                                                     g.origin_elev + deposit.topography(x, y));
            if (inclined) {
                // Towards the stock, or anywhere when collared over it.
                const double dx = kAxisX - fx, dy = kAxisY - fy;
                // atan2 with east first gives an azimuth clockwise from north: dx = 230, dy = 0
                // gives 90, and the jitter makes it 65 to 115.
                double az = std::hypot(dx, dy) < 70 ? az_random : std::atan2(dx, dy) / kDegree + az_jitter;
                // The sum can be as low as -180 - 25 = -205, which this turns into 155.
                az = std::fmod(az + 360, 360);
                h.azimuth = static_cast<float>(az);
                h.dip = static_cast<float>(dip0);
                ++out.inclined;
            } else {
                h.azimuth = 0;
                h.dip = 90;
            }
            const bool surveyed = inclined ? survey_draw < 0.4 : survey_draw < 0.05;
            if (surveyed) {
                // Inclined holes flatten and swing clockwise; vertical ones
                // wander off the vertical.
                float az = inclined ? h.azimuth : static_cast<float>(az_random);
                float dip = inclined ? h.dip : 90.0f;
                // k runs from 1 to 7 at either scale. Seven steps take at most 17.5 degrees off an
                // inclined hole, which leaves at least 42.5.
                for (int k = 1; k * kStationStep * s < 400 * s; ++k) {
                    dip -= static_cast<float>(inclined ? rng.uniform(0.5, 2.5) : rng.uniform(0.3, 1.2));
                    az = static_cast<float>(std::fmod(az + rng.uniform(0.5, 3.0), 360.0));
                    h.survey(static_cast<float>(k * kStationStep * s), az, dip);
                }
                ++out.surveyed;
            }

            // Sample down the hole while the sample ends inside the model.
            const double bottom = s * end_draw, margin = s * 1;
            float depth = 0;
            for (;;) {
                double e, n, z;
                hole_point(h, depth + kSampleLength, e, n, z);
                const double lx = e - g.origin_east, ly = n - g.origin_north, lz = z - g.origin_elev;
                if (lz < bottom || lx < margin || lx > g.width() - margin || ly < margin ||
                    ly > g.length() - margin)
                    break;
                depth += kSampleLength;
            }
            // Only whole composites are kept: a depth of 36 m gives a length of 30. A depth below
            // 10 gives 0 and a hole without intervals.
            const float length = std::floor(depth / kCompositeLength) * kCompositeLength;
            // Only the stations above the end of the hole are kept.
            while (!h.surveys.empty() && h.surveys.back().depth >= length) h.surveys.pop_back();
            // A hole that loses all its stations counts as unsurveyed again. Dropping stations at
            // or below length moves no interval, since hole_point stops before using their
            // direction.
            if (!surveyed || h.surveys.empty()) {
                if (surveyed) --out.surveyed;
                h.surveys.clear();
            }

            // Copied after the surveys are trimmed and before composites are added, so both
            // databases place the hole alike.
            support::DhHole sh = h;  // the same hole in the sample database
            sh.intervals.clear();
            const int per_composite = static_cast<int>(kCompositeLength / kSampleLength);
            for (float from = 0; from + kCompositeLength <= length; from += kCompositeLength) {
                double sum = 0;
                int present = 0;
                for (int k = 0; k < per_composite; ++k) {
                    const float a = from + k * kSampleLength, b = a + kSampleLength;
                    double cu = 0;
                    for (int q = 0; q < 4; ++q) {
                        double e, n, z;
                        // The midpoints of four equal quarters: 0.25, 0.75, 1.25 and 1.75 m below
                        // the sample's top.
                        hole_point(h, a + (q + 0.5f) * kSampleLength / 4, e, n, z);
                        cu += deposit.grade(e - g.origin_east, n - g.origin_north, z - g.origin_elev);
                    }
                    // Subtracting half the variance makes the factor's mean 1, so the error
                    // scatters grades without raising them on average. Both draws are made even
                    // for a lost sample, so a loss does not shift later numbers.
                    cu = cu / 4 * std::exp(kSamplingError * rng.normal() - kSamplingError * kSamplingError / 2);
                    const bool lost = rng.uniform() < kCoreLoss;
                    double e, n, z;
                    hole_point(h, (a + b) / 2, e, n, z);
                    const int rock = deposit.rock(e - g.origin_east, n - g.origin_north, z - g.origin_elev);
                    sh.interval(a, b, static_cast<float>(rock),
                                {lost ? store::kMissing : static_cast<float>(cu)});
                    if (!lost) {
                        // Rounded to float first, so that the composite averages the values passed
                        // to the sample database.
                        sum += static_cast<float>(cu);
                        ++present;
                    }
                }
                double e, n, z;
                hole_point(h, from + kCompositeLength / 2, e, n, z);
                const int rock = deposit.rock(e - g.origin_east, n - g.origin_north, z - g.origin_elev);
                // One sample is enough: with three of five lost, the mean is over the other two.
                // With all five lost the interval is stored as missing and left out of
                // composite_points.
                const float cu = present ? static_cast<float>(sum / present) : store::kMissing;
                h.interval(from, from + kCompositeLength, static_cast<float>(rock), {cu});
                if (present)
                    out.composite_points.push_back({e - g.origin_east, n - g.origin_north, z - g.origin_elev, cu});
            }
            out.samples.holes().push_back(std::move(sh));
        }
    return out;
}

}  // namespace example
