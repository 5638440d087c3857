/*
 * Runs a virtual X display for tests, sends it xdotool commands and saves its screen as a PNG. The
 * constructor looks for both tools, then tries display numbers from 90 upwards until a server it
 * spawned itself answers; otherwise the reason stays in why_. Processes begin in spawn and are
 * ended by stop_child, which both destructors call.
 */
#include "support/xserver.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <cstdint>
#include <fstream>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/image_files.hpp"
#include "platform/process.hpp"
#include "support/process.hpp"

extern char** environ;

namespace support {

namespace fs = std::filesystem;

// Returns the process number, or -1 on failure; argv needs at least the program name. The pointer
// arrays are filled only once the string vectors are complete, since growth could move the
// strings.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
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

void stop_child(pid_t pid) {
    // kill() with 0 or a negative number would signal a whole process group.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

std::string xdotool(const std::string& display, const std::vector<std::string>& args) {
    // Going through env sets DISPLAY for this one command and leaves the test's own environment
    // alone.
    std::vector<std::string> argv{"DISPLAY=" + display, "xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = run_process(platform::find_program("env"), argv, fs::current_path());
    return r.status == 0 ? r.out : std::string();
}

XServer::XServer() {
    if (platform::find_program("Xvfb").empty()) {
        why_ = "Xvfb is not installed (scripts/setup installs it)";
        tools_missing_ = true;
        return;
    }
    if (platform::find_program("xdotool").empty()) {
        why_ = "xdotool is not installed (scripts/setup installs it)";
        tools_missing_ = true;
        return;
    }
    // The lock file must hold our server's process number (another test run
    // may have taken the same number between the look and the start), and
    // the server must answer a client before a program connects.
    int number = 90;
    auto ours = [&] {
        std::ifstream lock("/tmp/.X" + std::to_string(number) + "-lock");
        long pid = 0;
        return lock >> pid && pid == pid_ && fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) &&
               !xdotool(":" + std::to_string(number), {"getdisplaygeometry"}).empty();
    };
    // Numbers in use are skipped without costing an attempt: with 90 and 91 taken, the first
    // attempt uses 92 and the next looks from 93.
    for (int attempt = 0; attempt < 10; ++attempt, ++number) {
        while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
               fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            ++number;
        // -noreset: the server would otherwise start over each time its last
        // client leaves (the check below is one), and a program connecting
        // in that moment is refused.
        pid_ = spawn({"Xvfb", ":" + std::to_string(number), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                      "-noreset"});
        if (pid_ <= 0) break;
        if (wait_for(ours, 20)) {
            display_ = ":" + std::to_string(number);
            return;
        }
        stop_child(pid_);
        // The process is already reaped, so the destructor must not signal its number again.
        pid_ = -1;
    }
    why_ = "Xvfb did not start";
}

XServer::~XServer() { stop_child(pid_); }

Child::~Child() { stop_child(pid); }

bool Child::ended(int seconds, int& status) {
    if (pid <= 0) return false;
    // WNOHANG makes waitpid return 0 while the child still runs, so the wait goes on until it ends
    // or the time is up. status is in waitpid's encoded form.
    const bool done = wait_for([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, seconds);
    // Clearing pid keeps the destructor from stopping a reaped process; a later call returns
    // false.
    if (done) pid = 0;
    return done;
}

bool XServer::screenshot(const std::string& path, std::string& error) const {
    Display* d = started() ? XOpenDisplay(display_.c_str()) : nullptr;
    if (!d) {
        error = "cannot open display " + display_;
        return false;
    }
    const Window root = DefaultRootWindow(d);
    XWindowAttributes at{};
    XGetWindowAttributes(d, root, &at);
    XImage* img = XGetImage(d, root, 0, 0, static_cast<unsigned>(at.width), static_cast<unsigned>(at.height), AllPlanes,
                            ZPixmap);
    bool ok = false;
    if (img) {
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(at.width) * static_cast<std::size_t>(at.height) * 3);
        std::size_t k = 0;
        for (int y = 0; y < at.height; ++y)
            for (int x = 0; x < at.width; ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                // The shifts fit masks of 0xFF0000, 0xFF00 and 0xFF: pixel 0x336699 gives 0x33,
                // 0x66, 0x99.
                rgb[k++] = static_cast<std::uint8_t>((p & img->red_mask) >> 16);
                rgb[k++] = static_cast<std::uint8_t>((p & img->green_mask) >> 8);
                rgb[k++] = static_cast<std::uint8_t>(p & img->blue_mask);
            }
        ok = platform::write_png(path, at.width, at.height, rgb.data(), error);
        XDestroyImage(img);
    } else {
        error = "cannot read the screen";
    }
    XCloseDisplay(d);
    return ok;
}

std::string window_leak_suppressions() {
    // A NAME=value string, the form spawn takes in env.
    return "LSAN_OPTIONS=suppressions=" + std::string(STRATIVA_SOURCE_DIR) + "/tests/support/lsan.supp";
}

}  // namespace support
