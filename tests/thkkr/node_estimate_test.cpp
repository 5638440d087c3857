// Node estimates of the grade-thickness grid against references in 8 bytes
// written from the formulas: inverse distance over the cell's points and
// ordinary kriging with point and block right sides.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "gradethk/node_estimate.hpp"
#include "kriging/kriging.hpp"
#include "store/sortstream.hpp"
#include "support/box_recorder.hpp"
#include "support/presort_builder.hpp"
#include "support/scratch_dir.hpp"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float XS = 10, YS = 8;

// The vectors type, sill and range run in parallel, one entry for each structure. With numanis 0
// the axes and the azimuth are ignored.
struct Model {
    int numanis = 0;
    double ax1 = 1, ax2 = 1, ax3 = 1, azimuth = 0;  // set 1
    std::vector<int> type;
    std::vector<double> sill, range;
    double nugget = 0;
};

// Offset (dx, dy) into the frame of set 1 (dip and twist 0): rows
// (cos a, -sin a) / (AX2 / AX1) and (sin a, cos a).
void to_set(const Model& m, double& dx, double& dy) {
    if (m.numanis == 0) return;
    // The part along (sin a, cos a) keeps its length and the part across it is divided by the axis
    // ratio. With axes 40 and 16 the ratio is 0.4, so an offset across counts 2.5 times as long.
    // AX3 does not matter in the plane.
    const double a = m.azimuth * kPi / 180, r2 = m.ax2 / m.ax1;
    const double u = (std::cos(a) * dx - std::sin(a) * dy) / r2, v = std::sin(a) * dx + std::cos(a) * dy;
    // Assigned last, because both new components need the old dx and dy.
    dx = u, dy = v;
}

// The sum of sill minus variogram over the structures. The nugget is left out, so a distance of
// zero gives the sum of the sills; the kriging matrix adds the nugget on its diagonal.
double covariance(const Model& m, double dx, double dy) {
    to_set(m, dx, dy);
    const double h = std::hypot(dx, dy);
    double c = 0;
    for (std::size_t i = 0; i < m.type.size(); ++i) {
        const double a = m.range[i], s = m.sill[i], r = h / a;
        double g = 0;
        // In types 1 and 2 the sill is reached at the range itself. The exponential types have no
        // factor 3 in the exponent: at h equal to the range they reach 1 - 1/e, about 63 percent
        // of the sill.
        switch (m.type[i]) {
            case 1: g = h < a ? s * r * (1.5 - 0.5 * r * r) : s; break;
            case 2: g = h < a ? s * r : s; break;
            case 3: g = s * (1 - std::exp(-r)); break;
            default: g = s * (1 - std::exp(-r * r)); break;
        }
        c += s - g;
    }
    return c;
}

struct Sample {
    double x, y, v;
};

// Splits the cell into k by k parts, weights the samples from the centre of each part and adds up
// the weights. With IACC 2 the centres lie at -3.33, 0 and 3.33 from the node in x; with IACC 0
// the single centre is the node.
double idw_reference(const Model& m, const std::vector<Sample>& s, double x, double y, int iacc, double power) {
    const int k = iacc + 1;
    const double dx = XS / k, dy = YS / k;
    std::vector<double> W(s.size(), 0.0);
    for (int j = 1; j <= k; ++j)
        for (int i = 1; i <= k; ++i) {
            const double px = x - XS / 2 + (i - 0.5) * dx, py = y - YS / 2 + (j - 0.5) * dy;
            std::vector<double> w(s.size());
            double S = 0;
            for (std::size_t t = 0; t < s.size(); ++t) {
                double ex = px - s[t].x, ey = py - s[t].y;
                // A sample exactly on the point would divide by zero, so it gets a fixed, very
                // large weight. This is tested before the offset is transformed.
                if (ex == 0 && ey == 0) {
                    w[t] = 1e10;
                } else {
                    to_set(m, ex, ey);
                    w[t] = 1 / std::pow(std::hypot(ex, ey), power);
                }
                S += w[t];
            }
            // Normalised for each point before adding, so the points count alike. Otherwise a
            // point close to a sample would outweigh the rest of the cell.
            for (std::size_t t = 0; t < s.size(); ++t) W[t] += w[t] / S;
        }
    double sw = 0, swv = 0;
    for (std::size_t t = 0; t < s.size(); ++t) sw += W[t], swv += W[t] * s[t].v;
    return swv / sw;
}

double kriging_reference(const Model& m, const std::vector<Sample>& s, double x, double y, int iacc) {
    // One unknown more than there are samples, for the condition that the weights add up to 1.
    // Column N holds the right side.
    const std::size_t n = s.size(), N = n + 1;
    double C0 = m.nugget;
    for (double c : m.sill) C0 += c;
    std::vector<std::vector<double>> A(N, std::vector<double>(N + 1, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j)
            A[i][j] = i == j ? C0 : covariance(m, s[j].x - s[i].x, s[j].y - s[i].y);
        A[i][n] = A[n][i] = 1;
        const int k = iacc + 1;
        double b = 0;
        for (int jj = 1; jj <= k; ++jj)
            for (int ii = 1; ii <= k; ++ii) {
                // The right side is the mean covariance between the sample and the points of the
                // block. With IACC 0 it reduces to the covariance with the node.
                const double px = iacc == 0 ? x : x - XS / 2 + (ii - 0.5) * XS / k;
                const double py = iacc == 0 ? y : y - YS / 2 + (jj - 0.5) * YS / k;
                b += covariance(m, s[i].x - px, s[i].y - py);
            }
        A[i][N] = b / (k * k);
    }
    A[n][N] = 1;
    // The corner element of the added row starts at zero, so rows are exchanged for the largest
    // pivot. Elimination works above and below the pivot and leaves a diagonal matrix, where each
    // weight is its right side over its pivot.
    for (std::size_t c = 0; c < N; ++c) {  // Gauss-Jordan with partial pivoting
        std::size_t p = c;
        for (std::size_t r = c + 1; r < N; ++r)
            if (std::fabs(A[r][c]) > std::fabs(A[p][c])) p = r;
        std::swap(A[c], A[p]);
        for (std::size_t r = 0; r < N; ++r) {
            if (r == c) continue;
            const double f = A[r][c] / A[c][c];
            for (std::size_t q = c; q <= N; ++q) A[r][q] -= f * A[c][q];
        }
    }
    double e = 0, sw = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = A[i][N] / A[i][i];
        e += w * s[i].v, sw += w;
    }
    // The weights add up to 1 by the added condition; the division takes out what rounding leaves.
    return e / sw;
}

// The same model in the engine's 4-byte form. ANISO 1 ties each structure to set 1, and the other
// two angles are 0 because the reference has neither dip nor twist.
kriging::VariogramModel engine_model(const Model& m) {
    kriging::VariogramModel v;
    v.NUMVGMS = static_cast<int>(m.type.size());
    for (std::size_t i = 0; i < m.type.size(); ++i) {
        v.VMODEL[i] = m.type[i], v.SILL[i] = static_cast<float>(m.sill[i]), v.RANGE[i] = static_cast<float>(m.range[i]);
        v.ANISO[i] = 1;
    }
    v.NUGGET = static_cast<float>(m.nugget);
    v.NUMANIS = m.numanis;
    v.AROT = {static_cast<float>(m.azimuth), 0, 0};
    v.AX[0] = {static_cast<float>(m.ax1), static_cast<float>(m.ax2), static_cast<float>(m.ax3)};
    v.AX[1] = {5, 50, 5};  // a second set nobody's inverse distance uses
    return v;
}

struct Case {
    const char* what;
    bool krige;
    int iacc;
    float power;
    Model model;
    int npts;
};

TEST(NodeEstimate, AgreesWithTheFormulas) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    Model sph;
    sph.type = {1, 3}, sph.sill = {0.7, 0.3}, sph.range = {45, 20}, sph.nugget = 0.1;
    Model aniso = sph;
    aniso.numanis = 1, aniso.ax1 = 40, aniso.ax2 = 16, aniso.ax3 = 10, aniso.azimuth = 30;
    aniso.sill = {1.0, 0.5}, aniso.type = {1, 4};
    const std::vector<Case> cases{
        {"inverse distance, IACC 0", false, 0, 2, Model{}, 9},
        {"inverse distance, IACC 2", false, 2, 2.5f, Model{}, 9},
        {"inverse distance, IACC 7 (8 x 8 points)", false, 7, 1, Model{}, 5},
        {"power 0: the mean", false, 1, 0, Model{}, 7},
        {"anisotropic inverse distance, set 1 only", false, 0, 2, aniso, 9},
        {"point kriging", true, 0, 0, sph, 9},
        {"block kriging, IACC 2", true, 2, 0, sph, 12},
        {"anisotropic kriging", true, 1, 0, aniso, 8},
        {"one usable point", true, 0, 0, sph, 1},
    };
    // A fixed seed makes a failure repeatable. The generator runs on through the cases, so each
    // has its own samples.
    std::mt19937 rng(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The middle of that cell counted from 0: 2.5 * 10 = 25 and 2.5 * 8 = 20.
        const float x = 25, y = 20;  // the node of column 3, row 3
        std::uniform_real_distribution<float> u(-30, 30);
        gradethk::PointSet pts;
        std::vector<Sample> ref;
        // The stream holds a leading 1, the length of the list, the point numbers counted from 1,
        // and -2 as the end. The length is one more than npts because it includes the missing
        // value added below.
        std::vector<std::int32_t> values{1, c.npts + 1};
        for (int i = 0; i < c.npts; ++i) {
            const float px = x + u(rng), py = y + u(rng), v = 1 + std::abs(u(rng));
            pts.X.push_back(px), pts.Y.push_back(py), pts.V.push_back(v);
            // Takes the coordinates after rounding to 4 bytes, so reference and engine work on
            // identical samples and differ in the arithmetic alone.
            ref.push_back({px, py, v});
            values.push_back(i + 1);
        }
        // A missing value in the list is dropped.
        pts.X.push_back(x), pts.Y.push_back(y), pts.V.push_back(-999.99f);
        // This point lies exactly on the node, where it would get the largest weight. If it were
        // not dropped the estimate would be far off, not slightly wrong.
        values.push_back(c.npts + 1);
        values.push_back(-2);
        support::write_sort_stream("N.DAT", values);
        store::SortStream s;
        ASSERT_EQ(s.BUFFINIT(store::SortStream::Read, "N.DAT", 3), 0);
        // Takes the leading 1 from the stream, so it has to come before the reader asks for the
        // first list.
        ASSERT_EQ(s.Sortbuffer(), 1);
        kriging::Engine engine;
        gradethk::ListReader reader(pts, s);
        gradethk::NodeEstimator est(engine);
        est.prepare(engine_model(c.model), c.iacc, c.power, 0, XS, YS, 5);
        gradethk::NodeSamples node;
        EXPECT_EQ(reader.DROPMISS(node), c.npts);
        float value = 0;
        const std::int32_t n = c.krige ? est.KMATINV(node, x, y, 0, value, 1) : est.IDP2D(node, x, y, 0, value, 1);
        EXPECT_EQ(n, c.npts);
        const double want = c.krige ? kriging_reference(c.model, ref, x, y, c.iacc)
                                    : idw_reference(c.model, ref, x, y, c.iacc, c.power);
        // The tolerance is relative to the expected value and leaves room for the engine's 4-byte
        // results against the 8-byte reference.
        EXPECT_NEAR(value, want, 2e-5 * std::fabs(want));
        // With a single sample its normalised weight is 1, so the result is the sample itself
        // whatever the model.
        if (c.npts == 1) {
            EXPECT_FLOAT_EQ(value, ref[0].v);
        }
        // The next case opens its own N.DAT on the same channel number.
        fortio::channels().close(3);
    }
    EXPECT_TRUE(boxes.errors().empty());
}

TEST(NodeEstimate, CoincidentSampleAndEmptyLists) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    gradethk::PointSet pts;
    // The first sample is on the node, the second 5 to the side, the third has a missing value.
    pts.X = {25, 30, 5}, pts.Y = {20, 20, 5}, pts.V = {7, 1, -999.99f};
    // Nodes: one sample at the centre, not searched, empty, all missing.
    support::write_sort_stream("N.DAT", {1, 2, 1, 2, -1, 0, 1, 3, -2});
    store::SortStream s;
    ASSERT_EQ(s.BUFFINIT(store::SortStream::Read, "N.DAT", 3), 0);
    ASSERT_EQ(s.Sortbuffer(), 1);
    kriging::Engine engine;
    gradethk::ListReader reader(pts, s);
    gradethk::NodeEstimator est(engine);
    est.prepare(engine_model(Model{}), 0, 2, 0, XS, YS, 5);
    gradethk::NodeSamples node;
    // Each call uses up one list of the stream, so the calls below must follow the order in the
    // file.
    auto idw = [&](float& v, std::int32_t minpt) {
        reader.DROPMISS(node);
        return est.IDP2D(node, 25, 20, 0, v, minpt);
    };
    float v = 123;
    // The second sample weighs 1/25 = 0.04 against 1e10, so its value 1 does not show in a 4-byte
    // result.
    EXPECT_EQ(idw(v, 1), 2);
    EXPECT_FLOAT_EQ(v, 7);  // weight 1e10
    v = 123;
    // The mark -1 stands in place of a length. It is passed on as the result and the value is left
    // untouched, unlike the empty list, which stores a missing value.
    EXPECT_EQ(idw(v, 1), -1);
    EXPECT_FLOAT_EQ(v, 123);
    EXPECT_EQ(idw(v, 0), 0);  // MINPT 0: still missing
    EXPECT_FLOAT_EQ(v, -999.99f);
    v = 123;
    // The list has one entry, but dropping the missing value leaves nothing, so it ends like an
    // empty one.
    EXPECT_EQ(idw(v, 1), 0);
    EXPECT_FLOAT_EQ(v, -999.99f);
    // The end mark comes next, which shows that the four lists were read to their exact lengths.
    EXPECT_EQ(reader.next(), -2);
    fortio::channels().close(3);
}

}  // namespace
