// wintest on the headless backend (pixel-exact screenshots against their
// digests) and on the window backend under Xvfb, driven by xdotool.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/image_files.hpp"
#include "platform/process.hpp"
#include "support/process.hpp"
#include "support/scratch_dir.hpp"
#include "support/xserver.hpp"

namespace {

namespace fs = std::filesystem;
using support::spawn;
using support::wait_for;
using support::xdotool;
const fs::path kGolden = STRATIVA_WINTEST_GOLDEN;

std::uint64_t digest(const platform::RgbImage& img) {
    std::uint64_t h = 1469598103934665603ULL;
    for (std::uint8_t b : img.rgb) h = (h ^ b) * 1099511628211ULL;
    return h;
}

std::string line_of(const std::string& name) {
    platform::RgbImage img;
    std::string error;
    if (!platform::read_png(name, img, error)) return error;
    std::ostringstream o;
    o << name << " " << img.width << "x" << img.height << " " << std::hex << digest(img);
    return o.str();
}

TEST(WintestHeadless, ScreenshotsArePixelExact) {
    support::ScratchDir dir;
    auto r = support::run_process(support::bin("wintest"), {"SCRIPT=" + (kGolden / "session.txt").string()},
                                  fs::current_path());
    ASSERT_EQ(r.status, 0) << r.err;
    // The transcript: the panel in its pane, the picker in its own loop, the
    // grid dialog, the view saved under the selector's answer.
    EXPECT_NE(r.out.find("show 20010 semi-modeless \"Select Color for Model Curve\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("hide 20010"), std::string::npos);
    EXPECT_NE(r.out.find("save \"Select Graphic Output File\" FIGURE 2.PNG -> VIEW.BMP"), std::string::npos);
    EXPECT_TRUE(fs::exists("VIEW.BMP"));

    std::ifstream in(kGolden / "shots.txt");
    std::string want;
    int n = 0;
    while (std::getline(in, want)) {
        if (want.empty()) continue;
        const std::string name = want.substr(0, want.find(' '));
        EXPECT_EQ(line_of(name), want);
        ++n;
    }
    EXPECT_EQ(n, 5);
    // Every step changed the picture.
    EXPECT_NE(line_of("start.png"), line_of("dragging.png"));
    platform::RgbImage a, b;
    std::string error;
    ASSERT_TRUE(platform::read_png("drawn.png", a, error));
    ASSERT_TRUE(platform::read_png("picked.png", b, error));
    EXPECT_NE(digest(a), digest(b));
}

TEST(WintestWindow, ClickUnderXvfbChangesTheWindow) {
    support::ScratchDir dir;
    support::XServer x;
    if (x.tools_missing()) GTEST_SKIP() << x.why();
    ASSERT_TRUE(x.started()) << x.why();
    const std::string display = x.display();

    // The font library keeps caches to the end of the process; sanitizer
    // builds are told so.
    // A program that could not open the display is started again (at most
    // three times): the window must appear.
    auto start = [&] {
        return spawn({support::bin("wintest"), "SHOT=shot"},
                     {"DISPLAY=" + display, support::window_leak_suppressions()});
    };
    support::Child stop_app{-1};
    for (int attempt = 0; attempt < 3 && !fs::exists("shot-0.png"); ++attempt) {
        stop_app.pid = start();
        ASSERT_GT(stop_app.pid, 0);
        bool ended = false;
        wait_for([&] {
            int status = 0;
            ended = ::waitpid(stop_app.pid, &status, WNOHANG) == stop_app.pid;
            return ended || fs::exists("shot-0.png");
        }, 20);
        if (!ended) break;
        stop_app.pid = -1;
    }
    ASSERT_TRUE(fs::exists("shot-0.png")) << "the window did not appear";
    const pid_t app = stop_app.pid;
    std::string id;
    ASSERT_TRUE(wait_for([&] { return !(id = xdotool(display, {"search", "--name", "Window Test"})).empty(); }, 20));
    id = id.substr(0, id.find('\n'));

    // "&Next" of the model panel: the next figure.
    xdotool(display, {"mousemove", "--window", id, "103", "547", "click", "1"});
    ASSERT_TRUE(wait_for([] { return fs::exists("shot-1.png"); }, 20)) << "the click did not arrive";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    platform::RgbImage before, after;
    std::string error;
    ASSERT_TRUE(platform::read_png("shot-0.png", before, error)) << error;
    ASSERT_TRUE(platform::read_png("shot-1.png", after, error)) << error;
    EXPECT_EQ(after.width, 1000);
    EXPECT_EQ(after.height, 600);
    EXPECT_NE(digest(before), digest(after));
    if (const char* keep = std::getenv("WINTEST_KEEP")) fs::copy_file("shot-1.png", keep, fs::copy_options::overwrite_existing);

    // "&Quit" ends the run.
    xdotool(display, {"mousemove", "--window", id, "295", "547", "click", "1"});
    int status = -1;
    ASSERT_TRUE(wait_for([&] { return ::waitpid(app, &status, WNOHANG) == app; }, 20)) << "Quit did not end the run";
    stop_app.pid = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
