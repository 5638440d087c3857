// Command line, integer decoding and the window geometry of a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/backends.hpp"
#include "platform/cmdline.hpp"
#include "platform/kit.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"

namespace {

// Checks how a run reads its command line, from single characters up to the main window that
// results. platform::set_arguments stores the arguments for the whole process, and GETOPTS and
// ISMINIM read them from there, so each case must set them before the call. DECINT and DIGCODE are
// tested directly on text and characters. The last tests go through frame::run_program, which
// takes its arguments from argv, and look at the recorded window and at the interactive flag.
struct Opts {
    int IX, IY;
    std::string FL, TF, BO;
};

// IX and IY are not set here, so GETOPTS has to supply the 0 itself when an option is absent.
Opts getopts(std::vector<std::string> args) {
    platform::set_arguments(std::move(args));
    Opts o;
    frame::GETOPTS(o.IX, o.IY, o.FL, o.TF, o.BO);
    return o;
}

TEST(Getopts, PositionsTable) {
    // A result of 0 alone does not tell a refused value from one decoded as 0. The rows that start
    // with IX=7 do: a refused value leaves 7, a decoded one replaces it. Keys must be in upper
    // case and followed by an equals sign.
    struct Case {
        std::vector<std::string> args;
        int IX, IY;
    } cases[] = {
        {{}, 0, 0},
        {{"IX=100", "IY=50"}, 100, 50},
        {{"IX=-5"}, -5, 0},
        {{"IX=12a"}, 0, 0},
        {{"IX="}, 0, 0},
        {{"IX= 5"}, 0, 0},
        {{"IX=1-2"}, 0, 0},
        {{"IX=1.5"}, 0, 0},
        {{"IX=7", "IX=9"}, 9, 0},
        {{"IX=7", "IX=bad"}, 7, 0},       // a malformed later value keeps the earlier one
        {{"IX=7", "IX="}, 7, 0},          // so does an empty one
        {{"IX=7", "IX= 5"}, 0, 0},        // a leading blank decodes as 0
        {{"ix=10", "Ix=3", "IX10"}, 0, 0},
        {{"IX=99999999999"}, 0, 0},       // too large for 32 bits: refused
        {{"IX=7", "IX=2147483648"}, 7, 0},
        {{"IX=2147483647", "IY=-2147483648"}, 2147483647, -2147483647 - 1},
        {{"IY=-"}, 0, 0},
    };
    for (const auto& c : cases) {
        Opts o = getopts(c.args);
        std::string what;
        for (const auto& a : c.args) what += "[" + a + "]";
        EXPECT_EQ(o.IX, c.IX) << what;
        EXPECT_EQ(o.IY, c.IY) << what;
    }
}

TEST(Getopts, TextOptions) {
    Opts o = getopts({"FL=ABCDEFGHIJKLMNOP", "TF=NONE", "BO=run.log   ", "MINIMIZED", "fl=x.flg"});
    // FL keeps 12 characters by default, so the 16 letters are cut after L, and the lower case fl=
    // does not replace them.
    EXPECT_EQ(o.FL, "ABCDEFGHIJKL");
    EXPECT_EQ(o.TF, fortio::pad("NONE", 128));
    EXPECT_EQ(o.BO, fortio::pad("run.log", 128));
    o = getopts({"BO=a.log", "BO=b.log", "TF=" + std::string(200, 'T')});
    EXPECT_EQ(fortio::rtrim(o.BO), "b.log");
    // The argument field is 132 characters: TF keeps characters 4 to 131.
    EXPECT_EQ(o.TF, std::string(128, 'T'));
    o = getopts({});
    EXPECT_EQ(o.FL, std::string(12, ' '));
    EXPECT_EQ(o.TF, std::string(128, ' '));
}

TEST(Getopts, LongFlagNames) {
    // A program that takes 128 characters keeps what the default cuts.
    const std::string name = std::string(100, 'F') + ".FLG";
    platform::set_arguments({"FL=" + name});
    int ix = 0, iy = 0;
    std::string fl, tf, bo;
    // The last argument is the width of FL. The name has 104 characters, so it fits in 128 and is
    // filled up with blanks.
    frame::GETOPTS(ix, iy, fl, tf, bo, 128);
    EXPECT_EQ(fl, fortio::pad(name, 128));
    platform::set_arguments({"FL=" + std::string(200, 'G')});
    frame::GETOPTS(ix, iy, fl, tf, bo, 128);
    EXPECT_EQ(fl, std::string(128, 'G'));
    EXPECT_EQ(getopts({"FL=" + name}).FL, std::string(12, 'F'));
}

TEST(Getopts, Minimized) {
    // The word must match exactly and in upper case; trailing blanks do not matter, a leading one
    // does. Found is -1 and not found is 0.
    struct Case {
        std::vector<std::string> args;
        int result;
    } cases[] = {
        {{"MINIMIZED"}, -1}, {{"BO=x", "MINIMIZED  "}, -1}, {{"minimized"}, 0},
        {{"MINIMIZED=1"}, 0}, {{" MINIMIZED"}, 0},         {{}, 0},
    };
    for (const auto& c : cases) {
        platform::set_arguments(c.args);
        EXPECT_EQ(frame::ISMINIM(), c.result) << (c.args.empty() ? "" : c.args.back());
    }
}

TEST(Decint, Table) {
    // The number ends at the first blank, so 4 2 gives 4. On an error the earlier value is kept,
    // and a value beyond 32 bits counts as an error.
    struct Case {
        std::string text;
        int before, value, error;
    } cases[] = {
        {"42", 7, 42, 0},
        {"-42", 7, -42, 0},
        {"", 7, 7, 0},              // all blank: unchanged, no error
        {" 42", 7, 0, 0},           // a leading blank ends the number at once
        {"4 2", 7, 4, 0},
        {"4.2", 7, 7, 1},
        {"4-2", 7, 7, 1},
        {"--4", 7, 7, 1},
        {"4x", 7, 7, 1},
        {std::string(64, '1'), 7, 7, 1},   // no terminating blank
        {"2147483647", 0, 2147483647, 0},
        {"2147483648", 5, 5, 1},
        {"-2147483648", 0, -2147483647 - 1, 0},
        {"-2147483649", 5, 5, 1},
        {"123456789012345678901234567890", 5, 5, 1},
    };
    for (const auto& c : cases) {
        int v = c.before, err = -1;
        // The field is 64 characters wide. Padding supplies the closing blank, except for the row
        // whose 64 digits fill the field.
        std::string t = fortio::pad(c.text, 64);
        frame::DECINT(v, t, err);
        EXPECT_EQ(v, c.value) << "[" << c.text << "]";
        EXPECT_EQ(err, c.error) << "[" << c.text << "]";
        // The text is blanked in every case, error or not, so a caller that needs it again must
        // keep a copy.
        EXPECT_EQ(t, std::string(64, ' '));
    }
}

TEST(Digcode, Classes) {
    struct Case {
        char c;
        int digit, code;
    } cases[] = {{'0', 0, 0}, {'9', 9, 0}, {' ', -1, 1}, {'.', -1, 2}, {'-', -1, 4}, {'+', -1, 3}, {'a', -1, 3}};
    for (const auto& c : cases) {
        // 99 is not an expected result in any row, so both outputs must really be written.
        int d = 99, code = 99;
        frame::DIGCODE(d, c.c, code);
        EXPECT_EQ(d, c.digit) << c.c;
        EXPECT_EQ(code, c.code) << c.c;
    }
}

// The main window a run opens, as the scripted backend records it.
std::string window_of(std::vector<std::string> args) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    auto* script = &boxes.script();
    std::vector<std::string> argv_s{"frmtest"};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    frame::run_program(static_cast<int>(argv.size()), argv.data(), frame::ProgramInfo{"GEOM"}, [](frame::Run&) {});
    // The window is the first thing a run records. The line is returned as a copy because the
    // recorder ends with this function.
    return script->transcript().empty() ? "" : script->transcript().front();
}

TEST(RunStart, WindowGeometry) {
    EXPECT_EQ(window_of({}), "window 1,1 786x492 flags 67");
    // Window positions count from 1, so IX=100 opens at 101 and IX=-5 at -4.
    EXPECT_EQ(window_of({"IX=100", "IY=50"}), "window 101,51 786x492 flags 67");
    EXPECT_EQ(window_of({"IX=-5"}), "window -4,1 786x492 flags 67");
    // A log file alone gives the small window. MINIMIZED hides the window only together with BO,
    // and alone it changes nothing.
    EXPECT_EQ(window_of({"BO=run.log"}), "window 1,1 300x190 flags 67");
    EXPECT_EQ(window_of({"BO=run.log", "MINIMIZED"}), "window 1,1 786x492 flags 131 hidden");
    EXPECT_EQ(window_of({"MINIMIZED"}), "window 1,1 786x492 flags 67");
}

TEST(RunStart, InteractiveFlag) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    bool interactive = false;
    char a0[] = "x", a1[] = "TF=NONE";
    char* argv[] = {a0, a1};
    frame::run_program(2, argv, frame::ProgramInfo{"X", false}, [&](frame::Run& r) { interactive = r.interactive; });
    EXPECT_FALSE(interactive);
    // A count of 1 passes only the program name, so the TF=NONE that is still in argv is not seen
    // and the run is interactive.
    frame::run_program(1, argv, frame::ProgramInfo{"X", false}, [&](frame::Run& r) { interactive = r.interactive; });
    EXPECT_TRUE(interactive);
}

}  // namespace
