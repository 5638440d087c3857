// An X server of a test's own (Xvfb) and the helpers that drive programs on
// it with xdotool:
//
//   support::XServer x;                        // a free display, answering
//   if (!x.started()) GTEST_SKIP() << x.why();
//   pid_t app = support::spawn({support::bin("wintest")}, {"DISPLAY=" + x.display()});
//   support::wait_for([&] { return !support::xdotool(x.display(), {"search", "--name", "T"}).empty(); }, 20);
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace support {

class XServer {
public:
    // Starts Xvfb (1280x800x24) on a free display whose lock holds our
    // server and which answers a client; at most ten tries.
    XServer();
    ~XServer();  // the server stopped
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool started() const { return pid_ > 0; }
    const std::string& why() const { return why_; }  // when not started
    // Not started because Xvfb or xdotool is not installed (a test then
    // skips; a server that would not start is a failure).
    bool tools_missing() const { return tools_missing_; }
    const std::string& display() const { return display_; }
    // The whole screen saved as PNG; false with `error` set when it fails.
    bool screenshot(const std::string& path, std::string& error) const;

private:
    pid_t pid_ = -1;
    std::string display_, why_;
    bool tools_missing_ = false;
};

// A child process that is ended (SIGTERM) and reaped when the object goes,
// unless pid was set to 0 after the child ended by itself.
struct Child {
    pid_t pid = -1;
    ~Child();
    // True when the child ended within `seconds` (it is then reaped and pid
    // set to 0), its wait status in `status`.
    bool ended(int seconds, int& status);
};

// A child started from an argument vector (looked up on PATH), with extra
// environment entries; -1 when it could not start.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
// Ends a child that `spawn` started (SIGTERM) and reaps it.
void stop_child(pid_t pid);
// The environment entry that keeps the leak checker of a sanitized build
// quiet about the caches the system's font library holds until exit;
// programs with a window are started with it.
std::string window_leak_suppressions();

// xdotool's output on the display, or empty.
std::string xdotool(const std::string& display, const std::vector<std::string>& args);

// Polls `f` ten times a second for up to `seconds`, at least once.
template <class F>
bool wait_for(F f, int seconds) {
    for (int i = 0;; ++i) {
        if (f()) return true;
        if (i >= seconds * 10) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace support
