// An independent check of the conversion: a section of a model drawn by
// SLCVU, then converted. Every rectangle must stand upright on the section
// line in local coordinates, from the bottom to the top of a level.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "platform/stop.hpp"
#include "plot/plotread.hpp"
#include "programs/prismgen/prismgen.hpp"
#include "programs/slcvu/slcvu_answers.hpp"
#include "programs/slcvu/slcvu_run.hpp"
#include "store/defs_layout.hpp"
#include "store/rectfile.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/defs_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/titblock_builder.hpp"

namespace {

constexpr int NC = 6, NR = 5, NL = 4;

store::Project block_project(float rotation) {
    store::Project p = support::grid_project(NC, NR, NL, 10, 10, 10);
    p.origin_east = 1000, p.origin_north = 2000, p.origin_elev = 1000;
    p.rotation = rotation;
    p.ITYPE = 5;
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"CU"});
    return p;
}

store::defs::SectionRec section(double sn, double se, double en, double ee) {
    store::defs::SectionRec r;
    r.name = fortio::pad("CHECK", 64);
    r.start_north = sn, r.start_east = se, r.end_north = en, r.end_east = ee;
    r.z_low = 1010, r.z_high = 1040, r.strip_half = 5;
    r.group[0] = 1;
    return r;
}

// Copper with its values, the rock code filling every cell by its classes,
// no exaggeration; the sections reach from 1010 to 1040, levels 2 to 4.
frame::AnswerRecord section_answers() {
    frame::AnswerRecord a(slcvu::slcvu_answers());
    a.set_pointer(1);
    a.set_text("ANSNAME", "Check section");
    a.set_int("NITEMS", 2);
    a.set_int("IPLOTVAR", 1, 1), a.set_int("ICLAB", 1, 1), a.set_int("IBTOP", 1, 1);
    a.set_int("IPLOTVAR", 2, 2), a.set_int("ICLAB", 0, 2), a.set_int("IBTOP", 0, 2);
    a.set_real("COGLOW", 0, 1), a.set_real("COGUP", 1e6f, 1);
    a.set_real("COGLOW", 0, 2), a.set_real("COGUP", 100, 2);
    a.set_int("COLORS", 1, 1), a.set_int("COLORS", -1, 2);
    a.set_int("LABPEN", 2, 1), a.set_int("LABPEN", 0, 2);
    a.set_int("NUMCUTS", 2, 1), a.set_real("CUTS", 25, 1, 1), a.set_real("CUTS", 35, 2, 1);
    a.set_int("NUMCUTS", 2, 2), a.set_real("CUTS", 2, 1, 2), a.set_real("CUTS", 3, 2, 2);
    for (int c = 1; c <= 101; ++c) a.set_int("CLSPEN", 10 + c, c, 1), a.set_int("CLSPEN", 20 + c, c, 2);
    a.set_real("LABHT", 0.2f), a.set_real("ELEVHT", 0.3f);
    a.set_real("ELEVINT", 10), a.set_int("PENELEV", 4);
    a.set_int("ITOPOPLT", 0), a.set_int("PENTOPO", 3);
    for (int k = 1; k <= 5; ++k) a.set_int("FRPENS", 4 + k, k);
    a.set_int("IFRAME", 0);
    a.set_real("VSCALE", 1);
    a.set_real("LABANG", 90);
    a.set_int("ISECMODE", 2);
    a.set_text("SECNAME", "CHECK");
    return a;
}

struct Line {
    double x0, y0, x1, y1;  // local ends
};

// `runs`: how many fill rectangles the section holds (0: not counted here).
void check_section(float rotation, const store::defs::SectionRec& sec, const Line& local, int runs) {
    support::ProjectFolder folder(block_project(rotation));
    support::write_model("G101", NC, NR, NL, [](int c, int r, int l) { return c + 0.25f * r + 10.0f * l; });
    support::write_model("R200", NC, NR, NL, [](int c, int, int l) { return static_cast<float>(1 + (c + l) % 3); });
    support::write_surface("T200", NC, NR, [](int c, int) { return 30.0f + static_cast<float>(c); });
    support::write_defs(store::defs::kSectionFile, std::vector<store::defs::SectionRec>{sec});
    support::write_titblock({support::sample_titblock()});
    support::write_answer_set("SLCVU.ANS", {section_answers()});
    {
        support::BoxRecorder boxes;
        ASSERT_EQ(support::run_main("slcvu", {"FL=SLCVU.FLG"}, slcvu::SLCVU), 0) << boxes.script().text();
    }
    support::BoxRecorder boxes;
    {
        fortio::TextFile in(slcvu::kPlotFile, fortio::Status::Old);
        plot::PlotReader reader(in);
        store::RectFileWriter out("3DRECT.DAT");
        const store::Project& p = store::project();
        prismgen::Converter c({p.origin_east, p.origin_north, p.origin_elev, p.rotation});
        EXPECT_EQ(prismgen::convert_plot(reader, out, c), prismgen::PlotEnd::code9);
    }
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.script().text();

    store::RectFileReader in("3DRECT.DAT");
    ASSERT_EQ(in.kind(), 5);
    const double dx = local.x1 - local.x0, dy = local.y1 - local.y0, len = std::hypot(dx, dy);
    auto off_line = [&](const std::array<float, 3>& p) {
        return std::abs((p[0] - local.x0) * dy - (p[1] - local.y0) * dx) / len;
    };
    auto along = [&](const std::array<float, 3>& p) { return ((p[0] - local.x0) * dx + (p[1] - local.y0) * dy) / len; };
    store::Rect3D r;
    int n = 0;
    std::set<std::pair<int, int>> levels;
    while (in.next(r)) {
        ++n;
        const auto& k = r.corner;
        // Upright: 1 over 2 and 4 over 3, 1 and 4 at one height, 2 and 3 at another.
        EXPECT_TRUE(k[0][0] == k[1][0] && k[0][1] == k[1][1] && k[2][0] == k[3][0] && k[2][1] == k[3][1] &&
                    k[0][2] == k[3][2] && k[1][2] == k[2][2])
            << n;
        for (const auto& p : k) {
            EXPECT_LT(off_line(p), 1e-3) << n;
            EXPECT_GT(along(p), -1e-3) << n;
            EXPECT_LT(along(p), len + 1e-3) << n;
        }
        // From the bottom to the top of one of the levels 2 to 4.
        const float lo = std::min(k[0][2], k[1][2]), hi = std::max(k[0][2], k[1][2]);
        EXPECT_NEAR(hi - lo, 10.0f, 1e-3f) << n;
        const int level = static_cast<int>(std::lround(lo / 10.0f)) + 1;
        EXPECT_NEAR(lo, 10.0f * static_cast<float>(level - 1), 1e-3f) << n;
        EXPECT_GE(level, 2) << n;
        EXPECT_LE(level, 4) << n;
        levels.insert({level, static_cast<int>(std::lround(along(k[1])))});
    }
    EXPECT_GT(n, 0);
    if (runs > 0) {
        EXPECT_EQ(n, runs);
    }
    EXPECT_EQ(levels.size(), static_cast<std::size_t>(n));  // no cell twice
    std::set<int> seen;
    for (const auto& [l, a] : levels) seen.insert(l);
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
}

TEST(SlcvuCheck, SectionAlongAColumnLine) {
    // North along east 1035: local x 35, y 0 to 50.
    check_section(0, section(2000, 1035, 2050, 1035), {35, 0, 35, 50}, 3);  // one rock class a level
}

TEST(SlcvuCheck, AngledSectionInARotatedProject) {
    // Rotation 30: the local x axis points to azimuth 120. From local (5, 5)
    // to local (55, 45), given in world coordinates.
    auto world = [](double x, double y, double& e, double& n) {
        const double a = 30.0 * 3.14159265358979 / 180.0;
        e = 1000 + x * std::cos(a) + y * std::sin(a);
        n = 2000 - x * std::sin(a) + y * std::cos(a);
    };
    double e0, n0, e1, n1;
    world(5, 5, e0, n0);
    world(55, 45, e1, n1);
    check_section(30, section(n0, e0, n1, e1), {5, 5, 55, 45}, 0);
}

}  // namespace
