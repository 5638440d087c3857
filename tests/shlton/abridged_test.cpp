// The abridged statement, the CSV files and the formatter call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "programs/shlton/resrpt.hpp"
#include "statements_fixture.hpp"
#include "support/golden.hpp"

using shltontest::StatementsFixture;

namespace {


// Counts the commas outside quotes and adds one, so "a,b",3 with its quotes is two fields. An
// empty line counts as one.
int fields(const std::string& csv) {
    int n = 1;
    bool quoted = false;
    for (char c : csv) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) ++n;
    }
    return n;
}

// Two rocks on levels 5 and 3 of a six-level project, CSV files asked for.
void material(StatementsFixture& fx) {
    fx.shl.set_int("DETAILCDL", 1);
    fx.shl.set_text("FILEDETAILCDL", "DETAIL.CSV");
    fx.shl.set_int("BENCHCDL", 1);
    fx.shl.set_text("FILEBENCHCDL", "BENCH.CSV");
    fx.shl.set_text("PREFIX", "PIT3");
    // Status and title are set before build(); the tonnages come after it, because they go into
    // the levels reached through the fixture.
    fx.run.status = 2;
    fx.run.title = fortio::pad("Twenty char polygon.", 64);
    fx.build();
    // Level, process, rock, class, tonnes and grades. Rock 1 is code 3 and rock 2 is code 7. The
    // class goes up with the grade: 0.1 in class 0, 0.6 in 1, 1.2 in 2 and 2.4 in 3.
    fx.levels->material(5, 1, 1, 3, 100.0, {2.4});
    fx.levels->material(5, 1, 2, 1, 50.0, {0.6});
    fx.levels->material(3, 1, 1, 2, 80.0, {1.2});
    fx.levels->material(3, 1, 2, 0, 120.0, {0.1});
}

// Keeps file order, so rows of different levels can be told apart by position. Leading blanks are
// part of the prefix and have to match the column layout.
std::vector<std::string> rows_starting(const std::string& file, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : support::read_lines(file))
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

}  // namespace

TEST(AbridgedStatement, BothOrdersGolden) {
    for (bool nodetail : {false, true}) {
        SCOPED_TRACE(nodetail);
        // A new fixture for each order, so files of the first pass cannot satisfy the checks of
        // the second.
        StatementsFixture fx;
        fx.kvr.set_bool("NODETAIL", nodetail);
        material(fx);
        shlton::RESRPT(fx.pass, fx.levels->store());
        const std::string tag = nodetail ? "nodetail" : "normal";
        support::expect_golden("KVRABR.PRN", "shlton", tag + "_KVRABR.PRN");
        support::expect_golden("BENCH.CSV", "shlton", tag + "_BENCH.CSV");
        EXPECT_FALSE(std::filesystem::exists("SHELRES.TMP"));
        // PREFIX gives second copies of the statements, which must equal the originals byte for
        // byte. With NODETAIL the detailed statement, its copy and the detail CSV are not produced
        // at all.
        EXPECT_EQ(fortio::read_all_text("PIT3.ABR"), fortio::read_all_text("KVRABR.PRN"));
        EXPECT_EQ(fortio::read_all_text("PIT3.SUM"), fortio::read_all_text("KVRSUM.PRN"));
        EXPECT_EQ(std::filesystem::exists("PIT3.DET"), !nodetail);
        EXPECT_EQ(std::filesystem::exists("KVRDET.PRN"), !nodetail);
        EXPECT_EQ(std::filesystem::exists("DETAIL.CSV"), !nodetail);
        const auto bench = support::read_lines("BENCH.CSV");
        ASSERT_EQ(bench.size(), 6u + 6u + 1u);  // title, 2 cut-offs, 3 headings; 6 levels; TOTAL
        EXPECT_EQ(bench.back().substr(0, 7), "\"TOTAL\"");
        const auto poly = rows_starting("KVRABR.PRN", " POLYGON LIMIT FILE TITLE: ");
        ASSERT_EQ(poly.size(), 1u);
        // The title fills 20 of 64 characters. One order prints it flush left with 44 blanks after
        // it, the other flush right with the blanks in front.
        if (nodetail)
            EXPECT_EQ(poly[0].substr(27), std::string(44, ' ') + "Twenty char polygon.");
        else
            EXPECT_EQ(poly[0].substr(27), "Twenty char polygon." + std::string(44, ' '));
    }
}

TEST(AbridgedStatement, DetailedTotalsAgreeWithTheDetailedStatement) {
    StatementsFixture fx;
    material(fx);
    shlton::RESRPT(fx.pass, fx.levels->store());
    // The sums over both levels: every rock total and ALL row of the abridged
    // statement equals the sum of the detailed statement's level rows.
    const auto abr_all = rows_starting("KVRABR.PRN", "  ALL");
    // One row for each of the three cut-offs and then the TOTAL row, which is therefore the last,
    // at index 3.
    ASSERT_EQ(abr_all.size(), 4u);
    // 180 t of rock 3 (0.4 m3/t) and 170 t of rock 7 (0.5 m3/t); CU (240 + 96 + 30 + 12) / 350.
    EXPECT_EQ(abr_all[3], "  ALL      TOTAL       157.       350.     1.08");
    const auto rock3 = rows_starting("KVRABR.PRN", "    3      TOTAL");
    ASSERT_EQ(rock3.size(), 1u);
    // Volume 180 x 0.4 = 72, and grade (100 x 2.4 + 80 x 1.2) / 180 = 336 / 180 = 1.87.
    EXPECT_EQ(rock3[0], "    3      TOTAL        72.       180.     1.87");
    const auto det3 = rows_starting("KVRDET.PRN", "    3      TOTAL");
    // Only the two levels with material have rows here, the upper level 5 first: 100 t and 80 t,
    // together the 180 t of the abridged row.
    ASSERT_EQ(det3.size(), 2u);
    EXPECT_EQ(det3[0], "    3      TOTAL        40.       100.     2.40");
    EXPECT_EQ(det3[1], "    3      TOTAL        32.        80.     1.20");
}

TEST(ReserveCsv, DetailRecordsPerLevel) {
    StatementsFixture fx;
    material(fx);
    shlton::RESRPT(fx.pass, fx.levels->store());
    const auto lines = support::read_lines("DETAIL.CSV");
    // 3 headings, then per level NRCKS x (NCUTSMAX + 1) + NCUTSMAX + 1 = 2 x 4 + 4.
    ASSERT_EQ(lines.size(), 3u + 6u * 12u);
    EXPECT_EQ(lines[0], "\"Phase one reserves\"");
    EXPECT_EQ(lines[1], "\"Bench\",\"Rock\",\"Cutoff\",\"Volume\",\"Tonnage\",\"CU\"");
    EXPECT_EQ(lines[2], "\"Toe\",\"Code\",\"CU\",\"CU_MTR\",\"TONNES\",\"KRIGED\"");
    // Level 6 (top) prints nothing: zero records.
    EXPECT_EQ(lines[3], "1025.,3.00,2.00,0.,0.,0.");
    EXPECT_EQ(lines[6], "1025.,3.00,\"TOTAL\",0.,0.,0.");
    EXPECT_EQ(lines[14], "1025.,\"ALL\",\"TOTAL\",0.,0.,0.");
    // Level 5: rock 3 reaches class 3.
    EXPECT_EQ(lines[15], "1020.,3.00,2.00,40.0,100.,2.40");
    // The title line is a single field and is left out.
    for (std::size_t k = 3; k < lines.size(); ++k) EXPECT_EQ(fields(lines[k]), 6) << lines[k];
}

// Checks that records do not lose fields when several processes with eight grades each make them
// long.
TEST(ReserveCsv, FieldsOfWideRecords) {
    for (int np : {2, 3}) {
        SCOPED_TRACE(np);
        StatementsFixture fx;
        fx.kvr.set_int("IPROCS", 1);
        fx.kvr.set_int("NUMPROC", np);
        fx.kvr.set_int("NMINS", 8);
        for (int m = 1; m <= 8; ++m) fx.kvr.set_int("IGRD", m, m);
        // The first process takes its settings from the plain answers; the further ones use the
        // _PROC arrays, where process 2 has index 1.
        for (int p = 2; p <= np; ++p) {
            fx.kvr.set_int("NMINS_PROC", 8, p - 1);
            fx.kvr.set_int("NCUTS_PROC", 1, p - 1);
            fx.kvr.set_int("IORECUT_PROC", 1, p - 1);
            fx.kvr.set_int("ILOWCUT_PROC", 1, p - 1);
            for (int m = 1; m <= 8; ++m) fx.kvr.set_int("IGRD_PROC", m, p - 1, m);
        }
        fx.shl.set_int("DETAILCDL", 1);
        fx.shl.set_text("FILEDETAILCDL", "DETAIL.CSV");
        fx.build();
        fx.levels->material(2, np, 1, 1, 10.0, {1, 2, 3, 4, 5, 6, 7, 8});
        shlton::RESRPT(fx.pass, fx.levels->store());
        const auto lines = support::read_lines("DETAIL.CSV");
        ASSERT_GT(lines.size(), 3u);
        // Bench and rock, then for each process a cut-off, a volume, a tonnage and eight grades,
        // which makes 11.
        const int want = 2 + np * 11;  // 24 and 35
        for (std::size_t k = 1; k < lines.size(); ++k) ASSERT_EQ(fields(lines[k]), want) << lines[k];
    }
}

TEST(ReserveCsv, NoDetailFileAndNoDetail) {
    {
        // NODETFILE: no KVRDET.PRN, yet a whole detail CSV and abridged totals.
        StatementsFixture fx;
        fx.kvr.set_bool("NODETFILE", true);
        material(fx);
        shlton::RESRPT(fx.pass, fx.levels->store());
        EXPECT_FALSE(std::filesystem::exists("KVRDET.PRN"));
        EXPECT_FALSE(std::filesystem::exists("PIT3.DET"));
        // Levels without material are still written in full to the CSV, so the count is that of
        // the run with a detailed statement.
        EXPECT_EQ(support::read_lines("DETAIL.CSV").size(), 3u + 6u * 12u);
        EXPECT_EQ(rows_starting("KVRABR.PRN", "  ALL      TOTAL").size(), 1u);
    }
    {
        StatementsFixture fx;
        fx.kvr.set_bool("NODETAIL", true);
        material(fx);
        // A file from earlier must be left as it is: under NODETAIL the detail CSV is neither
        // rewritten nor deleted, though the run asks for one.
        std::ofstream("DETAIL.CSV") << "old\r\n";
        shlton::RESRPT(fx.pass, fx.levels->store());
        EXPECT_EQ(support::read_lines("DETAIL.CSV"), (std::vector<std::string>{"old"}));
        EXPECT_TRUE(std::filesystem::exists("BENCH.CSV"));
        EXPECT_TRUE(rows_starting("KVRABR.PRN", "  ALL").empty());
    }
}

TEST(ReserveCsv, LevelsWithoutRocks) {
    StatementsFixture fx(10);
    fx.shl.set_int("BENCHCDL", 1);
    fx.shl.set_text("FILEBENCHCDL", "BENCH.CSV");
    fx.build();
    shlton::RESRPT(fx.pass, fx.levels->store());
    const auto lines = support::read_lines("BENCH.CSV");
    // Title, two cut-offs and three headings, then ten levels and TOTAL.
    ASSERT_EQ(lines.size(), 6u + 10u + 1u);
    EXPECT_EQ(lines[0], "\"Phase one reserves\"");
    EXPECT_EQ(lines[1], "\"Ore1Cut\",1.00");
    EXPECT_EQ(lines[2], "\"Low1Cut\",0.500");
    EXPECT_EQ(lines[3], "\"\",\"Ore1\",\"Ore1\",\"Ore1\",\"Lowgrade1\",\"Lowgrade1\",\"Lowgrade1\",\"Waste\",\"Waste\","
                        "\"Total\",\"Total\"");
    EXPECT_EQ(lines[4], "\"Bench\",\"Volume\",\"Tonnage\",\"CU\",\"Volume\",\"Tonnage\",\"CU\",\"Volume\",\"Tonnage\","
                        "\"Volume\",\"Tonnage\",\"Strip\"");
    EXPECT_EQ(lines[5], "\"Toe\",\"CU_MTR\",\"TONNES\",\"KRIGED\",\"CU_MTR\",\"TONNES\",\"KRIGED\",\"CU_MTR\",\"TONNES\","
                        "\"CU_MTR\",\"TONNES\",\"Ratio\"");
    // A level without rocks prints its toe and no figures. Level 10 is 1000 + 9 x 5 = 1045 and
    // comes first, level 1 at 1000 last.
    EXPECT_EQ(lines[6], "   1045.000    ");
    EXPECT_EQ(lines[15], "   1000.000    ");
    // With no ore tonnage to divide by, the strip ratio is printed as 99.99.
    EXPECT_EQ(lines[16], "\"TOTAL\",0.,0.,0.,0.,0.,0.,0.,0.,0.,0.,99.9900");  // rfmt of the 4-byte 99.99
    const auto abr = support::read_lines("KVRABR.PRN");
    EXPECT_EQ(abr.back().substr(0, 8), "   TOTAL");
}

TEST(Resrpt, AbortedFormattingLeavesTheOldStatements) {
    StatementsFixture fx;
    // This setting makes the formatter refuse the run.
    fx.kvr.set_int("IBASE", 0);
    fx.build();
    // Written before the call, to show that a refused run leaves the earlier statement in place
    // and starts no summary.
    std::ofstream("KVRABR.PRN") << "earlier\r\n";
    shlton::RESRPT(fx.pass, fx.levels->store());
    EXPECT_EQ(fx.boxes.errors(), (std::vector<std::string>{" FORMATTING RUN ABORTED"}));
    EXPECT_EQ(support::read_lines("KVRABR.PRN"), (std::vector<std::string>{"earlier"}));
    EXPECT_FALSE(std::filesystem::exists("KVRSUM.PRN"));
    EXPECT_FALSE(std::filesystem::exists("SHELRES.TMP"));  // read (and deleted) before the refusal
}
