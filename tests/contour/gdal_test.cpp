// The traced side crossings against an independent contouring of the same
// grids: GDAL's gdal_contour (Debian's gdal-bin), the grid handed over as an
// ESRI ASCII grid with its nodes at the file's cell centres and the lines
// read back as WKT from CSV. Only crossings of cell sides are compared: our
// half-diagonal points have no counterpart there, and the peer carries each
// line on to the raster's edge, half a cell beyond the outer nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "contour/trace.hpp"
#include "fortio/files.hpp"
#include "platform/process.hpp"
#include "support/contour_grid_builder.hpp"
#include "support/scratch_dir.hpp"

namespace {

constexpr double kCell = 2.5;
constexpr double kTolerance = 1e-5 * kCell;

// A crossed cell side: its lower or left node and its direction, with the
// crossing's plan position along it.
using Side = std::tuple<int, int, char>;
using Crossings = std::map<float, std::map<Side, double>>;  // by level

class SideSink : public contour::PointSink {
public:
    Crossings got;
    void point(int i, int j, float col_width, float row_height, float x, float y, int& pen, float level,
               int&) override {
        pen = pen == 3 ? 1 : 2;
        const double X = (i - 1 + x + 0.5f) * col_width, Y = (j - 1 + y + 0.5f) * row_height;
        if (x == 0 || x == 1) got[level][{i + static_cast<int>(x), j, '|'}] = Y;
        else if (y == 0 || y == 1) got[level][{i, j + static_cast<int>(y), '-'}] = X;
    }
};

// The points of the peer's lines that lie on the node grid's cell sides.
Crossings read_peer(const std::string& csv, int ncol, int nrow, int& off_side) {
    Crossings out;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);  // WKT,ID,elev
    while (std::getline(in, line)) {
        const auto open = line.find('('), close = line.find(')');
        if (open == std::string::npos || close == std::string::npos) {
            ADD_FAILURE() << "not a line: " << line;
            continue;
        }
        const float level = std::strtof(line.c_str() + line.rfind(',') + 1, nullptr);
        std::istringstream pts(line.substr(open + 1, close - open - 1));
        std::string pt;
        while (std::getline(pts, pt, ',')) {
            double X = 0, Y = 0;
            std::istringstream(pt) >> X >> Y;
            const double u = X / kCell + 0.5, v = Y / kCell + 0.5;  // in node numbers
            const double ru = std::round(u), rv = std::round(v);
            if (u < 1 - 1e-9 || u > ncol + 1e-9 || v < 1 - 1e-9 || v > nrow + 1e-9) continue;  // beyond the nodes
            if (std::fabs(u - ru) * kCell <= kTolerance)
                out[level][{static_cast<int>(ru), static_cast<int>(std::floor(v)), '|'}] = Y;
            else if (std::fabs(v - rv) * kCell <= kTolerance)
                out[level][{static_cast<int>(std::floor(u)), static_cast<int>(rv), '-'}] = X;
            else
                ++off_side;
        }
    }
    return out;
}

TEST(GdalContour, SideCrossingsAgreeOnRandomGrids) {
    const std::string gdal_contour = platform::find_program("gdal_contour");
    if (gdal_contour.empty()) GTEST_SKIP() << "gdal_contour (gdal-bin) is not installed";
    support::ScratchDir dir;
    const struct {
        unsigned seed;
        int ncol, nrow;
        std::vector<std::string> args;
        std::vector<float> levels;
    } cases[] = {
        {3, 40, 30, {"-i", "9.5"}, {9.5f, 19, 28.5f, 38, 47.5f, 57, 66.5f, 76, 85.5f, 95}},
        {8, 37, 31, {"-fl", "2.75", "11.25", "23.5", "31", "44.25", "50.5", "63.75", "70", "88.25", "97.5"},
         {2.75f, 11.25f, 23.5f, 31, 44.25f, 50.5f, 63.75f, 70, 88.25f, 97.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        // No value within 0.001 of a multiple of 0.25, so none equals a level.
        contour::Grid g = support::random_contour_grid(c.ncol, c.nrow, c.seed, 0.1f, 99.9f, 0.25f, 1e-3f);
        support::write_aaigrid("grid.asc", g, kCell);
        std::vector<std::string> argv{gdal_contour, "-q", "-f", "CSV", "-lco", "GEOMETRY=AS_WKT", "-a", "elev"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        argv.insert(argv.end(), {"grid.asc", "lines.csv"});
        std::filesystem::remove("lines.csv");
        const auto r = platform::run_child(argv);
        ASSERT_TRUE(r.started && r.status == 0);
        const auto bytes = fortio::read_all_bytes("lines.csv");
        int off_side = 0;
        const Crossings peer =
            read_peer(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), c.ncol, c.nrow, off_side);
        EXPECT_EQ(off_side, 0) << "peer points inside cells";

        SideSink sink;
        for (const float level : c.levels)
            ASSERT_EQ(contour::contour_level(contour::kPlotFollower, g, level, static_cast<float>(kCell),
                                             static_cast<float>(kCell), sink)
                          .kind,
                      contour::LevelEnd::Done);
        ASSERT_EQ(peer.size(), c.levels.size());
        for (const float level : c.levels) {
            SCOPED_TRACE("level " + std::to_string(level));
            const auto ours = sink.got.find(level);
            const auto theirs = peer.find(level);
            ASSERT_TRUE(ours != sink.got.end() && theirs != peer.end());
            EXPECT_GT(ours->second.size(), 20u);
            EXPECT_EQ(ours->second.size(), theirs->second.size());
            int differ = 0;
            for (const auto& [side, at] : ours->second) {
                const auto it = theirs->second.find(side);
                if (it == theirs->second.end() || std::fabs(it->second - at) > kTolerance) {
                    if (++differ <= 5)
                        ADD_FAILURE() << "side " << std::get<0>(side) << "," << std::get<1>(side) << std::get<2>(side)
                                      << ": ours " << at << ", peer "
                                      << (it == theirs->second.end() ? std::string("none") : std::to_string(it->second));
                }
            }
            EXPECT_EQ(differ, 0);
        }
    }
}

}  // namespace
