// DRAPEVU in generated project folders: contour rings over a hill of 12 x 10
// cells against a golden plot, the same rings read from a map, every drawn
// point checked against a projection of its file point computed here, the
// pens of points outside the window, the grid box, the polyline files that
// end early, and the runs that are refused or do not complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "projection/view.hpp"
#include "plot/plot.hpp"
#include "plot/titblock.hpp"
#include "programs/drapevu/drape.hpp"
#include "programs/drapevu/drapevu_answers.hpp"
#include "programs/drapevu/drapevu_run.hpp"
#include "render.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/map_builder.hpp"
#include "support/model_builder.hpp"
#include "support/plot_commands.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/status_dialog.hpp"
#include "support/titblock_builder.hpp"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

// code is the pen: 3 moves with the pen up, 1 draws the first stroke after such a move, and 2
// carries the line on. A line of three shown points is therefore 3, 1, 2.
struct Move {
    int code;
    double x, y;
};

// The moves of a plot file between its corner record and its frame.
std::vector<Move> read_moves(const std::string& file) {
    // Reading stops at the first code 10, and other codes outside 1 to 3 are skipped. The first
    // operand holds both coordinates: "12.5,-3" is cut at the comma into 12.5 and -3.
    std::vector<Move> moves;
    for (const support::PlotCommand& c : support::plot_commands(support::read_lines(file))) {
        if (c.code == 10) break;
        if (c.code < 1 || c.code > 3) continue;
        const std::string& xy = c.ops.at(0);
        const std::size_t comma = xy.find(',');
        moves.push_back({c.code, std::stod(xy.substr(0, comma)), std::stod(xy.substr(comma + 1))});
    }
    return moves;
}

std::vector<int> codes_of(const std::vector<Move>& m, std::size_t n) {
    std::vector<int> c;
    for (std::size_t i = 0; i < n && i < m.size(); ++i) c.push_back(m[i].code);
    return c;
}

// ---- the line writer ---------------------------------------------------

TEST(DrapevuLineWriter, PensExtentAndPointsWithoutValue) {
    support::ScratchDir dir;
    const float inf = std::numeric_limits<float>::infinity();
    // extent lists xmin, xmax, ymin, ymax, and points outside the window widen it too. In the case
    // that comes back, point 5 has code 1 and so joins on from point 4 outside. In the not finite
    // case points 2 and 3 are left out, point 4 starts again with code 3, and the extent is 1 to 4
    // by 1 to 2.
    struct Case {
        const char* what;
        std::vector<float> x, y;
        std::vector<std::int16_t> it;
        std::vector<int> codes;
        drapevu::Extent extent;  // after the line
    } const cases[] = {
        {"shown points", {1, 2, 3}, {5, 6, 4}, {1, 1, 1}, {3, 1, 2}, {1, 3, 4, 6}},
        {"leaves and comes back", {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 1, 1}, {3, 1, 3, 3, 1, 2},
         {1, 6, 0, 0}},
        {"wholly outside", {-7, 8}, {9, -1}, {0, 0}, {3, 3}, {-7, 8, -1, 9}},
        {"one point", {2}, {3}, {1}, {3}, {2, 2, 3, 3}},
        {"not finite", {1, inf, 3, 4}, {1, 1, std::nanf(""), 2}, {1, 1, 1, 1}, {3, 3}, {1, 4, 1, 2}},
    };
    for (const Case& c : cases) {
        plot::Plot p;
        p.PLTOPEN(5, "T.PLT");
        drapevu::Extent e;
        drapevu::PLTLIN_DRAPEVU(p, 5, c.x, c.y, c.it, static_cast<int>(c.x.size()), e);
        // A count of 0 writes nothing and leaves the extent.
        drapevu::PLTLIN_DRAPEVU(p, 5, c.x, c.y, c.it, 0, e);
        fortio::channels().close(5);
        const std::vector<Move> m = read_moves("T.PLT");
        EXPECT_EQ(codes_of(m, m.size()), c.codes) << c.what;
        EXPECT_EQ(e.xmin, c.extent.xmin) << c.what;
        EXPECT_EQ(e.xmax, c.extent.xmax) << c.what;
        EXPECT_EQ(e.ymin, c.extent.ymin) << c.what;
        EXPECT_EQ(e.ymax, c.extent.ymax) << c.what;
    }
}

// The limits run through the centres of the outer cells, half a cell inside the window: x from
// 1000 + 5 to 1100 - 5, y from 2000 + 10 to 2160 - 10. A point exactly on a limit is shown, one
// 0.001 beyond it is not.
TEST(DrapevuPoints, WindowLimitsAreStrict) {
    // A window of 10 x 8 cells of 10 x 20 from (1000, 2000), not turned.
    const projection::View v = projection::make_view(0, 0, 90, 0, 1, 10, 8, 10, 20);
    drapevu::PointFrame f;
    f.view = &v;
    f.wx0 = 1000, f.wy0 = 2000;
    f.set_limits(10, 8, 10, 20);
    f.centre = projection::view_centre(10, 8, 10, 20);
    f.exaggeration = 1;
    struct Case {
        double x, y;
        int shown;
    } const cases[] = {
        {1005, 2050, 1}, {1004.999, 2050, 0}, {1095, 2150, 1}, {1095.001, 2150, 0},
        {1050, 2010, 1}, {1050, 2009.999, 0}, {1050, 2150, 1}, {1050, 2150.01, 0},
    };
    for (const Case& c : cases) {
        float xt = 0, yt = 0;
        // 7 is neither of the two expected values, so the check fails if transform leaves the flag
        // alone.
        std::int16_t it = 7;
        f.transform(c.x, c.y, 0, xt, yt, it);
        EXPECT_EQ(it, c.shown) << c.x << ", " << c.y;
        // Straight down in parallel projection: the centred window position.
        EXPECT_FLOAT_EQ(xt, static_cast<float>(c.x - 1000.0) - f.centre.cx);
    }
    // A point behind the eye is still projected, with the pen up.
    const projection::View side = projection::make_view(0, 0, 0, 10, 2, 10, 8, 10, 20);
    // The point (1050, 2010) counts as shown in the table above, so it is its depth that must lift
    // the pen. Worked as in the Oracle below, y lies 10 - 90 = -80 from the centre, and with the
    // eye 10 away at dip 0 the depth is 10 - 80 = -70.
    f.view = &side;
    float xt = 0, yt = 0;
    std::int16_t it = 1;
    f.transform(1050, 2010, 0, xt, yt, it);
    EXPECT_EQ(it, 0);
}

// ---- whole runs -------------------------------------------------------

constexpr int kCols = 12, kRows = 10;
constexpr float kBlock = 10;
constexpr double kEast = 1000, kNorth = 2000;
constexpr double kPi = 3.14159265358979;

// The hill: 100 at the edges rising to 160 near the middle.
float hill(int c, int r) {
    // The top lies between cells, so no cell reaches 160: the four middle ones, half a cell off
    // both ways, get 100 + 60 * exp(-0.0625), about 156.4, and the corner cells about 100.1.
    const float dx = static_cast<float>(c) - 6.5f, dy = static_cast<float>(r) - 5.5f;
    return 100.0f + 60.0f * std::exp(-(dx * dx + dy * dy) / 8.0f);
}

// A polyline of the file: its elevation and its points in the project's
// frame (x along the columns from the origin).
struct Line {
    double z;
    std::vector<std::pair<double, double>> local;
};

// The rings of the hill; the widest one leaves the window and comes back.
std::vector<Line> rings() {
    std::vector<Line> lines;
    // The rings are centred on (60, 50), the middle of the 120 by 100 grid. Radius 47 spans y from
    // 3 to 97, beyond the limits of 5 and 95, while x from 13 to 107 stays within 5 and 115.
    const double radius[] = {12, 22, 32, 47};
    const double z[] = {150, 130, 110, 100};
    for (int k = 0; k < 4; ++k) {
        Line l{z[k], {}};
        // 25 points for 24 steps: the last one falls on the first and closes the ring. The golden
        // run's check of the widest ring counts on 25 moves to a ring.
        for (int i = 0; i <= 24; ++i) {
            const double a = 2 * kPi * i / 24;
            l.local.push_back({60 + radius[k] * std::cos(a), 50 + radius[k] * std::sin(a)});
        }
        lines.push_back(l);
    }
    return lines;
}

// Holds a generated project together with what is expected of it. make() lays down the grid, title
// block, polylines and answer set. A test then changes a_, height_ or files, calls run(), and
// compares the plot's moves with positions that oracle() works out from a_, height_ and project_.
// These members must therefore describe what is on disk.
class DrapevuRun : public ::testing::Test {
public:
    void SetUp() override { make(2); }

    void make(int itype, float rotation = 0, double z0 = 0) {
        // The old folder goes before the new one is built. The assignment below alone would
        // construct the new ProjectFolder first and destroy the old one after it.
        folder_.reset();
        store::Project p = support::grid_project(kCols, kRows, 3, kBlock, kBlock, 10);
        p.ITYPE = itype;
        p.rotation = rotation;
        p.origin_east = kEast, p.origin_north = kNorth, p.origin_elev = z0;
        project_ = p;
        folder_ = std::make_unique<support::ProjectFolder>(p);
        height_ = hill;
        surface(hill);
        support::write_titblock({support::sample_titblock()});
        a_ = drapevu::Answers{};
        a_.ANSNAME = fortio::pad("Rings in perspective &COPY&", 64);
        a_.IPROJ = 2, a_.AZIM = 30, a_.DIP = 30;
        a_.IC1 = 1, a_.IC2 = kCols, a_.IR1 = 1, a_.IR2 = kRows;
        lines_ = rings();
        write_lines("POLY.CNT", lines_);
        write_answers();
    }
    void surface(std::function<float(int, int)> h) {
        // The function is kept as well as written, since oracle() and check_grid_points() take the
        // expected cell values from height_ and not from T200.
        height_ = std::move(h);
        support::write_surface("T200", kCols, kRows, [this](int c, int r) { return height_(c, r); });
    }
    // World position of a point of the project's frame.
    std::pair<double, double> world(double x, double y) const {
        // A positive rotation turns the column axis clockwise. At 30 degrees the local point (10,
        // 0) lies at 1000 + 8.66 east and 2000 - 5 north.
        const double t = project_.rotation * kPi / 180;
        return {kEast + x * std::cos(t) + y * std::sin(t), kNorth - x * std::sin(t) + y * std::cos(t)};
    }
    void write_lines(const std::string& file, const std::vector<Line>& lines) const {
        std::ofstream out(file);
        char buf[128];
        for (const Line& l : lines) {
            std::snprintf(buf, sizeof buf, "%8.1f 0.0  0.0  %5zu\n", l.z, l.local.size());
            out << buf;
            for (const auto& [x, y] : l.local) {
                const auto [e, n] = world(x, y);
                std::snprintf(buf, sizeof buf, "%.17g %.17g\n", e, n);
                out << buf;
            }
        }
    }
    void write_answers() {
        frame::AnswerRecord r(drapevu::drapevu_answers());
        drapevu::encode_answers(a_, r);
        support::write_answer_set("DRAPEVU.ANS", {r});
    }
    // Runs on the answer set as it lies on disk. run() would first rewrite it from a_ and so undo
    // a case that removed, shortened or altered DRAPEVU.ANS.
    static int run_as_is() { return support::run_main("drapevu", {"FL=DRAPEVU.FLG"}, drapevu::DRAPEVU); }
    int run() {
        write_answers();
        return run_as_is();
    }

    // The picture of a point in 8-byte arithmetic, from the window's values
    // as the grid holds them: the view, the centring and the exaggeration
    // worked out here.
    struct Oracle {
        double sa, ca, st, ct, d, cx, cy, mean, exag, z0, x0, y0, xlo, xhi, ylo, yhi, zbase;
        int iproj;
        // Takes a point already centred and exaggerated, turns it by the relative azimuth, tilts
        // it by the dip, and measures its depth from the eye along the line of sight. Unless iproj
        // is 1, both picture coordinates are scaled by 3000 / (depth + 3): at depth 297 the factor
        // is 10.
        void project(double x, double y, double z, double& xp, double& yp, double& depth) const {
            xp = x * ca - y * sa;
            const double h = x * sa + y * ca;
            yp = h * st + z * ct;
            depth = d + h * ct - z * st;
            if (iproj != 1) xp = xp * 3000.0 / (depth + 3.0), yp = yp * 3000.0 / (depth + 3.0);
        }
    };
    Oracle oracle() const {
        Oracle o{};
        const int nc = a_.IC2 - a_.IC1 + 1, nr = a_.IR2 - a_.IR1 + 1;
        const double rad = kPi / 180.0;
        // The azimuth is taken relative to the project's rotation, and a negative result goes up
        // by a full turn: azimuth 10 in a project turned by 30 gives -20 + 360 = 340.
        const double rel = a_.AZIM - project_.rotation < 0 ? a_.AZIM - project_.rotation + 360.0
                                                            : a_.AZIM - project_.rotation;
        o.sa = std::sin(rel * rad), o.ca = std::cos(rel * rad);
        o.st = std::sin(a_.DIP * rad), o.ct = std::cos(a_.DIP * rad);
        o.d = a_.EYEDIST > 0 ? a_.EYEDIST : nr * kBlock + nc * kBlock;
        o.iproj = a_.IPROJ;
        double sum = 0, lo = 1e30, hi = -1e30;
        for (int r = a_.IR1; r <= a_.IR2; ++r)
            for (int c = a_.IC1; c <= a_.IC2; ++c) {
                const double v = height_(c, r);
                if (v == static_cast<double>(store::kMissing)) continue;
                sum += v, lo = std::min(lo, v), hi = std::max(hi, v);
            }
        // A cell without value is left out of the sum and of the range but is counted in the
        // divisor, which is the window's full cell count.
        o.mean = sum / (nc * nr);
        // Without a given exaggeration the relief is stretched to the average of the two window
        // sides: for the whole hill 110 over a range of about 56.3, a factor near 1.96. A flat
        // surface has no range to divide by, so a test with one needs VEXAG set.
        o.exag = a_.VEXAG > 0 ? a_.VEXAG : (nc * kBlock + nr * kBlock) * 0.5 / (hi - lo);
        o.zbase = (lo - o.mean) * o.exag - (hi - lo) * o.exag * 0.05;
        // The centre comes from the size of the whole grid, (65, 55), whatever window is chosen,
        // while x0 and y0 shift positions to the window's first cell: with IC1 = 3, x0 is 20.
        o.cx = kCols * kBlock * 0.5 + kBlock * 0.5, o.cy = kRows * kBlock * 0.5 + kBlock * 0.5;
        o.z0 = project_.origin_elev;
        o.x0 = (a_.IC1 - 1) * kBlock, o.y0 = (a_.IR1 - 1) * kBlock;
        o.xlo = kBlock * 0.5, o.xhi = (nc - 0.5) * kBlock, o.ylo = kBlock * 0.5, o.yhi = (nr - 0.5) * kBlock;
        return o;
    }
    // Checks the polyline moves against the lines; the number of moves.
    std::size_t check_lines(const std::vector<Move>& moves, const std::vector<Line>& lines) const {
        const Oracle o = oracle();
        std::vector<Move> want;
        double size = 0;
        for (const Line& l : lines)
            for (std::size_t i = 0; i < l.local.size(); ++i) {
                const double x = l.local[i].first - o.x0, y = l.local[i].second - o.y0;
                const bool shown = x >= o.xlo && x <= o.xhi && y >= o.ylo && y <= o.yhi;
                double xp = 0, yp = 0, depth = 0;
                // The file's elevations are reduced by the project's origin elevation before the
                // mean is taken off; the cell values in check_grid_points() have no such step.
                // With z0 = 50 a ring at 150 is placed as if at 100.
                o.project(x - o.cx, y - o.cy, (l.z - o.z0 - o.mean) * o.exag, xp, yp, depth);
                // Code 3 starts each polyline and marks a point outside the window or not in front
                // of the eye; a shown point after a 3 gets 1, any other 2. i == 0 is tested first,
                // so want.back() is reached only when want holds a move.
                const int code = i == 0 || !shown || depth <= 0 ? 3 : want.back().code == 3 ? 1 : 2;
                want.push_back({code, xp, yp});
                size = std::max({size, std::abs(xp), std::abs(yp)});
            }
        EXPECT_GE(moves.size(), want.size());
        for (std::size_t i = 0; i < want.size() && i < moves.size(); ++i) {
            EXPECT_EQ(moves[i].code, want[i].code) << i;
            EXPECT_LT(std::hypot(moves[i].x - want[i].x, moves[i].y - want[i].y) / size, 1e-3) << i;
        }
        // The count is also the index of the grid box's first move, which check_box() and
        // check_grid_points() take as first.
        return want.size();
    }

    // Checks the grid box after the polylines against the window's values:
    // the skirt under the corners the relative azimuth picks, then the
    // edges of column 1, column NC, row 1 and row NR through the cell
    // centres, a cell without value at the skirt's base.
    void check_grid_points(const std::vector<Move>& moves, std::size_t first) const {
        const Oracle o = oracle();
        const int nc = a_.IC2 - a_.IC1 + 1, nr = a_.IR2 - a_.IR1 + 1;
        const double rel = a_.AZIM - project_.rotation < 0 ? a_.AZIM - project_.rotation + 360.0
                                                            : a_.AZIM - project_.rotation;
        struct P {
            double x, y, z;
        };
        auto cell = [&](int c, int r) {
            // Columns and rows count from 1 within the window: with IC1 = 3 and IR1 = 2, cell(1,
            // 1) reads the height of column 3, row 2, and lies half a cell from the window's
            // corner.
            const double v = height_(c + a_.IC1 - 1, r + a_.IR1 - 1);
            return P{(c - 0.5) * kBlock - o.cx, (r - 0.5) * kBlock - o.cy,
                     v == static_cast<double>(store::kMissing) ? o.zbase : (v - o.mean) * o.exag};
        };
        // P1, P2 (nearest the eye), P3 by bands of 90 degrees from 0.
        const int band = rel < 90 ? 0 : rel < 180 ? 1 : rel < 270 ? 2 : 3;
        const std::pair<int, int> corner[4][3] = {{{1, nr}, {1, 1}, {nc, 1}},
                                                  {{nc, nr}, {1, nr}, {1, 1}},
                                                  {{nc, 1}, {nc, nr}, {1, nr}},
                                                  {{1, 1}, {nc, 1}, {nc, nr}}};
        // With azimuth 30 in an unturned project the band is 0 and the skirt runs over (1, nr),
        // (1, 1) and (nc, 1). A limit belongs to the band above it: 90 gives band 1.
        const auto& k = corner[band];
        const P p1 = cell(k[0].first, k[0].second), p2 = cell(k[1].first, k[1].second),
                p3 = cell(k[2].first, k[2].second);
        // From P1 down to the base, along it to P2 and up; then a fresh start at P2's base, along
        // to P3's and up. These seven points go with the pens 3, 1, 2, 2, 3, 1, 2 in check_box().
        std::vector<P> want = {p1, {p1.x, p1.y, o.zbase}, {p2.x, p2.y, o.zbase}, p2,
                               {p2.x, p2.y, o.zbase}, {p3.x, p3.y, o.zbase}, p3};
        for (int r = 1; r <= nr; ++r) want.push_back(cell(1, r));
        for (int r = 1; r <= nr; ++r) want.push_back(cell(nc, r));
        for (int c = 1; c <= nc; ++c) want.push_back(cell(c, 1));
        for (int c = 1; c <= nc; ++c) want.push_back(cell(c, nr));
        ASSERT_GE(moves.size(), first + want.size());
        double size = 0;
        std::vector<std::pair<double, double>> xy;
        for (const P& q : want) {
            double xp = 0, yp = 0, depth = 0;
            o.project(q.x, q.y, q.z, xp, yp, depth);
            xy.push_back({xp, yp});
            size = std::max({size, std::abs(xp), std::abs(yp)});
        }
        for (std::size_t i = 0; i < want.size(); ++i) {
            const Move& m = moves[first + i];
            EXPECT_LT(std::hypot(m.x - xy[i].first, m.y - xy[i].second) / size, 1e-3) << "box point " << i;
        }
    }

    store::Project project_;
    std::function<float(int, int)> height_ = hill;
    std::unique_ptr<support::ProjectFolder> folder_;
    drapevu::Answers a_;
    std::vector<Line> lines_;
};

// The moves after the polylines: 4 + 3 of the skirt, the edges of column 1,
// column NC, row 1 and row NR, the five of the framing rectangle.
void check_box(const std::vector<Move>& m, std::size_t first, int nc, int nr) {
    // For 12 x 10 cells the box is 7 + 2 * 22 = 51 moves, and with the rectangle 56 follow the
    // polylines. The exact count is asserted first, since the code below indexes by it.
    const std::size_t box = 7 + 2 * static_cast<std::size_t>(nc + nr);
    ASSERT_EQ(m.size(), first + box + 5);
    const std::vector<int> skirt = codes_of({m.begin() + static_cast<std::ptrdiff_t>(first), m.end()}, 7);
    EXPECT_EQ(skirt, (std::vector<int>{3, 1, 2, 2, 3, 1, 2}));
    double xmin = 1e30, xmax = -1e30, ymin = 1e30, ymax = -1e30;
    // Pen-up moves count too, so points outside the window widen the rectangle. It stands off by 2
    // percent of the drawing's width and height on each side: 2 for a width of 100.
    for (std::size_t i = 0; i < first + box; ++i)
        xmin = std::min(xmin, m[i].x), xmax = std::max(xmax, m[i].x), ymin = std::min(ymin, m[i].y),
        ymax = std::max(ymax, m[i].y);
    const double w = (xmax - xmin) * 0.02, h = (ymax - ymin) * 0.02;
    const Move* r = &m[first + box];
    const Move want[] = {{3, xmin - w, ymin - h}, {1, xmin - w, ymax + h}, {2, xmax + w, ymax + h},
                         {2, xmax + w, ymin - h}, {2, xmin - w, ymin - h}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r[i].code, want[i].code) << i;
        EXPECT_NEAR(r[i].x, want[i].x, 1e-4 * (xmax - xmin)) << i;
        EXPECT_NEAR(r[i].y, want[i].y, 1e-4 * (ymax - ymin)) << i;
    }
}

TEST_F(DrapevuRun, RingsAgainstGoldenFileAndFromAMap) {
    support::BoxRecorder boxes;
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(boxes.errors().empty());
    support::expect_golden("DRAPEVU.PLT", "drapevu", "DRAPEVU.PLT");
    support::expect_golden("DRAPEVU.SCL", "drapevu", "DRAPEVU.SCL");
    EXPECT_EQ(slurp("DRAPEVU.FLG"), " DRAPEVU.PLT\r\n");
    EXPECT_EQ(slurp("COPY.PLT"), slurp("DRAPEVU.PLT"));
    // Each polyline's elevation in the counter field.
    const std::vector<std::string> counters = boxes.counter_texts();
    EXPECT_EQ(counters, (std::vector<std::string>{" Process     150.00", " Process     130.00", " Process     110.00",
                                                  " Process     100.00"}));

    // Pen 1 and the corner record first, the end of the drawing and of the
    // file last.
    const std::vector<std::string> lines = support::read_lines("DRAPEVU.PLT");
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "6");
    EXPECT_EQ(lines[1], "1");
    EXPECT_EQ(lines[2], "39");
    EXPECT_EQ(lines[lines.size() - 2], "40");
    EXPECT_EQ(lines.back(), "9");
    const std::vector<Move> m = read_moves("DRAPEVU.PLT");
    // drawn is 100 here, four rings of 25 points, so moves 75 to 99 are the widest ring. Its first
    // move has code 3 in any case; a count of exactly 1 would mean that the ring never left the
    // window.
    const std::size_t drawn = check_lines(m, lines_);
    // The widest ring leaves the window through row 1 and row NR.
    EXPECT_NE(std::count_if(m.begin() + 75, m.begin() + 100, [](const Move& v) { return v.code == 3; }), 1);
    check_box(m, drawn, kCols, kRows);
    check_grid_points(m, drawn);

    plt2png::ScaleFile scl;
    std::string error;
    ASSERT_TRUE(plt2png::parse_scale(slurp("DRAPEVU.SCL"), scl, error)) << error;
    plt2png::Options opt;
    opt.dpi = 100;
    std::vector<plt2png::Image> pics;
    ASSERT_TRUE(plt2png::render(slurp("DRAPEVU.PLT"), plt2png::geometry(scl, opt), opt, pics, error)) << error;
    ASSERT_EQ(pics.size(), 1u);
    ASSERT_TRUE(plt2png::write_png("DRAPEVU.png", pics[0], error)) << error;
    if (const char* keep = std::getenv("STRATIVA_KEEP_PNG"))
        fs::copy_file("DRAPEVU.png", std::string(keep) + "/DRAPEVU.png", fs::copy_options::overwrite_existing);
    const std::string plot = slurp("DRAPEVU.PLT");

    // The same rings as the traces of a map: the same plot, no scratch
    // file left behind.
    fs::create_directory("maps");
    support::write_map_names("maps", {"Contours"});
    std::vector<support::MapTrace> traces;
    for (const Line& l : lines_) {
        std::vector<std::pair<double, double>> pts;
        for (const auto& [x, y] : l.local) pts.push_back(world(x, y));
        char label[16];
        std::snprintf(label, sizeof label, "%.1f", l.z);
        traces.push_back(support::trace(label, pts));
    }
    support::write_map("maps", 1, traces);
    // Without POLY.CNT the rings can come from the map alone. The map is asked for in capitals
    // although its name was written as Contours, and each trace's label carries the elevation,
    // such as "150.0".
    fs::remove("POLY.CNT");
    a_.DIGFILE = fortio::pad("@maps@CONTOURS", 512);
    std::vector<std::string> before;
    for (const auto& e : fs::directory_iterator(".")) before.push_back(e.path().filename().string());
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(slurp("DRAPEVU.PLT"), plot);
    std::vector<std::string> after;
    for (const auto& e : fs::directory_iterator(".")) after.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so both lists are sorted before they are
    // compared. The first run's outputs are already in before, so an added name is a leftover of
    // the second run.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
}

TEST_F(DrapevuRun, TurnedProjectWindowAndParallelProjection) {
    // 0 for vexag or eyedist leaves the value to be worked out from the window. The relative
    // azimuths 340, 200 and 120 fall in the corner bands 3, 2 and 1; band 0 is met by the azimuth
    // 30 of the golden run.
    struct Case {
        const char* what;
        float rotation;
        double z0;
        int iproj;
        float azim, vexag, eyedist;
        int ic1, ic2, ir1, ir2;
    } const cases[] = {
        {"turned, azimuth 10 looks at 340", 30, 50, 2, 10, 0, 0, 3, 12, 2, 10},
        {"parallel, fixed exaggeration", 0, 0, 1, 200, 2, 0, 1, 12, 1, 10},
        {"eye distance given, window inside", 0, 20, 2, 120, 0, 400, 2, 11, 2, 9},
    };
    for (const Case& c : cases) {
        // make() resets a_ and writes the rings with the new rotation, so it has to come before
        // the answers are set.
        make(2, c.rotation, c.z0);
        a_.IPROJ = c.iproj, a_.AZIM = c.azim, a_.VEXAG = c.vexag, a_.EYEDIST = c.eyedist;
        a_.IC1 = c.ic1, a_.IC2 = c.ic2, a_.IR1 = c.ir1, a_.IR2 = c.ir2;
        ASSERT_EQ(run(), 0) << c.what;
        const std::vector<Move> m = read_moves("DRAPEVU.PLT");
        const std::size_t drawn = check_lines(m, lines_);
        check_box(m, drawn, c.ic2 - c.ic1 + 1, c.ir2 - c.ir1 + 1);
        check_grid_points(m, drawn);
    }
}

TEST_F(DrapevuRun, MissingCornerAndEdgeCellsLieAtTheBase) {
    // Seen from azimuth 30: P2, the corner nearest the eye, is (1, 1).
    surface([](int c, int r) { return (c <= 2 && r == 1) ? store::kMissing : hill(c, r); });
    ASSERT_EQ(run(), 0);
    const std::vector<Move> m = read_moves("DRAPEVU.PLT");
    const std::size_t first = check_lines(m, lines_);
    // The pointers below are not range-checked, so the count is asserted first. row1 starts after
    // the 7 skirt moves and two column edges of 10 moves: 7 + 20 = 27 past first.
    ASSERT_EQ(m.size(), first + 7 + 2 * (kCols + kRows) + 5);
    const Move* skirt = &m[first];
    const Move* row1 = skirt + 7 + 2 * kRows;
    // P2's skirt edge has no length; the row-1 edge starts at P2's base
    // and its second cell, also without value, lies at the base too.
    EXPECT_EQ(skirt[2].x, skirt[3].x);
    EXPECT_EQ(skirt[2].y, skirt[3].y);
    EXPECT_EQ(row1[0].x, skirt[2].x);
    EXPECT_EQ(row1[0].y, skirt[2].y);
    const Oracle o = oracle();
    double xp = 0, yp = 0, depth = 0;
    o.project(1.5 * kBlock - o.cx, 0.5 * kBlock - o.cy, o.zbase, xp, yp, depth);
    EXPECT_NEAR(row1[1].x, xp, 1e-3 * std::abs(xp) + 1e-3);
    EXPECT_NEAR(row1[1].y, yp, 1e-3 * std::abs(yp) + 1e-3);
    check_grid_points(m, first);
}

TEST_F(DrapevuRun, PolylineFilesThatEndEarlyOrHoldOddLines) {
    auto pt = [this](double x, double y) {
        const auto [e, n] = world(x, y);
        return std::to_string(e) + " " + std::to_string(n) + "\n";
    };
    // A polyline longer than any fixed table: 6,000 points on a small ring.
    std::string long_line = "140.0 0 0 6000\n";
    std::vector<int> long_codes = {3, 1};
    // Steps of 0.001 radian over 6,000 points make 6 radians, just short of a full turn, and the
    // ring stays within the window. The expected pens are 3, 1 and then 5,998 times 2.
    for (int i = 0; i < 6000; ++i) long_line += pt(60 + 10 * std::cos(i * 0.001), 50 + 10 * std::sin(i * 0.001));
    long_codes.insert(long_codes.end(), 5998, 2);
    // A polyline whose points run out, or that holds an unreadable point, is dropped whole: where
    // 5 points are announced and 2 are there, those 2 give no move. After an unreadable point the
    // polyline at 130 is not read either. A count of 0 adds no move, and the next polyline is read
    // as usual.
    struct Case {
        const char* what;
        int itype;
        std::string file;
        std::vector<int> codes;  // of the polyline moves
    } const cases[] = {
        {"6,000 points", 2, long_line, long_codes},
        {"last polyline cut short", 2,
         "110.0 0 0 3\n" + pt(20, 20) + pt(30, 20) + pt(40, 30) + "120.0 0 0 5\n" + pt(20, 20) + pt(30, 30),
         {3, 1, 2}},
        {"a count of 0, then one point", 2, "110.0 0 0 0\n120.0 0 0 1\n" + pt(30, 30), {3}},
        {"an unreadable point ends the reading", 2,
         "110.0 0 0 2\n" + pt(20, 20) + pt(30, 30) + "120.0 0 0 2\n" + pt(20, 20) + "abc def\n" + "130.0 0 0 1\n" +
             pt(30, 30),
         {3, 1}},
        {"on the first cell centre, then just outside it", 2,
         "110.0 0 0 4\n" + pt(20, 20) + pt(5, 20) + pt(4.99, 20) + pt(20, 30), {3, 1, 3, 1}},
        {"wholly outside", 2, "110.0 0 0 3\n" + pt(-50, -50) + pt(-40, 200) + pt(300, -60), {3, 3, 3}},
        {"rock polygon drawn open", 3, "110.0 0 0 4\n" + pt(20, 20) + pt(80, 20) + pt(80, 70) + pt(20, 70),
         {3, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        make(c.itype);
        if (c.itype == 3) support::write_model("R200", kCols, kRows, 3, [](int c, int r, int l) {
            return hill(c, r) + static_cast<float>(l);
        });
        height_ = c.itype == 3 ? std::function<float(int, int)>([](int col, int r) { return hill(col, r) + 1; })
                               : std::function<float(int, int)>(hill);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the run starts.
        std::ofstream(c.itype == 3 ? "POLY.RKP" : "POLY.CNT") << c.file;
        support::BoxRecorder boxes;
        ASSERT_EQ(run(), 0) << c.what;
        EXPECT_TRUE(boxes.errors().empty()) << c.what;
        EXPECT_EQ(slurp("DRAPEVU.FLG"), " DRAPEVU.PLT\r\n") << c.what;
        const std::vector<Move> m = read_moves("DRAPEVU.PLT");
        EXPECT_EQ(codes_of(m, c.codes.size()), c.codes) << c.what;
        ASSERT_EQ(m.size(), c.codes.size() + 7 + 2 * (kCols + kRows) + 5) << c.what;
        if (c.itype == 3) {
            EXPECT_NE(m[3].x, m[0].x) << c.what;
        }
        // Every point, outside the window too, widens the rectangle.
        check_box(m, c.codes.size(), kCols, kRows);
    }
}

TEST_F(DrapevuRun, PitDesignProjectDrawsOverThePitSurface) {
    // Air on level 3, column 4 mined on level 2, rock below: column 4 lies
    // at the floor of level 2, the others keep the topography.
    make(6);
    support::write_model("R200", kCols, kRows, 3,
                         [](int c, int, int l) { return l == 3 ? 0.0f : (l == 2 && c == 4) ? -1.0f : 1.0f; });
    fs::rename("POLY.CNT", "POLY.PIT");
    // Levels are 10 high from elevation 0, so the floor of level 2 is at 10. T200 still holds the
    // hill in column 4, so a plot that took its heights from there would fail the check.
    height_ = [](int c, int r) { return c == 4 ? 10.0f : hill(c, r); };
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(slurp("DRAPEVU.FLG"), " DRAPEVU.PLT\r\n");
    const std::vector<Move> m = read_moves("DRAPEVU.PLT");
    const std::size_t drawn = check_lines(m, lines_);
    check_box(m, drawn, kCols, kRows);
    check_grid_points(m, drawn);
}

TEST_F(DrapevuRun, RefusedRuns) {
    // Wraps a change of the answers into a case: applied to a_, then written to disk, since
    // run_as_is() does not write it. f is captured by copy because the returned function outlives
    // this call.
    auto answers = [](std::function<void(drapevu::Answers&)> f) {
        return [f](DrapevuRun& t) {
            f(t.a_);
            t.write_answers();
        };
    };
    const std::string type = "ERROR: Itype must be Surface, Rock, or KVR";
    // The box shows the name padded to 15; the recorder cuts trailing blanks.
    const std::string size = "ERROR: Answerfile size error DRAPEVU.ANS";
    // messages lists the expected boxes in full. For the missing map the text is cut at 64
    // characters: the fixed words take 23, which leaves 41 for "@nowhere@" and 32 of the 70
    // letters M.
    struct Case {
        const char* what;
        std::function<void(DrapevuRun&)> change;
        std::vector<std::string> messages;  // empty: the file check's own box, then the grid message
        std::string status = "";            // the status text at the first box, when given
    } const cases[] = {
        {"grade project", [](DrapevuRun& t) { t.make(5); }, {type}},
        {"grade thickness project", [](DrapevuRun& t) { t.make(8); }, {type}},
        {"indicator project", [](DrapevuRun& t) { t.make(11); }, {type}},
        {"answer set missing", [](DrapevuRun&) { fs::remove("DRAPEVU.ANS"); },
         {"ERROR: Answerfile DRAPEVU.ANS does not exist"}},
        {"record length of another version",
         [](DrapevuRun& t) {
             frame::AnswerRecord r(drapevu::drapevu_answers());
             drapevu::encode_answers(t.a_, r);
             r.set_int("RES68", 600);
             support::write_answer_set("DRAPEVU.ANS", {r});
         },
         {size}},
        {"answer set shorter than its record", [](DrapevuRun&) { fs::resize_file("DRAPEVU.ANS", 300); },
         {"ERROR: Answer record 1 does not exist in DRAPEVU.ANS"}},
        {"pointer naming no record",
         [](DrapevuRun& t) {
             frame::AnswerRecord r(drapevu::drapevu_answers());
             drapevu::encode_answers(t.a_, r);
             support::write_answer_set("DRAPEVU.ANS", {r}, 3);
         },
         {"ERROR: Answer record 3 does not exist in DRAPEVU.ANS"}},
        {"window beyond the grid", answers([](drapevu::Answers& a) { a.IC2 = 13; }),
         {"ERROR: DRAPEVU.ANS: Columns 1 to 13 are not within 1 to 12"}},
        {"rows the wrong way", answers([](drapevu::Answers& a) { a.IR1 = 6, a.IR2 = 5; }),
         {"ERROR: DRAPEVU.ANS: The window is empty"}},
        {"polyline file missing", answers([](drapevu::Answers& a) { a.DIGFILE = fortio::pad("NONE.CNT", 512); }),
         {"Error Reading Data FileNONE.CNT"}},
        {"map missing",
         answers([](drapevu::Answers& a) { a.DIGFILE = fortio::pad("@nowhere@" + std::string(70, 'M'), 512); }),
         {("Error Reading Data File@nowhere@" + std::string(70, 'M')).substr(0, 64)}},
        {"default rock polygons missing", [](DrapevuRun& t) { t.make(3); }, {"Error Reading Data FilePOLY.RKP"}},
        {"default pit outlines missing", [](DrapevuRun& t) { t.make(6); }, {"Error Reading Data FilePOLY.PIT"}},
        {"grid missing", [](DrapevuRun&) { fs::remove("T200"); }, {}, "Reading Grid File"},
        {"rock level beyond the model",
         [](DrapevuRun& t) {
             // The level is meant to be the one thing wrong, so the polygon file and a model of 3
             // levels are supplied. make() comes first, because it starts a new folder and resets
             // a_, LEVEL included.
             t.make(3);
             fs::copy_file("POLY.CNT", "POLY.RKP");
             support::write_model("R200", kCols, kRows, 3, [](int, int, int) { return 1.0f; });
             t.a_.LEVEL = 4;
             t.write_answers();
         },
         {"ERROR: Could not read input grid file"}},
        {"title block missing", [](DrapevuRun&) { fs::remove("TITBLOCK.ANS"); },
         {"Plot Frame Answerfile does not exist"}, "Finding Average Elevation"},
    };
    for (const Case& c : cases) {
        make(2);
        c.change(*this);
        // Written after change(), which may call make() and so start a new folder without these
        // files.
        std::ofstream("DRAPEVU.PLT") << "old plot\r\n";
        std::ofstream("DRAPEVU.SCL") << "old scale\r\n";
        support::BoxRecorder boxes;
        support::StatusDialog seen;
        boxes.script().answer([&](platform::Dialog&) {
            seen = support::status_dialog();
            return 1;
        });
        EXPECT_EQ(run_as_is(), 1) << c.what;
        if (!c.messages.empty()) {
            EXPECT_EQ(boxes.errors(), c.messages) << c.what;
        } else {
            // The file check's own box, then the run's.
            ASSERT_EQ(boxes.errors().size(), 2u) << c.what;
            EXPECT_EQ(boxes.errors()[1], "ERROR: Could not read input grid file") << c.what;
        }
        if (!c.status.empty()) {
            EXPECT_EQ(seen.text, c.status) << c.what;
        }
        EXPECT_FALSE(fs::exists("DRAPEVU.FLG")) << c.what;
        // Every input is checked before the old plot goes.
        EXPECT_EQ(slurp("DRAPEVU.PLT"), "old plot\r\n") << c.what;
        EXPECT_EQ(slurp("DRAPEVU.SCL"), "old scale\r\n") << c.what;
    }
}

TEST_F(DrapevuRun, AbortBeforeTheFirstPolyline) {
    support::BoxRecorder boxes;
    support::StatusDialog seen;
    // The script is set before run() starts. The status text is taken inside the answer, so it
    // shows the stage at which the run asks: the digitized data is being read and no polyline is
    // drawn yet.
    boxes.script().press(2);
    boxes.script().answer([&](platform::Dialog&) {
        seen = support::status_dialog();
        return 6;
    });
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(seen.text, "Reading Digitized Data");
    EXPECT_TRUE(boxes.errors().empty());
    EXPECT_TRUE(read_moves("DRAPEVU.PLT").empty());
    // A plot left by an aborted run lacks the closing records 40 and 9, which the golden run finds
    // as its last two lines.
    for (const std::string& l : support::read_lines("DRAPEVU.PLT")) {
        EXPECT_NE(l, "40");
        EXPECT_NE(l, "9");
    }
    EXPECT_EQ(slurp("DRAPEVU.SCL"), "");
    EXPECT_FALSE(fs::exists("DRAPEVU.FLG"));
}

TEST_F(DrapevuRun, RunsWithoutATerminal) {
    std::ofstream("run.log") << "earlier run\r\n";
    // Starts the built program as a process of its own, so its arguments and exit status are
    // tested too. BO= names a log that already holds a line, and a run that completes must leave
    // it as it was.
    const auto r =
        support::run_process(support::bin("drapevu"), {"TF=NONE", "BO=run.log", "FL=F.FLG"}, folder_->path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp("F.FLG"), " DRAPEVU.PLT\r\n");
    EXPECT_EQ(slurp("run.log"), "earlier run\r\n");
    EXPECT_NE(slurp("DRAPEVU.SCL"), "");
}

}  // namespace
