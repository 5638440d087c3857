/*
 * Starts programs with posix_spawn and turns their wait status into a ChildResult. run_child picks
 * the executable, spawns it and waits, either without bound or through wait_limited; open_viewer
 * is a thin layer over it. find_program walks PATH by itself, while run_child leaves that search
 * to posix_spawnp.
 */
#include "platform/process.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

bool executable(const std::string& p) {
    struct stat sb {};
    return ::stat(p.c_str(), &sb) == 0 && S_ISREG(sb.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// Waits for the child up to `limit` seconds, polling at growing intervals
// (1 ms to 50 ms).
enum class Waited { Ended, Lost, TimedOut };
// Fills st when the child ended by itself. The pauses run 1, 2, 4, 8, 16, 32 and then 50 ms, so a
// short child is noticed quickly and a long one costs about 20 wake-ups a second.
Waited wait_limited(pid_t pid, double limit, int& st) {
    using namespace std::chrono;
    const auto end = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(limit));
    auto pause = milliseconds(1);
    while (true) {
        const pid_t w = ::waitpid(pid, &st, WNOHANG);
        if (w == pid) return Waited::Ended;
        if (w < 0 && errno != EINTR) return Waited::Lost;
        // Tested after waitpid, so a child that ended during the last sleep still counts as Ended.
        if (steady_clock::now() >= end) break;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    // Reaps the killed child, which would otherwise stay a zombie.
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return Waited::TimedOut;
}

}  // namespace

std::string find_program(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return executable(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (true) {
        const std::size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        // An empty entry means the current directory: "a::b" tries a, then ".", then b, and an
        // unset PATH tries just ".".
        if (dir.empty()) dir = ".";
        if (executable(dir + "/" + name)) return dir + "/" + name;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return {};
}

ChildResult run_child(const std::vector<std::string>& argv, const std::string& folder, double time_limit) {
    ChildResult r;
    if (argv.empty() || argv[0].empty()) return r;
    std::string exe = argv[0];
    bool search = exe.find('/') == std::string::npos;
    if (search && !folder.empty() && executable(folder + "/" + exe)) {
        exe = folder + "/" + exe;
        search = false;
    }
    // The spawn call wants writable strings. cargv points into args, so args must not change or go
    // away before the spawn; argv[0] is passed as given even when exe was found in the folder.
    std::vector<std::string> args = argv;
    std::vector<char*> cargv;
    for (auto& a : args) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int rc = search ? ::posix_spawnp(&pid, exe.c_str(), &fa, nullptr, cargv.data(), environ)
                    : ::posix_spawn(&pid, exe.c_str(), &fa, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return r;
    int st = 0;
    if (time_limit > 0) {
        const Waited w = wait_limited(pid, time_limit, st);
        if (w == Waited::Lost) return r;
        if (w == Waited::TimedOut) {
            r.started = true;
            r.timed_out = true;
            r.status = 128 + SIGKILL;
            return r;
        }
    } else {
        while (::waitpid(pid, &st, 0) < 0) {
            if (errno != EINTR) return r;
        }
    }
    // A child that could not exec reports 127 from the spawn helper.
    if (WIFEXITED(st) && WEXITSTATUS(st) == 127) return r;
    r.started = true;
    // Exit code 3 gives 3; death by SIGTERM (15) gives 143.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

bool open_viewer(const std::string& path) {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    if (!(d && *d) && !(w && *w)) return false;
    ChildResult r = run_child({"xdg-open", path});
    return r.started && r.status == 0;
}

}  // namespace platform
