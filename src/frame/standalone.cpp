/*
 * Carries a program's body from the raw command line to an exit status. run_standalone resets the
 * kit, has choose_backend settle where the program draws, and only then calls the body, which may
 * edit the window record and call open_window to pass it to the kit. Stops and standard exceptions
 * from the body become a status here, so closing the channels and the last kit reset still follow
 * them.
 */
#include "frame/standalone.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <exception>

#include "fortio/listread.hpp"
#include "frame/runframe.hpp"
#include "frame/userfiles.hpp"
#include "platform/backends.hpp"
#include "platform/boxes.hpp"
#include "platform/cmdline.hpp"
#include "platform/stop.hpp"

namespace frame {

namespace {

constexpr int kKitWidth = 786, kKitHeight = 492;

// Commands scripted for the program: standard input is a file or a pipe
// (not a terminal, not /dev/null).
bool stdin_holds_commands() {
    struct stat st {};
    return ::fstat(STDIN_FILENO, &st) == 0 && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode));
}

void choose_backend(const StandaloneInfo& info) {
    auto& k = platform::kit();
    if (k.backend_installed()) return;
    // The factory may be set and still return null; the choice then falls through to the backends
    // below.
    if (info.window_backend)
        if (auto w = info.window_backend()) {
            k.choose_backend(std::move(w));
            return;
        }
    if (stdin_holds_commands()) {
        k.choose_backend(platform::make_line_backend());
        return;
    }
    k.choose_backend(platform::stderr_is_terminal() ? platform::make_terminal_backend()
                                                    : platform::make_unattended_backend());
}

}  // namespace

void Standalone::open_window() const {
    auto& k = platform::kit();
    // The position counts only as a pair: x = -1 with y = 200 opens at 0, 0, not at 0, 200.
    const bool placed = window.x >= 0 && window.y >= 0;
    k.window_open(placed ? window.x : 0, placed ? window.y : 0, window.width > 0 ? window.width : kKitWidth,
                  window.height > 0 ? window.height : kKitHeight, window.flags);
    k.window_title(window.title);
}

int run_standalone(int argc, char** argv, const StandaloneInfo& info, const std::function<bool(Standalone&)>& body) {
    platform::set_command_line(argc, argv);
    auto& k = platform::kit();
    k.reset();
    choose_backend(info);
    int rc = 1;
    try {
        // The outer try also covers the inner handler, so a program stop raised while the error
        // box is up still ends in an exit status.
        try {
            Standalone s;
            std::string FL(12, ' '), TF(128, ' '), BO(128, ' ');
            GETOPTS(s.IX, s.IY, FL, TF, BO);
            s.window.x = s.IX;
            s.window.y = s.IY;
            rc = body(s) ? 0 : 1;
        } catch (const std::exception& e) {
            platform::ERRBOX(std::string("ERROR: ") + e.what());
            rc = 1;
        }
    } catch (const platform::ProgramStop& s) {
        // A stop carrying 0 is reported as 1, which leaves a body returning true as the one way to
        // status 0.
        rc = s.exit_code != 0 ? s.exit_code : 1;
    }
    CLOSEALL();
    k.reset();
    return rc;
}

void read_window_position(int& IX, int& IY, std::size_t length) {
    const int count = WINFOQ(2);
    std::string arg(length, ' ');
    for (int i = 1; i <= count; ++i) {
        WINFOS(i, arg);
        const std::string_view key = std::string_view(arg).substr(0, 3);
        int* target = key == "IX=" ? &IX : key == "IY=" ? &IY : nullptr;
        if (!target) continue;
        // The number is read into a copy and stored after the read succeeds, so a failed read
        // leaves the earlier value in place.
        std::int32_t v = *target;
        try {
            fortio::list_read(std::string_view(arg).substr(3), {&v});
            *target = v;
        } catch (const fortio::ReadError&) {
        }
    }
}

}  // namespace frame
