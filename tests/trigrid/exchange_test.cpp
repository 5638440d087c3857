// One triangulation pass: node file, triangulator, element file and the
// filling of the grid, with the real tool and with stand-ins for its
// failures.
#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2_algorithms.h>
#include <CGAL/convex_hull_2.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "platform/clock.hpp"
#include "store/modelfile.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/points2d_builder.hpp"
#include "support/scratch_dir.hpp"
#include "trigrid/exchange.hpp"
#include "trigrid/geometry.hpp"

namespace {

namespace fs = std::filesystem;
using support::Point2d;
using K = CGAL::Exact_predicates_inexact_constructions_kernel;

constexpr float kOld = 7777.0f;  // every cell before the pass

void write_text(const std::string& name, const std::string& text) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

class Exchange : public ::testing::Test {
protected:
    Exchange() : clock_(std::make_unique<platform::FakeClock>()) {
        fake_ = dynamic_cast<platform::FakeClock*>(&platform::clock());
    }

    // Runs one pass over `pts` on a grid of kOld; returns the error flag.
    int pass(const std::vector<Point2d>& pts, int WRITEFILE = 0) {
        support::write_points2d("POINTS.TMP", pts);
        if (!fs::exists("GRID")) support::write_constant("GRID", P.NCOL, P.NROW, 1, kOld);
        auto& ch = fortio::channels();
        ch.open_direct(trigrid::kPointChannel, "POINTS.TMP", fortio::Status::Old, 12);
        ch.open_text(trigrid::kReportChannel, "DELGRD.PRN", fortio::Status::Replace);
        ch.open_direct(trigrid::kGridChannel, "GRID", fortio::Status::Old,
                       static_cast<std::size_t>(store::model_recl(P.NCOL)));
        if (WRITEFILE == 1) ch.open_text(trigrid::kPolylineChannel, "TRI.PLY", fortio::Status::Replace);
        int error = -1;
        trigrid::TRIANGLE_DELGRD(P, WRITEFILE, error, opt);
        ch.close_range(1, 1000);
        grid = support::read_model("GRID", P.NCOL);
        return error;
    }
    float cell(int c, int r) const { return grid[static_cast<std::size_t>((r - 1) * P.NCOL + (c - 1))]; }
    bool untouched() const {
        for (float v : grid)
            if (v != kOld) return false;
        return true;
    }
    std::string report() const { return fortio::read_all_text("DELGRD.PRN"); }
    std::string transcript() { return boxes.script().text(); }

    support::ScratchDir dir;
    support::BoxRecorder boxes;
    platform::ScopedClock clock_;
    platform::FakeClock* fake_ = nullptr;
    trigrid::Pass P{12, 9, 10.0f, 12.5f, 1, 12, 1, 9, 0, 0, 0, 0};
    trigrid::Options opt{{DELTRI_TOOL, "QXPOINTS"}, 9999};
    std::vector<float> grid;
};

float plane(float x, float y) { return 3.0f + 2.0f * x - y; }

TEST_F(Exchange, CellsInsideTheHullTakeThePlaneAndOthersKeepTheirValues) {
    P.IC1 = 2, P.IC2 = 11, P.IR1 = 2, P.IR2 = 8;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> ux(8.0f, 112.0f), uy(6.0f, 101.0f);
    std::vector<Point2d> pts;
    std::vector<K::Point_2> xy;
    for (int i = 0; i < 300; ++i) {
        const float x = ux(rng), y = uy(rng);
        pts.push_back({x, y, plane(x, y)});
        xy.emplace_back(x, y);
    }
    ASSERT_EQ(pass(pts), 0);
    std::vector<K::Point_2> hull;
    CGAL::convex_hull_2(xy.begin(), xy.end(), std::back_inserter(hull));
    int filled = 0;
    for (int r = 1; r <= P.NROW; ++r)
        for (int c = 1; c <= P.NCOL; ++c) {
            const float x = (static_cast<float>(c) - 0.5f) * P.col_size, y = (static_cast<float>(r) - 0.5f) * P.row_size;
            const bool in_window = c >= P.IC1 && c <= P.IC2 && r >= P.IR1 && r <= P.IR2;
            const bool in_hull = CGAL::bounded_side_2(hull.begin(), hull.end(), K::Point_2(x, y)) ==
                                 CGAL::ON_BOUNDED_SIDE;
            if (in_window && in_hull) {
                ++filled;
                EXPECT_NEAR(cell(c, r), plane(x, y), 1e-5 * std::fabs(plane(x, y))) << c << "," << r;
            } else {
                EXPECT_EQ(cell(c, r), kOld) << c << "," << r;
            }
        }
    EXPECT_GT(filled, 40);
    // The pass's own files: the node file stays, the element file is gone.
    const std::string nodes = fortio::read_all_text("QXPOINTS.NODE");
    EXPECT_EQ(nodes.substr(0, 42), "       300         2         1         0\r\n");
    EXPECT_EQ(nodes.substr(42, 10), "         1");
    EXPECT_FALSE(fs::exists("QXPOINTS.1.ELE"));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(fake_->sleeps(), 0);  // looked for as soon as the triangulator had ended, and there
}

// Triangles of a fixed element file (the stand-in copies it).
void use_elements(trigrid::Options& opt, const std::string& text) {
    write_text("FIXED.ELE", text);
    opt.command = {STUB_TOOL, "copy", "FIXED.ELE"};
}

TEST_F(Exchange, ASharedEdgeThroughCellCentresFillsEachCentreOnce) {
    // The diagonal from (-5,-5) to (35,35) runs through the centres (5,5),
    // (15,15) and (25,25) of a 10 x 10 grid; a fifth point far outside the
    // window gives a triangle that only goes to the polyline file.
    P = {4, 4, 10.0f, 10.0f, 1, 4, 1, 4, 1000.0, 2000.0, 50.0, 30.0f};
    const std::vector<Point2d> pts{{-5, -5, 0},  {35, -5, 40},  {35, 35, 80}, {-5, 35, 40},
                                   {500, 500, 1}, {520, 500, 2}, {500, 520, 3}};
    use_elements(opt, "3  3  0\n1 1 2 3\n2,1,3,4   extra items\n\n3 5 6 7 # far away\n");
    ASSERT_EQ(pass(pts, 1), 0);
    // v = x + y + 10 on both triangles. The centres on x = 35 lie on the
    // lower triangle's right edge, those on y = 35 on the upper triangle's
    // top edge: each belongs to the triangle on its left or below, so every
    // centre of the grid is filled, none twice over and none missed.
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c) {
            const float x = (static_cast<float>(c) - 0.5f) * 10.0f, y = (static_cast<float>(r) - 0.5f) * 10.0f;
            EXPECT_FLOAT_EQ(cell(c, r), x + y + 10.0f) << c << "," << r;
        }
    support::expect_golden("TRI.PLY", "trigrid", "shared_edge.PLY");
}

TEST(TriangleGeometry, EdgesGoToTheTriangleOnTheLeftOrBelow) {
    using A = std::array<double, 4>;
    // Left and right of the vertical edge x = 10; below and above y = 10.
    const A lx{0, 10, 10, 0}, ly{5, 0, 20, 5};
    const A rx{10, 20, 10, 10}, ry{0, 5, 20, 0};
    const A bx{0, 20, 10, 0}, by{10, 10, 0, 10};
    const A ux{0, 10, 20, 0}, uy{10, 20, 10, 10};
    struct Case {
        const A &x, &y;
        double px, py;
        bool inside;
    };
    const Case cases[] = {
        {lx, ly, 10, 10, true},   {rx, ry, 10, 10, false},  // on the shared vertical edge
        {bx, by, 10, 10, true},   {ux, uy, 10, 10, false},  // on the shared horizontal edge
        {lx, ly, 5, 5, true},     {lx, ly, 11, 10, false},  {rx, ry, 15, 5, true},
        {bx, by, 10, 10.5, false}, {ux, uy, 10, 10.5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trigrid::INTRIANG(c.x, c.y, c.px, c.py), c.inside) << c.px << "," << c.py;

    trigrid::Plane pl;
    EXPECT_TRUE(trigrid::PLNEQN({0, 0, 3, 1, 0, 5, 0, 1, 2}, pl));  // v = 3 + 2x - y
    EXPECT_NEAR(-(pl.A * 0.25 + pl.B * 0.5 + pl.D) / pl.C, 3.0, 1e-6);  // A, B, C held as 4-byte reals
    EXPECT_FALSE(trigrid::PLNEQN({0, 0, 3, 0, 0, 3, 0, 1, 2}, pl));
    EXPECT_EQ(pl.C, 0.0);
}

TEST_F(Exchange, ThreePointsWriteTheNodeFileButStartNothing) {
    opt.command = {STUB_TOOL, "exit", "0"};
    write_text("QXPOINTS.1.ELE", "1 3 0\n1 1 2 3\n");  // would fill if it were read
    EXPECT_EQ(pass({{5, 5, 1}, {95, 5, 2}, {50, 90, 3}}), 1);
    EXPECT_TRUE(untouched());
    EXPECT_EQ(report(), "  WARNING: Not enough points to triangulate.\r\n");
    EXPECT_EQ(fortio::read_all_text("QXPOINTS.NODE"),
              "         3         2         1         0\r\n"
              "         1         5.0000         5.0000         1.0000\r\n"
              "         2        95.0000         5.0000         2.0000\r\n"
              "         3        50.0000        90.0000         3.0000\r\n");
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(fake_->sleeps(), 0);
}

TEST_F(Exchange, EveryFailureOfTheTriangulatorIsAPassErrorWithItsBox) {
    const std::string cannot_run = "ERROR: Could Not run TRIANGLE.EXE on Work File";
    const std::string no_file = "Cannot open triangle file QXPOINTS.1.ELE 00002";
    const std::string faulty = "ERROR: The triangle file QXPOINTS.1.ELE is incomplete or names a point not in "
                               "QXPOINTS.NODE";
    struct Case {
        const char* what;
        std::vector<std::string> command;
        const char* elements;  // for "copy"
        bool stale;            // an element file of an earlier run lies there
        std::string box;
        int sleeps;
    };
    const Case cases[] = {
        {"cannot start", {"/nonexistent/deltri", "QXPOINTS"}, nullptr, false, cannot_run, 0},
        {"exits 1", {STUB_TOOL, "exit", "1"}, nullptr, false, cannot_run, 0},
        {"never ends", {STUB_TOOL, "hang"}, nullptr, false, cannot_run, 0},
        {"writes nothing", {STUB_TOOL, "none"}, nullptr, false, no_file, 51},
        {"stale element file", {STUB_TOOL, "none"}, nullptr, true, no_file, 51},
        {"corner 0", {STUB_TOOL, "copy", "FIXED.ELE"}, "2 3 0\n1 1 2 3\n2 0 2 3\n", false, faulty, 0},
        {"corner beyond", {STUB_TOOL, "copy", "FIXED.ELE"}, "1 3 0\n1 1 2 5\n", false, faulty, 0},
        {"too few lines", {STUB_TOOL, "copy", "FIXED.ELE"}, "3 3 0\n1 1 2 3\n2 2 3 4\n", false, faulty, 0},
        {"three items", {STUB_TOOL, "copy", "FIXED.ELE"}, "1 3 0\n1 1 2\n", false, faulty, 0},
        {"negative count", {STUB_TOOL, "copy", "FIXED.ELE"}, "-1 3 0\n", false, faulty, 0},
    };
    const std::vector<Point2d> pts{{5, 5, 1}, {95, 5, 2}, {95, 95, 3}, {5, 95, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove("GRID");
        boxes.clear();
        const int before = fake_->sleeps();
        opt.command = c.command;
        opt.time_limit = 0.3;
        if (c.elements) write_text("FIXED.ELE", c.elements);
        if (c.stale) write_text("QXPOINTS.1.ELE", "2 3 0\n1 1 2 3\n2 1 3 4\n");
        EXPECT_EQ(pass(pts), 1);
        EXPECT_TRUE(untouched());
        EXPECT_EQ(boxes.errors(), std::vector<std::string>{c.box});
        EXPECT_EQ(fake_->sleeps() - before, c.sleeps);
        EXPECT_FALSE(fs::exists("QXPOINTS.1.ELE"));
    }
}

TEST_F(Exchange, DegenerateTrianglesAreSkippedWithOneBoxPerPass) {
    // Points 1 and 5 coincide in x, y and value; 6 lies on the line 1-2.
    const std::vector<Point2d> pts{{0, 0, 1}, {120, 0, 1}, {120, 110, 1}, {0, 110, 1}, {0, 0, 1}, {60, 0, 1}};
    use_elements(opt, "4 3 0\n1 5 1 2\n2 1 5 3\n3 1 6 2\n4 1 3 4\n");
    EXPECT_EQ(pass(pts), 1);
    EXPECT_EQ(boxes.script().count("Zero distance vector in DIRCOS! - Fatal Error."), 1);
    EXPECT_TRUE(boxes.script().contains("box \"Strativa Error\""));
    EXPECT_TRUE(boxes.script().contains(" information default 1:  Warning:  Zero distance"));
    EXPECT_EQ(cell(1, 8), 1.0f);   // triangle 4 (upper left) is filled
    EXPECT_EQ(cell(12, 1), kOld);  // below the diagonal: only degenerate triangles
}

}  // namespace
