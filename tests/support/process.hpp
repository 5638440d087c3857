// Runs a built program as a child process (argument vector, no shell), in a
// given folder, stdin from /dev/null (or a given text), stdout and stderr
// captured.
//
//   auto r = support::run_process(support::bin("frmtest"), {"TF=NONE"}, dir.path());
//   EXPECT_EQ(r.status, 0);
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace support {

struct ProcessResult {
    int status = -1;  // exit status; 128 + signal when killed; -1 when it did not start
    std::string out;  // stdout
    std::string err;  // stderr
};

ProcessResult run_process(const std::string& exe, const std::vector<std::string>& args,
                          const std::filesystem::path& cwd);
// The same with `input` as the program's stdin.
ProcessResult run_process(const std::string& exe, const std::vector<std::string>& args,
                          const std::filesystem::path& cwd, const std::string& input);
// Path of a program built into bin/.
std::string bin(const std::string& name);

}  // namespace support
