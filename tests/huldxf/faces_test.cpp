// The faces of an output root: corners and their order, the face file, the
// DXF file as a strict DXF reader takes it, and roots that end early.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/record_layout.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "programs/huldxf/faces.hpp"
#include "face_files.hpp"
#include "support/box_recorder.hpp"
#include "support/file_limit.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

namespace {

using huldxf::Grid;
using huldxf::RootFiles;
using namespace huldxf_test;

const std::string kOre = fortio::pad("ORE", 32);

struct Face {
    int side, col, row, lev;
    bool high;
};

// The six faces of block (c, r, l), the boundary index of each side's
// plane on its own axis.
std::vector<Face> block_faces(int c, int r, int l) {
    return {{1, c - 1, r, l, true}, {1, c, r, l, false}, {2, c, r - 1, l, true},
            {2, c, r, l, false},    {3, c, r, l - 1, true}, {3, c, r, l, false}};
}

// One root written through: open, the faces, finish.
bool write_root(const Grid& g, const std::string& root, const std::string& layer, const std::vector<Face>& faces,
                bool face_file = true, bool dxf_file = true) {
    RootFiles files(g, face_file, dxf_file);
    if (!files.open(root, layer)) return false;
    for (const Face& f : faces)
        if (!files.GETFACE(f.side, f.col, f.row, f.lev, f.high)) return false;
    return files.finish();
}


TEST(HuldxfFaces, WorkedExampleGivesTheFaceRecordAndTheEntityLines) {
    support::ScratchDir dir;
    const Grid g{1000, 5000, 200, 0, 10, 10, 5};
    ASSERT_TRUE(write_root(g, "PIT", kOre, {{1, 2, 4, 3, true}}));
    EXPECT_EQ(folder_files(dir), (std::vector<std::string>{"PIT.DAT", "PIT.DXF"}));

    const auto recs = face_records("PIT.DAT");
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].x, (std::array<float, 4>{20, 20, 20, 20}));
    EXPECT_EQ(recs[0].y, (std::array<float, 4>{30, 30, 40, 40}));
    EXPECT_EQ(recs[0].z, (std::array<float, 4>{10, 15, 15, 10}));

    const std::vector<std::string> want = {
        "  0", "SECTION", "  2", "ENTITIES", "  0", "3DFACE", "  8", "ORE",
        " 10", "     1020.00000", " 20", "     5030.00000", " 30", "      210.00000",
        " 11", "     1020.00000", " 21", "     5030.00000", " 31", "      215.00000",
        " 12", "     1020.00000", " 22", "     5040.00000", " 32", "      215.00000",
        " 13", "     1020.00000", " 23", "     5040.00000", " 33", "      210.00000",
        "  0", "ENDSEC", "  0", "EOF"};
    EXPECT_EQ(crlf_lines(fortio::read_all_text("PIT.DXF")), want);
}

TEST(HuldxfFaces, CornerTableByIndexAndSize) {
    // Sizes that are not whole numbers: every product in 4 bytes, widened,
    // and the "+ size" sums in 8.
    const float dx = 0.1f, dy = 0.3f, dz = 2.5f;
    const double x0 = static_cast<double>(4.0f * dx), y0 = static_cast<double>(6.0f * dy);
    const double z0 = static_cast<double>(1.0f * dz), zl = static_cast<double>(2.0f * dz);
    const double x1 = x0 + static_cast<double>(dx), y1 = y0 + static_cast<double>(dy);
    struct Case {
        int side;
        bool high;
        huldxf::Corners want;
    };
    const double xs = static_cast<double>(5.0f * dx), ys = static_cast<double>(7.0f * dy);
    const std::vector<Case> cases = {
        {1, true, {{xs, xs, xs, xs}, {y0, y0, y1, y1}, {z0, zl, zl, z0}}},
        {1, false, {{xs, xs, xs, xs}, {y1, y1, y0, y0}, {z0, zl, zl, z0}}},
        {2, false, {{x0, x0, x1, x1}, {ys, ys, ys, ys}, {z0, zl, zl, z0}}},
        {2, true, {{x1, x1, x0, x0}, {ys, ys, ys, ys}, {z0, zl, zl, z0}}},
        {3, true, {{x0, x0, x1, x1}, {y0, y1, y1, y0}, {zl, zl, zl, zl}}},
        {3, false, {{x1, x1, x0, x0}, {y0, y1, y1, y0}, {zl, zl, zl, zl}}},
    };
    for (const Case& c : cases) {
        const huldxf::Corners got = huldxf::face_corners(c.side, 5, 7, 2, dx, dy, dz, c.high);
        EXPECT_EQ(got.XP, c.want.XP) << c.side << c.high;
        EXPECT_EQ(got.YP, c.want.YP) << c.side << c.high;
        EXPECT_EQ(got.ZP, c.want.ZP) << c.side << c.high;
    }
    // The model's edges: boundary index 0 lies on the plane 0.
    EXPECT_EQ(huldxf::face_corners(1, 0, 1, 1, 10, 10, 5, true).XP[0], 0.0);
    EXPECT_EQ(huldxf::face_corners(3, 1, 1, 0, 10, 10, 5, true).ZP[0], 0.0);
}

// Every face of one block points out of it: in the face file (each normal
// against the block's centre) and, read back by the strict reader, in a
// world rotated by 0 and by 30 degrees (the enclosed volume is the block's).
TEST(HuldxfFaces, SixFacesOfABlockPointOutwardInBothFiles) {
    REQUIRE_READER();
    for (float rotation : {0.0f, 30.0f}) {
        support::ScratchDir dir;
        const Grid g{1000, 5000, 200, rotation, 10, 8, 5};
        ASSERT_TRUE(write_root(g, "BLOCK", kOre, block_faces(3, 2, 4)));

        const auto recs = face_records("BLOCK.DAT");
        EXPECT_EQ(std::filesystem::file_size("BLOCK.DAT"), 12u + 56u * 6u);
        ASSERT_EQ(recs.size(), 6u);
        const double centre[3] = {25, 12, 17.5};
        for (const auto& r : recs) {
            const double a[3] = {r.x[1] - r.x[0], r.y[1] - r.y[0], r.z[1] - r.z[0]};
            const double b[3] = {r.x[2] - r.x[1], r.y[2] - r.y[1], r.z[2] - r.z[1]};
            const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            const double out[3] = {r.x[0] - centre[0], r.y[0] - centre[1], r.z[0] - centre[2]};
            EXPECT_GT(n[0] * out[0] + n[1] * out[1] + n[2] * out[2], 0.0) << "rotation " << rotation;
        }

        const Readback rb = read_back(dir, "BLOCK.DXF", g);
        ASSERT_EQ(rb.status, 0) << (rb.lines.empty() ? "" : rb.lines[0]);
        EXPECT_EQ(rb.lines.front(), "entities 6");
        EXPECT_NEAR(rb.volume, 10.0 * 8.0 * 5.0, 1e-2) << "rotation " << rotation;
        // With no rotation the world corners are the local ones plus the origin.
        if (rotation == 0.0f) {
            EXPECT_EQ(rb.lines[1], "face [ORE] 1020.0 5008.0 215.0 1020.0 5008.0 220.0 "
                                   "1020.0 5016.0 220.0 1020.0 5016.0 215.0");
        }
    }
}

TEST(HuldxfFaces, LayerLinesAndCoordinateFields) {
    EXPECT_EQ(huldxf::WRTRACEHD(std::string(32, ' ')), "0");
    EXPECT_EQ(huldxf::WRTRACEHD(fortio::pad("  ORE", 32)), "  ORE");
    EXPECT_EQ(huldxf::WRTRACEHD(fortio::pad("ORE PIT 3", 32)), "ORE PIT 3");

    struct Case {
        double v;
        std::string want;
    };
    const std::vector<Case> cases = {
        {1020, "     1020.00000"},
        {0.015625, "        0.01563"},  // an exact tie rounds away from zero
        {-0.015625, "       -0.01563"},
        {999999999.99999, "999999999.99999"},
        {-99999999.99999, "-99999999.99999"},
        // Too wide for 15 columns: as many as the value needs.
        {999999999.999996, "1000000000.00000"},
        {2e9, "2000000000.00000"},
        {-1e8, "-100000000.00000"},
    };
    for (const Case& c : cases) {
        std::string out = "x";
        huldxf::append_coordinate(out, c.v);
        EXPECT_EQ(out, "x" + c.want) << c.v;
    }
    // The same digits as the suite's F15.5 wherever that fits, over values
    // of every size, with exact ties (multiples of 1/64) and the doubles
    // nearest to a decimal half and next to it among them.
    std::mt19937_64 gen(5);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-8, 10);
    for (int k = 0; k < 200000; ++k) {
        double v = mantissa(gen) * std::pow(10.0, exponent(gen));
        if (k % 4 == 0) v = std::round(v * 64.0) / 64.0;
        if (k % 4 >= 2) v = (std::floor(v * 1e5) + 0.5) / 1e5;
        if (k % 4 == 3) v = std::nextafter(v, k % 8 == 3 ? 0.0 : 2 * v);
        std::string want = fortio::fmt_f(v, 15, 5);
        if (want[0] == '*') want = fortio::fmt_f(v, 0, 5);
        std::string got;
        huldxf::append_coordinate(got, v);
        ASSERT_EQ(got, want) << std::hexfloat << v;
    }
}

TEST(HuldxfFaces, StrictReaderTakesLayersWideValuesAndEmptyDrawingsButNotACutFile) {
    REQUIRE_READER();
    support::ScratchDir dir;
    const Grid far{2e9, -1e8, 0, 0, 10, 10, 5};
    ASSERT_TRUE(write_root(far, "FAR", std::string(32, ' '), {{1, 2, 4, 3, true}}));
    ASSERT_TRUE(write_root(Grid{}, "LAYER", fortio::pad("  ORE", 32), {{3, 1, 1, 1, false}}));
    ASSERT_TRUE(write_root(Grid{}, "EMPTY", kOre, {}));

    const std::vector<std::string> far_lines = crlf_lines(fortio::read_all_text("FAR.DXF"));
    ASSERT_EQ(far_lines.size(), 36u);
    EXPECT_EQ(far_lines[7], "0");
    EXPECT_EQ(far_lines[9], "2000000020.00000");
    EXPECT_EQ(far_lines[11], "-99999970.00000");
    Readback rb = read_back(dir, "FAR.DXF");
    ASSERT_EQ(rb.status, 0) << (rb.lines.empty() ? "" : rb.lines[0]);
    EXPECT_EQ(rb.lines[1].substr(0, 37), "face [0] 2000000020.0 -99999970.0 10.");

    rb = read_back(dir, "LAYER.DXF");
    ASSERT_EQ(rb.status, 0);
    EXPECT_EQ(rb.lines[1].substr(0, 12), "face [  ORE]");

    EXPECT_EQ(crlf_lines(fortio::read_all_text("EMPTY.DXF")),
              (std::vector<std::string>{"  0", "SECTION", "  2", "ENTITIES", "  0", "ENDSEC", "  0", "EOF"}));
    EXPECT_EQ(std::filesystem::file_size("EMPTY.DAT"), 12u);
    rb = read_back(dir, "EMPTY.DXF");
    EXPECT_EQ(rb.status, 0);
    EXPECT_EQ(rb.lines, (std::vector<std::string>{"entities 0", "volume 0.0"}));

    // The drawing without its tail, as a root cut short would leave it.
    std::string text = fortio::read_all_text("LAYER.DXF");
    text.resize(text.size() - std::string("  0\r\nENDSEC\r\n  0\r\nEOF\r\n").size());
    std::FILE* f = std::fopen("CUT.DXF", "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    rb = read_back(dir, "CUT.DXF");
    EXPECT_EQ(rb.status, 1);
    ASSERT_FALSE(rb.lines.empty());
    EXPECT_EQ(rb.lines[0].substr(0, 8), "refused:");
}

TEST(HuldxfFaces, SwitchesAndRootNames) {
    support::ScratchDir dir;
    // Both off: nothing opened or written, the faces still counted.
    {
        RootFiles files(Grid{}, false, false);
        ASSERT_TRUE(files.open("PIT", kOre));
        EXPECT_TRUE(files.GETFACE(1, 0, 1, 1, true));
        EXPECT_TRUE(files.finish());
        EXPECT_EQ(files.faces(), 1);
    }
    EXPECT_TRUE(folder_files(dir).empty());
    // Each file alone, and a blank root.
    ASSERT_TRUE(write_root(Grid{}, "ONLYDAT", kOre, {{1, 0, 1, 1, true}}, true, false));
    ASSERT_TRUE(write_root(Grid{}, "ONLYDXF", kOre, {{1, 0, 1, 1, true}}, false, true));
    ASSERT_TRUE(write_root(Grid{}, std::string(128, ' '), kOre, {}));
    EXPECT_EQ(folder_files(dir), (std::vector<std::string>{".DAT", ".DXF", "ONLYDAT.DAT", "ONLYDXF.DXF"}));
    EXPECT_EQ(huldxf::dxf_file_name(fortio::pad("PIT", 128)), fortio::pad("PIT.DXF", 132));
}

// Older files of the root as an earlier run left them.
void write_older(const std::string& root) {
    for (const char* ext : {".DAT", ".DXF"}) {
        std::FILE* f = std::fopen((root + ext).c_str(), "wb");
        std::fputs("older drawing of the root\r\n", f);
        std::fclose(f);
    }
}
void expect_older(const support::ScratchDir& dir, const std::string& root, const std::string& why) {
    EXPECT_EQ(fortio::read_all_text(root + ".DAT"), "older drawing of the root\r\n") << why;
    EXPECT_EQ(fortio::read_all_text(root + ".DXF"), "older drawing of the root\r\n") << why;
    EXPECT_EQ(folder_files(dir), (std::vector<std::string>{root + ".DAT", root + ".DXF"})) << why << ": work files";
}

TEST(HuldxfFaces, RootEndingEarlyLeavesOlderFilesAsTheyWere) {
    support::ScratchDir dir;
    write_older("PIT");
    {
        RootFiles files(Grid{}, true, true);
        ASSERT_TRUE(files.open("PIT", kOre));
        for (const Face& f : block_faces(2, 2, 2)) ASSERT_TRUE(files.GETFACE(f.side, f.col, f.row, f.lev, f.high));
        files.abandon();  // a later step of the root failed
        EXPECT_FALSE(files.GETFACE(1, 0, 1, 1, true));
        EXPECT_FALSE(files.finish());
    }
    expect_older(dir, "PIT", "abandoned");
    {
        RootFiles files(Grid{}, true, true);
        ASSERT_TRUE(files.open("PIT", kOre));
        ASSERT_TRUE(files.GETFACE(1, 0, 1, 1, true));
    }  // gone without finishing
    expect_older(dir, "PIT", "not finished");
}

TEST(HuldxfFaces, FullDiskEndsTheRootWithTheMessageForThatFile) {
    struct Case {
        bool face, dxf;
        bool interactive;
        std::string file;
    };
    const std::vector<Case> cases = {
        {true, true, false, "PIT.DXF"},
        {true, false, false, "PIT.DAT"},
        {false, true, true, "PIT.DXF"},
    };
    for (const Case& c : cases) {
        support::ScratchDir dir;
        support::BoxRecorder boxes;
        write_older("PIT");
        frame::run().interactive = c.interactive;
        fortio::channels().open_text(1001, dir.file("run.log"), fortio::Status::Replace);
        bool ended = false;
        {
            support::FileSizeLimit limit(4000);
            RootFiles files(Grid{}, c.face, c.dxf);
            ASSERT_TRUE(files.open("PIT", kOre));
            for (int k = 1; k <= 3000 && !ended; ++k) ended = !files.GETFACE(3, 1 + k % 50, 1 + k / 50, 1, true);
            if (!ended) ended = !files.finish();
        }
        fortio::channels().close(1001);
        frame::run().interactive = true;
        EXPECT_TRUE(ended) << c.file;
        const std::string message = "ERROR: Cannot open File " + fortio::pad(c.file, 132) + " for write.";
        if (c.interactive) {
            EXPECT_EQ(boxes.errors(), std::vector<std::string>{message});
        } else {
            EXPECT_TRUE(boxes.errors().empty());
            EXPECT_EQ(crlf_lines(fortio::read_all_text(dir.file("run.log"))), std::vector<std::string>{" " + message});
        }
        std::filesystem::remove(dir.file("run.log"));
        expect_older(dir, "PIT", c.file);
    }
}

TEST(HuldxfFaces, FilesThatCannotBeOpenedOrReplaced) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    // No such folder: the root ends at the face file.
    EXPECT_FALSE(write_root(Grid{}, "NOFOLDER/PIT", kOre, {}));
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Cannot open File " +
                                                       fortio::pad("NOFOLDER/PIT.DAT", 132) + " for write."});
    boxes.clear();
    // An older DXF that cannot be removed (a folder of that name): DELOLD's
    // message, and no work file stays.
    std::filesystem::create_directory("PIT.DXF");
    EXPECT_FALSE(write_root(Grid{}, "PIT", kOre, {{1, 0, 1, 1, true}}, false, true));
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Cannot overwrite File PIT.DXF"});
    EXPECT_EQ(folder_files(dir), std::vector<std::string>{"PIT.DXF"});
    EXPECT_TRUE(std::filesystem::is_directory("PIT.DXF"));
}

}  // namespace
