#include "frame/run.hpp"

#include <csignal>
#include <cstdio>
#include <exception>
#include <limits>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "frame/runframe.hpp"
#include "platform/backends.hpp"
#include "platform/boxes.hpp"
#include "platform/cmdline.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"

namespace frame {

namespace {

constexpr int kLogChannel = 1001;

Run g_run;
bool g_log_failed = false;
bool g_signal_logged = false;

// True when a signal asked the run to stop; the log says so once.
bool stopped_by_signal() {
    const int s = platform::stop_requested();
    if (s == 0) return false;
    if (!g_signal_logged) {
        g_signal_logged = true;
        const std::string name = s == SIGINT ? "SIGINT" : s == SIGTERM ? "SIGTERM" : std::to_string(s);
        log_line("WARNING: Run stopped by signal " + name + "; it did not complete");
    }
    return true;
}

// SIGINT and SIGTERM are requests to stop while the run lasts.
struct StopSignals {
    StopSignals() { platform::catch_stop_signals(); }
    ~StopSignals() { platform::release_stop_signals(); }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
};

// Writes one line to the open log; false when there is none. A write that
// fails leaves the log unwritable for the rest of the run. Outside a box
// the failure is an error box and the run stops; while a box is logging
// its own text (`in_box`) no second box may open, so the failure goes to
// stderr and the run stops when its body returns.
bool write_log(const std::string& line, bool in_box = false) {
    auto& ch = fortio::channels();
    if (g_log_failed || !ch.is_open(kLogChannel)) return false;
    try {
        auto& f = ch.text(kLogChannel);
        f.write_line(line);
        f.flush();
    } catch (const fortio::FileError&) {
        g_log_failed = true;
        ch.close_quietly(kLogChannel);
        const std::string message = "ERROR writing to log file " + std::string(fortio::rtrim(g_run.BO));
        if (in_box) {
            std::fprintf(stderr, "%s\n", message.c_str());
            std::fflush(stderr);
            return true;
        }
        platform::ERRBOX(message);
        platform::stop_run("log write failed");
    }
    return true;
}

std::string log_text(std::string_view text) { return text.empty() ? std::string() : " " + std::string(text); }

// Runs one step of the end sequence; anything that escapes it leaves the
// run not completed.
template <class F>
void step(Run& r, F&& f) {
    try {
        f();
    } catch (const platform::ProgramStop&) {
        r.completed = false;
    } catch (const std::exception& e) {
        r.completed = false;
        try {
            platform::ERRBOX(std::string("ERROR: ") + e.what());
        } catch (...) {
        }
    }
}

void end_sequence(Run& r, const ProgramInfo& info) {
    auto& ch = fortio::channels();
    if (info.hooks) step(r, [&] { DONEHOOK(r.first_channel); });
    step(r, [&] {
        std::string failed;
        for (auto [a, b] : kClosedChannelRanges) {
            try {
                ch.close_range(a, b);
            } catch (const fortio::FileError& e) {
                if (failed.empty()) failed = e.what();
            }
        }
        if (!failed.empty()) {
            r.completed = false;
            platform::ERRBOX("ERROR: " + failed);
        }
    });
    if (!r.output.empty()) step(r, [&] { COPYOUT(r.output, r.title); });
    step(r, [&] { platform::PROGCLOSE(); });
    if ((r.completed || r.flag_at_any_end) && fortio::len_trim(r.FL) > 0)
        step(r, [&] {
            if (!FLAGOUT(r.FL, r.flag_output.empty() ? r.output : r.flag_output)) r.completed = false;
        });
    step(r, [&] { CLOSEALL(); });
}

// The final stop: every channel, the log among them.
void final_stop(Run& r) {
    try {
        fortio::channels().close_range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    } catch (const fortio::FileError& e) {
        std::fprintf(stderr, "ERROR: %s\n", e.what());
        r.completed = false;
    }
}

}  // namespace

Run& run() { return g_run; }

void log_line(std::string_view text) {
    std::string line = log_text(text);
    if (!write_log(line)) platform::kit().backend().note(line);
}

void console_line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    write_log(std::string(text));
}

bool user_aborted() {
    if (stopped_by_signal()) return true;
    if (!g_run.interactive) return false;
    int flag = 0;
    platform::ABORTRUN(flag);
    return flag == 1 || stopped_by_signal();
}

int run_program(int argc, char** argv, const ProgramInfo& info, const std::function<void(Run&)>& body) {
    const StopSignals signals;
    platform::set_command_line(argc, argv);
    g_run = Run{};
    g_log_failed = false;
    g_signal_logged = false;
    Run& r = g_run;
    r.program = info.name;
    auto& k = platform::kit();
    k.reset();

    GETOPTS(r.IX, r.IY, r.FL, r.TF, r.BO, info.flag_length);
    r.interactive = !info.batch_template || fortio::len_trim(r.TF) < 1;
    if (!k.backend_installed()) {
        std::unique_ptr<platform::Backend> window;
        if (r.interactive && info.window_backend) window = info.window_backend();
        if (window)
            k.choose_backend(std::move(window));
        else
            k.choose_backend(r.interactive && platform::stderr_is_terminal() ? platform::make_terminal_backend()
                                                                             : platform::make_unattended_backend());
    }
    // Boxes that the backend records go to the log file, not to stderr twice.
    k.backend().set_log([](std::string_view line) { write_log(log_text(line), true); });

    int x = r.IX + 1, y = r.IY + 1, w = 786, h = 492, flags = 67;
    if (info.log_file && fortio::len_trim(r.BO) > 0) {
        std::string bo(fortio::rtrim(r.BO));
        try {
            fortio::channels().open_text(kLogChannel, bo, fortio::Status::Append);
        } catch (const fortio::FileError& e) {
            std::fprintf(stderr, "ERROR: Cannot open log file %s: %s\n", bo.c_str(), e.what());
            return 1;
        }
        if (ISMINIM() == -1)
            flags = 131;
        else
            w = 300, h = 190;
    }
    k.window_open(x, y, w, h, flags);
    // The flag file says that this run completed: one from an earlier run
    // goes now, whatever becomes of this one.
    if (fortio::len_trim(r.FL) > 0) {
        const std::string fl(fortio::rtrim(r.FL));
        if (platform::delete_file(fl) != platform::kOk)
            log_line("WARNING: The flag file " + fl + " of an earlier run could not be deleted");
    }

    int exit_code = 1;
    bool immediate = false;
    try {
        try {
            if (!r.interactive && info.log_start) {
                log_line("");
                log_line("Running program " + info.name);
            }
            if (info.hooks) INITHOOK(r.first_channel);
            body(r);
            // A stop asked for while the body was past its last check.
            if (stopped_by_signal()) platform::stop_run("stopped by a signal");
            // The log was lost while a box was logging its text.
            if (g_log_failed) platform::stop_run("log write failed");
            r.completed = true;
        } catch (const std::exception& e) {
            // A stop is not an exception of this kind; the outer handler
            // also takes a stop that the box itself raises.
            platform::ERRBOX(std::string("ERROR: ") + e.what());
        }
    } catch (const platform::ProgramStop& s) {
        r.completed = false;
        if (s.kind == platform::ProgramStop::Kind::Immediate) {
            immediate = true;
            exit_code = s.exit_code;
        }
    }
    if (immediate) {
        final_stop(r);
        return exit_code;
    }
    end_sequence(r, info);
    const bool clean = r.completed && !r.completed_with_errors;
    if (r.completed && r.completed_with_errors)
        log_line("ERROR: " + info.name + " completed with errors, see " + std::string(fortio::rtrim(r.output)));
    final_stop(r);
    return clean ? 0 : 1;
}

}  // namespace frame
