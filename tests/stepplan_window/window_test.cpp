// One period scheduled in STEPPLAN's window under Xvfb: the command typed
// into the dialog's field with xdotool, Enter, F; the reports written.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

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
    xdotool(display, {"type", "--delay", "20", text});
    xdotool(display, {"key", "Return"});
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
    // The field holds one blank, which the typed text follows.
    ASSERT_TRUE(wait_for([] { return fortio::read_all_text("SCHEDULE.JOU") == " 1 A\r\n"; }, 20))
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

}  // namespace
