// frmtest end to end: as a process (exit status, flag file, log, copy) and
// in this process with the scripted backend (status dialog, Cancel).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "frmtest.hpp"
#include "platform/backends.hpp"
#include "platform/boxes.hpp"
#include "platform/clock.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

// A project file and FRMTEST.ANS with a run title that names the copy
// FRMCOPY.
void write_answers(const fs::path& dir) {
    frame::AnswerRecord r(frmtest::frmtest_answers());
    r.set_text("ANSNAME", "Frame test &FRMCOPY&");
    r.set_int("NLEVS", 1);
    // The test fixture and the process tests share this one-record set, so a changed title or
    // NLEVS affects the expected reports of both.
    support::write_answer_set(dir / "FRMTEST.ANS", {r});
    support::write_project(store::Project(), dir);
}

TEST(FrmtestProcess, UnattendedRunCompletes) {
    support::ScratchDir dir;
    write_answers(dir.path());
    auto r = support::run_process(support::bin("frmtest"), {"FL=DONE.FLG", "BO=run.log", "TF=NONE"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    // The relative name works because the scratch folder is also the current directory of the test
    // while it exists.
    EXPECT_EQ(fortio::read_all_text("DONE.FLG"), " FRMTEST.PRN\r\n");
    std::string log = fortio::read_all_text("run.log");
    // Searching backwards from position 0 can only match at the start, so this checks that the log
    // begins with the heading.
    EXPECT_EQ(log.rfind("\r\n Running program FRMTEST\r\n", 0), 0u) << log;
    EXPECT_NE(log.find(" Item 5 of 5\r\n"), std::string::npos);
    std::string report = fortio::read_all_text("FRMTEST.PRN");
    EXPECT_NE(report.find(" END OF FRAME TEST\r\n"), std::string::npos);
    // The run title's marks and name are blanked where it is printed.
    EXPECT_NE(report.find(" RUNTIME TITLE : Frame test " + std::string(64 - 11, ' ') + "\r\n"), std::string::npos);
    EXPECT_EQ(fortio::read_all_text("FRMCOPY"), report);

    // A second run appends to the log and replaces report, copy and flag.
    r = support::run_process(support::bin("frmtest"), {"FL=DONE.FLG", "BO=run.log", "TF=NONE"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::string log2 = fortio::read_all_text("run.log");
    // The log is opened for appending. Two equal halves also mean that nothing in it may vary from
    // run to run, such as a time.
    EXPECT_EQ(log2, log + log);
    EXPECT_EQ(fortio::read_all_text("FRMCOPY"), report);
}

TEST(FrmtestProcess, UnattendedRunWithoutLogWritesToStderr) {
    support::ScratchDir dir;
    write_answers(dir.path());
    auto r = support::run_process(support::bin("frmtest"), {"TF=NONE"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    // On stderr the lines end in a plain newline, unlike the carriage return and newline of the
    // log file.
    EXPECT_NE(r.err.find(" Running program FRMTEST\n"), std::string::npos) << r.err;
    // fort.1001 is the name a Fortran runtime commonly gives to unit 1001 when it is written
    // without being opened; no such file may appear.
    EXPECT_FALSE(fs::exists(dir.path() / "fort.1001"));
    EXPECT_FALSE(fs::exists(dir.path() / "DONE.FLG"));
}

TEST(FrmtestProcess, ReportThatCannotBeOverwritten) {
    support::ScratchDir dir;
    write_answers(dir.path());
    // A directory in place of the report cannot be replaced by a file, whatever rights the user
    // has, so the failure does not depend on permissions.
    fs::create_directory("FRMTEST.PRN");
    auto r = support::run_process(support::bin("frmtest"), {"FL=DONE.FLG", "BO=run.log", "TF=NONE"}, dir.path());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("ERROR: Cannot overwrite File FRMTEST.PRN"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists("DONE.FLG"));
    EXPECT_FALSE(fs::exists("FRMCOPY"));
    // The box is written to the log too.
    EXPECT_NE(fortio::read_all_text("run.log").find(" ERROR: Cannot overwrite File FRMTEST.PRN\r\n"),
              std::string::npos);
}

TEST(FrmtestProcess, LogThatCannotBeOpened) {
    support::ScratchDir dir;
    write_answers(dir.path());
    // The same trick blocks the log. The run stops before it makes a report, and the message can
    // then only be seen on stderr.
    fs::create_directory("run.log");
    auto r = support::run_process(support::bin("frmtest"), {"FL=DONE.FLG", "BO=run.log", "TF=NONE"}, dir.path());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("ERROR: Cannot open log file run.log"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists("DONE.FLG"));
    EXPECT_FALSE(fs::exists("FRMTEST.PRN"));
}

TEST(FrmtestProcess, FullDiskEndsTheRunNotCompleted) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    support::ScratchDir dir;
    write_answers(dir.path());
    // The device opens normally and fails on writing with a full disk error, so this reaches the
    // write error and not the open error of the test before.
    fs::create_symlink("/dev/full", "full.log");
    auto r = support::run_process(support::bin("frmtest"), {"FL=DONE.FLG", "BO=full.log", "TF=NONE"}, dir.path());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("ERROR writing to log file full.log"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists("DONE.FLG"));
}

// In-process runs with the scripted backend.
class FrmtestScripted : public ::testing::Test {
protected:
    // Members are constructed before SetUp runs, so the scratch folder is there to take the files.
    void SetUp() override { write_answers(dir.path()); }
    // Calls the program's entry point in this process. The pointers in argv point into argv_s, so
    // argv_s must be complete before they are taken and must live until the call returns.
    int run(std::vector<std::string> args) {
        std::vector<std::string> argv_s{"frmtest"};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argv_s) argv.push_back(a.data());
        return frmtest::FRMTEST(static_cast<int>(argv.size()), argv.data());
    }
    support::ScratchDir dir;
    platform::ScopedClock clock{std::make_unique<platform::FakeClock>()};
    support::BoxRecorder boxes;  // the scripted backend while the test runs
    // Points into boxes and so must be declared after it, since members are initialised in the
    // order of declaration.
    platform::ScriptedBackend* script = &boxes.script();
};

TEST_F(FrmtestScripted, InteractiveRunShowsTheStatusDialog) {
    EXPECT_EQ(run({"FL=DONE.FLG"}), 0);
    std::vector<std::string> want{
        "window 1,1 786x492 flags 67",
        "show 10107 modeless \"Reading Drillhole Information\"",
        "title 10107 \"Frame Test\"",
        "hide 10107",
    };
    // The whole transcript is compared, so an extra window, box or beep fails the test too.
    EXPECT_EQ(script->transcript(), want);
    EXPECT_EQ(fortio::read_all_text("DONE.FLG"), " FRMTEST.PRN\r\n");
    EXPECT_TRUE(fs::exists("FRMCOPY"));
}

TEST_F(FrmtestScripted, CancelThenYesEndsTheRun) {
    script->press(2, 2);  // pressed while item 3 is being worked on
    // 6 is the answer Yes and 7 is No. The box has 7 as its default, so ending the run takes a
    // deliberate choice.
    script->answer(6);
    EXPECT_NE(run({"FL=DONE.FLG"}), 0);
    EXPECT_TRUE(script->contains("box \"Abort Run?\" YesNo question default 7: WARNING: Exiting"));
    EXPECT_FALSE(fs::exists("DONE.FLG"));
    std::string report = fortio::read_all_text("FRMTEST.PRN");
    EXPECT_NE(report.find(" ITEM 2 OF 5\r\n *** Run cancelled at user request! ***\r\n"), std::string::npos) << report;
    // The cancel takes effect before the third item is reported, so the report stops after ITEM 2
    // and the cancel line.
    EXPECT_EQ(report.find("ITEM 3"), std::string::npos);
    // The output is copied whether or not the run completed.
    EXPECT_EQ(fortio::read_all_text("FRMCOPY"), report);
    // The status dialog is taken down on an aborted run as well.
    EXPECT_EQ(script->transcript().back(), "hide 10107");
}

TEST_F(FrmtestScripted, CancelThenNoGoesOn) {
    script->press(2, 1);
    script->answer(7);
    EXPECT_EQ(run({"FL=DONE.FLG"}), 0);
    // One press leads to one question. After No the request is used up, and the checks of the
    // remaining items do not ask again.
    EXPECT_EQ(script->count("Abort Run?"), 1);
    EXPECT_EQ(script->count("beep"), 1);
    EXPECT_EQ(fortio::read_all_text("DONE.FLG"), " FRMTEST.PRN\r\n");
    EXPECT_NE(fortio::read_all_text("FRMTEST.PRN").find(" ITEM 5 OF 5\r\n"), std::string::npos);
}

TEST_F(FrmtestScripted, UnattendedRunNeverAsks) {
    // The press is scripted although nobody is there to answer; an unattended run must neither ask
    // nor show the dialog.
    script->press(2);
    EXPECT_EQ(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    EXPECT_FALSE(script->contains("Abort Run?"));
    EXPECT_FALSE(script->contains("show 10107"));
    // Without BO the log lines reach the backend as notes. The first is the empty line of the
    // heading, and the second keeps its leading blank, hence the two spaces after note.
    EXPECT_EQ(script->transcript()[1], "note ");
    EXPECT_EQ(script->transcript()[2], "note  Running program FRMTEST");
}

TEST_F(FrmtestScripted, FileErrorInTheBodyEndsTheRun) {
    char a0[] = "x", a1[] = "FL=DONE.FLG";
    char* argv[] = {a0, a1};
    // The body fails with a unit open, a line written and the status dialog up, so the end
    // sequence has all of these to clear away. Title and output are set before the throw because
    // the copy is made from them.
    int rc = frame::run_program(2, argv, frame::ProgramInfo{"X"}, [](frame::Run& r) {
        r.output = "X.PRN";
        r.title = "t &XCOPY&";
        fortio::channels().open_text(2, "X.PRN", fortio::Status::New).write_line(" partial");
        platform::PROGOPEN(' ', "Task");
        throw fortio::FileError("X.DAT", "record 3 missing or short");
    });
    EXPECT_EQ(rc, 1);
    std::vector<std::string> want{
        "window 1,1 786x492 flags 67",
        "show 10107 modeless \"Reading Drillhole Information\"",
        "title 10107 \"Task\"",
        "modal 10520 \"Strativa Error\" at 51,51 focus 1: ERROR: record 3 missing or short: X.DAT -> 1 (default)",
        "fill FFFFFF",
        "show 10107 modeless \"Task\"",
        "hide 10107",
    };
    EXPECT_EQ(script->transcript(), want);
    EXPECT_FALSE(fs::exists("DONE.FLG"));
    // The line must have left the buffer of unit 2 before the copy is made, or XCOPY would lack
    // it.
    EXPECT_EQ(fortio::read_all_text("XCOPY"), " partial\r\n");
    EXPECT_FALSE(fortio::channels().is_open(2));
}

TEST_F(FrmtestScripted, ReportThatCannotBeWrittenOutIsAnError) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    fs::create_symlink("/dev/full", "X.PRN");
    char a0[] = "x", a1[] = "FL=DONE.FLG";
    char* argv[] = {a0, a1};
    // The report's buffered lines fail only when the end sequence closes it.
    int rc = frame::run_program(2, argv, frame::ProgramInfo{"X"}, [](frame::Run& r) {
        r.output = "X.PRN";
        // The link is already there, so the file is opened as Unknown and not as New like the
        // reports of the other bodies.
        fortio::channels().open_text(2, "X.PRN", fortio::Status::Unknown).write_line(" line");
    });
    // The body itself returns normally; the failed close alone turns the result into 1 and holds
    // back the flag file.
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(script->contains("modal 10520 \"Strativa Error\" at 51,51 focus 1: ERROR: ")) << script->text();
    EXPECT_FALSE(fs::exists("DONE.FLG"));
}

// A flag file left by an earlier run never speaks for this one: it is gone
// from the start, whether this run completes, fails or stops at once.
TEST_F(FrmtestScripted, FlagFileOfAnEarlierRunIsRemovedAtTheStart) {
    // Three ways to end without completing: an ordinary stop, an immediate stop and an exception.
    // The flag file must be gone after each.
    const std::function<void(frame::Run&)> bodies[] = {
        [](frame::Run&) { platform::stop_run("failed"); },
        [](frame::Run&) { platform::stop_now(1, "batch override errors"); },
        [](frame::Run&) { throw fortio::FileError("X.DAT", "record 3 missing or short"); },
    };
    for (const auto& body : bodies) {
        // The old file is in lower case while the argument is in upper case, so removal has to
        // match names without regard to case.
        std::ofstream("done.flg", std::ios::binary) << " X.PRN\r\n";
        char a0[] = "x", a1[] = "FL=DONE.FLG", a2[] = "TF=NONE";
        char* argv[] = {a0, a1, a2};
        EXPECT_NE(frame::run_program(3, argv, frame::ProgramInfo{"X"}, body), 0);
        EXPECT_FALSE(fs::exists("done.flg"));
        EXPECT_FALSE(fs::exists("DONE.FLG"));
    }
}

// SIGTERM or SIGINT while a run works: the run ends at its next check as
// an abort does, with no question and one log line; a body that never
// checks again still ends not completed.
TEST_F(FrmtestScripted, StopSignalEndsTheRunAtItsNextCheck) {
    // The first mode is unattended. IX=0 only restates the default position, so the second run
    // stays interactive and has its status dialog open when the signal comes.
    for (const char* mode : {"TF=NONE", "IX=0"}) {
        SCOPED_TRACE(mode);
        // Empties the transcript, so that the count of one warning below is per mode and not for
        // both together.
        script->clear();
        char a0[] = "x", a1[] = "FL=DONE.FLG";
        std::string a2 = mode;
        char* argv[] = {a0, a1, a2.data()};
        int items = 0;
        int rc = frame::run_program(3, argv, frame::ProgramInfo{"X"}, [&items](frame::Run& r) {
            r.output = "X.PRN";
            if (r.interactive) platform::PROGOPEN(' ', "Task");
            // raise returns only after the handler has run, so the request is already pending at
            // the first check in the loop. The default action of the signal would end the whole
            // test process.
            std::raise(SIGTERM);
            for (; items < 5; ++items)
                if (frame::user_aborted()) platform::stop_run("aborted");
        });
        EXPECT_EQ(rc, 1);
        // stop_run does not return to the loop, so the count stays at 0 when the first check sees
        // the request.
        EXPECT_EQ(items, 0);
        EXPECT_FALSE(fs::exists("DONE.FLG"));
        EXPECT_FALSE(script->contains("Abort Run?"));
        EXPECT_EQ(script->count("note  WARNING: Run stopped by signal SIGTERM; it did not complete"), 1);
    }
    char a0[] = "x", a1[] = "FL=DONE.FLG", a2[] = "TF=NONE";
    char* argv[] = {a0, a1, a2};
    // This body returns without a check, and the request still makes the result 1.
    EXPECT_EQ(frame::run_program(3, argv, frame::ProgramInfo{"X"}, [](frame::Run&) { std::raise(SIGINT); }), 1);
    EXPECT_FALSE(fs::exists("DONE.FLG"));
    EXPECT_TRUE(script->contains("note  WARNING: Run stopped by signal SIGINT; it did not complete"));
    // The next run starts without the request.
    EXPECT_EQ(frame::run_program(3, argv, frame::ProgramInfo{"X"}, [](frame::Run&) {}), 0);
}

TEST_F(FrmtestScripted, StopNowSkipsTheEndSequence) {
    char a0[] = "x", a1[] = "FL=DONE.FLG", a2[] = "TF=NONE";
    char* argv[] = {a0, a1, a2};
    int rc = frame::run_program(3, argv, frame::ProgramInfo{"X", false}, [](frame::Run& r) {
        r.output = "X.PRN";
        r.title = "t &XCOPY&";
        fortio::channels().open_text(2, "X.PRN", fortio::Status::New).write_line(" partial");
        platform::stop_now(3, "batch override errors");
    });
    // The result is the status given to stop_now, here 3 and not the usual 1. No copy is made
    // although title and output are set, but unit 2 is closed all the same.
    EXPECT_EQ(rc, 3);
    EXPECT_FALSE(fs::exists("DONE.FLG"));
    EXPECT_FALSE(fs::exists("XCOPY"));
    EXPECT_FALSE(fortio::channels().is_open(2));
}

}  // namespace
