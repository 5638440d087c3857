// Hand-placed cases of the sector and the nearest search.
#include <gtest/gtest.h>

#include <vector>

#include "geom/rotation.hpp"
#include "presort/search.hpp"
#include "test_points.hpp"

namespace {

using presort::BlockQuery;
using presort::test::make_context;
using presort::test::Pt;
using presort::test::VectorSink;
using V = std::vector<std::int32_t>;

BlockQuery at(float x, float y, float z, float range, int isectpt) {
    BlockQuery q;
    q.x = x;
    q.y = y;
    q.z = z;
    q.RANGE = range;
    q.ISECTPT = isectpt;
    return q;
}

void expect_tables_clear(const presort::Context& ctx) {
    for (std::size_t h = 0; h < ctx.HOLEPTS.size(); ++h) {
        ASSERT_EQ(ctx.HOLEPTS[h], 0) << "hole " << h;
        ASSERT_EQ(ctx.HOLEDIST[h], 0.0f) << "hole " << h;
    }
}

TEST(Sector, SectorOfAnOffset) {
    struct Case {
        float dx, dy, dz;
        int sector;
    } cases[] = {
        {0, 0, 5, 5},      {0, 0, -5, 6},    {0.1f, 0, 5, 5},  // straight above and below
        {3, 4, 5, 2},      {-4, 3, -5, 3},                     // on the 45-degree cone: horizontal
        {1, 1, 0, 1},      {1, -1, 0, 1},    {-1, 1, 0, 3},   {-1, -1, 0, 3},  // diagonals
        {0, 0, 0, 1},                                          // the centre itself
        {0, 2, 0, 2},      {0, -2, 0, 4},    {-2, 0, 1, 3},   {2, 0.5f, -1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(presort::sector_of(c.dx, c.dy, c.dz), c.sector) << c.dx << " " << c.dy << " " << c.dz;
}

TEST(Sector, NothingInRangeWritesALoneZero) {
    auto ctx = make_context({{0, 0, 0}, {100, 100, 100}}, 10.0f);
    VectorSink out;
    // Inside the grid but no point within range.
    auto r = presort::SECT3_NB(ctx, at(50, 50, 50, 10.0f, 5), out);
    EXPECT_EQ(out.last(), V{});
    EXPECT_EQ(r.points, 0);
    EXPECT_EQ(r.holes, 0);
    // No cell within reach at all.
    r = presort::SECT3_NB(ctx, at(5000, 50, 50, 10.0f, 5), out);
    EXPECT_EQ(out.last(), V{});
    EXPECT_EQ(out.entries.size(), 2u);
    EXPECT_FALSE(r.abort);
}

TEST(Sector, OnePerSectorOverallNearestFirst) {
    // Sector k's near point has number k, its far point 6 + k; sector 4
    // holds the nearest point.
    std::vector<Pt> pts = {
        {5, 0, 0, 1}, {0, 6, 0, 2}, {-7, 0, 0, 3}, {0, -3, 0, 4}, {0, 0, 8, 5}, {0, 0, -9, 6},
        {15, 1, 0, 1}, {1, 16, 0, 2}, {-17, 1, 0, 3}, {1, -13, 0, 4}, {1, 0, 18, 5}, {1, 0, -19, 6},
    };
    auto ctx = make_context(pts, 50.0f);
    VectorSink out;
    auto r = presort::SECT3_NB(ctx, at(0, 0, 0, 50.0f, 1), out);
    // Sector 4 first, sector 1 in its place, the others in their order.
    EXPECT_EQ(out.last(), (V{4, 2, 3, 1, 5, 6}));
    EXPECT_EQ(r.points, 6);
    EXPECT_EQ(r.holes, 6);
    r = presort::SECT3_NB(ctx, at(0, 0, 0, 50.0f, 2), out);
    EXPECT_EQ(out.last(), (V{4, 10, 2, 8, 3, 9, 1, 7, 5, 11, 6, 12}));
    expect_tables_clear(ctx);
}

TEST(Sector, StraightAboveAndConeBoundary) {
    auto ctx = make_context({{0, 0, 10, 1}, {3, 4, 5, 2}}, 50.0f);
    VectorSink out;
    presort::SECT3_NB(ctx, at(0, 0, 0, 50.0f, 1), out);
    // Point 2 (on the cone) is horizontal, sector 2, and nearer: written first.
    EXPECT_EQ(out.last(), (V{2, 1}));
}

TEST(Sector, TiedFirstEntriesKeepTheLowerSectorFirst) {
    // Sectors 2 and 4 both start at distance 5; sector 2 wins the tie.
    auto ctx = make_context({{0, 5, 0, 1}, {0, -5, 0, 2}, {6, 0, 0, 3}}, 50.0f);
    VectorSink out;
    presort::SECT3_NB(ctx, at(0, 0, 0, 50.0f, 1), out);
    EXPECT_EQ(out.last(), (V{1, 3, 2}));
}

TEST(Sector, EqualDistancesPutTheLaterVisitedPointFirst) {
    auto ctx = make_context({{10, 2, 0, 1}, {10, -2, 0, 2}, {10, 0, 0, 3}}, 50.0f);
    VectorSink out;
    presort::SECT3_NB(ctx, at(0, 0, 0, 50.0f, 3), out);
    EXPECT_EQ(out.last(), (V{3, 2, 1}));
}

TEST(Sector, MaxPointsPerHoleCountsOverAllSectors) {
    // Hole 7 has five points in range in four sectors; its two nearest are
    // in sectors 2 and 3.
    std::vector<Pt> pts = {
        {9, 0, 0, 7}, {0, 4, 0, 7}, {-5, 0, 0, 7}, {0, 6, 0, 7}, {0, -8, 0, 7},
        {12, 0, 0, 1}, {0, -20, 0, 2},
    };
    auto ctx = make_context(pts, 50.0f);
    ctx.settings.MAXPTHOLE = 2;
    VectorSink out;
    auto r = presort::SECT3_NB(ctx, at(0, 0, 0, 50.0f, 5), out);
    // Sector 2 (nearest: point 2) first, then 1 (only point 6 usable), 3,
    // 4 (only point 7 usable).
    EXPECT_EQ(out.last(), (V{2, 6, 3, 7}));
    EXPECT_EQ(r.holes, 3);
    EXPECT_EQ(r.points, 4);
    expect_tables_clear(ctx);
}

TEST(Sector, HighGradeRestriction) {
    struct Case {
        int above;
        float grade, dx, dz;
        bool kept;
    } cases[] = {
        {0, 7.0f, 0, 6, false},  // high grade beyond the vertical range
        {0, 4.0f, 0, 6, true},   // low grade: the full range applies
        {0, 5.0f, 0, 6, false},  // equal to HICUT counts as high
        {1, 4.0f, 0, 6, false},  // ABOVE 1: grades at or below HICUT restricted
        {1, 7.0f, 0, 6, true},
        {1, 5.0f, 0, 6, false},
        {0, 7.0f, 0, 5, true},   // on the box face
    };
    for (const auto& c : cases) {
        auto ctx = make_context({{c.dx, 0, c.dz, 1, c.grade}}, 50.0f);
        ctx.settings.HICUTRANGE = 1;
        ctx.settings.HICUT = 5.0f;
        ctx.settings.ABOVE = c.above;
        ctx.settings.HIRANGE = {20, 20, 5};
        VectorSink out;
        presort::SECT3_NB(ctx, at(0, 0, 0, 50.0f, 5), out);
        EXPECT_EQ(out.last().size(), c.kept ? 1u : 0u) << c.above << " " << c.grade << " " << c.dz;
    }
    // Inside the box but outside the ellipsoid: sqrt(15^2 + 15^2) > 20.
    auto ctx = make_context({{15, 15, 0, 1, 9.0f}, {14, 14, 0, 2, 9.0f}}, 50.0f);
    ctx.settings.HICUTRANGE = 1;
    ctx.settings.HICUT = 5.0f;
    ctx.settings.HIRANGE = {20, 20, 5};
    VectorSink out;
    presort::SECT3_NB(ctx, at(0, 0, 0, 50.0f, 5), out);
    EXPECT_EQ(out.last(), V{2});
}

TEST(Sector, ExternalValueWindow) {
    auto ctx = make_context({{1, 0, 0, 1, 1, 3.0f}, {2, 0, 0, 2, 1, 4.5f}, {3, 0, 0, 3, 1, 5.0f}}, 50.0f);
    VectorSink out;
    BlockQuery q = at(0, 0, 0, 50.0f, 5);
    q.UKRIGE = 1;
    q.u = 4.0f;
    q.UKSLIM = 1.0f;
    presort::SECT3_NB(ctx, q, out);
    EXPECT_EQ(out.last(), (V{1, 2, 3}));
    q.UKSLIM = 0.5f;
    presort::SECT3_NB(ctx, q, out);
    EXPECT_EQ(out.last(), (V{2}));
    q.UKRIGE = 2;  // only UKRIGE 1 restricts
    presort::SECT3_NB(ctx, q, out);
    EXPECT_EQ(out.last(), (V{1, 2, 3}));
}

TEST(Sector, SeamPointsOfAnotherSeamAreNeverWritten) {
    // Seams at z = 5 and z = 15; point 1 on the block's seam straight
    // "above" within 0.01, point 2 on the next seam, right above the centre.
    auto ctx = make_context({{0, 0, 5.005f, 1}, {0, 0, 15, 2}, {-3, 0, 5, 3}}, 50.0f);
    ctx.settings.seam = 1;
    VectorSink out;
    auto r = presort::SECT3_NB(ctx, at(0, 0, 5, 50.0f, 5), out);
    // dz is taken as 0: point 1 sits on the centre, sector 1.
    EXPECT_EQ(out.last(), (V{1, 3}));
    EXPECT_EQ(r.holes, 2);
}

TEST(Sector, OnTheFlyTurnsTheOffsets) {
    // Two points of sector 1 in the grid frame; turned by 45 degrees about
    // the vertical they fall into sectors 2 and 1.
    geom::Mat3 a, b;
    geom::ROTMAT(45.0f, 0, 0, 1, 1, 1, a, b);
    auto ctx = make_context({{10, 1, 0, 1}, {10, -2, 0, 2}}, 50.0f);
    VectorSink out;
    presort::SECT3_NB(ctx, at(0, 0, 0, 50.0f, 1), out);
    EXPECT_EQ(out.last(), (V{1}));
    ctx.settings.DOONTHEFLY = 1;
    ctx.settings.MYROT = a;
    presort::SECT3_NB(ctx, at(0, 0, 0, 50.0f, 1), out);
    EXPECT_EQ(out.last(), (V{1, 2}));
}

TEST(Nearest, NothingInRangeAndFewerThanWanted) {
    auto ctx = make_context({{30, 0, 0, 1}, {0, 5, 0, 2}, {0, 0, -7, 3}, {500, 0, 0, 4}}, 40.0f);
    VectorSink out;
    auto r = presort::CLOSE_NB(ctx, at(250, 0, 0, 40.0f, 4), out);
    EXPECT_EQ(out.last(), V{});
    EXPECT_EQ(r.points, 0);
    EXPECT_EQ(r.holes, 0);
    r = presort::CLOSE_NB(ctx, at(0, 0, 0, 40.0f, 10), out);
    EXPECT_EQ(out.last(), (V{2, 3, 1}));
    EXPECT_EQ(r.points, 3);
    EXPECT_EQ(r.holes, 3);
    r = presort::CLOSE_NB(ctx, at(0, 0, 0, 40.0f, 2), out);
    EXPECT_EQ(out.last(), (V{2, 3}));
    expect_tables_clear(ctx);
}

TEST(Nearest, OnePointPerHole) {
    // Hole 1 at 10 and 3 (visited in that order), hole 2 at 6 and 8.
    auto ctx = make_context({{10, 0, 0, 1}, {0, 6, 0, 2}, {3, 0, 0, 1}, {0, -8, 0, 2}, {0, 0, 20, 3}}, 40.0f);
    ctx.settings.MAXPTHOLE = 1;
    VectorSink out;
    auto r = presort::CLOSE_NB(ctx, at(0, 0, 0, 40.0f, 5), out);
    EXPECT_EQ(out.last(), (V{3, 2, 5}));
    EXPECT_EQ(r.holes, 3);
    expect_tables_clear(ctx);
    ctx.settings.MAXPTHOLE = 2;
    presort::CLOSE_NB(ctx, at(0, 0, 0, 40.0f, 5), out);
    EXPECT_EQ(out.last(), (V{3, 2, 4, 1, 5}));
    presort::CLOSE_NB(ctx, at(0, 0, 0, 40.0f, 3), out);
    EXPECT_EQ(out.last(), (V{3, 2, 4}));
    expect_tables_clear(ctx);
}

TEST(Nearest, SearchShapes) {
    const float R = 100.0f;
    struct Case {
        int shape;
        std::vector<Pt> pts;
        V want;
    } cases[] = {
        // Square: (0.9R, 0.9R, 0) lies beyond R but inside the cube.
        {1, {{90, 90, 0, 1}, {0, 0, 101, 2}}, {1}},
        {0, {{90, 90, 0, 1}, {0, 0, 101, 2}}, {}},
        // Disk: plan 0.5R with dz 0.9R ranks by plan distance before a
        // point at 0.6R in the plane; a point beyond R vertically is out.
        {2, {{60, 0, 0, 1}, {50, 0, 90, 2}, {0, 0, 101, 3}}, {2, 1}},
        {0, {{60, 0, 0, 1}, {50, 0, 90, 2}, {0, 0, 101, 3}}, {1}},
    };
    for (const auto& c : cases) {
        auto ctx = make_context(c.pts, R);
        VectorSink out;
        BlockQuery q = at(0, 0, 0, R, 10);
        q.SQUARECHECK = c.shape;
        presort::CLOSE_NB(ctx, q, out);
        EXPECT_EQ(out.last(), c.want) << "shape " << c.shape;
    }
}

TEST(Nearest, InsideTheBlock) {
    // Block 20 x 20 x 10 centred at the origin; range as the driver sets it.
    const float range = 10.0f * 1.4142135f;
    struct Case {
        Pt p;
        bool taken;
    } cases[] = {
        {{10, 0, 0, 1}, true},   {{-10, 10, 5, 1}, true},  // on the faces and corner
        {{10.01f, 0, 0, 1}, false}, {{0, 0, 5.01f, 1}, false}, {{0, -10.01f, 0, 1}, false},
    };
    for (const auto& c : cases) {
        auto ctx = make_context({c.p}, range);
        VectorSink out;
        BlockQuery q = at(0, 0, 0, range, 5);
        q.SQUARECHECK = 3;
        q.xsize = 20;
        q.ysize = 20;
        q.zsize = 10;
        presort::CLOSE_NB(ctx, q, out);
        EXPECT_EQ(out.last().size(), c.taken ? 1u : 0u) << c.p.x << " " << c.p.y << " " << c.p.z;
    }
}

TEST(Nearest, EqualDistancesPutTheLaterVisitedPointFirst) {
    auto ctx = make_context({{10, 2, 0, 1}, {10, -2, 0, 2}, {-2, 10, 0, 3}}, 50.0f);
    VectorSink out;
    presort::CLOSE_NB(ctx, at(0, 0, 0, 50.0f, 3), out);
    EXPECT_EQ(out.last(), (V{3, 2, 1}));
}

TEST(Nearest, HighGradeRestrictsTheEllipsoidOnly) {
    for (int shape = 0; shape <= 3; ++shape) {
        auto ctx = make_context({{0, 0, 6, 1, 7.0f}, {0, 0, 6, 2, 4.0f}}, 50.0f);
        ctx.settings.HICUTRANGE = 1;
        ctx.settings.HICUT = 5.0f;
        ctx.settings.HIRANGE = {20, 20, 5};
        VectorSink out;
        BlockQuery q = at(0, 0, 0, 50.0f, 5);
        q.SQUARECHECK = shape;
        q.xsize = q.ysize = q.zsize = 20.0f;
        presort::CLOSE_NB(ctx, q, out);
        EXPECT_EQ(out.last(), shape == 0 ? V{2} : (V{2, 1})) << "shape " << shape;
    }
}

TEST(Nearest, SeamPointsOfAnotherSeamAreNeverWritten) {
    auto ctx = make_context({{0, 0, 15, 1}, {20, 0, 5, 2}}, 50.0f);
    ctx.settings.seam = 1;
    VectorSink out;
    presort::CLOSE_NB(ctx, at(0, 0, 5, 50.0f, 5), out);
    EXPECT_EQ(out.last(), V{2});
}

TEST(Nearest, RefusesAListLongerThan64) {
    auto ctx = make_context({{0, 0, 0, 1}}, 50.0f);
    VectorSink out;
    for (int n : {0, 65}) {
        auto r = presort::CLOSE_NB(ctx, at(0, 0, 0, 50.0f, n), out);
        EXPECT_TRUE(r.abort);
    }
    EXPECT_TRUE(out.entries.empty());
    auto r = presort::CLOSE_NB(ctx, at(0, 0, 0, 50.0f, 64), out);
    EXPECT_FALSE(r.abort);
    EXPECT_EQ(out.last(), V{1});
}

}  // namespace
