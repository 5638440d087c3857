/*
 * Keeps the program's name and arguments for the whole process and works out paths from them.
 * set_command_line fills both slots, set_arguments replaces the arguments alone, and both PROGPATH
 * forms end in prefix_command, differing in where argument 0 comes from.
 */
#include "platform/cmdline.hpp"

#include <climits>
#include <unistd.h>

namespace platform {

namespace {
std::vector<std::string>& args_slot() {
    static std::vector<std::string> a;
    return a;
}
std::string& name_slot() {
    static std::string n;
    return n;
}
}  // namespace

const std::string& program_name() { return name_slot(); }

void set_command_line(int argc, char** argv) {
    name_slot() = argc > 0 && argv[0] ? argv[0] : "";
    std::vector<std::string> a;
    for (int i = 1; i < argc; ++i) a.emplace_back(argv[i]);
    args_slot() = std::move(a);
}

void set_arguments(std::vector<std::string> args) { args_slot() = std::move(args); }

const std::vector<std::string>& arguments() { return args_slot(); }

namespace {

// The first token of a command line; one in double quotes whole, without them.
std::string_view first_token(std::string_view line) {
    const std::size_t b = line.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    line.remove_prefix(b);
    if (line.front() == '"') {
        line.remove_prefix(1);
        // Without a closing quote find gives npos, and the rest of the line is the token.
        return line.substr(0, line.find('"'));
    }
    return line.substr(0, line.find(' '));
}

// The length of `result` on entry is the field width. With "C:\bin\a.exe", the command "b.exe" and
// a width of 16, "C:\bin\" is kept, the command added and four blanks fill the field. Argument 0
// is cut to the width before its last separator is looked for.
void prefix_command(std::string_view arg0, std::string_view command, std::string& result) {
    const std::size_t len = result.size();
    arg0 = arg0.substr(0, len);
    const std::size_t sep = arg0.find_last_of("\\/");
    std::string out(sep == std::string_view::npos ? std::string_view{} : arg0.substr(0, sep + 1));
    const std::size_t end = command.find_last_not_of(' ');
    if (end != std::string_view::npos) out += command.substr(0, end + 1);
    out.resize(len, ' ');
    result = std::move(out);
}

}  // namespace

void PROGPATH(std::string_view command_line, std::string_view command, std::string& result) {
    prefix_command(first_token(command_line), command, result);
}

void PROGPATH(std::string_view command, std::string& result) { prefix_command(program_name(), command, result); }

std::string program_folder() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink writes no terminating null, so the length comes from its result.
    std::string p(buf, static_cast<std::size_t>(n));
    auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

}  // namespace platform
