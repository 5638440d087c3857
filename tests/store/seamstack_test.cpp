/*
 * Tests of store::DBMAKE, which joins one grid file per seam into a single stack file with one
 * level per seam. A test sets up a project folder first, then writes the seam file and some of the
 * grids, calls DBMAKE on channel kUnit and reads the stack back from disk. DBMAKE leaves the stack
 * open on that channel, so the data must be flushed or the channel closed before the file is read
 * by name. The values of each grid carry a tag, which shows the file a level was taken from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "platform/stop.hpp"
#include "store/defs_layout.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "store/seamstack.hpp"
#include "support/box_recorder.hpp"
#include "support/defs_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace {

// The two sizes differ so that swapped rows and columns would misplace values. A level is 4 * 3 =
// 12 values, or 48 bytes.
constexpr int NCOL = 4, NROW = 3;
constexpr int kUnit = 40;
const char* const kStack = "KVR_Temporary_Elev.TMP";

// Mode 1 gives a seam project; with mode 0 DBMAKE ends the run.
store::Project seam_project(int mode = 1) {
    store::Project p = support::grid_project(NCOL, NROW, 5);
    p.seam_mode = mode;
    return p;
}

// The codes 10, 20, 30 differ from the positions 1, 2, 3, so a file name built from the wrong one
// of the two leads to another file.
void three_seams() {
    support::write_defs(
        store::defs::kSeamFile,
        std::vector{support::seam_hierarchy({{10, 0, "OVERBURDEN"}, {20, 1, "MAIN"}, {30, 1, "LOWER"}})});
}

// A grid whose values tell the file apart.
void grid(const std::string& name, float tag) {
    // With tag 100 the values run from 111 (column 1, row 1) to 134 (column 4, row 3).
    support::write_surface(name, NCOL, NROW, [tag](int c, int r) { return tag + 10.0f * r + c; });
}

// Level `lev` of the stack as written so far (file order).
std::vector<float> level(int lev) {
    fortio::channels().direct(kUnit).flush();
    auto all = support::read_model(kStack, NCOL);
    // Levels count from 1: level 2 is values 12 to 23. The level must already be in the file.
    auto first = all.begin() + (lev - 1) * NCOL * NROW;
    return std::vector<float>(first, first + NCOL * NROW);
}

// Must keep the formula of grid() and the file order, in which the column runs fastest.
std::vector<float> grid_values(float tag) {
    std::vector<float> v;
    for (int r = 1; r <= NROW; ++r)
        for (int c = 1; c <= NCOL; ++c) v.push_back(tag + 10.0f * r + c);
    return v;
}

TEST(SeamStack, MissingSeamFileIsALevelOfMissingValues) {
    support::ProjectFolder folder(seam_project());
    three_seams();
    grid(store::DBNAME(15, 1, 5, 1), 100);
    grid(store::DBNAME(15, 1, 5, 3), 300);
    support::write_bytes(kStack, 9999);  // an old stack is replaced
    // Starts at a value that is neither success (0) nor failure (1), so a result that was never
    // set fails the test.
    int ierr = -1;
    store::DBMAKE(kUnit, 15, 1, 5, 0, 4 * NCOL, kStack, ierr);
    EXPECT_EQ(ierr, 0);
    ASSERT_TRUE(fortio::channels().is_open(kUnit));
    EXPECT_FALSE(fortio::channels().is_open(15));
    fortio::channels().direct(kUnit).flush();
    EXPECT_EQ(support::read_model(kStack, NCOL).size(), 3u * NCOL * NROW);
    EXPECT_EQ(level(1), grid_values(100));
    // The absent seam still takes a full level, which keeps seam 3 at level 3.
    EXPECT_EQ(level(2), std::vector<float>(NCOL * NROW, store::kMissing));
    EXPECT_EQ(level(3), grid_values(300));
}

TEST(SeamStack, SeamSurfacesStartWithTheTopographyAndGoByPosition) {
    support::ProjectFolder folder(seam_project());
    three_seams();
    grid("T200", 1000);
    grid(store::DBNAME(13, 2, 0, 1), 1);  // never used: level 1 is T200
    grid(store::DBNAME(13, 2, 0, 2), 2);
    grid(store::DBNAME(13, 2, 0, 3), 3);
    grid(store::DBNAME(13, 2, 0, 20), 20);  // a name by seam code: never read
    ASSERT_EQ(store::DBNAME(13, 2, 0, 2), "A0002   ");
    int ierr = -1;
    store::DBMAKE(kUnit, 13, 2, 0, 0, 4 * NCOL, kStack, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(level(1), grid_values(1000));
    EXPECT_EQ(level(2), grid_values(2));
    EXPECT_EQ(level(3), grid_values(3));
}

TEST(SeamStack, TopographyIsTheFileTested) {
    support::ProjectFolder folder(seam_project());
    three_seams();
    grid("T200", 1000);  // seam 1's own surface is missing
    grid(store::DBNAME(13, 2, 0, 2), 2);
    int ierr = -1;
    store::DBMAKE(kUnit, 13, 2, 0, 0, 4 * NCOL, kStack, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(level(1), grid_values(1000));
    EXPECT_EQ(level(3), std::vector<float>(NCOL * NROW, store::kMissing));
}

TEST(SeamStack, WrongSizesEndTheBuild) {
    struct Case {
        const char* what;
        int itype, isub, label;
        std::string bad;  // the file of the wrong size
        // Levels complete in the stack before the bad file is reached.
        int levels_written;
    } cases[] = {
        {"grade grid of seam 2", 15, 1, 5, store::DBNAME(15, 1, 5, 2), 1},
        {"seam surface of seam 3", 13, 2, 0, store::DBNAME(13, 2, 0, 3), 2},
        {"topography", 13, 2, 0, "T200", 0},
    };
    for (const auto& c : cases) {
        support::ProjectFolder folder(seam_project());
        support::BoxRecorder boxes;
        three_seams();
        grid("T200", 1000);
        for (int i = 1; i <= 3; ++i) grid(store::DBNAME(c.itype, c.isub, c.label, i), static_cast<float>(i));
        // Overwrites a good grid with 44 bytes, one value short of the 48 a grid needs.
        support::write_bytes(c.bad, 4 * NCOL * NROW - 4);
        int ierr = -1;
        store::DBMAKE(kUnit, c.itype, c.isub, c.label, 0, 4 * NCOL, kStack, ierr);
        EXPECT_EQ(ierr, 1) << c.what;
        // A failed build leaves the channel open too; closing it puts the finished levels on disk
        // for the count below.
        EXPECT_TRUE(fortio::channels().is_open(kUnit)) << c.what;
        fortio::channels().close(kUnit);
        EXPECT_EQ(support::read_model(kStack, NCOL).size(), static_cast<std::size_t>(c.levels_written * NCOL * NROW))
            << c.what;
        ASSERT_EQ(boxes.errors().size(), 1u) << c.what;
        EXPECT_NE(boxes.errors()[0].find("ERROR: The file size for"), std::string::npos) << c.what;
    }
}

TEST(SeamStack, ProjectsWithoutSeams) {
    {
        support::ProjectFolder folder(seam_project(0));
        support::BoxRecorder boxes;
        three_seams();
        int ierr = -1;
        EXPECT_THROW(store::DBMAKE(kUnit, 15, 1, 5, 0, 4 * NCOL, kStack, ierr), platform::ProgramStop);
        EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"FATAL ERROR: CALL TO DBMAKE FOR NON-SEAM PROJECT!"}));
    }
    {
        // A seam project without a hierarchy: nothing is built.
        support::ProjectFolder folder(seam_project());
        support::BoxRecorder boxes;
        int ierr = -1;
        store::DBMAKE(kUnit, 15, 1, 5, 0, 4 * NCOL, kStack, ierr);
        EXPECT_EQ(ierr, 1);
        EXPECT_FALSE(fortio::channels().is_open(kUnit));
        // No stack file was created either.
        EXPECT_EQ(store::FILESIZE(kStack), -1);
    }
}

}  // namespace
