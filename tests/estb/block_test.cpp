// One target at a time: sample gathering from the sort stream, kriging and
// inverse distance with their detail lines, on small point and stream files.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "kriging/estimate.hpp"
#include "platform/stop.hpp"
#include "programs/estb/estb_files.hpp"
#include "support/box_recorder.hpp"
#include "support/kriging_builder.hpp"
#include "support/presort_builder.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

using support::PresortPoint;
using support::SortEntries;

namespace {

constexpr float M = -999.99f;

// An isotropic engine (NUMANIS 0) of the structures, prepared as a run does.
using kriging_test::Structure;
void set_model(kriging::Engine& e, std::initializer_list<Structure> s, float nugget, int iacc = 0) {
    e.model = kriging::VariogramModel{};
    kriging_test::set_structures(e.model, s);
    e.model.NUGGET = nugget;
    e.IACC = iacc;
    kriging::axis_ratios(e.model);
    kriging::prepare_model(e.model);
    e.set_block_variance();
}

// Point, hole and stream files in a scratch folder, opened as the run opens
// them, and an estimator over them.
class Target : public ::testing::Test {
protected:
    void open(const std::vector<PresortPoint>& points, const SortEntries& s, int nuk = 0,
              std::int64_t limit = kriging::kPointsInMemory) {
        support::write_point_file("P.TMP", points, nuk);
        support::write_hole_file("P_DH.TMP", points);
        support::write_sort_stream("S.DAT", s.values);
        auto& ch = fortio::channels();
        const kriging::PointLayout layout = estb::presort_point_layout(nuk);
        ch.open_direct(4, "P.TMP", fortio::Status::Old, layout.recl);
        ch.open_direct(10, "P_DH.TMP", fortio::Status::Old, 24);
        ch.open_text(777, "DETAIL.PRN", fortio::Status::Replace);
        points_ = std::make_unique<kriging::PointTables>(limit);
        points_->load(ch.direct(4), layout);
        reader_ = kriging::PointReader(4, layout);
        engine.run.NUK = nuk;
        ASSERT_EQ(stream_.BUFFINIT(store::SortStream::Read, "S.DAT", 3), 0);
        est = std::make_unique<kriging::Estimator>(engine, *points_, reader_, stream_, estb::presort_hole_layout());
    }
    std::vector<std::string> detail() {
        fortio::channels().close(777);
        return support::read_lines("DETAIL.PRN");
    }
    // Kriging of the next target at (x, y, z) with MINPT `minimum`.
    std::int32_t krig(float x, float y, float z, float& e, float& v, int minimum = 1, int detail = 0,
                      float uk = 0, int mode = 0, float rock = 0) {
        std::int32_t n = 0;
        est->KRIGBLK(x, y, z, e, v, {&uk, 1}, n, minimum, mode, detail, 1000.0, 2000.0, 100.0, 0.0f, 10, rock);
        return n;
    }
    std::int32_t idp(float x, float y, float z, float& e, float& s, int minimum = 1, int detail = 0,
                     float rock = 0) {
        std::int32_t n = 0;
        float uk = 0;
        est->IDPBLK(x, y, z, e, s, {&uk, 1}, n, minimum, 0, detail, 1000.0, 2000.0, 100.0, 0.0f, 10, rock);
        return n;
    }

    support::ScratchDir dir;
    support::BoxRecorder boxes;
    kriging::Engine engine;
    std::unique_ptr<kriging::PointTables> points_;
    kriging::PointReader reader_;
    store::SortStream stream_;
    std::unique_ptr<kriging::Estimator> est;
};

// ---------------------------------------------------------------- gathering

TEST_F(Target, GatheringReadsExactlyOneEntry) {
    std::vector<PresortPoint> pts = {{1, 1, 1, 10}, {2, 2, 2, M}, {3, 3, 3, 30}, {4, 4, 4, M}};
    SortEntries s;
    // not searched; empty; all missing; middle dropped; then a marker entry
    s.not_searched().block({}).block({2, 4}).block({1, 2, 3}).block({4}).block({3}).end();
    open(pts, s);
    kriging::Samples smp;
    std::int32_t n = 99;
    est->GETSAMP(smp, n, 0);
    EXPECT_EQ(n, -1);
    est->GETSAMP(smp, n, 0);
    EXPECT_EQ(n, 0);
    est->GETSAMP(smp, n, 0);
    EXPECT_EQ(n, 0);  // all missing, and the stream stays aligned:
    est->GETSAMP(smp, n, 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(smp.P[0], 1);
    EXPECT_EQ(smp.P[1], 3);
    EXPECT_EQ(smp.V[0], 10.0f);
    EXPECT_EQ(smp.X[1], 3.0f);
    est->GETSAMP(smp, n, 0);
    EXPECT_EQ(n, 0);
    est->GETSAMP(smp, n, 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(smp.P[0], 3);
    EXPECT_EQ(stream_.Sortbuffer(), -2);
}

TEST_F(Target, MemoryAndFileFollowOneRule) {
    // Points 1 and 2 in memory, 3 and 4 only in the file (limit 2).
    std::vector<PresortPoint> pts = {{1, 1, 1, 5, M}, {2, 2, 2, 6, 1}, {3, 3, 3, 7, M}, {4, 4, 4, 8, 2}};
    SortEntries s;
    s.block({1, 2, 3, 4}).block({1, 2, 3, 4}).end();
    open(pts, s, 1, 2);
    EXPECT_EQ(points_->N(), 4);
    EXPECT_EQ(points_->in_memory(), 2);
    points_->V[1] = 60;  // shows where point 2 comes from
    kriging::Samples smp;
    std::int32_t n = 0;
    // Without U.K. values no U.K. value is tested, in memory or from the file.
    est->GETSAMP(smp, n, 0);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(smp.V[1], 60.0f);
    EXPECT_EQ(smp.V[2], 7.0f);
    // With them, points whose U.K. value is missing drop from both places.
    est->GETSAMP(smp, n, 1);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(smp.P[0], 2);
    EXPECT_EQ(smp.P[1], 4);
    EXPECT_EQ(smp.U[0], 1.0f);
    EXPECT_EQ(smp.U[1], 2.0f);
}

TEST_F(Target, FilePointsAreLogTransformedAsTheyAreRead) {
    std::vector<PresortPoint> pts = {{1, 1, 1, 1}, {2, 2, 2, -1}, {3, 3, 3, 0}, {4, 4, 4, 2}};
    SortEntries s;
    s.block({1, 2, 3, 4}).end();
    open(pts, s, 0, 1);
    engine.run.log_transform = true;
    engine.run.log_constant = 1.0f;
    points_->log_transform(1.0f);
    kriging::Samples smp;
    std::int32_t n = 0;
    est->GETSAMP(smp, n, 0);
    ASSERT_EQ(n, 3);  // -1 + 1 = 0 has no logarithm
    EXPECT_EQ(smp.V[0], std::log(2.0f));
    EXPECT_EQ(smp.V[1], 0.0f);
    EXPECT_EQ(smp.V[2], std::log(3.0f));
    EXPECT_EQ(smp.P[1], 3);
}

TEST_F(Target, MoreThan32UsablePointsKeepTheFirst32) {
    std::vector<PresortPoint> pts;
    std::vector<std::int32_t> list;
    for (int i = 1; i <= 40; ++i) {
        pts.push_back({float(i), 0, 0, i == 3 ? M : float(i)});
        list.push_back(i);
    }
    SortEntries s;
    s.block(list).block({40}).end();
    open(pts, s);
    kriging::Samples smp;
    std::int32_t n = 0;
    est->GETSAMP(smp, n, 0);
    ASSERT_EQ(n, 32);
    EXPECT_EQ(smp.P[1], 2);
    EXPECT_EQ(smp.P[2], 4);
    EXPECT_EQ(smp.P[31], 33);
    EXPECT_EQ(est->truncated_targets, 1);
    est->GETSAMP(smp, n, 0);  // the whole list was consumed
    ASSERT_EQ(n, 1);
    EXPECT_EQ(smp.P[0], 40);
}

TEST_F(Target, APointNumberOutsideThePointFileEndsTheRun) {
    std::vector<PresortPoint> pts = {{1, 1, 1, 1}};
    SortEntries s;
    s.block({1, 5}).end();
    open(pts, s);
    kriging::Samples smp;
    std::int32_t n = 0;
    try {
        est->GETSAMP(smp, n, 0);
        FAIL() << "no stop";
    } catch (const platform::ProgramStop& stop) {
        EXPECT_EQ(stop.kind, platform::ProgramStop::Kind::EndSequence);
    }
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: EOF reading UK values"});
}

// ---------------------------------------------------------------- kriging

TEST_F(Target, KrigingDetailLines) {
    std::vector<PresortPoint> pts = {{5, 5, 2.5f, 1.5f, 0, "HOLE-A", 10, 12.5f, 3},
                                     {15, 5, 2.5f, 2.5f, 0, "HOLE-B", 0, 2, 4},
                                     {5, 5, 2.5f, 4.0f, 0, "HOLE-C", 3, 4, 5},
                                     {25, 5, 2.5f, -20.0f, 0, "HOLE-D", 1, 2, 2}};
    SortEntries s;
    s.not_searched()   // nothing at all
        .block({})     // n = 0: no line
        .block({1})    // too few for MINPT 2
        .block({1, 3})  // the same place, no nugget: singular
        .block({1, 2})  // estimated
        .block({4})    // negative
        .end();
    open(pts, s);
    set_model(engine, {{1, 1.0f, 100.0f}}, 0.0f);
    float e = 0, v = 0;
    EXPECT_EQ(krig(5, 5, 2.5f, e, v, 2, 1), -1);
    EXPECT_EQ(e, M);
    EXPECT_EQ(krig(5, 5, 2.5f, e, v, 2, 1), 0);
    EXPECT_EQ(krig(5, 5, 2.5f, e, v, 2, 1, 0, 0, 7.6f), 1);
    EXPECT_EQ(krig(5, 5, 2.5f, e, v, 2, 1), 2);
    EXPECT_EQ(e, M);
    EXPECT_EQ(v, M);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"SINGULAR Matrix Error.  Try non-zero nugget"});
    EXPECT_EQ(est->stats.n, 0);
    EXPECT_EQ(krig(10, 5, 2.5f, e, v, 2, 1, 0, 0, 3), 2);
    EXPECT_FLOAT_EQ(e, 2.0f);
    EXPECT_EQ(krig(25, 5, 2.5f, e, v, 1, 2), 1);
    EXPECT_EQ(e, -20.0f);
    EXPECT_EQ(est->stats.n, 2);

    const std::vector<std::string> want = {
        "#         0 Block X-Y-Z-RK-***NOT ENOUGH POINTS***          5.000          5.000          2.500    7",
        "#         0 Block X-Y-Z-RK-***MATRIX INVERSION SINGULARITY ERROR***          5.000          5.000"
        "          2.500    0",
        "#         0 Block X-Y-Z-RK-VALUE-ERROR-LAGRANGE:          10.000          5.000          2.500    3"
        "     2.00000000     0.07512504     1.00000000",
        "          5.000          5.000          2.500  0.5000      1.5000  HOLE-A           10.00     12.50    3.",
        "         15.000          5.000          2.500  0.5000      2.5000  HOLE-B            0.00      2.00    4.",
        "#         0 Block X-Y-Z-RK-GRADE***NEGATIVE KRIGED GRADE***         25.000          5.000          2.500"
        "    0      -20.00000",
        // world coordinates: origin 1000, 2000, 100, no rotation
        "#         0 Block X-Y-Z-RK-VALUE-ERROR-LAGRANGE:        1025.000       2005.000        102.500    0"
        "   -20.00000000     0.00000000     1.00000000",
        "       1025.000       2005.000        102.500  1.0000    -20.0000  HOLE-D            1.00      2.00    2.",
    };
    EXPECT_EQ(detail(), want);
}

TEST_F(Target, MissingUKValueOfTheBlock) {
    std::vector<PresortPoint> pts = {{5, 5, 2.5f, 1, 1}, {15, 5, 2.5f, 2, 2}};
    SortEntries s;
    s.block({1, 2}).end();
    open(pts, s, 1);
    set_model(engine, {{1, 1.0f, 100.0f}}, 0.1f);
    float e = 0, v = 0;
    EXPECT_EQ(krig(10, 5, 2.5f, e, v, 1, 1, M, 1), 2);
    EXPECT_EQ(e, M);
    EXPECT_EQ(detail(), std::vector<std::string>{
                            "#         0 Block X-Y-Z-RK-***UK VALUE MISSING***         10.000          5.000"
                            "          2.500    0"});
}

TEST_F(Target, OneSampleReproducesItsValue) {
    std::vector<PresortPoint> pts = {{3, 4, 0, 7.25f}};
    SortEntries s;
    s.block({1}).end();
    open(pts, s);
    set_model(engine, {{1, 2.0f, 50.0f}}, 0.5f);
    float e = 0, v = 0;
    EXPECT_EQ(krig(0, 0, 0, e, v), 1);
    EXPECT_EQ(e, 7.25f);
    // var = 2 C0 - 2 B(1), C0 = 2.5, B(1) = C(5)
    const float r = 5.0f / 50.0f;
    const float b = 2.0f - 2.0f * r * (1.5f - 0.5f * r * r);
    EXPECT_FLOAT_EQ(v, 2.0f * 2.5f - 2.0f * b);
}

TEST_F(Target, OrdinaryKrigingReproducesAConstantField) {
    std::vector<PresortPoint> pts;
    std::vector<std::int32_t> list;
    for (int i = 0; i < 9; ++i) {
        pts.push_back({float(3 * i % 7), float(5 * i % 11), float(i % 3), 2.0f});
        list.push_back(i + 1);
    }
    SortEntries s;
    s.block(list).block(list).end();
    open(pts, s);
    set_model(engine, {{1, 0.6f, 12.0f}, {3, 0.4f, 30.0f}}, 0.05f);
    float e = 0, v = 0;
    EXPECT_EQ(krig(4.5f, 4.5f, 1, e, v), 9);
    EXPECT_EQ(e, 2.0f);
    // block kriging too
    set_model(engine, {{1, 0.6f, 12.0f}, {3, 0.4f, 30.0f}}, 0.05f, 2);
    EXPECT_EQ(krig(4.5f, 4.5f, 1, e, v), 9);
    EXPECT_EQ(e, 2.0f);
}

TEST_F(Target, KrigingWithADriftReproducesALinearTrend) {
    // v = 3 + 2u at every sample and u0 = 4 at the target: the drift
    // condition makes the estimate 3 + 2 x 4.
    std::vector<PresortPoint> pts;
    std::vector<std::int32_t> list;
    const float us[6] = {0.5f, 1.5f, 2.0f, 3.5f, 5.0f, 6.25f};
    for (int i = 0; i < 6; ++i) {
        pts.push_back({float(4 * i), float(i % 2) * 6, 0, 3 + 2 * us[i], us[i]});
        list.push_back(i + 1);
    }
    SortEntries s;
    s.block(list).end();
    open(pts, s, 1);
    set_model(engine, {{1, 1.0f, 40.0f}}, 0.2f);
    float e = 0, v = 0;
    EXPECT_EQ(krig(9, 3, 0, e, v, 1, 0, 4.0f, 1), 6);
    EXPECT_NEAR(e, 11.0f, 11.0f * 4e-6f);
    // and the weights honour both conditions
    const auto& W = est->kriging_weights();
    float sw = 0, su = 0;
    for (int i = 0; i < 6; ++i) sw += W[i], su += W[i] * us[i];
    EXPECT_NEAR(sw, 1.0f, 1e-5f);
    EXPECT_NEAR(su, 4.0f, 1e-5f);
}

TEST_F(Target, SampleVariantPairsEverySampleWithItsHole) {
    // The middle point of the list has no value: the samples are the first
    // and the third, each printed with its own hole record.
    std::vector<PresortPoint> pts = {{0, 0, 0, 2.0f, 0, "HOLE-A", 1, 2, 5},
                                     {3, 4, 0, M, 0, "HOLE-B", 3, 4, 6},
                                     {0, 8, 0, 4.0f, 0, "HOLE-C", 7, 8, 9}};
    SortEntries s;
    s.block({1, 2, 3}).end();
    open(pts, s);
    set_model(engine, {{1, 1.0f, 100.0f}}, 0.1f);
    float e = 2.5f, v = 0, uk = 0, rock = -3.0f;
    std::int32_t n = 0;
    est->KRIGBLK(0, 4, 0, e, v, {&uk, 1}, n, 1, 0, 1, 0, 0, 0, 0, 10, rock);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(rock, 3.0f);  // the caller's variable holds the magnitude
    EXPECT_EQ(est->kriging_samples().P[1], 3);
    EXPECT_FLOAT_EQ(e, 3.0f);
    const std::vector<std::string> want = {
        "#         0 Sample X-Y-Z-RK-VALUE-ERROR-LAGRANGE-ORIG_VALUE:           0.000          4.000          0.000"
        "    3" +
            fortio::fmt_f(e, 15, 8) + fortio::fmt_f(v, 15, 8) + "     1.10000002     2.50000000",
        "          0.000          0.000          0.000  0.5000      2.0000  HOLE-A            1.00      2.00    5.",
        "          0.000          8.000          0.000  0.5000      4.0000  HOLE-C            7.00      8.00    9.",
    };
    EXPECT_EQ(detail(), want);
}

TEST_F(Target, KnownMeanTakesTheWeightTheSamplesLeave) {
    // One sample beyond every range: its weight is 0, the estimate is the
    // mean and the variance the block variance (simple kriging).
    std::vector<PresortPoint> pts = {{500, 0, 0, 9.0f}};
    SortEntries s;
    s.block({1}).end();
    open(pts, s);
    set_model(engine, {{1, 1.0f, 100.0f}}, 0.1f);
    engine.run.known_mean = true;
    engine.run.mean = 5.0f;
    float e = 0, v = 0;
    EXPECT_EQ(krig(0, 0, 0, e, v), 1);
    EXPECT_EQ(est->kriging_weights()[0], 0.0f);
    EXPECT_EQ(est->kriging_weights()[1], 1.0f);
    EXPECT_EQ(e, 5.0f);
    EXPECT_EQ(v, engine.run.block_variance);
    EXPECT_EQ(engine.run.weighted_cov, 1.0f);  // the mean's weight times B(n + 1) = 1
}

TEST_F(Target, LognormalKrigingBackTransformsTheWeightedLogarithms) {
    // Two samples symmetric about the target: weights 1/2, Q = C0/2 +
    // C(20)/2; est = exp(mean of the logarithms + (C0 - Q)/2) - t. The
    // sample lines show the logarithms.
    std::vector<PresortPoint> pts = {{-10, 0, 0, 1.5f}, {10, 0, 0, 3.5f}};
    SortEntries s;
    s.block({1, 2}).end();
    open(pts, s);
    set_model(engine, {{1, 1.0f, 100.0f}}, 0.2f);
    engine.run.log_transform = true;
    engine.run.log_constant = 0.5f;
    points_->log_transform(0.5f);
    float e = 0, v = 0;
    EXPECT_EQ(krig(0, 0, 0, e, v, 1, 1), 2);
    const float c0 = engine.model.C0, c20 = engine.COVPP(-10, 0, 0, 10, 0, 0);
    const float q = c0 * 0.5f + 2.0f * 0.25f * c20;
    const float mean = 0.5f * std::log(2.0f) + 0.5f * std::log(4.0f);
    EXPECT_NEAR(e, std::exp(mean + (c0 - q) / 2.0f) - 0.5f, 1e-5f);
    const auto lines = detail();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(53, 12), "      0.6931");
    EXPECT_EQ(lines[2].substr(53, 12), "      1.3863");
}

TEST_F(Target, ResultsBeyondTheFloatRangeLeaveTheTargetUnestimated) {
    // A value that is not a number, and logarithms near the float limit
    // whose back-transform overflows: -999.99 in both outputs, nothing
    // counted, no detail line.
    const float nan = std::nanf("");
    std::vector<PresortPoint> pts = {{-10, 0, 0, nan}, {10, 0, 0, 1.0f}, {0, 0, 0, 3.0e38f}, {1000, 0, 0, 3.0e38f}};
    SortEntries s;
    s.block({1, 2}).block({3, 4}).block({1, 2}).end();
    open(pts, s);
    set_model(engine, {{1, 3.0f, 100.0f}}, 1.0f);
    engine.run.log_transform = true;
    points_->log_transform(0.0f);
    float e = 0, v = 0;
    EXPECT_EQ(krig(0, 0, 0, e, v, 1, 1), 2);
    EXPECT_EQ(e, M);
    EXPECT_EQ(v, M);
    EXPECT_EQ(krig(500, 0, 0, e, v, 1, 1), 2);
    EXPECT_EQ(e, M);
    EXPECT_EQ(v, M);
    est->SECONDOUT = 1;
    float err = 0;
    EXPECT_EQ(idp(0, 0, 0, e, err, 1, 1), 2);
    EXPECT_EQ(e, M);
    EXPECT_EQ(err, M);
    EXPECT_EQ(est->stats.n, 0);
    EXPECT_TRUE(detail().empty());
}

TEST_F(Target, PointTablesAndTheirLogTransform) {
    // An empty point file holds no point.
    support::write_point_file("EMPTY.TMP", {}, 0);
    fortio::channels().open_direct(8, "EMPTY.TMP", fortio::Status::Old, 16);
    kriging::PointTables none;
    none.load(fortio::channels().direct(8), estb::presort_point_layout(0));
    EXPECT_EQ(none.N(), 0);

    std::vector<PresortPoint> pts = {{0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, -2}, {0, 0, 0, M}, {0, 0, 0, -0.25f}};
    SortEntries s;
    s.end();
    struct Case {
        float c;
        std::vector<float> want;
    };
    for (const Case& c :
         {Case{0.0f, {0, M, M, M, M}}, Case{0.5f, {std::log(1.5f), std::log(0.5f), M, M, std::log(0.25f)}}}) {
        SCOPED_TRACE(c.c);
        fortio::channels().close_range(1, 1000);
        open(pts, s);
        ASSERT_EQ(points_->N(), 5);
        points_->log_transform(c.c);
        EXPECT_EQ(points_->V, c.want);
    }
    EXPECT_NEAR(std::log(0.25f), -1.3862944f, 1e-7f);
}

// ---------------------------------------------------------------- inverse distance

TEST_F(Target, InverseDistanceWeights) {
    std::vector<PresortPoint> pts = {{11, 10, 0, 10, 0, "NEAR", 1, 2, 6},
                                     {10, 8, 0, 20, 0, "FAR", 3, 4, 7},
                                     {10, 10, 0, 30},
                                     {20, 10, 0, 40}};
    SortEntries s;
    s.block({1, 2}).block({3, 4}).block({1, 2}).end();
    open(pts, s);
    engine.IACC = 0;
    est->POWER = 2;
    est->SECONDOUT = 2;
    float e = 0, d = 0;
    EXPECT_EQ(idp(10, 10, 0, e, d, 1, 1, 6.5f), 2);
    EXPECT_FLOAT_EQ(e, 12.0f);  // weights 0.8 and 0.2
    EXPECT_FLOAT_EQ(est->idp_weights()[0], 0.8f);
    EXPECT_EQ(d, 1.0f);
    // a sample at the grid point takes 1e10 against 0.01
    EXPECT_EQ(idp(10, 10, 0, e, d), 2);
    EXPECT_FLOAT_EQ(e, 30.0f);
    EXPECT_EQ(d, 0.0f);
    // the nearest-sample distance is measured from the block centre also on a grid
    engine.IACC = 1;
    EXPECT_EQ(idp(10, 10, 0, e, d), 2);
    EXPECT_EQ(d, 1.0f);

    const std::vector<std::string> want = {
        "#         0 Block X-Y-Z-RK-VALUE:          10.000         10.000          0.000    7    12.00000000",
        "Sample Info:          11.000         10.000          0.000  0.8000     10.0000  NEAR              1.00"
        "      2.00    6.",
        "Sample Info:          10.000          8.000          0.000  0.2000     20.0000  FAR               3.00"
        "      4.00    7.",
    };
    EXPECT_EQ(detail(), want);
}

TEST_F(Target, InverseDistancePowerZeroAndTooFewSamples) {
    // Power 0: every sample weighs the same, except one at the grid point,
    // which takes 1e10 against 1; too few samples write no detail line.
    std::vector<PresortPoint> pts = {{1, 0, 0, 10}, {5, 0, 0, 20}, {0, 0, 0, 60}};
    SortEntries s;
    s.block({1, 2}).block({1, 3}).block({1}).end();
    open(pts, s);
    engine.IACC = 0;
    est->POWER = 0;
    float e = 0, d = 0;
    EXPECT_EQ(idp(0, 0, 0, e, d), 2);
    EXPECT_EQ(e, 15.0f);
    EXPECT_EQ(idp(0, 0, 0, e, d), 2);
    EXPECT_NEAR(e, 60.0f, 1e-5f);
    EXPECT_EQ(idp(0, 0, 0, e, d, 2, 1), 1);
    EXPECT_EQ(e, M);
    EXPECT_EQ(d, M);
    EXPECT_TRUE(detail().empty());
}

TEST_F(Target, InverseDistanceBeyondTheFloatRange) {
    // 1/h^2 overflows for tiny distances and vanishes for huge ones; the
    // relative form gives the weights of the plain case (0.8, 0.2).
    std::vector<PresortPoint> pts = {{1e-30f, 0, 0, 10}, {0, 2e-30f, 0, 20}, {1e30f, 0, 0, 10}, {0, 2e30f, 0, 20}};
    SortEntries s;
    s.block({1, 2}).block({3, 4}).end();
    open(pts, s);
    est->POWER = 2;
    float e = 0, d = 0;
    EXPECT_EQ(idp(0, 0, 0, e, d), 2);
    EXPECT_FLOAT_EQ(e, 12.0f);
    EXPECT_EQ(idp(0, 0, 0, e, d), 2);
    EXPECT_FLOAT_EQ(e, 12.0f);
}

TEST_F(Target, InverseDistanceOnAGridAndItsEstimationError) {
    std::vector<PresortPoint> pts = {{2, 3, 1, 5}, {9, 9, 1, 8}, {4, 4, 0, 6}};
    SortEntries s;
    s.block({1, 2}).block({3}).not_searched().end();
    open(pts, s);
    set_model(engine, {{1, 1.0f, 20.0f}}, 0.25f, 1);
    engine.XSIZE = 10, engine.YSIZE = 10, engine.ZSIZE = 2;
    engine.set_block_variance();
    est->POWER = 1;
    est->SECONDOUT = 1;
    float e = 0, err = 0;
    EXPECT_EQ(idp(5, 5, 1, e, err), 2);
    // each weight is the mean of the four normalised grid-point weights
    float a1 = 0, a2 = 0;
    for (float gy : {2.5f, 7.5f})
        for (float gx : {2.5f, 7.5f}) {
            const float w1 = 1.0f / std::hypot(gx - 2, gy - 3), w2 = 1.0f / std::hypot(gx - 9, gy - 9);
            a1 += w1 / (w1 + w2), a2 += w2 / (w1 + w2);
        }
    a1 /= 4, a2 /= 4;
    EXPECT_NEAR(est->idp_weights()[0], a1, 1e-6f);
    EXPECT_NEAR(e, (5 * a1 + 8 * a2) / (a1 + a2), 1e-5f);
    // one sample: err = C0 + block variance - 2 B(1)
    EXPECT_EQ(idp(5, 5, 1, e, err), 1);
    EXPECT_EQ(e, 6.0f);
    EXPECT_NEAR(err, engine.model.C0 + engine.run.block_variance - 2 * engine.PBCOV(5, 5, 1, 4, 4, 0), 1e-6f);
    // not searched: the outputs keep their values
    e = 3, err = 4;
    EXPECT_EQ(idp(5, 5, 1, e, err), -1);
    EXPECT_EQ(e, 3.0f);
    EXPECT_EQ(err, 4.0f);
    EXPECT_EQ(est->stats.n, 2);
}

}  // namespace

namespace {

TEST_F(Target, ReusedCovariancesGiveTheSameResultsBitForBit) {
    // Targets along a row whose lists overlap, in changing orders, some
    // naming a point twice, some all new, with an anisotropic model; a
    // second estimator computes every covariance. Point and block kriging,
    // with a drift and with a substituted axis; the weights compare too.
    std::vector<PresortPoint> pts;
    for (int i = 0; i < 40; ++i)
        pts.push_back({float((i * 37) % 100) * 0.9f, float((i * 53) % 60) * 0.7f, float(i % 7), 1.0f + i % 5,
                       float(i % 9) * 0.5f});
    SortEntries s;
    struct Case {
        int iacc, mode;
    };
    const Case cases[] = {{0, 0}, {2, 0}, {0, 1}, {0, 3}};
    constexpr int kTargets = 30;
    for (std::size_t c = 0; c < std::size(cases); ++c)
        for (int t = 0; t < kTargets; ++t) {
            std::vector<std::int32_t> list;
            const int first = t % 10 == 9 ? 20 : 0;  // a list of new points only
            for (int k = 0; k < 12; ++k) list.push_back(1 + (first + t + (k * 7 + t) % 17) % 40);
            if (t % 3 == 1) std::reverse(list.begin(), list.end());
            if (t % 4 == 2) list.insert(list.begin() + 5, list[2]);  // a point listed twice
            s.block(list);
        }
    s.end();
    open(pts, s, 1);
    kriging::Engine engine2;
    store::SortStream stream2;
    ASSERT_EQ(stream2.BUFFINIT(store::SortStream::Read, "S.DAT", 5), 0);
    kriging::Estimator plain(engine2, *points_, reader_, stream2, estb::presort_hole_layout());
    plain.reuse_covariances = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iacc * 10 + c.mode);
        set_model(engine, {{1, 0.8f, 40.0f}, {3, 0.4f, 15.0f}}, 0.1f, c.iacc);
        engine.XSIZE = engine.YSIZE = 6.0f;
        engine.run.NUK = 1;
        engine.model.NUMANIS = 1;
        engine.model.AROT = {30, 10, 5};
        engine.model.AX[0] = {1, 0.5f, 0.3f};
        kriging::prepare_model(engine.model);
        engine.set_block_variance();
        engine2 = engine;
        for (int t = 0; t < kTargets; ++t) {
            const float x = 3.0f * t, y = 20, z = 3;
            float e1 = 0, v1 = 0, e2 = 0, v2 = 0, uk = 1.5f, rock = 0;
            std::int32_t n1 = 0, n2 = 0;
            est->KRIGBLK(x, y, z, e1, v1, {&uk, 1}, n1, 1, c.mode, 0, 0, 0, 0, 0, 10, rock);
            plain.KRIGBLK(x, y, z, e2, v2, {&uk, 1}, n2, 1, c.mode, 0, 0, 0, 0, 0, 10, rock);
            ASSERT_EQ(n1, n2);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(e1), std::bit_cast<std::uint32_t>(e2)) << t;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(v1), std::bit_cast<std::uint32_t>(v2)) << t;
            for (int i = 0; i <= n1 + 1; ++i)
                EXPECT_EQ(std::bit_cast<std::uint32_t>(est->kriging_weights()[static_cast<std::size_t>(i)]),
                          std::bit_cast<std::uint32_t>(plain.kriging_weights()[static_cast<std::size_t>(i)]))
                    << t << " " << i;
        }
    }
}

}  // namespace
