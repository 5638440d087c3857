// CALCST's console frame: the page head, the message lines that replace the
// boxes, and the command line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/backends.hpp"
#include "platform/boxes.hpp"
#include "platform/clock.hpp"
#include "platform/cmdline.hpp"
#include "platform/kit.hpp"
#include "programs/calcst/console.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "formula_project.hpp"
#include "support/golden.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

namespace {

using calcst_test::formula_project;

// Runs the head in its own scratch directory under a fake clock, so the time printed depends on
// epoch alone. The channel is closed before the read so that the whole page is in the file, and
// the lines are returned as a copy that outlives the directory.
std::vector<std::string> head_lines(const store::Project& p, std::int64_t epoch) {
    support::ScratchDir dir;
    platform::ScopedClock clock(std::make_unique<platform::FakeClock>(epoch));
    fortio::channels().open_text(calcst::kReportChannel, "HEAD.PRN", fortio::Status::Replace);
    calcst::RPTHEAD(p, "Formula run", calcst::kReportChannel);
    fortio::channels().close(calcst::kReportChannel);
    return support::read_lines("HEAD.PRN");
}

// The head prints the current time, so the golden comparison can only hold with the clock fixed. A
// change to formula_project() or to kHeadTitle changes the page and needs a new golden file.
TEST(CalcstConsole, PageHeadMatchesItsGoldenFile) {
    support::ScratchDir dir;
    platform::ScopedClock clock(std::make_unique<platform::FakeClock>(1341760020));  // 8 Jul 2012 15:07
    fortio::channels().open_text(calcst::kReportChannel, "HEAD.PRN", fortio::Status::Replace);
    calcst::RPTHEAD(formula_project(), calcst_test::kHeadTitle, calcst::kReportChannel);
    fortio::channels().close(calcst::kReportChannel);
    support::expect_golden("HEAD.PRN", "calcst", calcst_test::kHeadGolden);
}

TEST(CalcstConsole, TimeStampShowsMidnightAndNoonAsTwelve) {
    constexpr std::int64_t midnight = 1341705600;  // 8 Jul 2012 00:00 UTC
    // Both hours that a plain remainder by 12 would show as 0 are here: 00:05 must print as 12:05
    // AM and 12:05 as 12:05 PM. 23:00 covers the ordinary afternoon case, 23 - 12 = 11.
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {midnight + 5 * 60, " 08-Jul-12 12:05 AM"},
        {midnight + 11 * 3600 + 59 * 60, " 08-Jul-12 11:59 AM"},
        {midnight + 12 * 3600 + 5 * 60, " 08-Jul-12 12:05 PM"},
        {midnight + 23 * 3600, " 08-Jul-12 11:00 PM"},
    };
    for (const auto& [epoch, stamp] : cases) {
        const std::vector<std::string> lines = head_lines(formula_project(), epoch);
        // Stops this case before lines[7] could be read past the end of a short page.
        ASSERT_GT(lines.size(), 7u);
        // The stamp is 19 characters long with its leading blank, so the padding to 64 also
        // demands 45 trailing blanks in the file.
        EXPECT_EQ(lines[7], " CURRENT TIME  : " + fortio::pad(stamp, 64)) << stamp;
    }
}

TEST(CalcstConsole, HundredthLabelHasNoTwoDigitNumber) {
    store::Project p = formula_project();
    // Fills every grade label slot with the same text, so rows 99 and 100 can differ only in their
    // numbers. A two-character field cannot hold 100, and the row then shows asterisks as Fortran
    // output does.
    p.n_grade_labels = 100;
    for (auto& n : p.LABGNAM) n = "GR    ";
    const std::vector<std::string> lines = head_lines(p, 1341760020);
    // Label 1 stands at index 16 of the page, so label 100 is looked up at index 115.
    const auto at = [&](int label) { return lines[static_cast<std::size_t>(15 + label)]; };
    EXPECT_EQ(at(99).substr(47, 16), "99        GR    ");
    EXPECT_EQ(at(100).substr(47, 16), "**        GR    ");
    // The project has only 3 sample and 12 composite labels, so nothing may stand to the left of
    // grade label 100.
    EXPECT_EQ(at(100).substr(1, 46), std::string(46, ' '));
}

// Every box becomes one line of the open report; questions take their
// default; without a report the line goes to stderr.
TEST(CalcstConsole, BoxesBecomeReportLines) {
    support::ProjectFolder folder(support::grade_project(6, 5, 4));
    platform::kit().set_backend(calcst::make_console_backend());
    fortio::channels().open_text(calcst::kReportChannel, calcst::kReportName, fortio::Status::Replace);
    // The folder holds no G107 (type 5, model 1, label 07), so the check returns 1 and its message
    // box lands in the report.
    EXPECT_EQ(store::DBCHECK(0, 5, 1, 7, 0), 1);
    // The carriage return inside the question must come out as a blank, or one box would break
    // into two report lines.
    EXPECT_EQ(platform::YESNO(platform::kNo, "Overwrite the model?\rIt holds grades."), platform::kNo);
    platform::ERRBOX("ERROR: trailing blanks cut   ");
    fortio::channels().close(calcst::kReportChannel);
    // The report was closed just above, which is what sends the next two messages to stderr.
    testing::internal::CaptureStderr();
    calcst::PRNMSG("CANNOT OPEN FLAG FILE X.FLG  ");
    frame::log_line("Batch Override Successful");
    const std::string err = testing::internal::GetCapturedStderr();
    // The kit is shared by the whole process, so the console backend must not stay in place for
    // later tests.
    platform::kit().set_backend(platform::make_unattended_backend());

    EXPECT_EQ(support::read_lines(calcst::kReportName),
              (std::vector<std::string>{
                  " ERROR: The file size for G107 is zero, or not compatible with the current project limits, or the "
                  "file does not exist. This is a fatal error, and the program will now terminate.  Check your input "
                  "choices and be sure you have selected the correct label and file type.",
                  "Overwrite the model? It holds grades.", "ERROR: trailing blanks cut"}));
    EXPECT_EQ(err, "CANNOT OPEN FLAG FILE X.FLG\n Batch Override Successful\n");
}

TEST(CalcstConsole, CommandLineKeysAreExactAndTheLastOneWins) {
    struct Case {
        std::vector<std::string> args;
        std::string FL, TF, BO;
    };
    // Lower-case keys count as unknown and leave the values blank. A name too long for its field
    // is cut: the 14 characters of ABCDEFGHIJ.FLG become the 12 of ABCDEFGHIJ.F.
    const std::vector<Case> cases = {
        {{"fl=A.FLG", "tf=A.TPL", "bo=A.LOG"}, "", "", ""},
        {{"FL=ABCDEFGHIJ.FLG"}, "ABCDEFGHIJ.F", "", ""},
        {{"TF=FIRST.TPL", "TF=SECOND.TPL", "BO=run.log"}, "", "SECOND.TPL", "run.log"},
        {{"IX=12", "MINIMIZED", "TF=T.TPL"}, "", "T.TPL", ""},
    };
    for (const Case& c : cases) {
        platform::set_arguments(c.args);
        int ix = -1, iy = -1;
        std::string fl, tf, bo;
        frame::GETOPTS(ix, iy, fl, tf, bo);
        EXPECT_EQ(fl, fortio::pad(c.FL, 12)) << c.args[0];
        EXPECT_EQ(tf, fortio::pad(c.TF, 128)) << c.args[0];
        EXPECT_EQ(bo, fortio::pad(c.BO, 128)) << c.args[0];
    }
    // The argument list outlives the test, so it is emptied for those that follow.
    platform::set_arguments({});
}

}  // namespace
