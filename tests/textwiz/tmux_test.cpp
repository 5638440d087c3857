// The layout pages on a real terminal: the wizard driver in a tmux pane,
// typed into with send-keys and read back with capture-pane.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fortio/files.hpp"
#include "support/process.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_file_builder.hpp"

namespace fs = std::filesystem;

namespace {

// Gives the first directory that holds an executable of this name, or an empty string, on which
// the test skips itself. Without PATH two standard directories are tried; empty entries are passed
// over.
std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string d;
    while (std::getline(dirs, d, ':'))
        if (!d.empty() && ::access((fs::path(d) / name).c_str(), X_OK) == 0) return (fs::path(d) / name).string();
    return {};
}

// A tmux server of its own (its own socket name), killed at the end.
class Tmux {
public:
    // The process id in the socket name keeps test programs running at the same time from sharing
    // a server.
    Tmux(std::string exe, fs::path dir)
        : exe_(std::move(exe)), dir_(std::move(dir)), socket_("textwiz-" + std::to_string(::getpid())) {}
    // Runs also when an ASSERT leaves the test early, so a driver still waiting for input does not
    // outlive the test.
    ~Tmux() { run({"kill-server"}); }
    support::ProcessResult run(std::vector<std::string> args) {
        // Put before the command itself, since these are options of tmux and not of the command.
        // The empty configuration keeps the user's own key bindings and settings out of the test.
        args.insert(args.begin(), {"-L", socket_, "-f", "/dev/null"});
        return support::run_process(exe_, args, dir_);
    }
    std::string screen() { return run({"capture-pane", "-p", "-J", "-t", "wiz"}).out; }
    // Waits up to ten seconds for `text` on the screen.
    bool wait_for(const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            // Matches anywhere on the screen, so the text waited for must not already stand there
            // before the input that should bring it up.
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void type(const std::string& line) {
        // The -l sends the characters literally, so that a typed word is not taken for a key name.
        // Enter must be a key and therefore needs a call of its own without -l.
        run({"send-keys", "-t", "wiz", "-l", line});
        run({"send-keys", "-t", "wiz", "Enter"});
    }

private:
    std::string exe_;
    fs::path dir_;
    std::string socket_;
};

TEST(TerminalPages, MethodAndDelimiterPagesTypedInto) {
    const std::string tmux = find_on_path("tmux");
    if (tmux.empty()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    support::ScratchDir dir;
    support::write_lines("BLOCKS.TXT", {"HOLE EAST NORTH", "skip me", "1,2,,3", "4,5,,6"});
    // Declared after the scratch directory and so destroyed before it: the server is gone by the
    // time the directory is removed.
    Tmux t(tmux, dir.path());
    const std::string out = (dir.path() / "RECORD.TXT").string();
    // The record is also written to a file, because the pane closes with the driver and its last
    // output could no longer be captured.
    auto started = t.run({"new-session", "-d", "-x", "200", "-y", "50", "-s", "wiz", TEXTWIZ_DRIVE,
                          "BLOCKS.TXT", "1", "2", out});
    ASSERT_EQ(started.status, 0) << started.err;

    // Page 1: the file as it is, the first data line, the methods.
    ASSERT_TRUE(t.wait_for("(Enter = Next>)")) << t.screen();
    std::string s = t.screen();
    EXPECT_NE(s.find("Preview of file \"as is\""), std::string::npos) << s;
    EXPECT_NE(s.find("6003 (*) Delimited"), std::string::npos) << s;
    EXPECT_NE(s.find("1018 <2>"), std::string::npos) << s;
    EXPECT_NE(s.find("    3   3 | 1,2,,3"), std::string::npos) << s;
    EXPECT_NE(s.find("(<Back off)"), std::string::npos) << s;
    t.type("1018 3");
    // Waits until the new value is displayed before moving on, which proves that the page took the
    // input.
    ASSERT_TRUE(t.wait_for("1018 <3>")) << t.screen();
    t.type("n");

    // Page 2: header rows marked, the delimiters chosen and refreshed.
    ASSERT_TRUE(t.wait_for("Preview of File with Specified Delimiters")) << t.screen();
    ASSERT_TRUE(t.wait_for("(Enter = Finish)")) << t.screen();
    s = t.screen();
    EXPECT_NE(s.find("    2 x 2 | skip me"), std::string::npos) << s;
    EXPECT_NE(s.find("1013 [ ] Comma"), std::string::npos) << s;
    // An id with a value sets the control; an id alone toggles it, as the next line does with the
    // merge box.
    t.type("1013 1");
    t.type("1017");
    ASSERT_TRUE(t.wait_for("1017 [x] Treat Consecutive Delimiters as One")) << t.screen();
    t.type("p");
    ASSERT_TRUE(t.wait_for("    3   3 | 1 <> 2  <> 3")) << t.screen();
    t.type("");  // Enter: Finish

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(out) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(out)) << t.screen();
    // The file exists as soon as the driver opens it, which is before the line is written and
    // closed. The pause gives it time for that.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The other character is still a blank, which makes three blanks in a row before "ends". No
    // ends follow since a delimited layout has none.
    EXPECT_EQ(fortio::read_all_text(out), "RECORD kind 1 first 3 flags 0 1 0 0 0 merge 1 other   ends\n");
}

}  // namespace
