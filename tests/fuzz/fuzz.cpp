/*
 * Sets up one scratch folder and a silent kit per process, and gives each input fresh program
 * state. The first session() call does the setup; that call and each later one then reset the
 * channels, project and run records. The file methods and the exit handler share g_folder, so
 * session() must be called before a file is written, read or removed. A failed check aborts, which
 * skips the exit handler and leaves the folder on disk.
 */
#include "fuzz.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

#include "fortio/channels.hpp"
#include "frame/run.hpp"
#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "store/project.hpp"

namespace fuzz {

namespace {

// Shows nothing and keeps nothing: boxes take their default button.
class QuietBackend : public platform::ScriptedBackend {
public:
    // The answer is saved before clear(), so it can be returned whatever is dropped.
    int run_modal(platform::Dialog& d) override {
        const int b = ScriptedBackend::run_modal(d);
        clear();
        return b;
    }
    int message_box(const platform::MessageBox& box) override {
        const int b = ScriptedBackend::message_box(box);
        clear();
        return b;
    }
    void note(std::string_view) override {}
};

std::filesystem::path g_folder;

// Files are closed and the working directory moved away before the folder is deleted. The error
// codes keep file system errors from throwing during exit.
void remove_folder() {
    fortio::channels().close_all();
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(g_folder, ec);
}

}  // namespace

void check_failed(const char* file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what.c_str());
    std::abort();
}

Session& session() {
    static Session s = [] {
        // The channel table is made before the exit handler is registered,
        // so that it is destroyed after the handler has closed it, whichever
        // a target uses first.
        fortio::channels();
        std::string templ = (std::filesystem::temp_directory_path() / "strativa-fuzz-XXXXXX").string();
        // mkdtemp replaces the X characters in templ itself, so templ names the real folder
        // afterwards.
        if (!::mkdtemp(templ.data())) check_failed(__FILE__, __LINE__, "mkdtemp failed");
        g_folder = templ;
        std::filesystem::current_path(g_folder);
        std::atexit(remove_folder);
        platform::kit().set_backend(std::make_unique<QuietBackend>());
        return Session{};
    }();
    fortio::channels().close_all();
    store::project() = store::Project();
    frame::run() = frame::Run();
    return s;
}

void Session::write(const std::string& name, std::string_view bytes) const {
    std::ofstream f(g_folder / name, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so it is caught here too.
    if (!f) check_failed(__FILE__, __LINE__, "cannot write " + name);
}

std::string Session::read(const std::string& name) const {
    std::ifstream f(g_folder / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void Session::remove(const std::string& name) const {
    std::error_code ec;
    std::filesystem::remove(g_folder / name, ec);
}

}  // namespace fuzz
