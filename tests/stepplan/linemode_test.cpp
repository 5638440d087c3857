// STEPPLAN as a program without a display: driven by a script on its
// standard input (golden reports), and typed at on a pseudo-terminal.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "plan_fixture.hpp"
#include "support/golden.hpp"
#include "support/process.hpp"
#include "support/pty.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the stepplan executable as a child process in the scratch folder and checks what it leaves
// there and what it prints. The constructor prepares the environment and the answer set, and each
// test then starts the program itself, without PlanTest::run. One test compares report files with
// golden copies, one the printed tables for two answer sets, and one types on a pseudo-terminal.
class LineMode : public plan::PlanTest {
protected:
    LineMode() {
        ::unsetenv("DISPLAY");
        ::setenv("APPDATA", dir.path().c_str(), 1);
        // The answer set has to be on disk before a test starts the child process, because nothing
        // else here writes it. IVOLRPT is set first, as the volume reports are among the golden
        // files.
        set.rec.set_int("IVOLRPT", 1);
        set.write();
    }
};

TEST_F(LineMode, ScriptOnStandardInputGivesTheReports) {
    // A typed line gives phase, ore type and tons, with type 0 for waste and A for all; a line
    // starting with a colon names a menu or toolbar command. The period must be finished before
    // the undo, so that the replay crosses a period's end.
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

// The first screen: each grid a table under the ore types' headings and its
// column headings; the headings are no loose lines after the prompt.
TEST_F(LineMode, GridsPrintAsTablesWithTheirHeadings) {
    // `change` alters a fresh answer set, and `tables` is text that must stand in the first screen
    // unbroken, blanks included.
    struct Case {
        const char* what;
        std::function<void(support::StepplanSet&)> change;
        std::string tables;
    };
    const Case cases[] = {
        {"two ore types", [](support::StepplanSet&) {},
         "                         HIGH GRADE    LOW GRADE\n"
         "PHASE     LEVEL  WASTE   TONS  GRADE   TONS  GRADE\n"
         "#1  WEST  120.0  800.0  400.0  0.375  300.0  0.967\n"
         "\n"
         "                   HIGH GRADE    LOW GRADE\n"
         "           WASTE   TONS  GRADE   TONS  GRADE\n"
         "TARGET     500.0  300.0         200.0\n"
         "SCHEDULED    0.0    0.0  0.000    0.0  0.000\n"
         "NEEDED     500.0  300.0         200.0\n"
         "\n"
         "           TONS  GRADE  TONS  GRADE\n"
         "Stockpile   0.0  0.000   0.0  0.000\n"
         "\n"
         "YEAR 1\n"
         "?Phase ([F]inish, [S]tock, or #)Type and Tons ([A]ll or Value)\n"},
        // A heading wider than its two columns widens both; common goals
        // head the goal grid.
        {"a long name and common goals",
         [](support::StepplanSet& s) {
             s.rec.set_int("NORE", 3);
             s.rec.set_int("OTPROC", 1, 3);
             // This name has 18 characters, but two columns of 5 with a gap of 2 make only 12, so
             // both grow to 8: 8 + 2 + 8 = 18. "Common Goal 1" has 13, and the odd character goes
             // to the tons column: 6 + 2 + 5.
             s.rec.set_text("ORENAME", "OXIDE ORE TO LEACH", 1);
             s.rec.set_text("ORENAME", "THIRD", 3);
             s.rec.set_int("ICOMMON", 1);
             s.rec.set_int("IGOALNO", 1, 2);
             s.rec.set_int("IGOALNO", 1, 3);
             s.rec.set_int("IGOALNO", 2, 4);
             // The third type splits the 300 t of type 2 in the first case: 200 t at 0.700 and 100
             // t at 1.500 give 290 / 300 = 0.967. The loop does not restore this file, so a case
             // added after this one must write its own cut-offs.
             support::write_text("CUTOFF.DAT", "10 0.2 0.5 1.0\n20 0.5 999 -1\n");
         },
         "                        OXIDE ORE TO LEACH   LOW GRADE       THIRD\n"
         "PHASE     LEVEL  WASTE      TONS     GRADE   TONS  GRADE   TONS  GRADE\n"
         "#1  WEST  120.0  800.0     400.0     0.375  200.0  0.700  100.0  1.500\n"
         "\n"
         "                  Common Goal 1  Common Goal 1  Common Goal 2\n"
         "           WASTE    TONS  GRADE    TONS  GRADE    TONS  GRADE\n"
         "TARGET     500.0   300.0          300.0          200.0\n"
         "SCHEDULED    0.0     0.0  0.000     0.0  0.000     0.0  0.000\n"
         "COMMON               0.0  0.000                    0.0  0.000\n"
         "NEEDED     500.0   300.0          300.0          200.0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::StepplanSet s;
        s.rec.set_int("IVOLRPT", 1);
        c.change(s);
        s.write();
        // The run before leaves its journal in the same folder; removing it lets each case start a
        // new plan. In the first case there is none, and remove just returns false.
        fs::remove("SCHEDULE.JOU");
        const auto r = support::run_process(support::bin("stepplan"), {"FL=DONE.FLG"}, dir.path(), "F\nF\n");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        // Searching from position 1 skips the heading at position 0, so the text is cut where the
        // next screen starts.
        const std::string first = r.out.substr(0, r.out.find("== STEPPLAN", 1));
        EXPECT_EQ(first.substr(0, first.find('\n') + 1), "== STEPPLAN YEAR 1 ==\n");
        EXPECT_NE(first.find(c.tables), std::string::npos) << first;
        EXPECT_EQ(r.out.find("\nLOW GRADE\n"), std::string::npos) << r.out;
    }
}

TEST_F(LineMode, OnePeriodOnATerminal) {
    using support::Step;
    const auto r = support::run_on_terminal(support::bin("stepplan"), {"FL=DONE.FLG"}, dir.path(), 132,
                                            {{"?Phase", "1 A\n"}, {"?Phase", "F\n"}, {"YEAR 2", ":Exit\n"}});
    if (r.no_terminal) GTEST_SKIP() << "no pseudo-terminal";
    // A run that timed out has no exit status worth checking, so the test stops here and shows the
    // screen.
    ASSERT_FALSE(r.timed_out) << r.screen;
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_NE(r.screen.find("Program will exit now"), std::string::npos) << r.screen;
    // "1 A" takes the whole top level: 800 t waste, 400 t of type 1 and 300 t of type 2 make 1500
    // t.
    EXPECT_NE(slurp("SCHEDBEN.PRN").find("TOTAL MINED       1500.0"), std::string::npos) << slurp("SCHEDBEN.PRN");
    EXPECT_EQ(slurp("DONE.FLG"), " SCHEDBEN.PRN\r\n");
}

}  // namespace
