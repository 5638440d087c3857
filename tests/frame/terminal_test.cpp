// The terminal backend as a user meets it: frmtest on a pseudo-terminal,
// its status line, and Ctrl-C bringing the "Abort Run?" question.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "frame/run.hpp"
#include "frmtest.hpp"
#include "platform/backends.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/process.hpp"
#include "support/pty.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

using support::PtyRun;
using support::run_on_terminal;
using support::Step;

// Prepares the answer set and project that frmtest needs, then lets the tests run it as a child
// process on a pseudo-terminal, feeding keys when given text appears on the screen. Afterwards
// they judge the captured screen, the exit status and the files left in the scratch folder. The
// flag file named by FL= is the sign of a completed run, so its absence proves an abort. One test
// instead runs the program frame inside the test process, where it can raise signals at an exact
// point.
void write_answers(const fs::path& dir) {
    frame::AnswerRecord r(frmtest::frmtest_answers());
    r.set_text("ANSNAME", "Terminal test");
    r.set_int("NLEVS", 1);
    support::write_answer_set(dir / "FRMTEST.ANS", {r});
    support::write_project(store::Project(), dir);
}

const char* const kQuestion = "Do you really want to abort this run?";

TEST(TerminalBackend, CtrlCAsksAbortRunAndTheAnswerDecides) {
    struct Case {
        const char* answer;
        int status;
        bool flag;
    };
    // Yes ends the run with status 1 and no flag file; no lets it carry on to status 0 and write
    // the flag.
    for (const Case c : {Case{"y\r", 1, false}, Case{"n\r", 0, true}}) {
        support::ScratchDir dir;
        write_answers(dir.path());
        // At 200 columns the status line is not cut, so its full text can be searched for below.
        // Ctrl-C is sent once "1/5" shows that items are being processed, and the answer only
        // after the prompt is up.
        const auto run = run_on_terminal(support::bin("frmtest"), {"FL=DONE.FLG"}, dir.path(), 200,
                                         {{"1/5", "\x03"}, {"(Enter = No):", c.answer}});
        if (run.no_terminal) GTEST_SKIP() << "no pseudo-terminal";
        // Checked first, because the status and files of a run that had to be timed out say
        // nothing about the answer given.
        ASSERT_FALSE(run.timed_out) << run.screen;
        EXPECT_NE(run.screen.find("Frame Test | Process Item | 1 | Frame test items ["), std::string::npos) << run.screen;
        EXPECT_NE(run.screen.find("== Abort Run? =="), std::string::npos) << run.screen;
        EXPECT_NE(run.screen.find(kQuestion), std::string::npos) << run.screen;
        EXPECT_EQ(run.status, c.status) << c.answer << run.screen;
        EXPECT_EQ(fs::exists(dir.path() / "DONE.FLG"), c.flag) << c.answer;
    }
}

// Ctrl-C at the abort question, or a second Ctrl-C before the program looks,
// ends the run at once as an abort does: no flag file, nothing killed.
TEST(TerminalBackend, CtrlCAtTheQuestionEndsTheRun) {
    support::ScratchDir dir;
    write_answers(dir.path());
    // The second Ctrl-C arrives while the question is waiting for its answer, so it has to end the
    // run without one.
    const auto run = run_on_terminal(support::bin("frmtest"), {"FL=DONE.FLG"}, dir.path(), 200,
                                     {{"1/5", "\x03"}, {"(Enter = No):", "\x03"}});
    if (run.no_terminal) GTEST_SKIP() << "no pseudo-terminal";
    ASSERT_FALSE(run.timed_out) << run.screen;
    EXPECT_EQ(run.status, 1) << run.screen;
    EXPECT_NE(run.screen.find("WARNING: Run stopped by signal SIGINT; it did not complete"), std::string::npos)
        << run.screen;
    EXPECT_FALSE(fs::exists(dir.path() / "DONE.FLG"));
    // The run still gets to close its report: the print file records the cancellation.
    EXPECT_NE(fortio::read_all_text((dir.path() / "FRMTEST.PRN").string()).find("Run cancelled"), std::string::npos);
}

TEST(TerminalBackend, SecondCtrlCBeforeTheProgramLooksEndsTheRun) {
    support::ScratchDir dir;
    // The kit is shared by the whole test process, so the terminal backend is put in for this test
    // and replaced by the unattended one after the run.
    platform::kit().set_backend(platform::make_terminal_backend());
    char a0[] = "x", a1[] = "FL=DONE.FLG";
    char* argv[] = {a0, a1};
    bool asked_nothing = true;
    const int rc = frame::run_program(2, argv, frame::ProgramInfo{"X"}, [&asked_nothing](frame::Run&) {
        platform::PROGOPEN(' ', "Task");  // Ctrl-C is now the Cancel button
        // std::raise returns only after the handler has run on this thread, so both signals are
        // surely in before the program next checks for an abort.
        std::raise(SIGINT);
        std::raise(SIGINT);
        // Read before user_aborted is called, to show that the second signal alone had already
        // marked the run as stopped, with no question needed.
        asked_nothing = platform::stop_requested() == SIGINT;
        if (frame::user_aborted()) platform::stop_run("aborted");
    });
    platform::kit().set_backend(platform::make_unattended_backend());
    EXPECT_TRUE(asked_nothing);
    EXPECT_EQ(rc, 1);
    EXPECT_FALSE(fs::exists("DONE.FLG"));
}

// A status line wider than the terminal is cut, so each redraw replaces it
// instead of wrapping onto a new line.
TEST(TerminalBackend, StatusLineFitsTheTerminal) {
    support::ScratchDir dir;
    write_answers(dir.path());
    // Narrower than the status line seen in the first test, so the text has to be cut.
    constexpr int kCols = 50;
    const auto run = run_on_terminal(support::bin("frmtest"), {}, dir.path(), kCols, {});
    if (run.no_terminal) GTEST_SKIP() << "no pseudo-terminal";
    ASSERT_FALSE(run.timed_out) << run.screen;
    EXPECT_EQ(run.status, 0) << run.screen;
    std::size_t drawn = 0, at = 0;
    // Each redraw starts with a carriage return and the erase-to-end-of-line sequence, four bytes
    // in all, which is why the search moves on by 4. The drawn text then runs up to the next line
    // end, or to the end of the capture.
    while ((at = run.screen.find("\r\x1b[K", at)) != std::string::npos) {
        at += 4;
        const auto stop = run.screen.find_first_of("\r\n", at);
        const auto line = run.screen.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
        // An erase with nothing after it only clears the line and is not counted as a redraw.
        if (line.empty()) continue;
        ++drawn;
        // Strictly less than the width: at most 49 characters on 50 columns, which keeps the last
        // column free.
        EXPECT_LT(line.size(), static_cast<std::size_t>(kCols)) << line;
    }
    // Without a minimum count the loop would pass on a screen with no status line at all.
    EXPECT_GE(drawn, 5u);
}

}  // namespace
