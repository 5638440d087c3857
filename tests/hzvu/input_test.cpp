// The mesh's grid input and pens: the grid chosen by the project type (the
// pit surface of a pit-design project with its window moved to the corner),
// and the value classes of the pens.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "projection/grid_input.hpp"
#include "programs/hzvu/mesh_input.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "support/box_recorder.hpp"
#include "support/defs_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace {

using hzvu::GridChoice;

constexpr std::size_t kCells = static_cast<std::size_t>(store::kRowWidth) * store::kRowWidth;

float at(const std::vector<float>& grid, int c, int r) {
    return grid[static_cast<std::size_t>(r - 1) * store::kRowWidth + static_cast<std::size_t>(c - 1)];
}

TEST(HzvuPens, ClassesOfTheInterval) {
    struct Case {
        float value;
        int pen;
    } const cases[] = {{0, 21},  {9.99f, 21}, {10, 22}, {19.9f, 22}, {20, 23}, {30, 24}, {40, 25},
                       {50, 26}, {60, 27},    {69, 27}, {70, 21},    {80, 22}, {-5, 21}, {-75, 21}};
    for (const Case& c : cases) EXPECT_EQ(hzvu::ICOLOR(c.value, 10), c.pen) << c.value;

    // Pens of a window: missing nodes 0; without an interval one pen.
    std::vector<float> grid(kCells, 0.0f);
    std::vector<std::int16_t> pens(kCells, -1);
    grid[0] = 15, grid[1] = store::kMissing, grid[store::kRowWidth] = 65;
    struct Window {
        float interval;
        std::int16_t first, missing, second_row;
    } const windows[] = {{10, 22, 0, 27}, {0, 1, 0, 1}, {-3, 1, 0, 1}};
    for (const Window& w : windows) {
        hzvu::SETPEN(grid, pens, 2, 2, w.interval);
        EXPECT_EQ(pens[0], w.first) << w.interval;
        EXPECT_EQ(pens[1], w.missing) << w.interval;
        EXPECT_EQ(pens[store::kRowWidth], w.second_row) << w.interval;
        EXPECT_EQ(pens[2], -1) << "outside the window";
    }
}

// A pit-design project: the pit surface read through the rock model, then
// the window from column 3 and row 2 moved to the corner; (3, 2) is a
// column mined on levels 6 and 5 of a row whose level 4 is all rock.
TEST(HzvuGridInput, PitSurfaceOfAWindow) {
    store::Project p = support::grid_project(4, 3, 6, 10, 10, 10);
    p.ITYPE = 6;
    support::ProjectFolder folder(p);
    support::write_surface("T200", 4, 3, [](int c, int) { return 100.0f + static_cast<float>(c); });
    support::write_model("R200", 4, 3, 6,
                         [](int c, int r, int l) { return c == 3 && r == 2 && l >= 5 ? -1.0f : 1.0f; });
    std::vector<float> grid(kCells, 0.0f);
    ASSERT_TRUE(hzvu::RGRID_HZVU(3, grid, GridChoice{3, 4, 2, 3}, store::project()));
    EXPECT_EQ(at(grid, 1, 1), 40.0f);
    EXPECT_EQ(at(grid, 2, 1), 104.0f);
    EXPECT_EQ(at(grid, 1, 2), 103.0f);
    EXPECT_EQ(at(grid, 2, 2), 104.0f);
    EXPECT_FALSE(fortio::channels().is_open(projection::kPitTopographyChannel));
    fortio::channels().close_all();
}

// The grid of each kind of project: the level read shows in its values.
TEST(HzvuGridInput, FileOfEachProjectType) {
    struct Case {
        const char* what;
        int itype, seam_mode;
        GridChoice g;
        std::string file;
        int nlev;
    } const cases[] = {
        {"surface grid", 2, 0, {1, 3, 1, 2, 1, 7, 1}, store::DBNAME(2, 2, 7, 0), 1},
        {"surface kind 2", 2, 0, {1, 3, 1, 2, 2, 7, 1}, store::DBNAME(7, 2, 7, 0), 1},
        {"surface kind 3", 2, 0, {1, 3, 1, 2, 3, 7, 1}, store::DBNAME(12, 2, 0, 7), 1},
        {"surface kind 4", 2, 0, {1, 3, 1, 2, 4, 7, 1}, store::DBNAME(13, 2, 0, 7), 1},
        {"rock model", 3, 0, {1, 3, 1, 2, 1, 0, 2}, store::DBNAME(3, 2, 0, 0), 3},
        {"grade model", 5, 0, {1, 3, 1, 2, 4, 2, 3}, store::DBNAME(5, 4, 2, 0), 3},
        // Seam 2 of the hierarchy has the code 12.
        {"seam grade grid", 5, 1, {1, 3, 1, 2, 3, 2, 2}, store::DBNAME(15, 3, 2, 12), 1},
    };
    for (const Case& c : cases) {
        store::Project p = support::grid_project(3, 2, 3);
        p.ITYPE = c.itype;
        p.seam_mode = c.seam_mode;
        support::ProjectFolder folder(p);
        support::write_defs("SEAMDEF.ANS", std::vector{support::seam_hierarchy({{11, 1, "UPPER"}, {12, 1, "LOWER"}})});
        support::write_model(c.file, 3, 2, c.nlev, [](int col, int row, int lev) {
            return static_cast<float>(col + 10 * row + 100 * lev);
        });
        // A decoy: the seam grid of the other seam.
        support::write_constant(store::DBNAME(15, 3, 2, 11), 3, 2, 1, -1);
        std::vector<float> grid(kCells, 0.0f);
        support::BoxRecorder boxes;
        ASSERT_TRUE(hzvu::RGRID_HZVU(3, grid, c.g, store::project())) << c.what;
        const float level = static_cast<float>(c.nlev == 1 ? 1 : c.g.LEVEL);
        EXPECT_EQ(at(grid, 3, 2), 23.0f + 100.0f * level) << c.what;
        EXPECT_TRUE(boxes.errors().empty()) << c.what;
        fortio::channels().close_all();
    }
}

TEST(HzvuGridInput, RefusedGrids) {
    struct Case {
        const char* what;
        int itype, seam_mode;
        GridChoice g;
        std::string message;  // empty: the file check's own box
    } const cases[] = {
        {"project type 1", 1, 0, {1, 3, 1, 2, 1, 0, 1}, "ERROR reading input grid"},
        {"project type 4", 4, 0, {1, 3, 1, 2, 1, 0, 1}, "ERROR reading input grid"},
        {"surface kind 0", 2, 0, {1, 3, 1, 2, 0, 0, 1}, "ERROR reading input grid"},
        {"surface kind 5", 2, 0, {1, 3, 1, 2, 5, 0, 1}, "ERROR reading input grid"},
        {"seam number 0", 5, 1, {1, 3, 1, 2, 1, 1, 0}, "ERROR: Seam number 0 of HZVU.ANS is not within 1 to 100"},
        {"seam number 101", 5, 1, {1, 3, 1, 2, 1, 1, 101},
         "ERROR: Seam number 101 of HZVU.ANS is not within 1 to 100"},
        {"missing grid", 2, 0, {1, 3, 1, 2, 1, 9, 1}, ""},
        {"missing rock model of a pit design", 6, 0, {1, 3, 1, 2, 1, 0, 1}, ""},
    };
    for (const Case& c : cases) {
        store::Project p = support::grid_project(3, 2, 3);
        p.ITYPE = c.itype;
        p.seam_mode = c.seam_mode;
        support::ProjectFolder folder(p);
        support::write_defs("SEAMDEF.ANS", std::vector{support::seam_hierarchy({{11, 1, "UPPER"}})});
        support::write_surface("T200", 3, 2, [](int, int) { return 1.0f; });
        std::vector<float> grid(kCells, 0.0f);
        support::BoxRecorder boxes;
        EXPECT_FALSE(hzvu::RGRID_HZVU(3, grid, c.g, store::project())) << c.what;
        ASSERT_EQ(boxes.errors().size(), 1u) << c.what;
        if (!c.message.empty()) {
            EXPECT_EQ(boxes.errors()[0], c.message) << c.what;
        }
        fortio::channels().close_all();
    }
}

}  // namespace
