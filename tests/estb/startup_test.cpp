// ESTB start-up: project type, answers, presort files and their checks,
// the summary of modelling parameters and the messages of early ends.
#include "estb_fixture.hpp"

#include <filesystem>
#include <fstream>

#include "fortio/text.hpp"
#include "programs/estb/estb_files.hpp"

namespace fs = std::filesystem;
using estb_test::EstbRunTest;
using support::PresortPoint;
using support::SortEntries;

namespace {

constexpr float M = -999.99f;

// One level of the default 3 x 2 x 2 project with one estimated block.
void small_presort(int itsort = 4, int label = 1, int nuk = 0) {
    // The points sit at the centres of the first two blocks of the first row. The fifth number
    // reaches the file only when nuk is 1, which lengthens a record from 16 to 20 bytes.
    std::vector<PresortPoint> pts = {{5, 5, 2.5f, 1.0f, 2.0f}, {15, 5, 2.5f, 3.0f, 4.0f}};
    SortEntries s;
    // One block with points 1 and 2 plus five blocks not searched make up the six blocks of a 3 x
    // 2 level. Level 2 has no entries at all.
    s.level(1).block({1, 2}).not_searched(5).end();
    support::write_presort(itsort, label, pts, s.values, nuk);
}

// The summary: from the line before " SUMMARY OF MODELLING PARAMETERS" to the
// block variance line.
std::vector<std::string> summary_of(const std::vector<std::string>& report) {
    std::size_t a = 0, b = 0;
    for (std::size_t i = 0; i < report.size(); ++i) {
        // The title must not be the first line of the report, since the line before it is
        // included. If neither marker is found, both positions stay 0 and the result is empty.
        if (report[i] == " SUMMARY OF MODELLING PARAMETERS") a = i - 1;
        // Searching backwards from position 0 tests for a prefix, because the rest of this line
        // varies. The end is one past the line, so the line itself is kept.
        if (report[i].rfind(" Block Variance: ", 0) == 0) b = i + 1;
    }
    return {report.begin() + static_cast<std::ptrdiff_t>(a), report.begin() + static_cast<std::ptrdiff_t>(b)};
}

std::string golden_path(const std::string& name) {
    // The path leads into the source tree and not to the scratch folder, so a golden file written
    // by the summary test is still there after the run.
    return std::string(STRATIVA_SOURCE_DIR) + "/tests/estb/golden/" + name + ".txt";
}

// Lines of a golden file (LF line ends).
std::vector<std::string> golden(const std::string& name) {
    std::vector<std::string> out;
    // A file that can't be opened gives an empty list without any failure, so the caller has to
    // check that it exists.
    std::ifstream in(golden_path(name));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Messages in the report are compared at their full width of 256, trailing blanks included.
std::string pad256(const std::string& s) { return fortio::pad(s, 256); }

}  // namespace

TEST_F(EstbRunTest, IndicatorProjectRunsAsGrade) {
    small_presort();
    ASSERT_EQ(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    const std::string grade = fortio::read_all_text(dir.file("G101"));
    const std::string text = report_text();
    // The project type is the one thing that changes between the two runs; the presort is written
    // again with the same contents. Model and report must then match byte for byte.
    project.ITYPE = 11;
    small_presort();
    ASSERT_EQ(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    EXPECT_EQ(fortio::read_all_text(dir.file("G101")), grade);
    EXPECT_EQ(report_text(), text);
    EXPECT_EQ(fortio::read_all_text(dir.file("DONE.FLG")), " ESTB.PRN\r\n");
}

TEST_F(EstbRunTest, OtherProjectTypesAreRefused) {
    small_presort();
    project.ITYPE = 2;
    // Without TF= the run is attended and the message goes to a box. The flag file marks success,
    // so a refused run must not leave one.
    EXPECT_NE(run({"FL=DONE.FLG"}), 0);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Itype must be Grade"});
    EXPECT_FALSE(fs::exists(dir.file("DONE.FLG")));
    // Unattended, the report says why.
    boxes.clear();
    // The boxes were cleared because they gather messages across runs; this run must add none.
    EXPECT_NE(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    EXPECT_TRUE(boxes.errors().empty());
    // The whole report is compared, not just its last line, so the refusal must come before any
    // other output.
    EXPECT_EQ(report(), std::vector<std::string>{pad256("ERROR: Itype must be Grade")});
    EXPECT_FALSE(fs::exists(dir.file("DONE.FLG")));
    EXPECT_FALSE(fs::exists(dir.file("G101")));
}

TEST_F(EstbRunTest, MissingPointFileMessage) {
    struct Case {
        int itsort;
        const char* text;
    };
    // The digit after NBRBL is ITSORT and the next two are the input label. ITSORT also selects
    // the wording: 1 speaks of sample data and names AG, while 2 and 4 speak of composites and
    // name AU.
    const Case cases[] = {
        {4, "ERROR: File NBRBL401.TMP does not exist. Be sure input type (sample/composite) and input label are set "
            "correctly. Expecting sorted COMPOSITE data for AU"},
        {1, "ERROR: File NBRBL101.TMP does not exist. Be sure input type (sample/composite) and input label are set "
            "correctly. Expecting sorted SAMPLE data for AG"},
        {2, "ERROR: File NBRBL201.TMP does not exist. Be sure input type (sample/composite) and input label are set "
            "correctly. Expecting sorted COMPOSITE data for AU"},
    };
    for (const Case& c : cases) {
        // No presort is written in this test, so the point file is missing for every value.
        answers->set_int("ITSORT", c.itsort);
        boxes.clear();
        EXPECT_NE(run({"FL=DONE.FLG"}), 0);
        EXPECT_EQ(boxes.errors(), std::vector<std::string>{c.text});
        EXPECT_NE(run({"TF=NONE", "FL=DONE.FLG"}), 0);
        const auto lines = report();
        ASSERT_FALSE(lines.empty());
        // Just the last line is compared, so the test does not depend on what the report holds
        // before the message.
        EXPECT_EQ(lines.back(), pad256(c.text));
        EXPECT_FALSE(fs::exists(dir.file("DONE.FLG")));
    }
}

TEST_F(EstbRunTest, UKLabelEqualToTheDataLabel) {
    // The presort carries a U.K. value, so the record length suits a U.K. run and the label is the
    // only thing wrong: both the data and the U.K. label are 1.
    small_presort(4, 1, 1);
    answers->set_int("NUMUKLAB", 1);
    answers->set_int("UKLABNUM", 1, 1);
    EXPECT_NE(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    EXPECT_EQ(report().back(), pad256("ERROR: Current label equals U.K. label"));
    // The summary was written before.
    EXPECT_NE(report_text().find(" SUMMARY OF MODELLING PARAMETERS"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.file("G101")));
    EXPECT_NE(run({"FL=DONE.FLG"}), 0);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Current label equals U.K. label"});
}

TEST_F(EstbRunTest, SortStreamMessages) {
    small_presort();
    // The point and hole files stay in place, so the run gets as far as opening the stream before
    // it fails.
    fs::remove(dir.file("NBRBL401S.DAT"));
    EXPECT_NE(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    // The stream reader's own message goes to a box even in an unattended run, while the report
    // gets the more general message of the caller.
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: S/R Buffinit cannot open NBRBL401S.DAT"});
    EXPECT_EQ(report().back(), pad256("ERROR: Sort pointer file not found"));

    std::ofstream(dir.file("NBRBL401S.DAT")).close();  // holds no record
    // An attended run shows both messages as boxes, the reader's first. An empty file gives a
    // different first message from a missing one, but ends the run in the same way.
    boxes.clear();
    EXPECT_NE(run({"FL=DONE.FLG"}), 0);
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR: No Sort Data Found in NBRBL401S.DAT",
                                                        "ERROR: Sort pointer file not found"}));
    EXPECT_FALSE(fs::exists(dir.file("DONE.FLG")));
}

TEST_F(EstbRunTest, PointFileMustFitItsHoleFileAndTheUKSetting) {
    // A presort without a U.K. label writes 16-byte records; a U.K. run
    // reads 20: refused before any block is estimated.
    small_presort(4, 1, 0);
    // The U.K. label is 2, unlike the data label 1, so the check for equal labels does not apply.
    // Two points take 2 x 16 = 32 bytes, where a U.K. run needs 2 x 20 = 40.
    answers->set_int("NUMUKLAB", 1);
    answers->set_int("UKLABNUM", 2, 1);
    EXPECT_NE(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    EXPECT_EQ(report().back(),
              pad256("ERROR: Point file NBRBL401.TMP holds 32 bytes, not 2 records of 20 bytes for the records of "
                     "NBRBL401_DH.TMP. U.K. kriging needs a presort run that carried a U.K. label."));
    EXPECT_FALSE(fs::exists(dir.file("G101")));
    // And the reverse.
    small_presort(4, 1, 1);
    // The answers keep their values between runs, so U.K. kriging has to be turned off explicitly.
    // Now the file holds 40 bytes where 32 are needed.
    answers->set_int("NUMUKLAB", 0);
    EXPECT_NE(run({"TF=NONE"}), 0);
    EXPECT_EQ(report().back(),
              pad256("ERROR: Point file NBRBL401.TMP holds 40 bytes, not 2 records of 16 bytes for the records of "
                     "NBRBL401_DH.TMP. Without U.K. kriging the presort run must not carry a U.K. label."));
    // A hole file that is missing.
    small_presort();
    // The presort was just rewritten without the U.K. value, so the point file fits and the
    // missing hole file is the only fault.
    fs::remove(dir.file("NBRBL401_DH.TMP"));
    EXPECT_NE(run({"TF=NONE"}), 0);
    EXPECT_EQ(report().back(),
              pad256("ERROR: File NBRBL401_DH.TMP does not exist. Run the block presort for this label again."));
}

TEST_F(EstbRunTest, UnattendedLogAndTemplates) {
    small_presort();
    ASSERT_EQ(run({"TF=NONE", "BO=run.log"}), 0);
    // The log of a good run is compared in full, so any extra line written to it would fail here.
    EXPECT_EQ(fortio::read_all_text(dir.file("run.log")), "\r\n Running program ESTB\r\n");

    // A bounds error stops the run before anything reaches the report, and
    // the answer set stays as it was.
    std::ofstream(dir.file("T.TPL"), std::ios::binary) << "NUGGET = 0.2\r\nMINPT = 0.4\r\n";
    // The answer set is written first and then read back, so the comparison after the run is
    // between bytes of the same file.
    const std::string before = [&] {
        support::write_answer_set(dir.path() / "ESTB.ANS", {*answers});
        return fortio::read_all_text(dir.file("ESTB.ANS"));
    }();
    fs::remove(dir.file("DONE.FLG"));
    EXPECT_NE(run({"TF=T.TPL", "BO=run.log", "FL=DONE.FLG"}), 0);
    EXPECT_EQ(fortio::read_all_text(dir.file("ESTB.ANS")), before);
    EXPECT_EQ(report_text(), "");
    EXPECT_FALSE(fs::exists(dir.file("DONE.FLG")));
    const std::string log = fortio::read_all_text(dir.file("run.log"));
    EXPECT_NE(log.find(" Batch Override Found one or more Errors \r\n"), std::string::npos) << log;
}

// Unattended start-up errors go to the log as well as to the report: a
// caller reading the log learns why the run ended.
TEST_F(EstbRunTest, UnattendedStartUpErrorsReachTheLog) {
    // No presort exists here, so the run ends at the missing point file.
    EXPECT_NE(run({"TF=NONE", "BO=run.log"}), 0);
    const std::string missing =
        "ERROR: File NBRBL401.TMP does not exist. Be sure input type (sample/composite) and input label are set "
        "correctly. Expecting sorted COMPOSITE data for AU";
    EXPECT_EQ(report().back(), pad256(missing));
    // In the log the message starts with a blank and ends without padding, whereas the report pads
    // it to 256.
    EXPECT_NE(fortio::read_all_text(dir.file("run.log")).find("\r\n " + missing + "\r\n"), std::string::npos);

    // Without a project file the default project is written, said first;
    // then its type ends the run. Without a log the message is a note.
    fs::remove(dir.file("PROJINFO.DAT"));
    // The program is called directly because run() writes the fixture's project first, which would
    // put back the file just removed. The arguments are arrays because argv needs writable
    // strings.
    char a0[] = "estb", a1[] = "TF=NONE";
    char* argv[] = {a0, a1};
    EXPECT_NE(estb::ESTB(2, argv, {}), 0);
    EXPECT_EQ(boxes.infos(), std::vector<std::string>{"WARNING: No project file PROJINFO.DAT was found in this "
                                                      "folder; a default project of one block was written"});
    // The default project's type is not one that ESTB accepts, so writing it does not let the run
    // continue.
    EXPECT_EQ(report(), std::vector<std::string>{pad256("ERROR: Itype must be Grade")});
    EXPECT_TRUE(script->contains("note  ERROR: Itype must be Grade"));
}

TEST(EstbStartUp, PresortFileNames) {
    struct Case {
        int itsort, label;
        const char *stream, *points, *holes;
    };
    // The label is filled to two digits: ITSORT 4 with label 7 gives 407, and ITSORT 3 with label
    // 0 gives 300. All three files of a presort share this number.
    const Case cases[] = {{4, 7, "NBRBL407S.DAT", "NBRBL407.TMP", "NBRBL407_DH.TMP"},
                          {1, 12, "NBRBL112S.DAT", "NBRBL112.TMP", "NBRBL112_DH.TMP"},
                          {3, 0, "NBRBL300S.DAT", "NBRBL300.TMP", "NBRBL300_DH.TMP"}};
    for (const Case& c : cases) {
        const estb::PresortNames n = estb::presort_names(c.itsort, c.label);
        EXPECT_EQ(n.stream, c.stream);
        EXPECT_EQ(n.points, c.points);
        EXPECT_EQ(n.holes, c.holes);
    }
}

TEST_F(EstbRunTest, VariogramFaultsStopTheStartUp) {
    // Answers that would make the engine read outside its tables or divide
    // by zero end the run before any model is written.
    struct Case {
        const char* message;
        void (*set)(frame::AnswerRecord&);
    };
    // Each case breaks one rule. IACC is one above its limit, the first axis of set 1 has length
    // 0, and structure 1 refers to set 2 where 1 is the highest allowed.
    const Case cases[] = {
        {"ERROR: IACC must be 0 to 5", [](frame::AnswerRecord& a) { a.set_int("IACC", 6); }},
        {"ERROR: Axis lengths of anisotropy set 1 must be greater than 0",
         [](frame::AnswerRecord& a) { a.set_int("NUMANIS", 1), a.set_real("AX", 0, 1, 1); }},
        {"ERROR: Anisotropy set of structure 1 must be 1 to 1",
         [](frame::AnswerRecord& a) { a.set_int("ANISO", 2, 1); }},
    };
    small_presort();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        *answers = estb_test::default_answers();
        c.set(*answers);
        EXPECT_NE(run({"TF=NONE", "FL=DONE.FLG"}), 0);
        // The presort itself is valid, so the message can only come from the answers.
        EXPECT_EQ(report().back(), pad256(c.message));
        EXPECT_FALSE(fs::exists(dir.file("G101")));
        EXPECT_FALSE(fs::exists(dir.file("DONE.FLG")));
    }
    // The answers still hold the last case of the loop, so the attended run must show that case's
    // message.
    boxes.clear();
    EXPECT_NE(run({"FL=DONE.FLG"}), 0);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{cases[2].message});
}

// Summaries of a table of answer combinations against golden files.
TEST_F(EstbRunTest, SummaryOfModellingParameters) {
    struct Case {
        const char* name;
        // This has to suit the U.K. answers of the case, because a point file with the wrong
        // record length would end the run before the summary could be compared.
        int nuk;
        void (*set)(frame::AnswerRecord&, store::Project&);
    };
    const Case cases[] = {
        {"summary_default", 0, [](frame::AnswerRecord&, store::Project&) {}},
        // Coordinate substitution for Y: point kriging, whatever IACC says.
        {"summary_substitution", 1,
         [](frame::AnswerRecord& a, store::Project&) {
             // Three U.K. labels are asked for, yet the case's presort still carries a single
             // value per point.
             a.set_int("NUMUKLAB", 3);
             a.set_int("UKLABNUM", 2, 1);
             a.set_int("UKVINTRP", 1, 1);
             a.set_int("IACC", 2);
         }},
        // Inverse distance storing errors: the kriging section first.
        {"summary_idw_errors", 0,
         [](frame::AnswerRecord& a, store::Project&) {
             a.set_int("INTERPL", 0);
             a.set_int("SECONDOUT", 1);
             a.set_real("POWER", 2.5f);
             a.set_int("TILTTYPE", 2);
             a.set_int("NUMANIS", 1);
             a.set_real("AROT(1)", 45);
             a.set_real("AROT(2)", 30);
             a.set_real("AROT(3)", -15);
             a.set_int("LOGFLAG", 1);  // not used by inverse distance
             a.set_real("LOGCONST", 0.5f);
         }},
        {"summary_idw_distance", 0,
         [](frame::AnswerRecord& a, store::Project&) {
             a.set_int("INTERPL", 0);
             a.set_int("SECONDOUT", 2);
             a.set_int("UPDATE", 3);
         }},
        // A rotated project: the summary shows the azimuth as entered.
        {"summary_rotated", 0,
         [](frame::AnswerRecord& a, store::Project& p) {
             // The setter also receives the project because the rotation belongs there and not to
             // the answers.
             p.rotation = 30;
             a.set_int("NUMANIS", 2);
             a.set_real("AROT(1)", 10);
             a.set_real("AROT(2)", 20);
             a.set_real("AROT(3)", -5);
             a.set_real("AX", 100, 1, 1);
             a.set_real("AX", 50, 2, 1);
             a.set_real("AX", 25, 3, 1);
             a.set_real("AX", 40, 1, 2);
             a.set_real("AX", 40, 2, 2);
             a.set_real("AX", 10, 3, 2);
             // Structures 2 and 3 get their own model, sill and range below, while structure 1
             // keeps the defaults. Structure 3 refers to anisotropy set 2, which is allowed
             // because NUMANIS is 2.
             a.set_int("NUMVGMS", 3);
             a.set_int("VMODEL", 3, 2);
             a.set_int("VMODEL", 4, 3);
             a.set_int("ANISO", 2, 3);
             a.set_real("SILL", 0.5f, 2);
             a.set_real("SILL", 0.25f, 3);
             a.set_real("RANGE", 250, 2);
             a.set_real("RANGE", 12.5f, 3);
             a.set_real("ZONEVAR", 2.0f);
             a.set_int("IACC", 3);
             a.set_int("LOGFLAG", 1);
             a.set_real("LOGCONST", 0.5f);
             a.set_int("UPDATE", 1);
             a.set_int("STOREPASS", 1);
             a.set_int("PASSLABEL", 3);
             a.set_int("PASSMODEL", 5);
             a.set_int("PASSNUMBER", 3);
             a.set_int("INITPASS", 1);
             a.set_int("INITPASSVALUE", 0);
             a.set_int("DOONTHEFLY", 1);
             a.set_int("USE_ROT1", 1);
             // Label 2 with models 5 and 6 refers to the files G502 and G602, which the loop below
             // writes before the run.
             a.set_int("ROT1LAB", 2);
             a.set_int("ROT1MOD", 5);
             a.set_int("USE_AR2", 1);
             a.set_int("AR2LAB", 2);
             a.set_int("AR2MOD", 6);
         }},
        {"summary_samples_uk", 1,
         [](frame::AnswerRecord& a, store::Project&) {
             // The loop reads this value back when it writes the presort, so the files get names
             // starting with NBRBL1.
             a.set_int("ITSORT", 1);
             a.set_int("NUMUKLAB", 1);
             a.set_int("UKLABNUM", 2, 1);
             a.set_int("UKVINTRP", 3, 1);
             a.set_int("UPDATE", 2);
             a.set_int("STOREPASS", 1);
             a.set_int("PASSLABEL", 0);
             a.set_int("MINPT", 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *answers = estb_test::default_answers();
        project = estb_test::default_project();
        // The setter has to run before the presort is written, since the file names depend on the
        // ITSORT it may change. Answers and project are both reset first, so the rotation of one
        // case does not reach the next.
        c.set(*answers, project);
        small_presort(answers->get_int("ITSORT"), 1, c.nuk);
        // Both models have the 3 x 2 x 2 size of the default project. They are written for every
        // case, though summary_rotated is the one that refers to them.
        support::write_constant("G502", 3, 2, 2, 10.0f);
        support::write_constant("G602", 3, 2, 2, 0.5f);
        ASSERT_EQ(run({"TF=NONE", "FL=DONE.FLG"}), 0) << report_text();
        const auto got = summary_of(report());
        // A missing golden file is created from the current output and still counts as a failure,
        // so new output can't pass unread. The next run compares against it; deleting a file is
        // therefore the way to renew it.
        if (!fs::exists(golden_path(c.name))) {
            std::ofstream out(golden_path(c.name));
            for (const auto& l : got) out << l << "\n";
            ADD_FAILURE() << "golden file written: " << golden_path(c.name);
            continue;
        }
        // Lines are compared whole, so trailing blanks and the number of lines count as well.
        EXPECT_EQ(got, golden(c.name));
    }
}
