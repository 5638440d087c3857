/*
 * Checks the table of numbered channels: opening files of each kind on a number, finding the
 * number by file name, and closing one channel or a range. Each test starts with a ScratchDir,
 * against which the relative names resolve, and then works on the table that channels() returns by
 * reference. Contents are read back from disk only after the channel has been closed or reopened.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fortio/channels.hpp"
#include "support/scratch_dir.hpp"

using fortio::FileError;
using fortio::Status;

namespace {

TEST(Channels, EndSequenceRangesKeepChannel95AndTheLog) {
    support::ScratchDir dir;
    auto& ch = fortio::channels();
    const int open[] = {1, 2, 50, 94, 95, 96, 150, 200, 777, 1001, 3051};
    for (int n : open) ch.open_text(n, "F" + std::to_string(n) + ".TXT", Status::New);
    // Both ends of a range belong to it, which the open channels 1, 94, 96 and 200 check. Numbers
    // in the range that were never opened are passed over.
    ch.close_range(1, 94);
    ch.close_range(96, 200);
    for (int n : open) EXPECT_EQ(ch.is_open(n), n == 95 || n == 777 || n == 1001 || n == 3051) << n;
    EXPECT_EQ(ch.name(95), "F95.TXT");
    EXPECT_EQ(ch.name(1), "");
    EXPECT_TRUE(std::filesystem::exists("F50.TXT"));  // closed, not deleted
}

TEST(Channels, FindsAFileByAnotherSpellingOfItsName) {
    support::ScratchDir dir;
    auto& ch = fortio::channels();
    std::filesystem::create_directory("Sub");
    ch.open_text(7, "Sub/Data.Txt", Status::New);
    ch.open_direct(8, "MODEL.DAT", Status::New, 16);
    // Case, backslashes, trailing blanks, dot segments and an absolute path all lead to the same
    // file.
    for (const std::string& name : std::initializer_list<std::string>{"Sub/Data.Txt", "Sub/DATA.TXT", "Sub\\data.txt   ", "./Sub/../Sub/data.txt",
                                   dir.file("Sub/Data.Txt")})
        EXPECT_EQ(ch.find(name), 7) << name;
    EXPECT_EQ(ch.find("model.dat"), 8);
    EXPECT_EQ(ch.find("OTHER.DAT"), std::nullopt);
    // The match is fixed when the file is opened: a later change of folder
    // does not lose it.
    std::filesystem::current_path("Sub");
    EXPECT_EQ(ch.find(dir.file("Sub/Data.Txt")), 7);
    EXPECT_EQ(ch.find("DATA.TXT"), 7);
    // Without this step back, the last lookup would resolve to Sub/Sub and find nothing even if
    // channel 7 were still open.
    std::filesystem::current_path(dir.path());
    ch.close(7);
    EXPECT_EQ(ch.find("Sub/Data.Txt"), std::nullopt);
}

TEST(Channels, NeverOpenedChannelWritesToFortN) {
    support::ScratchDir dir;
    auto& ch = fortio::channels();
    EXPECT_FALSE(ch.is_open(12));
    ch.text_or_default(12).write_line("x");
    ch.text_or_default(12).write_line("y");  // the same file
    EXPECT_EQ(ch.name(12), "fort.12");
    ch.close(12);
    EXPECT_EQ(fortio::read_all_text("fort.12"), "x\r\ny\r\n");
}

TEST(Channels, KindsReopeningAndRemoval) {
    support::ScratchDir dir;
    auto& ch = fortio::channels();
    // Unlike text_or_default(), text() does not open a file for an unused channel.
    EXPECT_THROW(ch.text(3), FileError);
    ch.open_seq(3, "S.BIN", Status::New);
    EXPECT_NO_THROW(ch.seq(3));
    EXPECT_THROW(ch.text(3), FileError);
    EXPECT_THROW(ch.direct(3), FileError);
    // Opening an open channel closes its file first, flushing what was written.
    ch.open_text(4, "A.TXT", Status::New).write_line("kept");
    ch.open_text(4, "B.TXT", Status::New);
    EXPECT_EQ(fortio::read_all_text("A.TXT"), "kept\r\n");
    EXPECT_EQ(ch.name(4), "B.TXT");
    // The second argument asks for the file to be deleted as well.
    ch.close(4, true);
    EXPECT_FALSE(std::filesystem::exists("B.TXT"));
    EXPECT_FALSE(ch.is_open(4));
    EXPECT_NO_THROW(ch.close(4));  // closing a closed channel does nothing
    EXPECT_EQ(ch.unit(4), nullptr);
}

}  // namespace
