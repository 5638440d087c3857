// CALCST's report after the page head, written from answer records built
// here and compared with golden files (the clock fixed at 8 Jul 2012 15:07).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/clock.hpp"
#include "platform/kit.hpp"
#include "programs/calcst/calcst_answers.hpp"
#include "programs/calcst/calcst_dataset.hpp"
#include "programs/calcst/calcst_report.hpp"
#include "programs/calcst/console.hpp"
#include "store/pitlist.hpp"
#include "store/project.hpp"
#include "formula_project.hpp"
#include "support/golden.hpp"
#include "support/project_builder.hpp"

namespace {

using calcst::RunReport;
using frame::AnswerRecord;

// Two inputs, one with a formula and a replacement for missing values, the
// other without either; a final formula; no limits.
AnswerRecord plain_answers() {
    // The setters' last argument is an element number counted from 1, and calls without it set
    // single items. Items not set here keep what calcst_answers() gives, so input 2 gets no
    // formula and no replacement value.
    AnswerRecord a(calcst::calcst_answers());
    a.set_text("ANSNAME", "Copper equivalent");
    a.set_int("NUMVARS", 2);
    a.set_int("LAB", 1, 1), a.set_int("ICODE", 1, 1);
    a.set_int("LAB", 2, 2), a.set_int("ICODE", 3, 2);
    a.set_int("OUTLAB", 2), a.set_int("OUTICODE", 5);
    a.set_text("VARNAME", "AU", 1), a.set_text("VARNAME", "CU", 2);
    a.set_int("USEVARFORMULA", 1, 1);
    a.set_text("VARFORMULA", "AU / 31.1035", 1);
    a.set_int("CALCMISSING", 1, 1), a.set_real("VMISS", 0.005f, 1);
    a.set_int("NUMINTVARS", 0);
    a.set_text("MAINFORMULA", "CU + 0.62 * AU");
    return a;
}

// Every limit on, with two intermediates and OUTMISS.
AnswerRecord limited_answers() {
    // Starts from plain_answers(), so inputs 1 and 2, the formula of input 1 and the title carry
    // over, and a change there also reaches the golden files of the limited reports.
    AnswerRecord a = plain_answers();
    a.set_int("NUMVARS", 3);
    a.set_int("LAB", 0, 3), a.set_int("ICODE", 2, 3);
    a.set_text("VARNAME", "RK", 3);
    a.set_int("CALCMISSING", 1, 3), a.set_real("VMISS", -12.5f, 3);
    a.set_int("NUMINTVARS", 2);
    a.set_text("INTVARNAME", "AUOZ", 1), a.set_text("INTFORMULA", "AU * 0.0321507", 1);
    // The second intermediate uses the first by name, and the final formula below uses the second,
    // so the names have to stay in step.
    a.set_text("INTVARNAME", "NSR", 2), a.set_text("INTFORMULA", "AUOZ * 1800 + CU * 85", 2);
    a.set_text("MAINFORMULA", "NSR - 12.75");
    a.set_int("USEOUTMISS", 1), a.set_real("OUTMISS", -99.0f);
    a.set_int("USEMODLIMIT", 1);
    a.set_int("IR1", 3), a.set_int("IR2", 28), a.set_int("IC1", 1), a.set_int("IC2", 40);
    a.set_int("IL1", 2), a.set_int("IL2", 11);
    a.set_int("USEROCKLIMIT", 1);
    // Eleven codes of one to three digits, the last one negative. NROCKS follows the size of the
    // list, and element i goes to VALIDROCK i + 1, so -144 at index 10 becomes entry 11.
    const std::vector<int> rocks = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, -144};
    a.set_int("NROCKS", static_cast<int>(rocks.size()));
    for (std::size_t i = 0; i < rocks.size(); ++i) a.set_int("VALIDROCK", rocks[i], static_cast<int>(i + 1));
    a.set_int("ALTROCKLABEL", 2), a.set_int("ALTROCKMODEL", 1);
    a.set_int("SUBCATEGORY", 1), a.set_int("SUBCATLABEL", 1), a.set_int("SUBCATMODEL", 1);
    a.set_int("NCAT", 4);
    const std::vector<std::pair<const char*, int>> cats = {
        {"Oxide", 10}, {"Mixed", 20}, {"Sulphide", 30}, {"Fresh", 1234}};
    for (int i = 1; i <= 4; ++i) {
        a.set_text("NAMESUB", cats[static_cast<std::size_t>(i - 1)].first, i);
        a.set_int("SUBROCK", cats[static_cast<std::size_t>(i - 1)].second, i);
        // Entry 2 ("Mixed", 20) is switched off while 1, 3 and 4 stay on, so the golden files
        // cover both states.
        a.set_int("USESUB", i == 2 ? 0 : 1, i);
    }
    a.set_int("USEPOLYLIMIT", 1);
    a.set_int("KVRPITLIMIT", 1);
    a.set_int("USESURFACELIMIT", 1), a.set_int("TOPSURFACE", 0), a.set_int("BOTTOMSURFACE", 3);
    return a;
}

// Fixture that opens the report channel on a project folder and leaves a test to write to it
// through write() or directly. A test then ends with expect_golden() or lines(), which close the
// channel.
class CalcstReport : public ::testing::Test {
protected:
    // The project is a parameter so that a derived fixture can pass a changed one before the
    // folder is built from it.
    explicit CalcstReport(store::Project p = calcst_test::formula_project()) : folder_(p) {}
    void SetUp() override {
        // The kit is reset before the console backend goes in, and the channel is opened last, so
        // a test body can write at once.
        platform::kit().reset();
        platform::kit().set_backend(calcst::make_console_backend());
        fortio::channels().open_text(calcst::kReportChannel, calcst::kReportName, fortio::Status::Replace);
    }
    void TearDown() override { platform::kit().reset(); }

    // The page head, one blank line and what `body` writes.
    void write(const AnswerRecord& a, const std::function<void(const RunReport&)>& body) {
        calcst::RPTHEAD(store::project(), fortio::rtrim(a.get_text("ANSNAME")), calcst::kReportChannel);
        // The blank line comes from here, not from RunReport, yet it is part of the golden files.
        fortio::channels().text(calcst::kReportChannel).write_line("");
        const RunReport report(store::project(), a);
        body(report);
    }
    void expect_golden(const char* name) {
        // Closing first puts buffered lines into the file before it is read. Nothing more can be
        // written to the report after this call.
        fortio::channels().close(calcst::kReportChannel);
        support::expect_golden(calcst::kReportName, "calcst", name);
    }
    std::vector<std::string> lines() {
        fortio::channels().close(calcst::kReportChannel);
        return support::read_lines(calcst::kReportName);
    }

    // 1341760020 is 15529 days and 54420 seconds after the epoch, and 54420 = 15 * 3600 + 7 * 60,
    // which gives 15:07:00 UTC. Declared before folder_, so the fake clock is in place while the
    // folder is built and outlives it.
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>(1341760020)};
    support::ProjectFolder folder_;
};

// The pit and surface titles are passed for plain_answers() too, although its limits are off.
void listing(const RunReport& r) {
    r.kind_line();
    r.listing({"Pit outline, north zone", calcst::surface_titles(15)});
}

TEST_F(CalcstReport, WithoutLimitsTheKindLineLeadsStraightToTheInputs) {
    write(plain_answers(), listing);
    expect_golden("report_no_limits.PRN");
}

// Uses formula_project() with its own rotation. The unrotated test below writes the same answers,
// so the two golden files differ through the rotation alone.
TEST_F(CalcstReport, RotatedProjectListsEveryLimitWithIndicesOnly) {
    write(limited_answers(), listing);
    expect_golden("report_limits_rotated.PRN");
}

class CalcstReportUnrotated : public CalcstReport {
protected:
    // Static because it runs as an argument to the base constructor, before there is an object to
    // call it on.
    static store::Project unrotated() {
        store::Project p = calcst_test::formula_project();
        p.rotation = 0;
        return p;
    }
    CalcstReportUnrotated() : CalcstReport(unrotated()) {}
};

TEST_F(CalcstReportUnrotated, ModelWindowAddsTheEdgeCoordinates) {
    write(limited_answers(), listing);
    expect_golden("report_limits_unrotated.PRN");
}

TEST_F(CalcstReport, TestModeWritesThreeSetsAndNoEndLine) {
    write(limited_answers(), [](const RunReport& r) {
        r.kind_line();
        r.listing({"Pit outline, north zone", calcst::surface_titles(15)});
        r.test_mode_head();
        // Three values a set, matching NUMVARS = 3. The second set has the missing value -999.99
        // for input 1 and is paired with -99, the OUTMISS of limited_answers(). The third has
        // zeros, a negative value and a six-digit result to try the column widths.
        const std::vector<std::vector<float>> sets = {{1.25f, 0.5f, 3}, {-999.99f, 2.125f, 0}, {0, 0, -7}};
        const std::vector<float> results = {412.5f, -99.0f, 123456.78f};
        for (int t = 1; t <= 3; ++t)
            r.test_set(t, sets[static_cast<std::size_t>(t - 1)], results[static_cast<std::size_t>(t - 1)]);
    });
    expect_golden("report_test_mode.PRN");
}

// Input 2 has three valid values out of four, from 0.25 to 3.125 with mean 4.875 / 3 = 1.625. The
// output has three out of five, from 10.5 to 30 with mean 60.75 / 3 = 20.25. The nonfinite count
// is stored directly and does not depend on the values counted.
calcst::RunStatistics run_statistics(std::int64_t nonfinite) {
    calcst::RunStatistics s;
    for (int k = 0; k < 25; ++k) s.input(1).count(-999.99f);  // every value missing
    for (float v : {0.25f, 1.5f, -999.99f, 3.125f}) s.input(2).count(v);
    for (float v : {-999.99f, 10.5f, 20.25f, -999.99f, 30.0f}) s.output().count(v);
    s.nonfinite = nonfinite;
    return s;
}

TEST_F(CalcstReport, StatisticsShowAnInputWithoutValidValuesAndTheNonfiniteCount) {
    write(plain_answers(), [](const RunReport& r) {
        listing(r);
        r.successful_end(run_statistics(3));
    });
    expect_golden("report_statistics.PRN");
}

TEST_F(CalcstReport, StatisticsWithoutNonfiniteValuesEndAtTheOutputLine) {
    write(plain_answers(), [](const RunReport& r) {
        listing(r);
        r.successful_end(run_statistics(0));
    });
    // The expected report is derived from the golden file of the previous test, since the two runs
    // differ in the nonfinite count alone. With a count of 0 the last two lines of that file must
    // be absent.
    std::vector<std::string> want = support::read_lines(support::golden_path("calcst", "report_statistics.PRN"));
    // Guards back() and the unsigned subtraction below, which would wrap round for a file of fewer
    // than two lines.
    ASSERT_GE(want.size(), 2u);
    // Makes sure the golden file still ends with the count line, so that the resize cuts the
    // intended lines.
    EXPECT_EQ(want.back(), " Non-finite formula results stored as missing:         3");
    want.resize(want.size() - 2);
    EXPECT_EQ(lines(), want);
}

TEST_F(CalcstReport, SetUpFailureLines) {
    // Built without write(), so no page head comes first and the three messages are the whole
    // file. The numbers passed appear unchanged in the text.
    const RunReport r(store::project(), limited_answers());
    r.component_missing();
    r.input_parse_error(3);
    r.intermediate_parse_error(2);
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "  *** ERROR: USP Expression Parser DLL not Registered ***",
                           " ERROR parsing formula for Input Variable            3",
                           " ERROR parsing formula for Intermediate Variable            2",
                       }));
}

TEST_F(CalcstReport, ErrorEndAlone) {
    // A run stopped by its polygon file writes nothing before its error end.
    calcst::write_error_end();
    expect_golden("report_error_end.PRN");
}

}  // namespace
