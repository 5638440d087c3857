// TALYCD end to end in a generated project folder: counts against a brute
// force over the generator's values, the report and list file against
// golden files, the code rules, limits and failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/clock.hpp"
#include "platform/kit.hpp"
#include "programs/talycd/talycd_answers.hpp"
#include "programs/talycd/talycd_run.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/dh_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"

namespace {

namespace fs = std::filesystem;
using store::kMissing;

// The grid has 120 blocks and, with the origin set in SetUp, spans 1000 to 1060 east, 2000 to 2050
// north and 100 to 120 in elevation. The three counts differ, so a mix-up of column, row and level
// shows in the ranges of the code table.
constexpr int NC = 6, NR = 5, NL = 4;
constexpr float CS = 10, RS = 10, LS = 5;

// One line of the code table: code, count, min/max column, row, level.
using Row = std::array<std::int64_t, 8>;
using Table = std::map<std::int64_t, Row>;

// Line ends must come through unchanged, since several checks look for "\r\n" in the text.
std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

void expect_golden(const fs::path& file, const std::string& name) { support::expect_golden(file, "talycd", name); }

// The code lines of TALYCD.PRN.
Table report_table(const std::string& report) {
    // Reads the table back from the text: nothing counts until the heading line has been seen, and
    // a later line becomes a row when it starts with eight whole numbers. A report without the
    // heading gives an empty table, which is how a count of nothing differs from a wrong count in
    // the comparisons.
    Table t;
    std::istringstream in(report);
    std::string line;
    bool body = false;
    while (std::getline(in, line)) {
        if (line.find("CODE      COUNT") != std::string::npos) {
            body = true;
            continue;
        }
        if (!body || line.find("TOTAL") != std::string::npos) continue;
        std::istringstream f(line);
        Row r{};
        // A line with fewer than eight numbers is passed over without an error. Should a code be
        // printed twice, the later line replaces the earlier one.
        if (f >> r[0] >> r[1] >> r[2] >> r[3] >> r[4] >> r[5] >> r[6] >> r[7]) t[r[0]] = r;
    }
    return t;
}

// Counts one block or interval into the expected table, in the same layout that report_table
// produces, so that the two can be compared with ==.
void add(Table& t, std::int64_t code, int c, int r, int l) {
    // A new code starts with count 0, minima of 999999 and maxima of 0, so its first entry sets
    // both ends of each range: code 1 at column 1, row 1, level 4 becomes {1, 1, 1, 1, 1, 1, 4,
    // 4}. A code already in the table keeps its row. This works for indices from 0 to 999999.
    auto [it, fresh] = t.try_emplace(code, Row{code, 0, 999999, 0, 999999, 0, 999999, 0});
    Row& e = it->second;
    ++e[1];
    e[2] = std::min<std::int64_t>(e[2], c), e[3] = std::max<std::int64_t>(e[3], c);
    e[4] = std::min<std::int64_t>(e[4], r), e[5] = std::max<std::int64_t>(e[5], r);
    e[6] = std::min<std::int64_t>(e[6], l), e[7] = std::max<std::int64_t>(e[7], l);
}

// Spreads eleven values over the grid by a fixed rule, so that the model file and the brute force
// see the same value for a block. Block (1, 1, 1) gives 15 % 11 = 4, which is the value 0; one
// level up gives 20 % 11 = 9, which is 12. The list holds negatives, a missing value and numbers
// on both sides of a half.
float rock_value(int c, int r, int l) {
    static const float v[] = {1, 2, 3, -2, 0, 2.5f, 2.49f, -7, kMissing, 12, 13};
    return v[(c * 7 + r * 3 + l * 5) % 11];
}

// Each test calls make() for the project folder and its drill hole files, writes a model if it
// needs one, adjusts a record from answers() and hands it to run(). The outcome is then read from
// the return code, the files the run left and the message boxes in boxes_. File names are
// relative, so the folder must exist before anything is written or run.
class TalycdTest : public ::testing::Test {
protected:
    void SetUp() override {
        project_ = support::grid_project(NC, NR, NL, CS, RS, LS);
        // With an origin away from zero, world coordinates cannot pass for distances within the
        // grid: code that forgot to subtract it would put a hole at 1005 east far beyond the last
        // column.
        project_.origin_east = 1000;
        project_.origin_north = 2000;
        project_.origin_elev = 100;
        project_.title = fortio::pad("Rock count project", 64);
    }
    // Builds the folder in a fixed order: the database is first applied to the project, the folder
    // is made from that project, and the data files are written last, when there is a folder for
    // them. The same flag picks samples or composites in both steps, so the project and the files
    // agree. Without a database just the project is made.
    void make(const support::DhDatabase* db = nullptr, bool composites = false) {
        if (db) {
            if (composites)
                db->apply_composites(project_);
            else
                db->apply_samples(project_);
        }
        folder_ = std::make_unique<support::ProjectFolder>(project_);
        if (db) {
            if (composites)
                db->write_composites();
            else
                db->write_samples();
        }
    }
    // A complete record that limits nothing: the window covers the whole grid and the hole range
    // ends at 99999, above the 10001 holes of the largest test. Sources are 1 for samples, 2 for
    // composites and 3 for the block model. Tests change single answers in the copy they get.
    frame::AnswerRecord answers(int source) {
        frame::AnswerRecord r(talycd::talycd_answers());
        r.set_pointer(1);
        r.set_text("ANSNAME", "Rock count test");
        r.set_int("ISOURCE", source);
        r.set_int("ICOL1", 1), r.set_int("ICOL2", NC);
        r.set_int("IROW1", 1), r.set_int("IROW2", NR);
        r.set_int("ILEV1", 1), r.set_int("ILEV2", NL);
        r.set_int("IHOLE1", 1), r.set_int("IHOLE2", 99999);
        return r;
    }
    // Writes the answer file anew with this one record and then runs the program inside the test
    // process. Files of an earlier run are not removed here, so a test that runs twice and checks
    // the flag file must delete it in between.
    int run(const frame::AnswerRecord& rec, std::vector<std::string> args = {"FL=TALYCD.FLG"}) {
        support::write_answer_set("TALYCD.ANS", {rec});
        return support::run_main("talycd", args, talycd::TALYCD);
    }
    std::string report() const { return slurp("TALYCD.PRN"); }
    // Tells that the file exists, not which run wrote it.
    bool flagged() const { return fs::exists("TALYCD.FLG"); }

    store::Project project_;
    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

// ------------------------------------------------------------ block model

TEST_F(TalycdTest, BlockModelCountsEqualABruteForceWithWindowAndPolygon) {
    // The expected table is worked out block by block from rock_value, independently of the
    // program, and compared as a whole, so a wrong count and a wrong range both fail.
    make();
    support::write_model("R200", NC, NR, NL, rock_value);
    // A triangle over the model's south-west half, in world coordinates.
    {
        // The inner block closes the stream, so the polygon is on disk before the first run reads
        // it.
        std::ofstream poly("LIMIT.PLY");
        poly << "South-west limit\n1000 2000\n1061 2000\n1000 2051\n1000 2000\n";
    }
    struct Case {
        const char* what;
        int c1, c2, r1, r2, l1, l2;
        bool poly;
    } cases[] = {{"whole model", 1, NC, 1, NR, 1, NL, false},
                 {"window", 2, 5, 2, 4, 2, 3, false},
                 {"window beyond the model", -3, NC + 9, 0, NR + 2, 0, NL + 5, false},
                 {"polygon", 1, NC, 1, NR, 1, NL, true}};
    for (const Case& k : cases) {
        Table want;
        // The brute force clips the window to the grid, as the program is expected to do: columns
        // -3 to 15 become 1 to 6.
        for (int l = std::max(k.l1, 1); l <= std::min(k.l2, NL); ++l)
            for (int r = std::max(k.r1, 1); r <= std::min(k.r2, NR); ++r)
                for (int c = std::max(k.c1, 1); c <= std::min(k.c2, NC); ++c) {
                    const double x = (c - 0.5) * CS, y = (r - 0.5) * RS;
                    // The sloping side runs from (61, 0) to (0, 51) measured from the origin, so a
                    // block centre is inside when x + y * 61 / 51 is below 61. Block (6, 1) with
                    // centre (55, 5) gives 60.98 and counts; block (5, 2) with centre (45, 15)
                    // gives 62.94 and does not. The odd corner values keep centres off the line
                    // itself.
                    if (k.poly && !(x + y * 61.0 / 51.0 < 61.0)) continue;
                    // The sign is dropped before rounding, so -2 and 2 are counted under the same
                    // code.
                    add(want, static_cast<std::int64_t>(std::trunc(std::fabs(rock_value(c, r, l)) + 0.5f)), c, r, l);
                }
        frame::AnswerRecord a = answers(3);
        a.set_int("ICOL1", k.c1), a.set_int("ICOL2", k.c2);
        a.set_int("IROW1", k.r1), a.set_int("IROW2", k.r2);
        a.set_int("ILEV1", k.l1), a.set_int("ILEV2", k.l2);
        a.set_int("IPOLY", k.poly ? 1 : 0);
        a.set_text("POLYNAM", "limit.ply");  // found in any case
        // Without this the flag file of the previous case would satisfy the check below.
        fs::remove("TALYCD.FLG");
        EXPECT_EQ(run(a), 0) << k.what;
        EXPECT_TRUE(flagged()) << k.what;
        EXPECT_EQ(report_table(report()), want) << k.what;
    }
    // The codes of the edge values: -999.99 is 1000, -7 is 7, 0 stays 0,
    // 2.5 is 3 and 2.49 is 2.
    const Table all = report_table(report());
    // The report on disk is still that of the last case, so these codes have to turn up among the
    // blocks inside the triangle.
    for (std::int64_t code : {0, 1, 2, 3, 7, 12, 13, 1000}) EXPECT_TRUE(all.count(code)) << code;
    EXPECT_FALSE(all.count(-2));
}

TEST_F(TalycdTest, BlockModelReportAndListFileEqualTheGoldenFiles) {
    make();
    support::write_model("R200", NC, NR, NL, rock_value);
    frame::AnswerRecord a = answers(3);
    a.set_int("ILIST", 1);
    a.set_text("LISTNAM", "CODES.LST");
    // An old, longer list is replaced, not overwritten from its start.
    { std::ofstream("CODES.LST") << std::string(5000, 'x'); }
    ASSERT_EQ(run(a), 0);
    expect_golden("TALYCD.PRN", "TALYCD_block_model.PRN");
    expect_golden("CODES.LST", "CODES_block_model.LST");
    // The flag file names the report, with a leading blank and a line end.
    EXPECT_EQ(slurp("TALYCD.FLG"), " TALYCD.PRN\r\n");
}

TEST_F(TalycdTest, AlternateModelFileIsCountedAndCheckedBySize) {
    make();
    support::write_model("MY.MOD", NC, NR, NL, [](int, int, int) { return 4.0f; });
    frame::AnswerRecord a = answers(3);
    a.set_int("IALTFILE", 1);
    a.set_text("ALTNAM", "my.mod");
    ASSERT_EQ(run(a), 0);
    // The file is found although its case differs, and the report prints the name as it was
    // answered.
    EXPECT_NE(report().find(" ROCK COUNT FOR ALTERNATE FILE my.mod\r\n"), std::string::npos);
    EXPECT_EQ(report_table(report()).at(4)[1], NC * NR * NL);

    // One level less makes 90 blocks instead of 120, so the file no longer fits the project. The
    // run must stop without a flag file and without a code table.
    support::write_model("MY.MOD", NC, NR, NL - 1, [](int, int, int) { return 4.0f; });
    fs::remove("TALYCD.FLG");
    boxes_.clear();
    EXPECT_NE(run(a), 0);
    EXPECT_FALSE(flagged());
    // The size is asserted first because the next line indexes the list.
    ASSERT_EQ(boxes_.errors().size(), 1u);
    EXPECT_EQ(boxes_.errors()[0],
              " ERROR: The file size for my.mod is zero, or not\r compatible with the current project limits.  "
              "This is\r a fatal error, and the program will now terminate.\r Check your input choices and be "
              "sure you have selected\r a compatible file and that the file exists.");
    EXPECT_EQ(report().find("NUMBER OF ROCK TYPES FOUND"), std::string::npos);
}

// The cases sit on both sides of two limits: 500 codes pass quietly and 501 bring a warning, 999
// still complete and 1000 end the run with an error and no table.
TEST_F(TalycdTest, NinehundredNinetyNineCodesCompleteAThousandthEndsTheRun) {
    struct Case {
        int codes;
        int rc;
        bool table, warning;
    } cases[] = {{500, 0, true, false}, {501, 0, true, true}, {999, 0, true, true}, {1000, 1, false, false}};
    for (const Case& k : cases) {
        project_ = support::grid_project(k.codes, 1, 1, CS, RS, LS);
        // The old folder goes before the new one is built. Assigning in make() alone would
        // construct the new folder first and destroy the old one after it.
        folder_.reset();
        make();
        // Each block holds its own column number, so a grid of 501 columns has exactly 501
        // different codes.
        support::write_model("R200", k.codes, 1, 1, [](int c, int, int) { return static_cast<float>(c); });
        frame::AnswerRecord a = answers(3);
        a.set_int("ICOL2", k.codes), a.set_int("IROW2", 1), a.set_int("ILEV2", 1);
        boxes_.clear();
        EXPECT_EQ(run(a), k.rc) << k.codes;
        EXPECT_EQ(flagged(), k.rc == 0) << k.codes;
        EXPECT_EQ(report().find("NUMBER OF ROCK TYPES FOUND =" + fortio::fmt_i(k.codes, 5)) != std::string::npos,
                  k.table)
            << k.codes;
        const auto errors = boxes_.errors();
        const bool warned = !errors.empty() && errors.back() == "WARNING: Number of rock codes exceeds KVR limit";
        EXPECT_EQ(warned, k.warning) << k.codes;
        if (k.codes == 1000) {
            EXPECT_EQ(errors, (std::vector<std::string>{"ERROR: Number of rock types exceeds program limits"}));
        }
    }
}

TEST_F(TalycdTest, ValuesWithoutARockCodeAreLeftOutWithOneWarning) {
    make();
    support::write_model("R200", NC, NR, NL, [](int c, int r, int l) {
        // The column at (1, 1) has four levels: not a number, infinite, and twice 3e9, which is
        // above the largest 4-byte integer, 2147483647. The other 116 blocks hold 5, so the
        // warning must speak of 4 values.
        if (c == 1 && r == 1) return l == 1 ? std::nanf("") : l == 2 ? INFINITY : 3.0e9f;
        return 5.0f;
    });
    ASSERT_EQ(run(answers(3)), 0);
    const Table t = report_table(report());
    EXPECT_EQ(t.size(), 1u);  // not a number, infinite and 3e9 fit no 4-byte code
    EXPECT_EQ(t.at(5)[1], NC * NR * NL - NL);
    EXPECT_NE(report().find(" WARNING: 4 values were not counted"), std::string::npos);
}

// ------------------------------------------------------------ intervals

// Vertical holes whose interval midpoints lie at known blocks of the grid.
support::DhDatabase holes_db() {
    // An interval is given as from, to, the value counted by default, and then one value for each
    // of the two labels. The second label has codes from 21 up, so a count of the wrong value is
    // seen at once.
    support::DhDatabase db({"AU", "CODE"});
    // Collar at the centre of column c, row r, top of the model (elevation 120).
    auto at = [&](const std::string& name, int c, int r) -> support::DhHole& {
        return db.hole(name, 1000 + (c - 0.5) * CS, 2000 + (r - 0.5) * RS, 120);
    };
    at("H1", 1, 1).interval(0, 5, 1, {0.1f, 21}).interval(5, 10, 2, {0.2f, 21}).interval(10, 15, -3, {0.3f, 22});
    // The interval from 5 to 5 has no length; its 9 must not appear in any table.
    at("H2", 3, 2).in_class(2).interval(0, 5, kMissing, {0.4f, 23}).interval(5, 5, 9, {0.5f, 23});
    at("H3", 6, 5).interval(0, 5, 2.5f, {0.6f, 24}).interval(5, 10, 2.49f, {0.7f, 24});
    // West of the model: counted in column 1 only with the whole-model window.
    db.hole("H4", 990, 2005, 120).interval(0, 5, 8, {0.8f, 25});
    // East of the model, beyond column NC.
    db.hole("H5", 1000 + NC * CS + 3, 2005, 120).interval(0, 5, 11, {0.9f, 26});
    return db;
}

// Three runs share one folder and differ in the answers alone. Levels come from the interval
// midpoint: elevation 117.5 is 17.5 above the origin, which is 3.5 levels of 5 and so lies in
// level 4.
TEST_F(TalycdTest, SampleCodesFollowTheIntervalRules) {
    const support::DhDatabase db = holes_db();
    make(&db);
    frame::AnswerRecord a = answers(1);
    ASSERT_EQ(run(a), 0) << testing::PrintToString(boxes_.errors());
    Table want;
    // Midpoint elevations 117.5, 112.5, 107.5 above the origin's 100: levels 4, 3, 2.
    add(want, 1, 1, 1, 4);
    add(want, 2, 1, 1, 3);
    // Sample values keep their sign, unlike block values: -3 gives -2 here, while a block of -7
    // counts as 7.
    add(want, -2, 1, 1, 2);    // -3 + 0.5 truncated toward zero, no sign change
    add(want, -999, 3, 2, 4);  // -999.99 as a sample value; the 5..5 interval is not counted
    add(want, 3, 6, 5, 4);
    add(want, 2, 6, 5, 3);
    add(want, 8, 1, 1, 4);     // west of column 1, whole-model window
    add(want, 11, NC, 1, 4);   // east of the model, whole-model window
    EXPECT_EQ(report_table(report()), want);
    expect_golden("TALYCD.PRN", "TALYCD_samples.PRN");

    // A window ending at NCOL - 1 limits no index: H4 and H5 and H3 drop out.
    a.set_int("ICOL2", NC - 1);
    ASSERT_EQ(run(a), 0);
    const Table t = report_table(report());
    // Codes 8, 11 and 3 occur in H4, H5 and H3 alone, so their absence shows that these holes were
    // left out.
    EXPECT_FALSE(t.count(8));
    EXPECT_FALSE(t.count(11));
    EXPECT_FALSE(t.count(3));

    // The alternate label counts that label's value; the hole range 2..3.
    a = answers(1);
    a.set_int("IALTLAB", 2);
    a.set_int("IHOLE1", 2), a.set_int("IHOLE2", 3);
    ASSERT_EQ(run(a), 0);
    EXPECT_NE(report().find(" COUNT FOR ALTERNATE SAMPLE LABEL CODE  \r\n"), std::string::npos);
    Table alt;
    // H2 has two intervals with label value 23, but the one without length is skipped, so 23 is
    // counted once. Both intervals of H3 give 24.
    add(alt, 23, 3, 2, 4);
    add(alt, 24, 6, 5, 4);
    add(alt, 24, 6, 5, 3);
    EXPECT_EQ(report_table(report()), alt);
}

TEST_F(TalycdTest, CompositesWithAReversedHoleRangeCountNothingButComplete) {
    const support::DhDatabase db = holes_db();
    make(&db, true);
    frame::AnswerRecord a = answers(2);
    // The range 5 to 3 holds no hole. That is not an error: the run ends with 0, a total of 0, a
    // list holding just the number 0, and a flag file.
    a.set_int("IHOLE1", 5), a.set_int("IHOLE2", 3);
    a.set_int("ILIST", 1);
    a.set_text("LISTNAM", "C.LST");
    ASSERT_EQ(run(a), 0);
    EXPECT_NE(report().find(" ROCK COUNT FOR COMPOSITES \r\n"), std::string::npos);
    EXPECT_NE(report().find("NUMBER OF ROCK TYPES FOUND =    0"), std::string::npos);
    EXPECT_NE(report().find("         TOTAL           0"), std::string::npos);
    EXPECT_EQ(slurp("C.LST"), " 0\r\n");
    EXPECT_TRUE(flagged());
}

// Up to 100 holes the run checks at each hole; from 101 on the expected number is ten, whatever
// the count.
TEST_F(TalycdTest, ProgressAndAbortChecksFollowTheHoleCount) {
    // Each abort check looks once at the event queue: a Cancel press after
    // checks - 1 looks aborts at the last check, one after `checks` looks
    // comes too late.
    struct Case {
        int holes, checks;
    } cases[] = {{100, 100}, {101, 10}, {1001, 10}, {10001, 10}};
    for (const Case& k : cases) {
        support::DhDatabase db;
        // The holes share one place and one short interval, because nothing but their number
        // matters here.
        for (int i = 1; i <= k.holes; ++i) db.hole("H" + std::to_string(i), 1005, 2005, 120).interval(0, 1, 1);
        project_ = support::grid_project(NC, NR, NL, CS, RS, LS);
        folder_.reset();
        make(&db);
        for (int late : {0, 1}) {
            boxes_.clear();
            boxes_.script().clear();
            // With 101 holes there are ten checks: a press after 9 looks is seen by the tenth and
            // stops the run, a press after 10 looks finds no check left. Together the two runs pin
            // the number of checks exactly.
            boxes_.script().press(2, k.checks - 1 + late);
            boxes_.script().answer(6);  // Yes to "Abort Run?"
            fs::remove("TALYCD.FLG");
            EXPECT_EQ(run(answers(1)), late ? 0 : 1) << k.holes << " holes, press after " << k.checks - 1 + late;
            // The question has to come up for the press in time and must stay away for the late
            // one.
            EXPECT_EQ(boxes_.script().contains("Abort Run?"), !late) << k.holes;
            while (platform::kit().peek_event()) {
            }  // a press that came too late is not left for the next run
        }
    }
}

// ------------------------------------------------------------ start and failures

TEST_F(TalycdTest, StartRefusesWhatItCannotCount) {
    const support::DhDatabase db = holes_db();
    make(&db);
    struct Case {
        const char* what;
        std::function<void(frame::AnswerRecord&)> set;
        std::string box;
    } cases[] = {
        {"source 4", [](frame::AnswerRecord& a) { a.set_int("ISOURCE", 4); },
         "ERROR: Rock count source 4 in TALYCD.ANS must be 1 (samples), 2 (composites) or 3 (block model)"},
        {"label 3 of 2", [](frame::AnswerRecord& a) { a.set_int("IALTLAB", 3); },
         "ERROR: Alternate label 3 in TALYCD.ANS is not a label of the samples"},
        {"no R200", [](frame::AnswerRecord& a) { a.set_int("ISOURCE", 3); }, ""},
    };
    // Each case spoils one answer of a record that would otherwise run. The folder has sample
    // files but no block model, so source 3 alone is enough for the third case.
    for (const auto& k : cases) {
        frame::AnswerRecord a = answers(1);
        k.set(a);
        boxes_.clear();
        EXPECT_EQ(run(a), 1) << k.what;
        EXPECT_FALSE(flagged()) << k.what;
        ASSERT_EQ(boxes_.errors().size(), 1u) << k.what;
        // An empty text means that the message is not compared in full; the third case is checked
        // after the loop instead.
        if (!k.box.empty()) {
            EXPECT_EQ(boxes_.errors()[0], k.box) << k.what;
        }
    }
    // The boxes still hold the messages of the last case, so "no R200" has to stay last in the
    // list.
    EXPECT_NE(boxes_.errors()[0].find("R200"), std::string::npos);  // DBCHECK's own text

    // The answers are valid again, so the missing file is the one reason left to refuse. This
    // message comes as an information box, not as an error.
    fs::remove("SHED");
    boxes_.clear();
    EXPECT_EQ(run(answers(1)), 1);
    EXPECT_EQ(boxes_.infos(), (std::vector<std::string>{"One of the sample data base files (SAMP,SHED,DBINFO) is\r"
                                                        "missing or is zero bytes in size.  Check your data files."}));

    fs::remove("TALYCD.ANS");
    boxes_.clear();
    std::vector<char*> argv;
    std::string prog = "talycd";
    argv.push_back(prog.data());
    // The program is called directly because run() would write the answer file again. The name
    // lives in a string of its own, since argv needs characters that may be written to.
    EXPECT_EQ(talycd::TALYCD(1, argv.data()), 1);
    EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{"ERROR: The file TALYCD.ANS does not exist"}));
}

// The run does not stop for the missing polygon: all 120 blocks are counted and the flag file is
// written. The return code 1 and the message, in both the report and the log named by BO=, tell
// the caller that the limit was not applied.
TEST_F(TalycdTest, AMissingPolygonCountsEverythingButSaysSo) {
    make();
    support::write_model("R200", NC, NR, NL, [](int, int, int) { return 1.0f; });
    frame::AnswerRecord a = answers(3);
    a.set_int("IPOLY", 1);
    a.set_text("POLYNAM", "NONE.PLY");
    EXPECT_EQ(run(a, {"FL=TALYCD.FLG", "BO=run.log"}), 1);
    EXPECT_TRUE(flagged());
    EXPECT_EQ(report_table(report()).at(1)[1], NC * NR * NL);
    EXPECT_NE(report().find(" ERROR: The polygon limit file does not exist\r\n"), std::string::npos);
    EXPECT_NE(slurp("run.log").find(" ERROR: The polygon limit file does not exist"), std::string::npos);
}

TEST_F(TalycdTest, ListFileNamesAndTheIgnoredTemplate) {
    make();
    support::write_model("R200", NC, NR, NL, [](int, int, int) { return 2.0f; });
    frame::AnswerRecord a = answers(3);
    a.set_int("ILIST", 1);
    a.set_text("LISTNAM", "X");  // one character: no list
    ASSERT_EQ(run(a), 0);
    EXPECT_FALSE(fs::exists("X"));

    // A list that cannot be opened costs a warning in the report, but the run still succeeds.
    a.set_text("LISTNAM", "NO/SUCH/FOLDER/CODES.LST");
    ASSERT_EQ(run(a), 0);
    EXPECT_NE(report().find(" WARNING: Cannot open rock code list file NO/SUCH/FOLDER/CODES.LST\r\n"), std::string::npos);

    // TF= has no effect: the same report, nothing logged, the flag file.
    a.set_text("LISTNAM", "");
    ASSERT_EQ(run(a), 0);
    const std::string plain = report();
    { std::ofstream("X.TPL") << "ISOURCE = 1\n"; }
    fs::remove("TALYCD.FLG");
    // The template asks for samples, and this folder has none, so a run that obeyed it could not
    // give the same report.
    ASSERT_EQ(run(a, {"TF=X.TPL", "BO=run.log", "FL=TALYCD.FLG"}), 0);
    EXPECT_EQ(report(), plain);
    EXPECT_EQ(slurp("run.log"), "");
    EXPECT_TRUE(flagged());
}

}  // namespace
