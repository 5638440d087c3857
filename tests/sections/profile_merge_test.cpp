// Merging a digitized profile with the surface profile: heights at a
// distance, drawing between positions, the switch table and its limit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sections/profile_merge.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"
#include "../plot/plot_test_util.hpp"

namespace {

using sections::ProfileView;

struct Poly {
    std::vector<float> x, z;
    ProfileView view() const { return {x, z, static_cast<int>(x.size())}; }
};

TEST(ProfileHeight, EndsAndSteps) {
    const Poly p{{0, 10, 10, 20}, {5, 7, 1, 3}};
    struct Case {
        float x, z, pos;
    } const cases[] = {
        {20.0005f, 3, 4},       // within the tolerance beyond the end: the last vertex
        {20.002f, -9999, -1},   // beyond it
        {-0.0005f, -9999, -1},  // no tolerance at the start
        {5, 6, 1.5f},
        {10, 7, 2},             // the vertical step: the first interval from the left
        {15, 2, 3.5f},
    };
    for (const auto& c : cases) {
        float z = 0, pos = 0;
        sections::FINDTOP(p.view(), c.x, z, pos);
        EXPECT_FLOAT_EQ(z, c.z) << c.x;
        EXPECT_FLOAT_EQ(pos, c.pos) << c.x;
    }
}

TEST(ProfileHeight, ForwardPointerMatchesTheScan) {
    std::mt19937 gen(3);
    for (int trial = 0; trial < 50; ++trial) {
        Poly p;
        float x = static_cast<float>(gen() % 100) - 50.0f;
        const int n = 1 + static_cast<int>(gen() % 60);
        for (int i = 0; i < n; ++i) {
            p.x.push_back(x);
            p.z.push_back(static_cast<float>(gen() % 1000) * 0.1f);
            if (gen() % 5 != 0) x += static_cast<float>(gen() % 100) * 0.37f;  // repeats make vertical steps
        }
        sections::ProfileCursor cursor(p.view());
        const float from = p.x.front() - 3.0f, to = p.x.back() + 3.0f;
        for (int s = 0; s < 3000; ++s) {
            const float at = from + static_cast<float>(s) * (to - from) / 2999.0f;
            float za = 0, pa = 0, zb = 0, pb = 0;
            sections::FINDTOP(p.view(), at, za, pa);
            cursor.find(at, zb, pb);
            ASSERT_EQ(za, zb) << trial << " at " << at;
            ASSERT_EQ(pa, pb) << trial << " at " << at;
        }
    }
}

std::vector<std::string> moves(const std::function<void(plot::Plot&)>& draw) {
    std::vector<std::string> out;
    for (const auto& c : plottest::commands(plottest::drawn(draw))) out.push_back(std::to_string(c.code) + "@" + c.ops[0]);
    return out;
}

TEST(ProfileDraw, BetweenPositions) {
    support::ScratchDir dir;
    const Poly p{{0, 10, 20, 30}, {0, 10, 0, 10}};
    EXPECT_EQ(moves([&](plot::Plot& pl) { sections::PROFOUT(pl, p.view(), 1.5f, 3.25f, 2); }),
              (std::vector<std::string>{"3@5.,5.", "1@10.,10.", "1@20.,0.", "1@22.5,2.5"}));
    // Whole-number positions are the vertices themselves, the last one too.
    EXPECT_EQ(moves([&](plot::Plot& pl) { sections::PROFOUT(pl, p.view(), 3, 4, 2); }),
              (std::vector<std::string>{"3@20.,0.", "1@30.,10.", "1@30.,10."}));
    EXPECT_TRUE(moves([&](plot::Plot& pl) { sections::PROFOUT(pl, p.view(), -1, 2, 2); }).empty());
}

TEST(ProfileMerge, Mode0RunsAndEntries) {
    support::ScratchDir dir;
    const Poly surface{{0, 100}, {50, 50}};
    // Wholly above the surface: the surface over its whole extent, in one piece.
    const Poly above{{0, 100}, {60, 60}};
    EXPECT_EQ(moves([&](plot::Plot& pl) { sections::PLOTMESH(pl, above.view(), surface.view(), 2, 0, 10); }),
              (std::vector<std::string>{"3@0.,50.", "1@100.,50.", "1@100.,50."}));
    // A pit that dips below once: surface, pit, surface.
    const Poly pit{{0, 30, 50, 70, 100}, {60, 60, 20, 60, 60}};
    const auto m = moves([&](plot::Plot& pl) { sections::PLOTMESH(pl, pit.view(), surface.view(), 2, 0, 10); });
    int pen_ups = 0;
    for (const auto& s : m) pen_ups += s.rfind("3@", 0) == 0;
    EXPECT_EQ(pen_ups, 3);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.front(), "3@0.,50.");
    EXPECT_EQ(m.back(), "1@100.,50.");
    EXPECT_NE(std::find(m.begin(), m.end(), "1@50.,20."), m.end());  // the pit bottom is drawn
}

TEST(ProfileMerge, ProfileEndingInsideCountsAsSurface) {
    support::ScratchDir dir;
    const Poly surface{{0, 100}, {50, 50}};
    const Poly dig{{0, 40}, {10, 10}};  // below the surface, but ends at 40
    const auto m = moves([&](plot::Plot& pl) { sections::PLOTMESH(pl, dig.view(), surface.view(), 2, 0, 10); });
    // The run along the digitized profile ends where it has no position,
    // so only the surface beyond its end is drawn.
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m.front().substr(0, 4), "3@40");
    EXPECT_NEAR(std::stof(m.front().substr(2)), 40.0f, 0.01f);
    EXPECT_EQ(m.back(), "1@100.,50.");
}

TEST(ProfileMerge, TooManySwitchesDrawNothing) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    const Poly surface{{0, 19999}, {50, 50}};
    // A digitized profile that crosses the surface between samples: `changes`
    // changes of state in all.
    for (int changes : {198, 199}) {
        boxes.clear();
        Poly dig;
        for (int k = 0; k <= changes; ++k) {
            const float z = k % 2 == 0 ? 60.0f : 40.0f;
            dig.x.push_back(static_cast<float>(k) * 50.0f + 0.25f);
            dig.z.push_back(z);
            dig.x.push_back(static_cast<float>(k) * 50.0f + 49.75f);
            dig.z.push_back(z);
        }
        dig.x.front() = 0;
        dig.x.back() = 19999;
        const auto m = moves([&](plot::Plot& pl) { sections::PLOTMESH(pl, dig.view(), surface.view(), 2, 0, 10); });
        if (changes == 198) {
            EXPECT_FALSE(m.empty());
            EXPECT_TRUE(boxes.errors().empty());
        } else {
            EXPECT_TRUE(m.empty());
            EXPECT_EQ(boxes.errors(), (std::vector<std::string>{std::string(sections::kTooManySwitches)}));
        }
    }
}

TEST(ProfileMerge, OtherModesDrawRunsThatDepart) {
    support::ScratchDir dir;
    const Poly surface{{0, 100}, {50, 50}};
    // Two bumps above the surface: 5 high (under 0.7 x 10) and 20 high.
    const Poly dig{{0, 10, 20, 30, 60, 70, 80, 100}, {48, 48, 55, 48, 48, 70, 48, 48}};
    const auto m = moves([&](plot::Plot& pl) { sections::PLOTMESH(pl, dig.view(), surface.view(), 2, 1, 10); });
    ASSERT_FALSE(m.empty());
    for (const auto& s : m) {
        const float x = std::stof(s.substr(2));
        EXPECT_GT(x, 60.0f) << s;  // only the high bump
        EXPECT_LT(x, 80.0f) << s;
    }
    EXPECT_NE(std::find(m.begin(), m.end(), "1@70.,70."), m.end());
}

TEST(ProfileMerge, NoSurfaceDrawsTheDigitizedProfile) {
    support::ScratchDir dir;
    const Poly dig{{0, 10, 20}, {1, 2, 3}};
    for (const Poly& surface : {Poly{}, Poly{{5}, {9}}})
        EXPECT_EQ(moves([&](plot::Plot& pl) { sections::PLOTMESH(pl, dig.view(), surface.view(), 2, 0, 10); }),
                  (std::vector<std::string>{"3@0.,1.", "1@10.,2.", "1@20.,3.", "1@20.,3."}));
}

}  // namespace
