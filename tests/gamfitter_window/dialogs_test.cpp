// GAMFITTER's dialogs in real windows under Xvfb, where the layout puts
// their controls: the chooser's Help and Continue buttons are pressed with
// the mouse at their places, and the error box of a missing results file
// has the size of its text and closes with its OK button.
// DIALOGS_KEEP=PREFIX keeps the screenshots.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "fortio/text.hpp"
#include "platform/backends.hpp"
#include "platform/resources.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/palette_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/varval_builder.hpp"
#include "support/xserver.hpp"
#include "variogram/plot_answers.hpp"

namespace fs = std::filesystem;

namespace {

// The window of that name (a regular expression), waiting up to `seconds`;
// "" when none.
std::string window(const support::XServer& x, const std::string& name, int seconds) {
    std::string id;
    support::wait_for([&] { return !(id = support::xdotool(x.display(), {"search", "--name", name})).empty(); },
                      seconds);
    return id.substr(0, id.find('\n'));
}

// The middle of a control of the dialog as shown, in window pixels.
std::pair<int, int> middle(const platform::Dialog& d, int control) {
    const platform::Control* c = d.control(control);
    EXPECT_NE(c, nullptr) << control;
    if (!c) return {0, 0};
    return {platform::dialog_px_x(c->x) + platform::dialog_px_x(c->w) / 2,
            platform::dialog_px_y(c->y) + platform::dialog_px_y(c->h) / 2};
}

void click(const support::XServer& x, const std::string& id, std::pair<int, int> at) {
    support::xdotool(x.display(), {"mousemove", "--window", id, std::to_string(at.first), std::to_string(at.second),
                                   "click", "1"});
}

// "WxH" of a window.
std::string size_of(const support::XServer& x, const std::string& id) {
    const std::string g = support::xdotool(x.display(), {"getwindowgeometry", id});
    const auto at = g.find("Geometry: ");
    return at == std::string::npos ? g : g.substr(at + 10, g.find('\n', at) - at - 10);
}

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(400)); }

TEST(GamfitterDialogsWindow, ButtonsWhereTheLayoutPutsThemAndBoxesSizedToTheirText) {
    support::XServer x;
    if (!x.started()) {
        if (!x.tools_missing()) FAIL() << x.why();
        GTEST_SKIP() << x.why();
    }
    store::Project p = support::grid_project(10, 10, 5, 10, 10, 10);
    p.ITYPE = 5;
    p.unit = fortio::pad("METERS", 6);
    support::ProjectFolder folder(p);
    support::write_standard_palette(fs::current_path());
    frame::AnswerRecord vg = support::variogram_answers(1, 50);
    vg.set_int("RES68", static_cast<std::int32_t>(variogram::kGamvrRecordLength));
    support::write_answer_set("GAMVR.ANS", {vg});
    frame::AnswerRecord plot = variogram::new_plot_answers(1);
    plot.set_int("IOPT", 3, 1);
    support::write_answer_set("GAMDRW.ANS", {plot});  // and no results file

    const char* keep = std::getenv("DIALOGS_KEEP");
    auto shot = [&](const std::string& name) {
        std::string error;
        ASSERT_TRUE(x.screenshot(name, error)) << error;
        if (keep) fs::copy_file(name, std::string(keep) + "-" + name, fs::copy_options::overwrite_existing);
    };
    const platform::Dialog chooser = platform::as_shown(*platform::resource_dialog(platform::kDlgAnswerSet));
    support::Child app;
    std::string id;
    // A program that could not open the display ends at once: started
    // again, at most three times.
    for (int attempt = 0; attempt < 3 && id.empty(); ++attempt) {
        app.pid = support::spawn({support::bin("gamfitter"), "IX=0", "IY=0"},
                                 {"DISPLAY=" + x.display(), "APPDATA=" + fs::current_path().string(),
                                  support::window_leak_suppressions()});
        ASSERT_GT(app.pid, 0);
        int status = 0;
        if (!(id = window(x, "^Select Answer Set", 30)).empty() || !app.ended(0, status)) break;
    }
    ASSERT_FALSE(id.empty()) << "the chooser did not appear";
    pause();
    shot("chooser.png");
    EXPECT_EQ(size_of(x, id), std::to_string(platform::dialog_px_x(chooser.w)) + "x" +
                                  std::to_string(platform::dialog_px_y(chooser.h)));

    // Help, then Continue, with the mouse.
    click(x, id, middle(chooser, 7005));
    const std::string help = window(x, "^Strativa Information$", 20);
    ASSERT_FALSE(help.empty()) << "Help did not answer";
    pause();
    shot("help.png");
    support::xdotool(x.display(), {"key", "--window", help, "Return"});
    ASSERT_TRUE(support::wait_for([&] { return window(x, "^Strativa Information$", 0).empty(); }, 20));
    // The chooser comes back in a window of its own.
    id = window(x, "^Select Answer Set", 20);
    ASSERT_FALSE(id.empty());
    pause();
    click(x, id, middle(chooser, platform::kOK));
    std::string second;
    ASSERT_TRUE(support::wait_for([&] { return (second = window(x, "^Select Answer Set", 0)) != id; }, 20))
        << "Continue did not answer";
    ASSERT_FALSE(second.empty());
    pause();
    click(x, second, middle(chooser, platform::kOK));

    // Next Screen: the model panel finds no results file.
    const std::string options = window(x, "^Variogram Display Options$", 30);
    ASSERT_FALSE(options.empty());
    pause();
    shot("options.png");  // the pens' swatches in the shipped palette's colours
    const platform::Dialog screen = *platform::resource_dialog(platform::kDlgPlotOptions);
    click(x, options, middle(screen, 1003));
    const std::string error = window(x, "^Strativa Error$", 30);
    ASSERT_FALSE(error.empty()) << "no error box";
    pause();
    shot("error.png");
    platform::Dialog box = *platform::resource_dialog(platform::kDlgError);
    box.control(1002)->text = "Cannot Open Variogram data file VARVAL.001";
    box = platform::as_shown(box);
    EXPECT_EQ(size_of(x, error),
              std::to_string(platform::dialog_px_x(box.w)) + "x" + std::to_string(platform::dialog_px_y(box.h)));
    click(x, error, middle(box, platform::kOK));
    ASSERT_TRUE(support::wait_for([&] { return window(x, "^Strativa Error$", 0).empty(); }, 20))
        << "OK did not close the box";

    // Quit on the model panel.
    const std::string main = window(x, "^Variogram Modeling$", 20);
    ASSERT_FALSE(main.empty());
    pause();
    shot("panel.png");
    const platform::Dialog panel = *platform::resource_dialog(platform::kDlgModelPanel);
    auto quit = middle(panel, platform::kCancel);
    quit.second += platform::kMenuBarHeight;
    click(x, main, quit);
    int status = -1;
    ASSERT_TRUE(app.ended(20, status)) << "Quit did not end the run";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
