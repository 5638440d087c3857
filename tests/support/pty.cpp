/*
 * Starts a program on a pseudo-terminal and plays a scripted user, collecting everything it shows
 * in one growing screen text. For each step read_until gathers output until the prompt appears,
 * then the answer is typed. After the last step the remaining output is read until the program
 * closes its terminal, and its exit status is collected.
 */
#include "support/pty.hpp"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

namespace support {

namespace fs = std::filesystem;

namespace {

// Reads from the terminal until `text` has been shown since `from`, or the
// program ends, or ten seconds pass.
bool read_until(int fd, PtyRun& run, std::size_t from, const std::string& text) {
    // The limit covers the whole wait, however many pieces the output arrives in.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // An empty text never matches, so such a call reads on until the terminal closes or time runs
    // out.
    while (text.empty() || run.screen.find(text, from) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the check of the time left.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // The end of the program is success only for a caller that waited for no text; otherwise
        // the prompt never came.
        if (n <= 0) return text.empty();  // the program closed its terminal
        run.screen.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

PtyRun run_on_terminal(const std::string& exe, const std::vector<std::string>& args, const fs::path& cwd, int cols,
                       const std::vector<Step>& steps) {
    std::vector<std::string> argv_s{exe};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The size is set before the program starts, so it sees the wanted width from its first query.
    winsize ws{};
    ws.ws_row = 24;
    ws.ws_col = static_cast<unsigned short>(cols);
    int fd = -1;
    const pid_t pid = ::forkpty(&fd, nullptr, nullptr, &ws);
    PtyRun run;
    if (pid < 0) {
        run.no_terminal = true;
        return run;
    }
    if (pid == 0) {
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    std::size_t from = 0;
    for (const auto& s : steps) {
        if (!read_until(fd, run, from, s.wait_for)) {
            run.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        // Everything read so far counts as seen, so a prompt shown once cannot satisfy two steps.
        // The mark is set before typing, so that the reply to this answer is searched in full.
        from = run.screen.size();
        if (::write(fd, s.send.data(), s.send.size()) != static_cast<ssize_t>(s.send.size())) break;
    }
    // This also collects what was still waiting after a kill. Its result is not needed, and
    // closing the terminal hangs up a program that is still running.
    read_until(fd, run, run.screen.size(), "");  // to the end of the program
    ::close(fd);
    int st = 0;
    ::waitpid(pid, &st, 0);
    // A run killed after a missed prompt gives 128 + 9 = 137.
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return run;
}

}  // namespace support
