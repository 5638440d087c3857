// HOLITH: the rock interval file and its checks, the longest-cover overlay,
// and whole runs over generated drill-hole databases (all or nothing, the
// slot written, the round trip through LTLIST's listings).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/clock.hpp"
#include "programs/holith/holith_run.hpp"
#include "programs/holith/rock_intervals.hpp"
#include "programs/ltlist/ltlist_run.hpp"
#include "store/dh_layout.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/defs_builder.hpp"
#include "support/dh_builder.hpp"
#include "support/golden.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }
// The stream is opened in binary so that the \r\n and \n line ends the cases mix reach the file as
// written. It is a temporary, so the file is closed at the end of the statement, before the
// program under test opens it.
void write_text(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

// One interval record of the work file, three 4-byte floats. Equality is exact, so an expected
// value such as 40.2f must be the very float that the check reads from the text "40.2".
struct Prepared {
    float from, to, code;
    bool operator==(const Prepared&) const = default;
};
// A hole as CODCHK passes it on: the number counts from 1 in the order of CheckInput::names (DH001
// is 1), not in the order of the rock file. A hole given twice in the file appears here twice.
struct PreparedHole {
    std::int32_t hole;
    std::vector<Prepared> intervals;
    bool operator==(const PreparedHole&) const = default;
};

// Members are destroyed in reverse order, so the clock and the box recorder go before the folder.
// HolithRun replaces the folder during a test, while the recorder and the clock last for the whole
// test.
class Base : public ::testing::Test {
protected:
    std::unique_ptr<support::ProjectFolder> folder_ = std::make_unique<support::ProjectFolder>();
    support::BoxRecorder boxes_;
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

// ---- the interval check ---------------------------------------------------

struct CheckCase {
    const char* what;
    // The tests use fileform 0 for free format, 1 for comma and 2 for TAB. With valtype 0 the
    // third column is a rock code, with a closing list of the codes used; with 1 it is a value,
    // and that list is not printed.
    std::int32_t fileform, valtype;
    float defval;
    std::vector<float> bottoms;  // holes DH001, DH002, ...
    // An empty text means that no ROCK.TXT is created at all, which is how the "no file" case is
    // made.
    std::string file;
    bool fatal;
    Lines report;
    // Compared when `fatal` is false; after a fatal error the work file is not read, so those
    // cases leave this empty.
    std::vector<PreparedHole> work;
    // Last and with a default, so that the cases about plain rock codes can leave it out.
    std::int32_t seam_mode = 0;
};

class HolithCheck : public Base {
protected:
    // Runs CODCHK by itself on one case: it writes the rock file, opens the report and the work
    // file on their channels, calls the check, then reads the work file back into PreparedHole
    // values and compares these and the report with the case.
    void run(const CheckCase& c) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names;
        for (std::size_t j = 0; j < c.bottoms.size(); ++j) names.push_back(fortio::pad("DH00" + std::to_string(j + 1), 12));
        // The cases of one test share a folder. Without this, the "no file" case would find the
        // rock file of the case before it.
        fs::remove("ROCK.TXT");
        if (!c.file.empty()) write_text("ROCK.TXT", c.file);
        auto& report = fortio::channels().open_text(13, "CHECK.PRN", fortio::Status::Replace);
        auto& work = fortio::channels().open_seq(22, holith::kWorkFile, fortio::Status::Replace);
        holith::CheckInput in;
        in.infile = fortio::pad("ROCK.TXT", 512);
        in.names = names;
        in.bottoms = c.bottoms;
        in.defval = c.defval;
        in.valtype = c.valtype;
        in.fileform = c.fileform;
        in.seam_mode = c.seam_mode;
        EXPECT_EQ(holith::CODCHK(in, report, 21, work), c.fatal);
        std::vector<PreparedHole> got;
        std::vector<std::byte> rec;
        // Nothing is rewound here, so reading has to start at the first record as CODCHK leaves
        // the channel. A hole is a header record, with its number at byte 0 and its interval count
        // at byte 4, followed by one record per interval: five intervals take six records.
        while (!c.fatal && work.read_record(rec)) {
                PreparedHole h{fortio::get_i32(rec, 0), {}};
                // The count is copied out before the inner loop, which reads the interval records
                // into the same buffer. If the file ends early the loop stops, and the short hole
                // then fails the comparison.
                const std::int32_t n = fortio::get_i32(rec, 4);
                for (std::int32_t i = 0; i < n && work.read_record(rec); ++i)
                    h.intervals.push_back({fortio::get_f32(rec, 0), fortio::get_f32(rec, 4), fortio::get_f32(rec, 8)});
            got.push_back(h);
        }
        // The report has to be closed before it is read back by name, and channels 13 and 22 are
        // opened again by the next case.
        fortio::channels().close_all();
        // The report is compared in full for fatal cases too, because a failed check is explained
        // to the user through these lines alone.
        EXPECT_EQ(support::read_lines("CHECK.PRN"), c.report);
        if (!c.fatal) {
            EXPECT_EQ(got, c.work);
        }
    }
};

const std::string kCodesUsed = " The following rock codes were used: ";

TEST_F(HolithCheck, MessagesGapsAndWorkFile) {
    const std::vector<CheckCase> cases{
        {"comma: the gap 30-31 and the bottom", 1, 0, 9, {45},
         "DH001\r\n0,12.5,3\r\n12.5,30,4\r\n31,40.2,3\r\n***\r\n", false,
         {" Warning: gap in input between     30.0 and    31.0",
          " in hole DH001        ... using default rock code of      9", "",
          " Warning: Filling in default rock code      9 From      40.20",
          " to bottom (     45.00)  for hole: DH001       ", "",
          "", "", kCodesUsed, "", "         3", "         4", "         9"},
         {{1, {{0, 12.5f, 3}, {12.5f, 30, 4}, {30, 31, 9}, {31, 40.2f, 3}, {40.2f, 45, 9}}}}},
        {"free format: continued lines, comments holding *, code 2.6, default 2.5", 0, 0, 2.5f, {12},
         "! a comment\nDH001, logged 2026\n5 10\n\n 2.6\n! not * the end\n10,12,2.6 ignored\n* * END * *\n", false,
         {" Warning: gap in input between      0.0 and     5.0",
          " in hole DH001        ... using default rock code of      3", "",
          "", "", kCodesUsed, "", "         2", "         3"},
         {{1, {{0, 5, 3}, {5, 10, 2.6f}, {10, 12, 2.6f}}}}},
        {"TAB: every fatal test, no match, a second block, holes not met", 2, 0, 0, {10, 10, 10},
         "DH001\n0\t10\t1\n5\t4\t10000\n10\t10\t1\n***\nNOPE\n0\t1\t1\n!*\n\"DH001\"\t\n! only comments\n*\n", true,
         {" FATAL ERROR:  From .LT. old_to at from =      5.0 hole = DH001       ", "",
          " FATAL ERROR:  To .LT. from at from-to =      5.0     4.0 hole = DH001       ", "",
          " FATAL ERROR:  Bad rock code  10000. from =      5.0 hole = DH001       ", "",
          " Warning: gap in input between      4.0 and    10.0",
          " in hole DH001        ... using default rock code of      0", "",
          " FATAL ERROR: No match for drill hole: NOPE        ", "",
          " Multiple entry in data file for hole: DH001       ", "",
          " Warning: No interval data for hole: DH001       ", "",
          " NOTE:  No rock data entered for hole: DH002       ", "",
          " NOTE:  No rock data entered for hole: DH003       ", "",
          "", "", kCodesUsed, "", "         0", "         1"},
         {}},
        {"values: the end of the file inside a hole, default values, touching intervals", 1, 1, 1.25f, {20},
         "DH001\n2,5,0.75\n5,6, -3.5 \n", false,
         {" Warning: gap in input between      0.0 and     2.0",
          " in hole DH001        ... using default value of       1.2500", "",
          " End-of-file detected at bottom of hole: DH001       ", "",
          " Warning: Filling in default value       1.2500 From       6.00",
          " to bottom (     20.00)  for hole: DH001       ", ""},
         {{1, {{0, 2, 1.25f}, {2, 5, 0.75f}, {5, 6, -3.5f}, {6, 20, 1.25f}}}}},
        {"a hole given twice: two records; intervals below the bottom kept", 1, 0, 0, {5, 5},
         "DH002\n0,8,1\n***\nDH002\n0,2,7\n***\n", false,
         {" Multiple entry in data file for hole: DH002       ", "",
          " Warning: Filling in default rock code      0 From       2.00",
          " to bottom (      5.00)  for hole: DH002       ", "",
          " NOTE:  No rock data entered for hole: DH001       ", "",
          "", "", kCodesUsed, "", "         0", "         1", "         7"},
         {{2, {{0, 8, 1}}}, {2, {{0, 2, 7}, {2, 5, 0}}}}},
        {"an empty file: every hole noted, an empty code list", 1, 0, 0, {5},
         "! nothing here\n", false,
         {" NOTE:  No rock data entered for hole: DH001       ", "", "", "", kCodesUsed, ""}, {}},
        {"a delimited line that does not convert ends the check without a message", 1, 0, 0, {5},
         "DH001\n0;5;1\n***\nDH009\n***\n", true, {}, {}},
        {"a field after the code is a read error", 2, 0, 0, {5}, "DH001\n0\t5\t1\t2\n", true, {}, {}},
        {"no file", 1, 0, 0, {5}, "", true, {" Could not open data file ROCK.TXT" + std::string(44, ' ')}, {}},
        {"a default code outside the code list", 1, 0, 10000.4f, {5}, "DH001\n0,5,1\n*\n", true,
         {" FATAL ERROR:  Default rock code  10000. is outside 0 to 9999", "",
          "", "", kCodesUsed, "", "         1"},
         {}},
    };
    // Most fatal findings let the check go on, so one report can list several of them. A line that
    // does not convert, or one with a field too many, stops it at once: DH009, which matches no
    // hole, comes after such a line and is not reported.
    for (const CheckCase& c : cases) run(c);
}

// Seam mode checks codes against SEAMDEF.ANS, so that file is written before the check runs. With
// seams 11 and 12 defined, 12 after 12 passes and 11 after 12 is refused. Code 5 is refused twice,
// as no valid seam and as less than the code before it. The refused codes still appear in the list
// of codes used, and so does the default 0 that fills 8-10.
TEST_F(HolithCheck, SeamCodesMayRepeatButNotDecrease) {
    support::write_defs("SEAMDEF.ANS", std::vector<store::defs::SeamDefRec>{support::seam_hierarchy({{11, 1, "MAIN"}, {12, 0, "PARTING"}})});
    run({"seams", 1, 0, 0, {10},
         "DH001\n0,2,12\n2,4,12\n4,6,11\n6,8,5\n***\n", true,
         {" FATAL ERROR:  Seam Code is less than prior seam code from/to/seam      4.0     6.0     11. hole = DH001       ", "",
          " FATAL ERROR:  Seam Code does not match valid seam code from/to/seam      6.0     8.0      5. hole = DH001       ", "",
          " FATAL ERROR:  Seam Code is less than prior seam code from/to/seam      6.0     8.0      5. hole = DH001       ", "",
          " Warning: Filling in default rock code      0 From       8.00",
          " to bottom (     10.00)  for hole: DH001       ", "",
          "", "", " The following seam codes were used: ", "", "         0", "         5", "        11", "        12"},
         {}, 1});
}

// The result has 12 characters in these cases, padded with blanks or cut. Leading blanks and the
// quotes have to go before the cut: a 12-character name in quotes is 14 characters long and would
// otherwise lose its end. A quote without a partner stays as part of the name.
TEST(HolithNames, NamesOfLtlistReadBack) {
    EXPECT_EQ(holith::STRIPQUOTES("  \"DH-000000001\"  "), "DH-000000001");  // 12 characters in quotes
    EXPECT_EQ(holith::STRIPQUOTES("\"A\""), fortio::pad("A", 12));
    EXPECT_EQ(holith::STRIPQUOTES("ABCDEFGHIJKLMN"), "ABCDEFGHIJKL");
    EXPECT_EQ(holith::STRIPQUOTES("\"HALF"), fortio::pad("\"HALF", 12));
}

// ---- the overlay ------------------------------------------------------------

struct OverlayCase {
    const char* what;
    // assint and cmpint hold boundaries, one more than there are intervals: {0, 5, 10} with {1, 2}
    // means code 1 from 0 to 5 and code 2 from 5 to 10. `expected` has one value for each interval
    // of cmpint.
    std::vector<float> assint, assay, cmpint, expected;
    // When true, the values are not compared; `expected` is then filled in just to complete the
    // case.
    bool error = false;
};

class HolithOverlay : public Base {};

// In the first case the interval 4-8 has 1 of code 1 and 3 of code 2, so it takes 2. In the third,
// 1-3 has 1 each of 5 and 3; it takes 3, which the hole met first at 0-1. In the fourth, 1.5 and
// 1.50 add up to 2 and tie with the 2 of 1.51, so the earlier 1.5 wins; counted apart they would
// lose.
TEST_F(HolithOverlay, LongestCoverFirstMetOnTies) {
    const std::vector<OverlayCase> cases{
        {"majority by length", {0, 5, 10}, {1, 2}, {0, 4, 8, 10}, {1, 2, 2}},
        {"a tie to the code met first", {0, 5, 10}, {5, 3}, {0, 10}, {5}},
        {"a tie to the code met first in the hole, not in the interval", {0, 1, 2, 3}, {3, 5, 3}, {0, 1, 3}, {3, 3}},
        {"1.50 and 1.5 one value, 1.51 another", {0, 1, 2, 4}, {1.5f, 1.50f, 1.51f}, {0, 4}, {1.5f}},
        {"-0.0 equals 0.0", {0, 1, 2, 3.5f}, {0.0f, 9, -0.0f}, {0, 3.5f}, {0.0f}},
        {"an uncovered interval takes the first code listed", {0, 2, 3, 10}, {4, 6, 4}, {0, 2, 2.5f, 2.5f}, {4, 6, 4}},
        {"rock intervals running out: the rest keep 0", {0, 5}, {7}, {0, 4, 6, 8}, {7, 7, 0}},
        {"nothing covered and no types: 0", {20, 30}, {7}, {0, 4}, {0}},
        {"rock below the last interval not used", {0, 5, 50}, {1, 2}, {0, 5}, {1}},
        {"decreasing rock boundaries", {0, 5, 3}, {1, 2}, {0, 5}, {1}, true},
        {"decreasing database boundaries", {0, 5}, {1}, {0, 5, 4}, {1, 1}, true},
    };
    // One object serves the whole list, so totals or codes left from one case would show up in the
    // next. The last case also follows one that ended in an error.
    holith::Overlay overlay;
    for (const OverlayCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto& report = fortio::channels().open_text(13, "OVER.PRN", fortio::Status::Replace);
        // No case expects -1, so a slot that the overlay fails to write is noticed. The trailing 0
        // in "the rest keep 0" must therefore be set by the overlay itself.
        std::vector<float> got(c.cmpint.size() - 1, -1.0f);
        EXPECT_EQ(overlay.run(got, c.cmpint, c.assay, c.assint, fortio::pad("HOLE-1234567", 12), report), c.error);
        fortio::channels().close_all();
        if (!c.error) {
            EXPECT_EQ(got, c.expected);
            // Operator == takes -0.0 and 0.0 as equal, so the sign is compared separately. In that
            // case 0.0 and -0.0 cover 2.5 together against 1 of code 9, and the result must be the
            // 0.0 met first; counted apart, the longer -0.0 would win with 1.5.
            for (std::size_t k = 0; k < got.size(); ++k) EXPECT_EQ(std::signbit(got[k]), std::signbit(c.expected[k]));
        }
    }
}

TEST_F(HolithOverlay, WarningsAndTheIntervalDump) {
    auto& report = fortio::channels().open_text(13, "OVER.PRN", fortio::Status::Replace);
    holith::Overlay overlay;
    std::vector<float> v(2);
    // The zero lengths at 2 and at 3 give no more than warnings; the step back from 2 to 1 is the
    // error. The dump lists boundaries, so NASYINT = 3 is followed by four numbers and NCMP = 2 by
    // three. The first warning prints 12 characters of the hole name, the second warning and the
    // dump just 6.
    const std::vector<float> assint{0, 2, 2, 1}, assay{1, 2, 3}, cmpint{0, 3, 3};
    EXPECT_TRUE(overlay.run(v, cmpint, assay, assint, fortio::pad("HOLE-1234567", 12), report));
    fortio::channels().close_all();
    EXPECT_EQ(support::read_lines("OVER.PRN"),
              (Lines{" WARNING:  Zero length assay interval in hole HOLE-1234567 at         2.00",
                     " WARNING:  Zero length composite interval in hole HOLE-1 at         3.00", "", "",
                     " *** INTERVAL ERROR ***", " HOLE = HOLE-1", "", " COMPROCK:  NASYINT =     3", "       0.00",
                     "       2.00", "       2.00", "       1.00", " COMPROCK:  NCMP =     2", "       0.00", "       3.00",
                     "       3.00"}));
}

// ---- whole runs -------------------------------------------------------------

class HolithRun : public Base {
protected:
    // The small database of the run tests: a hole with three intervals, a surveyed one with two
    // and one with none. Rock codes 1 to 5 tell the intervals apart. The interleaved chain mixes
    // the records of the holes, so the tests read a hole through its layout, not by position in
    // the file.
    support::DhDatabase database() {
        support::DhDatabase db({"AU", "ZONE"});
        db.hole("DH001", 1000, 2000, 300).interval(0, 4, 1, {0.5f, 11}).interval(4, 8, 2, {0.6f, 12}).interval(8, 10, 3, {0.7f, 13});
        db.hole("DH002", 1010, 2000, 300).survey(5, 10, 80).interval(0, 6, 4, {0.8f, 14}).interval(6, 12, 5, {0.9f, 15});
        db.hole("EMPTY", 1020, 2000, 300);
        db.chain(support::Chain::Interleaved);
        return db;
    }
    // The project counts the database's holes, or none with `no_holes`.
    void make(const support::DhDatabase& db, bool no_holes = false) {
        store::Project p;
        db.apply_samples(p);
        db.apply_composites(p);
        // The database files are still written below; just the counts in the project say that
        // there are no holes.
        if (no_holes) p.sample_holes = p.composite_holes = 0;
        // The old folder has to be gone before the new one is built. Assignment alone would
        // construct the new folder first and destroy the old one after it.
        folder_.reset();
        folder_ = std::make_unique<support::ProjectFolder>(p);
        db.write_samples();
        db.write_composites();
    }
    // labno 0 stores into the rock field, 1 or 2 into that label of the samples. In these tests
    // dbtype 1 updates the samples and 4 the composites.
    frame::AnswerRecord answers(std::int32_t labno, std::int32_t valtype = 0, std::int32_t fileform = 1, float defval = 9,
                                std::int32_t dbtype = 1) {
        frame::AnswerRecord r(holith::holith_answers());
        r.set_pointer(1);
        r.set_text("ANSNAME", "Rock interval test");
        r.set_int("RECSIZE", 1916);
        r.set_int("DBTYPE", dbtype);
        r.set_int("VALTYPE", valtype);
        // The tests write this file as ROCK.TXT, so the runs also depend on the program finding it
        // whatever the case of the name.
        r.set_text("INFILE", "rock.txt");
        r.set_int("LABNO", labno);
        r.set_real("DEFVAL", defval);
        r.set_int("FILEFORM", fileform);
        return r;
    }
    // Writes the answer set, runs the program and returns its exit status, 0 for a completed run.
    // The FL argument names the flag file, in which a run leaves the name of its report.
    int holith(const frame::AnswerRecord& a) {
        support::write_answer_set("HOLITH.ANS", {a});
        return support::run_main("holith", {"FL=H.FLG"}, holith::HOLITH);
    }
    using Rec = support::StoredInterval;
    // Every interval record, in file order.
    std::vector<Rec> intervals(const char* file = "SAMP") const {
        return support::read_intervals(file, 2);
    }
    // Intervals of hole `h` in chain order.
    std::vector<Rec> hole(const support::DhLayoutInfo& l, std::size_t h, const char* file = "SAMP") const {
        // The layout holds record numbers that count from 1, hence the r - 1 below. Following them
        // gives the intervals down the hole although the records lie mixed in the file.
        const std::vector<Rec> all = intervals(file);
        std::vector<Rec> out;
        for (std::int32_t r : l.interval_records[h]) out.push_back(all[static_cast<std::size_t>(r - 1)]);
        return out;
    }
    // Cuts off what comes before the "Store new value" line. If that line is missing the result is
    // empty, so a test must check the size before it indexes into the body.
    Lines report_body() const {
        Lines all = support::read_lines("HOLITH.PRN");
        const auto at = std::find_if(all.begin(), all.end(), [](const std::string& s) { return s.find("Store new value") != std::string::npos; });
        return Lines(at, all.end());
    }
};

// DH001 has database intervals 0-4, 4-8 and 8-10. The middle one holds 1 of code 21 and 3 of code
// 22 and takes 22; the file stops at 8, so the last takes the default 9. In DH002 the interval 0-6
// is split evenly between 7 and 8 and takes 7, met first. The rock file names DH002 before DH001,
// so its order need not be that of the database.
TEST_F(HolithRun, ACleanFileRewritesOnlyTheChosenSlot) {
    const support::DhDatabase db = database();
    make(db);
    const support::DhLayoutInfo l = db.layout();
    write_text("ROCK.TXT", "DH002\n0,3,7\n3,12,8\n***\nDH001\n0,5,21\n5,8,22\n***\n");
    const std::string before = slurp("SAMP"), comp = slurp("COMP");
    ASSERT_EQ(holith(answers(2)), 0) << testing::PrintToString(boxes_.errors());
    EXPECT_EQ(hole(l, 0), (std::vector<Rec>{{1, {0.5f, 21}}, {2, {0.6f, 22}}, {3, {0.7f, 9}}}));  // bottom 8-10 default
    EXPECT_EQ(hole(l, 1), (std::vector<Rec>{{4, {0.8f, 7}}, {5, {0.9f, 8}}}));
    const std::string after = slurp("SAMP");
    const std::size_t recl = store::dh::interval_recl(2), slot = store::dh::interval_value_offset(2);
    ASSERT_EQ(after.size(), before.size());
    // The position within a record, i % recl, tells whether a byte belongs to the 4-byte slot of
    // label 2. Those four bytes may change; the rest must be as before, in the records of hole
    // EMPTY's neighbours and in the links between records alike.
    for (std::size_t i = 0; i < after.size(); ++i)
        if (i % recl < slot || i % recl >= slot + 4) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    EXPECT_EQ(slurp("COMP"), comp);
    EXPECT_EQ(slurp("H.FLG"), " HOLITH.PRN\r\n");
    EXPECT_FALSE(fs::exists(holith::kWorkFile));
    const Lines body = report_body();
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(body[0], "  Store new value ZONE  ");
    EXPECT_NE(std::find(body.begin(), body.end(), " NOTE:  No rock data entered for hole: EMPTY       "), body.end());
}

// The second line of DH002 starts at 2, before the 3 where the first one ended. DH001 is correct
// and comes earlier in the file, yet it must not be stored either, because the check reads the
// whole file before the update begins.
TEST_F(HolithRun, OneFatalErrorChangesNothing) {
    const support::DhDatabase db = database();
    make(db);
    write_text("ROCK.TXT", "DH001\n0,5,21\n***\nDH002\n0,3,7\n2,12,8\n***\n");
    const std::string samp = slurp("SAMP"), comp = slurp("COMP");
    EXPECT_NE(holith(answers(0)), 0);
    EXPECT_EQ(slurp("SAMP"), samp);
    EXPECT_EQ(slurp("COMP"), comp);
    EXPECT_EQ(boxes_.errors(), Lines{"ERROR: One or more fatal errors exist in input"});
    const Lines body = report_body();
    // Guards the end() - 3 below, which would be undefined on a shorter list.
    ASSERT_GE(body.size(), 3u);
    EXPECT_EQ(Lines(body.end() - 3, body.end()), (Lines{"  ***", "  DUE TO FATAL ERRORS, NO UPDATES WERE MADE!", "  ***"}));
    support::expect_golden("HOLITH.PRN", "holith", "HOLITH_fatal.PRN");
    EXPECT_EQ(slurp("H.FLG"), " HOLITH.PRN\r\n");
    EXPECT_FALSE(fs::exists(holith::kWorkFile));
}

TEST_F(HolithRun, CompositesAndTheOverlayError) {
    support::DhDatabase db = database();
    // The intervals run 10-20 and then 0-5, so the boundaries decrease. The input check accepts
    // this hole; the overlay refuses it, when the update is already under way.
    db.hole("BAD", 1030, 2000, 300).interval(10, 20, 1, {0, 0}).interval(0, 5, 1, {0, 0});
    make(db);
    const support::DhLayoutInfo l = db.layout();
    // Holes are updated in the order of this file: DH001 is stored before BAD stops the run, and
    // DH002 keeps its codes 4 and 5. BAD was added to the database last, so database order would
    // have reached DH002 first.
    write_text("ROCK.TXT", "DH001\n0,10,6\n***\nBAD\n0,20,6\n***\nDH002\n0,12,6\n***\n");
    const std::string samp = slurp("SAMP");
    EXPECT_NE(holith(answers(0, 0, 1, 9, 4)), 0);
    EXPECT_EQ(boxes_.errors(), Lines{"ERROR in Comprock routine: HOLITH"});
    EXPECT_EQ(slurp("SAMP"), samp);
    EXPECT_EQ(hole(l, 0, "COMP"), (std::vector<Rec>{{6, {0.5f, 11}}, {6, {0.6f, 12}}, {6, {0.7f, 13}}}));  // done before
    EXPECT_EQ(hole(l, 1, "COMP"), (std::vector<Rec>{{4, {0.8f, 14}}, {5, {0.9f, 15}}}));                  // not reached
    const Lines body = report_body();
    EXPECT_NE(std::find(body.begin(), body.end(), " *** INTERVAL ERROR ***"), body.end());
    EXPECT_EQ(slurp("H.FLG"), " HOLITH.PRN\r\n");
    EXPECT_FALSE(fs::exists(holith::kWorkFile));
}

TEST_F(HolithRun, RefusedBeforeAnyUpdate) {
    struct Case {
        const char* what;
        frame::AnswerRecord a;
        bool holes;
        std::string box;
        bool flag;  // the report explains the end: the flag names it
    };
    const std::vector<Case> cases{
        {"values into the rock field", answers(0, 1), true, "ERROR: Cannot store assay values in the rock code label slot!",
         false},
        {"a label the samples do not have", answers(3), true,
         "ERROR: Label 3 in HOLITH.ANS is not 0 or a label of the samples (1 to 2)", false},
        {"no drill holes", answers(0), false, "ERROR: No Drillholes Exist", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes a new folder for each case, so an H.FLG found afterwards comes from this run. The
        // box recorder is not renewed with it and is cleared separately.
        make(database(), !c.holes);
        write_text("ROCK.TXT", "DH001\n0,5,21\n***\n");
        const std::string samp = slurp("SAMP");
        boxes_.clear();
        EXPECT_NE(holith(c.a), 0);
        EXPECT_EQ(boxes_.errors(), Lines{c.box});
        EXPECT_EQ(slurp("SAMP"), samp);
        if (c.flag)
            EXPECT_EQ(slurp("H.FLG"), " HOLITH.PRN\r\n");
        else
            EXPECT_FALSE(fs::exists("H.FLG"));
    }
}

// The generator has a fixed seed, so the test repeats exactly. Depths are multiples of 0.25, which
// a float holds exactly and two decimals print in full, so nothing is lost in the text. The names
// include one with a blank and one of the full 12 characters, 14 with its quotes.
TEST_F(HolithRun, LtlistListingsReadBackUnchanged) {
    std::mt19937 gen(74);
    support::DhDatabase db({"AU", "ZONE"});
    const std::vector<std::string> names{"A", "DH-00000011", "DH-000000012", "H 4"};
    for (const std::string& n : names) {
        support::DhHole& h = db.hole(n, 1000, 2000, 300);
        float d = 0;
        for (int i = 0; i < 6; ++i) {
            const float len = 0.25f * static_cast<float>(1 + gen() % 40);
            h.interval(d, d + len, static_cast<float>(gen() % 10000), {0.1f, 2});
            d += len;
        }
        // The two ends of the valid code range, set by hand because random codes may miss them.
        h.intervals[1].rock = 0, h.intervals[2].rock = 9999;
    }
    // The same number goes to LTLIST as DELIM and to HOLITH as FILEFORM, so 1 must mean commas and
    // 2 tabs in both programs.
    for (std::int32_t delim : {1, 2}) {
        SCOPED_TRACE(delim);
        make(db);
        frame::AnswerRecord lt(ltlist::ltlist_answers());
        lt.set_pointer(1);
        lt.set_text("ANSNAME", "Listing");
        lt.set_int("RECLEN", static_cast<std::int32_t>(ltlist::kAnswerRecordLength));
        lt.set_int("IDATA", 1);
        lt.set_text("OUTFILE", "ROCK.TXT");
        lt.set_int("DELIM", delim);
        lt.set_int("NDEC", 2);
        support::write_answer_set("LTLIST.ANS", {lt});
        fs::remove("ROCK.TXT");
        ASSERT_EQ(support::run_main("ltlist", {}, ltlist::LTLIST), 0);
        const std::vector<Rec> before = intervals();
        // The codes are replaced by -1, which no hole was given, so an interval that HOLITH fails
        // to store differs from `before`. The copy leaves db intact for the next delimiter.
        support::DhDatabase cleared = db;  // the codes gone, then read back
        for (support::DhHole& h : cleared.holes())
            for (support::DhInterval& v : h.intervals) v.rock = -1;
        cleared.write_samples();
        ASSERT_EQ(holith(answers(0, 0, delim)), 0) << testing::PrintToString(boxes_.errors());
        EXPECT_EQ(intervals(), before);
    }
}

}  // namespace
