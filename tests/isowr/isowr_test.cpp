// ISOWR on generated projects: the level set, the grid choice and the
// mined-out surface, the line sink, whole runs against reviewed polyline
// files (every point checked to lie on the traced surface at its level),
// and every failure, each leaving an older polyline file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "contour/grid.hpp"
#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/clock.hpp"
#include "platform/stop.hpp"
#include "plot/mapfiles.hpp"
#include "plot/maps.hpp"
#include "programs/isowr/isowr_answers.hpp"
#include "programs/isowr/isowr_map.hpp"
#include "programs/isowr/isowr_run.hpp"
#include "store/modelfile.hpp"
#include "store/pitlist.hpp"
#include "store/polygon_file.hpp"
#include "store/polyline_writer.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/file_limit.hpp"
#include "support/file_rights.hpp"
#include "support/map_builder.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/text_file_builder.hpp"

namespace {

namespace fs = std::filesystem;

// Exercises ISOWR piece by piece and then as a whole program. Small tests call the level, grid and
// line functions directly; IsowrRun builds a project folder with known surfaces, writes an answer
// set, calls the program in process and reads its output back. A project folder has to be in place
// before run(), which writes ISOWR.ANS into it. Output is judged against stored text, by geometry
// through expect_on_surface(), and by comparing files or folders before and after a failing run.
// BoxRecorder collects the messages the program shows.
std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }
// The text gains a line end on its way out: "older lines" reads back as "older lines\n".
void put(const std::string& name, const std::string& text) { support::write_lines(name, {text}); }

// One group of a polyline file.
struct Line {
    // The level from the group's header. East and north run in step: entry k of both is one point,
    // in file order.
    float value = 0;
    std::vector<double> east, north;
};
// The file read back with the free-format reads every reader of it uses.
std::vector<Line> read_lines_back(fortio::TextFile& f, bool* clean_end = nullptr) {
    std::vector<Line> out;
    store::PolygonHeader h;
    store::PolygonRead r;
    // Reading stops at the first header that does not come back as Read. The last result then
    // tells a proper end of file from a damaged one, and clean_end passes that on to callers that
    // ask for it.
    while ((r = store::read_polygon_header(f, h)) == store::PolygonRead::Read) {
        EXPECT_EQ(h.second, 0.0f);
        EXPECT_EQ(h.code, 0.0f);
        Line l{h.first, {}, {}};
        for (int k = 0; k < h.points; ++k) {
            double x = 0, y = 0;
            EXPECT_EQ(store::read_polygon_values(f, {&x, &y}), store::PolygonRead::Read);
            l.east.push_back(x), l.north.push_back(y);
        }
        out.push_back(std::move(l));
    }
    if (clean_end) *clean_end = r == store::PolygonRead::End;
    return out;
}
std::vector<Line> read_lines_back(const std::string& name, bool* clean_end = nullptr) {
    std::vector<Line> out = read_lines_back(fortio::channels().open_text(3, name, fortio::Status::Old), clean_end);
    // Frees channel 3, so the next file can be opened on it within the same test.
    fortio::channels().close(3);
    return out;
}

// ---- the level set ---------------------------------------------------------

TEST(IsowrLevels, IndexRangesOfTheIntervalMode) {
    // Without an offset the range runs from the truncated first quotient to one past the truncated
    // last: 25..95 by 10 gives 2.5 -> 2 and 9.5 -> 10. Its ends may lie outside the values, as
    // 21..24 gives 2 and 3, levels 20 and 30. An offset larger than the interval moves the indices
    // instead: with 15, index 1 is 10 + 15 = 25 and index 8 is 95; with -15, index 4 is 25 and
    // index 11 is 95.
    struct Case {
        const char* what;
        float vmin, vmax;
        double Z0;
        float CONTINT, ZOFF;
        std::int64_t first, last;
    } cases[] = {
        {"25..95 by 10", 25, 95, 0, 10, 0, 2, 10},
        {"a negative smallest value truncates toward zero", -25, 95, 0, 10, 0, -2, 10},
        {"relative to the origin elevation", 125, 195, 100, 10, 0, 2, 10},
        {"an offset below the interval shifts levels, not indices", 25, 95, 0, 10, 5, 2, 10},
        {"an offset of 15 would leave 25 out: widened to 25..95", 20, 95, 0, 10, 15, 1, 8},
        {"a stored negative offset would leave 95 out", 20, 96, 0, 10, -15, 4, 11},
        {"an offset of many intervals", 0, 100, 0, 1, 1.0e6f, -999999, -999900},
        {"no level inside the values", 21, 24, 0, 10, 0, 2, 3},
    };
    for (const Case& c : cases) {
        isowr::IndexRange r;
        ASSERT_TRUE(isowr::interval_indices(c.vmin, c.vmax, c.Z0, c.CONTINT, c.ZOFF, r)) << c.what;
        EXPECT_EQ(r.first, c.first) << c.what;
        EXPECT_EQ(r.last, c.last) << c.what;
    }
    isowr::IndexRange r;
    // The quotient here is about 1e18, which the function refuses by its result instead of handing
    // back a range.
    EXPECT_FALSE(isowr::interval_indices(0, 1.0e6f, 0, 1.0e-12f, 0, r));
    // k x CONTINT + ZOFF in 4 bytes, Z0 added in 8, held in 4.
    EXPECT_EQ(isowr::interval_level(3, 10, 5, 100.25), 135.25f);
    EXPECT_EQ(isowr::interval_level(-2, 10, 0, 0), -20.0f);
    // Floats near one million are 0.0625 apart, so 1000000.1 is held as 1000000.125. The expected
    // value is built with the same widening and narrowing, because a sum made in 4 bytes
    // throughout is not the rule being checked.
    EXPECT_EQ(isowr::interval_level(1, 0.1f, 0, 1.0e6), static_cast<float>(1.0e6 + double(0.1f)));
}

TEST(IsowrGrid, ChoiceByPitListAndILEV) {
    // With a pit list the sign of ILEV picks the source: above 0 the mined-out surface, otherwise
    // a surface grid whose label is -ILEV, read at level 1. Without one the label stays 0 and ILEV
    // becomes the level, 0 counting as 1. So -3 means label 3 in the first case and level -3 in
    // the second.
    struct Case {
        bool pit_list;
        std::int32_t ILEV;
        int kind, label, level;
    } cases[] = {
        {true, -5, isowr::kSurfaceGrid, 5, 1},   {true, 0, isowr::kSurfaceGrid, 0, 1},
        {true, 1, isowr::kMinedOut, 0, 0},       {true, 7, isowr::kMinedOut, 0, 0},
        {false, 0, isowr::kSurfaceGrid, 0, 1},   {false, 2, isowr::kSurfaceGrid, 0, 2},
        {false, -3, isowr::kSurfaceGrid, 0, -3},
    };
    for (const Case& c : cases) {
        const isowr::GridChoice g = isowr::choose_grid(c.pit_list, c.ILEV);
        EXPECT_EQ(g.kind, c.kind) << c.pit_list << " " << c.ILEV;
        EXPECT_EQ(g.label, c.label) << c.pit_list << " " << c.ILEV;
        EXPECT_EQ(g.level, c.level) << c.pit_list << " " << c.ILEV;
    }
}

// Three columns, two rows, six levels of 10, origin elevation 100.
// Row 1: column 1 air at 6 and 5, mined at 4, unmined below; column 2
// unmined under air; column 3 mined at 6. Row 2: every column unmined at
// level 5, so the descent stops there, above column 3's mined level 3.
TEST(IsowrGrid, MinedOutSurface) {
    support::ProjectFolder folder(support::grid_project(3, 2, 6, 10, 10, 10));
    store::project().origin_elev = 100;
    // The surface value encodes its cell, so a wrong index shows in the result: column 2 of row 1
    // is 50 + 2 + 10 = 62, or 162 with the origin elevation, and column 3 of row 2 is 173.
    support::write_surface("T200", 3, 2, [](int c, int r) { return 50.0f + static_cast<float>(c + 10 * r); });
    // Zero is air, a negative value is mined and a positive one is unmined. The descent passes
    // through air and mined blocks and stops at the first unmined one.
    support::write_model("R200", 3, 2, 6, [](int c, int r, int l) {
        if (r == 1 && c == 1) return l >= 5 ? 0.0f : l == 4 ? -1.0f : 1.0f;
        if (r == 1 && c == 3) return l == 6 ? -2.0f : 1.0f;
        if (r == 1) return l == 6 ? 0.0f : 1.0f;
        if (l == 6) return 0.0f;
        return (c == 3 && l == 3) ? -1.0f : 1.0f;
    });
    std::vector<float> GRID;
    contour::Grid g;
    ASSERT_EQ(isowr::RGRIDX(13, GRID, {1, 3, 1, 2}, {isowr::kMinedOut, 0, 0}, 100, g), 0);
    EXPECT_EQ(g.at(1, 1), 125.0f);  // (4 - 1.5) x 10 + 100
    EXPECT_EQ(g.at(2, 1), 162.0f);
    EXPECT_EQ(g.at(3, 1), 145.0f);  // (6 - 1.5) x 10 + 100
    EXPECT_EQ(g.at(3, 2), 173.0f);  // the topography: the descent stopped at level 5
    // A window of the same surface sits at the array's origin.
    fortio::channels().close_all();
    // The second window starts at column 2 and row 2, yet its values are read at (1, 1) and (2,
    // 1). The channels are closed first because this call asks for channel 13 again.
    ASSERT_EQ(isowr::RGRIDX(13, GRID, {2, 3, 2, 2}, {isowr::kMinedOut, 0, 0}, 100, g), 0);
    EXPECT_EQ(g.ncol(), 2);
    EXPECT_EQ(g.nrow(), 1);
    EXPECT_EQ(g.at(1, 1), 172.0f);
    EXPECT_EQ(g.at(2, 1), 173.0f);
    fortio::channels().close_all();
    fs::resize_file("R200", 4 * 3 * 2 * 6 - 4);  // the size check fails
    support::BoxRecorder boxes;
    EXPECT_EQ(isowr::RGRIDX(13, GRID, {1, 3, 1, 2}, {isowr::kMinedOut, 0, 0}, 100, g), 1);
    EXPECT_EQ(boxes.errors().size(), 1u);
}

// ---- the line sink ---------------------------------------------------------

class SinkTest : public ::testing::Test {
protected:
    // Declared before the writer, so the folder exists when the constructor opens OUT.CNT and is
    // destroyed after the writer is gone.
    support::ScratchDir dir_;
    std::unique_ptr<store::PolylineWriter> out_;
    SinkTest() {
        out_ = std::make_unique<store::PolylineWriter>(
            fortio::channels().open_text(14, "OUT.CNT", fortio::Status::Replace));
    }
    // The order matters: the writer's text goes to the channel, the channel is closed, and then
    // the file is read. The channel is closed afterwards, so a test calls this once, at its end.
    std::string written() {
        out_->flush();
        fortio::channels().close(14);
        return slurp("OUT.CNT");
    }
    // Calls WRITEPTX with pen code `pen` for the cell point; returns the
    // pen code it hands back.
    static int call(isowr::LineWriter& w, int i, int j, float dx, float dy, int pen, float level = 50) {
        int error = 0;
        // WRITEPTX changes the pen code in place. The parameter is this function's own copy, so
        // the caller gets the new code through the return value.
        w.WRITEPTX(i, j, 10, 10, dx, dy, pen, level, error);
        EXPECT_EQ(error, 0);
        return pen;
    }
};

TEST_F(SinkTest, WorldPointsOfARotatedWindow) {
    // Rotation 90: local (0, 10) lies 10 east of the origin, (10, 0) 10 south.
    isowr::LineWriter w(isowr::placement({1, 5, 1, 5}, 1000, 2000, 0, 90, 10, 10), *out_);
    // The centre of cell (1, 1) is at local (5, 5) with cells of 10, and the offsets are fractions
    // of a cell: -0.5 and 0.5 give (0, 10). The pen codes form a chain: 3 comes back as 1, and 1
    // comes back as 2.
    EXPECT_EQ(call(w, 1, 1, -0.5f, 0.5f, 3), 1);
    EXPECT_EQ(call(w, 1, 1, 0.5f, -0.5f, 1), 2);
    // Pen code 3 starts another line, and that is what sends the finished one to the file. The
    // lone point begun here does not appear in the output.
    call(w, 1, 1, 0, 0, 3);
    // A window from column 3 and row 2 keeps the project's coordinates.
    isowr::LineWriter moved(isowr::placement({3, 5, 2, 5}, 1000, 2000, 0, 0, 10, 10), *out_);
    // Cell (1, 1) of this window is column 3, row 2 of the project, so its centre is 25 east and
    // 15 north of the origin. The next call lands at 35 + 0.25 x 10 = 37.5 east.
    call(moved, 1, 1, 0, 0, 3);
    call(moved, 2, 1, 0.25f, 0.5f, 2);
    call(moved, 1, 1, 0, 0, 3, 60);
    EXPECT_EQ(written(),
              "     50.00  0  0      2\r\n"
              "       1010.000       2000.000\r\n"
              "       1000.000       1990.000\r\n"
              "     50.00  0  0      2\r\n"
              "       1025.000       2015.000\r\n"
              "       1037.500       2020.000\r\n");
}

TEST_F(SinkTest, BufferStatesAndOnePointLines) {
    isowr::LineWriter w(isowr::placement({1, 5, 1, 5}, 0, 0, 0, 0, 10, 10), *out_);
    // The run's first line takes two points whatever their pen codes.
    call(w, 1, 1, 0, 0, 3, 10);
    call(w, 2, 1, 0, 0, 3, 11);
    // The level stays the one given with the last pen code 3, so this call's default of 50 does
    // not reach the header, which shows 11. The middle point at 15 lies on the straight chord from
    // 5 to 25 and is left out, hence two points for three calls.
    call(w, 3, 1, 0, 0, 2);
    call(w, 4, 4, 0, 0, 3, 20);  // flushes the first line (level 11); a one-point line
    call(w, 1, 4, 0, 0, 3, 30);  // drops it
    call(w, 2, 4, 0, 0, 2);
    call(w, 3, 4, 0, 0, 3, 40);  // the point of the last call is never written
    EXPECT_EQ(written(),
              "     11.00  0  0      2\r\n"
              "          5.000          5.000\r\n"
              "         25.000          5.000\r\n"
              "     30.00  0  0      2\r\n"
              "          5.000         35.000\r\n"
              "         15.000         35.000\r\n");
}

TEST_F(SinkTest, PointLimit) {
    support::BoxRecorder boxes;
    // The last argument caps the points of one line at 3. They count as they arrive: these lie on
    // one straight line and would thin to two, yet the fourth is still refused. The pen code then
    // stays as it was passed in.
    isowr::LineWriter w(isowr::placement({1, 5, 1, 5}, 0, 0, 0, 0, 10, 10), *out_, 3);
    call(w, 1, 1, 0, 0, 3);
    call(w, 2, 1, 0, 0, 2);
    call(w, 3, 1, 0, 0, 2);
    int pen = 2, error = 0;
    w.WRITEPTX(4, 1, 10, 10, 0, 0, pen, 50, error);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(pen, 2);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{" Maximum number of points exceeded in WRITEPT"});
}

// ---- whole runs ------------------------------------------------------------

constexpr int NC = 12, NR = 10, NL = 6;
// Square cells of 10. The origin elevation is added to surface values while tracing, so interval
// levels come out above 100 although the surfaces are stored as tens.
constexpr float kCell = 10;
constexpr double E0 = 5000, N0 = 8000, Z0 = 100;

// A round hill whose top lies between cell centres. The four middle cells have d = 0.5 and reach
// 54.55; the corner cells have d = 50.5 and fall to 9.55. With Z0 added, an interval of 10 crosses
// it at 110, 120, 130, 140 and 150.
float hill(int c, int r) {
    const float d = (static_cast<float>(c) - 6.5f) * (static_cast<float>(c) - 6.5f) +
                    (static_cast<float>(r) - 5.5f) * (static_cast<float>(r) - 5.5f);
    return 55.0f - 0.9f * d;
}
// A bowl cut into the hill, at 20.75 in the four middle cells. The two formulas meet at d = 35 /
// 2.4, about 14.6; farther out the minimum leaves the hill untouched, so the pit surface is
// nowhere above the topography.
float pit(int c, int r) {
    const float d = (static_cast<float>(c) - 6.5f) * (static_cast<float>(c) - 6.5f) +
                    (static_cast<float>(r) - 5.5f) * (static_cast<float>(r) - 5.5f);
    return std::fmin(hill(c, r), 20.0f + 1.5f * d);
}

class IsowrRun : public ::testing::Test {
protected:
    void make(float rotation, bool pit_list = true) {
        store::Project p = support::grid_project(NC, NR, NL, kCell, kCell, 10);
        p.rotation = rotation;
        p.origin_east = E0, p.origin_north = N0, p.origin_elev = Z0;
        // The old folder is destroyed before the new one is built. Plain assignment would
        // construct the new one first and run the old destructor after it.
        folder_.reset();
        folder_ = std::make_unique<support::ProjectFolder>(p);
        // One cell without a value, at column 2 and row 8, makes the runs on this surface trace
        // around a hole. The pit surface below has no such cell.
        support::write_surface("T200", NC, NR,
                               [](int c, int r) { return c == 2 && r == 8 ? store::kMissing : hill(c, r); });
        support::write_surface("T203", NC, NR, pit);
        // A block is classed by its centre: above the hill it is air, between pit and hill it is
        // mined, below the pit it is unmined. Level 6 has its centre at 55, above the highest hill
        // value of 54.55, so it is air everywhere. Mined blocks therefore lie directly under air.
        support::write_model("R200", NC, NR, NL, [](int c, int r, int l) {
            const float centre = (static_cast<float>(l) - 0.5f) * 10.0f;
            if (centre > hill(c, r)) return 0.0f;
            return centre > pit(c, r) ? -1.0f : 1.0f;
        });
        // The entry makes choose_grid() follow the sign of ILEV. Number 3 matches the surface T203
        // written above, which ILEV = -3 selects.
        if (pit_list) {
            store::PitEntry e;
            e.start = 3;
            e.title = fortio::pad("Pit 3", 64);
            ASSERT_EQ(store::CONEPUT(3, e, 20), 0);
        }
    }
    // The base that tests alter: the whole grid at an interval of 10. NCONT and ILEV are not set
    // here; a test that needs a list of levels or another surface sets them itself. The lower-case
    // file name ends up as POLY.CNT.
    frame::AnswerRecord answers() const {
        frame::AnswerRecord r(isowr::isowr_answers());
        r.set_text("ANSNAME", "Contours");
        r.set_real("CONTINT", 10);
        r.set_int("IC1", 1), r.set_int("IC2", NC), r.set_int("IR1", 1), r.set_int("IR2", NR);
        r.set_text("DIGFILE", "poly.cnt");
        return r;
    }
    int run(const frame::AnswerRecord& a, const isowr::Options& opt = {}) {
        // Replaces the answer file with this one record. The FL argument names the flag file:
        // after a good run it holds one line, and after a failed one it must not exist.
        support::write_answer_set("ISOWR.ANS", {a});
        return support::run_main("isowr", {"FL=I.FLG"},
                                 [&](int argc, char** argv) { return isowr::ISOWR(argc, argv, opt); });
    }
    // The grid the run traced: the window of `surface` with Z0 added.
    static contour::Grid window(const std::function<float(int, int)>& surface, int ic1, int ic2, int ir1, int ir2) {
        contour::Grid g;
        g.resize(ic2 - ic1 + 1, ir2 - ir1 + 1);
        for (int r = ir1; r <= ir2; ++r)
            for (int c = ic1; c <= ic2; ++c) {
                const float v = surface(c, r);
                // The sum is made in 8 bytes and then narrowed, so the check compares against the
                // values the program contours. A missing value has to stay as it is: with Z0 added
                // it would no longer be recognised and its cells would count as whole.
                g.at(c - ic1 + 1, r - ir1 + 1) = v == store::kMissing ? v : static_cast<float>(double(v) + Z0);
            }
        return g;
    }
    // Every point of every line lies on the traced surface (each cell split
    // into four triangles at its centre) at the line's level, in a cell
    // without a missing corner; returns the number of points.
    static std::size_t expect_on_surface(const std::vector<Line>& lines, const contour::Grid& g, float rotation,
                                         int ic1, int ir1) {
        // The lines are in world coordinates, so the points are first moved to the origin and
        // turned back. At 90 degrees a point 10 east of the origin becomes local (0, 10), the
        // reverse of the placement used by the line sink.
        const double R = double(rotation) * M_PI / 180.0;
        std::size_t n = 0;
        for (const Line& l : lines)
            for (std::size_t k = 0; k < l.east.size(); ++k, ++n) {
                const double de = l.east[k] - E0, dn = l.north[k] - N0;
                const double x = de * std::cos(R) - dn * std::sin(R), y = de * std::sin(R) + dn * std::cos(R);
                // Converts to cell units with 0 at the centre of the window's first column and
                // row. In a window from column 3, x = 25 gives 2.5 - 0.5 - 2 = 0.
                const double u = x / kCell - 0.5 - (ic1 - 1), v = y / kCell - 0.5 - (ir1 - 1);
                bool found = false;
                // A point on a shared side can fall just to either side of it after rounding to
                // three decimals, and one of the two cells may have a missing corner. The
                // neighbours are tried as well, and the first whole cell that contains the point
                // within 0.001 is used.
                for (int di = -1; di <= 1 && !found; ++di)
                    for (int dj = -1; dj <= 1 && !found; ++dj) {
                        const int i = static_cast<int>(std::floor(u)) + 1 + di,
                                  j = static_cast<int>(std::floor(v)) + 1 + dj;
                        const double fx = u - (i - 1), fy = v - (j - 1);
                        if (i < 1 || j < 1 || i >= g.ncol() || j >= g.nrow() || fx < -1e-3 || fx > 1 + 1e-3 ||
                            fy < -1e-3 || fy > 1 + 1e-3)
                            continue;
                        const double c1 = g.at(i, j), c2 = g.at(i, j + 1), c3 = g.at(i + 1, j + 1), c4 = g.at(i + 1, j);
                        if (c1 == store::kMissing || c2 == store::kMissing || c3 == store::kMissing ||
                            c4 == store::kMissing)
                            continue;
                        found = true;
                        // The centre takes the mean of the four corners. It has to be modelled
                        // here, since bilinear interpolation would give other heights inside the
                        // cell and reject correct points.
                        const double c5 = (c1 + c2 + c3 + c4) / 4;
                        // The triangle of (fx, fy): its two corners, then the centre.
                        const bool upper = fy >= fx, right = fx + fy >= 1;
                        double ax = 0, ay = 0, az = c1, bx = 0, by = 1, bz = c2;  // left
                        if (upper && right) ax = 0, ay = 1, az = c2, bx = 1, by = 1, bz = c3;
                        if (!upper && right) ax = 1, ay = 1, az = c3, bx = 1, by = 0, bz = c4;
                        if (!upper && !right) ax = 1, ay = 0, az = c4, bx = 0, by = 0, bz = c1;
                        // Plane through the three points at (fx, fy).
                        const double ux = bx - ax, uy = by - ay, uz = bz - az, vx = 0.5 - ax, vy = 0.5 - ay,
                                     vz = c5 - az;
                        // The normal is the cross product of two edges of the triangle. Its nz is
                        // -0.5 for each of the four triangles, so the division on the next line
                        // cannot meet a zero.
                        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
                        const double z = az - (nx * (fx - ax) + ny * (fy - ay)) / nz;
                        // The margin has to cover rounding in the file: a level of 150.125 is
                        // written as 150.13, and the coordinates carry three decimals.
                        EXPECT_NEAR(z, l.value, 0.02) << "point " << k << " of the line at " << l.value;
                    }
                // Fails when a line runs through a cell with a missing corner or leaves the
                // window, which the height test alone would pass over.
                EXPECT_TRUE(found) << "point " << k << " of the line at " << l.value << " lies in no whole cell";
            }
        return n;
    }

    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
};

TEST_F(IsowrRun, ReviewedPolylineFiles) {
    const auto hill_t200 = [](int c, int r) { return c == 2 && r == 8 ? store::kMissing : hill(c, r); };
    const auto mined = [](int c, int r) {
        // The lowest mined block reached from the top, at (v - 1.5) x 10.
        float z = hill(c, r);
        // Going downwards, each lower mined block overwrites z, so the lowest one decides: level 4
        // gives 3 x 10 - 5 = 25. This agrees with the program's descent because the model has no
        // unmined block between mined ones.
        for (int l = NL; l >= 1; --l) {
            const float centre = (static_cast<float>(l) - 0.5f) * 10.0f;
            if (centre <= hill(c, r) && centre > pit(c, r)) z = static_cast<float>(l - 1) * 10.0f - 5.0f;
        }
        return c == 2 && r == 8 ? store::kMissing : z;
    };
    struct Case {
        const char* golden;
        float rotation;
        std::function<void(frame::AnswerRecord&)> set;
        std::function<float(int, int)> surface;
        int ic1, ic2, ir1, ir2;
    };
    // Each case pairs a change to the base answers with the surface and window the program should
    // then trace. ILEV = -3 selects T203, hence pit; ILEV = 2 selects the mined-out surface, hence
    // mined. Rotated cases check the turned coordinates as well as the stored text.
    const std::vector<Case> cases{
        {"ISOWR_interval.CNT", 0, [](frame::AnswerRecord&) {}, hill_t200, 1, NC, 1, NR},
        {"ISOWR_interval_rotated.CNT", 30, [](frame::AnswerRecord&) {}, hill_t200, 1, NC, 1, NR},
        {"ISOWR_list.CNT", 30,
         [](frame::AnswerRecord& a) {
             a.set_int("NCONT", 3);
             a.set_real("CONELEV", 150.125f, 1), a.set_real("CONELEV", 130, 2), a.set_real("CONELEV", 140.5f, 3);
             // A fourth elevation inside the hill's range, beyond NCONT = 3. If it were read, 145
             // would appear in the list of levels compared below.
             a.set_real("CONELEV", 145, 4);
         },
         hill_t200, 1, NC, 1, NR},
        {"ISOWR_pit3.CNT", 0, [](frame::AnswerRecord& a) { a.set_int("ILEV", -3), a.set_real("CONTINT", 7.5f); }, pit,
         1, NC, 1, NR},
        {"ISOWR_mined_out.CNT", 30, [](frame::AnswerRecord& a) { a.set_int("ILEV", 2); }, mined, 1, NC, 1, NR},
        {"ISOWR_window.CNT", 30,
         [](frame::AnswerRecord& a) {
             // ic1 and ir1 of the case must match these, since expect_on_surface() subtracts them
             // to find window cells. With the offset of 5 the levels fall half way between the
             // tens.
             a.set_int("IC1", 3), a.set_int("IC2", 10), a.set_int("IR1", 2), a.set_int("IR2", 8);
             a.set_real("ZOFF", 5);
         },
         hill_t200, 3, 10, 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        make(c.rotation);
        frame::AnswerRecord a = answers();
        c.set(a);
        ASSERT_EQ(run(a), 0) << testing::PrintToString(boxes_.errors());
        // The flag file names a report although the next line expects no such report. The work
        // file must be gone too, leaving POLY.CNT as the result.
        EXPECT_EQ(slurp("I.FLG"), " ISOWR.PRN\r\n");
        EXPECT_FALSE(fs::exists("ISOWR.PRN"));
        ASSERT_TRUE(fs::exists("POLY.CNT"));
        EXPECT_FALSE(fs::exists("POLY.CNT.WRK"));
        support::expect_golden("POLY.CNT", "isowr", c.golden);
        bool clean = false;
        // A file that matches its stored copy is still read back: the geometry test needs the
        // points, and clean shows that the last group is complete.
        const std::vector<Line> lines = read_lines_back("POLY.CNT", &clean);
        EXPECT_TRUE(clean);
        EXPECT_GT(lines.size(), 2u);
        EXPECT_GT(expect_on_surface(lines, window(c.surface, c.ic1, c.ic2, c.ir1, c.ir2), c.rotation, c.ic1, c.ir1),
                  20u);
        for (const Line& l : lines) EXPECT_GE(l.east.size(), 2u);
        if (a.get_int("NCONT") == 3) {
            // In list order, without ZOFF or Z0; the fourth is not contoured.
            std::vector<float> order;
            // One level can give several separate lines in a row, so neighbours with equal values
            // are folded into one entry. The 150.125 of the answers appears as 150.13 because the
            // header has two decimals.
            for (const Line& l : lines)
                if (order.empty() || order.back() != l.value) order.push_back(l.value);
            EXPECT_EQ(order, (std::vector<float>{150.13f, 130, 140.5f}));
        }
    }
}

// A 3 x 3 grid with one peak: at level 5 of a peak of 8 the line crosses
// each side 3/8 of a cell (0.75) from the peak and each half diagonal half
// way to the centre (values 8 to 2), at (+-0.5, +-0.5) from the peak. Cells
// of 2, origin (1000, 2000): the peak is at (1003, 2003); the scan starts on
// the top side of cell (1, 1) at the west point and goes round through the
// south. Thinning, from the west point: the chord to the south-east
// diagonal point passes 0.37 from the south-west one, which is kept; from
// there the chord to the east point passes 0.42 from the south point (0.25
// exactly from the chord before it), which is kept; and so on round, until
// from the north point the chord to the closing point passes 0.18 from the
// north-west diagonal point, the one point dropped.
TEST_F(IsowrRun, SinglePeakLoop) {
    store::Project p = support::grid_project(3, 3, 1, 2, 2, 10);
    p.origin_east = 1000, p.origin_north = 2000;
    folder_ = std::make_unique<support::ProjectFolder>(p);
    support::write_surface("T200", 3, 3, [](int c, int r) { return c == 2 && r == 2 ? 8.0f : 0.0f; });
    frame::AnswerRecord a(isowr::isowr_answers());
    a.set_int("IC1", 1), a.set_int("IC2", 3), a.set_int("IR1", 1), a.set_int("IR2", 3);
    a.set_int("NCONT", 1), a.set_real("CONELEV", 5, 1);
    a.set_text("DIGFILE", "PEAK.CNT");
    ASSERT_EQ(run(a), 0) << testing::PrintToString(boxes_.errors());
    // Eight crossings and the repeated first point make nine; with one dropped the header says 8.
    // The first and last points are equal, which is what marks the loop as closed.
    EXPECT_EQ(slurp("PEAK.CNT"),
              "      5.00  0  0      8\r\n"
              "       1002.250       2003.000\r\n"
              "       1002.500       2002.500\r\n"
              "       1003.000       2002.250\r\n"
              "       1003.500       2002.500\r\n"
              "       1003.750       2003.000\r\n"
              "       1003.500       2003.500\r\n"
              "       1003.000       2003.750\r\n"
              "       1002.250       2003.000\r\n");
}

TEST_F(IsowrRun, DialogShowsTheLevelBeforeItsRounding) {
    make(0);
    frame::AnswerRecord a = answers();
    a.set_int("NCONT", 2);
    // 1234.567 is far above the hill and gives no line, but it still has to appear in the dialog.
    // Three decimals are shown there, against two in the file: 134.567 becomes 134.57.
    a.set_real("CONELEV", 134.567f, 1), a.set_real("CONELEV", 1234.567f, 2);
    a.set_text("DIGFILE", "maps/poly.cnt");
    // The program does not create folders on the way to the polyline file; a path into an absent
    // one ends in an error.
    fs::create_directory("maps");
    ASSERT_EQ(run(a), 0) << testing::PrintToString(boxes_.errors());
    const auto& shown = boxes_.counter_texts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "  1234.567"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "   134.567"), shown.end());
    // Folders keep their case, the file's name is upper-cased.
    ASSERT_TRUE(fs::exists("maps/POLY.CNT"));
    const std::vector<Line> lines = read_lines_back("maps/POLY.CNT");
    ASSERT_FALSE(lines.empty());
    for (const Line& l : lines) EXPECT_EQ(l.value, 134.57f);
    EXPECT_EQ(slurp("maps/POLY.CNT").substr(0, 10), "    134.57");
}

TEST_F(IsowrRun, LevelsAnOffsetWouldMiss) {
    // Values 20..95 after Z0, interval 10, offset 15: 25 is traced too.
    store::Project p = support::grid_project(4, 2, 1, 10, 10, 10);
    p.origin_elev = 100;
    folder_ = std::make_unique<support::ProjectFolder>(p);
    // Row 1 holds 20, 25, 30 and 35, row 2 holds 65, 75, 85 and 95. Index 1 gives 1 x 10 + 15 +
    // 100 = 125 and index 8 gives 195, which equals the highest value and is still traced.
    support::write_surface("T200", 4, 2, [](int c, int r) {
        return r == 1 ? 15.0f + 5.0f * static_cast<float>(c) : 55.0f + 10.0f * static_cast<float>(c);
    });
    frame::AnswerRecord a(isowr::isowr_answers());
    a.set_int("IC1", 1), a.set_int("IC2", 4), a.set_int("IR1", 1), a.set_int("IR2", 2);
    a.set_real("CONTINT", 10), a.set_real("ZOFF", 15);
    a.set_text("DIGFILE", "POLY.CNT");
    ASSERT_EQ(run(a), 0) << testing::PrintToString(boxes_.errors());
    std::vector<float> levels;
    for (const Line& l : read_lines_back("POLY.CNT"))
        if (levels.empty() || levels.back() != l.value) levels.push_back(l.value);
    EXPECT_EQ(levels, (std::vector<float>{125, 135, 145, 155, 165, 175, 185, 195}));
}

TEST_F(IsowrRun, WithoutAPitListILEVIsTheLevelOfTheTopography) {
    make(0, false);
    frame::AnswerRecord a = answers();
    a.set_int("ILEV", -3);  // no pit list: the topography, read at level -3
    EXPECT_EQ(run(a), 1);
    EXPECT_EQ(boxes_.errors(), std::vector<std::string>{"Error reading file T200"});
    // The surface file has one level, and choose_grid() turns 0 into 1, so both runs read the same
    // values and must give identical bytes.
    a.set_int("ILEV", 0);
    ASSERT_EQ(run(a), 0);
    const std::string level1 = slurp("POLY.CNT");
    a.set_int("ILEV", 1);
    ASSERT_EQ(run(a), 0);
    EXPECT_EQ(slurp("POLY.CNT"), level1);
}

TEST_F(IsowrRun, FailuresLeaveTheOlderFile) {
    struct Case {
        const char* what;
        // Each case is a function because its work must wait until the loop has built a fresh
        // folder; run at once, its changes would be lost when that folder is replaced.
        std::function<int()> go;
        std::string box;
    };
    const auto with = [&](std::function<void(frame::AnswerRecord&)> set, isowr::Options opt = {}) {
        frame::AnswerRecord a = answers();
        set(a);
        return run(a, opt);
    };
    const std::vector<Case> cases{
        {"no answer set",
         [&] {
             // Calls the program directly, since run() would write the answer file again.
             fs::remove("ISOWR.ANS");
             return support::run_main("isowr", {"FL=I.FLG"},
                                      [](int argc, char** argv) { return isowr::ISOWR(argc, argv); });
         },
         "ERROR: The file ISOWR.ANS does not exist"},
        {"interval of 0", [&] { return with([](frame::AnswerRecord& a) { a.set_real("CONTINT", 0); }); },
         "ERROR: Contour interval CONTINT must be above 0 in ISOWR.ANS"},
        {"NCONT above 100", [&] { return with([](frame::AnswerRecord& a) { a.set_int("NCONT", 101); }); },
         "ERROR: Number of contour elevations NCONT 101 is not 0 to 100 in ISOWR.ANS"},
        {"columns", [&] { return with([](frame::AnswerRecord& a) { a.set_int("IC2", NC + 1); }); },
         "ERROR: Columns 1 to 13 are not within 1 to 12 in ISOWR.ANS"},
        {"rows", [&] { return with([](frame::AnswerRecord& a) { a.set_int("IR1", 0); }); },
         "ERROR: Rows 0 to 10 are not within 1 to 10 in ISOWR.ANS"},
        {"all cells missing",
         [&] {
             support::write_constant("T200", NC, NR, 1, store::kMissing);
             return with([](frame::AnswerRecord&) {});
         },
         "ERROR: All Grid Values are Missing.  Cannot Contour"},
        {"no pit grid",
         [&] {
             fs::remove("T203");
             return with([](frame::AnswerRecord& a) { a.set_int("ILEV", -3); });
         },
         ""},
        {"mined-out rows cut short",
         [&] {
             // One 4-byte value short: 2876 bytes in place of 2880. The pit list is present, so
             // ILEV = 1 leads to the model file.
             fs::resize_file("R200", 4 * NC * NR * NL - 4);
             return with([](frame::AnswerRecord& a) { a.set_int("ILEV", 1); });
         },
         ""},
        {"point limit",
         [&] {
             isowr::Options o;
             o.max_points = 4;
             return with([](frame::AnswerRecord&) {}, o);
         },
         " Maximum number of points exceeded in WRITEPT"},
        {"polyline file cannot be opened",
         [&] { return with([](frame::AnswerRecord& a) { a.set_text("DIGFILE", "nofolder/poly.cnt"); }); },
         "ERROR: Cannot open polyline file nofolder/POLY.CNT"},
        {"a project data file", [&] { return with([](frame::AnswerRecord& a) { a.set_text("DIGFILE", "t203"); }); },
         ""},
        {"disk full",
         [&] {
             // The limit holds until the function returns, so it covers the run but not the checks
             // that follow.
             support::FileSizeLimit limit(1000);
             return with([](frame::AnswerRecord&) {});
         },
         "ERROR: Cannot write polyline file POLY.CNT"},
        {"abort",
         [&] {
             // The button press is scripted after the loop has cleared the recorder and before the
             // run starts, so it meets the dialogs of this run.
             boxes_.script().press(2, 2);
             boxes_.script().answer(6);
             return with([](frame::AnswerRecord&) {});
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new project per case, because several cases delete or shorten its files. The older
        // polyline file and the copy of T203 are taken before the recorder is cleared and the case
        // is run.
        make(0);
        put("POLY.CNT", "older lines");
        const std::string t203 = slurp("T203");
        boxes_.clear();
        EXPECT_EQ(c.go(), 1);
        EXPECT_FALSE(fs::exists("I.FLG"));
        EXPECT_EQ(slurp("POLY.CNT"), "older lines\n");
        EXPECT_FALSE(fs::exists("POLY.CNT.WRK"));
        // An empty text means that the last message is not compared here; the two grid cases are
        // compared further down. Where a text is given it must be the last one, as others may come
        // before it.
        if (!c.box.empty()) {
            ASSERT_FALSE(boxes_.errors().empty());
            EXPECT_EQ(boxes_.errors().back(), c.box);
        }
        if (std::string(c.what) == "a project data file") {
            EXPECT_EQ(slurp("T203"), t203);
        }
        if (std::string(c.what) == "no pit grid" || std::string(c.what) == "mined-out rows cut short") {
            EXPECT_EQ(boxes_.errors().back(), "ERROR: Error reading contour grid - RGRID");
        }
    }
}

// A value that is not a number is a missing value: the same lines as
// -999.99 in its place.
TEST_F(IsowrRun, NonFiniteValuesAreMissing) {
    make(0);
    // T200 is written again without the hole that make() left at (2, 8), so column 5, row 5 is the
    // one cell that varies between the runs.
    for (const float odd : {std::nanf(""), INFINITY, store::kMissing}) {
        support::write_surface("T200", NC, NR, [&](int c, int r) { return c == 5 && r == 5 ? odd : hill(c, r); });
        ASSERT_EQ(run(answers()), 0) << testing::PrintToString(boxes_.errors());
        fs::rename("POLY.CNT", "POLY" + std::to_string(static_cast<int>(odd == store::kMissing)) + ".CNT");
    }
    EXPECT_EQ(slurp("POLY0.CNT"), slurp("POLY1.CNT"));
    // Two empty files would also be equal; finding a group header shows that lines were traced.
    EXPECT_NE(slurp("POLY1.CNT").find("  0  0  "), std::string::npos);
}

// The engine reports a flagged cell without a crossed side (which finite
// values never give); the program ends on it with its box.
TEST(IsowrLevels, EndsOfALevel) {
    support::BoxRecorder boxes;
    // A default result lets the run go on to its next level.
    EXPECT_NO_THROW(isowr::end_of_level({}));
    // Stopping ends the program without an error message. The recorder is checked before the next
    // call, which does add one.
    EXPECT_THROW(isowr::end_of_level({contour::LevelEnd::Stopped}), platform::ProgramStop);
    EXPECT_TRUE(boxes.errors().empty());
    EXPECT_THROW(isowr::end_of_level({contour::LevelEnd::NoCrossedSide, 3, 4}), platform::ProgramStop);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Loop 100 problem in program CONT"});
}

TEST_F(IsowrRun, UnattendedRunWithATemplate) {
    make(0);
    frame::AnswerRecord a = answers();
    a.set_text("ANSNAME", "Contours &COPY.PRN&");  // no report to copy
    support::write_answer_set("ISOWR.ANS", {a});
    // The file name is in lower case and the elevations come as a list. NCONT = 2 switches the run
    // from the interval in the record to these two levels.
    support::write_lines("I.TPL", {"IC1 = 2", "DIGFILE = \"out.cnt\"", "CONELEV(1) = 130 140", "NCONT = 2"});
    // Runs the built program as its own process, so the template and log arguments take the same
    // way as on a command line.
    const auto r = support::run_process(support::bin("isowr"), {"TF=I.TPL", "BO=run.log", "FL=I.FLG"}, folder_->path());
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> log = support::read_lines("run.log");
    EXPECT_NE(std::find(log.begin(), log.end(), " Running program ISOWR"), log.end()) << testing::PrintToString(log);
    EXPECT_NE(std::find(log.begin(), log.end(), " Batch Override Successful"), log.end());
    // An unknown name in a template is a warning and not an error, so a misspelt line would still
    // end in a successful run; this catches it.
    for (const std::string& l : log) EXPECT_EQ(l.find("WARNING"), std::string::npos) << l;
    EXPECT_FALSE(fs::exists("COPY.PRN"));
    EXPECT_EQ(slurp("I.FLG"), " ISOWR.PRN\r\n");
    const std::vector<Line> lines = read_lines_back("OUT.CNT");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().value, 130.0f);
    EXPECT_EQ(lines.back().value, 140.0f);
    // The template moved the first column to 2, so the window and the column passed for the
    // conversion start there too.
    expect_on_surface(
        lines, window([](int c, int rr) { return c == 2 && rr == 8 ? store::kMissing : hill(c, rr); }, 2, NC, 1, NR), 0,
        2, 1);

    // A template with an error stops the run at once: nothing written.
    fs::remove("I.FLG");
    put("OUT.CNT", "older lines");
    support::write_lines("BAD.TPL", {"NCONT = 0"});
    // ISOWR.ANS from the first run is still there, so the refused template line is what stops this
    // run. Both the missing flag and the untouched OUT.CNT show that it ended before any output.
    const int rc = support::run_main("isowr", {"TF=BAD.TPL", "BO=bad.log", "FL=I.FLG"},
                                     [](int argc, char** argv) { return isowr::ISOWR(argc, argv); });
    EXPECT_NE(rc, 0);
    const std::vector<std::string> bad = support::read_lines("bad.log");
    EXPECT_NE(std::find(bad.begin(), bad.end(), " Batch Override Found one or more Errors "), bad.end())
        << testing::PrintToString(bad);
    EXPECT_FALSE(fs::exists("I.FLG"));
    EXPECT_EQ(slurp("OUT.CNT"), "older lines\n");
}

// ---- a map target ----------------------------------------------------------

// Every file and folder under `dir` with its bytes.
std::map<std::string, std::string> folder_state(const fs::path& dir) {
    // The path is the key and a folder gets a marker as its value, so an added, removed or altered
    // entry, or a file that turned into a folder, makes two states differ.
    std::map<std::string, std::string> state;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        state[e.path().string()] = e.is_directory() ? std::string("<folder>") : slurp(e.path());
    return state;
}

// The map of the sibling product in the folder "Maps": map 7 named "Topo",
// holding an older trace.
void make_map(const fs::path& folder = "Maps") {
    fs::create_directories(folder);
    support::write_map_names(folder, {"A", "B", "C", "D", "E", "F", "Topo"});
    // Map 7 is the seventh name in the list. Its old trace is there to be replaced by a good run
    // and kept by a failed one.
    support::write_map(folder, 7, {support::trace("1.0", {{1, 1}, {2, 2}, {3, 3}})});
}

TEST_F(IsowrRun, IntoAMap) {
    // A fixed clock makes the stamp in the names record predictable; the serial_date() call
    // further down spells out the same moment.
    platform::ScopedClock fixed(std::make_unique<platform::FakeClock>(1341760020));
    make(30);
    make_map();
    frame::AnswerRecord a = answers();
    ASSERT_EQ(run(a), 0) << testing::PrintToString(boxes_.errors());
    const std::vector<Line> lines = read_lines_back("POLY.CNT");
    ASSERT_GT(lines.size(), 2u);
    // The first run, into a plain file, supplies the lines to compare with. Its flag is removed so
    // that the one found later must come from the second run.
    fs::remove("I.FLG");
    const std::string names_before = slurp("Maps/TSRX0000.NMS");

    // The folder keeps its case; the map name is found in any case.
    a.set_text("DIGFILE", "@Maps@topo");
    ASSERT_EQ(run(a), 0) << testing::PrintToString(boxes_.errors());
    EXPECT_EQ(slurp("I.FLG"), " ISOWR.PRN\r\n");
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / ("strativa-isowr-" + std::to_string(::getpid()) + ".tmp")));

    // The same traces as the builder writes them: labels of one decimal,
    // the points as the polyline file holds them.
    std::vector<support::MapTrace> traces;
    for (const Line& l : lines) {
        char label[32];
        // One decimal loses nothing here because the levels are multiples of 10; with finer levels
        // the values read back from the map would differ from the polyline file.
        std::snprintf(label, sizeof label, "%.1f", static_cast<double>(l.value));
        std::vector<std::pair<double, double>> points;
        for (std::size_t k = 0; k < l.east.size(); ++k) points.emplace_back(l.east[k], l.north[k]);
        traces.push_back(support::trace(label, points));
    }
    fs::create_directories("expect");
    support::write_map("expect", 7, traces);
    EXPECT_EQ(slurp("Maps/TSRX0007.TR1"), slurp("expect/TSRX0007.TR1"));
    EXPECT_EQ(slurp("Maps/TSRX0007.TR2"), slurp("expect/TSRX0007.TR2"));

    // The names record of map 7 takes the stamp at 140 and 0 at 148.
    const std::string names_after = slurp("Maps/TSRX0000.NMS");
    // Records are numbered from 1, so map 7 starts after six of them. The parts before the date
    // and from kTessaroReal2 onwards are compared byte for byte, which confines the change to the
    // two fields decoded below, whatever the other six maps hold.
    const std::size_t rec = 6 * plot::MapNameRecord::kLength;
    ASSERT_EQ(names_after.size(), names_before.size());
    EXPECT_EQ(names_after.substr(0, rec + plot::MapNameRecord::kDate),
              names_before.substr(0, rec + plot::MapNameRecord::kDate));
    EXPECT_EQ(names_after.substr(rec + plot::MapNameRecord::kTessaroReal2),
              names_before.substr(rec + plot::MapNameRecord::kTessaroReal2));
    const plot::MapNameEntry e =
        plot::MapNameRecord::decode(fortio::CBytes(fortio::read_all_bytes("Maps/TSRX0000.NMS")).subspan(rec, 180));
    EXPECT_EQ(e.date, isowr::serial_date({2012, 7, 8, 15, 7, 0, 0}));
    EXPECT_EQ(e.zeroed, 0.0);

    // Read back as every map reader does: the same lines and values.
    std::int32_t istat = 0;
    plot::MAPCHOOSE("@Maps@TOPO", 20, istat);
    ASSERT_EQ(istat, 1);
    // MAPCHOOSE leaves the map open as text on channel 20, in the same form as a polyline file, so
    // the same reader serves for both. This overload does not close the channel; the next line
    // does.
    const std::vector<Line> back = read_lines_back(fortio::channels().text(20));
    fortio::channels().close(20);
    ASSERT_EQ(back.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(back[i].value, lines[i].value) << i;
        EXPECT_EQ(back[i].east, lines[i].east) << i;
        EXPECT_EQ(back[i].north, lines[i].north) << i;
    }
}

TEST_F(IsowrRun, AMapWithoutLines) {
    make(0);
    make_map();
    frame::AnswerRecord a = answers();
    // The hill ends at 154.55, so nothing is crossed. The run still succeeds and empties both data
    // files: the older trace must not survive as if it were the result.
    a.set_int("NCONT", 1), a.set_real("CONELEV", 1000, 1);  // above the hill
    a.set_text("DIGFILE", "@Maps@TOPO");
    ASSERT_EQ(run(a), 0) << testing::PrintToString(boxes_.errors());
    EXPECT_EQ(fs::file_size("Maps/TSRX0007.TR1"), 0u);
    EXPECT_EQ(fs::file_size("Maps/TSRX0007.TR2"), 0u);
}

TEST_F(IsowrRun, FailuresLeaveTheMapAsItWas) {
    struct Case {
        const char* what;
        std::string digfile;
        std::function<void()> before;
        std::string box;
        // Last and with a default, so that a case can leave it out; the point limit case gives 4
        // here.
        isowr::Options opt = {};
    };
    const std::string illegal =
        "Illegal Tessaro Filestring.  You msut use\rfilestring in the form @Directory@Mapname";
    // The cases fail at different stages: reading the address, finding the names file or the map,
    // tracing, and replacing the data files. The @MAPS@ case needs a file system that tells upper
    // from lower case.
    const std::vector<Case> cases{
        {"illegal address", "@TOPO", [] {}, illegal},
        {"no names file", "@NoMaps@TOPO", [] {}, "Cannot open Tessaro Names file NoMaps\\TSRX0000.NMS"},
        {"no such map", "@Maps@ROADS", [] {}, "ERROR: No match found for map name ROADS"},
        {"the folder in another case", "@MAPS@TOPO", [] {}, "Cannot open Tessaro Names file MAPS\\TSRX0000.NMS"},
        {"no topography", "@Maps@TOPO", [] { fs::remove("T200"); }, "ERROR: Error reading contour grid - RGRID"},
        {"abort", "@Maps@TOPO",
         [&] {
             boxes_.script().press(2, 2);
             boxes_.script().answer(6);
         },
         ""},
        {"point limit", "@Maps@TOPO", [] {}, " Maximum number of points exceeded in WRITEPT", {4}},
        {"a data file name taken by a folder", "@Maps@TOPO",
         [] {
             // A folder under the name of the second data file blocks its replacement. Since the
             // whole map folder is compared, the first data file must not have been replaced
             // either.
             fs::remove("Maps/TSRX0007.TR2");
             fs::create_directory("Maps/TSRX0007.TR2");
         },
         "ERROR: Cannot overwrite File Maps/TSRX0007.TR2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(0);
        make_map();
        c.before();
        // Taken after the case's own preparation, which may itself change the folder; what follows
        // is then due to the run alone.
        const auto state = folder_state("Maps");
        boxes_.clear();
        frame::AnswerRecord a = answers();
        a.set_text("DIGFILE", c.digfile);
        EXPECT_EQ(run(a, c.opt), 1);
        EXPECT_FALSE(fs::exists("I.FLG"));
        EXPECT_EQ(folder_state("Maps"), state);
        EXPECT_FALSE(
            fs::exists(fs::temp_directory_path() / ("strativa-isowr-" + std::to_string(::getpid()) + ".tmp")));
        if (!c.box.empty()) {
            ASSERT_FALSE(boxes_.errors().empty());
            EXPECT_EQ(boxes_.errors().back(), c.box);
        }
    }
}

// Writes that fail after the run: the scratch file, and the map folder that
// takes no new file.
TEST_F(IsowrRun, FailedWritesLeaveTheMapAsItWas) {
    make(0);
    make_map();
    frame::AnswerRecord a = answers();
    a.set_text("DIGFILE", "@Maps@TOPO");
    const auto state = folder_state("Maps");
    {
        // The inner block lifts the limit before the folder is read again. The lines go to a
        // scratch file in the temporary folder first, so the message names that file and the map
        // has not been touched.
        support::FileSizeLimit limit(1000);
        EXPECT_EQ(run(a), 1);
    }
    ASSERT_FALSE(boxes_.errors().empty());
    EXPECT_EQ(boxes_.errors().back(), "ERROR: Cannot write polyline file " +
                                          (fs::temp_directory_path() /
                                           ("strativa-isowr-" + std::to_string(::getpid()) + ".tmp"))
                                              .string());
    EXPECT_EQ(folder_state("Maps"), state);
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / ("strativa-isowr-" + std::to_string(::getpid()) + ".tmp")));

    boxes_.clear();
    // Without write permission the folder takes no new entry. The new data is written beside the
    // old under a .NEW name, so the run fails there while the old files are still whole.
    fs::permissions("Maps", fs::perms::owner_read | fs::perms::owner_exec);
    {
        support::PermissionsApply rights;
        EXPECT_EQ(run(a), 1);
    }
    // Write permission is given back so that the project folder can be removed when the test ends.
    fs::permissions("Maps", fs::perms::owner_all);
    EXPECT_EQ(boxes_.errors(), std::vector<std::string>{"ERROR: Cannot write Tessaro map file Maps/TSRX0007.TR1.NEW"});
    EXPECT_EQ(folder_state("Maps"), state);
    EXPECT_FALSE(fs::exists("I.FLG"));
}

}  // namespace
