// Work files beside their targets: the older file is replaced only by a
// work file that took its place, keeps its spelling on disk, and stays as
// it was when the new one cannot be put there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fortio/files.hpp"
#include "frame/workfile.hpp"
#include "platform/fileops.hpp"
#include "support/scratch_dir.hpp"

namespace {

void write_text(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

std::size_t files_in(const std::filesystem::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

TEST(WorkFile, TakesTheOlderFilesPlaceAndSpelling) {
    support::ScratchDir dir;
    write_text("report.prn", "older\r\n");
    {
        frame::WorkFile w(40, "REPORT.PRN");
        w.open_text().write_line("newer");
        EXPECT_TRUE(w.put_in_place());
    }
    EXPECT_EQ(fortio::read_all_text("report.prn"), "newer\r\n");
    // No work file, no older file set aside, and the name as it was spelt.
    ASSERT_EQ(files_in(dir.path()), 1u);
    EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path().filename(), "report.prn");

    // A first run: no older file.
    {
        frame::WorkFile w(40, "FIRST.PRN");
        w.open_text().write_line("one");
        EXPECT_TRUE(w.put_in_place());
    }
    EXPECT_EQ(fortio::read_all_text("FIRST.PRN"), "one\r\n");
}

TEST(WorkFile, OlderFileStaysWhenTheNewOneCannotTakeItsPlace) {
    support::ScratchDir dir;
    write_text("KEEP.PRN", "older\r\n");
    {
        frame::WorkFile w(40, "KEEP.PRN");
        w.open_text().write_line("newer");
        w.close();
        platform::delete_file(w.work());  // the rename finds nothing to move
        EXPECT_FALSE(w.put_in_place());
    }
    EXPECT_EQ(fortio::read_all_text("KEEP.PRN"), "older\r\n");
    EXPECT_EQ(files_in(dir.path()), 1u);

    // An abandoned work file leaves the older file alone too.
    {
        frame::WorkFile w(40, "KEEP.PRN");
        w.open_text().write_line("abandoned");
    }
    EXPECT_EQ(fortio::read_all_text("KEEP.PRN"), "older\r\n");
    EXPECT_EQ(files_in(dir.path()), 1u);
}

}  // namespace
