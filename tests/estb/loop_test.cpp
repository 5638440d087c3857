// ESTB runs on small fixture projects: the block loop, the model update,
// the pass model, detail output, seam projects, per-block anisotropy and
// the ends of a run.
#include "estb_fixture.hpp"

#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <tuple>

#include "store/modelfile.hpp"
#include "support/defs_builder.hpp"
#include "support/file_limit.hpp"

namespace fs = std::filesystem;
using estb_test::EstbRunTest;
using support::PresortPoint;
using support::SortEntries;

namespace {

constexpr float M = -999.99f;

// Model values of the 3 x 2 x 2 project in file order: level 1 row 1,
// level 1 row 2, level 2 row 1, level 2 row 2.
using Values = std::vector<float>;

// Kriging variance of a single sample at the centre of its block (point
// kriging): V - (W(1) B(1) + W(2)), W(1) = 1, W(2) = B(1) - C0, B(1) = S.
float single_sample_variance(float nugget, float sill) {
    const float c0 = nugget + sill;
    return c0 - (1.0f * sill + (sill - c0) * 1.0f);
}

// Blocks (1,1,1), (2,1,1), (3,1,1) of level 1 and (1,2,2) of level 2, each
// listing the sample at its centre; (3,1,1)'s sample is missing. Level 2
// comes first in the stream.
void four_blocks() {
    std::vector<PresortPoint> pts = {{5, 5, 2.5f, 4.0f, 0, "H1", 0, 1, 1},
                                     {15, 5, 2.5f, -0.5f, 0, "H2", 0, 1, 2},
                                     {25, 5, 2.5f, M, 0, "H3", 0, 1, 3},
                                     {5, 15, 7.5f, 6.0f, 0, "H4", 2, 3, 4}};
    SortEntries s;
    s.level(2).not_searched(3).block({4}).not_searched(2);
    s.level(1).block({1}).block({2}).block({3}).not_searched(3);
    s.end();
    support::write_presort(4, 1, pts, s.values);
}

}  // namespace

TEST_F(EstbRunTest, UpdateModesOnNewModels) {
    const float v = single_sample_variance(0.1f, 1.0f);
    const Values grade = {4, 0, M, M, M, M, M, M, M, 6, M, M};
    const Values error = {v, v, M, M, M, M, M, M, M, v, M, M};
    const Values none(12, M);
    struct Case {
        int update;
        Values g, e;
    };
    for (const Case& c : {Case{0, grade, error}, Case{1, grade, error}, Case{2, none, none}}) {
        SCOPED_TRACE(c.update);
        fs::remove(dir.file("G101"));
        fs::remove(dir.file("G201"));
        four_blocks();
        answers->set_int("UPDATE", c.update);
        ASSERT_EQ(run({"TF=NONE", "FL=DONE.FLG"}), 0) << report_text();
        EXPECT_EQ(model("G101"), c.g);
        EXPECT_EQ(model("G201"), c.e);
        EXPECT_EQ(fortio::read_all_text(dir.file("DONE.FLG")), " ESTB.PRN\r\n");
        // Every estimated block counts in the statistics, stored or not.
        EXPECT_NE(report_text().find("      Number of blocks assigned grades:               3\r\n"),
                  std::string::npos);
    }
    // The negative estimate is reported where it was set to 0.
    const std::string text = report_text();
    EXPECT_NE(text.find("\r\n  NEGATIVE KRIGED VALUE AT LEVEL,ROW,COL 1 1 2\r\n    *** SETTING VALUE -0.5 TO ZERO\r\n"),
              std::string::npos)
        << text;
    // The statistics took it with its sign: (4 - 0.5 + 6) / 3.
    EXPECT_NE(text.find("                   Average block grade:         3.16667\r\n"), std::string::npos);
}

TEST_F(EstbRunTest, UpdateModesOnAnExistingModel) {
    // Level 1 row 1 holds 1, missing, 2; level 2 untouched by the stream
    // but holding values: it must stay as it is.
    auto existing = [](int c, int r, int l) { return l == 1 && r == 1 ? (c == 2 ? M : float(c)) : 100.0f * l + r; };
    struct Case {
        int update, ireset;
        Values g;
    };
    const Case cases[] = {
        {0, 0, {4, 0, M, 102, 102, 102, 201, 201, 201, 202, 202, 202}},
        {1, 0, {1, 0, 3, 102, 102, 102, 201, 201, 201, 202, 202, 202}},
        {2, 0, {4, M, 3, 102, 102, 102, 201, 201, 201, 202, 202, 202}},
        {2, 1, Values(12, M)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.update * 10 + c.ireset);
        support::write_model("G101", 3, 2, 2, existing);
        support::write_model("G201", 3, 2, 2, existing);
        std::vector<PresortPoint> pts = {{5, 5, 2.5f, 4.0f}, {15, 5, 2.5f, -0.5f}, {25, 5, 2.5f, M}};
        SortEntries s;
        s.level(1).block({1}).block({2}).block({3}).not_searched(3).end();
        support::write_presort(4, 1, pts, s.values);
        answers->set_int("UPDATE", c.update);
        answers->set_int("IRESET", c.ireset);
        ASSERT_EQ(run({"TF=NONE"}), 0) << report_text();
        const Values& want = c.g;
        EXPECT_EQ(model("G101"), want);
    }
}

TEST_F(EstbRunTest, TooFewSamplesAndThePassModel) {
    four_blocks();
    support::write_constant("G503", 3, 2, 2, 7.0f);
    answers->set_int("MINPT", 2);
    answers->set_int("STOREPASS", 1);
    answers->set_int("PASSLABEL", 3);
    answers->set_int("PASSMODEL", 5);
    answers->set_int("PASSNUMBER", 3);
    ASSERT_EQ(run({"TF=NONE"}), 0);
    // Searched blocks become -999.99 in both models; the pass stays.
    EXPECT_EQ(model("G101"), Values(12, M));
    EXPECT_EQ(model("G201"), Values(12, M));
    EXPECT_EQ(model("G503"), Values(12, 7.0f));
    EXPECT_NE(report_text().find(" Pass Number            3 was stored in model Polygon Grade PASS"),
              std::string::npos);

    // Enough samples: the pass number is stored as a real; with INITPASS
    // the whole model is first set to INITPASSVALUE.
    answers->set_int("MINPT", 1);
    answers->set_int("INITPASS", 1);
    answers->set_int("INITPASSVALUE", 0);
    ASSERT_EQ(run({"TF=NONE"}), 0);
    EXPECT_EQ(model("G503"), (Values{3, 3, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0}));
}

// A pass model without its label or type is reported and left alone; the
// estimate goes on.
TEST_F(EstbRunTest, IllegalPassModelIsNeitherOpenedNorWritten) {
    for (const auto& [label, type] : {std::pair{0, 5}, std::pair{3, 0}}) {
        SCOPED_TRACE(label);
        four_blocks();
        answers->set_int("STOREPASS", 1);
        answers->set_int("PASSLABEL", label);
        answers->set_int("PASSMODEL", type);
        answers->set_int("PASSNUMBER", 3);
        answers->set_int("INITPASS", 1);
        ASSERT_EQ(run({"TF=NONE", "FL=DONE.FLG"}), 0) << report_text();
        EXPECT_NE(report_text().find("\r\n  ILLEGAL Pass Model Label or Type!\r\n"), std::string::npos);
        EXPECT_EQ(model("G101"), (Values{4, 0, M, M, M, M, M, M, M, 6, M, M}));
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "G101" || name == "G201" || name.find('.') != std::string::npos) << name;
        }
    }
}

TEST_F(EstbRunTest, DetailLinesOfTheDebugBlock) {
    four_blocks();
    support::write_model("R200", 3, 2, 2, [](int c, int, int) { return -float(c + 3); });
    answers->set_int("NODETAIL", 1);
    answers->set_int("DEBUGROW", 1);
    answers->set_int("DEBUGCOLUMN", 1);
    answers->set_int("DEBUGLEVEL", 1);
    ASSERT_EQ(run({"TF=NONE"}), 0) << report_text();
    const std::vector<std::string> want = {
        "#         0 Block X-Y-Z-RK-VALUE-ERROR-LAGRANGE:           5.000          5.000          2.500    4"
        "     4.00000000     0.20000005     1.10000002",
        "          5.000          5.000          2.500  1.0000      4.0000  H1                0.00      1.00    1.",
    };
    EXPECT_EQ(detail(), want);

    // A debug block outside the model is reported: no block is it.
    EXPECT_EQ(report_text().find("Debug block"), std::string::npos);
    for (const auto& [c, r, l] : {std::tuple{4, 1, 1}, std::tuple{1, 3, 1}, std::tuple{1, 1, 3}, std::tuple{0, 1, 1},
                                  std::tuple{1, 1, 0}}) {
        answers->set_int("DEBUGCOLUMN", c);
        answers->set_int("DEBUGROW", r);
        answers->set_int("DEBUGLEVEL", l);
        fs::remove(dir.file("ESTBDTL.PRN"));
        ASSERT_EQ(run({"TF=NONE"}), 0) << report_text();
        EXPECT_TRUE(detail().empty());
        const std::string want = " WARNING: Debug block (column " + std::to_string(c) + ", row " + std::to_string(r) +
                                 ", level " + std::to_string(l) +
                                 ") lies outside the model; no detail lines are written\r\n";
        EXPECT_NE(report_text().find(want), std::string::npos) << c << r << l << report_text();
    }
    answers->set_int("DEBUGLEVEL", 1);

    // Every block without a debug block; a second run replaces the file.
    answers->set_int("DEBUGROW", 0);
    ASSERT_EQ(run({"TF=NONE"}), 0);
    const auto lines = detail();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].substr(0, 50), "#         0 Block X-Y-Z-RK-VALUE-ERROR-LAGRANGE:  ");
    EXPECT_EQ(lines[0].substr(94, 5), "    4");  // level 2 block of column 1
    EXPECT_EQ(lines[4].substr(0, 59), "#         0 Block X-Y-Z-RK-GRADE***NEGATIVE KRIGED GRADE***");

    // Detail output needs the rock model.
    fs::remove(dir.file("R200"));
    boxes.clear();
    EXPECT_NE(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_EQ(boxes.errors()[0].rfind(" ERROR: The file size for R200 is zero", 0), 0u);
    EXPECT_FALSE(fs::exists(dir.file("DONE.FLG")));
}

TEST_F(EstbRunTest, SeamStreamWritesTheModelsOfItsSeams) {
    project.seam_mode = 1;
    support::write_defs(store::defs::kSeamFile,
                        std::vector<store::defs::SeamDefRec>{support::seam_hierarchy(
                            {{11, 1, "ONE"}, {12, 0, "TWO"}, {13, 1, "THREE"}, {14, 0, "FOUR"}, {15, 1, "FIVE"}})});
    std::vector<PresortPoint> pts = {{5, 5, 12.5f, 2.0f}, {25, 15, 22.5f, 3.0f}};
    SortEntries s;
    s.level(3).block({1}).not_searched(5);
    s.level(5).not_searched(5).block({2});
    s.end();
    support::write_presort(4, 1, pts, s.values);
    ASSERT_EQ(run({"TF=NONE", "FL=DONE.FLG"}), 0) << report_text();
    EXPECT_FALSE(fs::exists(dir.file("G101")));
    EXPECT_EQ(support::read_model("Q1010013", 3), (Values{2, M, M, M, M, M}));
    EXPECT_EQ(support::read_model("Q1010015", 3), (Values{M, M, M, M, M, 3}));
    const float v = single_sample_variance(0.1f, 1.0f);
    EXPECT_EQ(support::read_model("Q2010013", 3), (Values{v, M, M, M, M, M}));
    EXPECT_FALSE(fs::exists(dir.file("Q1010014")));

    // A seam number the hierarchy does not hold stops the run.
    s.values = {3, 1, 1, -1, -1, -1, -1, -1, 6};
    s.not_searched(6).end();
    support::write_presort(4, 1, pts, s.values);
    EXPECT_NE(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    EXPECT_EQ(report().back(),
              fortio::pad("ERROR: Seam number 6 in the sort stream NBRBL401S.DAT is not a seam of the seam hierarchy",
                          256));
}

TEST_F(EstbRunTest, LevelOutsideTheModelStopsTheRun) {
    std::vector<PresortPoint> pts = {{5, 5, 2.5f, 4.0f}};
    SortEntries s;
    s.level(3).block({1}).not_searched(5).end();
    support::write_presort(4, 1, pts, s.values);
    EXPECT_NE(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    EXPECT_EQ(report().back(),
              fortio::pad("ERROR: Level number 3 in the sort stream NBRBL401S.DAT is outside 1 to 2", 256));
    EXPECT_FALSE(fs::exists(dir.file("G101")));
    EXPECT_FALSE(fs::exists(dir.file("DONE.FLG")));
}

TEST_F(EstbRunTest, StreamEndingBeforeItsEndMark) {
    // 600 blocks of one point each fill more than one record; the writer
    // leaves the last, partial record out when the end mark is missing.
    project = estb_test::default_project(30, 20, 1);
    std::vector<PresortPoint> pts = {{5, 5, 2.5f, 4.0f}};
    SortEntries s;
    s.level(1);
    for (int i = 0; i < 600; ++i) s.block({1});
    support::write_presort(4, 1, pts, s.values);
    const std::string incomplete = "ERROR: The presort files NBRBL401S.DAT, NBRBL401.TMP and NBRBL401_DH.TMP are "
                                   "incomplete: the sort stream has no end mark. Run the block presort again.";
    EXPECT_NE(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    EXPECT_EQ(report().back(), fortio::pad(incomplete, 256));
    EXPECT_FALSE(fs::exists(dir.file("DONE.FLG")));
    EXPECT_FALSE(fs::exists(dir.file("G101")));  // found before any model is touched

    // A presort killed before its buffers were written: empty point and
    // hole files beside a stream whose lists name their points.
    support::write_presort(4, 1, {}, s.values);
    EXPECT_NE(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    EXPECT_EQ(report().back(), fortio::pad(incomplete, 256));
}

TEST_F(EstbRunTest, ModelsOfAnotherSizeAreRefusedBeforeAnythingIsWritten) {
    four_blocks();
    support::write_constant("G503", 3, 2, 2, 7.0f);
    support::write_bytes("G201", 20);
    answers->set_int("STOREPASS", 1);
    answers->set_int("PASSLABEL", 3);
    answers->set_int("PASSMODEL", 5);
    answers->set_int("INITPASS", 1);
    EXPECT_NE(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_EQ(boxes.errors()[0].rfind(" ERROR: The file size for G201 is zero, or not", 0), 0u);
    EXPECT_EQ(model("G503"), Values(12, 7.0f));
    EXPECT_EQ(fs::file_size(dir.file("G201")), 20u);
    EXPECT_FALSE(fs::exists(dir.file("DONE.FLG")));
}

TEST_F(EstbRunTest, PassModelOnAModelTheRunReads) {
    struct Case {
        const char* message;
        void (*set)(frame::AnswerRecord&);
    };
    const Case cases[] = {
        {"ERROR: Pass Model specified is same as kriged grade or kriged error",
         [](frame::AnswerRecord& a) { a.set_int("PASSLABEL", 1), a.set_int("PASSMODEL", 2); }},
        {"ERROR: Pass Model specified is same as IDP grade or IDP error",
         [](frame::AnswerRecord& a) {
             a.set_int("INTERPL", 0), a.set_int("PASSLABEL", 1), a.set_int("PASSMODEL", 4);
         }},
        {"ERROR: Pass Model specified is same as U.K. model",
         [](frame::AnswerRecord& a) {
             a.set_int("NUMUKLAB", 1), a.set_int("UKLABNUM", 2, 1), a.set_int("UKVINTRP", 3, 1);
             a.set_int("PASSLABEL", 2), a.set_int("PASSMODEL", 3);
         }},
        {"ERROR: Pass Model specified is same as an On-the-Fly model",
         [](frame::AnswerRecord& a) {
             a.set_int("DOONTHEFLY", 1), a.set_int("USE_ROT2", 1), a.set_int("ROT2LAB", 2), a.set_int("ROT2MOD", 5);
             a.set_int("PASSLABEL", 2), a.set_int("PASSMODEL", 5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        *answers = estb_test::default_answers();
        answers->set_int("STOREPASS", 1);
        c.set(*answers);
        const int nuk = answers->get_int("NUMUKLAB") >= 1 ? 1 : 0;
        std::vector<PresortPoint> pts = {{5, 5, 2.5f, 4.0f, 1.0f}};
        SortEntries s;
        s.level(1).block({1}).not_searched(5).end();
        support::write_presort(4, 1, pts, s.values, nuk);
        support::write_constant("G302", 3, 2, 2, 1.0f);
        support::write_constant("G502", 3, 2, 2, 1.0f);
        const std::string uk = fortio::read_all_text(dir.file("G302"));
        EXPECT_NE(run({"TF=NONE", "FL=DONE.FLG"}), 0);
        EXPECT_EQ(report().back(), fortio::pad(c.message, 256));
        EXPECT_EQ(fortio::read_all_text(dir.file("G302")), uk);
        EXPECT_EQ(model("G502"), Values(12, 1.0f));
        EXPECT_FALSE(fs::exists(dir.file("DONE.FLG")));
    }
    // The polygon model of the output label is another file: accepted.
    *answers = estb_test::default_answers();
    answers->set_int("STOREPASS", 1);
    answers->set_int("PASSLABEL", 1);
    answers->set_int("PASSMODEL", 5);
    EXPECT_EQ(run({"TF=NONE"}), 0);
    EXPECT_EQ(support::read_model("G501", 3)[0], 0.0f);
}

TEST_F(EstbRunTest, AFullDiskStopsTheRunWithoutTheFlagFile) {
    project = estb_test::default_project(2048, 20, 2);
    std::vector<PresortPoint> pts = {{5, 5, 2.5f, 4.0f}};
    SortEntries s;
    s.level(1).block({1}).not_searched(2048 * 20 - 1).end();
    support::write_presort(4, 1, pts, s.values);
    int rc = 0;
    {
        support::FileSizeLimit limit(200000);
        rc = run({"TF=NONE", "FL=DONE.FLG"});
    }
    EXPECT_NE(rc, 0);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Could not create grid file.  Check disk space"});
    EXPECT_FALSE(fs::exists(dir.file("DONE.FLG")));
    // The model it could not fill is gone, so the next run makes it anew.
    EXPECT_FALSE(fs::exists(dir.file("G101")));
    boxes.clear();
    ASSERT_EQ(run({"TF=NONE", "FL=DONE.FLG"}), 0) << testing::PrintToString(boxes.errors());
    EXPECT_EQ(model("G101")[0], 4.0f);

    // An existing model of the right size is kept when another cannot be
    // made.
    fs::remove(dir.file("G201"));
    const std::string grade = fortio::read_all_text(dir.file("G101"));
    {
        support::FileSizeLimit limit(200000);
        rc = run({"TF=NONE", "FL=DONE.FLG"});
    }
    EXPECT_NE(rc, 0);
    EXPECT_EQ(fortio::read_all_text(dir.file("G101")), grade);
    EXPECT_FALSE(fs::exists(dir.file("G201")));
}

TEST_F(EstbRunTest, CancelEndsTheRunAfterTheRowsDone) {
    std::vector<PresortPoint> pts = {{5, 5, 2.5f, 4.0f}, {15, 15, 2.5f, 3.0f}};
    SortEntries s;
    s.level(1).block({1}).not_searched(2).not_searched(1).block({2}).not_searched(1).end();
    support::write_presort(4, 1, pts, s.values);
    script->press(2, 1);  // seen when the second row begins
    script->answer(6);
    EXPECT_NE(run({"FL=DONE.FLG"}), 0);
    EXPECT_TRUE(script->contains("Abort Run?"));
    EXPECT_EQ(report().back(), " *** Run cancelled at user request! ***");
    EXPECT_FALSE(fs::exists(dir.file("DONE.FLG")));
    // The row done before stays in the model.
    EXPECT_EQ(model("G101"), (Values{4, M, M, M, M, M, M, M, M, M, M, M}));
    EXPECT_TRUE(script->contains("title 10107 \"Grade Modeling\""));
}

// A stop signal ends an unattended run at its next row, as a cancel does.
TEST_F(EstbRunTest, StopSignalEndsAnUnattendedRun) {
    std::vector<PresortPoint> pts = {{5, 5, 2.5f, 4.0f}};
    SortEntries s;
    s.level(1).block({1}).not_searched(5).end();
    support::write_presort(4, 1, pts, s.values);
    support::write_project(project, dir.path());
    support::write_answer_set(dir.path() / "ESTB.ANS", {*answers});
    char a0[] = "estb", a1[] = "FL=DONE.FLG", a2[] = "TF=NONE", a3[] = "BO=run.log";
    char* argv[] = {a0, a1, a2, a3};
    const int rc = frame::run_program(4, argv, frame::ProgramInfo{"ESTB"}, [](frame::Run& r) {
        std::raise(SIGTERM);
        estb::run_estb(r, {});
    });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(report().back(), " *** Run cancelled at user request! ***");
    EXPECT_FALSE(fs::exists(dir.file("DONE.FLG")));
    EXPECT_EQ(support::read_lines(dir.file("run.log")).back(),
              " WARNING: Run stopped by signal SIGTERM; it did not complete");
}

TEST_F(EstbRunTest, InverseDistanceUsesTheValuesAsTheyAre) {
    // Log transform asked for, and a U.K. label: inverse distance averages
    // the values themselves and never opens the U.K. model.
    std::vector<PresortPoint> pts = {{4, 5, 2.5f, 1.0f, M}, {7, 5, 2.5f, 9.0f, 2.0f}};
    SortEntries s;
    s.level(1).block({1, 2}).not_searched(5).end();
    support::write_presort(4, 1, pts, s.values, 1);
    answers->set_int("INTERPL", 0);
    answers->set_int("SECONDOUT", 2);
    answers->set_int("LOGFLAG", 1);
    answers->set_real("LOGCONST", 1.0f);
    answers->set_int("NUMUKLAB", 1);
    answers->set_int("UKLABNUM", 2, 1);
    answers->set_int("UKVINTRP", 1, 1);
    answers->set_real("POWER", 1);
    ASSERT_EQ(run({"TF=NONE"}), 0) << report_text();
    // distances 1 and 2: weights 2/3 and 1/3
    EXPECT_FLOAT_EQ(model("G301")[0], (1.0f * 2 + 9.0f) / 3);
    EXPECT_EQ(model("G401")[0], 1.0f);
    EXPECT_FALSE(fs::exists(dir.file("G102")));  // the U.K. model
    EXPECT_EQ(report_text().find("Logarithmic transform"), std::string::npos);
}

TEST_F(EstbRunTest, AzimuthOfARotatedProject) {
    // Project rotated by 30, answer azimuth 10: the model frame's azimuth is
    // 340. Two samples at distance 5 from the block centre, one along 340 and
    // one across it, with second and third axes a tenth of the first: with
    // power 1 the weights are 10/11 and 1/11.
    project.rotation = 30;
    const float a = 340.0f * 3.14159265f / 180.0f;
    const float x0 = 15, y0 = 5, z0 = 2.5f;
    std::vector<PresortPoint> pts = {{x0 + 5 * std::sin(a), y0 + 5 * std::cos(a), z0, 1.0f},
                                     {x0 + 5 * std::cos(a), y0 - 5 * std::sin(a), z0, 12.0f}};
    SortEntries s;
    s.level(1).not_searched().block({1, 2}).not_searched(4).end();
    support::write_presort(4, 1, pts, s.values);
    answers->set_int("INTERPL", 0);
    answers->set_real("POWER", 1);
    answers->set_int("NUMANIS", 1);
    answers->set_real("AROT(1)", 10);
    answers->set_real("AX", 100, 1, 1);
    answers->set_real("AX", 10, 2, 1);
    answers->set_real("AX", 10, 3, 1);
    ASSERT_EQ(run({"TF=NONE"}), 0);
    EXPECT_NEAR(model("G301")[1], (1.0f * 10 + 12.0f) / 11, 1e-4f);
    EXPECT_NE(report_text().find("    Angle 1 (Azimuth) =  10.00\r\n"), std::string::npos);
}

TEST_F(EstbRunTest, OnTheFlyAnisotropy) {
    // Anisotropic inverse distance of a block between four samples; the
    // reference is a run whose answers hold the block's angle and ratio.
    std::vector<PresortPoint> pts = {{13, 5, 2.5f, 1}, {15, 8, 2.5f, 2}, {18, 6, 2.5f, 4}, {14, 2, 2.5f, 8}};
    SortEntries s;
    s.level(1).block({1, 2, 3, 4}).block({1, 2, 3, 4}).block({1, 2, 3, 4}).not_searched(3).end();
    auto setup = [&](float azimuth, float ratio) {
        *answers = estb_test::default_answers();
        answers->set_int("INTERPL", 0);
        answers->set_int("NUMANIS", 1);
        answers->set_real("AROT(1)", azimuth);
        answers->set_real("AX", 50, 1, 1);
        answers->set_real("AX", 50 * ratio, 2, 1);
        answers->set_real("AX", 50, 3, 1);
        support::write_presort(4, 1, pts, s.values);
    };
    setup(60, 0.25f);
    ASSERT_EQ(run({"TF=NONE"}), 0);
    const float turned = model("G301")[0];
    setup(0, 1);
    ASSERT_EQ(run({"TF=NONE"}), 0);
    const float plain = model("G301")[0];
    ASSERT_NE(turned, plain);

    // Per-block models: column 1 takes 60 and 0.25, column 2 has no values,
    // column 3 a ratio of 0 (no value) and the answers' azimuth.
    support::write_model("G502", 3, 2, 2, [](int c, int, int) { return c == 1 ? 60.0f : c == 2 ? M : 0.0f; });
    support::write_model("G602", 3, 2, 2, [](int c, int, int) { return c == 1 ? 0.25f : c == 2 ? M : 0.0f; });
    setup(0, 1);
    answers->set_int("DOONTHEFLY", 1);
    answers->set_int("USE_ROT1", 1);
    answers->set_int("ROT1LAB", 2);
    answers->set_int("ROT1MOD", 5);
    answers->set_int("USE_AR2", 1);
    answers->set_int("AR2LAB", 2);
    answers->set_int("AR2MOD", 6);
    ASSERT_EQ(run({"TF=NONE"}), 0) << report_text();
    const Values g = model("G301");
    EXPECT_EQ(g[0], turned);
    // the other blocks have the same samples, shifted centres: compare with
    // a plain run block by block
    const Values fly = g;
    setup(0, 1);
    ASSERT_EQ(run({"TF=NONE"}), 0);
    EXPECT_EQ(fly[1], model("G301")[1]);
    EXPECT_EQ(fly[2], model("G301")[2]);
}

TEST_F(EstbRunTest, EachPerBlockModelStandsForItsAnswer) {
    // Samples around block (1,1,1) at several elevations, so that every angle
    // and both ratios change the estimate. For each of the five per-block
    // models, a run whose model holds the value for column 1 equals a run
    // whose answers hold it.
    std::vector<PresortPoint> pts = {
        {9, 7, 4.5f, 1}, {2, 8, 0.5f, 2}, {6, 1, 4.0f, 4}, {3, 3, 1.0f, 8}, {8, 2, 0.2f, 3}};
    SortEntries s;
    s.level(1).block({1, 2, 3, 4, 5}).not_searched(5).end();
    auto setup = [&] {
        *answers = estb_test::default_answers();
        answers->set_int("INTERPL", 0);
        answers->set_int("NUMANIS", 1);
        answers->set_int("TILTTYPE", 1);
        answers->set_real("AX", 50, 1, 1);
        answers->set_real("AX", 25, 2, 1);
        answers->set_real("AX", 10, 3, 1);
        support::write_presort(4, 1, pts, s.values);
    };
    setup();
    ASSERT_EQ(run({"TF=NONE"}), 0) << report_text();
    const float plain = model("G301")[0];

    struct Case {
        const char* use;
        const char* lab;
        const char* mod;
        float value;                                  // in the model
        std::function<void(frame::AnswerRecord&)> as_answer;
    };
    const Case cases[] = {
        {"USE_ROT1", "ROT1LAB", "ROT1MOD", 60, [](auto& a) { a.set_real("AROT(1)", 60); }},
        {"USE_ROT2", "ROT2LAB", "ROT2MOD", 35, [](auto& a) { a.set_real("AROT(2)", 35); }},
        {"USE_ROT3", "ROT3LAB", "ROT3MOD", 50, [](auto& a) { a.set_real("AROT(3)", 50); }},
        {"USE_AR2", "AR2LAB", "AR2MOD", 0.9f, [](auto& a) { a.set_real("AX", 45, 2, 1); }},
        {"USE_AR3", "AR3LAB", "AR3MOD", 0.8f, [](auto& a) { a.set_real("AX", 40, 3, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        setup();
        c.as_answer(*answers);
        ASSERT_EQ(run({"TF=NONE"}), 0) << report_text();
        const float expected = model("G301")[0];
        EXPECT_NE(expected, plain);

        setup();
        support::write_model("G502", 3, 2, 2, [&](int col, int row, int lev) {
            return col == 1 && row == 1 && lev == 1 ? c.value : M;
        });
        answers->set_int("DOONTHEFLY", 1);
        answers->set_int(c.use, 1);
        answers->set_int(c.lab, 2);
        answers->set_int(c.mod, 5);
        ASSERT_EQ(run({"TF=NONE"}), 0) << report_text();
        EXPECT_EQ(model("G301")[0], expected);
        fs::remove(dir.file("G502"));
    }
}

TEST_F(EstbRunTest, PointsBeyondTheMemoryLimitGiveTheSameResults) {
    // Lognormal kriging: points in memory were transformed when loaded,
    // points read from the file are transformed as they are read.
    std::vector<PresortPoint> pts;
    for (int i = 0; i < 12; ++i) pts.push_back({2.5f * i, float(3 * i % 20), float(i % 10), 0.5f + i % 4});
    pts[4].v = M;
    pts[7].v = -0.5f;  // no logarithm with the constant 0.5
    SortEntries s;
    s.level(1);
    for (int b = 0; b < 6; ++b) s.block({1 + b, 2 + b, 3 + b, 4 + b, 5 + b, 6 + b, 7 + b});
    s.level(2).block({12, 1, 6}).not_searched(5).end();
    support::write_presort(4, 1, pts, s.values);
    answers->set_int("LOGFLAG", 1);
    answers->set_real("LOGCONST", 0.5f);
    answers->set_int("IACC", 1);
    ASSERT_EQ(run({"TF=NONE"}), 0);
    const Values grade = model("G101"), error = model("G201");
    EXPECT_NE(grade[0], M);
    estb::Options few;
    few.points_in_memory = 3;
    ASSERT_EQ(run({"TF=NONE"}, few), 0);
    EXPECT_EQ(model("G101"), grade);
    EXPECT_EQ(model("G201"), error);
}

TEST_F(EstbRunTest, ListsLongerThanTheSystemAndPointsOutsideTheFile) {
    std::vector<PresortPoint> pts;
    std::vector<std::int32_t> list;
    for (int i = 0; i < 40; ++i) {
        pts.push_back({0.5f * i, 1.0f + i % 3, 2.5f, 1.0f + i % 2});
        list.push_back(i + 1);
    }
    SortEntries s;
    s.level(1).block(list).block(list).not_searched(4).end();
    support::write_presort(4, 1, pts, s.values);
    ASSERT_EQ(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    EXPECT_NE(report_text().find("\r\n WARNING: 2 blocks were listed with more than 32 usable points; the first 32 of "
                                 "each were used.\r\n"),
              std::string::npos);
    EXPECT_NE(model("G101")[1], M);

    // A point number beyond the point file ends the run in its end sequence.
    answers->set_text("ANSNAME", "Test run  &COPY.PRN&");
    s.values = {1, 2, 1, 41};
    s.not_searched(5).end();
    support::write_presort(4, 1, pts, s.values);
    fs::remove(dir.file("DONE.FLG"));
    EXPECT_NE(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: EOF reading UK values"});
    EXPECT_FALSE(fs::exists(dir.file("DONE.FLG")));
    EXPECT_EQ(fortio::read_all_text(dir.file("COPY.PRN")), report_text());
}

TEST_F(EstbRunTest, UniversalKrigingTakesTheBlockValuesOfTheUKModel) {
    // Samples on v = 3 + 2u; the U.K. model gives u = 3 at block (1,1,1)
    // and no value at (2,1,1).
    std::vector<PresortPoint> pts;
    const float us[5] = {1, 2, 4, 5, 2.5f};
    for (int i = 0; i < 5; ++i) pts.push_back({2.0f + 4 * i, 3.0f + 2 * (i % 2), 2.5f, 3 + 2 * us[i], us[i]});
    SortEntries s;
    s.level(1).block({1, 2, 3, 4, 5}).block({1, 2, 3, 4, 5}).not_searched(4).end();
    support::write_presort(4, 1, pts, s.values, 1);
    support::write_model("G102", 3, 2, 2, [](int c, int r, int l) { return c == 1 && r == 1 && l == 1 ? 3.0f : M; });
    answers->set_int("NUMUKLAB", 1);
    answers->set_int("UKLABNUM", 2, 1);
    answers->set_int("UKVINTRP", 1, 1);
    ASSERT_EQ(run({"TF=NONE"}), 0) << report_text();
    const Values g = model("G101");
    EXPECT_NEAR(g[0], 9.0f, 1e-4f);
    EXPECT_EQ(g[1], M);
    EXPECT_EQ(model("G201")[1], M);
}

TEST_F(EstbRunTest, ALevelOfUnsearchedBlocksTouchesNoRowButMovesTheBar) {
    // Level 1 lists no searched block: its rows keep their values; level 2
    // is estimated. When the second row of level 1 begins, the status
    // dialog already shows level 1.
    auto existing = [](int c, int r, int l) { return 10.0f * l + r + 0.1f * c; };
    support::write_model("G101", 3, 2, 2, existing);
    std::vector<PresortPoint> pts = {{5, 5, 7.5f, 4.0f}};
    SortEntries s;
    s.level(1).not_searched(6).level(2).block({1}).not_searched(5).end();
    support::write_presort(4, 1, pts, s.values);
    int bar = -1;
    std::string counter;
    script->press(2, 1);
    script->answer([&](platform::Dialog&) {
        const platform::Dialog* status = platform::kit().dialog(10107);
        if (status) {
            bar = status->control(1004)->pos;
            counter = status->control(1002)->text;
        }
        return 7;  // No: the run goes on
    });
    ASSERT_EQ(run({"FL=DONE.FLG"}), 0) << report_text();
    EXPECT_EQ(bar, 1);
    EXPECT_EQ(counter, "   1");
    Values want;
    for (int l = 1; l <= 2; ++l)
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 3; ++c) want.push_back(existing(c, r, l));
    want[6] = 4.0f;  // the one block of level 2
    EXPECT_EQ(model("G101"), want);
}

TEST_F(EstbRunTest, OnTheFlyAnglesOfARotatedProject) {
    // A project rotated by 40: an azimuth model value of 70 is 30 in the
    // model frame, like an answer of 70; a dip value with no azimuth value
    // replaces the dip alone. Each per-block run equals a run whose answers
    // hold the block's angles.
    project.rotation = 40;
    std::vector<PresortPoint> pts = {{13, 5, 2.5f, 1}, {15, 8, 4.5f, 2}, {18, 6, 0.5f, 4}, {14, 2, 3.5f, 8}};
    SortEntries s;
    s.level(1).not_searched().block({1, 2, 3, 4}).not_searched(4).end();
    auto setup = [&](float azimuth, float dip) {
        *answers = estb_test::default_answers();
        answers->set_int("INTERPL", 0);
        answers->set_int("NUMANIS", 1);
        answers->set_real("AROT(1)", azimuth);
        answers->set_real("AROT(2)", dip);
        answers->set_real("AX", 50, 1, 1);
        answers->set_real("AX", 12.5f, 2, 1);
        answers->set_real("AX", 5, 3, 1);
        support::write_presort(4, 1, pts, s.values);
    };
    auto grade_of = [&](float azimuth, float dip) {
        setup(azimuth, dip);
        EXPECT_EQ(run({"TF=NONE"}), 0) << report_text();
        return model("G301")[1];
    };
    const float plain = grade_of(0, 0), turned = grade_of(70, 0), dipped = grade_of(0, 20);
    ASSERT_NE(turned, plain);
    ASSERT_NE(dipped, plain);

    struct Case {
        float azimuth, dip;  // model values at the block
        float want;
    };
    for (const Case& c : {Case{70, M, turned}, Case{M, 20, dipped}}) {
        SCOPED_TRACE(c.azimuth);
        support::write_constant("G502", 3, 2, 2, c.azimuth);
        support::write_constant("G503", 3, 2, 2, c.dip);
        setup(0, 0);
        answers->set_int("DOONTHEFLY", 1);
        answers->set_int("USE_ROT1", 1);
        answers->set_int("ROT1LAB", 2);
        answers->set_int("ROT1MOD", 5);
        answers->set_int("USE_ROT2", 1);
        answers->set_int("ROT2LAB", 3);
        answers->set_int("ROT2MOD", 5);
        ASSERT_EQ(run({"TF=NONE"}), 0) << report_text();
        EXPECT_EQ(model("G301")[1], c.want);
    }
}
