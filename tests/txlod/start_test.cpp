// The start of a TXLOD run: answer checks, the report head and settings
// lines, the column names of the header line, the output model files and
// the ends of runs that cannot go on.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/modelfile.hpp"
#include "support/golden.hpp"
#include "txlod/txlod_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace txlod_test;
using support::TxlodEntry;
using support::TxlodSetup;

// The statistics table's name column (characters 5 to 24) of each entry.
std::vector<std::string> names_in_report(int entries) {
    // The report is read back from TXLOD.PRN, so a run must have written it before this is called.
    const auto lines = TxlodTest::report_lines();
    std::vector<std::string> out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].rfind("Column   Column_Name", 0) != 0) continue;
        // The rows follow straight on the heading, so entry e stands at line k + e; the second
        // condition stops at the end of a report that is too short. substr(4, 20) takes characters
        // 5 to 24, and the trailing blanks go, so that an unnamed column compares equal to "".
        for (int e = 1; e <= entries && k + e < lines.size(); ++e)
            out.push_back(std::string(fortio::rtrim(lines[k + e].substr(4, 20))));
    }
    return out;
}

// The derived class only gives these tests a suite name of their own; the project folder, box
// recorder and fake clock come from TxlodTest.
class TxlodStart : public TxlodTest {};

// Each case runs the program on an input file that holds nothing but the first line, then compares
// the names the statistics table prints for the three locating entries.
TEST_F(TxlodStart, ColumnNamesOfTheHeaderLine) {
    struct Case {
        const char* what;
        int delimiter, header;
        std::string first_line;
        std::vector<std::string> names;  // of input columns 1..3
    };
    // The 40 N's are expected back as 20, because names_in_report takes only 20 characters of the
    // name column. With header 0 the same line is data, and the table shows numbered names
    // instead.
    const std::vector<Case> cases = {
        {"one and two blanks", 0, 1, "COL ROW  LEV", {"COL", "ROW", "LEV"}},
        {"a leading blank", 0, 1, " COL ROW LEV", {"", "COL", "ROW"}},
        {"two commas in a row", 1, 1, "COL,,LEV", {"COL", "", "LEV"}},
        {"blanks around comma names", 1, 1, "  COL , ROW,LEV", {"COL", "ROW", "LEV"}},
        {"tabs", 2, 1, "COL\tROW\tLEV", {"COL", "ROW", "LEV"}},
        {"fixed format: the whole line", 3, 1, "COL ROW LEV", {"COL ROW LEV", "", ""}},
        {"a name cut to 32", 1, 1, std::string(40, 'N') + ",B,C", {std::string(20, 'N'), "B", "C"}},
        {"no header line", 0, 0, "1 1 1", {"Column  1", "Column  2", "Column  3"}},
    };
    for (const Case& c : cases) {
        TxlodSetup s;
        s.delimiter = c.delimiter;
        s.header = c.header;
        s.format = "(3F4.0)";
        // An empty list leaves just the column, row and level entries on input columns 1 to 3,
        // which is why three names are read below.
        s.entries = located({});
        support::write_text("IN.TXT", {c.first_line});
        ASSERT_EQ(run(s), 0) << c.what;
        EXPECT_EQ(names_in_report(3), c.names) << c.what;
    }
}

TEST_F(TxlodStart, NamesBeyondTheHeaderAndColumnsBeyondTheTables) {
    TxlodSetup s;
    s.delimiter = 1, s.header = 1;
    // After the three locating entries these become entries 4, 5 and 6. The data line has four
    // fields, so none of them finds its column there.
    s.entries = located({{1, 5}, {2, 103}, {-8, 250}});
    support::write_text("IN.TXT", {"C,R,L", "1,1,1,2.5"});
    ASSERT_EQ(run(s), 0);
    // Column 5 lies beyond the header's three names; 103 and 250 beyond the
    // table of 100 names; 250 feeds nothing (its entry reads the unset value).
    EXPECT_EQ(names_in_report(6), (std::vector<std::string>{"C", "R", "L", "", "", ""}));
    EXPECT_EQ(value("G101", 1, 1, 1), kMissing);
    // table[0] is the heading itself, so table[6] is the row of the sixth entry, the one on column
    // 250. The size check must stop the test before that index is used.
    const auto table = report_from("Column   Column_Name");
    ASSERT_GE(table.size(), 7u);
    EXPECT_EQ(table[6].substr(0, 3), "250");
    EXPECT_EQ(table[6].substr(64), "          0          1       -999.990       -999.990       -999.990");
}

// Four setups, one for each kind of delimiter, are run in turn in the same folder, and the whole
// report of each is compared with its own stored file.
TEST_F(TxlodStart, ReportHeadAndSettingsLines) {
    struct Case {
        const char* golden;
        TxlodSetup s;
    };
    TxlodSetup grid;
    grid.delimiter = 3, grid.format = "(3I4,F8.2)", grid.revrow = 1, grid.revlev = 1, grid.nrowin = 3,
    grid.nlevin = 2;
    grid.xoff = 0.4, grid.zoff = -2.5;
    grid.entries = located({{1, 4, 1, -99, 1, -999.5f}});
    // The name between the ampersands asks for a further copy of the report. No other setup here
    // has such a title, so the COPY1 found after the loop can only come from this one.
    grid.title = "Grid import &COPY1&";
    TxlodSetup world;
    world.otype = 2, world.delimiter = 1, world.revlev = 1, world.revrow = 1;
    world.xoff = 0.4, world.yoff = -1234.5678;
    world.entries = located({{2, 4}, {0, 5}});
    TxlodSetup tab;
    tab.delimiter = 2;
    tab.entries = located({});
    TxlodSetup space;
    space.entries = located({});
    for (const Case& c : {Case{"TXLOD_grid.PRN", grid}, Case{"TXLOD_world.PRN", world}, Case{"TXLOD_tab.PRN", tab},
                          Case{"TXLOD_space.PRN", space}}) {
        // With an empty input file no data line adds to the report, so its text depends on the
        // settings alone.
        support::write_text("IN.TXT", {});
        ASSERT_EQ(run(c.s), 0) << c.golden;
        support::expect_golden("TXLOD.PRN", "txlod", c.golden);
    }
    EXPECT_TRUE(fs::exists("COPY1"));  // the second copy of the titled run
}

TEST_F(TxlodStart, ModelFilesNewKeptAndRecreated) {
    // Each block gets a value of its own, for example 2 + 30 + 100 = 132 at column 2, row 3, level
    // 1, so a file filled again or written in another order could not pass as kept.
    support::write_model("G102", NC, NR, NL, [](int c, int r, int l) { return c + 10.0f * r + 100.0f * l; });
    const std::string kept = fortio::read_all_text("G102");
    support::write_bytes("G201", 12);  // the wrong size
    support::write_constant("G301", NC, NR, NL, 7);
    TxlodSetup s;
    // The third field is the model number and the first the grade label, which together name the
    // file: {1, 4, 2, ...} is G201. The fifth field asks for initialisation and the sixth is VINT.
    s.entries = located({{1, 4, 1, -99, 0, 2.5f},            // new: filled with VINT
                         {2, 4, 1, -99, 0, 8},               // existing, right size: kept
                         {1, 4, 2, -99, 0, -999.5f},         // wrong size: recreated with VINT
                         {1, 4, 3, -99, 1, -999.5f},         // initialised: -999.5 taken as missing
                         {3, 4, 1, -99, 0, -999.5f},         // new, not initialised: -999.5 stays
                         {2, 4, 2, -99, 0, 5, 0, 0, 1}});    // VINTISMISSING
    s.volstore = 2, s.vollabel = 9, s.volmodel = 1;
    // No data lines follow, so whatever the model files hold afterwards comes from creating,
    // filling or keeping them.
    support::write_text("IN.TXT", {});
    ASSERT_EQ(run(s), 0);
    auto all = [](const std::string& f) { return support::read_model(f, NC); };
    EXPECT_EQ(all("G101"), std::vector<float>(NC * NR * NL, 2.5f));
    EXPECT_EQ(fortio::read_all_text("G102"), kept);
    EXPECT_EQ(all("G201"), std::vector<float>(NC * NR * NL, -999.5f));
    // G201 and G301 have the same VINT of -999.5. Only G301 has the initialise field set, and only
    // there does the value turn into the missing value; the constant 7 it held before is gone as
    // well.
    EXPECT_EQ(all("G301"), std::vector<float>(NC * NR * NL, kMissing));
    EXPECT_EQ(all("G103"), std::vector<float>(NC * NR * NL, -999.5f));
    EXPECT_EQ(all("G202"), std::vector<float>(NC * NR * NL, kMissing));
    EXPECT_EQ(all("G109"), std::vector<float>(NC * NR * NL, kMissing));  // the volume model
    // A file of the wrong size raises a box but does not end the run, which returned 0 above. The
    // files that did not exist yet raise none.
    ASSERT_EQ(boxes_.errors().size(), 1u);  // DBCHECK's box for G201
    EXPECT_NE(boxes_.errors()[0].find("The file size for G201"), std::string::npos);
    EXPECT_NE(report().find(" Initialized File G301 to value        -999.990"), std::string::npos);
}

TEST_F(TxlodStart, InitialisingShowsItsProgressEveryHundredRecords) {
    // A record holds one row of 4 columns, so the model has 25 x 5 = 125 records. That passes 100
    // once and never reaches 200, hence a single counter text.
    use_project(import_project(4, 25, 5));  // 125 records
    TxlodSetup s;
    s.entries = located({{1, 4}, {2, 4, 1, -99, 1, 3}});
    support::write_text("IN.TXT", {});
    ASSERT_EQ(run(s), 0);
    // The counter names the entry, not the label: the three locating entries come first, so {2, 4,
    // ...} is number 5. Entry 4 creates G101 without the initialise field and shows no counter.
    EXPECT_EQ(boxes_.counter_texts(), (std::vector<std::string>{"Initialize model           5 record          100"}));
    EXPECT_EQ(support::read_model("G102", 4), std::vector<float>(4 * 25 * 5, 3.0f));
}

TEST_F(TxlodStart, EntriesInUseAndTheFieldsRead) {
    // NMODELS 0: entries 1 to 3 are in use, the fourth is not.
    TxlodSetup s;
    s.nmodels = 0;
    s.entries = {{kCol, 1}, {kRow, 2}, {1, 3}, {2, 4}};
    support::write_text("IN.TXT", {"2 3 4.5 6.5"});
    ASSERT_EQ(run(s), 0);
    EXPECT_TRUE(fs::exists("G101"));
    EXPECT_FALSE(fs::exists("G102"));
    // No level entry: the level is 0 and the line lies outside.
    EXPECT_EQ(value("G101", 2, 3, 1), kMissing);
    // The message gives the row before the column: the line starts with column 2 and row 3 and is
    // reported as 3 2 0.
    EXPECT_NE(report().find("Illegal Row-Column-Level value (outside model limits) 3 2 0"), std::string::npos);

    // Every COLINDEX 0 or below: one field is read.
    TxlodSetup none;
    none.entries = {{kCol, 0}, {kRow, -1}, {kLev, 0}, {1, 0}};
    support::write_text("IN.TXT", {"1 1 1"});
    ASSERT_EQ(run(none), 0);
    EXPECT_EQ(value("G101", 1, 1, 1), kMissing);
}

TEST_F(TxlodStart, RunsThatEndBeforeReading) {
    // `change` edits the settings before the run, and `prepare` alters the folder once the input
    // file is there. `box` is the last error expected, and `report_written` tells whether the run
    // got as far as starting its report.
    struct Case {
        const char* what;
        std::function<void(TxlodSetup&)> change;
        std::function<void()> prepare;
        std::string box;
        bool report_written;
    };
    auto nothing = [] {};
    const std::vector<Case> cases = {
        {"density entry of label 0",
         [](TxlodSetup& s) {
             s.weighting = 2;
             s.entries = located({{0, 4, 1, -99, 0, 0, 1}, {1, 5}});
         },
         nothing, "ERROR: No Density Model Specified!", false},
        {"no density entry at all", [](TxlodSetup& s) { s.weighting = 3; }, nothing,
         "ERROR: No Density Model Specified!", false},
        {"too many models", [](TxlodSetup& s) { s.nmodels = 98; }, nothing,
         "ERROR: Number of models 98 in TXLOD.ANS must be 0 to 97", false},
        {"grade label above 99", [](TxlodSetup& s) { s.entries = located({{100, 4}}); }, nothing,
         "ERROR: Grade label 100 of entry 4 in TXLOD.ANS must be 1 to 99", false},
        {"input file missing", [](TxlodSetup& s) { s.file = "NONE.TXT"; }, nothing,
         "ERROR: Could not open specified input file NONE.TXT", true},
        {"header line not readable (the process's memory refuses a read at 0)",
         [](TxlodSetup& s) { s.file = "/proc/self/mem", s.header = 1; }, nothing,
         "ERROR: Cannot read header line of input file /proc/self/mem", true},
        {"report in the way", [](TxlodSetup&) {}, [] { fs::remove("TXLOD.PRN"), fs::create_directory("TXLOD.PRN"); },
         "ERROR: Cannot overwrite File TXLOD.PRN", false},
        {"model file in the way", [](TxlodSetup&) {}, [] { fs::create_directory("G101"); },
         "ERROR: Cannot overwrite File G101", true},
        {"two entries name one file", [](TxlodSetup& s) { s.entries = located({{1, 4}, {1, 4}}); },
         [] { support::write_constant("G101", NC, NR, NL, 1); }, "ERROR: Cannot overwrite File G101", true},
    };
    // All cases share one folder, so their order counts: the case that makes a folder called G101
    // needs that no earlier run has left a file of that name.
    for (const Case& c : cases) {
        TxlodSetup s;
        s.entries = located({{1, 4, 1, -99, 1, 0}});
        c.change(s);
        support::write_text("IN.TXT", {"1 1 1 5"});
        c.prepare();
        // The recorder lives as long as the test; without the clear, the last box of an earlier
        // case could satisfy this one.
        boxes_.clear();
        EXPECT_NE(run(s), 0) << c.what;
        EXPECT_FALSE(flagged()) << c.what;
        // This must stop the test, since back() on an empty list is undefined.
        ASSERT_FALSE(boxes_.errors().empty()) << c.what;
        if (!c.box.empty()) {
            EXPECT_EQ(boxes_.errors().back(), c.box) << c.what;
        }
        // The report was begun, but the run ended before the heading of its results.
        if (c.report_written) {
            EXPECT_EQ(report().find("Results of Model Input"), std::string::npos) << c.what;
        }
        std::error_code ec;
        // The folders put in the way would also block the cases that follow. The error_code
        // overload keeps a failed removal from throwing.
        for (const char* d : {"TXLOD.PRN", "G101"})
            if (fs::is_directory(d)) fs::remove(d, ec);
    }
    EXPECT_EQ(boxes_.errors().back().substr(0, 31), "ERROR: Cannot overwrite File G1");
}

TEST_F(TxlodStart, AMissingAnswerSet) {
    // rerun() is used because run() would first write the TXLOD.ANS whose absence is tested.
    EXPECT_NE(rerun(), 0);
    EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{"ERROR: Answerfile TXLOD.ANS does not exist"}));
    EXPECT_FALSE(flagged());
}

}  // namespace
