// A stand-in for the triangulator, started as the exchange starts it:
//
//   trigrid_stub_tool exit N        ends at once with status N
//   trigrid_stub_tool hang          waits a minute (for time limits)
//   trigrid_stub_tool copy FILE     copies FILE to QXPOINTS.1.ELE, status 0
//   trigrid_stub_tool none          writes nothing, status 0
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "exit" && argc > 2) return std::atoi(argv[2]);
    if (mode == "hang") {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 0;
    }
    if (mode == "copy" && argc > 2) {
        std::error_code ec;
        std::filesystem::copy_file(argv[2], "QXPOINTS.1.ELE", std::filesystem::copy_options::overwrite_existing, ec);
        return ec ? 3 : 0;
    }
    return mode == "none" ? 0 : 2;
}
