/*
 * Checks how a project is kept on disk: the 712-line text file PROJINFO.DAT, the framed binary
 * record PROJINFO.V40, and the conversion of an older binary file named PROJINFO. A test puts a
 * project file into a scratch folder, runs PROJLOAD, PROJGET, PROJWRITE or PROJCONV on it, and
 * compares the files byte for byte or the values one by one. The calls share one project in
 * memory, reached through store::project(), so a write puts out what the last load or assignment
 * left there. The failure tests check that a stopped run leaves the files it found as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <limits>

#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "platform/stop.hpp"
#include "store/project.hpp"
#include "support/box_recorder.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;
using store::Project;

namespace {

// Equal texts, or the first line where they differ.
::testing::AssertionResult same_text(const std::string& a, const std::string& b) {
    if (a == b) return ::testing::AssertionSuccess();
    // Index of the first difference. If one text is the start of the other, it stops at the end of
    // the shorter one.
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // Line ends before the difference, plus one, give a line number counted from 1, while the
    // lines[] indexes in the tests count from 0.
    const auto line = std::count(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(i), '\n') + 1;
    // Up to 60 characters beginning 20 before the difference: for i = 100 that is characters 80 to
    // 139. The start never lies beyond the end of either text, because i is at most the shorter
    // size.
    auto around = [i](const std::string& s) { return s.substr(i < 20 ? 0 : i - 20, 60); };
    return ::testing::AssertionFailure() << "texts differ on line " << line << " (sizes " << a.size() << ", "
                                         << b.size() << "): [" << around(a) << "] vs [" << around(b) << "]";
}

void spill(const fs::path& p, const std::string& s) {
    // Binary mode keeps the line ends exactly as the caller gave them, which the CR LF and
    // line-feed-only tests depend on. The stream closes on return, so the file is complete before
    // it is loaded.
    std::ofstream out(p, std::ios::binary);
    out << s;
}

// All 29 values of PROJGET in one struct, for comparisons.
struct Got {
    std::string title, unit;
    double east = 0, north = 0, elev = 0;
    float rot = 0, cs = 0, rs = 0, ls = 0;
    std::int32_t ncol = 0, nrow = 0, nlev = 0, nsl = 0, sholes = 0, sassays = 0, cassays = 0, itype = 0,
                 cur_s = 0, cur_c = 0, cur_g = 0, ncl = 0, choles = 0, ngl = 0, seam = 0, reserved = 0;
    store::LabelTable labs, labc, labg;
    store::IntypeTable intype{};
};

// The arguments are passed by position, and many neighbours have the same type, so a swapped pair
// would still compile. TwentyNineValuesInTheirOrder guards the order by giving most of them
// distinct values.
Got projget() {
    Got g;
    store::PROJGET(g.title, g.east, g.north, g.elev, g.rot, g.ncol, g.nrow, g.nlev, g.cs, g.rs, g.ls, g.unit,
                   g.nsl, g.labs, g.sholes, g.sassays, g.cassays, g.itype, g.cur_s, g.cur_c, g.cur_g, g.ncl,
                   g.labc, g.choles, g.ngl, g.labg, g.intype, g.seam, g.reserved);
    return g;
}

// Takes the first 27 values only: seam and reserved are not passed, so what the file holds for
// them has to survive a save without the caller's help.
void projconv(const Got& g) {
    store::PROJCONV(g.title, g.east, g.north, g.elev, g.rot, g.ncol, g.nrow, g.nlev, g.cs, g.rs, g.ls, g.unit,
                    g.nsl, g.labs, g.sholes, g.sassays, g.cassays, g.itype, g.cur_s, g.cur_c, g.cur_g, g.ncl,
                    g.labc, g.choles, g.ngl, g.labg, g.intype);
}

// The non-default project of the round trip.
Project sample_project() {
    // Columns, rows and levels, then their sizes. The three counts and the three sizes all differ,
    // so a mix-up shows in the lines.
    Project p = support::grid_project(100, 80, 30, 12.5f, 10, 7.5f);
    p.title = fortio::pad("COPPER HILL NORTH PIT", 64);
    // The origins have few binary digits after the point, so four decimals hold them exactly and
    // the round trip can be compared with plain equality.
    p.origin_east = 512345.125;
    p.origin_north = 7012345.5;
    p.origin_elev = 1250.75;
    p.rotation = 30;
    p.seam_mode = 1;
    p.reserved = 7;
    p.unit = "METRES";
    // Three labels here and twelve in the next table, against a count of 0 for the grades, let the
    // range checks on the current labels meet three different limits.
    support::set_labels(p.LABSNAM, p.n_sample_labels, {"CU", "AU", "MO"});
    support::set_labels(p.LABCNAM, p.n_composite_labels,
                        {"CUT", "CUOX", "AU", "AG", "MO", "AS", "FE", "S", "ZN", "PB", "RQD", "SG"});
    p.n_grade_labels = 0;
    p.sample_holes = 412;
    p.sample_assays = 98765;
    p.composite_assays = 23456;
    p.ITYPE = 5;
    p.cur_sample_label = 2;
    p.cur_composite_label = 12;
    p.cur_grade_label = 1;  // no grade labels: only 1 reads back unchanged
    p.composite_holes = 400;
    // INTYPE holds 100 groups of six. Group 2 is written at lines[313] and group 99 at lines[410],
    // the last line of the table.
    p.INTYPE[2] = {1, 2, 3, 4, 5, 1};
    p.INTYPE[99] = {0, 0, 0, 0, 0, 0};
    // One text in each of the three tables of 100: the first sample text, the twelfth composite
    // text and the last grade text. They land at lines[411], lines[522] and lines[710].
    p.sample_texts[0] = fortio::pad("Total copper %", 64);
    p.composite_texts[11] = fortio::pad("Specific gravity t/m3", 64);
    p.grade_texts[99] = fortio::pad("last grade text", 64);
    return p;
}

TEST(ProjectFile, EmptyFolderGetsTheDefaultProject) {
    support::ScratchDir dir;
    // Set up before the load so that the boxes shown by it are recorded.
    support::BoxRecorder boxes;
    Got g = projget();
    // Said before any program complains about the project it was given.
    EXPECT_EQ(boxes.infos(), std::vector<std::string>{"WARNING: No project file PROJINFO.DAT was found in this "
                                                      "folder; a default project of one block was written"});
    EXPECT_TRUE(boxes.errors().empty());
    const std::string golden =
        fortio::read_all_text(fs::path(STRATIVA_SOURCE_DIR) / "tests/store/golden/PROJINFO_default.DAT");
    // An empty golden text would make the comparison below meaningless, so the test ends here.
    ASSERT_FALSE(golden.empty());
    EXPECT_TRUE(same_text(fortio::read_all_text(dir.file("PROJINFO.DAT")), golden));
    bool crlf = false;
    // The count is 6 lines up to the sample label count, 100 sample labels, 4 lines of counts and
    // current labels, 100 composite labels, 1 line of counts, 100 grade labels, 100 INTYPE lines,
    // 300 texts and the empty last line: 712.
    EXPECT_EQ(support::read_lines(dir.file("PROJINFO.DAT"), &crlf).size(), 712u);
    EXPECT_TRUE(crlf);

    EXPECT_EQ(g.title, std::string(64, ' '));
    EXPECT_EQ(g.ncol, 1);
    EXPECT_EQ(g.nrow, 1);
    EXPECT_EQ(g.nlev, 1);
    EXPECT_EQ(g.cs, 20.0f);
    EXPECT_EQ(g.rs, 20.0f);
    EXPECT_EQ(g.ls, 10.0f);
    EXPECT_EQ(g.unit, "FEET  ");
    EXPECT_EQ(g.nsl, 1);
    EXPECT_EQ(g.ncl, 1);
    EXPECT_EQ(g.ngl, 1);
    EXPECT_EQ(g.itype, 0);
    for (const auto& grp : g.intype)
        for (auto v : grp) EXPECT_EQ(v, -1);
    // Making the default project writes the text file only; the V40 file appears when PROJCONV
    // saves or an old binary project is converted.
    EXPECT_FALSE(fs::exists(dir.file("PROJINFO.V40")));
}

TEST(ProjectFile, RoundTripOfANonDefaultProjectIsByteIdentical) {
    support::ScratchDir dir;
    support::write_project(sample_project(), dir.path());
    const std::string first = fortio::read_all_text(dir.file("PROJINFO.DAT"));
    store::PROJLOAD();
    // With the file gone, PROJWRITE has to build it from the project in memory, so a match cannot
    // come from a file that was simply left alone.
    fs::remove(dir.file("PROJINFO.DAT"));
    store::PROJWRITE();
    EXPECT_TRUE(same_text(fortio::read_all_text(dir.file("PROJINFO.DAT")), first));
    // The second pass writes over a file that exists, after a fresh load of it.
    store::PROJLOAD();
    store::PROJWRITE();
    EXPECT_TRUE(same_text(fortio::read_all_text(dir.file("PROJINFO.DAT")), first));

    auto lines = support::read_lines(dir.file("PROJINFO.DAT"));
    ASSERT_EQ(lines.size(), 712u);
    // A line begins with one blank, then come the fields: fifteen columns with four decimals for a
    // real here and eight columns for an integer in the next line.
    EXPECT_EQ(lines[1], "     512345.1250   7012345.5000      1250.7500        30.0000");
    EXPECT_EQ(lines[2], "      100      80      30       1       7");
    EXPECT_EQ(lines[3], "         12.5000        10.0000         7.5000");
    EXPECT_EQ(lines[4], " METRES");
    EXPECT_EQ(lines[5], "        3");
    // The second sample label. Labels are padded to six characters after the leading blank.
    EXPECT_EQ(lines[7], " AU    ");
    EXPECT_EQ(lines[108], "        2      12       1");
    // The composite hole count shares its line with the grade label count, which is 0 in this
    // project.
    EXPECT_EQ(lines[210], "      400       0");
    EXPECT_EQ(lines[313], "     1    2    3    4    5    1");
    EXPECT_EQ(lines[410], "     0    0    0    0    0    0");
    EXPECT_EQ(lines[411], " " + fortio::pad("Total copper %", 64));
    EXPECT_EQ(lines[710], " " + fortio::pad("last grade text", 64));
    // The file ends in an empty line, which read_lines counts as the 712th.
    EXPECT_EQ(lines[711], "");

    // Values as written, except the clamped current grade label.
    const Project& p = store::project();
    // Built afresh rather than kept from above, so the expected values do not pass through the
    // store.
    const Project want = sample_project();
    EXPECT_EQ(p.title, want.title);
    EXPECT_EQ(p.origin_east, want.origin_east);
    EXPECT_EQ(p.rotation, 30.0f);
    EXPECT_EQ(p.LABCNAM, want.LABCNAM);
    EXPECT_EQ(p.INTYPE, want.INTYPE);
    EXPECT_EQ(p.composite_texts, want.composite_texts);
    EXPECT_EQ(p.cur_grade_label, 1);
}

// The text file keeps four decimals, so precision beyond them is lost on the first write:
// 123456.789012 is written as 123456.7890 and 12.345678 as 12.3457. Reading gives the number
// nearest to the written decimals, so equality with the rounded literals holds.
TEST(ProjectFile, RealsComeBackRoundedToFourDecimals) {
    Project p;
    p.origin_east = 123456.789012;
    p.rotation = 12.345678f;
    p.col_size = 0.33333f;
    support::ScratchDir dir;
    support::write_project(p, dir.path());
    store::PROJLOAD();
    EXPECT_EQ(store::project().origin_east, 123456.789);
    EXPECT_EQ(store::project().rotation, 12.3457f);
    EXPECT_EQ(store::project().col_size, 0.3333f);
}

TEST(ProjectGet, TwentyNineValuesInTheirOrder) {
    support::ScratchDir dir;
    Project p = sample_project();
    // Two grade labels make 2 a valid current grade label; with the sample's count of 0 it would
    // read back as 1.
    p.n_grade_labels = 2;
    p.cur_grade_label = 2;
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"G1", "G2"});
    support::write_project(p, dir.path());
    Got g = projget();
    EXPECT_EQ(g.title, p.title);                      // 1
    EXPECT_EQ(g.east, 512345.125);                    // 2
    EXPECT_EQ(g.north, 7012345.5);                    // 3
    EXPECT_EQ(g.elev, 1250.75);                       // 4
    EXPECT_EQ(g.rot, 30.0f);                          // 5
    EXPECT_EQ(g.ncol, 100);                           // 6
    EXPECT_EQ(g.nrow, 80);                            // 7
    EXPECT_EQ(g.nlev, 30);                            // 8
    EXPECT_EQ(g.cs, 12.5f);                           // 9
    EXPECT_EQ(g.rs, 10.0f);                           // 10
    EXPECT_EQ(g.ls, 7.5f);                            // 11
    EXPECT_EQ(g.unit, "METRES");                      // 12
    EXPECT_EQ(g.nsl, 3);                              // 13
    EXPECT_EQ(g.labs, p.LABSNAM);                     // 14
    EXPECT_EQ(g.sholes, 412);                         // 15
    EXPECT_EQ(g.sassays, 98765);                      // 16
    EXPECT_EQ(g.cassays, 23456);                      // 17
    EXPECT_EQ(g.itype, 5);                            // 18
    EXPECT_EQ(g.cur_s, 2);                            // 19
    EXPECT_EQ(g.cur_c, 12);                           // 20
    EXPECT_EQ(g.cur_g, 2);                            // 21
    EXPECT_EQ(g.ncl, 12);                             // 22
    EXPECT_EQ(g.labc, p.LABCNAM);                     // 23
    EXPECT_EQ(g.choles, 400);                         // 24
    EXPECT_EQ(g.ngl, 2);                              // 25
    EXPECT_EQ(g.labg, p.LABGNAM);                     // 26
    EXPECT_EQ(g.intype, p.INTYPE);                    // 27
    EXPECT_EQ(g.seam, 1);                             // 28: from line 3
    EXPECT_EQ(g.reserved, 7);                         // 29
}

// A current label is kept if it lies from 1 to the count of its table, and reads as 1 otherwise.
// The counts here are 3, 12 and 0, so in the third case 3 stays, being equal to its count, while
// 13 becomes 1.
TEST(ProjectLoad, CurrentLabelsOutOfRangeReadAsOne) {
    struct Case {
        std::int32_t s, c, g;      // current labels in the file
        std::int32_t ws, wc, wg;   // as read
    } cases[] = {
        {2, 12, 0, 2, 12, 1},   // grade count 0: every value reads as 1
        {0, 0, 1, 1, 1, 1},
        {3, 13, 1, 3, 1, 1},    // above the composite count
        {4, -5, 1, 1, 1, 1},
        {1, 7, 1, 1, 7, 1},
    };
    for (const auto& c : cases) {
        support::ScratchDir dir;
        Project p = sample_project();
        p.cur_sample_label = c.s;
        p.cur_composite_label = c.c;
        p.cur_grade_label = c.g;
        support::write_project(p, dir.path());
        // Taken before the load, because the correction is made in memory and must not reach the
        // file.
        const std::string before = fortio::read_all_text(dir.file("PROJINFO.DAT"));
        Got g = projget();
        EXPECT_EQ(g.cur_s, c.ws) << c.s;
        EXPECT_EQ(g.cur_c, c.wc) << c.c;
        EXPECT_EQ(g.cur_g, c.wg) << c.g;
        EXPECT_TRUE(same_text(fortio::read_all_text(dir.file("PROJINFO.DAT")), before));  // the file keeps its values
    }
}

TEST(ProjectLoad, ShortLinesReadAsBlanksAndTheLastEmptyLineIsOptional) {
    support::ScratchDir dir;
    auto lines = store::project_lines(sample_project());
    // The number also ends one column earlier than in a written line, with four blanks before it
    // instead of five, and still reads as 512345.125.
    lines[1] = "    512345.1250";  // north, elevation and rotation missing: 0
    lines[2] = "      100      80      30";  // seam mode and reserved missing: 0
    // One letter for a field of six: the rest reads as blanks, giving "M     ".
    lines[4] = " M";
    lines[411] = "";               // a blank text
    // project_lines returns the empty last line as an element of its own, so dropping it leaves
    // the last grade text as the end of the file.
    lines.pop_back();              // no final empty line
    std::string text;
    for (auto& l : lines) text += l + "\r\n";
    spill(dir.file("PROJINFO.DAT"), text);
    store::PROJLOAD();
    const Project& p = store::project();
    EXPECT_EQ(p.origin_east, 512345.125);
    EXPECT_EQ(p.origin_north, 0.0);
    EXPECT_EQ(p.rotation, 0.0f);
    EXPECT_EQ(p.seam_mode, 0);
    EXPECT_EQ(p.reserved, 0);
    EXPECT_EQ(p.unit, "M     ");
    EXPECT_EQ(p.sample_texts[0], std::string(64, ' '));
    EXPECT_EQ(p.grade_texts[99], fortio::pad("last grade text", 64));
}

// Files with bare line feeds load like those with CR LF. The twelfth composite label is checked
// because a carriage return taken for text, or a line lost on the way, would show there.
TEST(ProjectLoad, LineFeedOnlyFilesAreRead) {
    support::ScratchDir dir;
    std::string text;
    for (auto& l : store::project_lines(sample_project())) text += l + "\n";
    spill(dir.file("PROJINFO.DAT"), text);
    Got g = projget();
    EXPECT_EQ(g.ncol, 100);
    EXPECT_EQ(g.labc[11], "SG    ");
}

// Damage of three sorts: letters in number fields, missing lines, and numbers outside their
// limits. A file like that must stop the load, not be replaced by the default project that an
// empty folder gets. For the model size, 2048 x 1e8 x 1e8 blocks of 4 bytes come to about 8.2e19,
// above the 1.8e19 that 64 bits can count.
TEST(ProjectLoad, UnreadableFileEndsTheRunWithoutWritingBack) {
    auto edit = [](int line, std::string text) {
        // Line numbers count from 1 here, so edit(314, ...) changes l[313], the third INTYPE
        // group. The text is captured by value because the function runs after edit has returned.
        return [line, text](std::vector<std::string>& l) { l[static_cast<std::size_t>(line - 1)] = text; };
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<std::string>&)> damage;
    } cases[] = {
        {"letters in NCOL", edit(3, "     1x0      80      30       1       0")},
        {"letters in a real", edit(4, "        12.5000     ten.0000         7.5000")},
        {"letters in INTYPE", edit(314, "     1    2    3    4    5    a")},
        {"file cut after 300 lines", [](std::vector<std::string>& l) { l.resize(300); }},
        {"empty file", [](std::vector<std::string>& l) { l.clear(); }},
        {"NCOL above 2048", edit(3, "     2049      80      30       1       0")},
        {"NCOL 0", edit(3, "        0      80      30       1       0")},
        {"NROW 0", edit(3, "      100       0      30       1       0")},
        {"NLEV -1", edit(3, "      100      80      -1       1       0")},
        // 2048 x 99999999 x 99999999 blocks of 4 bytes: no 64-bit size.
        {"model size beyond 64 bits", edit(3, "     2048999999999999999999       1       0")},
        {"sample label count 101", edit(6, "      101")},
        {"composite label count 200", edit(110, "      200")},
        {"grade label count -1", edit(211, "      400      -1")},
    };
    for (const auto& c : cases) {
        support::ScratchDir dir;
        // A sound set of lines for each case, so that one damage is tested at a time.
        auto lines = store::project_lines(sample_project());
        c.damage(lines);
        std::string text;
        for (auto& l : lines) text += l + "\r\n";
        spill(dir.file("PROJINFO.DAT"), text);
        // Caught by hand, since the kind of the stop is checked as well as its type.
        try {
            store::PROJLOAD();
            ADD_FAILURE() << c.what << ": no stop";
        } catch (const platform::ProgramStop& s) {
            EXPECT_EQ(s.kind, platform::ProgramStop::Kind::EndSequence) << c.what;
        }
        EXPECT_TRUE(same_text(fortio::read_all_text(dir.file("PROJINFO.DAT")), text)) << c.what;
        // The stop must not leave the project channel open, as further loads follow in the same
        // process.
        EXPECT_FALSE(fortio::channels().is_open(store::kProjectChannel)) << c.what;
        // PROJCONV stops at its load, before any write-back.
        EXPECT_THROW(projconv(Got{}), platform::ProgramStop) << c.what;
        EXPECT_TRUE(same_text(fortio::read_all_text(dir.file("PROJINFO.DAT")), text)) << c.what;
    }
}

TEST(ProjectLoad, OldBinaryProjectIsConvertedAndKeptAsV40) {
    support::ScratchDir dir;
    Project old = sample_project();
    // 1000.1 kept in 4 bytes is about 1000.09998, so the loaded value equals double(1000.1f) and
    // not 1000.1. With four decimals both are written as 1000.1000.
    old.origin_east = 1000.1;  // not exact in 4 bytes
    old.origin_north = 2000.2;
    old.origin_elev = 300.3;
    old.cur_grade_label = 5;  // not range-checked on this path
    support::write_old_project(old, dir.path());
    // Read before the load, which moves the file to its new name.
    const std::string old_bytes = fortio::read_all_text(dir.file("PROJINFO"));

    store::PROJLOAD();
    EXPECT_FALSE(fs::exists(dir.file("PROJINFO")));
    // The old file is kept under the new name with its bytes unchanged; it is not written anew in
    // the layout that PROJCONV uses.
    EXPECT_TRUE(same_text(fortio::read_all_text(dir.file("PROJINFO.V40")), old_bytes));
    ASSERT_TRUE(fs::exists(dir.file("PROJINFO.DAT")));
    EXPECT_EQ(store::project().cur_grade_label, 5);
    EXPECT_EQ(store::project().origin_east, double(1000.1f));

    // The new project file holds the old values, seam mode 0 and blank texts.
    Project want = old;
    // The expected lines are built from the 4-byte values, because those are what the old file can
    // hold.
    want.origin_east = double(1000.1f);
    want.origin_north = double(2000.2f);
    want.origin_elev = double(300.3f);
    want.seam_mode = 0;
    want.reserved = 0;
    want.sample_texts.fill(std::string(64, ' '));
    want.composite_texts.fill(std::string(64, ' '));
    want.grade_texts.fill(std::string(64, ' '));
    // The 5 goes into the new text file as it stands, although the grade label count is 0.
    want.cur_grade_label = 5;
    std::string want_text;
    for (auto& l : store::project_lines(want)) want_text += l + "\r\n";
    EXPECT_TRUE(same_text(fortio::read_all_text(dir.file("PROJINFO.DAT")), want_text));
    auto lines = support::read_lines(dir.file("PROJINFO.DAT"));
    EXPECT_EQ(lines[1], "       1000.1000      2000.2000       300.3000        30.0000");
    EXPECT_EQ(lines[2], "      100      80      30       0       0");

    // The next load reads the new file; the current labels are clamped then.
    Got g = projget();
    // The file still says 5; the load of the text file turns it into 1 as for any label above its
    // count.
    EXPECT_EQ(g.cur_g, 1);
    EXPECT_EQ(g.labc, old.LABCNAM);
}

TEST(ProjectLoad, LongerOldRecordUsesItsFirstBytes) {
    support::ScratchDir dir;
    // The last argument sets the record length in bytes. What follows the known fields is ignored
    // and the conversion goes on as usual.
    support::write_old_project(sample_project(), dir.path(), 5000);
    Got g = projget();
    EXPECT_EQ(g.ncol, 100);
    EXPECT_EQ(g.intype[2][5], 1);
    EXPECT_TRUE(fs::exists(dir.file("PROJINFO.V40")));
}

TEST(ProjectLoad, ShortOldRecordIsRefusedAndNothingMoves) {
    // 4353 is one byte short of 4354, the 4366 bytes of the V40 record less 12 for three origins
    // kept in 4 bytes instead of 8. The other two are a record cut early and an empty one.
    for (std::size_t bytes : {std::size_t(4353), std::size_t(100), std::size_t(0)}) {
        support::ScratchDir dir;
        support::write_old_project(sample_project(), dir.path(), bytes);
        const std::string old_bytes = fortio::read_all_text(dir.file("PROJINFO"));
        EXPECT_THROW(store::PROJLOAD(), platform::ProgramStop) << bytes;
        EXPECT_TRUE(same_text(fortio::read_all_text(dir.file("PROJINFO")), old_bytes));
        EXPECT_FALSE(fs::exists(dir.file("PROJINFO.V40")));
        EXPECT_FALSE(fs::exists(dir.file("PROJINFO.DAT")));
    }
    support::ScratchDir dir;  // framing broken
    // Ten bytes that form no framed record. Taken as a length in front of a record, four letters x
    // make 2021161080, far more than the file holds.
    spill(dir.file("PROJINFO"), std::string(10, 'x'));
    EXPECT_THROW(store::PROJLOAD(), platform::ProgramStop);
    EXPECT_FALSE(fs::exists(dir.file("PROJINFO.DAT")));
}

// The old binary file holds 4-byte reals: a damaged one may hold NaN or an
// infinity, which the text file could not hold (it was written as "NaN" and
// then read no more, the old file already moved away).
TEST(ProjectLoad, OldRecordWithAValueThatIsNoNumberIsRefusedAndNothingMoves) {
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        support::ScratchDir dir;
        store::Project p = sample_project();
        p.rotation = bad;
        support::write_old_project(p, dir.path());
        const std::string old_bytes = fortio::read_all_text(dir.file("PROJINFO"));
        support::BoxRecorder boxes;
        // The refusal has to come before the rename: once the old file had moved away, a failed
        // write would leave the folder without a project it could load.
        EXPECT_THROW(store::PROJLOAD(), platform::ProgramStop) << bad;
        EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR writing project information file PROJINFO.DAT: a "
                                                            "value is too large for its field or not a number; the "
                                                            "file was not changed"}));
        EXPECT_TRUE(same_text(fortio::read_all_text(dir.file("PROJINFO")), old_bytes));
        EXPECT_FALSE(fs::exists(dir.file("PROJINFO.V40")));
        EXPECT_FALSE(fs::exists(dir.file("PROJINFO.DAT")));
    }
}

// Texts of the old binary file may hold any bytes: a line end among them
// split its line of the text file, which then read no more.
TEST(ProjectLoad, LineEndsInOldTextsAreWrittenAsBlanks) {
    support::ScratchDir dir;
    store::Project p = sample_project();
    // Each carriage return and each line feed becomes one blank, so the texts keep their length:
    // the pair after "Pit" gives two blanks, and the line feed at the end merges with the padding.
    p.title = fortio::pad("Pit\r\nDesign\n", 64);
    p.unit = "ME\rTRE";
    p.LABSNAM[0] = "\nCU   ";
    support::write_old_project(p, dir.path());
    store::PROJLOAD();
    store::Project back;
    // Read from the file into a separate project, since the one in memory would not show whether
    // the written lines can be read again.
    store::read_project_file(dir.file("PROJINFO.DAT"), back);
    EXPECT_EQ(back.title, fortio::pad("Pit  Design", 64));
    EXPECT_EQ(back.unit, "ME TRE");
    EXPECT_EQ(back.LABSNAM[0], " CU   ");
    // Values from a line near the top and from the INTYPE lines further down show that no text
    // split its line and shifted those after it.
    EXPECT_EQ(back.NCOL, p.NCOL);
    EXPECT_EQ(back.INTYPE, p.INTYPE);
}

TEST(ProjectLoad, ConversionThatCannotWriteTheNewFileKeepsTheOldOne) {
    support::ScratchDir dir;
    support::write_old_project(sample_project(), dir.path());
    const std::string old_bytes = fortio::read_all_text(dir.file("PROJINFO"));
    // The new text is first written to PROJINFO.DAT.NEW. A folder of that name blocks this step,
    // which makes the failure repeatable.
    fs::create_directory(dir.file("PROJINFO.DAT.NEW"));  // the new file cannot be made
    EXPECT_THROW(store::PROJLOAD(), platform::ProgramStop);
    EXPECT_TRUE(same_text(fortio::read_all_text(dir.file("PROJINFO")), old_bytes));
    EXPECT_FALSE(fs::exists(dir.file("PROJINFO.V40")));
    EXPECT_FALSE(fs::exists(dir.file("PROJINFO.DAT")));
    // Once it can be written, the next load converts as usual.
    fs::remove(dir.file("PROJINFO.DAT.NEW"));
    // The failed try left the old file under its own name, so it is found again and converted.
    EXPECT_EQ(projget().ncol, 100);
    EXPECT_TRUE(fs::exists(dir.file("PROJINFO.V40")));
}

TEST(ProjectLoad, NamesAreFoundInAnyCase) {
    support::ScratchDir dir;
    support::write_project(sample_project(), dir.path());
    // The load has to find the lower-case name, and the write has to go back to that same file
    // instead of making a second one in upper case.
    fs::rename(dir.file("PROJINFO.DAT"), dir.file("projinfo.dat"));
    Got g = projget();
    EXPECT_EQ(g.ncol, 100);
    store::PROJWRITE();
    EXPECT_TRUE(fs::exists(dir.file("projinfo.dat")));
    // This check presumes a file system that tells upper case from lower case.
    EXPECT_FALSE(fs::exists(dir.file("PROJINFO.DAT")));
}

TEST(ProjectWrite, FailedWriteLeavesTheOldFileWhole) {
    support::ScratchDir dir;
    support::write_project(sample_project(), dir.path());
    const std::string before = fortio::read_all_text(dir.file("PROJINFO.DAT"));
    // PROJWRITE puts out the project in memory, so it is loaded first and then changed in one
    // value.
    store::PROJLOAD();
    fs::create_directory(dir.file("PROJINFO.DAT.NEW"));  // the temporary cannot be made
    store::project().NCOL = 5;
    EXPECT_THROW(store::PROJWRITE(), platform::ProgramStop);
    EXPECT_TRUE(same_text(fortio::read_all_text(dir.file("PROJINFO.DAT")), before));
    fs::remove(dir.file("PROJINFO.DAT.NEW"));
    // The failed write did not undo the change in memory: the same call now succeeds and writes
    // NCOL as 5.
    store::PROJWRITE();
    EXPECT_EQ(support::read_lines(dir.file("PROJINFO.DAT"))[2], "        5      80      30       1       7");
    // One entry in the folder: the temporary has become the project file and nothing else is left
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A value the reader takes but the 15 columns cannot hold (a block size of
// 1e10) would be written as asterisks and the project would read no more.
TEST(ProjectWrite, ValueTooLargeForItsFieldKeepsTheOldFile) {
    support::ScratchDir dir;
    support::write_project(sample_project(), dir.path());
    auto lines = support::read_lines(dir.file("PROJINFO.DAT"));
    // The number fills the 15 columns with one decimal and so can be read. Written with four
    // decimals it is 10000000000.0000, 16 characters, one too many.
    lines[3] = "  10000000000.0        10.0000        10.0000";
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    { std::ofstream(dir.file("PROJINFO.DAT"), std::ios::binary) << text; }
    store::PROJLOAD();
    EXPECT_EQ(store::project().col_size, 1e10f);
    EXPECT_THROW(store::PROJWRITE(), platform::ProgramStop);
    // The file still holds the line with one decimal, which a rewrite would not have produced.
    EXPECT_EQ(fortio::read_all_text(dir.file("PROJINFO.DAT")), text);
    EXPECT_FALSE(fs::exists(dir.file("PROJINFO.DAT.NEW")));
}

// PROJCONV saves the same arguments in two ways. PROJINFO.DAT takes the title, the label state,
// the hole and assay counts and INTYPE from the caller, and keeps its own origin, grid, unit and
// texts. PROJINFO.V40 takes the caller's values throughout, so the east of 1.0, the 7 columns and
// the unit INCHES show up there only.
TEST(ProjectConv, StoresLabelStateAndWritesV40) {
    support::ScratchDir dir;
    Project file = sample_project();
    // Five labels in the file against the two the caller passes later, so the labels beyond the
    // caller's count can be followed.
    support::set_labels(file.LABSNAM, file.n_sample_labels, {"S1", "S2", "S3", "S4", "S5"});
    support::write_project(file, dir.path());

    Got g = projget();
    // The caller's values: only some of them reach the project file.
    g.title = fortio::pad("AFTER PRESORT", 64);
    g.east = 1.0;          // not stored: origin stays
    g.ncol = 7;            // not stored: grid stays
    g.unit = "INCHES";     // not stored
    g.nsl = 2;
    g.labs[0] = "NEW1  ";
    g.labs[1] = "NEW2  ";
    g.labs[2] = "NEW3  ";  // beyond the count: the file keeps "S3"
    g.sholes = 11;
    g.sassays = 12;
    g.cassays = 13;
    g.itype = 2;
    g.cur_s = 2;
    g.cur_c = 3;
    g.cur_g = 1;
    g.ncl = 3;
    g.choles = 14;
    g.ngl = 1;
    g.labg[0] = "GRD   ";
    g.intype[2][5] = 1;    // label 3 presorted from composites
    // Was -1 in the file, so the change shows at the end of the first INTYPE line.
    g.intype[0][5] = 0;
    projconv(g);

    auto lines = support::read_lines(dir.file("PROJINFO.DAT"));
    ASSERT_EQ(lines.size(), 712u);
    EXPECT_EQ(lines[0], " " + fortio::pad("AFTER PRESORT", 64));
    EXPECT_EQ(lines[1], "     512345.1250   7012345.5000      1250.7500        30.0000");
    EXPECT_EQ(lines[2], "      100      80      30       1       7");
    EXPECT_EQ(lines[4], " METRES");
    EXPECT_EQ(lines[5], "        2");
    EXPECT_EQ(lines[6], " NEW1  ");
    EXPECT_EQ(lines[7], " NEW2  ");
    // The count is now 2, but the labels behind it stay in the file as they were.
    EXPECT_EQ(lines[8], " S3    ");
    EXPECT_EQ(lines[9], " S4    ");
    EXPECT_EQ(lines[106], "       11      12      13");
    EXPECT_EQ(lines[107], "        2");
    EXPECT_EQ(lines[108], "        2       3       1");
    EXPECT_EQ(lines[109], "        3");
    EXPECT_EQ(lines[210], "       14       1");
    EXPECT_EQ(lines[211], " GRD   ");
    EXPECT_EQ(lines[313], "     1    2    3    4    5    1");  // line 314
    EXPECT_EQ(lines[311], "    -1   -1   -1   -1   -1    0");
    EXPECT_EQ(lines[411], " " + fortio::pad("Total copper %", 64));  // texts kept

    Got back = projget();
    EXPECT_EQ(back.intype[2][5], 1);
    EXPECT_EQ(back.ncol, 100);

    // PROJINFO.V40: one framed record of 4366 bytes with the caller's values.
    auto v40 = fortio::read_all_bytes(dir.file("PROJINFO.V40"));
    // The record is framed by its length in 4 bytes, once before and once after, hence 8 bytes
    // more.
    ASSERT_EQ(v40.size(), 4366u + 8u);
    fortio::CBytes all(v40.data(), v40.size());
    EXPECT_EQ(fortio::get_i32(all, 0), 4366);
    // The closing length stands at 4 + 4366 = 4370.
    EXPECT_EQ(fortio::get_i32(all, 4370), 4366);
    fortio::CBytes r = all.subspan(4, 4366);
    EXPECT_EQ(fortio::get_text(r, 0, 64), fortio::pad("AFTER PRESORT", 64));
    // The three origins take 8 bytes each, at 64, 72 and 80; the rotation after them and the block
    // sizes take 4.
    EXPECT_EQ(fortio::get_f64(r, 64), 1.0);
    EXPECT_EQ(fortio::get_f64(r, 72), 7012345.5);
    EXPECT_EQ(fortio::get_f64(r, 80), 1250.75);
    EXPECT_EQ(fortio::get_f32(r, 88), 30.0f);
    EXPECT_EQ(fortio::get_i32(r, 92), 7);
    EXPECT_EQ(fortio::get_i32(r, 96), 80);
    EXPECT_EQ(fortio::get_i32(r, 100), 30);
    EXPECT_EQ(fortio::get_f32(r, 104), 12.5f);
    EXPECT_EQ(fortio::get_f32(r, 112), 7.5f);
    EXPECT_EQ(fortio::get_text(r, 116, 6), "INCHES");
    // Fields follow each other without padding: the unit has 6 bytes at 116, which puts this
    // integer at 122, not a multiple of 4.
    EXPECT_EQ(fortio::get_i32(r, 122), 2);
    EXPECT_EQ(fortio::get_text(r, 126, 6), "NEW1  ");
    // The third label, at 126 + 2 x 6. The V40 record takes the whole table from the caller, even
    // beyond the count of 2.
    EXPECT_EQ(fortio::get_text(r, 138, 6), "NEW3  ");
    EXPECT_EQ(fortio::get_i32(r, 726), 11);
    EXPECT_EQ(fortio::get_i32(r, 738), 2);
    EXPECT_EQ(fortio::get_i32(r, 742), 2);
    EXPECT_EQ(fortio::get_i32(r, 754), 3);
    EXPECT_EQ(fortio::get_text(r, 758 + 6 * 11, 6), "SG    ");
    EXPECT_EQ(fortio::get_i32(r, 1358), 14);
    EXPECT_EQ(fortio::get_i32(r, 1362), 1);
    EXPECT_EQ(fortio::get_text(r, 1366, 6), "GRD   ");
    // Groups of six are stored one after another, so group 2, item 5 is number 17 of the table, at
    // 1966 + 68 = 2034.
    EXPECT_EQ(fortio::get_i32(r, 1966 + 4 * (6 * 2 + 5)), 1);
    // The last of the 600 integers, at 4362, ends exactly at 4366.
    EXPECT_EQ(fortio::get_i32(r, 1966 + 4 * 599), 0);
}

// Every run saves the project at its start and its end. A save that would
// put back the same bytes leaves both files untouched; any other save
// writes them.
TEST(ProjectConv, UnchangedSavesKeepTheFiles) {
    support::ScratchDir dir;
    support::write_project(sample_project(), dir.path());
    Got g = projget();
    // The first save creates PROJINFO.V40, so that the second one has both files to compare with.
    projconv(g);
    const std::string dat = fortio::read_all_text(dir.file("PROJINFO.DAT"));
    const auto v40 = fortio::read_all_bytes(dir.file("PROJINFO.V40"));
    // Times set a day back make a rewrite visible even on a file system with coarse time stamps.
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const char* name : {"PROJINFO.DAT", "PROJINFO.V40"}) fs::last_write_time(dir.file(name), long_ago);

    projconv(g);
    for (const char* name : {"PROJINFO.DAT", "PROJINFO.V40"}) EXPECT_EQ(fs::last_write_time(dir.file(name)), long_ago);
    EXPECT_EQ(fortio::read_all_text(dir.file("PROJINFO.DAT")), dat);
    EXPECT_EQ(fortio::read_all_bytes(dir.file("PROJINFO.V40")), v40);

    // The same lines with line feeds only are written back with CR LF.
    std::string lf = dat;
    // The lines and values are the same, but the bytes are not, and it is the bytes that decide
    // whether the file is written.
    std::erase(lf, '\r');
    spill(dir.file("PROJINFO.DAT"), lf);
    projconv(g);
    EXPECT_EQ(fortio::read_all_text(dir.file("PROJINFO.DAT")), dat);

    // One byte changed in each file, sizes kept: both are written again.
    std::string damaged = dat;
    // Character 0 is the leading blank, so this replaces the first letter of the title. The file
    // still loads, and the caller's title puts the letter right.
    damaged[1] = 'X';
    spill(dir.file("PROJINFO.DAT"), damaged);
    auto v40_damaged = v40;
    // Byte 10 lies in the title, behind the 4-byte length. With the size unchanged, only a
    // comparison of the contents can notice it.
    v40_damaged[10] = std::byte{0x7f};
    {
        // The inner block closes the stream, so the damaged bytes are on disk before the next save
        // reads them.
        std::ofstream out(dir.file("PROJINFO.V40"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(v40_damaged.data()), static_cast<std::streamsize>(v40.size()));
    }
    projconv(g);
    EXPECT_EQ(fortio::read_all_text(dir.file("PROJINFO.DAT")), dat);
    EXPECT_EQ(fortio::read_all_bytes(dir.file("PROJINFO.V40")), v40);

    // A changed value replaces the files.
    g.sholes = 413;
    projconv(g);
    EXPECT_NE(fortio::read_all_text(dir.file("PROJINFO.DAT")), dat);
    EXPECT_NE(fortio::read_all_bytes(dir.file("PROJINFO.V40")), v40);
    EXPECT_EQ(projget().sholes, 413);
    // The two project files and no temporary beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// The test makes no load of its own: the values in memory and the file on disk both come from
// constructing the ProjectFolder.
TEST(ProjectFolder, BuilderLoadsTheProject) {
    support::ProjectFolder folder(support::grid_project(10, 8, 5, 25, 25, 12));
    EXPECT_EQ(store::project().NCOL, 10);
    EXPECT_EQ(store::project().lev_size, 12.0f);
    EXPECT_TRUE(fs::exists(folder.file("PROJINFO.DAT")));
}

}  // namespace
