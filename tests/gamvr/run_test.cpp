// Start-up, answer sets and results names by project type, the refusals of
// answers the run cannot use, the report's opening and parameter block, and
// the ways a run ends.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "frame/run.hpp"
#include "gamvr_fixture.hpp"
#include "store/defs_layout.hpp"
#include "support/process.hpp"

namespace fs = std::filesystem;

namespace {

using gamvrtest::GamvrTest;
using gamvrtest::slurp;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The whole IMATCH word: in a topography set the surface number.
void set_imatch_word(frame::AnswerRecord& r, std::int32_t v) {
    // Written as a raw 32-bit integer at the field's offset, since the flag setter set_bool takes
    // no number. The same word is a true/false switch in a grade run.
    fortio::put_i32(r.bytes(), variogram::gamvr_answers().field("IMATCH")->offset, v);
}

// Adds a ready grade project to the base fixture. Tests call grade() first, then write an answer
// set and run; topography tests build their own project instead.
class GamvrRunTest : public GamvrTest {
protected:
    // A grade project with a 10-point transect (values 0..9) as samples.
    void grade(std::int32_t itype = 5, int seam = 0) {
        std::vector<float> v;
        for (int i = 0; i < 10; ++i) v.push_back(static_cast<float>(i));
        // Two labels give the data base a label range of 1 to 2, which the refusal messages quote;
        // CU can also serve as a second label to choose.
        db = gamvrtest::transect(v, {"AU", "CU"});
        store::Project p = gamvrtest::grade_project(db, itype);
        p.seam_mode = seam;
        make_project(p);
        db.write_samples();
    }
    // Kept as a member so that a test can replace the data, or build a changed project from the
    // same data base after grade() has written it.
    support::DhDatabase db;
};

TEST_F(GamvrRunTest, ProjectTypeChoosesAnswerSetResultsAndTitle) {
    // Seam mode changes just the title, from Grade to Quality. Project type 11 changes the answer
    // set, the results file and the title together.
    struct Case {
        std::int32_t itype;
        int seam;
        const char* answers;
        const char* results;
        const char* title;
    } cases[] = {
        {5, 0, "GAMVR.ANS", "VARVAL.001", "Calculate Grade Variogram"},
        {5, 1, "GAMVR.ANS", "VARVAL.001", "Calculate Quality Variogram"},
        {11, 0, "GAMVRK.ANS", "VARVALK.001", "Calculate I-K Variogram"},
    };
    for (const Case& c : cases) {
        grade(c.itype, c.seam);
        gamvrtest::write_answers(gamvrtest::default_answers(), c.answers);
        ASSERT_EQ(run({"FL=DONE.FLG"}), 0) << c.answers << testing::PrintToString(errors());
        EXPECT_TRUE(fs::exists(c.results)) << c.results;
        EXPECT_TRUE(script().contains(std::string("title 10107 \"") + c.title + "\"")) << script().text();
        EXPECT_EQ(slurp("DONE.FLG"), " VAROUT.PRN\r\n");
        // Clears the recorded dialog text, so that a title from this pass cannot satisfy the check
        // in the next one.
        script().clear();
    }
}

TEST_F(GamvrRunTest, AnotherProjectTypeEndsTheRun) {
    grade(8);
    std::ofstream("VAROUT.PRN") << "old report\r\n";
    EXPECT_EQ(run({"FL=DONE.FLG"}), 1);
    EXPECT_EQ(errors(), (std::vector<std::string>{"ERROR: Itype must be surface or grade"}));
    // The project type is refused before the outputs are touched, so the report of an earlier run
    // survives.
    EXPECT_EQ(slurp("VAROUT.PRN"), "old report\r\n");
    // Only a completed run names its report in the flag file.
    EXPECT_FALSE(fs::exists("DONE.FLG"));
}

TEST_F(GamvrRunTest, MissingAnswerSet) {
    grade();
    EXPECT_EQ(run({"FL=DONE.FLG"}), 1);
    // The file name is printed padded with blanks, so the wide gap is part of the message.
    EXPECT_EQ(errors(), (std::vector<std::string>{"ERROR: Answer file GAMVR.ANS       does not exist"}));
    EXPECT_FALSE(fs::exists("DONE.FLG"));
}

TEST_F(GamvrRunTest, CurrentSetNumbersTheResultsFile) {
    grade();
    std::vector<frame::AnswerRecord> recs(7, gamvrtest::default_answers());
    recs[0].set_text("VTITL", "Record one", 1);
    recs[6].set_text("VTITL", "Record seven", 1);
    recs[6].set_pointer(99);  // carried, never used
    // The last argument marks record 7 as the current one. Its number picks both the answers and
    // the extension .007, and the results already in that file are replaced.
    support::write_answer_set("GAMVR.ANS", recs, 7);
    std::ofstream("VARVAL.007") << "old results\r\n";
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    const auto lines = support::read_lines("VARVAL.007");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].substr(0, 13), " Record seven");
    EXPECT_FALSE(fs::exists("VARVAL.001"));
}

TEST_F(GamvrRunTest, SetNumbersOutsideOneTo999AreRefused) {
    grade();
    std::ofstream("VAROUT.PRN") << "old report\r\n";
    // The set number becomes a three-digit extension, so 1000 does not fit, and numbers below 1
    // name no record. The two ends have different messages.
    for (std::int32_t n : {1000, 0, -3}) {
        frame::AnswerRecord r = gamvrtest::default_answers();
        support::write_answer_set("GAMVR.ANS", {r}, n);
        // Drops the boxes of the pass before, so the count of one message below belongs to this
        // run alone.
        boxes_.clear();
        EXPECT_EQ(run(), 1) << n;
        ASSERT_EQ(errors().size(), 1u) << n;
        if (n == 1000)
            EXPECT_EQ(errors()[0], "Too many answers for variogram program");
        else
            EXPECT_EQ(errors()[0], "ERROR: Answer set number " + std::to_string(n) + " must be 1 or more");
        EXPECT_EQ(slurp("VAROUT.PRN"), "old report\r\n");
    }
}

TEST_F(GamvrRunTest, AnswersTheRunCannotUseAreRefused) {
    grade();
    std::ofstream("VAROUT.PRN") << "old report\r\n";
    struct Case {
        const char* field;
        std::int32_t value;
        const char* message;
    } cases[] = {
        {"NUMDIR", 33, "ERROR: NUMDIR = 33 is more than the 32 directions of the answer set"},
        {"IVALAB", 3, "ERROR: IVALAB = 3 is not a label of the data base (1 to 2)"},
        {"IVALAB", 0, "ERROR: IVALAB = 0 is not a label of the data base (1 to 2)"},
    };
    for (const Case& c : cases) {
        frame::AnswerRecord r = gamvrtest::default_answers();
        r.set_int(c.field, c.value);
        gamvrtest::write_answers(r);
        boxes_.clear();
        EXPECT_EQ(run(), 1) << c.field;
        EXPECT_EQ(errors(), (std::vector<std::string>{c.message}));
        // These refusals come before the old report is replaced, as the unchanged text shows.
        EXPECT_EQ(slurp("VAROUT.PRN"), "old report\r\n");
    }
    // A rock label is checked only when rock codes are in use.
    frame::AnswerRecord r = gamvrtest::default_answers();
    // Label 5 does not exist, yet the run with no rock codes completes. Once NCODE is 1 the same
    // label is refused.
    r.set_int("IRKLAB", 5);
    gamvrtest::write_answers(r);
    boxes_.clear();
    EXPECT_EQ(run(), 0) << testing::PrintToString(errors());
    r.set_int("NCODE", 1);
    r.set_int("ICODE", 1, 1);
    gamvrtest::write_answers(r);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(errors(), (std::vector<std::string>{"ERROR: IRKLAB = 5 is not a label of the data base (1 to 2)"}));
}

TEST_F(GamvrRunTest, RunTitleComesFromTheAnswerSetName) {
    grade();
    frame::AnswerRecord r = gamvrtest::default_answers();
    // The text between the ampersands names a file that receives a byte-for-byte copy of the
    // report.
    r.set_text("ANSNAME", "Answer set name &COPY.PRN&");
    r.set_text("ITITL", "Stored title never shown");
    gamvrtest::write_answers(r);
    ASSERT_EQ(run({"FL=DONE.FLG"}), 0) << testing::PrintToString(errors());
    const std::string report = slurp("VAROUT.PRN");
    EXPECT_FALSE(has(report, "Stored title never shown"));
    EXPECT_TRUE(has(report, " RUNTIME TITLE : Answer set name")) << report.substr(0, 600);
    EXPECT_EQ(slurp("COPY.PRN"), report);
}

TEST_F(GamvrRunTest, RockPairTable) {
    // Rock codes 1 and 2 alternating along the transect.
    db = support::DhDatabase({"AU", "CU"});
    auto& h = db.hole("T1", 1000, 1999.5, 305, 0, 0);
    // The CU value repeats the rock code of the interval (1, 2, 1, 2, ...), so CU can later be
    // chosen as the label that rock codes come from. AU rises by 1 per interval.
    for (int i = 0; i < 10; ++i)
        h.interval(static_cast<float>(i), static_cast<float>(i + 1), 1.0f + i % 2, {1.0f * i, 1.0f + i % 2});
    make_project(gamvrtest::grade_project(db));
    db.write_samples();
    frame::AnswerRecord r = gamvrtest::default_answers();
    r.set_int("NCODE", 2);
    r.set_int("ICODE", 1, 1);
    r.set_int("ICODE", 2, 2);
    // Stored table: only rock 1 tails with rock 2 heads.
    r.set_bool("MATCH", true, 1, 2);
    gamvrtest::write_answers(r);
    // IMATCH false: every pair of listed codes counts, whatever the table.
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    auto lines = support::read_lines("VARVAL.001");
    // Lag 2, the pairs 1 apart, joins rock 1 with rock 2 in both orders. With the table ignored,
    // all 9 pairs count.
    EXPECT_EQ(lines[5].substr(65, 10), "         9");
    std::string report = slurp("VAROUT.PRN");
    EXPECT_TRUE(has(report, " INPUT ROCK CODES MUST MATCH ONE OF THE FOLLOWING\r\n            1    2\r\n"
                            " ROCK CODE COMES FROM LABEL ROCK  \r\n"))
        << report;

    r.set_bool("IMATCH", true);
    // Label 0 passes even with rock codes in use, unlike label 5 in the refusal test, and the
    // report then gives ROCK as the source.
    r.set_int("IRKLAB", 0);
    gamvrtest::write_answers(r);
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    lines = support::read_lines("VARVAL.001");
    EXPECT_EQ(lines[5].substr(65, 10), "         5");  // tails at 0, 2, 4, 6, 8 (rock 1)
    EXPECT_EQ(lines[6].substr(65, 10), "         0");  // distance 2: same rocks, not in the table
    report = slurp("VAROUT.PRN");
    // Rows of the printed table are tails and columns are heads: the one T stands in row 1, column
    // 2, as MATCH(1,2) was set.
    EXPECT_TRUE(has(report, " ROCK TYPE MATCHING PARAMETERS\r\n            1    2\r\n"
                            "      1    F    T\r\n      2    F    F\r\n ROCK CODE COMES FROM LABEL ROCK  \r\n"))
        << report;

    // A seam (coal) project names them seam codes; a rock label is named.
    r.set_bool("IMATCH", false);
    r.set_int("IRKLAB", 2);
    gamvrtest::write_answers(r);
    store::Project p = gamvrtest::grade_project(db);
    p.seam_mode = 1;
    // Only the project record is rewritten; the samples written earlier are read again.
    support::write_project(p);
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    report = slurp("VAROUT.PRN");
    EXPECT_TRUE(has(report, " INPUT SEAM CODES MUST MATCH ONE OF THE FOLLOWING\r\n"));
    EXPECT_TRUE(has(report, " ROCK CODE COMES FROM LABEL CU    \r\n"));
}

TEST_F(GamvrRunTest, WithoutRockCodesTheStoredFirstPairDecides) {
    // NCODE 0: every point has rock index 1. With IMATCH false the run lets
    // index 1 pair with itself; with IMATCH true the stored MATCH(1,1) decides.
    grade();
    struct Case {
        bool imatch, match11;
        const char* pairs;
    } cases[] = {{false, false, "         9"}, {true, false, "         0"}, {true, true, "         9"}};
    // Lag 2 tells the cases apart: the nine neighbour pairs either all count or all drop out. The
    // true/false case is the one where the stored entry shuts them out.
    for (const Case& c : cases) {
        frame::AnswerRecord r = gamvrtest::default_answers();
        r.set_bool("IMATCH", c.imatch);
        r.set_bool("MATCH", c.match11, 1, 1);
        gamvrtest::write_answers(r);
        ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
        const auto lines = support::read_lines("VARVAL.001");
        ASSERT_EQ(lines.size(), 9u);
        EXPECT_EQ(lines[5].substr(65, 10), c.pairs) << c.imatch << c.match11;
    }
    // The report left here is that of the last case. With IMATCH on and no codes, the table
    // heading is still printed, followed by a blank code row and no table rows.
    EXPECT_TRUE(has(slurp("VAROUT.PRN"), "\r\n ROCK TYPE MATCHING PARAMETERS\r\n        \r\n"
                                         " ROCK CODE COMES FROM LABEL ROCK  \r\n"));
}

TEST_F(GamvrRunTest, DownHoleDirectionUsesThePointsOfTheFirstDirection) {
    // Direction 1 runs south and so reorders the points; direction 2 down the
    // hole must pair the restored values with their own depths: values rise
    // with depth, the tail is the deeper point, the drift is +1.
    grade();
    frame::AnswerRecord r = gamvrtest::default_answers(2);
    r.set_real("ANG", 180, 1);
    r.set_int("DOWNHOLE", 1, 2);
    gamvrtest::write_answers(r);
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    const auto lines = support::read_lines("VARVAL.001");
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[5].substr(65, 10), "         9");
    EXPECT_EQ(lines[5].substr(20, 15), "    0.10000E+01");  // south: the tail lies further north
    // The first 24 columns hold the point and lag counts, which must equal those of direction 1:
    // the reordering may not lose points. Bearing 0, plunge 90 and tilt 0 follow.
    EXPECT_EQ(lines[12], lines[3].substr(0, 24) + "  0.0000000       90.00000      0.0000000    ");
    EXPECT_EQ(lines[14].substr(65, 10), "         9");
    // Distance, drift and gamma, 15 columns each. A value paired with another point's depth would
    // upset the drift or gamma of this straight ramp.
    EXPECT_EQ(lines[14].substr(5, 45), "    0.10000E+01    0.10000E+01    0.50000E+00");
}

TEST_F(GamvrRunTest, ReportOpeningAndParameterBlock) {
    grade();
    frame::AnswerRecord r = gamvrtest::default_answers();
    r.set_int("ILIMIT", 1);
    // Limits run from the near edge of the first cell to the far edge of the last. Rows 1 to 3 of
    // 10 units span 2000 to 2030, columns 1 to 10 span 1000 to 1100, and levels 1 to 5 span 300 to
    // 350.
    r.set_int("IROW1", 1), r.set_int("IROW2", 3), r.set_int("ICOL1", 1), r.set_int("ICOL2", 10);
    r.set_int("ILEV1", 1), r.set_int("ILEV2", 5);
    r.set_int("IPOLY", 1);
    r.set_text("POLYNAM", "LIMIT.POL");
    r.set_int("IVTYPE", 1);
    r.set_int("ICOG", 1);
    // The cut-offs lie outside the data range 0 to 9, so they show in the report without removing
    // a value.
    r.set_real("COGMIN", -1.0f);
    r.set_real("COGMAX", 100.0f);
    // In a grade run ILOG switches on the log transform; a topography run reads the same answer as
    // the surface kind.
    r.set_int("ILOG", 1);
    r.set_real("THIRD", 1.0f);
    r.set_int("TILTTYPE", 2);
    // The orientation and window answers all have different values, so two swapped fields would
    // show in the printed block.
    r.set_real("ANG", 12.5f, 1);
    r.set_real("DIP", -30.0f, 1);
    r.set_real("TILT", 5.25f, 1);
    r.set_real("XWIN", 22.5f, 1);
    r.set_real("XBAND", 1234.5f, 1);
    r.set_real("ZWIN", 5.0f, 1);
    r.set_real("ZBAND", 2.0f, 1);
    gamvrtest::write_answers(r);
    // The first line is the polygon's name, whose trailing blanks do not reach the report; the
    // corners follow as easting and northing. The square encloses the transect.
    std::ofstream("LIMIT.POL") << "  North block  \n900 1900\n1100 1900\n1100 2100\n900 2100\n";
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    const std::string report = slurp("VAROUT.PRN");
    const std::string limits =
        "\r\nVariogram calculations are limited to samples falling within the following model limits:\r\n"
        "   Minimum Row/Northing =   1        2000.000\r\n"
        "   Maximum Row/Northing =   3        2030.000\r\n"
        " Minimum Column/Easting =   1        1000.000\r\n"
        " Maximum Column/Easting =  10        1100.000\r\n"
        "Minimum Level/Elevation =   1         300.000\r\n"
        "Maximum Level/Elevation =   5         350.000\r\n"
        "\r\nVariogram calculations are limited to samples falling within the following polygon file limit:\r\n"
        "       North block\r\n";
    EXPECT_TRUE(has(report, limits)) << report;
    // The title is padded to 64 characters: 11 of text and 53 blanks. The expected text stops
    // before the mean's value, so this check covers layout and answers and not the statistics.
    const std::string block =
        " VARIOGRAM TITLE    : Direction 1" + std::string(53, ' ') + "\r\n"
        " ***NOTE: PAIR-WISE RELATIVE VARIOGRAM HAS BEEN CALCULATED***\r\n"
        "\r\n TYPE OF INPUT DATA : SAMPLE AU    \r\n"
        "\r\n VARIOGRAM ORIENTATION\r\n"
        "   BEARING     =  12.50    PLUNGE      = -30.00    RAKE        =   5.25\r\n"
        " VARIOGRAM WINDOW PARAMETERS\r\n"
        "   PRIMARY (X) =  22.50 ANGLE 1234.50 BAND\r\n"
        "   NORMAL  (Z) =   5.00 ANGLE    2.00 BAND\r\n"
        "\r\n NO ROCK CODE LIMITS WERE USED\r\n\r\n"
        " LOWER CUT-OFF VALUE =        -1.00000\r\n"
        " UPPER CUT-OFF VALUE =       100.00000\r\n"
        " LOG TRANSFORMATIONS WERE SELECTED - THIRD PARAMETER =         1.00000\r\n"
        "\r\n MEAN VALUE OF VARIOGRAM DATA = ";
    EXPECT_TRUE(has(report, block)) << report;

    // A rotated project shows the limits as indices only.
    store::Project p = gamvrtest::grade_project(db);
    // Once the grid is turned, the edge of a row or column no longer has one northing or easting
    // to print.
    p.rotation = 30;
    support::write_project(p);
    r.set_int("ICOL1", -5);  // the turned transect lies west of the origin
    gamvrtest::write_answers(r);
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    EXPECT_TRUE(has(slurp("VAROUT.PRN"),
                    "model limits:\r\n   Minimum Row =    1\r\n   Maximum Row =    3\r\nMinimum Column =   -5\r\n"
                    "Maximum Column =   10\r\n Minimum Level =    1\r\n Maximum Level =    5\r\n"));
}

TEST_F(GamvrRunTest, NoDirections) {
    grade();
    // Zero directions is a valid request and not an error. The run completes and writes its flag
    // file; the results file exists but is empty, and the report has its opening without a
    // direction block.
    gamvrtest::write_answers(gamvrtest::default_answers(0));
    ASSERT_EQ(run({"FL=DONE.FLG"}), 0) << testing::PrintToString(errors());
    EXPECT_EQ(fs::file_size("VARVAL.001"), 0u);
    EXPECT_FALSE(has(slurp("VAROUT.PRN"), "VARIOGRAM TITLE"));
    EXPECT_TRUE(has(slurp("VAROUT.PRN"), " PROJECT TITLE : Variogram project"));
    EXPECT_EQ(slurp("DONE.FLG"), " VAROUT.PRN\r\n");
}

TEST_F(GamvrRunTest, TooFewPoints) {
    grade();
    frame::AnswerRecord r = gamvrtest::default_answers();
    r.set_int("ICOG", 1);
    // Of the values 0 to 9, just 9 lies between 8.5 and 100, and one point cannot form a pair.
    r.set_real("COGMIN", 8.5f);
    r.set_real("COGMAX", 100.0f);  // one value left
    r.set_text("ANSNAME", "Few &FEW.PRN&");
    gamvrtest::write_answers(r);
    EXPECT_EQ(run({"FL=DONE.FLG"}), 1);
    EXPECT_EQ(errors(), (std::vector<std::string>{"Insufficient data found to calculate variogram"}));
    // The data are counted after the outputs have been opened, so this failure, unlike a refused
    // answer, leaves an empty results file and a report with its opening.
    EXPECT_EQ(fs::file_size("VARVAL.001"), 0u);
    EXPECT_TRUE(has(slurp("VAROUT.PRN"), " PROJECT TITLE : Variogram project"));
    EXPECT_FALSE(has(slurp("VAROUT.PRN"), "VARIOGRAM TITLE"));
    // The copy named in the answer set's name is made for a failed run too, but the flag file is
    // not written.
    EXPECT_EQ(slurp("FEW.PRN"), slurp("VAROUT.PRN"));
    EXPECT_FALSE(fs::exists("DONE.FLG"));
}

// A non-finite value is a missing value: the variogram stays a number, and
// the report counts such values.
TEST_F(GamvrRunTest, NonFiniteValuesAreMissing) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Positions 4 and 7 are non-finite, so 8 of the 10 values remain in use.
    db = gamvrtest::transect({0, 1, 2, 3, nan, 5, 6, inf, 8, 9});
    make_project(gamvrtest::grade_project(db));
    db.write_samples();
    gamvrtest::write_answers(gamvrtest::default_answers());
    ASSERT_EQ(run({"FL=DONE.FLG"}), 0) << testing::PrintToString(errors());
    std::string report = slurp("VAROUT.PRN");
    const std::string results = slurp("VARVAL.001");
    const std::string warning =
        "\r\n WARNING: 2 non-finite values (NaN or infinity) of the drill-hole data were read as missing\r\n";
    ASSERT_TRUE(has(report, warning)) << report;
    // The warning itself contains "NaN" and "inf" (in "infinity"), so it is cut out before the
    // search for such words among the numbers.
    report.erase(report.find(warning), warning.size());
    EXPECT_TRUE(has(report, " NUMBER OF DATA VALUES USED   =         8\r\n"));
    for (const char* bad : {"nan", "NaN", "NAN", "inf", "Inf"}) {
        EXPECT_FALSE(has(results, bad)) << results;
        EXPECT_FALSE(has(report, bad)) << report;
    }

    // Surface points of a topography run likewise.
    store::Project p = support::grid_project(10, 10, 1, 10, 10, 10);
    p.ITYPE = 2;
    make_project(p);
    frame::AnswerRecord r = gamvrtest::default_answers();
    r.set_int("IDTYPE", 1);
    r.set_int("ILOG", 1);  // surface kind 1, number 0: the topography
    gamvrtest::write_answers(r, "GAMVRT.ANS");
    // Two of the five points are non-finite, which leaves 3 in use. The warning differs from the
    // drill-hole one in the source it names.
    gamvrtest::write_surface_points("NBRGD.TMP", {{0, 0, 1}, {0, 1, nan}, {0, 2, 3}, {0, 3, -inf}, {0, 4, 5}});
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    EXPECT_TRUE(has(slurp("VAROUT.PRN"),
                    "\r\n WARNING: 2 non-finite values (NaN or infinity) of the surface points were read as missing\r\n"));
    EXPECT_TRUE(has(slurp("VAROUT.PRN"), " NUMBER OF DATA VALUES USED   =         3\r\n"));
}

TEST_F(GamvrRunTest, AbortedRun) {
    grade();
    frame::AnswerRecord r = gamvrtest::default_answers(2);
    r.set_text("ANSNAME", "Aborted &ABORT.PRN&");
    gamvrtest::write_answers(r);
    // The scripted key press brings up the "Abort Run?" question and the scripted answer confirms
    // it.
    script().press(2, 3);
    script().answer(6);
    EXPECT_EQ(run({"FL=DONE.FLG"}), 1);
    EXPECT_TRUE(script().contains("Abort Run?")) << script().text();
    EXPECT_TRUE(fs::exists("VARVAL.001"));
    // The results file has been created by the time of the abort but holds no lines, not even part
    // of a direction.
    EXPECT_EQ(fs::file_size("VARVAL.001"), 0u);
    const std::string report = slurp("VAROUT.PRN");
    EXPECT_TRUE(has(report, " PROJECT TITLE : Variogram project"));
    EXPECT_FALSE(has(report, "VARIOGRAM TITLE"));
    // An aborted run still makes the report copy that its answer set asks for.
    EXPECT_EQ(slurp("ABORT.PRN"), report);
    EXPECT_FALSE(fs::exists("DONE.FLG"));

    // A stop signal in an unattended run ends it in the pair search as well.
    char a0[] = "gamvr", a1[] = "FL=DONE.FLG", a2[] = "TF=NONE";
    char* argv[] = {a0, a1, a2};
    // Calls the frame directly instead of through the fixture's run(), so the signal can be raised
    // inside the run, ahead of the program body. Before the frame has its handler in place,
    // SIGTERM would by default end the whole test process.
    EXPECT_EQ(frame::run_program(3, argv, frame::ProgramInfo{"GAMVR"}, [](frame::Run& run) {
                  std::raise(SIGTERM);
                  gamvr::body(run);
              }),
              1);
    EXPECT_FALSE(has(slurp("VAROUT.PRN"), "VARIOGRAM TITLE"));
    EXPECT_FALSE(fs::exists("DONE.FLG"));
}

TEST_F(GamvrRunTest, OldOutputsThatCannotBeDeleted) {
    grade();
    gamvrtest::write_answers(gamvrtest::default_answers());
    // A directory under the output's name is something the run cannot replace by a file.
    fs::create_directory("VAROUT.PRN");
    EXPECT_EQ(run({"FL=DONE.FLG"}), 1);
    EXPECT_EQ(errors(), (std::vector<std::string>{"ERROR: Cannot overwrite File VAROUT.PRN"}));
    // The empty directory has to go first, or the second run would stop at the report again and
    // not reach the results file. Removing a VARVAL.001 that does not exist does no harm.
    fs::remove("VAROUT.PRN");
    fs::remove("VARVAL.001");
    fs::create_directory("VARVAL.001");
    boxes_.clear();
    EXPECT_EQ(run({"FL=DONE.FLG"}), 1);
    EXPECT_EQ(errors(), (std::vector<std::string>{"ERROR: Cannot overwrite File VARVAL.001"}));
    EXPECT_FALSE(fs::exists("DONE.FLG"));
}

TEST_F(GamvrRunTest, BatchTemplate) {
    grade();
    gamvrtest::write_answers(gamvrtest::default_answers());
    std::ofstream("VAROUT.PRN") << "old report\r\n";
    // The first line is acceptable and the second is not. One bad line must reject the whole
    // template.
    std::ofstream("BAD.TPL") << "KLAG(1) = 3\nNUMDIR = 10\n";
    EXPECT_EQ(run({"TF=BAD.TPL", "BO=run.log", "FL=DONE.FLG"}), 1);
    std::string log = slurp("run.log");
    EXPECT_TRUE(has(log, " Running program GAMVR\r\n")) << log;
    EXPECT_TRUE(has(log, " Batch Override Found one or more Errors \r\n")) << log;
    EXPECT_EQ(slurp("VAROUT.PRN"), "old report\r\n");
    EXPECT_FALSE(fs::exists("DONE.FLG"));
    EXPECT_FALSE(fs::exists("VARVAL.001"));
    // The stored answer set still has 5 lags, so the valid KLAG(1) = 3 was not saved along with
    // the rejected line.
    EXPECT_EQ(support::read_answer_record("GAMVR.ANS", variogram::gamvr_answers(), 1).get_int("KLAG", 1), 5);

    std::ofstream("GOOD.TPL") << "! two lags only\nKLAG(1) = 2\nVTITL(1) = \"From the template\"\n";
    EXPECT_EQ(run({"TF=GOOD.TPL", "BO=run.log", "FL=DONE.FLG"}), 0) << testing::PrintToString(errors());
    log = slurp("run.log");
    EXPECT_TRUE(has(log, " Batch Override Successful\r\n")) << log;
    const auto lines = support::read_lines("VARVAL.001");
    // Four heading lines and the two lags asked for by the template, in place of the stored five.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].substr(0, 18), " From the template");
    EXPECT_EQ(slurp("DONE.FLG"), " VAROUT.PRN\r\n");
    // In batch mode the dialog whose title the project type test checks is not shown.
    EXPECT_FALSE(script().contains("show 10107"));
}

TEST_F(GamvrRunTest, TopographySurfaceFilesAndSourceLines) {
    store::Project p = support::grid_project(10, 10, 1, 10, 10, 10);
    p.ITYPE = 2;
    make_project(p);
    frame::AnswerRecord r = gamvrtest::default_answers(3);
    r.set_int("ILOG", 1);
    set_imatch_word(r, 12);  // the number of the surface
    r.set_int("IDTYPE", 1);
    gamvrtest::write_answers(r, "GAMVRT.ANS");
    EXPECT_EQ(run(), 1);
    // With neither surface file present, the message gives the plain name NBRGD.TMP and not the
    // numbered NBRGDT12.TMP.
    EXPECT_EQ(errors(), (std::vector<std::string>{"ERROR: The file NBRGD.TMP does not exist"}));

    gamvrtest::write_surface_points("NBRGDT12.TMP", {{0, 0, 1}, {0, 1, 2}, {0, 2, 3}});
    boxes_.clear();
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    const std::string report = slurp("VAROUT.PRN");
    const std::string source = "\r\n *** Calculate Variogram from Prepared Data for Surface Number 12\r\n";
    // The source line appears once for each of the three directions, and the form feed right after
    // shows that no fourth follows.
    EXPECT_TRUE(has(report, source + source + source + "\f")) << report;
    const auto lines = support::read_lines("VARVALT.001");
    EXPECT_EQ(lines[0].substr(65), " COMP       ");
    EXPECT_DOUBLE_EQ(std::stod(lines[1]), 2.0);  // no origin elevation for a numbered surface

    // A thickness and a seam surface.
    r.set_int("ILOG", 2);
    // Kind 2 and number 3 select NBRGDW03.TMP: a different letter and a two-digit number. The
    // report right-aligns the 3 in two columns instead. The topography file of the first part is
    // still in the folder, so the kind has to decide.
    set_imatch_word(r, 3);
    r.set_int("NUMDIR", 1);
    gamvrtest::write_answers(r, "GAMVRT.ANS");
    gamvrtest::write_surface_points("NBRGDW03.TMP", {{0, 0, 1}, {0, 1, 2}});
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    EXPECT_TRUE(has(slurp("VAROUT.PRN"), " *** Calculate Variogram from Prepared Data for Thickness Number  3\r\n"));
}

TEST_F(GamvrRunTest, SeamSurfaceNamedByItsSeamCode) {
    store::Project p = support::grid_project(10, 10, 1, 10, 10, 10);
    p.ITYPE = 2;
    p.origin_elev = 500;
    make_project(p);
    store::defs::SeamDefRec seams;
    // The surface number counts from 1 and the arrays from 0: number 2 picks index 1, which is
    // code 1200, name MAIN, kind 0. The file is named by the code and not by the number.
    seams.code[0] = 100, seams.code[1] = 1200;
    seams.kind[0] = 1, seams.kind[1] = 0;
    seams.name[0] = "TOP", seams.name[1] = "MAIN";
    std::vector<std::byte> rec(store::defs::SeamDefRec::kRecl);
    fortio::layout::encode(seams, rec);
    // Opened as binary so that no byte of the encoded record is changed as a line end.
    std::ofstream("SEAMDEF.ANS", std::ios::binary).write(reinterpret_cast<const char*>(rec.data()), rec.size());
    gamvrtest::write_surface_points("NBRGDS1200.TMP", {{0, 0, 4}, {0, 1, 6}});
    frame::AnswerRecord r = gamvrtest::default_answers(2);
    r.set_int("ILOG", 3);
    set_imatch_word(r, 2);
    gamvrtest::write_answers(r, "GAMVRT.ANS");
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    const std::string name = "Code# 1200 MAIN             [Waste Seam]";
    // The seam's name goes on a line of its own, padded to 64 characters, and the two lines repeat
    // for each of the two directions.
    const std::string source =
        "\r\n *** Calculate Variogram from Prepared\r\n" + name + std::string(64 - name.size(), ' ') + "\r\n";
    EXPECT_TRUE(has(slurp("VAROUT.PRN"), source + source + "\f")) << slurp("VAROUT.PRN");
    // The mean of 4 and 6 is 5; with the origin elevation added it would be 505.
    EXPECT_DOUBLE_EQ(std::stod(support::read_lines("VARVALT.001")[1]), 5.0);  // a seam: no origin elevation
}

TEST_F(GamvrRunTest, DownHoleDirectionOfATopographyRunStaysEmpty) {
    store::Project p = support::grid_project(10, 10, 1, 10, 10, 10);
    p.ITYPE = 2;
    make_project(p);
    gamvrtest::write_surface_points("NBRGD.TMP", {{0, 0, 1}, {0, 1, 2}, {0, 2, 3}});
    frame::AnswerRecord r = gamvrtest::default_answers(2);
    r.set_int("ILOG", 1);
    r.set_int("DOWNHOLE", 1, 2);
    gamvrtest::write_answers(r, "GAMVRT.ANS");
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    const auto lines = support::read_lines("VARVALT.001");
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[5].substr(65, 10), "         2");  // direction 1: two pairs 1 apart
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(lines[12 + k].substr(65, 10), "         0");
    const std::string report = slurp("VAROUT.PRN");
    EXPECT_TRUE(has(report, " ***WARNING: DOWN-HOLE DIRECTION NOT CALCULATED FOR TOPOGRAPHIC DATA***\r\n"));
    EXPECT_TRUE(has(report, "   BEARING     =   0.00    PLUNGE      =  90.00"));
}

TEST_F(GamvrRunTest, TopographyPointLimit) {
    store::Project p = support::grid_project(10, 10, 1, 10, 10, 10);
    p.ITYPE = 2;
    make_project(p);
    // One point over the limit of 500000. Identical points are enough, because the limit counts
    // points and not distinct places.
    std::vector<gamvrtest::SurfacePoint> pts(500001, {1, 1, 1});
    gamvrtest::write_surface_points("NBRGD.TMP", pts);
    frame::AnswerRecord r = gamvrtest::default_answers();
    r.set_int("ILOG", 1);
    gamvrtest::write_answers(r, "GAMVRT.ANS");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(errors(), (std::vector<std::string>{"ERROR: Maximum number of points   500000 exceeded."}));
}

TEST_F(GamvrRunTest, DrillHolePointLimit) {
    grade();
    gamvrtest::write_answers(gamvrtest::default_answers());
    gamvr::Options opt;
    // The option lowers the limit so that ten samples can test it: 9 refuses them and 10 accepts
    // them, so the limit itself is still allowed.
    opt.max_points = 9;
    EXPECT_EQ(run({}, opt), 1);
    EXPECT_EQ(errors(), (std::vector<std::string>{" More than maximum points allowed were found"}));
    opt.max_points = 10;
    boxes_.clear();
    EXPECT_EQ(run({}, opt), 0) << testing::PrintToString(errors());
}

// Starts the built program as a separate process, so its own start-up, arguments and exit status
// are covered as well as the body that the fixture calls.
TEST(GamvrProcess, UnattendedRun) {
    support::BoxRecorder boxes;
    std::vector<float> v{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    auto db = gamvrtest::transect(v);
    // Has to come before the files are written: the relative names below must land in the folder
    // where the process is started.
    support::ProjectFolder folder(gamvrtest::grade_project(db));
    db.write_samples();
    gamvrtest::write_answers(gamvrtest::default_answers());
    // Naming a template is what puts the process on the batch path; the log must then report a
    // successful override.
    std::ofstream("RUN.TPL") << "NCODE = 0\n";
    auto r = support::run_process(support::bin("gamvr"), {"TF=RUN.TPL", "BO=run.log", "FL=DONE.FLG"}, folder.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp("DONE.FLG"), " VAROUT.PRN\r\n");
    const std::string log = slurp("run.log");
    // rfind with position 0 matches at the very start alone, so this checks that the log begins
    // with the program line.
    EXPECT_EQ(log.rfind("\r\n Running program GAMVR\r\n", 0), 0u) << log;
    EXPECT_TRUE(has(log, " Batch Override Successful\r\n")) << log;
    EXPECT_EQ(support::read_lines("VARVAL.001").size(), 9u);
}

}  // namespace
