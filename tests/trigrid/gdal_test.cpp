// The pass against an independent linear interpolation on a Delaunay
// triangulation: GDAL's gdal_grid (Debian's gdal-bin) over the same points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "platform/clock.hpp"
#include "platform/process.hpp"
#include "store/modelfile.hpp"
#include "support/box_recorder.hpp"
#include "support/model_builder.hpp"
#include "support/points2d_builder.hpp"
#include "support/scratch_dir.hpp"
#include "trigrid/exchange.hpp"

namespace {

// Scatters 20000 points over a field of 1000 by 640 and grids them twice, once with gdal_grid and
// once with TRIANGLE_DELGRD, then compares the two results cell by cell. The points go to GDAL as
// a CSV behind a VRT layer and to the pass as the direct-access file POINTS.TMP. Both grids must
// be missing in the same cells and otherwise agree within a relative tolerance. Without gdal_grid
// on the machine the test is skipped.
TEST(GdalGrid, TwentyThousandPointsGiveTheSameCoverageAndValues) {
    const std::string gdal_grid = platform::find_program("gdal_grid");
    if (gdal_grid.empty()) GTEST_SKIP() << "gdal_grid (gdal-bin) is not installed";
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    platform::ScopedClock clock(std::make_unique<platform::FakeClock>());
    // 200 columns of 5 and 160 rows of 4 span 1000 by 640, the extent that -txe, -tye and -outsize
    // give GDAL below; change them together.
    const trigrid::Pass P{200, 160, 5.0f, 4.0f, 1, 200, 1, 160, 0, 0, 0, 0};

    // Coordinates in sixteenths: the node file's four decimals hold them
    // exactly, so both triangulate the same points.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> ux(0, 16 * 1000), uy(0, 16 * 640);
    std::vector<support::Point2d> pts;
    std::string csv = "x,y,v\n";
    char line[96];
    for (int i = 0; i < 20000; ++i) {
        const float x = static_cast<float>(ux(rng)) / 16.0f, y = static_cast<float>(uy(rng)) / 16.0f;
        const float v = 200.0f + 0.1f * x + 0.05f * y + 20.0f * std::sin(x / 90.0f) * std::cos(y / 70.0f);
        pts.push_back({x, y, v});
        // Nine significant digits bring any float back unchanged, so GDAL reads the value that
        // POINTS.TMP gets.
        std::snprintf(line, sizeof line, "%.9g,%.9g,%.9g\n", x, y, v);
        csv += line;
    }
    support::write_points2d("POINTS.TMP", pts);
    std::FILE* f = std::fopen("p.csv", "wb");
    std::fwrite(csv.data(), 1, csv.size(), f);
    std::fclose(f);
    f = std::fopen("p.vrt", "wb");
    std::fputs("<OGRVRTDataSource><OGRVRTLayer name=\"p\"><SrcDataSource>p.csv</SrcDataSource>"
               "<GeometryType>wkbPoint</GeometryType>"
               "<GeometryField encoding=\"PointFromColumns\" x=\"x\" y=\"y\" z=\"v\"/>"
               "</OGRVRTLayer></OGRVRTDataSource>\n",
               f);
    std::fclose(f);
    // With radius 0 GDAL takes no nearest neighbour outside the triangulation and writes the
    // nodata value, which has to equal kMissing for the comparison below. ENVI output is bare
    // pixels, hence exactly 200 * 160 * 4 = 128000 bytes.
    const auto r = platform::run_child({gdal_grid, "-q", "-a", "linear:radius=0:nodata=-999.99", "-txe", "0", "1000",
                                        "-tye", "0", "640", "-outsize", "200", "160", "-ot", "Float32", "-of",
                                        "ENVI", "-l", "p", "p.vrt", "gdal.bin"});
    ASSERT_TRUE(r.started && r.status == 0);
    const std::vector<std::byte> gdal = fortio::read_all_bytes("gdal.bin");
    ASSERT_EQ(gdal.size(), std::size_t{200 * 160 * 4});

    // Filled with kMissing first, so a cell the pass does not write reads as missing.
    support::write_constant("GRID", P.NCOL, P.NROW, 1, store::kMissing);
    auto& ch = fortio::channels();
    ch.open_direct(trigrid::kPointChannel, "POINTS.TMP", fortio::Status::Old, 12);
    ch.open_text(trigrid::kReportChannel, "DELGRD.PRN", fortio::Status::Replace);
    // One record is one row: 200 columns of 4 bytes make 800.
    ch.open_direct(trigrid::kGridChannel, "GRID", fortio::Status::Old, 800);
    int error = -1;
    trigrid::TRIANGLE_DELGRD(P, 0, error, {{DELTRI_TOOL, "QXPOINTS"}, 9999});
    ch.close_range(1, 1000);
    ASSERT_EQ(error, 0);
    const std::vector<float> ours = support::read_model("GRID", P.NCOL);

    int covered = 0, differ = 0;
    for (int row = 1; row <= 160; ++row)
        for (int col = 1; col <= 200; ++col) {
            // GDAL writes the north row first; record 1 is the south row.
            const float g = fortio::get_f32(gdal, static_cast<std::size_t>(((160 - row) * 200 + col - 1) * 4));
            const float o = ours[static_cast<std::size_t>((row - 1) * 200 + col - 1)];
            // A cell missing in just one grid differs. Elsewhere the tolerance grows with the
            // value: 0.025 at 250, never below 1e-4.
            if ((g == store::kMissing) != (o == store::kMissing) ||
                std::fabs(g - o) > 1e-4f * std::max(1.0f, std::fabs(g))) {
                if (++differ <= 10) ADD_FAILURE() << "cell " << col << "," << row << ": ours " << o << ", gdal " << g;
            }
            if (o != store::kMissing) ++covered;
        }
    EXPECT_EQ(differ, 0);
    // Of 32000 cells more than 30000 must hold a value, or two nearly empty grids would pass as
    // equal.
    EXPECT_GT(covered, 30000);
}

}  // namespace
