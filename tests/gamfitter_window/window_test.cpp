// GAMFITTER on the window backend under Xvfb, as a person runs it: both
// answer sets taken, the options screen, Next Screen, a drag of the model
// curve with the mouse, Save, Quit.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "fortio/text.hpp"
#include "platform/image_files.hpp"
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

// The test's X server with the few steps this test takes on it.
class Xvfb {
public:
    bool ok() const { return x_.started(); }
    bool tools_missing() const { return x_.tools_missing(); }
    const std::string& why() const { return x_.why(); }
    const std::string& display() const { return x_.display(); }
    std::string xdotool(const std::vector<std::string>& args) const { return support::xdotool(x_.display(), args); }
    // The first window whose name matches, waiting up to `seconds`; "" when none.
    std::string window(const std::string& name, int seconds) const {
        std::string id;
        support::wait_for([&] { return !(id = xdotool({"search", "--name", name})).empty(); }, seconds);
        return id.substr(0, id.find('\n'));
    }
    bool screenshot(const std::string& path) const {
        std::string error;
        return x_.screenshot(path, error);
    }

private:
    support::XServer x_;
};

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(400)); }

// A grade project in METERS with one direction rising to 1.0 at 300 m,
// its set of GAMDRW.ANS drawn with one spherical structure.
void write_fixture() {
    support::write_palette(fs::current_path(), {{1, 255, 255, 255, "White"}});
    frame::AnswerRecord vg = support::variogram_answers(1, 50);
    vg.set_int("RES68", static_cast<std::int32_t>(variogram::kGamvrRecordLength));
    vg.set_text("VTITL", "Along strike", 1);
    support::write_answer_set("GAMVR.ANS", {vg});
    support::VarDirection d("Along strike", 1.0f, 0.9f);
    d.lag(50, 0.3f, 12).lag(100, 0.6f, 30).lag(200, 0.95f, 44).lag(300, 1.0f, 51);
    support::write_results("VARVAL.001", {d}, "CU");
    frame::AnswerRecord plot = variogram::new_plot_answers(1);
    plot.set_int("IOPT", 3, 1);
    plot.set_int("NVNEST", 1, 1);
    support::write_answer_set("GAMDRW.ANS", {plot});
}

store::Project grade_project() {
    store::Project p = support::grid_project(10, 10, 5, 10, 10, 10);
    p.ITYPE = 5;
    p.unit = fortio::pad("METERS", 6);
    return p;
}

// gamfitter started on the display, both choosers taken with Enter; the
// options screen's window id, or "" with a failure recorded. A program
// that could not open the display (it then runs without a window and
// ends) is started again, at most three times.
std::string to_options_screen(const Xvfb& x, support::Child& app,
                              const std::function<void(const std::string&)>& shot) {
    std::string first;
    for (int attempt = 0; attempt < 3 && first.empty(); ++attempt) {
        app.pid = support::spawn({support::bin("gamfitter"), "IX=0", "IY=0"},
                                 {"DISPLAY=" + x.display(), "APPDATA=" + fs::current_path().string(),
                                  support::window_leak_suppressions()});
        EXPECT_GT(app.pid, 0);
        int status = 0;
        bool ended = false;
        support::wait_for([&] {
            ended = ::waitpid(app.pid, &status, WNOHANG) == app.pid;
            return ended || !(first = x.window("Select Answer Set", 0)).empty();
        }, 30);
        if (!ended) break;
        app.pid = -1;
    }
    for (int i = 0; i < 2; ++i) {
        const std::string id = i == 0 ? first : x.window("Select Answer Set", 30);
        EXPECT_FALSE(id.empty()) << "chooser " << i + 1 << " did not appear";
        if (id.empty()) return {};
        pause();
        shot("chooser-" + std::to_string(i + 1) + ".png");
        x.xdotool({"mousemove", "--window", id, "20", "20"});
        x.xdotool({"key", "Return"});
        EXPECT_TRUE(support::wait_for([&] { return x.window("Select Answer Set", 0) != id; }, 20));
    }
    const std::string options = x.window("Variogram Display Options", 30);
    EXPECT_FALSE(options.empty());
    pause();
    return options;
}

// An X server and the fixture project; skipped where Xvfb or xdotool is
// missing.
class GamfitterWindow : public ::testing::Test {
public:
    void SetUp() override {
        if (!x.ok()) {
            if (!x.tools_missing()) FAIL() << x.why();
            GTEST_SKIP() << x.why();
        }
        write_fixture();
    }
    Xvfb x;
    support::ProjectFolder folder{grade_project()};
};

TEST_F(GamfitterWindow, DragSaveAndQuitUnderXvfb) {
    support::Child app;
    const char* keep = std::getenv("GAMFITTER_KEEP");
    auto shot = [&](const std::string& name) {
        ASSERT_TRUE(x.screenshot(name));
        if (keep) fs::copy_file(name, std::string(keep) + "-" + name, fs::copy_options::overwrite_existing);
    };
    const std::string options = to_options_screen(x, app, shot);
    ASSERT_FALSE(options.empty());
    shot("options.png");

    // Next Screen: the model panel beside the graph.
    x.xdotool({"mousemove", "--window", options, "54", "460", "click", "1"});
    ASSERT_TRUE(support::wait_for([&] { return x.window("Variogram Display Options", 0).empty(); }, 20));
    const std::string main = x.window("Variogram Modeling", 10);
    ASSERT_FALSE(main.empty());
    pause();
    shot("panel.png");

    // The range of the curve dragged to the left by 130 pixels (the graph
    // pane begins at x 330 below the menu bar), then Save and Quit.
    x.xdotool({"mousemove", "--window", main, "630", "324", "mousedown", "1"});
    for (int px = 620; px >= 500; px -= 10) {
        x.xdotool({"mousemove", "--window", main, std::to_string(px), "324"});
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    x.xdotool({"mouseup", "1"});
    pause();
    x.xdotool({"mousemove", "--window", main, "166", "519", "click", "1"});
    ASSERT_TRUE(support::wait_for([] {
        return support::read_answer_record("GAMDRW.ANS", variogram::gamdrw_answers(), 1).get_real("RANGE", 1, 1) != 100.0f;
    }, 20)) << "Save did not write the set";
    pause();
    shot("saved.png");
    platform::RgbImage before, after;
    std::string error;
    ASSERT_TRUE(platform::read_png("panel.png", before, error)) << error;
    ASSERT_TRUE(platform::read_png("saved.png", after, error)) << error;
    EXPECT_NE(before.rgb, after.rgb);  // the new curve
    x.xdotool({"mousemove", "--window", main, "292", "519", "click", "1"});
    int status = -1;
    ASSERT_TRUE(app.ended(20, status)) << "Quit did not end the run";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // 130 of the drawing area's 656.6 pixels: about a fifth to the left.
    EXPECT_NEAR(support::read_answer_record("GAMDRW.ANS", variogram::gamdrw_answers(), 1).get_real("RANGE", 1, 1), 60.4f,
                1.0f);
    EXPECT_FALSE(fs::exists("GAMFITTER_FLAG_FILE_RUNOK.DAT"));
}

TEST_F(GamfitterWindow, QuitOnTheOptionsScreenEndsTheRun) {
    const std::string before = support::record_bytes(
        support::read_answer_record("GAMDRW.ANS", variogram::gamdrw_answers(), 1));
    support::Child app;
    const std::string options = to_options_screen(x, app, [](const std::string&) {});
    ASSERT_FALSE(options.empty());
    x.xdotool({"mousemove", "--window", options, "366", "460", "click", "1"});
    int status = -1;
    ASSERT_TRUE(app.ended(20, status)) << "Quit did not end the run";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(support::record_bytes(support::read_answer_record("GAMDRW.ANS", variogram::gamdrw_answers(), 1)), before);
    EXPECT_FALSE(fs::exists("GAMFITTER_FLAG_FILE_RUNOK.DAT"));
}

}  // namespace
