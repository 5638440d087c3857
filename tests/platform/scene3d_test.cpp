// The scene store: the order transformations are applied in, the tube a
// revolved profile makes, and the error code of refused additions.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "platform/scene3d.hpp"

namespace {

using platform::Scene;

TEST(Scene3D, TranslationThenRotationAppliesRightMultiplied) {
    Scene s(10, 10, 1, 1);
    // M = T R: the vertex is turned first, then moved.
    s.translate(10.0f, 0.0f, 0.0f);
    s.rotate(90.0f, 3);
    const float x = 1.0f, y = 0.0f, z = 5.0f;
    s.vertices(&x, &y, &z, 1);
    const auto v = s.vertex_list().back();
    EXPECT_NEAR(v.x, 10.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
    EXPECT_NEAR(v.z, 5.0f, 1e-6f);
    // About x, +90 turns +y into +z; about y, +90 turns +z into +x.
    struct Case {
        int axis;
        platform::Vec3 in, out;
    } cases[] = {{1, {0, 1, 0}, {0, 0, 1}}, {2, {0, 0, 1}, {1, 0, 0}}, {3, {1, 0, 0}, {0, 1, 0}}};
    for (const auto& k : cases) {
        s.identity();
        s.rotate(90.0f, k.axis);
        s.vertices(&k.in.x, &k.in.y, &k.in.z, 1);
        const auto r = s.vertex_list().back();
        EXPECT_NEAR(r.x, k.out.x, 1e-6f) << k.axis;
        EXPECT_NEAR(r.y, k.out.y, 1e-6f) << k.axis;
        EXPECT_NEAR(r.z, k.out.z, 1e-6f) << k.axis;
    }
}

TEST(Scene3D, RevolvedTubeIsClosedAndWoundOutward) {
    for (int sides : {3, 12}) {
        Scene s(6 * sides, 3 * sides, 1, 1);
        const float radial[4] = {0, 2, 2, 0}, height[4] = {0, 0, 5, 5};
        s.revolve(radial, height, 4, sides);
        ASSERT_EQ(s.take_error(), 0);
        EXPECT_LE(s.vertex_count(), 6 * sides);
        EXPECT_EQ(s.facet_count(), 3 * sides);
        // Every edge is shared by exactly two facets, run once each way.
        std::map<std::pair<int, int>, int> edges;
        const auto& v = s.vertex_list();
        for (const auto& f : s.facets()) {
            for (int i = 0; i < f.count; ++i) ++edges[{f.v[i], f.v[(i + 1) % f.count]}];
            // The normal points away from the tube's axis or its caps' centre.
            const auto &a = v[f.v[0]], &b = v[f.v[1]], &c = v[f.v[2]];
            const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
            const float wx = c.x - a.x, wy = c.y - a.y, wz = c.z - a.z;
            const float nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
            float cx = 0, cy = 0, cz = 0;
            for (int i = 0; i < f.count; ++i) cx += v[f.v[i]].x, cy += v[f.v[i]].y, cz += v[f.v[i]].z;
            cx /= f.count, cy /= f.count, cz /= f.count;
            EXPECT_GT(nx * cx + ny * (cy - 2.5f) + nz * cz, 0.0f) << sides;
        }
        for (const auto& [e, n] : edges) {
            EXPECT_EQ(n, 1);
            EXPECT_EQ(edges.count({e.second, e.first}), 1u) << e.first << "-" << e.second;
        }
    }
}

TEST(Scene3D, RefusalsSetTheErrorCodeUntilRead) {
    Scene s(4, 1, 2, 2);
    const float x[5] = {0, 1, 1, 0, 9}, y[5] = {0, 0, 1, 1, 9}, z[5] = {};
    s.vertices(x, y, z, 5);  // more than the store holds: nothing added
    EXPECT_EQ(s.take_error(), Scene::kVerticesFull);
    EXPECT_EQ(s.take_error(), 0);
    s.vertices(x, y, z, 4);
    s.facet({1, 2, 3, 5});
    EXPECT_EQ(s.take_error(), Scene::kBadVertex);
    s.facet({1, 2});
    EXPECT_EQ(s.take_error(), Scene::kBadFacetSize);
    s.select_material(2);
    s.facet({1, 2, 3, 4});
    EXPECT_EQ(s.take_error(), 0);
    s.facet({1, 2, 3});
    EXPECT_EQ(s.take_error(), Scene::kFacetsFull);
    EXPECT_EQ(s.facet_count(), 1);
    EXPECT_EQ(s.facets()[0].material, 2);
    // Parts: one more may be opened; hiding an unknown part is ignored.
    EXPECT_EQ(s.new_part(), 2);
    s.new_part();
    EXPECT_EQ(s.take_error(), Scene::kPartsFull);
    s.show_part(2, false);
    s.show_part(7, false);
    EXPECT_TRUE(s.part_shown(1));
    EXPECT_FALSE(s.part_shown(2));
}

}  // namespace
