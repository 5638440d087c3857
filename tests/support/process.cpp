/*
 * Runs a program by fork and execv, with its three standard streams redirected to files. Output
 * goes to temporary files instead of pipes, so the parent can simply wait and read them afterwards
 * without a full pipe blocking the child. Both run_process forms end in run_with and differ only
 * in the file that becomes stdin.
 */
#include "support/process.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fortio/files.hpp"

namespace support {

std::string bin(const std::string& name) { return std::string(STRATIVA_BIN_DIR) + "/" + name; }

namespace {

ProcessResult run_with(const std::string& exe, const std::vector<std::string>& args, const std::filesystem::path& cwd,
                       const std::string& input_file) {
    ProcessResult r;
    char out_t[] = "/tmp/strativa-out-XXXXXX";
    char err_t[] = "/tmp/strativa-err-XXXXXX";
    int out_fd = ::mkstemp(out_t);
    int err_fd = ::mkstemp(err_t);
    if (out_fd < 0 || err_fd < 0) return r;
    std::vector<std::string> argv_s{exe};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    // These pointers lead into the strings of argv_s, which must not change from here on. The list
    // is built before the fork, and execv needs the null at its end.
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string dir = cwd.string();
    pid_t pid = ::fork();
    if (pid == 0) {
        int in = ::open(input_file.c_str(), O_RDONLY);
        if (in >= 0) ::dup2(in, 0);
        ::dup2(out_fd, 1);
        ::dup2(err_fd, 2);
        // The folder changes before execv, so a relative exe would be looked up from the new
        // folder. Exit status 126 means the folder could not be entered, 127 that the program
        // could not be started.
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    if (pid > 0) {
        int st = 0;
        // A wait interrupted by a signal is simply repeated.
        while (::waitpid(pid, &st, 0) < 0) {
        }
        // A child killed by SIGKILL (9) gives 137.
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    ::close(out_fd);
    ::close(err_fd);
    r.out = fortio::read_all_text(out_t);
    r.err = fortio::read_all_text(err_t);
    ::unlink(out_t);
    ::unlink(err_t);
    return r;
}

}  // namespace

ProcessResult run_process(const std::string& exe, const std::vector<std::string>& args,
                          const std::filesystem::path& cwd) {
    return run_with(exe, args, cwd, "/dev/null");
}

ProcessResult run_process(const std::string& exe, const std::vector<std::string>& args,
                          const std::filesystem::path& cwd, const std::string& input) {
    char in_t[] = "/tmp/strativa-in-XXXXXX";
    const int in_fd = ::mkstemp(in_t);
    if (in_fd < 0) return {};
    // If the input could not be written in full, the program is not run and the status stays -1.
    const bool written = ::write(in_fd, input.data(), input.size()) == static_cast<ssize_t>(input.size());
    ::close(in_fd);
    ProcessResult r = written ? run_with(exe, args, cwd, in_t) : ProcessResult{};
    ::unlink(in_t);
    return r;
}

}  // namespace support
