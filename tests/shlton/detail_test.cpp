// The detailed and the summary reserve statements.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "frame/report.hpp"
#include "programs/shlton/resrpt.hpp"
#include "statements_fixture.hpp"
#include "support/golden.hpp"

using shltontest::StatementsFixture;

namespace {


// Two processes: process 1 with one item and cut-offs 0.5, 1, 2; process 2
// ("Heap leach") with two items and five cut-offs.
void two_processes(StatementsFixture& fx) {
    fx.kvr.set_int("IPROCS", 1);
    fx.kvr.set_int("NUMPROC", 2);
    fx.kvr.set_int("NMINS_PROC", 2, 1);
    fx.kvr.set_int("IGRD_PROC", 2, 1, 1);
    fx.kvr.set_int("IGRD_PROC", 3, 1, 2);
    fx.kvr.set_int("IDP_PROC", 1, 1, 1);
    fx.kvr.set_int("NDEC_PROC", 2, 1, 1);
    fx.kvr.set_int("NDEC_PROC", 3, 1, 2);
    fx.kvr.set_int("NCUTS_PROC", 5, 1);
    for (int j = 1; j <= 5; ++j) fx.kvr.set_real("CUTOFF_PROC", 0.2f * static_cast<float>(j), 1, j);
    fx.kvr.set_int("IORECUT_PROC", 3, 1);
    fx.kvr.set_int("ILOWCUT_PROC", 1, 1);
}

// Lines of a statement split at its page lines.
std::vector<std::vector<std::string>> pages(const std::string& file) {
    std::vector<std::vector<std::string>> out(1);
    for (const std::string& l : support::read_lines(file)) {
        if (!l.empty() && l[0] == '\f') out.emplace_back();
        out.back().push_back(l);
    }
    return out;
}

int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const auto& l : lines) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

}  // namespace

TEST(DetailedStatement, TwoProcessesGolden) {
    StatementsFixture fx;
    two_processes(fx);
    fx.run.status = 2;
    fx.run.title = "North wall limit";
    fx.build();
    // Level 5: rock 1 (code 3) reaches class 2 in process 1 and class 5 in process 2.
    fx.levels->material(5, 1, 1, 2, 100.0, {1.2}, 0);
    fx.levels->material(5, 2, 1, 5, 60.0, {1.05, 0.3}, 0);
    // Level 3: rock 2 (code 7) below every cut-off of process 1, class 4 of process 2.
    fx.levels->material(3, 1, 2, 0, 40.0, {0.3}, 0);
    fx.levels->material(3, 2, 2, 4, 20.0, {0.85, 0.125}, 0);
    fx.levels->material(3, 1, 1, 1, 0.5, {0.6}, 0);
    auto& f = fx.formatter();
    f.detailed_pass();
    f.summary_statement();
    f.finish();
    support::expect_golden("KVRDET.PRN", "shlton", "two_processes_KVRDET.PRN");
    support::expect_golden("KVRSUM.PRN", "shlton", "two_processes_KVRSUM.PRN");

    // Classes 5 and 4 print the code and process 2's block only.
    const auto lines = support::read_lines("KVRDET.PRN");
    int found = 0;
    for (const auto& l : lines)
        if (l.rfind("    3", 0) == 0 && l.size() > 56 && l.find_first_not_of(' ', 5) >= 47) ++found;  // process 1's block 6..47 blank
    EXPECT_EQ(found, 4);  // on both levels
}

TEST(DetailedStatement, ContinuationPagesCountRockRowsOnly) {
    StatementsFixture fx;
    fx.kvr.set_bool("ITHOU", true);
    fx.kvr.set_int("NCUTS", 1);
    fx.kvr.set_int("IORECUT", 1);
    fx.kvr.set_int("ILOWCUT", 1);
    fx.kvr.set_int("NRCKS", 45);
    for (int r = 1; r <= 45; ++r) {
        fx.kvr.set_int("IRPT", 100 + r, r);
        fx.kvr.set_real("DENS", 2.0f, r);
    }
    fx.build();
    for (int r = 1; r <= 45; ++r) fx.levels->material(2, 1, r, 1, 10.0 + r, {1.0});
    auto& f = fx.formatter();
    f.detailed_pass();
    f.finish();
    const auto pg = pages("KVRDET.PRN");
    ASSERT_EQ(pg.size(), 3u);  // the report head, the level's first page, its continuation
    // Rock rows: " 1nn" codes with a cut-off; the first page holds rocks 101..137.
    EXPECT_EQ(count_prefix(pg[1], "  1") - count_prefix(pg[1], "  1") + [&] {
        int n = 0;
        for (const auto& l : pg[1]) n += (l.size() > 16 && l.substr(0, 5) >= "  101" && l.substr(0, 5) <= "  145" &&
                                           l.find("TOTAL") == std::string::npos) ? 1 : 0;
        return n;
    }(), 37);
    EXPECT_NE(pg[2][9].find("(Continued)"), std::string::npos);
    EXPECT_NE(pg[2][13].find("ALL VOLUMES AND TONNAGES ARE IN THOUSANDS"), std::string::npos);
    bool first_row_is_138 = false;
    for (const auto& l : pg[2])
        if (l.rfind("  1", 0) == 0 && l.find("TOTAL") == std::string::npos) {
            first_row_is_138 = l.substr(0, 5) == "  138";
            break;
        }
    EXPECT_TRUE(first_row_is_138);
}

TEST(DetailedStatement, NoCutoffsSmallLevelsAndNoDetailFile) {
    {
        // NCUTSMAX 0: a rock shows its blank line and total row only.
        StatementsFixture fx;
        fx.kvr.set_int("NCUTS", 0);
        fx.kvr.set_int("IORECUT", 1);
        fx.kvr.set_int("ILOWCUT", 1);
        fx.build();
        fx.levels->material(2, 1, 1, 0, 50.0, {0.7});
        fx.levels->material(4, 1, 2, 0, 0.0001f, {0.7});  // exactly the 4-byte 0.0001: printed
        fx.levels->material(6, 1, 2, 0, 0.00009, {0.7});  // below it: no page
        auto& f = fx.formatter();
        f.detailed_pass();
        f.finish();
        const auto pg = pages("KVRDET.PRN");
        ASSERT_EQ(pg.size(), 3u);
        EXPECT_NE(pg[1][9].find("LEVEL NUMBER    4"), std::string::npos);
        EXPECT_NE(pg[2][9].find("LEVEL NUMBER    2"), std::string::npos);
        const auto& last = pg[2];
        const std::size_t n = last.size();
        EXPECT_EQ(last[n - 4], "");
        EXPECT_EQ(last[n - 3].substr(0, 16), "    3      TOTAL");
        EXPECT_EQ(last[n - 2], "");
        EXPECT_EQ(last[n - 1].substr(0, 16), "  ALL      TOTAL");
    }
    {
        StatementsFixture fx;
        fx.kvr.set_bool("NODETFILE", true);
        fx.build();
        std::ofstream("KVRDET.PRN") << "earlier run\r\n";
        fx.levels->material(2, 1, 1, 1, 50.0, {0.7});
        auto& f = fx.formatter();
        f.detailed_pass();
        f.finish();
        EXPECT_FALSE(f.detail_file());
        EXPECT_EQ(support::read_lines("KVRDET.PRN"), (std::vector<std::string>{"earlier run"}));
    }
}

TEST(SummaryStatement, StripRatios) {
    EXPECT_EQ(shlton::strip_ratio(10.0, 0.0), 99.99f);
    EXPECT_EQ(shlton::strip_ratio(10.0, 10.0), 0.0f);
    EXPECT_EQ(shlton::strip_ratio(20.0, 10.0), 1.0f);  // 10 ore, 5 low grade, 5 waste
    EXPECT_EQ(shlton::strip_ratio(151.0, 1.0), 99.99f);
    EXPECT_EQ(shlton::strip_ratio(5.0, -1.0), 99.99f);

    StatementsFixture fx;
    fx.build();
    fx.levels->material(4, 1, 1, 2, 10.0, {1.5});  // ore (class 2 and up)
    fx.levels->material(4, 1, 1, 1, 5.0, {0.7});   // low grade
    fx.levels->material(4, 1, 1, 0, 5.0, {0.1});   // waste
    auto& f = fx.formatter();
    f.summary_statement();
    f.finish();
    const auto lines = support::read_lines("KVRSUM.PRN");
    std::string row;
    for (const auto& l : lines)
        if (l.rfind("  1015.0", 0) == 0) row = l;
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row.substr(row.size() - 6), "  1.00");
    EXPECT_EQ(f.highest_printed(), 4);
    EXPECT_EQ(f.lowest_printed(), 4);
    EXPECT_EQ(f.level_sums(4).TT, 20.0);
    EXPECT_EQ(f.level_sums(4).ore[0].tonnage, 10.0);
    EXPECT_EQ(f.level_sums(4).low[0].tonnage, 5.0);
}

TEST(SummaryStatement, RowsPerPage) {
    for (bool thou : {false, true}) {
        SCOPED_TRACE(thou);
        StatementsFixture fx(80);
        fx.kvr.set_bool("ITHOU", thou);
        fx.build();
        for (int level = 1; level <= 80; ++level) fx.levels->material(level, 1, 1, 2, 10.0, {1.5});
        auto& f = fx.formatter();
        f.summary_statement();
        f.finish();
        const auto pg = pages("KVRSUM.PRN");
        ASSERT_EQ(pg.size(), 4u);  // head, then 80 rows over three pages
        const int per = thou ? 37 : 38;
        for (std::size_t k = 1; k < pg.size(); ++k) {
            int rows = 0;
            for (const auto& l : pg[k]) rows += (l.size() > 8 && l[6] == '.' && l.substr(0, 2) == "  ") ? 1 : 0;
            EXPECT_EQ(rows, k < 3 ? per : 80 - 2 * per) << "page " << k;
        }
        EXPECT_NE(pg[2][9].find("(Continued)"), std::string::npos);
    }
}

TEST(SummaryStatement, FoundRockWithoutPrintedLevelsAndNoHeadings) {
    StatementsFixture fx;
    fx.build();
    std::ofstream(frame::kNoPrintHeadFile) << "";
    // Rock 2: 0.00015 in one process is found, but the level's total stays below 0.0001.
    fx.kvr.set_int("IPROCS", 0);
    fx.levels->set(3, 1, 1, 4, 2, 0.00015);
    fx.levels->set(3, 1, 1, 1, 1, 0.0);
    fx.levels->material(5, 1, 1, 2, 10.0, {1.5});
    fx.levels->set(3, 1, 1, 4, 2, 0.00005);
    fx.levels->set(2, 1, 1, 4, 2, 0.00015);
    fx.levels->set(2, 1, 1, 2, 2, 0.0);
    auto& f = fx.formatter();
    EXPECT_TRUE(f.rock_found(2));
    f.summary_statement();
    f.finish();
    const auto lines = support::read_lines("KVRSUM.PRN");
    for (const auto& l : lines) EXPECT_EQ(l.find('\f'), std::string::npos);
    int sections = count_prefix(lines, " PROJECT TITLE :");
    EXPECT_EQ(sections, 3);  // the report head's and one per rock
    // Rock 7's section: the level of 0.00015 prints (above 0.0001), its TOTAL row follows.
    EXPECT_EQ(lines.back().substr(0, 8), "   TOTAL");
}
