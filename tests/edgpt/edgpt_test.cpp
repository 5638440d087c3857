// EDGPT in generated surface projects: the elevation of a planar
// topography at every kind of place (inside the centre hull, between the
// outer centres and the edge, on the edge, beyond it), the process code
// range, the header forms of the suite's polyline writers, the output
// lines, and the failures that must leave an older point file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "geom/rotation.hpp"
#include "programs/edgpt/edgpt_answers.hpp"
#include "programs/edgpt/edgpt_run.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/model_builder.hpp"
#include "support/polygon_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/text_file_builder.hpp"

namespace {

namespace fs = std::filesystem;
using store::kMissing;

// The model is 60 by 100 in local units and covers 5000 to 5060 east and 8000 to 8100 north when
// unrotated. Both the counts and the cell sizes differ between the axes, so mixing up columns and
// rows changes the results.
constexpr int NC = 6, NR = 5;
constexpr float DX = 10, DY = 20;
constexpr double E0 = 5000, N0 = 8000, Z0 = 1000;

std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

// The plane of the topography: its value at the centre of cell (c, r).
double plane(double x, double y) { return 100.0 + 2.0 * x + 3.0 * y; }
// Cells count from 1, so cell (1, 1) has its centre at (5, 10) and holds 100 + 10 + 30 = 140. Z0
// is not part of the stored value; the lookup adds it.
float cell_value(int c, int r) {
    return static_cast<float>(plane((c - 0.5) * DX, (r - 0.5) * DY));
}
// The elevation expected at local (x, y), in 8-byte arithmetic: the plane
// held to the outer cell centres, plus Z0.
double expected(double x, double y) {
    // Bilinear interpolation reproduces a plane exactly, so between the centres no interpolation
    // is needed here. In the outer half cells the position is held to 5..55 and 10..90: the corner
    // (60, 100) becomes (55, 90) and gives 480 + 1000 = 1480.
    const double xe = std::clamp(x, 0.5 * DX, (NC - 0.5) * DX), ye = std::clamp(y, 0.5 * DY, (NR - 0.5) * DY);
    return plane(xe, ye) + Z0;
}

class EdgptTest : public ::testing::Test {
protected:
    // Starts a test, or a further stage of one, from a fresh project. Input and answer files have
    // to be written after this call, as they belong to the folder it sets up.
    void make(float rotation = 0, double e0 = E0, double n0 = N0) {
        store::Project p = support::grid_project(NC, NR, 3, DX, DY, 10);
        p.origin_east = e0, p.origin_north = n0, p.origin_elev = Z0, p.rotation = rotation;
        p.ITYPE = 2;
        // Destroys the previous folder before the next one is constructed. Assigning the new
        // pointer alone would do it the other way round, running the old destructor after the new
        // constructor.
        folder_.reset();
        folder_ = std::make_unique<support::ProjectFolder>(p);
        support::write_surface("T200", NC, NR, cell_value);
    }
    // Writes an answer set of one record. Both code limits belong to the range, so equal limits
    // select a single code.
    void answers(std::int32_t codemin, std::int32_t codemax, const std::string& in = "SEAM.LIN",
                 const std::string& out = "SEAM.XYZ") {
        edgpt::Answers a;
        a.ANSNAME = "Outcrop", a.LINEFILE = in, a.XYZFILE = out, a.CODEMIN = codemin, a.CODEMAX = codemax;
        frame::AnswerRecord r(edgpt::edgpt_answers());
        edgpt::encode_answers(a, r);
        support::write_answer_set("EDGPT.ANS", {r});
    }
    // Runs the program's entry function inside the test process, which lets boxes_ see its
    // messages, and returns the exit status.
    int run() { return support::run_main("edgpt", {"FL=EDGPT.FLG", "TF=IGNORED.TPL"}, edgpt::EDGPT); }
    // Takes a snapshot of names and full contents, so two calls can be compared with ==.
    // Subfolders are left out, and the sort is needed because directory iteration has no defined
    // order.
    std::vector<std::pair<std::string, std::string>> folder_files() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : fs::directory_iterator("."))
            if (e.is_regular_file()) out.emplace_back(e.path().filename().string(), slurp(e.path()));
        std::sort(out.begin(), out.end());
        return out;
    }

    std::unique_ptr<support::ProjectFolder> folder_;
    // Not renewed by make(): messages from several runs in one test add up unless clear() is
    // called between them.
    support::BoxRecorder boxes_;
};

TEST_F(EdgptTest, PlanarTopographyInsideOnAndBeyondTheEdges) {
    make();
    store::DBOPEN(7, 2, 2, 0, 0, NC * 4);
    store::SurfaceGrid grid;
    grid.load(7, NC, NR);
    // The grid keeps its values after the close, and unit 7 is free for the second DBOPEN further
    // down.
    fortio::channels().close(7);
    int values = 0, outside = 0;
    // The steps 1.25 and 2.5 are exact in binary, so the running sums carry no error and land
    // exactly on the edges 0, 60 and 100. That matters because the edge belongs to the inside.
    for (double x = -2.5; x <= NC * DX + 2.5; x += 1.25)
        for (double y = -5; y <= NR * DY + 5; y += 2.5) {
            float z = 0;
            const edgpt::TopoAt got = edgpt::GETTOPO_EP(z, x, y, grid, DX, DY, Z0);
            // Strict comparisons: a point on the edge must yield a value, and only one past it is
            // Outside.
            const bool beyond = x < 0 || x > NC * DX || y < 0 || y > NR * DY;
            if (beyond) {
                EXPECT_EQ(got, edgpt::TopoAt::Outside) << x << "," << y;
                ++outside;
                continue;
            }
            ASSERT_EQ(got, edgpt::TopoAt::Value) << x << "," << y;
            // The result is a 4-byte float between 1140 and 1480, where neighbouring floats lie
            // about 0.00012 apart. The tolerance allows roughly three such steps.
            EXPECT_NEAR(z, expected(x, y), 4e-4) << x << "," << y;
            ++values;
        }
    // Guards against loops that quietly stop covering one of the two outcomes. As written they
    // give 49 * 41 = 2009 values and 376 points outside.
    EXPECT_GT(values, 1000);
    EXPECT_GT(outside, 100);
    // The far edges themselves are inside and take the last centres' values.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {NC * DX, NR * DY}, {NC * DX, 0}, {0, 47}}) {
        float z = 0;
        ASSERT_EQ(edgpt::GETTOPO_EP(z, x, y, grid, DX, DY, Z0), edgpt::TopoAt::Value);
        EXPECT_NEAR(z, expected(x, y), 4e-4) << x << "," << y;
    }
    // Between columns 3 and 4 and rows 5 and 6 of a grid with rows enough:
    // the bilinear value of the four cells.
    float z = 0;
    ASSERT_EQ(edgpt::GETTOPO_EP(z, 33, 85, grid, DX, DY, Z0), edgpt::TopoAt::Value);
    // 33 lies between the column centres 25 and 35 and 85 between the row centres 70 and 90, so wx
    // is 0.8 and wy 0.75. The result is 1421, the same as the plane at (33, 85) plus Z0.
    const double wx = (33 - 25.0) / 10, wy = (85 - 70.0) / 20;
    const double want = (1 - wy) * ((1 - wx) * cell_value(3, 4) + wx * cell_value(4, 4)) +
                        wy * ((1 - wx) * cell_value(3, 5) + wx * cell_value(4, 5)) + Z0;
    EXPECT_NEAR(z, want, 4e-4);
    // A missing value among the four cells.
    support::write_surface("T200", NC, NR, [](int c, int r) { return c == 2 && r == 2 ? kMissing : cell_value(c, r); });
    store::DBOPEN(7, 2, 2, 0, 0, NC * 4);
    grid.load(7, NC, NR);
    fortio::channels().close(7);
    // (12, 25) lies among columns 1 and 2 and rows 1 and 2, which include the hole. (27, 55) uses
    // columns 3 and 4 and rows 3 and 4, so the hole does not affect it.
    EXPECT_EQ(edgpt::GETTOPO_EP(z, 12, 25, grid, DX, DY, Z0), edgpt::TopoAt::Missing);
    EXPECT_EQ(edgpt::GETTOPO_EP(z, 27, 55, grid, DX, DY, Z0), edgpt::TopoAt::Value);
}

// A line of the point file: three fields of 10 columns with two decimals and no separator between
// them.
std::string xyz(double x, double y, double z) { return fortio::fmt_f(x, 10, 2) + fortio::fmt_f(y, 10, 2) + fortio::fmt_f(z, 10, 2); }

TEST_F(EdgptTest, CodesInTheRangeAreWrittenAndOthersSkipped) {
    make();
    // In a header the third value is the code and the fourth the number of points. Values may run
    // on to the next line, as in the header with code 7, and anything after a point's two
    // coordinates, such as the 99, is ignored.
    support::write_lines("SEAM.LIN", {
                                         "1025.00  0  3  2",                  // CODEMIN
                                         "5012.5 8030", "5033 8085",
                                         "0 0 2 2",                           // below: skipped, also beyond the grid
                                         "1 1", "2 2",
                                         "7.0 0 7",                           // CODEMAX, header on two lines
                                         "1",
                                         "5060.0 8100.0 99", 
                                         "0 0 8 1", "9999 9999",              // above: skipped
                                         "0 0 5 0",                           // no points
                                         "0 0 5 2", "4990 8030", "5061 8030",  // both beyond: two warnings
                                     });
    answers(3, 7);
    std::vector<std::string> old = {"old line"};
    support::write_lines("SEAM.XYZ", old);
    ASSERT_EQ(run(), 0) << testing::PrintToString(boxes_.errors());
    EXPECT_EQ(support::read_lines("SEAM.XYZ"), (std::vector<std::string>{
                                                  xyz(5012.5, 8030, 1000 + plane(12.5, 30)),
                                                  xyz(5033, 8085, 1000 + plane(33, 85)),
                                                  xyz(5060, 8100, 1000 + plane(55, 90)),
                                              }));
    // Spelled out as text so that the column layout is checked without fmt_f: 100 + 25 + 90 + 1000
    // = 1215.
    EXPECT_EQ(support::read_lines("SEAM.XYZ")[0], "   5012.50   8030.00   1215.00");
    // Local x is -10 and 61, both past the edges 0 and 60. The points of the skipped polylines lie
    // beyond the model too but raise no warning, so exactly two are expected, and the status stays
    // 0.
    EXPECT_EQ(boxes_.errors(), (std::vector<std::string>(2, "WARNING: Input file contains point beyond model limits")));
    EXPECT_FALSE(fs::exists("EDGPT.FLG"));
    EXPECT_FALSE(fs::exists("SEAM.XYZ.NEW"));
    EXPECT_EQ(boxes_.phase_texts().back(), "Processing file SEAM.LIN");
}

// The headers of the contour export, of the triangulation's polylines and
// of a map's scratch copy: each code reads as 0 or 7.
TEST_F(EdgptTest, HeadersOfEveryWriterRead) {
    struct Case {
        const char* what;
        std::string header;
        std::int32_t code;
    };
    // The 7 that opens the triangulation header is not the code; its third value, 0.0, is. A code
    // written as a real number is accepted when it is whole, as 7.0 is.
    for (const Case& c : {Case{"contour export", "   1025.00  0  0      1", 0},
                          Case{"triangulation", "       7 0.0 0.0 1", 0},
                          Case{"map copy", "  1250.0 0.0  0.0      1", 0},
                          Case{"real code", "1 2 7.0 1", 7},
                          Case{"commas", "1,2,7,1", 7}}) {
        make();
        support::write_lines("SEAM.LIN", {c.header, "5030.000 8050.000"});
        // A range of one code: the point is written only if the header's code was read as exactly
        // this value.
        answers(c.code, c.code);
        ASSERT_EQ(run(), 0) << c.what << testing::PrintToString(boxes_.errors());
        EXPECT_EQ(support::read_lines("SEAM.XYZ"), std::vector<std::string>{xyz(5030, 8050, 1000 + plane(30, 50))})
            << c.what;
    }
}

TEST_F(EdgptTest, EmptyInputWritesNothingAndMissingCellsAreLeftOut) {
    make();
    support::write_lines("SEAM.LIN", {});
    support::write_lines("SEAM.XYZ", {"old line"});
    answers(0, 10);
    ASSERT_EQ(run(), 0);
    // A run without points still succeeds and replaces the older file with an empty one.
    EXPECT_EQ(slurp("SEAM.XYZ"), "");

    // Only the topography and the polyline change here; the answer set with codes 0 to 10 still
    // applies. The first point, local (12, 25), touches the missing cell, and the second, local
    // (27, 55), does not.
    support::write_surface("T200", NC, NR, [](int c, int r) { return c == 2 && r == 2 ? kMissing : cell_value(c, r); });
    support::write_lines("SEAM.LIN", {"0 0 1 2", "5012 8025", "5027 8055"});
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(support::read_lines("SEAM.XYZ"), std::vector<std::string>{xyz(5027, 8055, 1000 + plane(27, 55))});
    // The recorder was not cleared after the first run, so this also shows that the empty input
    // raised no message.
    EXPECT_EQ(boxes_.errors(),
              std::vector<std::string>{"WARNING: Point 5012.00 8025.00 left out: the topography is missing around it"});
}

// Coordinates at full precision, a rotated project, and values too wide
// for their fields.
TEST_F(EdgptTest, FullPrecisionRotationAndWideValues) {
    // Near these coordinates 4-byte floats are 0.125 and 0.5 apart, so the decimals survive only
    // in 8-byte arithmetic.
    make(0, 1234500, 4567800);
    support::write_lines("SEAM.LIN", {"0 0 1 1", "1234555.55 4567890.12"});
    answers(1, 1);
    ASSERT_EQ(run(), 0) << testing::PrintToString(boxes_.errors());
    // Both coordinates fill their 10 columns completely, so they stand together without a blank.
    // The local point (55.55, 90.12) is held to (55, 90), giving 1480.
    EXPECT_EQ(support::read_lines("SEAM.XYZ"),
              std::vector<std::string>{"1234555.554567890.12" + fortio::fmt_f(expected(55.55, 90.12), 10, 2)});

    make(30);
    double lx = 33, ly = 47, lz = 0;
    // Converts lx, ly and lz in place from local to world. Afterwards the local position exists
    // only as the literals 33 and 47 used in the elevation check.
    geom::LOC2WLD(E0, N0, Z0, 30, lx, ly, lz);
    support::PolygonText().polygon(0, 0, 1, 1).point(lx, ly).write("SEAM.LIN");
    answers(1, 1);
    ASSERT_EQ(run(), 0) << testing::PrintToString(boxes_.errors());
    const std::string line = support::read_lines("SEAM.XYZ").at(0);
    EXPECT_EQ(line.substr(0, 20), fortio::fmt_f(lx, 10, 2) + fortio::fmt_f(ly, 10, 2));
    // Rounding to two decimals takes up to 0.005, which leaves 0.001 for the arithmetic of the
    // rotation and the lookup.
    EXPECT_NEAR(std::stod(line.substr(20)), expected(33, 47), 0.006);

    // An origin far west: the easting needs 12 columns.
    make(0, -12345600, N0);
    support::write_lines("SEAM.LIN", {"0 0 1 1", "-12345590 8050"});
    answers(1, 1);
    ASSERT_EQ(run(), 0) << testing::PrintToString(boxes_.errors());
    // A value too wide for its field widens it instead of being cut or replaced, so the later
    // fields move two columns to the right.
    EXPECT_EQ(support::read_lines("SEAM.XYZ"),
              std::vector<std::string>{"-12345590.00   8050.00" + fortio::fmt_f(1000 + plane(10, 50), 10, 2)});
}

// Every failure ends with its box and a non-zero status, and leaves an
// older point file byte for byte; no work file stays behind.
TEST_F(EdgptTest, FailuresLeaveTheOlderPointFile) {
    struct Case {
        std::string name;
        // Runs after the standard files are in place, so each case changes just the one thing that
        // makes the run fail.
        std::function<void()> setup;
        std::string box;  // "-": DBCHECK's own
    };
    // Line numbers in the messages count from 1. When the file ends inside a polyline, the last
    // line present is reported. The output name is compared with the input without regard to case:
    // seam.lin is refused for SEAM.LIN.
    const std::vector<Case> cases = {
        {"unreadable point", [] { support::write_lines("SEAM.LIN", {"0 0 1 2", "5010 8010", "5020 x"}); },
         "ERROR: Unexpected read error on input SEAM.LIN, line 3"},
        {"unreadable skipped point", [] { support::write_lines("SEAM.LIN", {"0 0 9 2", "5010 8010", "5020 x"}); },
         "ERROR: Unexpected read error on input SEAM.LIN, line 3"},
        {"ending inside a polyline", [] { support::write_lines("SEAM.LIN", {"0 0 1 3", "5010 8010", "5020 8010"}); },
         "ERROR: Unexpected read error on input SEAM.LIN, line 3"},
        {"unreadable header", [] { support::write_lines("SEAM.LIN", {"0 0 1 1", "5010 8010", "0 0 one 1"}); },
         "ERROR: Unexpected read error on input SEAM.LIN, line 3"},
        {"code not whole", [] { support::write_lines("SEAM.LIN", {"0 0 1.5 1", "5010 8010"}); },
         "ERROR: Unexpected read error on input SEAM.LIN, line 1"},
        {"no answer set", [] { fs::remove("EDGPT.ANS"); }, "ERROR: The file EDGPT.ANS does not exist"},
        {"no input", [] { fs::remove("SEAM.LIN"); }, "Cannot Open Input File"},
        {"output is a folder", [&] { answers(0, 9, "SEAM.LIN", "OUTDIR"); }, "Cannot Open Output File"},
        {"output names the input", [&] { answers(0, 9, "SEAM.LIN", "seam.lin"); },
         "ERROR: Output file seam.lin refused: it names an input of the run"},
        {"output names the topography", [&] { answers(0, 9, "SEAM.LIN", "T200"); },
         "ERROR: Output file T200 refused: it names a data file of the project"},
        {"no topography", [] { fs::remove("T200"); }, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so a file removed or replaced by one setup cannot affect the
        // next.
        make();
        support::write_lines("SEAM.LIN", {"0 0 1 1", "5010 8010"});
        answers(0, 9);
        support::write_lines("SEAM.XYZ", {"older output"});
        fs::create_directory("OUTDIR");
        c.setup();
        boxes_.clear();
        // Taken after the setup, so the files it removed or rewrote count as the starting state
        // and only changes made by the run show up.
        const auto before = folder_files();
        EXPECT_EQ(run(), 1);
        if (c.box == "-") {
            EXPECT_EQ(boxes_.errors().size(), 1u);
        } else {
            EXPECT_EQ(boxes_.errors(), std::vector<std::string>{c.box});
        }
        // Compares names as well as contents, so a leftover work file or flag file fails the case
        // just as a changed point file does.
        EXPECT_EQ(folder_files(), before);
    }
}

}  // namespace

namespace {

// The program itself, without a terminal and with TF= given: nothing
// waits, no flag file.
TEST(EdgptProgram, RunsWithTheTemplateIgnoredAndWritesNoFlagFile) {
    support::ScratchDir dir;
    store::Project p = support::grid_project(NC, NR, 3, DX, DY, 10);
    p.origin_east = E0, p.origin_north = N0, p.origin_elev = Z0;
    support::write_project(p, dir.path());
    support::write_surface((dir.path() / "T200").string(), NC, NR, cell_value);
    // The second point lies 1000 west of the model. It produces no output line, and the status is
    // still 0.
    support::write_lines((dir.path() / "SEAM.LIN").string(), {"0 0 1 2", "5030 8050", "4000 8050"});
    frame::AnswerRecord r(edgpt::edgpt_answers());
    // The fields are set by name here, without encode_answers.
    r.set_text("LINEFILE", "SEAM.LIN");
    r.set_text("XYZFILE", "SEAM.XYZ");
    r.set_int("CODEMIN", 0), r.set_int("CODEMAX", 5);
    support::write_answer_set(dir.path() / "EDGPT.ANS", {r});
    // An earlier flag file is put in place first, so its absence at the end shows that the run
    // removed it and wrote no other.
    support::write_lines((dir.path() / "EDGPT.FLG").string(), {"earlier"});
    const auto pr = support::run_process(support::bin("edgpt"), {"TF=X.TPL", "FL=EDGPT.FLG"}, dir.path());
    EXPECT_EQ(pr.status, 0) << pr.out << pr.err;
    EXPECT_EQ(support::read_lines(dir.path() / "SEAM.XYZ"), std::vector<std::string>{xyz(5030, 8050, 1000 + plane(30, 50))});
    EXPECT_FALSE(fs::exists(dir.path() / "EDGPT.FLG"));
}

}  // namespace
