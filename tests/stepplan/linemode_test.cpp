// STEPPLAN as a program without a display: driven by a script on its
// standard input (golden reports), and typed at on a pseudo-terminal.
#include <cstdlib>
#include <filesystem>

#include "plan_fixture.hpp"
#include "support/golden.hpp"
#include "support/process.hpp"
#include "support/pty.hpp"

namespace {

namespace fs = std::filesystem;

class LineMode : public plan::PlanTest {
protected:
    LineMode() {
        ::unsetenv("DISPLAY");
        ::setenv("APPDATA", dir.path().c_str(), 1);
        set.rec.set_int("IVOLRPT", 1);
        set.write();
    }
};

TEST_F(LineMode, ScriptOnStandardInputGivesTheReports) {
    const std::string input =
        "1 1 100\n"
        "1 0 A\n"
        "s 1 30\n"
        ":Finished With Current Period\n"
        ":Mine All Phase 1\n"
        "\n"      // rejected: the last command was an every-type one
        ":Oops!\n"  // undo of "1 A": the journal replays the first period
        ":A1\n"     // the toolbar's Mine All Phase 1
        "F\n";
    const auto r = support::run_process(support::bin("stepplan"), {"FL=DONE.FLG"}, dir.path(), input);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char* f : {"SCHEDBEN.PRN", "SCHEDRCK.PRN", "PHASE.PRN", "SCHEDBEN_VOL.PRN", "SCHEDRCK_VOL.PRN",
                          "SCHEDULE.JOU"})
        support::expect_golden(f, "stepplan", std::string("line_") + f);
    EXPECT_EQ(slurp("DONE.FLG"), " SCHEDBEN.PRN\r\n");
    // The grids after each command, the prompt and the input errors.
    EXPECT_NE(r.out.find("== STEPPLAN YEAR 1 =="), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("#1  WEST"), std::string::npos);
    EXPECT_NE(r.out.find("Stockpile"), std::string::npos);
    EXPECT_NE(r.out.find("?Phase ([F]inish, [S]tock, or #)Type and Tons ([A]ll or Value)"), std::string::npos);
    EXPECT_NE(r.out.find("ORE TYPE INPUT ERROR!"), std::string::npos);
    EXPECT_NE(r.out.find("== STEPPLAN YEAR 2 =="), std::string::npos);
}

TEST_F(LineMode, OnePeriodOnATerminal) {
    using support::Step;
    const auto r = support::run_on_terminal(support::bin("stepplan"), {"FL=DONE.FLG"}, dir.path(), 132,
                                            {{"?Phase", "1 A\n"}, {"?Phase", "F\n"}, {"YEAR 2", ":Exit\n"}});
    if (r.no_terminal) GTEST_SKIP() << "no pseudo-terminal";
    ASSERT_FALSE(r.timed_out) << r.screen;
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_NE(r.screen.find("Program will exit now"), std::string::npos) << r.screen;
    EXPECT_NE(slurp("SCHEDBEN.PRN").find("TOTAL MINED       1500.0"), std::string::npos) << slurp("SCHEDBEN.PRN");
    EXPECT_EQ(slurp("DONE.FLG"), " SCHEDBEN.PRN\r\n");
}

}  // namespace
