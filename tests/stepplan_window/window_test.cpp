// STEPPLAN's window under Xvfb: commands typed into the dialog's field with
// xdotool; the reports and the journal they write, also beside those of the
// same commands given to the line mode.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Clicking into the field puts the cursor after the blank it holds; without
// a click the field keeps the focus the program gave it, its text selected.
void type_command(const std::string& display, const std::string& id, const std::string& text, bool click = true) {
    // The command field lies at (6, 28) dialog units: (9, 49) pixels.
    if (click)
        xdotool(display, {"mousemove", "--window", id, "60", "58", "click", "1"});
    else
        xdotool(display, {"mousemove", "--window", id, "60", "58"});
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

// True once the program has slept for half a second on end, waiting for
// what the user does: what was typed before has been taken and answered.
bool waits_for_input(pid_t pid) {
    int asleep = 0;
    return wait_for([&] {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t name_end = line.rfind(')');
        const bool sleeping = name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'S';
        asleep = sleeping ? asleep + 1 : 0;
        return asleep >= 5;
    }, 20);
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
// type 1); a command typed after a refused one replaces the message in the
// field; the window and the line mode schedule the same tons and journal
// the same lines.
TEST(StepplanWindow, TypedCommandsGiveWhatTheLineModeGives) {
    struct Typed {
        std::string text;
        bool journaled = true;
    };
    const std::vector<Typed> commands{{"1 1 200"}, {""},       {"9 A", false}, {"1 0 250"}, {""},
                                      {"F"},       {"1 2 50"}, {""},           {"s 1 30"},  {"F"}};
    support::ScratchDir dir;
    ::unsetenv("DISPLAY");
    ::setenv("APPDATA", dir.path().c_str(), 1);
    write_plan("line");
    std::string input;
    for (const auto& c : commands) input += c.text + "\n";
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
    int journaled = 0;
    for (std::size_t n = 0; n < commands.size(); ++n) {
        // Each command is typed once the one before it was carried out: in
        // the journal, or, refused, its message shown and the program back
        // at its wait.
        ASSERT_TRUE(wait_for([&] { return !(id = window(display, "STEPPLAN YEAR [12]")).empty(); }, 20));
        type_command(display, id, commands[n].text, n == 0);
        if (n + 1 == commands.size()) break;  // the last F ends the run
        if (!commands[n].journaled) {
            ASSERT_TRUE(waits_for_input(app.pid)) << "command " << n + 1 << " \"" << commands[n].text << "\"";
            continue;
        }
        ++journaled;
        ASSERT_TRUE(wait_for([&] { return journal_lines() == journaled; }, 20))
            << "command " << n + 1 << " \"" << commands[n].text << "\" did not arrive: "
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
