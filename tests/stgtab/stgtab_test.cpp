// STGTAB in a generated project folder: two phases' ton files from the
// ton-file builder summed by level and by groups of three levels against
// totals worked out by hand, the report's layout rules, the refusals and
// the batch names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/clock.hpp"
#include "platform/kit.hpp"
#include "programs/stgtab/stgtab_answers.hpp"
#include "programs/stgtab/stgtab_run.hpp"
#include "reserves/pit_design.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/tonfile_builder.hpp"

namespace {

namespace fs = std::filesystem;
using reserves::ReserveCounts;

// With the origin at 100 and levels of 10, level 1 is the row of elevation 100 and level 4 that of
// 130.
constexpr int NL = 4;
// Process 1: two grade items, three cut-offs; process 2: one item, two
// cut-offs; two rocks (codes 10 and 20).
const ReserveCounts kCounts{2, 2, 3, 0, 2};

std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The value logged after `prefix` on a line of the log ("" when none).
std::string logged(const std::string& log, const std::string& prefix) {
    const auto at = log.find(prefix);
    if (at == std::string::npos) return "";
    const auto end = log.find_first_of("\r\n", at);
    return std::string(fortio::trim(log.substr(at + prefix.size(), end - at - prefix.size())));
}

class StgtabTest : public testing::Test {
protected:
    StgtabTest() {
        store::Project p = support::grid_project(4, 4, NL, 20, 20, 10);
        p.origin_elev = 100;
        folder_ = std::make_unique<support::ProjectFolder>(p);
    }

    // KVR.ANS of kCounts unless changed.
    frame::AnswerRecord pit_design(int nrocks = 2) {
        // The unsuffixed fields describe process 1 and the _PROC ones the further processes, so
        // index 1 there is process 2. IPROCS switches those on; tests that set it to 0 leave the
        // stored process 2 unread.
        frame::AnswerRecord k(reserves::pit_design_answers());
        k.set_pointer(1);
        k.set_int("NMINS", 2);
        k.set_int("NCUTS", 3);
        const float cuts[] = {0.5f, 1.0f, 2.0f};
        for (int j = 1; j <= 3; ++j) k.set_real("CUTOFF", cuts[j - 1], j);
        k.set_int("IPROCS", 1);
        k.set_int("NUMPROC", 2);
        k.set_int("NMINS_PROC", 1, 1);
        k.set_int("NCUTS_PROC", 2, 1);
        k.set_real("CUTOFF_PROC", 0.8f, 1, 1);
        k.set_real("CUTOFF_PROC", 1.6f, 1, 2);
        k.set_int("NRCKS", nrocks);
        for (int r = 1; r <= nrocks; ++r) k.set_int("IRPT", 10 * r, r);
        return k;
    }

    // Two categories: ORE (counts as ore) and LOWGRADE, both of grade item 1.
    frame::AnswerRecord answers(int files = 2, int levinc = 1) {
        frame::AnswerRecord r(stgtab::stgtab_answers());
        r.set_pointer(1);
        r.set_text("ANSNAME", "Phases 1 and 2");
        r.set_text("IRUN", "Category reserves of two phases");
        r.set_int("NCAT", 2);
        r.set_text("CATNAME", "ORE", 1);
        r.set_text("CATNAME", "LOWGRADE", 2);
        r.set_int("LEVINC", levinc);
        // Category 1 counts as ore in the waste ratio, LOWGRADE does not and so adds to the waste
        // side: on level 1 the ratio is (160 - 35) / 35.
        r.set_int("INCW2O", 1, 1);
        r.set_int("LAB2RPT", 1, 1);
        r.set_int("LAB2RPT", 1, 2);
        // Process 1: rock 1 classes 0 2 1, rock 2 classes 2 1 1;
        // process 2: rock 1 classes 2 1, rock 2 classes 0 1.
        const int m1[2][3] = {{0, 2, 1}, {2, 1, 1}}, m2[2][2] = {{2, 1}, {0, 1}};
        // The numbers are process, rock, class, category; category 0 is waste. Class k runs from
        // cut-off k up to the next one.
        for (int i = 1; i <= 2; ++i) {
            for (int k = 1; k <= 3; ++k) stgtab::set_category(r, 1, i, k, m1[i - 1][k - 1]);
            for (int k = 1; k <= 2; ++k) stgtab::set_category(r, 2, i, k, m2[i - 1][k - 1]);
        }
        r.set_int("NKVRFL", files);
        r.set_text("KVRFLNAM", "PHASE1.TON", 1);
        r.set_text("KVRFLNAM", "phases\\PHASE2.TON", 2);
        return r;
    }

    // Cumulative classes c1..c3 and all material (class 4) of a process's
    // tonnage and grade-1 content.
    static void classes(support::TonFileBuilder::Rock& r, int p, const double (&t)[4], const double (&g)[4]) {
        // Tonnage goes in as value 1 and content, which is tonnage times grade, as value 2. Being
        // cumulative, a class is the difference to the next: 80, 50, 20 of 100 make 30, 30, 20 and
        // 20 below the first cut-off. A process with two cut-offs keeps a 0 in the third place.
        for (int k = 1; k <= 4; ++k) r.set(p, 1, k, t[k - 1]).set(p, 2, k, g[k - 1]);
    }

    void two_phases() {
        // Level 1 gets its 35 of ORE from three places: 20 from process 1 and 10 from process 2 of
        // rock 1 here, and 5 from rock 2 in the second file.
        support::TonFileBuilder a(kCounts);
        auto& a11 = a.rock(1, 1, 10);
        classes(a11, 1, {80, 50, 20, 100}, {120, 90, 50, 130});
        classes(a11, 2, {30, 10, 0, 40}, {45, 20, 0, 50});
        classes(a.rock(2, 2, 20), 1, {200, 100, 60, 300}, {400, 260, 180, 500});
        a.write("PHASE1.TON");
        support::TonFileBuilder b(kCounts);
        classes(b.rock(1, 2, 20), 1, {10, 5, 0, 20}, {20, 12, 0, 30});
        // Both blocks filled with 1000 must be passed over; one of them in the sums would throw
        // the totals far off.
        b.rock(2, 3, 30).fill(1000);  // rock index outside the rock list
        classes(b.rock(4, 1, 10), 2, {60, 20, 0, 100}, {90, 40, 0, 110});
        b.rock(7, 1, 10).fill(1000);  // level above the model
        fs::create_directory("phases");
        b.write("phases/PHASE2.TON");
    }

    // Writes both answer files anew on each call, so nothing a batch run stored in STGTAB.ANS
    // carries over to the next.
    int run(const frame::AnswerRecord& kvr, const frame::AnswerRecord& rec,
            std::vector<std::string> args = {"FL=STGTAB.FLG"}) {
        support::write_answer_set("KVR.ANS", {kvr});
        support::write_answer_set("STGTAB.ANS", {rec});
        return support::run_main("stgtab", args, stgtab::STGTAB);
    }
    bool flagged() const { return fs::exists("STGTAB.FLG"); }

    // A level-table row as the report writes it.
    static std::string row(float elev, std::initializer_list<double> v) {
        // Values go through float and the report's own format, so rounding falls as in the report.
        // The columns are elevation, tons and grade of each category, waste, total and the ratio
        // of the rest to ore.
        std::vector<fortio::Value> vals{elev};
        for (double x : v) vals.emplace_back(static_cast<float>(x));
        return fortio::Format("(1X,F8.0,2(F10.0,F7.3),2F12.0,F6.1)").write(vals)[0];
    }
    // The format starts with a slash and so gives an empty record first; back() takes the line
    // with the figures.
    static std::string total(std::initializer_list<double> v) {
        std::vector<fortio::Value> vals;
        for (double x : v) vals.emplace_back(static_cast<float>(x));
        return fortio::Format("(/,1X,'  TOTAL ',2(F10.0,F7.3),2F12.0,F6.1)").write(vals).back();
    }

    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

TEST_F(StgtabTest, TwoPhasesByLevelAndByThreeLevelsMatchHandTotals) {
    two_phases();
    // By hand, classes converted (process 2 below its first cut-off is waste):
    //   level 1: ORE 35 (content 82), LOWGRADE 55 (73), waste 70, total 160
    //   level 2: ORE 100 (260), LOWGRADE 100 (140), waste 100, total 300
    //   level 4: ORE 20 (40), LOWGRADE 40 (50), waste 40, total 100
    ASSERT_EQ(run(pit_design(), answers(2, 1)), 0) << testing::PrintToString(boxes_.errors());
    EXPECT_TRUE(boxes_.errors().empty());
    EXPECT_NE(slurp("STGTAB.FLG").find("STGTAB.PRN"), std::string::npos);
    support::expect_golden("STGTAB.PRN", "stgtab", "levinc1_STGTAB.PRN");
    std::string rep = slurp("STGTAB.PRN");
    // Grades are content over tons, as 82 / 35 for ORE on level 1, and each ratio is what is not
    // ORE over ORE: (100 - 20) / 20 = 4.0 on level 4. The total sums the three levels, 35 + 100 +
    // 20 = 155.
    for (const std::string& line :
         {row(130, {20, 2.0, 40, 1.25, 40, 100, 4.0}), row(110, {100, 2.6, 100, 1.4, 100, 300, 2.0}),
          row(100, {35, 82.0 / 35, 55, 73.0 / 55, 70, 160, 125.0 / 35}),
          total({155, 382.0 / 155, 195, 263.0 / 195, 210, 560, 405.0 / 155})})
        EXPECT_NE(rep.find(line + "\r\n"), std::string::npos) << line;
    EXPECT_EQ(rep.find("\r\n" + row(120, {0, 0, 0, 0, 0, 0, 99.9})), std::string::npos) << "level 3 has no tonnage";
    // Cumulative from the top down: the last row is the total.
    EXPECT_NE(rep.find(row(100, {155, 382.0 / 155, 195, 263.0 / 195, 210, 560, 405.0 / 155}) + "\r\n"),
              std::string::npos);

    fs::remove("STGTAB.FLG");
    ASSERT_EQ(run(pit_design(), answers(2, 3)), 0);
    EXPECT_TRUE(flagged());
    support::expect_golden("STGTAB.PRN", "stgtab", "levinc3_STGTAB.PRN");
    rep = slurp("STGTAB.PRN");
    // Groups are counted from the bottom: levels 1 to 3 form one, printed at the elevation of its
    // lowest level with 35 + 100 = 135 of ORE, and level 4 is left alone at 130.
    for (const std::string& line : {row(130, {20, 2.0, 40, 1.25, 40, 100, 4.0}),
                                    row(100, {135, 342.0 / 135, 155, 213.0 / 155, 170, 460, 325.0 / 135}),
                                    total({155, 382.0 / 155, 195, 263.0 / 195, 210, 560, 405.0 / 155})})
        EXPECT_NE(rep.find(line + "\r\n"), std::string::npos) << line;
}

TEST_F(StgtabTest, AbortChecksOnlyWhereGroupsSumSeveralLevelsOrFiles) {
    two_phases();
    // One look at the event queue per level of a group that sums more than
    // one file or level: a Cancel press after checks - 1 looks aborts at the
    // last, one after `checks` looks comes too late.
    struct Case {
        int files, levinc, checks;
    } cases[] = {{2, 1, 4}, {1, 3, 4}, {1, 1, 0}};
    // In each of the first two cases four levels are looked at, the lone level 4 of the group of
    // three included; with one file and one level per group nothing looks, so the press has no
    // effect.
    for (const Case& k : cases)
        for (int late : {0, 1}) {
            SCOPED_TRACE(testing::Message() << k.files << " files, LEVINC " << k.levinc << ", late " << late);
            boxes_.clear();
            // A run that goes through never asks, so its queued Yes would otherwise wait for the
            // next case.
            boxes_.script().clear();
            // The second argument is the number of looks before the press turns up: 3 of 4 still
            // hits the last look, 4 is past it. max() keeps the case without checks from asking
            // for -1.
            boxes_.script().press(2, std::max(k.checks - 1 + late, 0));
            boxes_.script().answer(6);  // Yes to "Abort Run?"
            fs::remove("STGTAB.FLG");
            // The abort falls in the summing, ahead of the report, so after it there must be no
            // report; an older one left lying would spoil that check.
            fs::remove("STGTAB.PRN");
            const bool aborts = k.checks > 0 && !late;
            EXPECT_EQ(run(pit_design(), answers(k.files, k.levinc)), aborts ? 1 : 0);
            EXPECT_EQ(boxes_.script().contains("Abort Run?"), aborts);
            EXPECT_EQ(flagged(), !aborts);
            EXPECT_EQ(fs::exists("STGTAB.PRN"), !aborts);
            // Takes out a Cancel that no look has met, so that it cannot turn up in the next case.
            while (platform::kit().peek_event()) {
            }
        }
}

TEST_F(StgtabTest, AnswersOfTheCurrentRecord) {
    two_phases();
    frame::AnswerRecord stale = answers(2, 1);
    // A category count of 0 is refused, so the run can end with 0 only by taking record 3, the
    // current one.
    stale.set_int("NCAT", 0);
    support::write_answer_set("KVR.ANS", {pit_design()});
    frame::AnswerRecord current = answers(2, 3);
    current.set_pointer(7);  // not looked at outside record 1
    // The last argument makes record 3 the current one. run() cannot be used here, as it writes a
    // file of a single record.
    support::write_answer_set("STGTAB.ANS", {stale, stale, current}, 3);
    ASSERT_EQ(support::run_main("stgtab", {"FL=STGTAB.FLG"}, stgtab::STGTAB), 0)
        << testing::PrintToString(boxes_.errors());
    support::expect_golden("STGTAB.PRN", "stgtab", "levinc3_STGTAB.PRN");
}

TEST_F(StgtabTest, LevelTablesStartNewPages) {
    // 120 levels with tonnage: 51 rows on the first page of the level table
    // and 48 on each further one; 48 on every page of the cumulative table.
    folder_.reset();
    // The old folder is gone before the new one is built; assigning alone would build the new one
    // first and then remove the old.
    folder_ = std::make_unique<support::ProjectFolder>(support::grid_project(4, 4, 120, 20, 20, 10));
    support::TonFileBuilder b(kCounts);
    // Material in class 4 alone, below the cut-offs, is waste, yet makes the level one with
    // tonnage and so gives it a row.
    for (int l = 1; l <= 120; ++l) b.rock(l, 1, 10).set(1, 1, 4, 5.0);
    b.write("PHASE1.TON");
    ASSERT_EQ(run(pit_design(), answers(1, 1)), 0) << testing::PrintToString(boxes_.errors());
    const auto lines = support::read_lines("STGTAB.PRN");
    const auto cum = std::find(lines.begin(), lines.end(), "                               CUMULATIVE SUMMARY");
    ASSERT_NE(cum, lines.end());
    const std::string level_title = "                          LEVEL BY LEVEL SUMMARY";
    // 120 rows split into 51 + 48 + 21, and in the cumulative table into 48 + 48 + 24: three
    // headings each.
    EXPECT_EQ(std::count(lines.begin(), cum, level_title), 3);
    EXPECT_EQ(std::count(cum, lines.end(), *cum), 3);
    // The first page of the level table ends with level 70 (elevation 690).
    const auto first = std::find(lines.begin(), lines.end(), level_title);
    const auto page = std::find_if(first, lines.end(), [](const std::string& l) { return l.starts_with('\f'); });
    ASSERT_NE(page, lines.end());
    EXPECT_EQ((page - 1)->substr(0, 9), "     690.");
}

TEST_F(StgtabTest, HeaderOnlyFilesGiveAZeroTotalAndNoCumulativeRows) {
    support::TonFileBuilder(kCounts).write("PHASE1.TON");
    fs::create_directory("phases");
    support::TonFileBuilder(kCounts).write("phases/PHASE2.TON");
    ASSERT_EQ(run(pit_design(), answers(2, 1)), 0);
    const auto lines = support::read_lines("STGTAB.PRN");
    const auto level = std::find(lines.begin(), lines.end(), "                          LEVEL BY LEVEL SUMMARY");
    const auto cum = std::find(lines.begin(), lines.end(), "                               CUMULATIVE SUMMARY");
    ASSERT_NE(level, lines.end());
    ASSERT_NE(cum, lines.end());
    const std::string zero = total({0, 0, 0, 0, 0, 0, 99.9});
    EXPECT_EQ(zero, "   TOTAL         0.  0.000        0.  0.000          0.          0.  99.9");
    EXPECT_NE(std::find(level, cum, zero), cum);
    // After the cumulative heading only its column heading and empty lines.
    EXPECT_EQ(std::count_if(cum, lines.end(), [](const std::string& l) { return !l.empty(); }), 2);
}

TEST_F(StgtabTest, WasteToOreRatio) {
    // One process, one cut-off, one rock: ORE above the cut-off, the rest waste.
    struct Case {
        double ore, all;
        int incw2o;
        const char* ratio;
    };
    // (35000 - 10000) / 10000 is 2.5; (500 - 1) / 1 is 499 and stops at 99.9; in the third case no
    // category counts as ore, and 99.9 stands for the missing ratio as well.
    const Case cases[] = {{10000, 35000, 1, "  2.5"}, {1, 500, 1, " 99.9"}, {10000, 35000, 0, " 99.9"}};
    // The order is processes, grade items, cut-offs, volume flag, rocks; they must equal what the
    // answers below give or the file is refused.
    const ReserveCounts one{1, 1, 1, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        support::TonFileBuilder b(one);
        b.rock(2, 1, 10).set(1, 1, 1, c.ore).set(1, 1, 2, c.all);
        b.write("PHASE1.TON");
        frame::AnswerRecord k = pit_design(1);
        k.set_int("IPROCS", 0);  // process 2 as stored is not in use
        k.set_int("NMINS", 1);
        k.set_int("NCUTS", 1);
        frame::AnswerRecord a = answers(1, 1);
        a.set_int("INCW2O", c.incw2o, 1);
        stgtab::set_category(a, 1, 1, 1, 1);
        ASSERT_EQ(run(k, a), 0) << testing::PrintToString(boxes_.errors());
        const std::string rep = slurp("STGTAB.PRN");
        // The ratio takes the last six characters of the row; they are cut off and replaced by the
        // text of the case, so the 0 passed for it does not matter.
        const std::string line = row(110, {c.ore, 0, 0, 0, c.all - c.ore, c.all, 0});
        EXPECT_NE(rep.find(line.substr(0, line.size() - 6) + " " + c.ratio + "\r\n"), std::string::npos);
    }
}

TEST_F(StgtabTest, FiftyThreeRocksAndTwelveCutoffs) {
    frame::AnswerRecord k = pit_design(53);
    k.set_int("IPROCS", 0);
    k.set_int("NCUTS", 12);
    for (int j = 1; j <= 12; ++j) k.set_real("CUTOFF", 0.25f * static_cast<float>(j), j);
    // Two grade items and twelve cut-offs match NMINS and NCUTS of the record above; the file
    // holds just its header, since the matrix and the cut-off list come from the answers.
    support::TonFileBuilder({1, 2, 12, 0, 53}).write("PHASE1.TON");
    ASSERT_EQ(run(k, answers(1, 1)), 0) << testing::PrintToString(boxes_.errors());
    const std::string rep = slurp("STGTAB.PRN");
    EXPECT_EQ(count_of(rep, "CATEGORY MATRIX FOR PROCESS #1"), 2);
    EXPECT_EQ(count_of(rep, "CATEGORY MATRIX FOR PROCESS #2"), 0);
    // The heading comes again right before the 53rd rock (code 530).
    const auto second = rep.rfind("CATEGORY MATRIX FOR PROCESS #1");
    // A page of the matrix takes 52 rocks, so code 520 stands before the second heading and 530
    // after it.
    EXPECT_GT(rep.find("    530   0  0"), second);
    EXPECT_LT(rep.find("    520   0  0"), second);
    EXPECT_NE(rep.find("\r\n  0.2500  0.5000  0.7500  1.0000  1.2500  1.5000  1.7500  2.0000  2.2500  2.5000\r\n"
                       "  2.7500  3.0000\r\n"),
              std::string::npos);
}

TEST_F(StgtabTest, TonFilesOfOtherCountsAreRefused) {
    two_phases();
    // Another marker is accepted.
    {
        // Opened for reading as well as writing, because output alone would empty the file; the
        // four bytes then replace the first four in place.
        std::fstream f("PHASE1.TON", std::ios::in | std::ios::out | std::ios::binary);
        const char m[4] = {1, 0, 0, 0};
        f.write(m, 4);
    }
    ASSERT_EQ(run(pit_design(), answers(2, 1)), 0);
    fs::remove("STGTAB.FLG");
    // A report with known text: the refusal has to come before the report is opened, and then the
    // text is still there.
    std::ofstream("STGTAB.PRN") << "earlier\r\n";
    // Each layout differs from kCounts in one number: volume flag, processes, cut-offs, rocks.
    for (const ReserveCounts& other : {ReserveCounts{2, 2, 3, 1, 2}, ReserveCounts{1, 2, 3, 0, 2},
                                       ReserveCounts{2, 2, 2, 0, 2}, ReserveCounts{2, 2, 3, 0, 3}}) {
        boxes_.clear();
        support::TonFileBuilder(kCounts).write("phases/PHASE2.TON", other);
        EXPECT_NE(run(pit_design(), answers(2, 1)), 0);
        EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{"ERROR: KVR ton file not compatible with current\r"
                                                             " settings (NMINS,NCUTS,NRCKS):\rphases\\PHASE2.TON"}));
        EXPECT_FALSE(flagged());
        EXPECT_EQ(slurp("STGTAB.PRN"), "earlier\r\n");
    }
}

TEST_F(StgtabTest, TonFilesOfBrokenLengthAreRefused) {
    two_phases();
    std::ofstream("STGTAB.PRN") << "earlier\r\n";
    const auto recl = static_cast<std::uintmax_t>(reserves::ton_record_length(kCounts));
    const std::uintmax_t whole = fs::file_size("phases/PHASE2.TON");
    ASSERT_EQ(whole % recl, 0u);
    // Cut in the middle of the last record, or grown by part of one.
    for (const std::uintmax_t size : {whole - recl / 2, whole + 7}) {
        SCOPED_TRACE(size);
        boxes_.clear();
        // Writes the files anew, as the round before left the second one cut short;
        // create_directory accepts the folder that is already there.
        two_phases();
        fs::resize_file("phases/PHASE2.TON", size);
        EXPECT_EQ(run(pit_design(), answers(2, 1)), 1);
        EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{"ERROR: Ton file phases\\PHASE2.TON is " +
                                                             std::to_string(size) + " bytes long, not whole records of " +
                                                             std::to_string(recl) + " bytes"}));
        EXPECT_FALSE(flagged());
        EXPECT_EQ(slurp("STGTAB.PRN"), "earlier\r\n");
    }
}

TEST_F(StgtabTest, RecordsTooShortForTheHeaderAreRefused) {
    // One process, no grade item, no cut-off, no volume: 20-byte records,
    // four bytes short of the header. TONOUT refuses the layout in the same words.
    frame::AnswerRecord k = pit_design(2);
    k.set_int("IPROCS", 0);
    k.set_int("NMINS", 0);
    k.set_int("NCUTS", 0);
    // 40 bytes are two whole records of 20, so the length test is passed and it is the header that
    // does not fit.
    std::ofstream("PHASE1.TON", std::ios::binary) << std::string(40, '\0');
    std::ofstream("STGTAB.PRN") << "earlier\r\n";
    EXPECT_EQ(run(k, answers(1, 1)), 1);
    EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{"ERROR: Ton file PHASE1.TON: records of 20 bytes (NUMPROC 1,"
                                                         " NMINSMAX 0, NCUTSMAX 0, VARDENS 0) cannot hold the 24-byte"
                                                         " header"}));
    EXPECT_FALSE(flagged());
    EXPECT_EQ(slurp("STGTAB.PRN"), "earlier\r\n");
}

TEST_F(StgtabTest, AnswersTheSumsCannotUseAreRefused) {
    two_phases();
    struct Case {
        const char* field;
        int value, i;
        const char* message;
    };
    const Case cases[] = {
        {"LEVINC", 0, 1, "ERROR: Levels per group (LEVINC) in STGTAB.ANS is 0; it must be at least 1"},
        {"NCAT", 6, 1, "ERROR: Number of categories (NCAT) in STGTAB.ANS is 6; it must be 1 to 5"},
        {"NCAT", 0, 1, "ERROR: Number of categories (NCAT) in STGTAB.ANS is 0; it must be 1 to 5"},
        {"NKVRFL", 11, 1, "ERROR: Number of ton files (NKVRFL) in STGTAB.ANS is 11; it must be 1 to 10"},
        // Process 2 has one grade item and maps classes to both categories.
        {"LAB2RPT", 2, 2, "ERROR: LAB2RPT(2) = 2 in STGTAB.ANS is not a grade item of process 2"},
        {"LAB2RPT", 0, 1, "ERROR: LAB2RPT(1) = 0 in STGTAB.ANS is not a grade item of process 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        boxes_.clear();
        // One field is changed in a valid record. LAB2RPT is indexed by category: item 2 for
        // category 2 suits process 1, which has two items, but not process 2, which has one.
        frame::AnswerRecord a = answers(2, 1);
        a.set_int(c.field, c.value, c.i);
        EXPECT_NE(run(pit_design(), a), 0);
        EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{c.message}));
        EXPECT_FALSE(flagged());
        EXPECT_FALSE(fs::exists("STGTAB.PRN"));
    }
    boxes_.clear();
    fs::remove("KVR.ANS");
    support::write_answer_set("STGTAB.ANS", {answers()});
    // run() is passed by, since it would write KVR.ANS back.
    EXPECT_NE(support::run_main("stgtab", {"FL=STGTAB.FLG"}, stgtab::STGTAB), 0);
    EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{"ERROR: Answerfile KVR.ANS not found"}));
    boxes_.clear();
    support::write_answer_set("KVR.ANS", {pit_design()});
    fs::remove("STGTAB.ANS");
    EXPECT_NE(support::run_main("stgtab", {"FL=STGTAB.FLG"}, stgtab::STGTAB), 0);
    EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{"ERROR: Could not open/read STGTAB.ANS"}));
    EXPECT_FALSE(flagged());
}

TEST_F(StgtabTest, BatchNames) {
    two_phases();
    auto with_template = [&](const std::string& lines) {
        std::ofstream("T.TPL") << lines;
        // Without this a text looked for in the log could be that of an earlier call.
        fs::remove("run.log");
        return run(pit_design(), answers(2, 1), {"TF=T.TPL", "BO=run.log", "FL=STGTAB.FLG"});
    };
    // Reads the answer file after the run, because overrides are written back into it: the
    // accepted 3 is there even though the run then failed.
    auto nkvrfl = [] { return support::read_answer_record("STGTAB.ANS", stgtab::stgtab_answers(), 1).get_int("NKVRFL"); };

    // 2.6 is taken as 3: the third name is blank, so no third file opens.
    EXPECT_NE(with_template("NKVRFL = 2.6\n"), 0);
    EXPECT_EQ(nkvrfl(), 3);
    EXPECT_EQ(logged(slurp("run.log"), " NKVRFL set to"), "3");

    // 11 is outside 1 to 10, so the value that run() stored, 2, stays in place and the run stops
    // before any report.
    EXPECT_NE(with_template("NKVRFL = 11\n"), 0);
    EXPECT_EQ(nkvrfl(), 2);
    const std::string log = slurp("run.log");
    EXPECT_EQ(logged(log, " Entered as"), "11");
    for (const char* text : {" Bounds error for NKVRFL", " Minimum Value = 1              ",
                             " Maximum Value = 10             ", "Batch Override Found one or more Errors"})
        EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
    EXPECT_FALSE(fs::exists("STGTAB.PRN"));

    EXPECT_NE(with_template("IRUN = 7\n"), 0);
    EXPECT_NE(slurp("run.log").find(" Illegal type (number) for input variable IRUN"), std::string::npos);

    // LEVINC is a field of the record but not a name the template knows: that gives a warning, not
    // an error.
    ASSERT_EQ(with_template("IRUN = \"From the template\"\nKVRFLNAM(2) = \"phases/PHASE2.TON\"\nLEVINC = 2\n"), 0)
        << slurp("run.log");
    const std::string l2 = slurp("run.log");
    EXPECT_NE(l2.find(" WARNING: Unknown Variable name = LEVINC"), std::string::npos) << l2;
    EXPECT_NE(l2.find("Batch Override Successful"), std::string::npos);
    EXPECT_NE(slurp("STGTAB.PRN").find(" Run Title: From the template"), std::string::npos);
    EXPECT_TRUE(flagged());
}

}  // namespace
