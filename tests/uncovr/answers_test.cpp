// UNCOVR.ANS: the record layout, the seven batch names with their bounds
// and log lines, and the override through the answer set on disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "platform/cmdline.hpp"
#include "platform/stop.hpp"
#include "programs/uncovr/uncovr_answers.hpp"
#include "support/answers_builder.hpp"
#include "support/project_builder.hpp"
#include "support/template_log.hpp"
#include "support/text_file_builder.hpp"

namespace {

using frame::AnswerRecord;
using uncovr::uncovr_answers;

// These become the project's NCOL and NROW, and so the upper bounds of IC1, IC2 and of IR1, IR2 in
// the cases below.
constexpr int kCols = 8, kRows = 6;

TEST(UncovrAnswers, FieldsTileTheRecordWhereTheProgramReadsThem) {
    // The coverage gives, for each byte, the number of fields that claim it. Bytes 0 to 3 belong
    // to no field and every later byte to exactly one, so a gap or an overlap in the layout shows
    // up with its position.
    const std::vector<int> cover = support::field_coverage(uncovr_answers());
    ASSERT_EQ(cover.size(), uncovr::kAnswerRecordLength);
    for (std::size_t b = 0; b < cover.size(); ++b) ASSERT_EQ(cover[b], b < 4 ? 0 : 1) << "byte " << b;
    EXPECT_EQ(uncovr_answers().batch_names(),
              (std::vector<std::string>{"ISTART", "ISTOP", "ANSNAME", "IC1", "IC2", "IR1", "IR2"}));

    AnswerRecord z(uncovr_answers());
    uncovr::Answers a;
    a.ANSNAME = fortio::pad("Plan &P1&", 64);
    // Arrays are set at their last element, which pins down where each one ends: IPLOTVAR[9] is
    // expected at byte 112, so the array starts at 112 - 9 x 4 = 76.
    a.NITEMS = 3, a.IPLOTVAR[9] = 7, a.ICLAB[9] = 12, a.IBTOP[9] = 2, a.LABHT = 0.2f;
    a.IFRAME = 3, a.ICGRID = 2, a.GRIDSP = 50, a.ISTART = 12, a.ISTOP = -1;
    a.COGLOW[9] = -1.5f, a.COGUP[9] = 99.5f, a.LABANG = 0;
    a.IC1 = 2, a.IC2 = 7, a.IR1 = 3, a.IR2 = 5;
    a.FRPENS[4] = 9, a.LABPEN[9] = 6, a.COLORS[99] = -1;
    a.classes.pens[9][100] = 4, a.classes.thresholds[9][99] = 2.5f, a.NUMCUTS[9] = 12;
    uncovr::encode_answers(a, z);
    // One row for each value set above: the byte offset, the value as integer or as real, and
    // which of the two to compare. The offsets are written out instead of being taken from the
    // field names, so a field that moves is noticed even if encoding and decoding move together.
    struct Field {
        std::size_t offset;
        std::int32_t int_value;
        float real_value;
        bool is_real;
    } const fields[] = {
        {72, 3, 0, false},     {112, 7, 0, false},   {152, 12, 0, false},  {192, 2, 0, false},
        {196, 0, 0.2f, true},  {200, 3, 0, false},   {204, 2, 0, false},   {208, 0, 50, true},
        {212, 12, 0, false},   {216, -1, 0, false},  {256, 0, -1.5f, true}, {296, 0, 99.5f, true},
        {300, 0, 0, true},     {368, 2, 0, false},   {372, 7, 0, false},   {376, 3, 0, false},
        {380, 5, 0, false},    {400, 9, 0, false},   {440, 6, 0, false},   {840, -1, 0, false},
        {4880, 4, 0, false},   {8880, 0, 2.5f, true}, {8924, 12, 0, false},
    };
    for (const Field& f : fields) {
        if (f.is_real)
            EXPECT_EQ(fortio::get_f32(z.bytes(), f.offset), f.real_value) << "byte " << f.offset;
        else
            EXPECT_EQ(fortio::get_i32(z.bytes(), f.offset), f.int_value) << "byte " << f.offset;
    }
    EXPECT_EQ(fortio::get_text(z.bytes(), 4, 64), a.ANSNAME);
    // The round trip compares whole arrays, so elements that were left at their defaults must come
    // back too.
    const uncovr::Answers back = uncovr::decode_answers(z);
    EXPECT_EQ(back.classes.pens, a.classes.pens);
    EXPECT_EQ(back.classes.thresholds, a.classes.thresholds);
    EXPECT_EQ(back.COLORS, a.COLORS);
    EXPECT_EQ(back.ISTOP, -1);
    EXPECT_EQ(back.IR2, 5);
}

TEST(UncovrAnswers, BatchNamesWithTheirBoundsAndLogLines) {
    support::ProjectFolder folder(support::grid_project(kCols, kRows, 5));
    // Builds the five log lines of a refused number, the last one empty. `entered` carries its own
    // leading blanks, the maximum line is padded to 33 characters, and `hi` may be the name of a
    // project dimension in place of a number.
    auto bounds = [](const std::string& name, const std::string& entered, const std::string& hi) {
        return std::vector<std::string>{"  Bounds error for " + name, "  Entered as " + entered,
                                        "  Minimum Value = 1              ",
                                        fortio::pad("  Maximum Value = " + hi, 33), ""};
    };
    struct Case {
        std::string line;
        int errors;
        std::vector<std::string> log;
    };
    const std::string title = std::string(100, 'T');
    // Numbers are rounded before they are tested: 99.4 becomes 99 and is set, 99.5 becomes 100 and
    // is refused. IC1 accepts 8 and refuses 9, as the grid has 8 columns. Names match in either
    // case. An unknown name, or one with a subscript, gives a warning that is not counted as an
    // error.
    const std::vector<Case> cases = {
        {"ISTART = 99.4", 0, {" ISTART set to           99"}},
        {"ISTART = 99.5", 1, bounds("ISTART", "         100", "99")},
        {"ISTART = 1", 0, {" ISTART set to            1"}},
        {"ISTOP = 0", 1, bounds("ISTOP", "           0", "99")},
        {"IC1 = 0", 1, bounds("IC1", "           0", "NCOL")},
        {"IC1 = 8", 0, {" IC1 set to            8"}},
        {"IC1 = 9", 1, bounds("IC1", "           9", "NCOL")},
        {"ic2 = 3", 0, {" IC2 set to            3"}},
        {"IR1 = 7", 1, bounds("IR1", "           7", "NROW")},
        {"IR2 = 6", 0, {" IR2 set to            6"}},
        {"IR2 = -1", 1, bounds("IR2", "          -1", "NROW")},
        {"IC1(1) = 2", 0, {"  WARNING: Unknown Variable name = IC1(1)"}},
        {"NITEMS = 2", 0, {"  WARNING: Unknown Variable name = NITEMS"}},
        {"IC1 = \"2\"", 1, {"  Illegal type (string) for input variable IC1"}},
        {"ANSNAME = 3", 1, {"  Illegal type (number) for input variable ANSNAME"}},
        {"ANSNAME = \"" + title + "\"", 0, {" ANSNAME set to \"" + title + "\""}},
    };
    for (const Case& c : cases) {
        // A fresh record for every case keeps a value set by one line from hiding what the next
        // one does.
        AnswerRecord r(uncovr_answers());
        const std::string before = support::record_bytes(r);
        // The count starts at -1, so a call that never sets it cannot pass for one without errors.
        int errors = -1;
        const auto log = support::apply_lines(folder, uncovr_answers(), r, {c.line}, errors);
        EXPECT_EQ(errors, c.errors) << c.line;
        EXPECT_EQ(log, c.log) << c.line;
        // Both errors and warnings must leave every byte of the record alone. Looking at log[0]
        // relies on each case expecting at least one log line.
        if (c.errors > 0 || c.log[0].find("WARNING") != std::string::npos) {
            EXPECT_EQ(support::record_bytes(r), before) << c.line << ": nothing set";
        }
    }

    // A window the wrong way round is the run's business, not the setter's;
    // a long title keeps its first 64 characters.
    AnswerRecord r(uncovr_answers());
    int errors = -1;
    // 7 and 2 each lie within 1 to 8, and each line is checked by itself, so the pair is accepted
    // without an error.
    support::apply_lines(folder, uncovr_answers(), r, {"IC1 = 7", "IC2 = 2", "ANSNAME = \"" + title + "\""}, errors);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(r.get_int("IC1"), 7);
    EXPECT_EQ(r.get_int("IC2"), 2);
    EXPECT_EQ(r.get_text("ANSNAME"), std::string(64, 'T'));
}

// Through the answer set on disk: a template with an error leaves the file
// as it was; a good one changes its named fields of the current record only.
TEST(UncovrAnswers, OverrideOnDiskKeepsEveryOtherByte) {
    support::ProjectFolder folder(support::grid_project(kCols, kRows, 5));
    // Two differently patterned records, with the second as the current one, so a change written
    // to the wrong record would be visible.
    const std::vector<AnswerRecord> set = {support::patterned_record(uncovr_answers(), 1),
                                           support::patterned_record(uncovr_answers(), 2)};
    support::write_answer_set("UNCOVR.ANS", set, 2);
    const std::string file_before = fortio::read_all_text("UNCOVR.ANS");

    // The first line is valid and only the second is out of bounds; if fields were saved one at a
    // time, IC1 would already have changed the file.
    support::write_lines("bad.tpl", {"IC1 = 2", "ISTOP = 0"});
    platform::set_arguments({"TF=bad.tpl"});
    // The interactive flag and the arguments are state of the whole process. Both are put back
    // below, or later tests in this process would run in batch mode with this template.
    frame::run().interactive = false;
    fortio::channels().open_text(1001, folder.file("run.log"), fortio::Status::Replace);
    frame::open_answer_set(uncovr_answers(), 2, "UNCOVR.ANS", "ERROR: Answerfile UNCOVR.ANS does not exist");
    EXPECT_THROW(frame::apply_batch_override(uncovr_answers(), 2), platform::ProgramStop);
    // The channels are closed before the file is read again, so that nothing is still open on the
    // answer set or the log when the bytes are compared.
    fortio::channels().close_all();
    platform::set_arguments({});
    frame::run().interactive = true;
    EXPECT_TRUE(fortio::read_all_text("UNCOVR.ANS") == file_before) << "the answer set was changed";

    support::write_lines("good.tpl", {"ISTART = 3", "istop = 4", "IC1 = 2", "IC2 = 8", "IR1 = 1", "IR2 = 6"});
    std::int32_t current = 0;
    const AnswerRecord got = support::override_and_read(folder, uncovr_answers(), 2, "UNCOVR.ANS", "good.tpl",
                                                        current);
    EXPECT_EQ(current, 2);
    // The expected record starts from the second pattern and changes only the six named fields, so
    // comparing all bytes also covers the fields the template does not name.
    AnswerRecord want = set[1];
    want.set_int("ISTART", 3), want.set_int("ISTOP", 4);
    want.set_int("IC1", 2), want.set_int("IC2", 8), want.set_int("IR1", 1), want.set_int("IR2", 6);
    EXPECT_EQ(support::record_bytes(got), support::record_bytes(want));
}

}  // namespace
