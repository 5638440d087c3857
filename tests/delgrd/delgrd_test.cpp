// DELGRD end to end in generated projects: the three modes, their point
// files and grids, the passes over seams, the report, the batch names and
// the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/freeline.hpp"
#include "frame/answers.hpp"
#include "gradethk/point_files.hpp"
#include "platform/clock.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/dh_builder.hpp"
#include "support/file_limit.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/points2d_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/seam_project.hpp"
#include "support/template_log.hpp"
#include "trigrid/answers.hpp"
#include "trigrid/composites.hpp"
#include "trigrid/run.hpp"

namespace {

namespace fs = std::filesystem;
using support::Point2d;

// Returns the text with its line ends as stored, since the expectations spell out \r\n.
std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

// The answers a test may vary. The defaults span the whole 12 x 9 grid and, with model type 1 and
// label 0, lead from the points in NBRGD.TMP to the grid T200.
struct Settings {
    int ic1 = 1, ic2 = 12, ir1 = 1, ir2 = 9;
    int modtype = 1, modlabel = 0, labout = 1, writefile = 0;
    std::string outfile = "TRI.PLY";
};

// Holds the project folder, the recorder of message boxes and the clock for one test. A test makes
// a project, writes its point files, and then calls run(), or run_only() when it has to control
// the answer set itself. The results are read back from files in the working folder, so the
// project has to come first.
class Delgrd : public ::testing::Test {
protected:
    void project(const store::Project& p) {
        // The old folder is destroyed before the new one is built. Assignment alone would
        // construct the new one while the old still existed and destroy the old one afterwards,
        // which matters for tests that make one project per case.
        folder_.reset();
        folder_ = std::make_unique<support::ProjectFolder>(p);
    }
    void seam_project(store::Project p, const std::vector<support::SeamSpec>& seams) {
        folder_.reset();
        folder_ = std::make_unique<support::SeamProject>(p, seams);
    }
    // Columns are 10 wide and rows 12.5 high, so the grid covers 120 x 112.5 and the centre of
    // cell (1,1) is at (5, 6.25). The expectations below rely on these sizes.
    static store::Project surface_project() {
        store::Project p = support::grid_project(12, 9, 1, 10, 12.5f);
        p.ITYPE = 2;
        return p;
    }
    static frame::AnswerRecord answers(const Settings& s) {
        frame::AnswerRecord r(trigrid::delgrd_answers());
        r.set_pointer(1);
        // The name between the ampersands is the file that the tests expect beside DELGRD.PRN
        // after a run.
        r.set_text("ANSNAME", "Triangles &COPY.PRN&");
        r.set_int("IC1", s.ic1), r.set_int("IC2", s.ic2), r.set_int("IR1", s.ir1), r.set_int("IR2", s.ir2);
        r.set_text("OUTFILE", s.outfile);
        r.set_int("WRITEFILE", s.writefile);
        r.set_int("MODTYPE", s.modtype);
        r.set_int("MODLABEL", s.modlabel);
        r.set_int("LABOUT", s.labout);
        return r;
    }
    // Rewrites the answer set from the settings before starting, so a changed Settings takes
    // effect on the next call. The set's name has to suit the project type: the tests use
    // DELGRD.ANS for type 2, DELGRDQ.ANS for grade and DELGRDGT.ANS for type 8.
    int run(const Settings& s, const std::string& set = "DELGRD.ANS", std::vector<std::string> args = {"FL=D.FLG"}) {
        support::write_answer_set(set, {answers(s)});
        return run_only(std::move(args));
    }
    // Starts the program on whatever answer set is already in the folder. Tests use it to leave
    // the set out, to compare the set before and after, or to replace the triangulator through
    // opt.
    int run_only(std::vector<std::string> args, const trigrid::RunOptions& opt = {}) {
        return support::run_main("delgrd", args,
                                 [&](int argc, char** argv) { return trigrid::DELGRD(argc, argv, opt); });
    }
    std::string report() const { return slurp("DELGRD.PRN"); }
    // The node and element files shared with the triangulator are working files, so none of the
    // three may be left after a run.
    static bool no_exchange_files() {
        return !fs::exists("QXPOINTS.NODE") && !fs::exists("QXPOINTS.1.NODE") && !fs::exists("QXPOINTS.1.ELE");
    }

    // Declared first and therefore destroyed last: the clock and the box recorder go before the
    // folder does.
    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    // The report carries date and time lines, so comparing it with a stored copy needs a clock
    // under the test's control.
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

// Points of a plane whose hull is the rectangle 8..112 x 6..101: corners and
// random points inside.
std::vector<Point2d> rectangle_points(float (*v)(float, float), unsigned seed, float x0 = 8, float x1 = 112,
                                      float y0 = 6, float y1 = 101) {
    // The four corners alone fix the hull. Values taken from a plane make the expected result
    // independent of how the points are joined, because linear interpolation in any triangle gives
    // the plane back.
    std::vector<Point2d> pts{{x0, y0, v(x0, y0)}, {x1, y0, v(x1, y0)}, {x1, y1, v(x1, y1)}, {x0, y1, v(x0, y1)}};
    std::mt19937 rng(seed);
    // Drawn one unit inside the rectangle, so that no random point can touch or move the hull.
    std::uniform_real_distribution<float> ux(x0 + 1, x1 - 1), uy(y0 + 1, y1 - 1);
    for (int i = 0; i < 60; ++i) {
        const float x = ux(rng), y = uy(rng);
        pts.push_back({x, y, v(x, y)});
    }
    return pts;
}

// The three value sources do not overlap: over the default rectangle plane1 runs from -82 to 221
// and plane2 from 388 to 492, while old_value starts at 1001. A cell's value therefore tells which
// run wrote it, or that none did.
float plane1(float x, float y) { return 3.0f + 2.0f * x - y; }
float plane2(float x, float) { return 500.0f - x; }
// Encodes the cell itself, so a shifted or transposed grid shows up: column 3, row 4 holds 3004.
float old_value(int c, int r) { return static_cast<float>(1000 * c + r); }

// Covers two rules together: cells whose centre is outside the hull keep their old value, and a
// later run leaves the cells outside its column and row window as they were.
TEST_F(Delgrd, TopographyIsFilledInsideTheHullAndASecondRunOnlyInsideItsWindow) {
    project(surface_project());
    support::write_surface("T200", 12, 9, old_value);
    support::write_points2d("NBRGD.TMP", rectangle_points(plane1, 3));
    ASSERT_EQ(run({}), 0) << testing::PrintToString(boxes_.errors());
    EXPECT_EQ(slurp("D.FLG"), " DELGRD.PRN\r\n");
    EXPECT_TRUE(no_exchange_files());
    EXPECT_TRUE(fs::exists("COPY.PRN"));
    support::expect_golden("DELGRD.PRN", "delgrd", "surface.PRN");

    auto centre = [](int c, int r) { return std::pair{(c - 0.5f) * 10.0f, (r - 0.5f) * 12.5f}; };
    auto in_hull = [&](int c, int r) {
        auto [x, y] = centre(c, r);
        // No cell centre falls on the hull's edge, so the strict comparisons are unambiguous.
        // Columns 2 to 11 (x 15 to 105) and rows 1 to 8 (y 6.25 to 93.75) are inside; columns 1
        // and 12 and row 9 are outside.
        return x > 8 && x < 112 && y > 6 && y < 101;
    };
    // The grid after the first run, row by row from row 1, index (r - 1) * 12 + c - 1. The second
    // run is compared with this and not with old_value, since most cells have been filled by then.
    std::vector<float> first(12 * 9);
    for (int r = 1; r <= 9; ++r)
        for (int c = 1; c <= 12; ++c) {
            const float v = support::model_value("T200", 12, 9, c, r);
            first[static_cast<std::size_t>((r - 1) * 12 + c - 1)] = v;
            auto [x, y] = centre(c, r);
            if (in_hull(c, r))
                EXPECT_NEAR(v, plane1(x, y), 1e-5 * std::fabs(plane1(x, y)) + 1e-5) << c << "," << r;
            else
                EXPECT_EQ(v, old_value(c, r)) << c << "," << r;
        }

    // A second run over columns 3..6, rows 2..4, of points that cover only
    // part of that window.
    support::write_points2d("NBRGD.TMP", rectangle_points(plane2, 4, 28, 112, 6, 101));
    Settings s;
    s.ic1 = 3, s.ic2 = 6, s.ir1 = 2, s.ir2 = 4;
    ASSERT_EQ(run(s), 0);
    for (int r = 1; r <= 9; ++r)
        for (int c = 1; c <= 12; ++c) {
            auto [x, y] = centre(c, r);
            // Column 3 is in the window, but its centre x = 25 lies left of the hull, which starts
            // at 28. So columns 4 to 6 of rows 2 to 4 change, nine cells, and the rest must be
            // identical to the first run.
            const bool changed = c >= 3 && c <= 6 && r >= 2 && r <= 4 && x > 28;
            const float v = support::model_value("T200", 12, 9, c, r);
            if (changed)
                EXPECT_NEAR(v, plane2(x, y), 1e-4) << c << "," << r;
            else
                EXPECT_EQ(v, first[static_cast<std::size_t>((r - 1) * 12 + c - 1)]) << c << "," << r;
        }
}

TEST_F(Delgrd, SurfacesAndThicknessesGoToTheirGridsAndTheTrianglesToTheFile) {
    struct Case {
        int modtype, label;
        const char* points;
        const char* grid;
    };
    // Type and label choose both the file read and the grid written: type 1 with label 7 goes from
    // NBRGDT07.TMP to T207, type 2 with label 3 from NBRGDW03.TMP to W203.
    const Case cases[] = {{1, 7, "NBRGDT07.TMP", "T207"}, {2, 3, "NBRGDW03.TMP", "W203"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        project(surface_project());
        // The four points are the corners of the grid area at one height, so all cell centres are
        // inside and must get 10.
        support::write_points2d(c.points, {{0, 0, 10}, {120, 0, 10}, {120, 112.5f, 10}, {0, 112.5f, 10}});
        Settings s;
        s.modtype = c.modtype, s.modlabel = c.label, s.writefile = 1;
        // An older file is put in place so that the line count below also shows that the output
        // replaces it and does not append to it.
        std::ofstream("TRI.PLY") << "an old polyline file\n";
        ASSERT_EQ(run(s), 0);
        const std::vector<float> g = support::read_model(c.grid, 12);
        ASSERT_EQ(g.size(), 12u * 9u);
        for (float v : g) EXPECT_FLOAT_EQ(v, 10.0f);
        const std::vector<std::string> ply = support::read_lines("TRI.PLY");
        ASSERT_EQ(ply.size(), 10u);  // two triangles of five lines
        EXPECT_EQ(ply[0], "       1 0.0 0.0 4");
        // Each triangle is a header line and four points, the fourth repeating the first to close
        // the outline.
        EXPECT_EQ(ply[1], ply[4]);
    }
}

TEST_F(Delgrd, AllSeamsStartAtSeamTwoAndAMissingPointFileSkipsItsSeam) {
    store::Project p = support::seam_project(12, 9, 1, 10, 12.5f);
    p.ITYPE = 2;
    seam_project(p, {{11, 1, "UPPER"}, {12, 1, "MIDDLE"}, {13, 0, "BASE"}});
    // Seam 11 gets a valid point file too. The missing grid S0011 then shows that the pass starts
    // at the second seam, not that the seam lacked points.
    support::write_points2d("NBRGDS0011.TMP", {{0, 0, 1}, {120, 0, 1}, {120, 112.5f, 1}, {0, 112.5f, 1}});
    support::write_points2d("NBRGDS0012.TMP", {{0, 0, 2}, {120, 0, 2}, {120, 112.5f, 2}, {0, 112.5f, 2}});
    Settings s;
    s.modtype = 4;
    // With all seams asked for, a missing point file is reported in a box and in the report, but
    // the run still ends with 0 and writes its flag.
    ASSERT_EQ(run(s), 0) << testing::PrintToString(boxes_.errors());
    EXPECT_FALSE(fs::exists("S0011"));
    EXPECT_EQ(support::model_value("S0012", 12, 9, 5, 5), 2.0f);
    EXPECT_FALSE(fs::exists("S0013"));
    EXPECT_EQ(boxes_.errors(), std::vector<std::string>{"ERROR: The file NBRGDS0013.TMP does not exist"});
    EXPECT_NE(report().find("\r\n ERROR: The file NBRGDS0013.TMP does not exist\r\n"), std::string::npos);
    EXPECT_TRUE(fs::exists("D.FLG"));

    // One seam (MODTYPE 3) without its point file ends the run.
    boxes_.clear();
    // The label is the position in the hierarchy, not the seam code: 3 selects code 13. The flag
    // file of the run before is still in the folder here, so its absence afterwards shows that a
    // failing run also removes an old one.
    s.modtype = 3, s.modlabel = 3;
    EXPECT_EQ(run(s), 1);
    EXPECT_EQ(boxes_.errors(), std::vector<std::string>{"ERROR: The file NBRGDS0013.TMP does not exist"});
    EXPECT_FALSE(fs::exists("D.FLG"));
    EXPECT_EQ(report().find("Date and time completed"), std::string::npos);
}

// Having nothing to do is not an error: the report is completed without a triangulation heading
// and the flag is written.
TEST_F(Delgrd, AllSeamsWithoutSeamsMakeNoPass) {
    project(surface_project());
    Settings s;
    s.modtype = 4;
    ASSERT_EQ(run(s), 0);
    const std::string r = report();
    EXPECT_EQ(r.find("Triangulate"), std::string::npos);
    EXPECT_NE(r.find(" Date and time completed : "), std::string::npos);
    EXPECT_TRUE(fs::exists("D.FLG"));
}

// Composites of seam 12 (and others) in a grade seam project, origin
// (1000, 2000), no rotation.
struct GradeProject {
    support::DhDatabase db{{"ASH", "SUL"}};
    store::Project p = support::seam_project(10, 10, 1, 10, 10, 10, {"Q1", "Q2", "Q3"});
    GradeProject() {
        p.origin_east = 1000, p.origin_north = 2000;
        // Two of these five intervals yield points, those with the values 5 and 7. A code of 12.7
        // counts as seam 12, so the fraction is cut off and not rounded to 13. The second number
        // in each value list is the one the tests expect, as they ask for label 2.
        db.hole("V1", 1015, 2025, 300)
            .interval(0, 10, 12.0f, {1, 5})
            .interval(10, 10, 12.0f, {1, 6})       // equal depths
            .interval(10, 20, 12.7f, {1, 7})       // seam 12
            .interval(20, 30, 11.0f, {1, 8})       // another seam
            .interval(30, 40, 12.0f, {1, -999.99f});  // missing value
        // The midpoint of 10 and 30 is 20 along the hole, which puts the point at local (20, 50).
        db.hole("I2", 1000, 2050, 300, 90, 0).interval(10, 30, 12, {0, 9});  // horizontal, east
        db.hole("S3", 1070, 2010, 300).survey(40, 0, 45).interval(50, 70, 12, {0, 4});
        db.hole("V4", 1080, 2090, 300).interval(0, 5, 12, {0, 3});
        db.hole("V5", 1005, 2085, 300).interval(0, 5, 12, {0, 2});
        db.apply_composites(p);
        p.cur_composite_label = 2;
    }
};

TEST_F(Delgrd, GradePointsComeFromTheSeamsCompositesAndFillTheQualityGrid) {
    GradeProject g;
    seam_project(g.p, {{11, 1, "UPPER"}, {12, 1, "COAL"}});
    g.db.write_composites();
    Settings s;
    // This grid is 10 x 10, so the default window of 12 columns would be refused. Label 2 means
    // the second seam, code 12, and LABOUT 2 the second quality.
    s.ic2 = 10, s.ir2 = 10, s.modtype = 3, s.modlabel = 2, s.labout = 2;
    ASSERT_EQ(run(s, "DELGRDQ.ANS"), 0) << testing::PrintToString(boxes_.errors());
    support::expect_golden("DELGRD.PRN", "delgrd", "grade.PRN");

    const std::vector<std::byte> b = fortio::read_all_bytes("QDELGRD.TMP");
    ASSERT_EQ(b.size(), 6u * 12u);
    // A record is three 4-byte floats: x, y and value. Records count from 1 and fields from 0, so
    // the y of record 2 is at byte 1 * 12 + 4 = 16.
    auto rec = [&](int k, int f) { return fortio::get_f32(b, static_cast<std::size_t>((k - 1) * 12 + 4 * f)); };
    // Vertical holes: the collar in local coordinates.
    const float want[][3] = {{15, 25, 5}, {15, 25, 7}, {20, 50, 9}, {0, 0, 4}, {80, 90, 3}, {5, 85, 2}};
    for (int k = 1; k <= 6; ++k) {
        // The coordinates in the fourth row of the table are placeholders. That point comes from
        // the surveyed hole and is checked with its own tolerances below.
        if (k == 4) continue;
        EXPECT_EQ(rec(k, 0), want[k - 1][0]) << k;
        EXPECT_NEAR(rec(k, 1), want[k - 1][1], k == 3 ? 1e-4 : 0.0) << k;
        EXPECT_EQ(rec(k, 2), want[k - 1][2]) << k;
    }
    // The surveyed hole: straight down to 40, then north at 45 degrees; the
    // midpoint of 50 and 70 lies 20 x sin 45 north of the collar.
    EXPECT_NEAR(rec(4, 0), 70.0f, 1e-3);
    // The midpoint is at depth 60, 20 past the bend at 40: 10 + 20 * 0.7071 = 24.14.
    EXPECT_NEAR(rec(4, 1), 10.0f + 20.0f * std::sqrt(0.5f), 1e-2);
    EXPECT_EQ(rec(4, 2), 4.0f);

    const std::vector<float> q = support::read_model("Q6020012", 10);
    ASSERT_EQ(q.size(), 100u);
    int filled = 0;
    for (float v : q) filled += v != store::kMissing;
    // The hull of these points is irregular, so the test asks for a fair number of filled cells
    // and does not list them.
    EXPECT_GT(filled, 10);
}

// Triangulation needs at least four points here. With two points a box appears as well; with three
// the warning is in the report alone. Both cases return 1 yet write the flag, because the run
// itself was completed.
TEST_F(Delgrd, TooFewGradePointsAreAPassErrorAndBelowThreeAlsoABox) {
    const std::string seam = "Code#   12 COAL             [Ore Seam]";
    for (int holes : {1, 2}) {
        SCOPED_TRACE(holes);
        GradeProject g;
        g.db.holes().resize(static_cast<std::size_t>(holes));  // V1 gives two points, I2 a third
        // Applied again because the constructor did so with all five holes, before the list was
        // cut.
        g.db.apply_composites(g.p);
        seam_project(g.p, {{11, 1, "UPPER"}, {12, 1, "COAL"}});
        g.db.write_composites();
        boxes_.clear();
        Settings s;
        s.ic2 = 10, s.ir2 = 10, s.modtype = 3, s.modlabel = 2, s.labout = 2;
        EXPECT_EQ(run(s, "DELGRDQ.ANS"), 1);
        EXPECT_TRUE(fs::exists("D.FLG"));
        const std::vector<std::string> want =
            holes == 1 ? std::vector<std::string>{" WARNING: Insufficient triangulation points for " + seam}
                       : std::vector<std::string>{};
        EXPECT_EQ(boxes_.errors(), want);
        EXPECT_NE(report().find("  WARNING: Not enough points to triangulate.\r\n\r\n One or more errors occurred"),
                  std::string::npos);
    }
}

TEST_F(Delgrd, AGradePointFileThatCannotBeWrittenIsRemoved) {
    GradeProject g;
    seam_project(g.p, {{11, 1, "UPPER"}, {12, 1, "COAL"}});
    g.db.write_composites();
    std::int32_t count = 0;
    int error = 0;
    {
        // Two records of 12 bytes take 24 and a third would need 36, so the write fails inside the
        // third record. The inner block lifts the limit again before the checks.
        support::FileSizeLimit limit(30);  // room for two of the six points
        // Called directly with the seam code 12, whereas the answers give a position in the
        // hierarchy.
        trigrid::MAKESORTFILE(store::project(), 12, "QDELGRD.TMP", count, error);
    }
    EXPECT_EQ(error, 1);
    EXPECT_FALSE(fs::exists("QDELGRD.TMP"));
    ASSERT_EQ(boxes_.errors().size(), 1u);
    // Compares just the start of the message, leaving open the text that follows the file name.
    EXPECT_EQ(boxes_.errors()[0].rfind("ERROR: Could not write QDELGRD.TMP", 0), 0u) << boxes_.errors()[0];
}

// The names of the files in the working folder.
std::set<std::string> folder_files() {
    // Comparing this set before and after a run catches any file left behind, also one that the
    // test does not know by name.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
    return names;
}
// Takes the set by value, so the caller's snapshot stays unchanged.
std::set<std::string> with(std::set<std::string> names, std::initializer_list<const char*> more) {
    names.insert(more.begin(), more.end());
    return names;
}

// The points as the grade-thickness chain writes them (ROWBN.TMP).
void write_gt_points(std::initializer_list<std::pair<float, float>> xy) {
    std::vector<gradethk::HoleEntry> holes;
    // All points carry the value 7, so a cell filled from them must hold exactly 7 whichever
    // triangle it falls in.
    for (auto [x, y] : xy) holes.push_back({"GT", x, y, 7.0f, x, y});
    gradethk::write_point_files(holes, 60, 61);
}

// Unlike the surface runs, cells outside the hull do not keep the old 5: they must come out
// missing.
TEST_F(Delgrd, GradeThicknessStartsEveryPassFromAnEmptyGrid) {
    store::Project p = support::grid_project(12, 9, 1, 10, 12.5f);
    p.ITYPE = 8;
    project(p);
    support::write_constant("GT20", 12, 9, 1, 5.0f);
    write_gt_points({{20.0f, 20.0f}, {60.0f, 20.0f}, {60.0f, 60.0f}, {20.0f, 60.0f}});
    const std::set<std::string> before = folder_files();
    ASSERT_EQ(run({}, "DELGRDGT.ANS"), 0);
    support::expect_golden("DELGRD.PRN", "delgrd", "grade_thickness.PRN");
    EXPECT_EQ(folder_files(), with(before, {"COPY.PRN", "D.FLG", "DELGRDGT.ANS", "DELGRD.PRN"}));
    for (int r = 1; r <= 9; ++r)
        for (int c = 1; c <= 12; ++c) {
            const float x = (c - 0.5f) * 10.0f, y = (r - 0.5f) * 12.5f;
            // Centres inside the square are x = 25 to 55 and y = 31.25 to 56.25, that is columns 3
            // to 6 of rows 3 to 5. No centre lies on the edge, so mixing < and <= makes no
            // difference.
            const bool inside = x > 20 && x < 60 && y > 20 && y <= 60;
            EXPECT_EQ(support::model_value("GT20", 12, 9, c, r), inside ? 7.0f : store::kMissing) << c << "," << r;
        }
}

// Complements the test above: the old grid may be given up only once the pass succeeds. Too few
// points and a triangulator that cannot be started must both leave GT20 byte for byte as it was.
TEST_F(Delgrd, AGradeThicknessPassThatFailsKeepsTheGridThatWasThere) {
    store::Project p = support::grid_project(12, 9, 1, 10, 12.5f);
    p.ITYPE = 8;
    struct Case {
        const char* what;
        bool old_grid;
        int points;
        std::vector<std::string> triangulator;  // empty: the program folder's
        std::vector<std::string> boxes;
    };
    const std::vector<std::string> cannot_run{"ERROR: Could Not run TRIANGLE.EXE on Work File"};
    const Case cases[] = {
        {"three points", true, 3, {}, {}},
        {"no triangulator", true, 4, {"/nonexistent/deltri", "QXPOINTS"}, cannot_run},
        {"three points, no grid before", false, 3, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        project(p);
        // Without an old grid the failing pass must not leave a new one either; the comparison of
        // folder contents below would show it.
        if (c.old_grid) support::write_constant("GT20", 12, 9, 1, 5.0f);
        const std::string grid = c.old_grid ? slurp("GT20") : "";
        if (c.points == 3) write_gt_points({{20.0f, 20.0f}, {60.0f, 20.0f}, {60.0f, 60.0f}});
        else write_gt_points({{20.0f, 20.0f}, {60.0f, 20.0f}, {60.0f, 60.0f}, {20.0f, 60.0f}});
        // Written before the snapshot is taken, so the answer set is not among the new files
        // expected below.
        support::write_answer_set("DELGRDGT.ANS", {answers({})});
        const std::set<std::string> before = folder_files();
        trigrid::RunOptions opt;
        opt.exchange.command = c.triangulator;
        boxes_.clear();
        EXPECT_EQ(run_only({"FL=D.FLG"}, opt), 1);
        EXPECT_EQ(boxes_.errors(), c.boxes);
        EXPECT_NE(report().find("\r\n One or more errors occurred\r\n"), std::string::npos);
        EXPECT_EQ(folder_files(), with(before, {"COPY.PRN", "D.FLG", "DELGRD.PRN"}));
        if (c.old_grid) {
            // Compared inside EXPECT_TRUE so that a failure prints a short message and not the
            // contents of two binary grids.
            EXPECT_TRUE(slurp("GT20") == grid) << "GT20 changed";
        }
    }
}

// The flag says that the run reached its end, not that it succeeded: three points are too few, so
// the exit code is 1 and the log ends with an error line.
TEST_F(Delgrd, APassWithErrorsCompletesWithTheFlagButExitsWithAnError) {
    project(surface_project());
    support::write_points2d("NBRGD.TMP", {{5, 5, 1}, {95, 5, 2}, {50, 90, 3}});
    // Sets IC2 to the value it already has, so the template is accepted without altering the run.
    std::ofstream("D.TPL") << "IC2 = 12\n";
    ASSERT_EQ(run({}, "DELGRD.ANS", {"TF=D.TPL", "BO=run.log", "FL=D.FLG"}), 1);
    EXPECT_EQ(slurp("D.FLG"), " DELGRD.PRN\r\n");
    const std::string r = report();
    EXPECT_NE(r.find("\r\n  WARNING: Not enough points to triangulate.\r\n\r\n One or more errors occurred\r\n"),
              std::string::npos);
    EXPECT_NE(r.find(" Date and time completed : "), std::string::npos);
    const std::vector<std::string> log = support::read_lines("run.log");
    EXPECT_EQ(log.back(), " ERROR: DELGRD completed with errors, see DELGRD.PRN");
    EXPECT_EQ(slurp("run.log").find("completed successfully"), std::string::npos);
    // T200 did not exist before. The pass creates it before finding too few points, so it stays
    // behind with all cells missing.
    for (float v : support::read_model("T200", 12)) EXPECT_EQ(v, store::kMissing);  // made, nothing filled
}

TEST_F(Delgrd, AnUnattendedRunLogsItsStartOverrideAndEnd) {
    project(surface_project());
    support::write_points2d("NBRGD.TMP", rectangle_points(plane1, 9));
    // The second line is not a known name with its index. It causes a warning and no error, so the
    // run goes on with label 0 and fills T200.
    std::ofstream("D.TPL") << "IC1 = 2\nMODLABEL(1) = 4\n";
    ASSERT_EQ(run({}, "DELGRD.ANS", {"TF=D.TPL", "BO=run.log", "FL=D.FLG"}), 0);
    EXPECT_EQ(support::read_lines("run.log"),
              (std::vector<std::string>{"", " Running program DELGRD", "  Reading Template Input from file D.TPL",
                                        " IC1 set to " + fortio::list_int(2), "  WARNING: Unknown Variable name = MODLABEL(1)", " Batch Override Successful",
                                        " DELGRD completed successfully"}));
    EXPECT_EQ(slurp("D.FLG"), " DELGRD.PRN\r\n");
    EXPECT_EQ(support::model_value("T200", 12, 9, 1, 5), store::kMissing);  // column 1 is outside the window
}

// Applies template lines to a fresh record without running the program, one line per case, and
// checks the error count, the log text and the resulting field.
TEST(DelgrdBatch, TheNamesSetTheirFieldsWithinTheirBounds) {
    support::ScratchDir dir;
    // The upper bound NCOL is taken from the global project, here 12, which is why 13 is refused
    // for IC2. The global is reset at the end so that later tests do not inherit it.
    store::project() = support::grid_project(12, 9, 1);
    struct Case {
        std::string line;
        int errors;
        std::vector<std::string> log;
        const char* name;  // the field that changed, and its value
        int value;
    };
    // Numbers are rounded to the nearest integer, halves away from zero, before the bounds are
    // tested: 3.5 becomes 4, -2.5 becomes -3, and 1.5 becomes 2, which is over the limit of 1. A
    // refused value leaves the field at 0. MODTYPE 5 passes here and is turned down when the run
    // starts.
    const std::vector<Case> cases{
        {"ic1 = 3.5", 0, {" IC1 set to " + fortio::list_int(4)}, "IC1", 4},
        {"IC1 = -2.5", 1,
         {"  Bounds error for IC1", "  Entered as " + fortio::list_int(-3), "  Minimum Value = 1              ",
          "  Maximum Value = NCOL           ", ""},
         "IC1", 0},
        {"IC2 = 13", 1,
         {"  Bounds error for IC2", "  Entered as " + fortio::list_int(13), "  Minimum Value = 1              ",
          "  Maximum Value = NCOL           ", ""},
         "IC2", 0},
        {"IR2 = 9", 0, {" IR2 set to " + fortio::list_int(9)}, "IR2", 9},
        {"WRITEFILE = 0.4", 0, {" WRITEFILE set to " + fortio::list_int(0)}, "WRITEFILE", 0},
        {"WRITEFILE = 1.5", 1,
         {"  Bounds error for WRITEFILE", "  Entered as " + fortio::list_int(2), "  Minimum Value = 0              ",
          "  Maximum Value = 1              ", ""},
         "WRITEFILE", 0},
        {"MODTYPE = 5", 0, {" MODTYPE set to " + fortio::list_int(5)}, "MODTYPE", 5},
        {"MODLABEL = 0", 1,
         {"  Bounds error for MODLABEL", "  Entered as " + fortio::list_int(0), "  Minimum Value = 1              ",
          "  Maximum Value = 99             ", ""},
         "MODLABEL", 0},
        {"ANSNAME = 5", 1, {"  Illegal type (number) for input variable ANSNAME"}, nullptr, 0},
        {"LABOUT = \"two\"", 1, {"  Illegal type (string) for input variable LABOUT"}, "LABOUT", 0},
        {"MODTYPE(1) = 2", 0, {"  WARNING: Unknown Variable name = MODTYPE(1)"}, "MODTYPE", 0},
    };
    for (const Case& c : cases) {
        frame::AnswerRecord rec(trigrid::delgrd_answers());
        // Set to -1 so that a count which is not filled in cannot pass for zero errors.
        int errors = -1;
        const auto log = support::apply_lines(dir, trigrid::delgrd_answers(), rec, {c.line}, errors);
        EXPECT_EQ(errors, c.errors) << c.line;
        EXPECT_EQ(log, c.log) << c.line;
        if (c.name) {
            EXPECT_EQ(rec.get_int(c.name), c.value) << c.line;
        }
    }
    // A quoted name is stored without its quotes, blank-padded to 512.
    frame::AnswerRecord rec(trigrid::delgrd_answers());
    int errors = -1;
    const auto log = support::apply_lines(dir, trigrid::delgrd_answers(), rec, {"OUTFILE = \"C:\\PLOTS\\TRI20.PLY\""},
                                          errors);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(log, std::vector<std::string>{" OUTFILE set to \"C:\\PLOTS\\TRI20.PLY\""});
    // The path has 18 characters, so 494 blanks follow it.
    EXPECT_EQ(rec.get_text("OUTFILE"), "C:\\PLOTS\\TRI20.PLY" + std::string(512 - 18, ' '));
    store::project() = store::Project();
}

TEST_F(Delgrd, AnErrorInTheTemplateWritesNothingBackAndStops) {
    project(surface_project());
    support::write_answer_set("DELGRD.ANS", {answers({})});
    const std::string before = slurp("DELGRD.ANS");
    // The first line is valid and the second exceeds the 12 columns. The unchanged answer file
    // shows that one bad line also holds back the good ones.
    std::ofstream("D.TPL") << "IC1 = 5\nIC2 = 13\n";
    EXPECT_NE(run_only({"TF=D.TPL", "BO=run.log", "FL=D.FLG"}), 0);
    EXPECT_EQ(slurp("DELGRD.ANS"), before);
    EXPECT_NE(slurp("run.log").find(" Batch Override Found one or more Errors"), std::string::npos);
    EXPECT_FALSE(fs::exists("DELGRD.PRN"));
    EXPECT_FALSE(fs::exists("D.FLG"));
}

// Each case must end with code 1 and a box before any work is done: neither the flag nor the grid
// T200 may appear.
TEST_F(Delgrd, WhatTheRunCannotDoIsRefusedAtTheStart) {
    struct Case {
        const char* what;
        int itype;
        bool seams;  // a seam project (with or without a hierarchy)
        bool hierarchy;
        Settings s;
        const char* set;
        std::string box;  // "" : a box of another routine
    };
    Settings plain, window, rows, modtype5, label100, seam9, labout0, seam_modes;
    window.ic2 = 13;
    rows.ir1 = 0;
    modtype5.modtype = 5;
    label100.modlabel = 100;
    seam9.modtype = 3, seam9.modlabel = 9;
    labout0.modtype = 3, labout0.modlabel = 1, labout0.labout = 0;
    seam_modes.modtype = 4;
    const Case cases[] = {
        {"project type", 3, false, false, plain, "DELGRD.ANS", "ERROR: Itype must be Surface, Grade, or G-T"},
        {"no answer set", 2, false, false, plain, nullptr, "ERROR: Answer file DELGRD.ANS does not exist."},
        {"window", 2, false, false, window, "DELGRD.ANS", "ERROR: Columns 1 to 13 are not within 1 to 12"},
        {"rows", 2, false, false, rows, "DELGRD.ANS", "ERROR: Rows 0 to 9 are not within 1 to 9"},
        {"MODTYPE 5", 2, false, false, modtype5, "DELGRD.ANS", "ERROR: Model type MODTYPE 5 is not 1 to 4"},
        {"surface 100", 2, false, false, label100, "DELGRD.ANS", "ERROR: Surface number MODLABEL 100 is not 0 to 99"},
        {"seam 9 of 2", 2, true, true, seam9, "DELGRD.ANS",
         "ERROR: Seam 9 of MODLABEL is not in the seam hierarchy (1 to 2)"},
        {"LABOUT 0", 5, true, true, labout0, "DELGRDQ.ANS", "ERROR: Quality label LABOUT 0 is not 1 to 99"},
        {"no hierarchy", 2, true, false, seam_modes, "DELGRD.ANS", ""},
        {"no composites", 5, true, true, labout0, "DELGRDQ.ANS", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Seam mode and hierarchy are set separately, so that a seam project without a hierarchy
        // can be built for the case that needs one.
        store::Project p = support::grid_project(12, 9, 1, 10, 12.5f);
        p.ITYPE = c.itype;
        p.seam_mode = c.seams ? 1 : 0;
        if (c.hierarchy)
            seam_project(p, {{11, 1, "UPPER"}, {12, 1, "LOWER"}});
        else
            project(p);
        // Grade cases need composites in the folder to get as far as the label check. The case
        // about missing composites goes without them.
        if (c.itype == 5 && std::string(c.what) != "no composites") {
            GradeProject g;
            g.db.write_composites();
        }
        // A null name writes no set, which is the condition of the second case.
        if (c.set) support::write_answer_set(c.set, {answers(c.s)});
        boxes_.clear();
        EXPECT_EQ(run_only({"FL=D.FLG"}), 1);
        // Some cases leave the text to another routine, which may report through an error or an
        // information box, so either is accepted.
        ASSERT_FALSE(boxes_.errors().empty() && boxes_.infos().empty());
        if (!c.box.empty()) {
            EXPECT_EQ(boxes_.errors(), std::vector<std::string>{c.box});
        }
        EXPECT_FALSE(fs::exists("D.FLG"));
        EXPECT_FALSE(fs::exists("T200"));
    }
}

}  // namespace
