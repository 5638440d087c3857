// LNPLAN.ANS: the record layout, the nine batch names with their bounds and
// log lines, and the override through the answer set on disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "programs/lnplan/lnplan_answers.hpp"
#include "support/answers_builder.hpp"
#include "support/project_builder.hpp"
#include "support/template_log.hpp"
#include "support/text_file_builder.hpp"

namespace {

using frame::AnswerRecord;
using lnplan::lnplan_answers;

// Checks how the LNPLAN answers are stored and how lines of a batch template change them. The
// layout test ties members of lnplan::Answers to byte offsets, first by encoding known values and
// then by a decode and encode round trip. The batch test applies single lines to a fresh record
// and compares the log, the error count and the bytes; the last test goes through files instead.
// The grid sizes here are the upper bounds of the column, row and level answers, so a column of 8
// is accepted and 9 is rejected.
constexpr int kCols = 8, kRows = 6, kLevels = 5;

TEST(LnplanAnswers, FieldsTileTheRecordWhereTheProgramReadsThem) {
    // Each element counts the fields that hold that byte. Exactly 1 from byte 4 on rules out gaps
    // as well as overlaps.
    const std::vector<int> cover = support::field_coverage(lnplan_answers());
    ASSERT_EQ(cover.size(), lnplan::kAnswerRecordLength);
    for (std::size_t b = 0; b < cover.size(); ++b) ASSERT_EQ(cover[b], b < 4 ? 0 : 1) << "byte " << b;
    EXPECT_EQ(lnplan_answers().batch_names(), (std::vector<std::string>{"MINLEV", "MAXLEV", "ANSNAME", "IC1", "IC2",
                                                                        "IR1", "IR2", "CONTPEN", "LDIST"}));
    EXPECT_EQ(lnplan_answers().record_length_field().offset, 68u);

    lnplan::Answers a;
    // Texts are blank-filled to their field width, so that the comparisons with the stored 64, 512
    // and 200 bytes match in full.
    a.ANSNAME = fortio::pad("Plan &P1&", 64);
    a.LSIZE = 0.5f, a.IFRAME = 3, a.ICGRID = 2, a.GRIDSP = 50;
    a.IC1 = 2, a.IC2 = 7, a.IR1 = 3, a.IR2 = 5, a.LABDEC = -1, a.FRPENS[4] = 9;
    a.DIGFILE = fortio::pad("@C:\\MAPS@Pit", 512);
    a.MINLEV = 2, a.MAXLEV = 4, a.CONTPEN = 6, a.LDIST = 125.5f, a.BYLEVEL = 1;
    a.LINEPEN[11] = 8, a.ENABLE[11] = 1, a.OFFSET[11] = -2.5f, a.ZTOL = 0.25f, a.ANNSIZE = 0.75f;
    a.XYLIST = 1, a.SHOWOUTLINES[4] = 1, a.PLOTDIG = 1, a.ROCKCOLOR = 1;
    // Setting the first and last elements pins down the extent of each table: pens start at 860,
    // and [9][100] is element 9 * 101 + 100 = 1009, at 860 + 4 * 1009 = 4896.
    a.classes.pens[0][0] = 3, a.classes.pens[9][100] = 4, a.classes.thresholds[0][0] = 1.5f,
    a.classes.thresholds[9][99] = 2.5f, a.NUMCUTS[9] = 12;
    a.TRIFILE[0] = fortio::pad("ORE.TRI", 200), a.TRIFILE[4] = fortio::pad("WASTE.TRI", 200);
    AnswerRecord z(lnplan_answers());
    lnplan::encode_answers(a, z);
    // Whole numbers and reals both take 4 bytes, so is_real decides how the bytes are read and
    // which of the two values counts.
    struct Field {
        std::size_t offset;
        std::int32_t int_value;
        float real_value;
        bool is_real;
    } const fields[] = {
        {72, 0, 0.5f, true},   {76, 3, 0, false},     {80, 2, 0, false},     {84, 0, 50, true},
        {88, 2, 0, false},     {92, 7, 0, false},     {96, 3, 0, false},     {100, 5, 0, false},
        {104, -1, 0, false},   {124, 9, 0, false},    {640, 2, 0, false},    {644, 4, 0, false},
        {648, 6, 0, false},    {652, 0, 125.5f, true}, {656, 1, 0, false},   {704, 8, 0, false},
        {752, 1, 0, false},    {800, 0, -2.5f, true}, {804, 0, 0.25f, true}, {808, 0, 0.75f, true},
        {812, 1, 0, false},    {832, 1, 0, false},    {836, 1, 0, false},    {856, 1, 0, false},
        {860, 3, 0, false},    {4896, 4, 0, false},   {4900, 0, 1.5f, true}, {8896, 0, 2.5f, true},
        {8936, 12, 0, false},
    };
    for (const Field& f : fields) {
        if (f.is_real)
            EXPECT_EQ(fortio::get_f32(z.bytes(), f.offset), f.real_value) << "byte " << f.offset;
        else
            EXPECT_EQ(fortio::get_i32(z.bytes(), f.offset), f.int_value) << "byte " << f.offset;
    }
    EXPECT_EQ(fortio::get_text(z.bytes(), 4, 64), a.ANSNAME);
    EXPECT_EQ(fortio::get_text(z.bytes(), 128, 512), a.DIGFILE);
    EXPECT_EQ(fortio::get_text(z.bytes(), 8940, 200), a.TRIFILE[0]);
    EXPECT_EQ(fortio::get_text(z.bytes(), 9740, 200), a.TRIFILE[4]);

    // Every answer makes the round trip through the program's answers: a
    // record whose every byte differs from its neighbours, decoded and
    // encoded into an empty record, matches it but for the bytes no answer
    // names (the pointer, the record-length word, the reserved stretch).
    for (std::uint8_t seed : {1, 77}) {
        const AnswerRecord r = support::patterned_record(lnplan_answers(), seed);
        AnswerRecord back(lnplan_answers());
        // An answer left out by either step would keep the empty record's bytes and so show up
        // against the pattern.
        lnplan::encode_answers(lnplan::decode_answers(r), back);
        for (std::size_t b = 0; b < lnplan::kAnswerRecordLength; ++b) {
            const bool unnamed = b < 4 || (b >= 68 && b < 72) || (b >= 840 && b < 856);
            if (unnamed) continue;
            ASSERT_EQ(back.bytes()[b], r.bytes()[b]) << "byte " << b << ", seed " << int(seed);
        }
    }
}

TEST(LnplanAnswers, BatchNamesWithTheirBoundsAndLogLines) {
    support::ProjectFolder folder(support::grid_project(kCols, kRows, kLevels));
    auto bounds = [](const std::string& name, const std::string& entered, const std::string& lo,
                     const std::string& hi) {
        // An upper bound taken from the grid is logged by its name, such as NLEV, not by its
        // number. The two limit lines are padded to 33 characters and an empty line closes the
        // message; the comparison is exact, so these blanks count.
        return std::vector<std::string>{"  Bounds error for " + name, "  Entered as " + entered,
                                        fortio::pad("  Minimum Value = " + lo, 33),
                                        fortio::pad("  Maximum Value = " + hi, 33), ""};
    };
    struct Case {
        std::string line;
        int errors;
        std::vector<std::string> log;
    };
    // A number for an integer answer is rounded before its bounds are checked: 2.5 becomes 3,
    // while 0.4 becomes 0 and fails against 1. LDIST has only a lower bound. An unknown name is a
    // warning and adds no error, but a value of the wrong type counts as one.
    const std::vector<Case> cases = {
        {"ic1 = 3", 0, {" IC1 set to            3"}},
        {"IC1 = 3 4 5", 0, {" IC1 set to            3"}},
        {"MINLEV = 2.5", 0, {" MINLEV set to            3"}},
        {"MINLEV = 0.4", 1, bounds("MINLEV", "           0", "1", "NLEV")},
        {"MAXLEV = 5", 0, {" MAXLEV set to            5"}},
        {"MAXLEV = 6", 1, bounds("MAXLEV", "           6", "1", "NLEV")},
        {"IC2 = 8", 0, {" IC2 set to            8"}},
        {"IC2 = 9", 1, bounds("IC2", "           9", "1", "NCOL")},
        {"IR1 = 0", 1, bounds("IR1", "           0", "1", "NROW")},
        {"IR2 = 6", 0, {" IR2 set to            6"}},
        {"IR2 = 7", 1, bounds("IR2", "           7", "1", "NROW")},
        {"CONTPEN = 0", 0, {" CONTPEN set to            0"}},
        {"CONTPEN = 100", 1, bounds("CONTPEN", "         100", "0", "99")},
        {"LDIST = 0", 0, {" LDIST set to   0.0000000    "}},
        {"LDIST = -1", 1, bounds("LDIST", "  -1.000000    ", "0.", "None")},
        {"DIGFILE = \"POLY.RKP\"", 0, {"  WARNING: Unknown Variable name = DIGFILE"}},
        {"BYLEVEL = 1", 0, {"  WARNING: Unknown Variable name = BYLEVEL"}},
        {"IC1 = \"2\"", 1, {"  Illegal type (string) for input variable IC1"}},
        {"ANSNAME = 3", 1, {"  Illegal type (number) for input variable ANSNAME"}},
        {"ANSNAME = \"Levels 2 to 4 &LEV24.PLT&\"", 0, {" ANSNAME set to \"Levels 2 to 4 &LEV24.PLT&\""}},
    };
    for (const Case& c : cases) {
        AnswerRecord r(lnplan_answers());
        const std::string before = support::record_bytes(r);
        // Starts at a value no count can have, so a call that left it alone would fail the check.
        int errors = -1;
        const auto log = support::apply_lines(folder, lnplan_answers(), r, {c.line}, errors);
        EXPECT_EQ(errors, c.errors) << c.line;
        EXPECT_EQ(log, c.log) << c.line;
        // A warning adds no error, so the log text has to pick out those lines too.
        if (c.errors > 0 || c.log[0].find("WARNING") != std::string::npos) {
            EXPECT_EQ(support::record_bytes(r), before) << c.line << ": nothing set";
        }
    }

    // Here several lines go into one record and the stored values are read back, which the log
    // lines alone don't prove.
    AnswerRecord r(lnplan_answers());
    int errors = -1;
    support::apply_lines(folder, lnplan_answers(), r,
                         {"MINLEV = 2.5", "IC1 = 3 4 5", "LDIST = 12.25",
                          "ANSNAME = \"Levels 2 to 4 &LEV24.PLT&\""},
                         errors);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(r.get_int("MINLEV"), 3);
    EXPECT_EQ(r.get_int("IC1"), 3);
    EXPECT_EQ(r.get_int("IC2"), 0) << "further numbers after IC1 are ignored";
    EXPECT_EQ(r.get_real("LDIST"), 12.25f);
    EXPECT_EQ(r.get_text("ANSNAME"), fortio::pad("Levels 2 to 4 &LEV24.PLT&", 64));
}

// Through the answer set on disk: a template with an error leaves the file
// as it was; a good one changes its named fields of the current record only.
TEST(LnplanAnswers, OverrideOnDiskKeepsEveryOtherByte) {
    support::ProjectFolder folder(support::grid_project(kCols, kRows, kLevels));
    // The two records have different patterns, so an override that took the wrong one would show
    // in the comparison.
    const std::vector<AnswerRecord> set = {support::patterned_record(lnplan_answers(), 1),
                                           support::patterned_record(lnplan_answers(), 2)};
    support::write_answer_set("LNPLAN.ANS", set, 2);
    // The line starting with ! changes nothing, and the lower-case name still sets MAXLEV.
    support::write_lines("good.tpl", {"! levels", "MINLEV = 2", "maxlev = 4", "IC1 = 2", "IC2 = 8", "IR1 = 1",
                                      "IR2 = 6", "CONTPEN = 7", "LDIST = 250"});
    std::int32_t current = 0;
    const AnswerRecord got = support::override_and_read(folder, lnplan_answers(), 2, "LNPLAN.ANS", "good.tpl",
                                                        current);
    EXPECT_EQ(current, 2);
    // The current record is counted from 1, so 2 stands for set[1]. The expected bytes start from
    // the old pattern, so a changed byte outside the eight named fields fails the comparison.
    AnswerRecord want = set[1];
    want.set_int("MINLEV", 2), want.set_int("MAXLEV", 4), want.set_int("IC1", 2), want.set_int("IC2", 8);
    want.set_int("IR1", 1), want.set_int("IR2", 6), want.set_int("CONTPEN", 7), want.set_real("LDIST", 250);
    EXPECT_EQ(support::record_bytes(got), support::record_bytes(want));
}

}  // namespace
