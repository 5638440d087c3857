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

std::string program_folder() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string p(buf, static_cast<std::size_t>(n));
    auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

}  // namespace platform
