// Clock, file operations, the kit's dialog model and the unattended backend.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "platform/backends.hpp"
#include "platform/clock.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Checks the platform layer's clock, file operations, dialog records and self-answering backend.
// File tests use bare names inside a ScratchDir, and write_file makes their input in binary mode,
// so that byte counts and CR LF pairs stay exact. Results come back as return codes or as an error
// recorded in the kit, which a test reads after the call and clears before provoking the next one.
// The kit and the environment are shared by the whole process, so tests that change them put a
// usable state back at the end.
void write_file(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

TEST(Clock, SourceDateEpochFixesTheTimeAsUtc) {
    const char* old = std::getenv("SOURCE_DATE_EPOCH");
    // The text is copied before the first setenv, which may invalidate the pointer from getenv;
    // afterwards the pointer is only tested for null.
    std::string saved = old ? old : "";
    ::setenv("SOURCE_DATE_EPOCH", "1341760020", 1);
    platform::SystemClock c;
    EXPECT_TRUE(c.fixed());
    // 1341760020 is 15529 days of 86400 seconds plus 54420 seconds, and 54420 seconds are 15 h 7
    // min. A local zone offset would shift the hour.
    platform::DateTime t = c.now();
    EXPECT_EQ(t.year, 2012);
    EXPECT_EQ(t.month, 7);
    EXPECT_EQ(t.day, 8);
    EXPECT_EQ(t.hour, 15);
    EXPECT_EQ(t.minute, 7);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(c.seconds(), 1341760020.0);
    ::setenv("SOURCE_DATE_EPOCH", "12x", 1);
    // Digits followed by other characters are not taken as a time, so 12x leaves the clock running
    // instead of fixing it at 12.
    EXPECT_FALSE(platform::SystemClock().fixed());
    if (old)
        ::setenv("SOURCE_DATE_EPOCH", saved.c_str(), 1);
    else
        ::unsetenv("SOURCE_DATE_EPOCH");
}

TEST(Clock, FakeClockSleepAdvancesTime) {
    platform::ScopedClock scoped(std::make_unique<platform::FakeClock>(1359677400));  // 2013-02-01 00:10 UTC
    auto& c = platform::clock();
    EXPECT_EQ(c.now().hour, 0);
    EXPECT_EQ(c.now().minute, 10);
    // The fake clock does not wait: each sleep moves its time on by 3 seconds, so two of them turn
    // 00:10:00 into 00:10:06.
    c.sleep(3);
    c.sleep(3);
    EXPECT_EQ(c.now().second, 6);
    // The counters belong to FakeClock, not to the general clock interface, so the cast is needed;
    // the assertion stops the test before a null pointer is used.
    auto* fake = dynamic_cast<platform::FakeClock*>(&c);
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->sleeps(), 2);
    EXPECT_EQ(fake->slept(), 6.0);
    fake->set(0);
    EXPECT_EQ(c.now().year, 1970);
}

TEST(FileOps, DeleteTable) {
    support::ScratchDir dir;
    // Deleting a file that does not exist counts as success.
    EXPECT_EQ(platform::delete_file("NONE.PRN"), platform::kOk);
    write_file("A.PRN", "x");
    EXPECT_EQ(platform::delete_file("a.prn"), platform::kOk);  // any case
    EXPECT_FALSE(fs::exists("A.PRN"));
    fs::create_directory("D.PRN");
    EXPECT_EQ(platform::delete_file("D.PRN"), platform::kErrCannotDelete);
    EXPECT_TRUE(fs::exists("D.PRN"));
    // A file open on a channel is refused until close(3). The check goes by the file and not by
    // the text of its name, since the full path is refused as well.
    fortio::channels().open_text(3, "OPEN.PRN", fortio::Status::Replace);
    EXPECT_EQ(platform::delete_file("OPEN.PRN"), platform::kErrCannotDelete);
    EXPECT_EQ(platform::delete_file(dir.file("OPEN.PRN")), platform::kErrCannotDelete);  // another spelling
    EXPECT_TRUE(fs::exists("OPEN.PRN"));
    fortio::channels().close(3);
    EXPECT_EQ(platform::delete_file("OPEN.PRN"), platform::kOk);
    // A large file's name goes at once (its blocks are freed behind the
    // program's back), and a new file of that name is a file of its own.
    for (int round = 0; round < 3; ++round) {
        write_file("BIG.DAT", "old");
        fs::resize_file("BIG.DAT", std::uintmax_t{9} << 20);
        EXPECT_EQ(platform::delete_file("big.dat"), platform::kOk);
        EXPECT_FALSE(platform::file_exists("BIG.DAT"));
        write_file("BIG.DAT", "new");
        EXPECT_EQ(fs::file_size("BIG.DAT"), 3u);
    }
}

TEST(FileOps, FileHolds) {
    support::ScratchDir dir;
    write_file("SAME.DAT", "line 1\r\nline 2\r\n");
    fs::create_directory("DIR.DAT");
    write_file("EMPTY.DAT", "");
    // A match needs an existing ordinary file with exactly the given bytes. Empty text therefore
    // matches EMPTY.DAT, but neither a missing file nor a directory.
    struct Case {
        const char* name;
        std::string_view bytes;
        bool holds;
    } cases[] = {
        {"SAME.DAT", "line 1\r\nline 2\r\n", true},
        {"same.dat", "line 1\r\nline 2\r\n", true},  // any case
        {"SAME.DAT", "line 1\r\nline 3\r\n", false},  // same size, one byte apart
        {"SAME.DAT", "line 1\r\nline 2\r", false},     // the file is longer
        {"SAME.DAT", "line 1\r\nline 2\r\n\r\n", false},
        {"EMPTY.DAT", "", true},
        {"MISSING.DAT", "", false},
        {"DIR.DAT", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::file_holds(c.name, c.bytes), c.holds) << c.name << " " << c.bytes;
}

TEST(FileOps, ModifiedTime) {
    support::ScratchDir dir;
    write_file("OLD.DAT", "a");
    write_file("NEW.DAT", "b");
    const auto t = std::filesystem::file_time_type::clock::now();
    // The times are set ten seconds apart explicitly, because two files written one after the
    // other could carry the same time stamp.
    fs::last_write_time("OLD.DAT", t - std::chrono::seconds(10));
    fs::last_write_time("NEW.DAT", t);
    EXPECT_LT(platform::modified_time("old.dat"), platform::modified_time("NEW.DAT"));  // any case
    EXPECT_GT(platform::modified_time("OLD.DAT"), 0);
    EXPECT_EQ(platform::modified_time("MISSING"), -1);
}

TEST(FileOps, CopyRenameSize) {
    support::ScratchDir dir;
    // The source has 100000 + 3 = 100003 bytes, and the copy must replace the shorter old contents
    // completely.
    write_file("SRC", std::string(100000, 'a') + "end");
    write_file("DST", "old contents");
    EXPECT_EQ(platform::copy_file("src", "DST"), platform::kOk);
    EXPECT_EQ(fortio::read_all_text("DST"), std::string(100000, 'a') + "end");
    EXPECT_EQ(platform::file_size("DST"), 100003);
    EXPECT_EQ(platform::file_size("MISSING"), -1);
    // A missing source has its own code; a target that is a directory or lies in a missing folder
    // gives kErrCopy.
    EXPECT_EQ(platform::copy_file("MISSING", "X"), platform::kErrNotFound);
    fs::create_directory("DIR");
    EXPECT_EQ(platform::copy_file("SRC", "DIR"), platform::kErrCopy);
    EXPECT_EQ(platform::copy_file("SRC", "NOFOLDER/X"), platform::kErrCopy);
    // No temporary files left behind.
    int n = 0;
    // Counting after the refused copies means that a temporary file left by a failure would show
    // up too.
    for (auto& e : fs::directory_iterator(".")) n += e.exists();
    EXPECT_EQ(n, 3);  // SRC, DST, DIR
    EXPECT_EQ(platform::rename_file("DST", "NEW"), platform::kOk);
    EXPECT_TRUE(platform::file_exists("new"));
    EXPECT_FALSE(platform::file_exists("DST"));
    EXPECT_TRUE(platform::is_directory("dir"));
    EXPECT_EQ(platform::rename_file("DST", "X"), platform::kErrNotFound);
}

TEST(Kit, OperationsWithoutADialogOnlyRecordAnError) {
    auto& k = platform::kit();
    k.set_backend(std::make_unique<platform::ScriptedBackend>());
    k.reset();
    k.put_string(1001, "x");
    EXPECT_EQ(k.last_error(), platform::kErrNoDialog);
    // The code stays recorded until it is cleared, so clearing it here keeps the next expectation
    // tied to the next call.
    k.clear_error();
    k.dialog_load(4711);
    EXPECT_EQ(k.last_error(), platform::kErrNoResource);
    k.clear_error();
    k.dialog_load(platform::kDlgProgress);
    k.put_string(9999, "x");
    EXPECT_EQ(k.last_error(), platform::kErrNoControl);
    // Positions are held to the range: with 1 to 10, a progress of 12 is stored as 10 and -3 as 1.
    k.put_range(1004, 1, 10);
    k.put_progress(1004, 12);
    EXPECT_EQ(k.dialog(platform::kDlgProgress)->control(1004)->pos, 10);
    k.put_progress(1004, -3);
    EXPECT_EQ(k.dialog(platform::kDlgProgress)->control(1004)->pos, 1);
    k.dialog_load(platform::kDlgAnswerSet);
    // 7002 and 7003 belong to one radio group, so checking the second takes the check off the
    // first.
    k.put_checked(7002, true);
    k.put_checked(7003, true);
    EXPECT_FALSE(k.get_checked(7002));
    EXPECT_TRUE(k.get_checked(7003));
    // Selections count from 1, so 2 is the last of the two entries.
    k.put_list(7001, {"a", "b"}, 2);
    EXPECT_EQ(k.get_list_selection(7001), 2);
    k.reset();
    k.set_backend(platform::make_unattended_backend());
}

TEST(Kit, ResourceSetTexts) {
    // The buttons are listed in dialog order and the first is expected to be the default: 1 for
    // OK, 6 for Yes, and 2 where Cancel is the only button.
    struct Case {
        int id;
        const char* caption;
        int text;
        std::vector<int> buttons;
    } cases[] = {
        {10520, "Strativa Error", 1002, {1}},
        {10521, "Strativa Information", 1001, {1}},
        {10522, "OK or CANCEL", 1004, {1, 2}},
        {10523, "YES or NO", 1003, {6, 7}},
        {10524, "YES, NO, or CANCEL", 1005, {6, 7, 2}},
        {10107, "Reading Drillhole Information", 1001, {2}},
    };
    for (const auto& c : cases) {
        auto d = platform::resource_dialog(c.id);
        ASSERT_TRUE(d) << c.id;
        EXPECT_EQ(d->caption, c.caption);
        ASSERT_NE(d->control(c.text), nullptr);
        std::vector<int> ids;
        for (auto* b : d->buttons()) ids.push_back(b->id);
        EXPECT_EQ(ids, c.buttons) << c.id;
        EXPECT_EQ(platform::default_button(*d), c.buttons.front() == 2 ? 2 : c.buttons.front());
    }
}

TEST(Unattended, NeverBlocksAndLogsDefaults) {
    auto b = platform::make_unattended_backend();
    std::vector<std::string> log;
    b->set_log([&](std::string_view l) { log.emplace_back(l); });
    auto d = *platform::resource_dialog(platform::kDlgYesNo);
    // The carriage return splits the question into two log lines.
    d.control(1003)->text = "Keep going?\rReally?";
    // The focus decides the answer: 7 is the No button, although Yes comes first in the dialog.
    d.focus = 7;
    EXPECT_EQ(b->run_modal(d), 7);
    platform::MessageBox box{platform::Buttons::YesNo, platform::Icon::Question, 7, "Abort?", "Abort Run?"};
    EXPECT_EQ(b->message_box(box), 7);
    auto e = *platform::resource_dialog(platform::kDlgError);
    e.control(1002)->text = "ERROR: x";
    EXPECT_EQ(b->run_modal(e), 1);
    EXPECT_FALSE(b->peek_event());
    // A question logs its text and then its caption with the answer taken. The error box has a
    // single button, so there is no choice to report and only its text is logged.
    std::vector<std::string> want{"Keep going?", "Really?", "YES or NO: No (default answer, unattended run)",
                                  "Abort?", "Abort Run?: No (default answer, unattended run)", "ERROR: x"};
    EXPECT_EQ(log, want);
}

TEST(Unattended, RetryCancelTakesRetry) {
    // The "Cancel Run?" question of the number labels: an unattended run
    // goes on (Retry) and says so.
    auto b = platform::make_unattended_backend();
    std::vector<std::string> log;
    b->set_log([&](std::string_view l) { log.emplace_back(l); });
    platform::MessageBox box{platform::Buttons::RetryCancel, platform::Icon::Question, platform::kRetry, "Too big",
                             "Cancel Run?"};
    EXPECT_EQ(b->message_box(box), platform::kRetry);
    // The answer follows the default button of the box and is not fixed to Retry.
    box.default_button = platform::kCancel;
    EXPECT_EQ(b->message_box(box), platform::kCancel);
    // Two calls log one text line and one answer line each, which makes four; the assertion also
    // protects the access to log[1].
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1], "Cancel Run?: Retry (default answer, unattended run)");
}

// CR, CR LF and LF each end one line, and blanks at the end of a line are dropped. Empty text
// still gives one empty line, not an empty list.
TEST(TextLines, Breaks) {
    EXPECT_EQ(platform::text_lines("a\rb\r\nc  \nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(platform::text_lines(""), (std::vector<std::string>{""}));
}

}  // namespace
