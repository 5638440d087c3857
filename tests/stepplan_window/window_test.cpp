// STEPPLAN's window under Xvfb: commands typed into the dialog's field with
// xdotool; the reports and the journal they write, also beside those of the
// same commands given to the line mode.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "support/process.hpp"
#include "support/scratch_dir.hpp"
#include "support/stepplan_builder.hpp"
#include "support/xserver.hpp"

namespace {

namespace fs = std::filesystem;
using support::wait_for;
using support::xdotool;

// The first window whose name is `name`, or "".
std::string window(const std::string& display, const std::string& name) {
    std::string id = xdotool(display, {"search", "--name", "^" + name + "$"});
    return id.substr(0, id.find('\n'));
}

void type_command(const std::string& display, const std::string& id, const std::string& text) {
    // The command field lies at (6, 28) dialog units: (9, 49) pixels.
    xdotool(display, {"mousemove", "--window", id, "60", "58", "click", "1"});
    if (!text.empty()) xdotool(display, {"type", "--delay", "20", text});
    xdotool(display, {"key", "Return"});
}

// The sample schedule in the working folder, or in `folder` below it.
void write_plan(const fs::path& folder = {}) {
    if (!folder.empty()) fs::create_directories(folder);
    support::StepplanSet set;
    set.rec.set_int("IVOLRPT", 1);
    set.write(folder / "STEPPLAN.ANS");
    support::write_sample_ton(folder / "P1.TON");
    support::write_text(folder / "CUTOFF.DAT", support::kSampleCutoffs);
}

int journal_lines() {
    const std::string j = fortio::read_all_text("SCHEDULE.JOU");
    int n = 0;
    for (std::size_t at = j.find('\n'); at != std::string::npos; at = j.find('\n', at + 1)) ++n;
    return n;
}

TEST(StepplanWindow, OnePeriodTypedIntoTheDialog) {
    support::ScratchDir dir;
    support::StepplanSet set;
    set.write();
    support::write_sample_ton("P1.TON");
    support::write_text("CUTOFF.DAT", support::kSampleCutoffs);
    support::XServer x;
    if (x.tools_missing()) GTEST_SKIP() << x.why();
    ASSERT_TRUE(x.started()) << x.why();
    const std::string display = x.display();
    support::Child app{support::spawn({support::bin("stepplan"), "FL=DONE.FLG"},
                         {"DISPLAY=" + display, "APPDATA=" + dir.path().string(), support::window_leak_suppressions()})};
    ASSERT_GT(app.pid, 0);
    std::string id;
    ASSERT_TRUE(wait_for([&] { return !(id = window(display, "STEPPLAN YEAR 1")).empty(); }, 20))
        << "the scheduling dialog did not appear";
    type_command(display, id, "1 A");
    // The field holds one blank, which the typed text follows; the journal
    // keeps the command without it.
    ASSERT_TRUE(wait_for([] { return fortio::read_all_text("SCHEDULE.JOU") == "1 A\r\n"; }, 20))
        << "the command did not arrive: " << fortio::read_all_text("SCHEDULE.JOU");
    type_command(display, id, "F");
    ASSERT_TRUE(wait_for([&] { return !(id = window(display, "STEPPLAN YEAR 2")).empty(); }, 20));
    // The second period on the screen; STEPPLAN_SCREENSHOT keeps a picture.
    std::string error;
    if (const char* keep = std::getenv("STEPPLAN_SCREENSHOT")) {
        EXPECT_TRUE(x.screenshot(keep, error)) << error;
    }
    type_command(display, id, "F");  // the last period: the run ends
    int status = -1;
    ASSERT_TRUE(app.ended(20, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(fortio::read_all_text("DONE.FLG"), " SCHEDBEN.PRN\r\n");
    EXPECT_NE(fortio::read_all_text("SCHEDBEN.PRN").find(" TOTAL MINED       1500.0"), std::string::npos)
        << fortio::read_all_text("SCHEDBEN.PRN");
}

// Empty commands repeat the one before them (200 t, then another 200 t of
// type 1); the window and the line mode schedule the same tons and journal
// the same lines.
TEST(StepplanWindow, TypedCommandsGiveWhatTheLineModeGives) {
    const std::vector<std::string> commands{"1 1 200", "", "1 0 250", "", "F", "1 2 50", "", "s 1 30", "F"};
    support::ScratchDir dir;
    ::unsetenv("DISPLAY");
    ::setenv("APPDATA", dir.path().c_str(), 1);
    write_plan("line");
    std::string input;
    for (const auto& c : commands) input += c + "\n";
    const auto line = support::run_process(support::bin("stepplan"), {"FL=DONE.FLG"}, dir.path() / "line", input);
    ASSERT_EQ(line.status, 0) << line.out << line.err;

    write_plan();
    support::XServer x;
    if (x.tools_missing()) GTEST_SKIP() << x.why();
    ASSERT_TRUE(x.started()) << x.why();
    const std::string display = x.display();
    support::Child app{support::spawn({support::bin("stepplan"), "FL=DONE.FLG"},
                         {"DISPLAY=" + display, "APPDATA=" + dir.path().string(), support::window_leak_suppressions()})};
    ASSERT_GT(app.pid, 0);
    std::string id;
    ASSERT_TRUE(wait_for([&] { return !(id = window(display, "STEPPLAN YEAR 1")).empty(); }, 20))
        << "the scheduling dialog did not appear";
    for (std::size_t n = 0; n < commands.size(); ++n) {
        // Each command is typed once the one before it is in the journal.
        ASSERT_TRUE(wait_for([&] { return !(id = window(display, "STEPPLAN YEAR [12]")).empty(); }, 20));
        type_command(display, id, commands[n]);
        if (n + 1 == commands.size()) break;  // the last F ends the run
        ASSERT_TRUE(wait_for([&] { return journal_lines() == static_cast<int>(n) + 1; }, 20))
            << "command " << n + 1 << " \"" << commands[n] << "\" did not arrive: "
            << fortio::read_all_text("SCHEDULE.JOU");
    }
    int status = -1;
    ASSERT_TRUE(app.ended(20, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(fortio::read_all_text("SCHEDULE.JOU"), "1 1 200\r\n\r\n1 0 250\r\n\r\nF\r\n1 2 50\r\n\r\ns 1 30\r\nF\r\n");
    for (const char* f : {"SCHEDULE.JOU", "SCHEDBEN.PRN", "SCHEDRCK.PRN", "PHASE.PRN", "SCHEDBEN_VOL.PRN",
                          "SCHEDRCK_VOL.PRN", "DONE.FLG"})
        EXPECT_EQ(fortio::read_all_text(f), fortio::read_all_text((dir.path() / "line" / f).string())) << f;
    EXPECT_NE(fortio::read_all_text("SCHEDBEN.PRN").find(" WEST               120.0 HIGH GRADE                  400.0"),
              std::string::npos)
        << fortio::read_all_text("SCHEDBEN.PRN");
}

}  // namespace
