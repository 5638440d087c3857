// The engine against a brute-force reference: every pair of points is
// tested with the direction rules applied literally in double precision
// (frame, tail and head by the along-direction coordinate, windows, distance,
// lag), on random 3D data, for four directions, both tilt conventions and
// every variogram kind. Pairs that lie so close to a rule's boundary that
// single precision may decide them differently are kept out of the data, so
// pair counts must agree exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "variogram/engine.hpp"

namespace {

// Single-precision pi widened to double, about 9e-8 above the true value.
constexpr double kPiF = static_cast<double>(3.1415927f);
constexpr double kTol = 1e-4;  // length units; single precision errs by about 1e-5 here

// Coordinates are double, but the test fills them with values already rounded to float, so the
// engine gets exactly the same points. rck counts from 1.
struct Pt {
    double x, y, z;
    float v;
    std::int32_t rck;
};

struct RefLag {
    std::int64_t n = 0;
    // In Q2 and DXQ2, index 0 holds plain squared differences and index 1 relative ones. absQ sums
    // magnitudes, because the signed Q can cancel to almost 0 and would give no usable tolerance.
    double D = 0, Q = 0, Q2[2] = {0, 0}, DXQ2[2] = {0, 0}, AVG = 0, absQ = 0;
    double TM = 0, HM = 0, TV = 0, HV = 0, GAM = 0;
};

// The rows are the axes of the direction: row 0 across it, row 1 along it, row 2 perpendicular to
// both.
struct Frame {
    double r[3][3];
};

// Builds the rotation matrix. With no dip or tilt, an angle of 0 makes row 1 point along +y and 90
// along +x, and both conventions give the same matrix.
Frame frame_of(double ang, double dip, double tilt, double rotation, int tilttype) {
    double a = ang - rotation;
    // One turn is added at most: 10 - 25 = -15 becomes 345.
    if (a < 0) a += 360;
    const double k = kPiF / 180.0;
    const double sa = std::sin(a * k), ca = std::cos(a * k);
    const double sp = std::sin(dip * k), cp = std::cos(dip * k);
    const double st = std::sin(tilt * k), ct = std::cos(tilt * k);
    Frame f;
    // Here the tilt turns rows 0 and 2 about the along axis and leaves row 1 alone. In the other
    // convention it moves row 1 as well, and row 2 depends only on angle and dip.
    if (tilttype == 1) {
        const double m[3][3] = {{ca * ct - sa * sp * st, -sa * ct - ca * sp * st, -cp * st},
                                {sa * cp, ca * cp, -sp},
                                {sa * sp * ct + ca * st, ca * sp * ct - sa * st, cp * ct}};
        std::memcpy(f.r, m, sizeof m);
    } else {
        const double m[3][3] = {{ca * ct - sa * cp * st, -sa * ct - ca * cp * st, sp * st},
                                {sa * cp * ct + ca * st, ca * cp * ct - sa * st, -sp * ct},
                                {sa * sp, ca * sp, cp}};
        std::memcpy(f.r, m, sizeof m);
    }
    // Clears rounding residue. The cosine of 90 degrees with this pi is about 4.4e-8 in size,
    // above the limit, and stays.
    for (auto& row : f.r)
        for (double& e : row)
            if (std::fabs(e) <= 1e-8) e = 0;
    return f;
}

struct RefDirection {
    variogram::Direction dir;
    std::vector<RefLag> lags = std::vector<RefLag>(25);
};

using Match = std::array<std::array<bool, variogram::kMaxCodes>, variogram::kMaxCodes>;

// Walks every pair of one direction. Returns false (and notes the pair)
// when a pair lies within kTol of a boundary it reaches.
void reference(const std::vector<Pt>& pts, variogram::Direction dir, double rotation, int tilttype,
               const Match& match, RefDirection& out, std::set<std::size_t>* ambiguous) {
    // Capped before L is computed, so the reach shrinks too: a class of 2.5 with 30 lags reaches
    // 62.5, not 75.
    if (dir.KLAG > 25) dir.KLAG = 25;
    const double C = dir.CLASS, L = C * dir.KLAG, L2 = L * L, dmin = 0.01 * C;
    // Turns a window angle and band into a line, slope * distance + b. Above 89.9 degrees the
    // window is fully open: b = L admits even a pair with no separation along the direction.
    auto window = [&](double angle, double band, double& slope, double& b) {
        if (angle > 89.9) {
            slope = 1e20;
            b = L;
        } else {
            slope = std::tan(angle * 0.017453292);
            b = band;
        }
    };
    double xs, xb, zs, zb;
    window(dir.XWIN, dir.XBAND, xs, xb);
    window(dir.ZWIN, dir.ZBAND, zs, zb);
    const Frame f = frame_of(dir.ANG, dir.DIP, dir.TILT, rotation, tilttype);
    std::vector<std::array<double, 3>> q(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i)
        for (int r = 0; r < 3; ++r) q[i][r] = f.r[r][0] * pts[i].x + f.r[r][1] * pts[i].y + f.r[r][2] * pts[i].z;

    for (std::size_t a = 0; a < pts.size(); ++a)
        for (std::size_t b = a + 1; b < pts.size(); ++b) {
            bool near = false;
            // Returns whether the rule passes and, separately, marks the pair when the margin is
            // within tolerance on either side. scale converts the tolerance to the units of the
            // margin.
            auto check = [&](double margin, double scale = 1) {
                if (std::fabs(margin) < kTol * scale) near = true;
                return margin >= 0;
            };
            // The tail is the point with the smaller along coordinate; on a tie the earlier point
            // stays the tail.
            std::size_t t = a, h = b;
            if (q[b][1] < q[a][1]) std::swap(t, h);
            const double dy = q[h][1] - q[t][1];
            const double dx = std::fabs(q[h][0] - q[t][0]);
            const double dz = std::fabs(q[h][2] - q[t][2]);
            const double hh = dx * dx + dy * dy;
            const double d2 = dz * dz + hh;
            if (dy > L) {  // beyond the bound search; near only when the distance is near L too
                // d2 - L2 is about 2L times the excess length, hence the factor. The pair is noted
                // here because the continue skips the common insert below.
                if (d2 - L2 < kTol * 2 * L && ambiguous) ambiguous->insert(b);
                continue;
            }
            // Which point is the tail matters once the pair can pass the primary window.
            if (dy < kTol && dx <= xb + kTol) near = true;
            // Indexed by tail, then head, so the order matters. Once a rule fails, the && chain
            // skips the later checks, and boundaries the pair never reaches do not mark it.
            bool ok = match[pts[t].rck - 1][pts[h].rck - 1];
            ok = ok && check(dy * xs + xb - dx);
            ok = ok && check(std::sqrt(hh) * zs + zb - dz);
            ok = ok && check(L2 - d2, 2 * L);
            double dist = std::sqrt(d2);
            // Coincident points count with 1 % of the class width, which also keeps the distance
            // sum used as a divisor above 0.
            if (dist < dmin) dist = dmin;
            // Truncation makes lag 1 half a class wide and centres the others on multiples of C.
            // With C = 4, a distance of 1.9 gives 1.975, lag 1; 2.0 gives lag 2 and 7 gives 3.25,
            // lag 3.
            const double lagpos = dist / C + 1.5;
            // Called only for its marking; multiplying by C turns the gap to the nearest lag limit
            // back into length.
            if (ok) check((lagpos - std::round(lagpos)) * C);
            const int k = static_cast<int>(lagpos);
            // Drops the outer half class although it lies within L: with C = 4 and 10 lags, 38.5
            // gives 11.125, lag 11.
            ok = ok && k <= dir.KLAG;
            // Comes before the rejection, since a pair that barely fails is as doubtful as one
            // that barely passes. Removing one of its two points is enough, so only b is noted.
            if (near && ambiguous) ambiguous->insert(b);
            if (!ok) continue;
            const double tv = pts[t].v, hv = pts[h].v;
            RefLag& s = out.lags[static_cast<std::size_t>(k - 1)];
            s.n += 1;
            s.D += dist;
            s.Q += tv - hv;
            s.absQ += std::fabs(tv - hv);
            const double sq = (tv - hv) * (tv - hv);
            const double rel = sq / (((tv + hv) * 0.5) * ((tv + hv) * 0.5));
            s.Q2[0] += sq;
            s.Q2[1] += rel;
            s.DXQ2[0] += dist * sq;
            s.DXQ2[1] += dist * rel;
            s.AVG += tv + hv;
            s.TM += tv;
            s.HM += hv;
            s.TV += tv * tv;
            s.HV += hv * hv;
            s.GAM += tv * hv;
        }
}

std::vector<variogram::Direction> directions() {
    std::vector<variogram::Direction> ds(4);
    ds[0] = {30, 0, 0, 4, 10, 22.5f, 5, 10, 3, 0};
    ds[1] = {135, 40, 15, 3, 12, 45, 2, 30, 1, 0};
    ds[2] = {300, -20, -35, 6, 7, 90, 0, 15, 4, 0};
    ds[3] = {10, 70, 0, 2.5f, 30, 60, 0, 90, 0, 0};
    return ds;
}

// scale is separate from want because want can be close to 0 through cancellation. A scale of 2
// allows a difference of 2e-6.
void expect_rel(double got, double want, double scale, const std::string& what, double absolute = 0) {
    EXPECT_LE(std::fabs(got - want), 1e-6 * scale + absolute) << what << ": " << got << " vs " << want;
}

// Distances come from single-precision coordinates of magnitude up to 100:
// beside the relative 1e-6 they may differ by about one unit in the last
// place of such a coordinate, which matters for the short pairs of lag 1.
constexpr double kCoordUlp = 100.0 / (1 << 23);

TEST(ReferenceComparison, RandomDataEveryKindAndFrame) {
    const float rotation = 25;
    Match match{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) match[i][j] = true;
    // The reverse order stays allowed, so an engine that swaps tail and head gets different
    // counts.
    match[1][0] = false;  // rock 2 tail with rock 1 head: no pair
    match[2][2] = false;

    // The seed fixes the generator's sequence, but the standard leaves the distributions to the
    // library, so the points can differ between platforms.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> xy(-100, 100), zz(-25, 25), noise(-0.5, 0.5);
    std::uniform_int_distribution<int> rock(1, 3);
    std::vector<Pt> all;
    for (int i = 0; i < 2300; ++i) {
        Pt p{static_cast<double>(static_cast<float>(xy(rng))), static_cast<double>(static_cast<float>(xy(rng))),
             static_cast<double>(static_cast<float>(zz(rng))), 0, rock(rng)};
        // The terms keep v between about 0.5 and 4.5. It must stay positive, because the relative
        // kind divides by the squared pair mean.
        p.v = static_cast<float>(2.5 + std::sin(p.x / 15) * std::cos(p.y / 20) + p.z / 50 + noise(rng));
        all.push_back(p);
    }
    // Keep out points of pairs near a boundary of any frame.
    std::set<std::size_t> ambiguous;
    // One point set serves all eight frames, so a point doubtful in any of them has to go.
    for (int tilttype : {1, 2})
        for (const auto& d : directions()) {
            RefDirection r;
            reference(all, d, rotation, tilttype, match, r, &ambiguous);
        }
    // Takes the first 2000 survivors, so up to 300 of the 2300 points may be lost.
    std::vector<Pt> pts;
    for (std::size_t i = 0; i < all.size() && pts.size() < 2000; ++i)
        if (!ambiguous.count(i)) pts.push_back(all[i]);
    ASSERT_EQ(pts.size(), 2000u) << ambiguous.size() << " points near a boundary";

    for (int tilttype : {1, 2}) {
        std::vector<RefDirection> ref(4);
        for (int d = 0; d < 4; ++d) {
            std::set<std::size_t> again;
            reference(pts, directions()[d], rotation, tilttype, match, ref[d], &again);
            // Every doubtful pair lost a point above, so none may remain; otherwise exact counts
            // could not be demanded.
            ASSERT_TRUE(again.empty());
        }
        // The reference holds the sums for all kinds, so it is computed once per tilt convention.
        for (std::int32_t kind : {0, variogram::kRelative, variogram::kCorrelogram}) {
            variogram::SearchSettings s;
            s.TILTTYPE = tilttype;
            s.MATCH = match;
            s.IVTYPE = kind;
            s.rotation = rotation;
            variogram::LagSums sums(kind);
            std::int64_t total = 0;
            for (int d = 1; d <= 4; ++d) {
                // Filled anew for each direction, so nothing an earlier search did to the points
                // carries over.
                variogram::Points p(2000);
                for (std::size_t i = 0; i < pts.size(); ++i) {
                    p.X[i] = static_cast<float>(pts[i].x);
                    p.Y[i] = static_cast<float>(pts[i].y);
                    p.Z[i] = static_cast<float>(pts[i].z);
                    p.V[i] = pts[i].v;
                    p.RCK[i] = pts[i].rck;
                }
                p.N = 2000;
                variogram::Direction dir = directions()[d - 1];
                const variogram::Limits lim = variogram::setup_direction(dir);
                ASSERT_EQ(variogram::search_direction(p, dir, lim, s, sums, d), variogram::SearchResult::Done);
                const variogram::LagTable t = variogram::lag_results(sums, d);
                // Runs over all 25 lags even when the direction has fewer; the reference is 0
                // there and the engine must agree.
                for (int k = 1; k <= 25; ++k) {
                    const RefLag& r = ref[d - 1].lags[static_cast<std::size_t>(k - 1)];
                    const variogram::LagResult& e = t[static_cast<std::size_t>(k - 1)];
                    const std::string what = "tilttype " + std::to_string(tilttype) + " kind " +
                                             std::to_string(kind) + " direction " + std::to_string(d) + " lag " +
                                             std::to_string(k);
                    // Stops the test on a mismatch, as averages over different pairs cannot be
                    // compared.
                    ASSERT_EQ(e.ICUM, r.n) << what;
                    total += r.n;
                    if (r.n == 0) continue;
                    const double n = static_cast<double>(r.n);
                    expect_rel(e.VAR[0], r.D / n, r.D / n, what + " distance", kCoordUlp);
                    if (kind == variogram::kCorrelogram) {
                        double tm = r.TM / n, hm = r.HM / n;
                        // Rounding can push a variance slightly below 0, which the square root
                        // would turn into NaN.
                        double tsd = std::sqrt(std::max(0.0, r.TV / n - tm * tm));
                        double hsd = std::sqrt(std::max(0.0, r.HV / n - hm * hm));
                        // Without spread in tail or head the correlation is taken as 0, as for a
                        // lag with a single pair.
                        const double rho = tsd * hsd < 1e-20 ? 0 : (r.GAM / n - tm * hm) / (tsd * hsd);
                        expect_rel(e.VAR[3], rho, std::max(1.0, std::fabs(rho)), what + " correlogram");
                        EXPECT_EQ(e.VAR[1], 0.0f);
                        EXPECT_EQ(e.VAR[2], 0.0f);
                        EXPECT_EQ(e.average, 0.0);
                        continue;
                    }
                    const int rel = kind == variogram::kRelative ? 1 : 0;
                    expect_rel(e.VAR[1], r.Q / n, r.absQ / n, what + " drift");
                    expect_rel(e.VAR[2], r.Q2[rel] / (2 * n), r.Q2[rel] / (2 * n), what + " gamma");
                    // Weights each squared difference by its distance. Distances 1 and 3 with
                    // squares 4 and 2 give (4 + 6) / (2 * 4) = 1.25, where the plain gamma is 6 /
                    // 4 = 1.5.
                    expect_rel(e.VAR[3], r.DXQ2[rel] / (2 * r.D), r.DXQ2[rel] / (2 * r.D), what + " moment", kCoordUlp);
                    expect_rel(e.average, r.AVG * 0.5 / n, r.AVG * 0.5 / n, what + " average");
                }
            }
            // Guards against agreement on nearly empty lags.
            EXPECT_GT(total, 20000) << "the fixture should exercise many pairs";
        }
    }
}

}  // namespace
