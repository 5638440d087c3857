// The program-folder prefix of outside commands, and the time limit of
// child processes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/cmdline.hpp"
#include "platform/process.hpp"

namespace {

// Checks how an outside command gets its folder and how a child process is held to a time limit.
// PROGPATH takes the folder from argument zero, without the quotes, and writes folder and command
// into a fixed-length field. The run_child test starts real programs, so it needs sleep and false
// to be found on the machine.
TEST(Progpath, TheFolderOfArgumentZeroGoesInFrontOfTheCommand) {
    struct Case {
        const char* command_line;
        std::size_t field;
        const char* result;
    };
    const Case cases[] = {
        {R"(C:\SUITE\BIN\DELGRD.EXE TF=D.TPL)", 40, R"(C:\SUITE\BIN\TRIANGLE.EXE QXPOINTS)"},
        {"DELGRD.EXE", 30, "TRIANGLE.EXE QXPOINTS"},
        {R"("C:\My Suite\Bin 2\DELGRD.EXE" BO=a.log)", 50, R"(C:\My Suite\Bin 2\TRIANGLE.EXE QXPOINTS)"},
        {"/opt/strativa/bin/delgrd", 60, "/opt/strativa/bin/TRIANGLE.EXE QXPOINTS"},
        {"./delgrd", 30, "./TRIANGLE.EXE QXPOINTS"},
        {R"(C:\SUITE\BIN\DELGRD.EXE)", 20, R"(C:\SUITE\BIN\TRIANGL)"},
        {"", 25, "TRIANGLE.EXE QXPOINTS"},
    };
    for (const Case& c : cases) {
        // The string's length is the field width, and the x filling exposes any position not
        // overwritten with a blank. With width 20, the 13-character folder leaves room for 7
        // characters, TRIANGL.
        std::string result(c.field, 'x');
        platform::PROGPATH(c.command_line, "TRIANGLE.EXE QXPOINTS      ", result);
        std::string want = c.result;
        want.resize(c.field, ' ');
        EXPECT_EQ(result, want) << c.command_line;
    }
}

TEST(RunChild, AChildPastItsTimeLimitIsKilled) {
    const auto t0 = std::chrono::steady_clock::now();
    const platform::ChildResult r = platform::run_child({"sleep", "30"}, {}, 0.2);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timed_out);
    // The bound is generous for a slow machine, yet far below the 30 seconds the child would
    // sleep.
    EXPECT_LT(took, 10.0);

    const platform::ChildResult ok = platform::run_child({"false"}, {}, 20);
    EXPECT_TRUE(ok.started);
    EXPECT_FALSE(ok.timed_out);
    EXPECT_EQ(ok.status, 1);
    EXPECT_FALSE(platform::run_child({"/nonexistent/tool"}, {}, 5).started);
}

}  // namespace
