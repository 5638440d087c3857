// The reserve report formatter's input stage, column layouts, files, page
// frame and shared writers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "platform/stop.hpp"
#include "programs/shlton/resrpt.hpp"
#include "statements_fixture.hpp"
#include "store/pitlist.hpp"

using shltontest::StatementsFixture;
using Row = shlton::Resrpt::Row;

namespace {

std::vector<std::string> lines_of(const std::string& file) { return support::read_lines(file); }

// The 1-based column range of `text` in `line`.
std::pair<int, int> columns(const std::string& line, const std::string& text) {
    // The first match counts. The end is inclusive, so a four-letter text at offset 27 gives 28 to
    // 31. An absent text gives {0, 0}, which no match can give because real columns start at 1.
    const auto at = line.find(text);
    if (at == std::string::npos) return {0, 0};
    return {static_cast<int>(at) + 1, static_cast<int>(at + text.size())};
}

}  // namespace

// The expected widths here and in the next test all fit 34 columns plus 8 for each item: three
// items give 58, so the process runs from column 6 to 63.
TEST(StatementLayout, OneProcessThreeItems) {
    StatementsFixture fx;
    fx.kvr.set_int("NMINS", 3);
    fx.kvr.set_int("IGRD", 2, 2);
    fx.kvr.set_int("IGRD", 3, 3);
    fx.kvr.set_int("IDP", 0, 2);
    fx.kvr.set_int("IDP", 7, 3);
    fx.build();
    auto& f = fx.formatter();
    EXPECT_EQ(f.colstart(1), 6);
    EXPECT_EQ(f.colend(1), 63);
    const auto& h = f.heading_lines();
    EXPECT_EQ(h[0], "");
    EXPECT_EQ(h[1], std::string(8, ' ') + std::string(55, '-'));  // columns 9..63
    EXPECT_EQ(h[2].substr(0, 39), " ROCK    CUTOFF     VOLUME     TONNAGE ");
    // The line is cut at offset 39, so the first character compared is column 40 and CU starts two
    // further on. Trailing blanks are trimmed first because the expected text ends with the last
    // label.
    EXPECT_EQ(fortio::rtrim(h[2]).substr(39), "  CU      AU      AG");  // labels in 42..47, 50..55, 58..63
    EXPECT_EQ(h[3], " TYPE    CU         CU_MTR     TONNES    KRIGED  INVDST  POLYGN");
    EXPECT_EQ(h[4], " ----   --------   --------   --------   ------  ------  ------");
}

TEST(StatementLayout, TwoProcessesCentredNames) {
    StatementsFixture fx;
    fx.kvr.set_int("IPROCS", 1);
    fx.kvr.set_int("NUMPROC", 2);
    fx.kvr.set_int("NMINS", 2);
    // The plain fields describe process 1 and the _PROC fields the processes after it, with a
    // process subscript one lower than the process number. Process 1 has 2 items and is 50 columns
    // wide; process 2 has 4 and is 66 wide.
    fx.kvr.set_int("NMINS_PROC", 4, 1);
    fx.kvr.set_int("NCUTS_PROC", 2, 1);
    fx.kvr.set_int("IORECUT_PROC", 2, 1);
    fx.kvr.set_int("ILOWCUT_PROC", 1, 1);
    for (int m = 1; m <= 4; ++m) fx.kvr.set_int("IGRD_PROC", m + 1, 1, m);
    fx.build();
    auto& f = fx.formatter();
    EXPECT_EQ(f.colstart(1), 6);
    EXPECT_EQ(f.colend(1), 55);
    EXPECT_EQ(f.colstart(2), 56);
    EXPECT_EQ(f.colend(2), 121);
    const auto& h = f.heading_lines();
    // "Mill" from INT((6 + 55) / 2) - 2 = 28; "Heap leach" from INT(177 / 2) - 5 = 83.
    EXPECT_EQ(columns(h[0], "Mill"), (std::pair{28, 31}));
    EXPECT_EQ(columns(h[0], "Heap leach"), (std::pair{83, 92}));
    // Dashes begin three columns after the start of their process: 6 + 3 = 9, which is offset 8,
    // and 56 + 3 = 59 for the second one. The line ends with the last dash at colend(2).
    EXPECT_EQ(h[1].find_first_of('-'), 8u);
    EXPECT_EQ(h[1].size(), 121u);
    EXPECT_EQ(h[1][57], ' ');   // column 58 between the two dash runs
    EXPECT_EQ(h[1][58], '-');   // process 2 from column 59
    // An item's label starts 36 columns after its process, and 8 more for each item before it. The
    // fourth item of process 2 therefore stands at 56 + 36 + 24 = 116.
    EXPECT_EQ(columns(h[2], "ZN"), (std::pair{116, 117}));
}

TEST(StatementInputs, LabelsAndCounts) {
    {
        StatementsFixture fx;
        fx.build();
        auto& f = fx.formatter();
        EXPECT_EQ(f.rangelab(1), "  0.50-  0.99");
        EXPECT_EQ(f.orecutlab(1), "  1.00");
        EXPECT_EQ(f.ton_word(), "TONNES");
        EXPECT_EQ(f.vol_word(), "CU_MTR");
        // The title has 18 characters, so centring it in 64 leaves 46 blanks, 23 on either side.
        EXPECT_EQ(f.title64(), std::string(23, ' ') + "Phase one reserves" + std::string(23, ' '));
        EXPECT_EQ(f.title132().size(), 132u);
        EXPECT_EQ(f.toe(3), 1010.0f);
        // 0.4 has no exact binary form, so this comparison allows a few units in the last place.
        // 1010 is exact and can be compared with plain equality.
        EXPECT_FLOAT_EQ(f.volfac(1), 0.4f);
    }
    {
        StatementsFixture fx;
        fx.kvr.set_int("ILOWCUT", 2);
        fx.kvr.set_int("IPROCS", 0);  // NUMPROC 3 in the file, one process formatted
        fx.kvr.set_int("NUMPROC", 3);
        fx.kvr.set_int("IVOLMODE", 2);
        fx.build();
        auto& f = fx.formatter();
        EXPECT_EQ(f.rangelab(1), "NOT SPECIFIED");
        EXPECT_FALSE(f.has_low(1));
        EXPECT_EQ(f.NUMPROC(), 1);
        EXPECT_EQ(f.vol_word(), "BLOCKS");
        // Process names fill this line only when more than one process is formatted, so the blank
        // line confirms that the count of 3 was not used for the layout.
        EXPECT_EQ(f.heading_lines()[0], "");
    }
}

TEST(StatementInputs, RunRecordReadAndDeleted) {
    StatementsFixture fx;
    fx.run.status = 2;
    fx.run.title = "North wall limit";
    fx.build();
    // The record must be read before fx.formatter() is called, since the file is gone afterwards.
    // It holds the status two columns wide and then the title padded to 64 characters: 16 of text
    // and 48 blanks.
    EXPECT_EQ(lines_of("SHELRES.TMP"), (std::vector<std::string>{" 2North wall limit" + std::string(48, ' ')}));
    auto& f = fx.formatter();
    EXPECT_FALSE(std::filesystem::exists("SHELRES.TMP"));
    EXPECT_TRUE(f.run_record_read());
    EXPECT_EQ(f.run_record().status, 2);
    EXPECT_EQ(f.upper_name(), store::kOriginalTopography + std::string(45, ' '));
}

TEST(StatementInputs, RefusedCountsAbortTheFormatting) {
    struct Case {
        const char* what;
        const char* field;
        int value;
    };
    // Each case spoils a single field and leaves the rest as the fixture gives them, so the
    // refusal can only come from the named value.
    const Case cases[] = {
        {"IBASE 0", "IBASE", 0},     {"IBASE 9", "IBASE", 9},     {"ore cut-off 4 of 3", "IORECUT", 4},
        {"low-grade 0", "ILOWCUT", 0}, {"NRCKS 501", "NRCKS", 501}, {"NCUTS 21", "NCUTS", 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatementsFixture fx;
        // The set is first built with good values, then KVR.ANS is written again with the one bad
        // field. The fixture is new for each case, so the error list starts empty and must end
        // with exactly one entry.
        fx.build();
        fx.kvr.set_int(c.field, c.value);
        support::write_answer_set("KVR.ANS", {fx.kvr});
        // An old statement is put in place to show that the refusal comes before the outputs are
        // opened: its text must survive, and KVRSUM.PRN must not have been created.
        std::ofstream("KVRABR.PRN") << "old statement\r\n";
        // The formatter is made directly from the fixture's parts so that the return value of
        // inputs() can be checked.
        shlton::Resrpt f(fx.pass, fx.levels->store());
        EXPECT_FALSE(f.inputs());
        EXPECT_EQ(fx.boxes.errors(), (std::vector<std::string>{" FORMATTING RUN ABORTED"}));
        EXPECT_EQ(lines_of("KVRABR.PRN"), (std::vector<std::string>{"old statement"}));
        EXPECT_FALSE(std::filesystem::exists("KVRSUM.PRN"));
    }
}

TEST(StatementRows, FieldsAndOverflow) {
    StatementsFixture fx;
    fx.kvr.set_int("NMINS", 2);
    // The second item gets 3 decimals, so 0.5 prints as 0.500 while 1.234 in the first prints as
    // 1.23.
    fx.kvr.set_int("NDEC", 3, 2);
    fx.build();
    auto& f = fx.formatter();
    const double grades[] = {1.234, 0.5};
    std::string rock;
    f.row_group(rock, Row::Rock, 1, 7, 0.5, 400.0, 1.0e9, grades);
    // 1.0e9 needs 11 characters with its point. A rock row keeps a blank before a 10-wide tonnage
    // field, so the number does not fit and the field is filled with asterisks.
    EXPECT_EQ(rock, "    7       0.50       400. **********     1.23   0.500");
    std::string total;
    f.row_group(total, Row::RockTotal, 1, 7, 0, 400.0, 1.0e9, grades);
    // The total row gives the tonnage all 11 columns, so the same number fits but touches the
    // volume before it. The word TOTAL takes the place of the cut-off, whatever number is passed
    // for it.
    EXPECT_EQ(total, "    7      TOTAL       400.1000000000.     1.23   0.500");
    std::string all;
    f.row_group(all, Row::All, 1, 0, 2.0, 12.0, 3.0, grades);
    // Here ALL replaces the rock code, so the 0 passed for it does not appear, while the cut-off
    // is printed as usual.
    EXPECT_EQ(all, "  ALL       2.00        12.         3.     1.23   0.500");
    std::string code;
    f.row_code(code, Row::Rock, 12);
    EXPECT_EQ(code, "   12");
}

TEST(StatementRows, VolumesAsBlocks) {
    StatementsFixture fx;
    fx.kvr.set_int("IVOLMODE", 2);
    fx.kvr.set_bool("ITHOU", true);
    fx.build();
    auto& f = fx.formatter();
    // 12500 cubic metres over 500 for one block gives 25. The thousands apply to the volume going
    // in; the result is a plain count of blocks.
    EXPECT_EQ(f.VOLCONV(12.5), 25.0);  // 12.5 thousand m3 of 10 x 10 x 5 blocks
}

TEST(BenchTable, OneProcessWithVolumesAndLowGrade) {
    StatementsFixture fx;
    fx.build();
    auto& f = fx.formatter();
    f.BENCHHEAD(shlton::kSummaryChannel);
    shlton::BenchValues b;
    b.toe = 1010.0f;
    b.ore[0] = {250.0, 1000.0, {1.5}};
    b.low[0] = {100.0, 400.0, {0.75}};
    b.waste_volume = 500.0;
    b.waste_tonnage = 1250.0;
    // The totals are the sums of ore, low grade and waste: 250 + 100 + 500 = 850 and 1000 + 400 +
    // 1250 = 2650. The strip ratio takes all that is not ore over the ore, (2650 - 1000) / 1000 =
    // 1.65, so low grade counts as stripping.
    b.total_volume = 850.0;
    b.total_tonnage = 2650.0;
    b.strip = shlton::strip_ratio(2650.0, 1000.0);
    f.BENCHROW(shlton::kSummaryChannel, b, false, false);
    f.finish();
    const auto l = lines_of("KVRSUM.PRN");
    ASSERT_EQ(l.size(), 9u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], "");
    // Titles are centred over their dash runs. The ore and low-grade titles fill their 24 columns
    // exactly; WASTE has its middle at 71, the middle of 63 to 79, and TOTAL at 90, the middle of
    // 82 to 98.
    EXPECT_EQ(columns(l[2], "ORE ( >=   1.00 CUTOFF )"), (std::pair{11, 34}));
    EXPECT_EQ(columns(l[2], "LOWGRD (   0.50-  0.99 )"), (std::pair{37, 60}));
    EXPECT_EQ(columns(l[2], "WASTE"), (std::pair{69, 73}));
    EXPECT_EQ(columns(l[2], "TOTAL"), (std::pair{88, 92}));
    const std::string d = l[3];
    EXPECT_EQ(d, std::string(10, ' ') + std::string(24, '-') + "  " + std::string(24, '-') + "  " + std::string(17, '-') +
                     "  " + std::string(17, '-'));
    EXPECT_EQ(l[4], "  BENCH    VOLUME  TONNAGE  CU       VOLUME  TONNAGE  CU       VOLUME  TONNAGE    VOLUME  TONNAGE  STRIP");
    EXPECT_EQ(l[5], "  LEVEL    CU_MTR   TONNES  KRIGED   CU_MTR   TONNES  KRIGED   CU_MTR   TONNES    CU_MTR   TONNES  RATIO");
    EXPECT_EQ(l[6], " -------  -------- -------- ------  -------- -------- ------  -------- --------  -------- -------- -----");
    EXPECT_EQ(l[7], "");
    const std::string& row = l[8];
    // Offsets count from 0 and the columns noted at the line ends from 1. Fields within a group
    // adjoin without a separator, so a change in one width moves all the fields after it.
    EXPECT_EQ(row.substr(0, 8), "  1010.0");
    EXPECT_EQ(row.substr(9, 9), "     250.");    // ore volume 10..18
    EXPECT_EQ(row.substr(18, 9), "    1000.");   // tonnage 19..27
    EXPECT_EQ(row.substr(27, 7), "   1.50");     // grade 28..34
    EXPECT_EQ(row.substr(35, 9), "     100.");   // low-grade volume 36..44
    EXPECT_EQ(row.substr(53, 7), "   0.75");     // 54..60
    EXPECT_EQ(row.substr(61, 9), "     500.");   // waste volume 62..70
    EXPECT_EQ(row.substr(70, 9), "    1250.");   // 71..79
    EXPECT_EQ(row.substr(80, 9), "     850.");   // total volume 81..89
    EXPECT_EQ(row.substr(89, 9), "    2650.");   // 90..98
    EXPECT_EQ(row.substr(98), "  1.65");         // 99..104
}

TEST(BenchTable, TwoProcessesWithoutVolumes) {
    StatementsFixture fx;
    // Without volumes each group loses its volume column, but the ore dash runs stay 24 wide, so
    // the process names are still centred over 11 to 34 and 37 to 60.
    fx.kvr.set_int("IVOLMODE", 0);
    fx.kvr.set_int("ILOWCUT", 2);
    fx.kvr.set_int("IPROCS", 1);
    fx.kvr.set_int("NUMPROC", 2);
    fx.kvr.set_int("NMINS_PROC", 1, 1);
    fx.kvr.set_int("IGRD_PROC", 4, 1, 1);
    fx.kvr.set_int("NDEC_PROC", 1, 1, 1);
    fx.kvr.set_int("NCUTS_PROC", 1, 1);
    fx.kvr.set_int("IORECUT_PROC", 1, 1);
    fx.kvr.set_int("ILOWCUT_PROC", 1, 1);
    fx.build();
    auto& f = fx.formatter();
    f.BENCHHEAD(shlton::kSummaryChannel);
    shlton::BenchValues b;
    b.toe = 1000.0f;
    b.ore[0] = {0, 10.0, {1.25}};
    // 0.25 lies exactly halfway at one decimal and must print as 0.3. Rounding halves to the even
    // digit, as printf commonly does, would give 0.2.
    b.ore[1] = {0, 20.0, {0.25}};
    b.total_tonnage = 30.0;
    b.strip = shlton::strip_ratio(30.0, 30.0);
    // The first flag turns the row into the total row: TOTAL is printed where the bench level
    // would stand, so the toe of 1000.0 is not seen. With 30 of 30 tonnes being ore, the strip
    // ratio is 0.
    f.BENCHROW(shlton::kSummaryChannel, b, true, false);
    f.finish();
    const auto l = lines_of("KVRSUM.PRN");
    // The table is one line longer than that of a single process, since the process names need a
    // line of their own.
    ASSERT_EQ(l.size(), 10u);
    EXPECT_EQ(columns(l[1], "Mill"), (std::pair{21, 24}));
    EXPECT_EQ(columns(l[1], "Heap leach"), (std::pair{44, 53}));
    EXPECT_EQ(columns(l[3], std::string(24, '-')), (std::pair{11, 34}));
    EXPECT_EQ(l[3].substr(36, 24), std::string(24, '-'));
    EXPECT_EQ(l[3].substr(62), std::string(8, '-') + "  " + std::string(8, '-'));  // 63..70 and 73..80
    EXPECT_EQ(l[8], "");
    EXPECT_EQ(l[9], "   TOTAL       10.   1.25                20.    0.3                 0.       30.  0.00");
}

TEST(SharedWriters, CsvNumbersAndTexts) {
    using shlton::csv_num;
    using shlton::csv_text;
    // The values cover the change of decimals with size: 0.25 gets three, 3 gets two, 1250 and
    // above get none, and zero is written as a bare 0. with its point. 250000.5 is a tie and goes
    // up to 250001. Texts lose their trailing blanks before they are quoted.
    const shlton::CsvField fields[] = {csv_num(250000.4), csv_num(3), csv_num(1250), csv_num(0), csv_text("Rock  "),
                                       csv_num(250000.5), csv_num(0.25)};
    EXPECT_EQ(shlton::csv_line(fields), "250000.,3.00,1250.,0.,\"Rock\",250001.,0.250");
}

TEST(SharedWriters, PageLineAndPits) {
    {
        StatementsFixture fx;
        fx.shl.set_int("ITOP", 0);
        fx.shl.set_int("IBOTTOM", 3);
        store::PitEntry e;
        e.start = 0;
        // The explicit length of 11 keeps the two zero bytes, which a plain literal would drop.
        // They must come out as blanks: the printed title is 9 characters and 55 blanks, 64 in
        // all.
        e.title = std::string("Pit three\0\0", 11);
        ASSERT_EQ(store::CONEPUT(3, e, 15), 0);
        fx.build();
        auto& f = fx.formatter();
        int page = 1;
        f.PAGEHEAD(shlton::kSummaryChannel, page);
        // The page number is raised after printing, so the heading shows 1 while the caller's
        // counter already stands at 2.
        EXPECT_EQ(page, 2);
        f.pit_pair_block(shlton::kSummaryChannel);
        f.finish();
        const auto l = lines_of("KVRSUM.PRN");
        ASSERT_EQ(l.size(), 6u);
        EXPECT_EQ(l[0].substr(0, 1), "\f");
        EXPECT_EQ(l[0].substr(l[0].size() - 12), "Page       1");
        EXPECT_EQ(l[4], "    UPPER PIT (  0): Original Topography" + std::string(45, ' '));
        EXPECT_EQ(l[5], "    LOWER PIT (  3): Pit three" + std::string(55, ' '));
    }
    {
        StatementsFixture fx;
        fx.build();
        // The file is empty, so its presence alone suppresses the heading. The page counter must
        // then stay as it was.
        std::ofstream(frame::kNoPrintHeadFile) << "";
        auto& f = fx.formatter();
        int page = 1;
        f.PAGEHEAD(shlton::kSummaryChannel, page);
        EXPECT_EQ(page, 1);
        f.finish();
        EXPECT_TRUE(lines_of("KVRSUM.PRN").empty());
    }
}

TEST(SharedWriters, CopiesUnderThePrefix) {
    struct Case {
        const char* prefix;
        bool nodetail;
        std::vector<const char*> made, absent;
    };
    // NODETAIL leaves out only the .DET copy. A prefix that starts with a blank gives no copies at
    // all, neither under the trimmed name nor under the name as entered.
    const Case cases[] = {
        {"PIT3", false, {"PIT3.ABR", "PIT3.SUM", "PIT3.DET"}, {}},
        {"PIT3", true, {"PIT3.ABR", "PIT3.SUM"}, {"PIT3.DET"}},
        {" PIT3", false, {}, {"PIT3.ABR", ".ABR", " PIT3.ABR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        StatementsFixture fx;
        fx.shl.set_text("PREFIX", c.prefix);
        fx.kvr.set_bool("NODETAIL", c.nodetail);
        fx.build();
        auto& f = fx.formatter();
        // A known line goes into the abridged statement so that the copy can be recognised by its
        // content. The copies are looked for after finish().
        fortio::channels().text(shlton::kAbridgedChannel).write_line("abridged");
        f.finish();
        for (const char* m : c.made) EXPECT_TRUE(std::filesystem::exists(m)) << m;
        for (const char* a : c.absent) EXPECT_FALSE(std::filesystem::exists(a)) << a;
        if (!c.made.empty()) {
            EXPECT_EQ(lines_of("PIT3.ABR"), (std::vector<std::string>{"abridged"}));
        }
    }
}

TEST(SharedWriters, CsvFileThatCannotBeReplaced) {
    StatementsFixture fx;
    fx.shl.set_int("BENCHCDL", 1);
    fx.shl.set_text("FILEBENCHCDL", "BENCH.CSV");
    fx.build();
    // A directory of the same name cannot be replaced by a file. It has to exist before
    // fx.formatter(), because the errors expected next are already there when that call returns.
    std::filesystem::create_directory("BENCH.CSV");
    auto& f = fx.formatter();
    EXPECT_EQ(fx.boxes.errors(), (std::vector<std::string>{"ERROR: Cannot overwrite File BENCH.CSV",
                                                           "ERROR: Cannot open Bench CSV file"}));
    f.open_csv(shlton::kDetailCsvChannel, "", "ERROR: Cannot open Detail CSV file");
    EXPECT_EQ(fx.boxes.errors().back(), "ERROR: Cannot open Detail CSV file");
    // After a failed open the channel must still accept lines and drop them, so that the rest of
    // the run can go on writing without checking.
    fortio::channels().text(shlton::kBenchCsvChannel).write_line("discarded");
    f.finish();
    EXPECT_TRUE(std::filesystem::is_directory("BENCH.CSV"));
}
