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

extern char** environ;

namespace {

namespace fs = std::filesystem;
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

// A child started from an argument vector, with extra environment entries.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
    std::vector<std::string> args = argv, envs;
    for (char** e = environ; *e; ++e) envs.emplace_back(*e);
    for (const auto& e : env) envs.push_back(e);
    std::vector<char*> ca, ce;
    for (auto& a : args) ca.push_back(a.data());
    ca.push_back(nullptr);
    for (auto& e : envs) ce.push_back(e.data());
    ce.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, ca[0], nullptr, nullptr, ca.data(), ce.data()) != 0) return -1;
    return pid;
}

// xdotool's output, or empty.
std::string xdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"env", "DISPLAY=" + display, "xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = support::run_process(platform::find_program("env"), {argv.begin() + 1, argv.end()}, fs::current_path());
    return r.status == 0 ? r.out : std::string();
}

template <class F>
bool wait_for(F f, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST(WintestWindow, ClickUnderXvfbChangesTheWindow) {
    if (platform::find_program("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    if (platform::find_program("xdotool").empty())
        GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
    support::ScratchDir dir;
    // A free display of our own: the lock file must hold our server's
    // process number (another test run may have taken the same number
    // between the look and the start), and the server must answer a client
    // before the program under test connects.
    int number = 90;
    pid_t xvfb = -1;
    auto ours = [&] {
        std::ifstream lock("/tmp/.X" + std::to_string(number) + "-lock");
        long pid = 0;
        return lock >> pid && pid == xvfb && fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) &&
               !xdotool(":" + std::to_string(number), {"getdisplaygeometry"}).empty();
    };
    for (int attempt = 0; attempt < 10 && xvfb <= 0; ++attempt, ++number) {
        while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
               fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            ++number;
        xvfb = spawn({"Xvfb", ":" + std::to_string(number), "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        ASSERT_GT(xvfb, 0);
        if (wait_for(ours, 20)) break;
        ::kill(xvfb, SIGTERM);
        ::waitpid(xvfb, nullptr, 0);
        xvfb = -1;
    }
    ASSERT_GT(xvfb, 0) << "Xvfb did not start";
    const std::string display = ":" + std::to_string(number);
    struct Stop {
        pid_t pid;
        ~Stop() {
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } stop_xvfb{xvfb};

    // The font library keeps caches to the end of the process; sanitizer
    // builds are told so.
    // A program that could not open the display is started again (at most
    // three times): the window must appear.
    auto start = [&] {
        return spawn({support::bin("wintest"), "SHOT=shot"},
                     {"DISPLAY=" + display, "LSAN_OPTIONS=suppressions=" + (kGolden.parent_path() / "lsan.supp").string()});
    };
    Stop stop_app{-1};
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
