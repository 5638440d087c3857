/*
 * Runs an external sort command and waits for files by polling. The sort's input and output names
 * are resolved and an old output is removed before the child process starts, so success rests on
 * its exit status alone. The two waits sleep on the platform clock before each check and give up
 * after about 33 seconds; one then ends the program, the other returns an error to its caller.
 */
#include "frame/sortrun.hpp"

#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/clock.hpp"
#include "platform/cmdline.hpp"
#include "platform/fileops.hpp"
#include "platform/process.hpp"
#include "platform/stop.hpp"

namespace frame {

namespace {

constexpr double kPause = 3.0;  // seconds before every check
constexpr int kCloseChecks = 10;
constexpr int kOpenTries = 11;

// Splits at blanks and tabs with no quoting, so a file name containing a blank becomes two words.
// No word is ever empty, which lets RUNSORT look at a first character untested.
std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace

// A blank command does nothing and leaves err at 0.
void RUNSORT(std::string_view command, int, int& err) {
    err = 0;
    std::vector<std::string> argv = words(fortio::rtrim(command));
    if (argv.empty()) return;
    auto failed = [&] {
        platform::ERRBOX("ERROR: Could Not run CMSort on Output");
        err = 1;
    };
    // The last two words are taken as input and output, as in "SORT /X A.DAT B.DAT". If the word
    // before the last starts with "/", the command runs with its words unchanged.
    if (argv.size() >= 3 && argv[argv.size() - 2][0] != '/') {
        std::string& in = argv[argv.size() - 2];
        std::string& out = argv.back();
        out = fortio::resolve_path(out);
        auto found = fortio::find_existing(in);
        // A sorted file of an earlier run must never pass for this one; a
        // file sorted onto itself is its own input and is kept.
        const bool in_place = found && fortio::canonical_key(*found) == fortio::canonical_key(out);
        // Comes before the test for a missing input, so that an old output is gone in that case
        // too.
        if (!in_place && platform::delete_file(out) != platform::kOk) return failed();
        if (!found) return failed();
        in = *found;
    }
    platform::ChildResult r = platform::run_child(argv, platform::program_folder());
    if (!r.started || r.status != 0) failed();
}

void WAITCLOSE(std::string_view name) {
    std::string n(fortio::rtrim(name));
    int checks = 0;
    for (;;) {
        platform::clock().sleep(kPause);
        // Ten checks are made; the eleventh pause ends here instead, after 33 seconds. stop_now
        // skips the end sequence, so no flag file is written.
        if (checks == kCloseChecks) {
            platform::ERRBOX(" Wait time exceeded to close file " + n);
            platform::stop_now(1, "wait time exceeded to close " + n);
        }
        ++checks;
        if (!fortio::channels().find(n)) return;
    }
}

// On success the channel stays open for the caller. Eleven tries with a pause before each take 33
// seconds at least before err becomes 1.
void WAITOPEN(int channel, std::string_view name, int& err) {
    err = 0;
    std::string n(fortio::rtrim(name));
    auto& ch = fortio::channels();
    for (int t = 0; t < kOpenTries; ++t) {
        platform::clock().sleep(kPause);
        try {
            ch.open_text(channel, n, fortio::Status::Old);
            return;
        } catch (const fortio::FileError&) {
            // Frees the channel for the next try.
            ch.close(channel);
        }
    }
    platform::ERRBOX("Wait time exceeded trying to open file " + n);
    err = 1;
}

}  // namespace frame
