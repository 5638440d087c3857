// The start and end of programs outside the run frame: the window position
// of GETOPTS, the window record, and the exit status of each way the body
// can end.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "fortio/channels.hpp"
#include "frame/standalone.hpp"
#include "platform/boxes.hpp"
#include "platform/stop.hpp"
#include "support/box_recorder.hpp"
#include "support/run_main.hpp"
#include "support/scratch_dir.hpp"

namespace {

// Passes a body through run_standalone with a chosen argument list and hands back the exit status.
// The first test lets the body return, stop or throw, and compares status and error boxes. The
// second reads the parsed position inside the body, opens the window, and afterwards looks at the
// recorded script, the channel table and the scratch folder.
int run(const std::vector<std::string>& args, const std::function<bool(frame::Standalone&)>& body) {
    return support::run_main("standalone", args, [&](int argc, char** argv) {
        return frame::run_standalone(argc, argv, frame::StandaloneInfo{}, body);
    });
}

TEST(Standalone, EachEndOfTheBodyGivesItsExitStatus) {
    support::BoxRecorder boxes;
    support::ScratchDir dir;
    const struct {
        const char* what;
        // Bodies that only stop or throw spell out their bool result; without a return statement
        // the lambda would deduce void and not fit this type.
        std::function<bool(frame::Standalone&)> body;
        int rc;
        std::vector<std::string> errors;
    } cases[] = {
        {"done", [](frame::Standalone&) { return true; }, 0, {}},
        {"not done", [](frame::Standalone&) { return false; }, 1, {}},
        {"stopped", [](frame::Standalone&) -> bool { platform::stop_with_error("ERROR: no good"); }, 1,
         {"ERROR: no good"}},
        {"stopped at once", [](frame::Standalone&) -> bool { platform::stop_now(3); }, 3, {}},
        {"thrown", [](frame::Standalone&) -> bool { throw std::runtime_error("disk gone"); }, 1,
         {"ERROR: disk gone"}},
    };
    for (const auto& c : cases) {
        // One recorder serves the whole table, so an earlier case's box would otherwise be counted
        // against the next.
        boxes.clear();
        EXPECT_EQ(run({}, c.body), c.rc) << c.what;
        // Only a stop with a message or a thrown exception shows a box; returning false gives
        // status 1 silently, and stop_now(3) passes its 3 through without one.
        EXPECT_EQ(boxes.errors(), c.errors) << c.what;
    }
}

TEST(Standalone, WindowAtTheCommandLinePositionAndChannelsClosedAtTheEnd) {
    support::BoxRecorder boxes;
    support::ScratchDir dir;
    int ix = 0, iy = 0;
    EXPECT_EQ(run({"IX=100", "IY=50", "FL=X.FLG"}, [&](frame::Standalone& s) {
                  // Copied out because the body's argument is used only during the run, while the
                  // checks come after it.
                  ix = s.IX, iy = s.IY;
                  s.window.flags = 3;
                  s.window.title = " Own title";
                  s.open_window();
                  // Left open on purpose: unit 7 must be gone once the run has ended, without the
                  // body closing it.
                  fortio::channels().open_text(7, "LEFT.TXT", fortio::Status::Replace);
                  return true;
              }),
              0);
    EXPECT_EQ(ix, 100);
    EXPECT_EQ(iy, 50);
    EXPECT_TRUE(boxes.script().contains("window 100,50 786x492 flags 3"));
    EXPECT_EQ(fortio::channels().unit(7), nullptr);
    // Even though the body succeeded and FL= named a flag file, none is written for a standalone
    // program.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "X.FLG"));

    // Negative places and sizes of 0 are the kit's choice.
    boxes.script().clear();
    // The place -1 becomes 0, while width 0 and height -5 both fall back to 786x492, the size also
    // used above when none was set.
    run({}, [](frame::Standalone& s) {
        s.window.x = -1;
        s.window.width = 0;
        s.window.height = -5;
        s.open_window();
        return true;
    });
    EXPECT_TRUE(boxes.script().contains("window 0,0 786x492 flags 0")) << boxes.script().text();
}

}  // namespace
