// TINLOOP end to end: plan polygons of a box-shaped solid level by level,
// read back by the level band and a point-in-polygon test, by PLLITH (the
// rock model from plan polygons) and by ARAMRK's plan polygon set; a
// rotated project, the level range, the abort, the flag file and the
// failures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "geom/polygon.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "fortio/channels.hpp"
#include "programs/aramrk/plan_polygons.hpp"
#include "programs/pllith/pllith_run.hpp"
#include "programs/tinloop/tinloop_answers.hpp"
#include "programs/tinloop/tinloop_run.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/status_dialog.hpp"
#include "support/triangle_builder.hpp"

namespace {

namespace fs = std::filesystem;

// The tests share this grid of 6 columns, 5 rows and 4 levels, in blocks of 10 by 10 by 5. With
// the base at elevation 100 that SetUp gives, level l runs from 100 + 5(l - 1) to 100 + 5l, so
// level 2 is 105 to 110 with its centre at 107.5.
constexpr int NC = 6, NR = 5, NL = 4;
constexpr float XS = 10, YS = 10, ZS = 5;

struct Polyline {
    // A record is a header of band, code and point count, followed by that many x, y pairs.
    float zlo = 0, zhi = 0;
    long code = 0;
    std::vector<std::array<double, 2>> points;
};

// The polyline file read in free format.
std::vector<Polyline> read_polylines(const std::string& file) {
    std::istringstream in(fortio::read_all_text(file));
    std::vector<Polyline> out;
    Polyline p;
    long n = 0;
    // Reading stops at the first header that does not parse, so an empty file and a file of plain
    // words both give an empty list. A test that must tell these two apart has to compare the text
    // itself.
    while (in >> p.zlo >> p.zhi >> p.code >> n) {
        // The same p serves each record in turn; assign drops the points of the one before.
        p.points.assign(static_cast<std::size_t>(n), {0, 0});
        for (auto& q : p.points) in >> q[0] >> q[1];
        out.push_back(p);
    }
    return out;
}

// The levels whose centre lies in a polygon's band, bottom included.
std::vector<int> levels_filled(const Polyline& p) {
    std::vector<int> levels;
    for (int l = 1; l <= NL; ++l) {
        const float centre = 100.0f + (static_cast<float>(l) - 0.5f) * ZS;
        // The top is left out so that a centre on a shared boundary would count for one band. A
        // band of 105 to 110 takes 107.5 and rejects 102.5 and 112.5, which gives level 2 alone.
        if (centre >= p.zlo && centre < p.zhi) levels.push_back(l);
    }
    return levels;
}

bool inside(const Polyline& p, double x, double y) {
    geom::Polygon g;
    for (const auto& q : p.points) g.add(q[0], q[1]);
    std::array<double, 4> box{};
    // The polygon has to be closed before INPOLY is asked. A polygon that fails to close reads as
    // "outside", so the tests pair the outside points with points that must be inside.
    return g.close(box) && g.INPOLY(static_cast<float>(x), static_cast<float>(y));
}

// A test adjusts project_ first and then calls make(), because the project folder is built from
// project_ at that moment. After that it writes the triangle file and calls run().
class TinloopTest : public ::testing::Test {
protected:
    void SetUp() override {
        project_ = support::grid_project(NC, NR, NL, XS, YS, ZS);
        project_.origin_east = 1000;
        project_.origin_north = 2000;
        project_.origin_elev = 100;
    }
    void make() { folder_ = std::make_unique<support::ProjectFolder>(project_); }
    // Without arguments the record covers all four levels. The name between the ampersands in
    // ANSNAME is the one the last test expects a copy under.
    frame::AnswerRecord answers(int first = 1, int last = NL) {
        frame::AnswerRecord r(tinloop::tinloop_answers());
        r.set_pointer(1);
        r.set_text("ANSNAME", "Ore solid &ORECOPY&");
        r.set_int("RECLEN", 1504);
        r.set_text("TRIFILE", "ORE.TRI");
        r.set_text("OUTFILE", "POLY.RKP");
        r.set_int("ILEV1", first);
        r.set_int("ILEV2", last);
        return r;
    }
    // Each call writes TINLOOP.ANS afresh before starting the program, so a test of a missing
    // answer set cannot go through here. The result is the exit status, 0 for success.
    int run(const frame::AnswerRecord& rec, std::vector<std::string> args = {"FL=TINLOOP.FLG"}) {
        support::write_answer_set("TINLOOP.ANS", {rec});
        return support::run_main("tinloop", args, tinloop::TINLOOP);
    }

    store::Project project_;
    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
};

TEST_F(TinloopTest, BoxSolidGivesOnePolygonPerCutLevelFillingThatLevel) {
    make();
    // Spans the centres of levels 2 and 3 (107.5 and 112.5) only.
    support::write_triangles("ORE.TRI", support::box_solid(7, {1012, 2013, 103}, {1038, 2036, 116}));
    { std::ofstream("TINLOOP.FLG") << "old"; }
    ASSERT_EQ(run(answers()), 0) << testing::PrintToString(boxes_.errors());
    EXPECT_FALSE(fs::exists("TINLOOP.FLG"));  // deleted, and not written again
    const std::vector<Polyline> polys = read_polylines("POLY.RKP");
    ASSERT_EQ(polys.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const Polyline& p = polys[k];
        // Polygons are expected in level order: index 0 is level 2 with the band 105 to 110, index
        // 1 is level 3 with 110 to 115.
        const int level = static_cast<int>(k) + 2;
        EXPECT_EQ(p.code, 7);
        // Exact comparison works because 105, 110 and 115 have exact float values.
        EXPECT_EQ(p.zlo, 100.0f + static_cast<float>(level - 1) * ZS);
        EXPECT_EQ(p.zhi, 100.0f + static_cast<float>(level) * ZS);
        EXPECT_EQ(levels_filled(p), std::vector<int>{level});
        // Closed: the last point repeats the first within the tolerance.
        EXPECT_LT(std::fabs(p.points.front()[0] - p.points.back()[0]), 0.25);
        EXPECT_LT(std::fabs(p.points.front()[1] - p.points.back()[1]), 0.25);
        // The plan test answers for the box's footprint only.
        EXPECT_TRUE(inside(p, 1025, 2024));
        // This point and the two after it lie one unit from a side of the footprint, which runs
        // from 1012 to 1038 and from 2013 to 2036.
        EXPECT_TRUE(inside(p, 1013, 2035));
        EXPECT_FALSE(inside(p, 1011, 2024));
        EXPECT_FALSE(inside(p, 1025, 2037));
    }
}

// The polygons read by the programs that use them: PLLITH fills exactly the
// cut levels of the box's footprint, the plan polygon set answers inside the
// band of a cut level only.
TEST_F(TinloopTest, PolygonsFillTheCutLevelsInThePlanPrograms) {
    project_.ITYPE = 3;
    make();
    support::write_triangles("ORE.TRI", support::box_solid(7, {1012, 2013, 103}, {1038, 2036, 116}));
    ASSERT_EQ(run(answers()), 0);

    // The constant 20 equals NL * ZS, the full height of the four levels.
    support::write_surface("T200", NC, NR, [](int, int) { return 20.0f; });
    frame::AnswerRecord p(pllith::pllith_answers());
    p.set_text("ANSNAME", "From the triangle file");
    p.set_int("INIT", 1);
    // The background differs from the solid's code 7, so a block's value tells whether a polygon
    // filled it.
    p.set_real("BACKGROUND", 5);
    p.set_text("POLYFILE", "POLY.RKP");
    support::write_answer_set("PLLITH.ANS", {p});
    ASSERT_EQ(support::run_main("pllith", {"FL=P.FLG"}, pllith::PLLITH), 0) << testing::PrintToString(boxes_.errors());
    const std::vector<float> rock = support::read_model("R200", NC);
    for (int l = 1; l <= NL; ++l)
        for (int r = 1; r <= NR; ++r)
            for (int c = 1; c <= NC; ++c) {
                // Column centres lie at 1005, 1015 and so on, so 1012 to 1038 takes in columns 2
                // to 4. The centres 2015, 2025 and 2035 lie within 2013 to 2036, which are rows 2
                // to 4 from whichever end rows are counted.
                const bool in = c >= 2 && c <= 4 && r >= 2 && r <= 4 && (l == 2 || l == 3);
                // Columns run fastest, then rows, then levels: block 2, 2, 2 is at (1 * 5 + 1) * 6
                // + 1 = 37.
                EXPECT_EQ(rock[static_cast<std::size_t>(((l - 1) * NR + (r - 1)) * NC + (c - 1))], in ? 7.0f : 5.0f)
                    << "block " << c << ", " << r << ", " << l;
            }

    aramrk::PlanPolygons set;
    geom::Mat3 m{}, back{};
    geom::ROTMAT(0, 0, 0, 1, 1, 1, m, back);
    fortio::channels().open_text(31, "POLY.RKP", fortio::Status::Old);
    set.load(fortio::channels().text(31), "POLY.RKP", 1000, 2000, 100, m);
    fortio::channels().close(31);
    ASSERT_EQ(set.rows().size(), 2u);
    struct Probe {
        double x, y, z;
        bool inside;
    };
    // Probes are relative to the origin handed to load. The bands are 5 to 10 and 10 to 15: 5.0
    // checks that the bottom is included, 4.9 and 15.1 fall just outside, and x = 11 misses the
    // footprint that starts at 12.
    for (const Probe& q : {Probe{25, 24, 5.0, true}, Probe{25, 24, 9.9, true}, Probe{25, 24, 14.9, true},
                           Probe{25, 24, 4.9, false}, Probe{25, 24, 15.1, false}, Probe{11, 24, 7.5, false}}) {
        const int row = set.query(q.x, q.y, q.z);
        EXPECT_EQ(row != 0, q.inside) << q.x << ", " << q.y << ", " << q.z;
        if (row != 0) {
            // A query answers with a row number counted from 1, and 0 means no polygon, hence the
            // subtraction.
            EXPECT_EQ(set.rows()[static_cast<std::size_t>(row - 1)].RCODE, 7);
        }
    }
}

TEST_F(TinloopTest, RotatedProjectCutsTheTurnedGridAndWritesWorldCoordinates) {
    project_.rotation = 30.0f;
    make();
    // A box in the grid frame, its corners turned into world coordinates as
    // a solid of two triangles per face.
    const auto world = [&](double x, double y, double z) {
        // The conversion works in place on the lambda's own copies, so the caller's coordinates
        // stay as they were.
        geom::LOC2WLD(1000, 2000, 100, 30.0f, x, y, z);
        return geom::Point3{x, y, z};
    };
    // After the shift by 5 below, the box covers 5 to 25 by 5 to 35 in the grid frame. Its heights
    // 6 to 9 enclose 7.5, the centre of level 2 above the origin.
    std::vector<sections::TriangleRec> tris = support::box_solid(3, {0, 0, 6}, {20, 30, 9});
    for (auto& t : tris)
        for (geom::Point3* v : {&t.a, &t.b, &t.c}) *v = world((*v)[0] + 5, (*v)[1] + 5, (*v)[2]);
    support::write_triangles("ORE.TRI", tris);
    ASSERT_EQ(run(answers(2, 2)), 0);
    const std::vector<Polyline> polys = read_polylines("POLY.RKP");
    ASSERT_FALSE(polys.empty());
    // The plan test uses x and y alone, so z can be 0. The second point is 2 units beyond the box
    // side at x = 25.
    const geom::Point3 centre = world(15, 20, 0), outside = world(27, 20, 0);
    EXPECT_TRUE(inside(polys[0], centre[0], centre[1]));
    EXPECT_FALSE(inside(polys[0], outside[0], outside[1]));
    // The tight tolerance checks that the corners were turned back to world coordinates and
    // written with enough digits.
    for (const auto& corner : {world(5, 5, 0), world(25, 35, 0)}) {
        bool found = false;
        for (const auto& p : polys)
            for (const auto& q : p.points)
                found = found || (std::fabs(q[0] - corner[0]) < 1e-6 && std::fabs(q[1] - corner[1]) < 1e-6);
        EXPECT_TRUE(found) << corner[0] << ", " << corner[1];
    }
}

TEST_F(TinloopTest, LevelRangeAndLevelsThatMissTheSolid) {
    make();
    support::write_triangles("ORE.TRI", support::box_solid(7, {1012, 2013, 103}, {1038, 2036, 116}));
    struct Case {
        int first, last;
        std::size_t polylines;
    };
    // The cases are a reversed range, the two levels whose centres (102.5 and 117.5) miss the
    // solid, a range outside the grid, and one reaching past both ends, which still cuts levels 2
    // and 3.
    for (const Case& c : {Case{3, 2, 0}, Case{1, 1, 0}, Case{4, 4, 0}, Case{0, 0, 0}, Case{-2, 5, 2}}) {
        { std::ofstream("POLY.RKP") << "digitized by hand\n"; }
        ASSERT_EQ(run(answers(c.first, c.last)), 0) << c.first << " to " << c.last;
        EXPECT_TRUE(fs::exists("POLY.RKP"));
        EXPECT_EQ(read_polylines("POLY.RKP").size(), c.polylines) << c.first << " to " << c.last;
        if (c.polylines == 0) {
            // The old text would also parse as no polylines, so this comparison is what proves the
            // file was emptied.
            EXPECT_EQ(fortio::read_all_text("POLY.RKP"), "") << c.first << " to " << c.last;
        }
    }
}

TEST_F(TinloopTest, AbortBeforeTheFirstLevelOrDuringTheLoop) {
    make();
    support::write_triangles("ORE.TRI", support::box_solid(7, {1012, 2013, 103}, {1038, 2036, 116}));
    const std::string hand = "digitized by hand\n";
    { std::ofstream("POLY.RKP") << hand; }
    // The check before the first level.
    boxes_.script().press(2, 0);
    boxes_.script().answer(platform::kYes);
    EXPECT_NE(run(answers()), 0);
    // The old text survives, so this abort has to come before the output is opened for writing.
    EXPECT_EQ(fortio::read_all_text("POLY.RKP"), hand);

    // The check of level 3: levels 1 and 2 stay written.
    support::StatusDialog seen;
    boxes_.script().press(2, 3);
    // The status dialog is captured while the question is open, when it shows the level being
    // processed.
    boxes_.script().answer([&](platform::Dialog&) {
        seen = support::status_dialog();
        return platform::kYes;
    });
    EXPECT_NE(run(answers()), 0);
    EXPECT_EQ(seen.phase, " Process Level Number 3");
    EXPECT_EQ(seen.lo, 1);
    EXPECT_EQ(seen.hi, NL);
    EXPECT_EQ(seen.pos, 3);
    const std::vector<Polyline> polys = read_polylines("POLY.RKP");
    // Level 1 lies below the solid and adds nothing, so level 2 supplies the one polygon.
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(levels_filled(polys[0]), std::vector<int>{2});
    EXPECT_TRUE(boxes_.script().contains("title 10107 \"Create POLY.RKP from Triangle File\""));
}

TEST_F(TinloopTest, FailuresLeaveTheOutputAlone) {
    make();
    const std::string hand = "digitized by hand\n";
    { std::ofstream("POLY.RKP") << hand; }
    // No triangle file: the box, the output byte for byte as it was.
    EXPECT_NE(run(answers()), 0);
    EXPECT_EQ(boxes_.errors(), std::vector<std::string>{"ERROR: Cannot open triangle file ORE.TRI"});
    EXPECT_EQ(fortio::read_all_text("POLY.RKP"), hand);
    // No answer set.
    fs::remove("TINLOOP.ANS");
    // Without clearing, the error of the first run would still be in the list compared below.
    boxes_.clear();
    EXPECT_NE(support::run_main("tinloop", {"FL=TINLOOP.FLG"}, tinloop::TINLOOP), 0);
    EXPECT_EQ(boxes_.errors(), std::vector<std::string>{"ERROR: The file TINLOOP.ANS does not exist"});
    EXPECT_EQ(fortio::read_all_text("POLY.RKP"), hand);
    EXPECT_FALSE(fs::exists("TINLOOP.FLG"));
}

TEST_F(TinloopTest, TemplateIsIgnored) {
    make();
    support::write_triangles("ORE.TRI", support::box_solid(7, {1012, 2013, 103}, {1038, 2036, 116}));
    ASSERT_EQ(run(answers()), 0);
    const std::string out = fortio::read_all_text("POLY.RKP");
    { std::ofstream("P.TPL") << "ILEV2 = 1\n"; }
    // If the template were applied, ILEV2 = 1 would limit the run to level 1, which misses the
    // solid, and the output would differ from the first run's.
    ASSERT_EQ(run(answers(), {"TF=P.TPL", "BO=run.log", "FL=TINLOOP.FLG"}), 0);
    EXPECT_EQ(fortio::read_all_text("POLY.RKP"), out);
    EXPECT_EQ(fortio::read_all_text("run.log"), "");
    EXPECT_FALSE(fs::exists("TINLOOP.FLG"));
    // A TINLOP.PRN that is there is copied to the title's second name.
    { std::ofstream("TINLOP.PRN") << "notes\n"; }
    ASSERT_EQ(run(answers()), 0);
    EXPECT_EQ(fortio::read_all_text("ORECOPY"), "notes\n");
}

}  // namespace
