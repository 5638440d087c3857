// The calcst program from its command line to its page head: the answer
// set of the project type, the batch override, the flag file and the ends
// of a run that cannot start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "programs/calcst/calcst_answers.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "formula_project.hpp"
#include "support/golden.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/text_file_builder.hpp"

namespace {

namespace fs = std::filesystem;
using calcst::calcst_answers;
using frame::AnswerRecord;

// Has to match the FL=C.FLG argument, which the tests spell out in full.
constexpr const char* kFlag = "C.FLG";
// Closing line of a failed report, compared after the line that gives the reason.
const std::vector<std::string> kErrorEnd = {"  *** ERRORS *** Program did not complete"};

using calcst_test::formula_project;

// Patterned records that run: test mode over one or two inputs, no limits,
// no positions.
void make_runnable(AnswerRecord& r) {
    // A patterned record holds filler in its items, so whatever would steer the run is set here
    // explicitly.
    r.set_int("TESTMODE", 1);
    r.set_int("NUMVARS", 1), r.set_int("NUMINTVARS", 0);
    // B is named although NUMVARS is 1, because the template test raises NUMVARS to 2 and the
    // second input then needs a usable name.
    r.set_text("VARNAME", "A", 1), r.set_text("VARNAME", "B", 2), r.set_text("NAMEMISSING", "MISS");
    for (int i = 1; i <= 8; ++i) r.set_int("USEVARFORMULA", 0, i);
    for (int k = 1; k <= 24; ++k) r.set_int("USEPOS", 0, k);
    for (const char* limit : {"USEMODLIMIT", "USEROCKLIMIT", "SUBCATEGORY", "USEPOLYLIMIT", "KVRPITLIMIT",
                              "USESURFACELIMIT", "USEOUTMISS"})
        r.set_int(limit, 0);
    // Uses A alone, so the formula works with one input or two.
    r.set_text("MAINFORMULA", "A * 2");
}

// Each record gets its own pattern and title, so a read or write that hits the wrong record shows
// up in the comparisons.
std::vector<AnswerRecord> answer_records() {
    std::vector<AnswerRecord> recs;
    for (int n = 1; n <= 3; ++n) {
        AnswerRecord r = support::patterned_record(calcst_answers(), static_cast<std::uint8_t>(n));
        make_runnable(r);
        r.set_text("ANSNAME", "Stored set " + std::to_string(n));
        recs.push_back(r);
    }
    return recs;
}

class CalcstRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument makes record 2 the current one, which is why the tests expect "Stored
        // set 2" and changes in that record.
        support::write_answer_set("CALCSTG.ANS", answer_records(), 2);
        // The bytes are read back from the file, so later comparisons go through the same path on
        // both sides. Record n is kept at before_[n - 1].
        for (int n = 1; n <= 3; ++n) before_.push_back(record(n));
    }
    // Reads the file anew at every call, so after a run it shows what the program left on disk.
    std::string record(int n) {
        return support::record_bytes(support::read_answer_record("CALCSTG.ANS", calcst_answers(), n));
    }
    support::ProcessResult run(const std::vector<std::string>& args) {
        // The program runs in the project folder, where the tests also find its files by bare
        // name.
        return support::run_process(support::bin("calcst"), args, folder_.path());
    }
    support::ProjectFolder folder_{formula_project()};
    std::vector<std::string> before_;
};

TEST_F(CalcstRun, TemplateChangesTheCurrentRecordAndTheRunWritesItsHead) {
    // Covers a comment line, a quoted text and a name in lower case, which the log reports as
    // NUMVARS.
    support::write_lines("C.TPL", {"! grade run", "ANSNAME = \"Batch formula run\"", "numvars = 2"});
    const auto r = run({"TF=C.TPL", "BO=run.log", "FL=C.FLG"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(support::read_lines("run.log"),
              (std::vector<std::string>{"  Reading Template Input from file C.TPL", " ! grade run",
                                        " ANSNAME set to \"Batch formula run\"", " NUMVARS set to            2",
                                        " Batch Override Successful"}));
    // Checks that nothing else in record 2 changed: the two items set by the template are put back
    // to their stored values, after which the bytes must equal those saved before the run.
    AnswerRecord want = support::read_answer_record("CALCSTG.ANS", calcst_answers(), 2);
    EXPECT_EQ(want.get_int("NUMVARS"), 2);
    want.set_int("NUMVARS", answer_records()[1].get_int("NUMVARS"));
    want.set_text("ANSNAME", "Stored set 2");
    EXPECT_EQ(support::record_bytes(want), before_[1]);
    EXPECT_EQ(record(1), before_[0]);
    EXPECT_EQ(record(3), before_[2]);
    EXPECT_EQ(support::read_lines(kFlag), std::vector<std::string>{" CALCST.PRN"});
    // The page head (the clock fixed by SOURCE_DATE_EPOCH) and one empty
    // line, then the run.
    std::vector<std::string> head = support::read_lines(support::golden_path("calcst", calcst_test::kHeadGolden));
    head.push_back("");
    std::vector<std::string> report = support::read_lines("CALCST.PRN");
    // The report has to go on after the head. Without this check, resize() could pad a short
    // report with empty lines and hide what is missing.
    ASSERT_GT(report.size(), head.size());
    report.resize(head.size());
    EXPECT_EQ(report, head);
}

TEST_F(CalcstRun, InteractiveRunReadsTheCurrentRecordWithoutFlagFileName) {
    const auto r = run({"BO=run.log"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The log may be absent or empty. The existence test comes first so that a missing file is not
    // read.
    EXPECT_FALSE(fs::exists("run.log") && !support::read_lines("run.log").empty());
    const std::vector<std::string> report = support::read_lines("CALCST.PRN");
    // Protects the access to report[11], the twelfth line.
    ASSERT_GT(report.size(), 12u);
    // The title fills a field of 64, so the 12 characters of "Stored set 2" are followed by 52
    // blanks.
    EXPECT_EQ(report[11], " RUNTIME TITLE : " + fortio::pad("Stored set 2", 64));
    // rfind with position 0 can match at the start alone, so this tests for a prefix. Test mode
    // ends with its result line.
    EXPECT_EQ(report.back().rfind("RESULT: ", 0), 0u) << report.back();
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(record(n), before_[static_cast<std::size_t>(n - 1)]);
    EXPECT_FALSE(fs::exists(kFlag));
}

// A template with errors, or a named one that is missing, stops the run at
// once: no flag file (one of an earlier run goes), the answer set as it was.
TEST_F(CalcstRun, TemplateWithErrorsStopsWithoutFlagFile) {
    struct Case {
        std::string tf;
        std::vector<std::string> log;
    };
    // The first line is valid and is logged as set, but the second fails. The records must still
    // be unchanged, so a template takes effect as a whole or not at all.
    support::write_lines("BAD.TPL", {"NUMVARS = 2", "LAB(a) = 5"});
    const std::vector<Case> cases = {
        {"TF=BAD.TPL",
         {"  Reading Template Input from file BAD.TPL", " NUMVARS set to            2",
          "  WARNING: Unknown Variable name = LAB(A)", "  Index value read error", "   =>LAB(a) = 5",
          " Batch Override Found one or more Errors "}},
        {"TF=GONE.TPL", {"  Batch Template File GONE.TPL Not Found", " Batch Override Found one or more Errors "}},
    };
    for (const Case& c : cases) {
        // A flag file is planted before each case, so its absence afterwards shows that the run
        // removed it.
        support::write_lines(kFlag, {" OLD.PRN"});
        // Removes the log of the previous case, so the lines compared come from this run.
        fs::remove("run.log");
        const auto r = run({c.tf, "BO=run.log", "FL=C.FLG"});
        EXPECT_NE(r.status, 0) << c.tf;
        EXPECT_EQ(support::read_lines("run.log"), c.log) << c.tf;
        EXPECT_FALSE(fs::exists(kFlag)) << c.tf;
        for (int n = 1; n <= 3; ++n) EXPECT_EQ(record(n), before_[static_cast<std::size_t>(n - 1)]) << c.tf;
    }
}

// A run that cannot read its project or its answers changes nothing, says
// why in its report and ends through the error end, flag file included.
TEST_F(CalcstRun, RunWithoutProjectOrAnswersEndsInError) {
    struct Case {
        std::string what;
        std::function<void()> damage;
        std::string line;
    };
    // The two sizes fall on either side of the end of record 1: 7000 bytes are too few for it,
    // while 7352 hold record 1 but not the current record 2.
    const std::vector<Case> cases = {
        {"no project file", [] { fs::remove(store::kProjectFile); },
         "ERROR: The project file PROJINFO.DAT does not exist"},
        {"no answer set", [] { fs::remove("CALCSTG.ANS"); }, "ERROR: Answerfile CALCSTG.ANS does not exist"},
        {"a short answer set", [] { fs::resize_file("CALCSTG.ANS", 7000); },
         "ERROR: Answer record 1 does not exist in CALCSTG.ANS"},
        {"a current record past the end", [] { fs::resize_file("CALCSTG.ANS", 7352); },
         "ERROR: Answer record 2 does not exist in CALCSTG.ANS"},
    };
    const std::string project = fortio::read_all_text(store::kProjectFile);
    const std::string answers = fortio::read_all_text("CALCSTG.ANS");
    for (const Case& c : cases) {
        // Both files are restored before each case because the previous one removed or cut one of
        // them. The temporary streams close at the end of their statements, so the contents are on
        // disk before damage() runs.
        std::ofstream(store::kProjectFile, std::ios::binary) << project;
        std::ofstream(std::string("CALCSTG.ANS"), std::ios::binary) << answers;
        c.damage();
        // The template is valid, so the failure can come from the damaged file alone.
        support::write_lines("C.TPL", {"NUMVARS = 2"});
        const auto r = run({"TF=C.TPL", "BO=run.log", "FL=C.FLG"});
        EXPECT_EQ(r.status, 1) << c.what;
        // The whole report is compared: the reason, then the error end, with no page head before
        // them.
        std::vector<std::string> want = {c.line};
        want.insert(want.end(), kErrorEnd.begin(), kErrorEnd.end());
        EXPECT_EQ(support::read_lines("CALCST.PRN"), want) << c.what;
        EXPECT_EQ(support::read_lines(kFlag), std::vector<std::string>{" CALCST.PRN"}) << c.what;
        // The run must not create a new project file in place of the missing one. The check is
        // tied to the text of `what`, so renaming the case would skip it.
        if (c.what == "no project file") {
            EXPECT_FALSE(fs::exists(store::kProjectFile));
        }
    }
}

// The report is closed when the flag file is written: a flag file that
// cannot be opened is said on stderr, and the run does not count as
// completed.
TEST_F(CalcstRun, FlagFileThatCannotBeOpenedIsSaidOnStderr) {
    // NODIR is never created, so opening the flag file fails although the run itself can finish.
    const auto r = run({"FL=NODIR/C.FLG"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("CANNOT OPEN FLAG FILE NODIR/C.FLG"), std::string::npos) << r.err;
    // The report still ends with its result, so the failure changes the exit status but not the
    // output already written.
    EXPECT_EQ(support::read_lines("CALCST.PRN").back().rfind("RESULT: ", 0), 0u);
}

TEST_F(CalcstRun, UnreadableProjectFileIsNotReplaced) {
    support::write_lines(store::kProjectFile, {"Formula project", "not a number"});
    // Taken from the disk after writing, so the comparison at the end is between two reads of the
    // same file.
    const std::string damaged = fortio::read_all_text(store::kProjectFile);
    const auto r = run({"FL=C.FLG"});
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> report = support::read_lines("CALCST.PRN");
    // Stops here if the count is wrong, since both lines are indexed below.
    ASSERT_EQ(report.size(), 2u);
    // Only the start is compared, because the reason for the read failure follows the colon.
    EXPECT_EQ(report[0].rfind("ERROR: The project file PROJINFO.DAT cannot be read: ", 0), 0u) << report[0];
    EXPECT_EQ(report[1], kErrorEnd[0]);
    EXPECT_EQ(fortio::read_all_text(store::kProjectFile), damaged);
    EXPECT_EQ(support::read_lines(kFlag), std::vector<std::string>{" CALCST.PRN"});
}

}  // namespace
