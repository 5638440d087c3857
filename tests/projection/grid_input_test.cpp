// The grid of a perspective drawing: the pit surface built from the
// topography and the rock model, and the drawn window moved to the corner.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "fortio/channels.hpp"
#include "projection/grid_input.hpp"
#include "store/modelfile.hpp"
#include "support/box_recorder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace {

using projection::EndOfFile;
using projection::PitSurface;

constexpr std::size_t kCells = static_cast<std::size_t>(store::kRowWidth) * store::kRowWidth;

float at(const std::vector<float>& grid, int c, int r) {
    return grid[static_cast<std::size_t>(r - 1) * store::kRowWidth + static_cast<std::size_t>(c - 1)];
}

// 4 columns, 3 rows, 6 levels of 10; the topography is 100 + column.
//   row 1: every block of the top level is rock: the topography stays;
//   row 2: column 2 mined on levels 6 and 5, the others air there, level
//          4 all rock: column 2 ends at the floor of level 5, 40;
//   row 3: column 1 air down to level 2, column 3 mined on levels 6 and 2:
//          the descent goes on to level 2, column 3 ends at 10.
float pit_rock(int c, int r, int l) {
    if (r == 2 && l >= 5) return c == 2 ? -1.0f : 0.0f;
    if (r == 3 && l >= 2) {
        if (c == 1) return 0.0f;
        if (c == 3 && (l == 6 || l == 2)) return -2.0f;
    }
    return 1.0f;
}

TEST(PitSurface, DescentThroughAirAndMinedBlocks) {
    support::ProjectFolder folder(support::grid_project(4, 3, 6, 10, 10, 10));
    support::write_surface("T200", 4, 3, [](int c, int) { return 100.0f + static_cast<float>(c); });
    support::write_model("R200", 4, 3, 6, pit_rock);
    std::vector<float> grid(kCells, 0.0f);
    ASSERT_EQ(projection::PIT_SURFACE(grid, 3, 4, 3, 6, 10, EndOfFile::Fails), PitSurface::Done);
    const float want[3][4] = {{101, 102, 103, 104}, {101, 40, 103, 104}, {101, 102, 10, 104}};
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c) EXPECT_EQ(at(grid, c, r), want[r - 1][c - 1]) << c << ", " << r;
    // The topography is closed again, the rock model stays open.
    EXPECT_FALSE(fortio::channels().is_open(projection::kPitTopographyChannel));
    EXPECT_TRUE(fortio::channels().is_open(3));
    fortio::channels().close_all();
}

TEST(PitSurface, RefusedFiles) {
    support::ProjectFolder folder(support::grid_project(4, 3, 6, 10, 10, 10));
    std::vector<float> grid(kCells, 0.0f);
    {
        support::BoxRecorder boxes;  // no topography
        EXPECT_EQ(projection::PIT_SURFACE(grid, 3, 4, 3, 6, 10, EndOfFile::Fails), PitSurface::CheckFailed);
        EXPECT_EQ(boxes.errors().size(), 1u);
    }
    fortio::channels().close_all();
    support::write_surface("T200", 4, 3, [](int, int) { return 1.0f; });
    support::write_model("R200", 4, 3, 5, pit_rock);  // a level short
    {
        support::BoxRecorder boxes;
        EXPECT_EQ(projection::PIT_SURFACE(grid, 3, 4, 3, 6, 10, EndOfFile::Fails), PitSurface::CheckFailed);
        EXPECT_EQ(boxes.errors().size(), 1u);
    }
    fortio::channels().close_all();
}

TEST(PitSurface, WindowMovesToTheCornerInPlace) {
    std::vector<float> grid(kCells, 0.0f);
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 6; ++c)
            grid[static_cast<std::size_t>(r - 1) * store::kRowWidth + static_cast<std::size_t>(c - 1)] =
                static_cast<float>(c + 10 * r);
    projection::move_window(grid, 1, 6, 1, 5, 6, 5);  // the whole grid stays
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 6; ++c) EXPECT_EQ(at(grid, c, r), static_cast<float>(c + 10 * r));
    // Overlapping source and target: every value comes from the original.
    projection::move_window(grid, 3, 6, 2, 5, 6, 5);
    EXPECT_EQ(at(grid, 1, 1), 23.0f);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c) EXPECT_EQ(at(grid, c, r), static_cast<float>(c + 2 + 10 * (r + 1)));
}

}  // namespace
