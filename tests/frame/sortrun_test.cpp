// The sort runner and its waits, on the fake clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "frame/sortrun.hpp"
#include "platform/clock.hpp"
#include "platform/stop.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Runs sort commands and file waits against small work files, then checks the error flag, the file
// left behind, the message boxes and the pauses taken. Inputs are written in binary so their CRLF
// line ends reach the sorter unchanged. The fixture swaps in a clock whose sleeps are counted, so
// the timeout tests can check 33 units of waiting from the fake clock's own totals.
void write_file(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

class SortRun : public ::testing::Test {
protected:
    platform::FakeClock& clock() { return *fake; }
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    // A plain view of the clock whose ownership passes to scoped on the next line. It must stay
    // declared before scoped, because members are initialised in declaration order and scoped
    // reads this pointer.
    platform::FakeClock* fake = new platform::FakeClock();
    platform::ScopedClock scoped{std::unique_ptr<platform::Clock>(fake)};
};

TEST_F(SortRun, SortsAWorkFileEndToEnd) {
    // The text import's keys: level, row, column in I4 fields.
    write_file("WORK.TMP", "   2   1   1 x\r\n   1   1   2 y\r\n   1   1   1 z\r\n");
    auto& ch = fortio::channels();
    ch.open_text(3, "WORK.TMP", fortio::Status::Old);
    ch.close(3);
    // The file is already closed, yet one pause is still counted: the wait sleeps before it
    // succeeds. The name's trailing blanks must not stop it from matching.
    frame::WAITCLOSE("WORK.TMP    ");
    EXPECT_EQ(clock().sleeps(), 1);
    int err = -1;
    // Keys apply in command order: columns 9-12, then 5-8, then 1-4. Rows z and x tie on the first
    // two with 1 and 1, so the third key puts z (1) before x (2); y has 2 in the first key and
    // comes last.
    frame::RUNSORT("cmsort /N=9,4 /N=5,4 /N=1,4 WORK.TMP WORK.SRT" + std::string(60, ' '), 0, err);
    EXPECT_EQ(err, 0);
    frame::WAITOPEN(4, "WORK.SRT", err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(clock().sleeps(), 2);  // found on the first try, after one pause
    std::string line, all;
    while (ch.text(4).read_line(line)) all += line + "|";
    EXPECT_EQ(all, "   1   1   1 z|   2   1   1 x|   1   1   2 y|");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(SortRun, BlankCommandDoesNothing) {
    int err = -1;
    frame::RUNSORT(std::string(128, ' '), 0, err);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(SortRun, FailuresTable) {
    write_file("WORK.TMP", "b\r\na\r\n");
    struct Case {
        std::string command;
    } cases[] = {
        {"cmsort /S=1,4 MISSING.TMP WORK.SRT"},   // no input: at once
        {"cmsort /S=0,4 WORK.TMP WORK.SRT"},      // the tool refuses its keys
        {"nosuchsorter /S=1,1 WORK.TMP WORK.SRT"},  // cannot be started
    };
    for (const auto& c : cases) {
        boxes.clear();
        // Written again for each case, since the previous failure is expected to have removed it.
        write_file("WORK.SRT", "stale result of an earlier run");
        int err = 0;
        frame::RUNSORT(c.command, 0, err);
        EXPECT_EQ(err, 1) << c.command;
        EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Could Not run CMSort on Output"}) << c.command;
        EXPECT_FALSE(fs::exists("WORK.SRT")) << "a stale output must not survive a failed sort";
    }
    EXPECT_EQ(clock().sleeps(), 0);
}

TEST_F(SortRun, WorkFileSortedOntoItselfIsKept) {
    write_file("WORK.TMP", "b\r\na\r\n");
    int err = -1;
    // Input and output are one file under names that differ only in case. The removal of old
    // output, which the failure cases rely on, must not hit the input here.
    frame::RUNSORT("cmsort /S=1,1 WORK.TMP work.tmp", 0, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(fortio::read_all_text("WORK.TMP"), "a\r\nb\r\n");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(SortRun, WaitCloseGivesUp) {
    // Channel 3 stays open on the file, so the wait can never succeed and has to run out.
    fortio::channels().open_text(3, "WORK.TMP", fortio::Status::Replace);
    try {
        frame::WAITCLOSE("work.tmp");
        FAIL() << "WAITCLOSE returned";
    } catch (const platform::ProgramStop& s) {
        EXPECT_EQ(s.kind, platform::ProgramStop::Kind::Immediate);
    }
    // The wait ends after 11 pauses that add up to 33.0, an average of 3 each.
    EXPECT_EQ(clock().sleeps(), 11);
    EXPECT_EQ(clock().slept(), 33.0);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{" Wait time exceeded to close file work.tmp"});
}

TEST_F(SortRun, WaitOpenGivesUp) {
    int err = 0;
    frame::WAITOPEN(4, "NEVER.SRT  ", err);
    // Unlike WAITCLOSE, which stops the program, this wait returns to its caller with err set to 1
    // after the same 11 pauses.
    EXPECT_EQ(err, 1);
    EXPECT_EQ(clock().sleeps(), 11);
    EXPECT_EQ(clock().slept(), 33.0);
    EXPECT_FALSE(fortio::channels().is_open(4));
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"Wait time exceeded trying to open file NEVER.SRT"});
}

}  // namespace
