// SLCVU.ANS: the record layout, the nine batch names with their bounds and
// log lines, and the override through the answer set on disk.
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
#include "programs/slcvu/slcvu_answers.hpp"
#include "support/answers_builder.hpp"
#include "support/project_builder.hpp"
#include "support/template_log.hpp"
#include "support/text_file_builder.hpp"

namespace {

using frame::AnswerRecord;
using slcvu::slcvu_answers;

constexpr int kLevels = 6;  // NLEV of the test project

// The first byte where two records differ, -1 when none does.
long first_difference(const AnswerRecord& a, const AnswerRecord& b) {
    const std::string x = support::record_bytes(a), y = support::record_bytes(b);
    // Records of different length count as differing at byte 0, so a wrong length cannot pass as
    // equality; -1 is left for records that match in full.
    if (x.size() != y.size()) return 0;
    for (std::size_t k = 0; k < x.size(); ++k)
        if (x[k] != y[k]) return static_cast<long>(k);
    return -1;
}

TEST(SlcvuAnswers, FieldsTileTheRecordAndThePointerNamesTheCurrentOne) {
    const std::vector<int> cover = support::field_coverage(slcvu_answers());
    ASSERT_EQ(cover.size(), slcvu::kAnswerRecordLength);
    // The count is the number of fields that cover a byte. The first 4 bytes hold the record
    // pointer and belong to no field; each later byte must have exactly one, so neither a gap nor
    // an overlap gets through.
    for (std::size_t b = 0; b < cover.size(); ++b) ASSERT_EQ(cover[b], b < 4 ? 0 : 1) << "byte " << b;
    EXPECT_EQ(slcvu_answers().batch_names(),
              (std::vector<std::string>{"EASTMIN", "NORTHMIN", "EASTMAX", "NORTHMAX", "ISTART", "ISTOP", "PENELEV",
                                        "PENTOPO", "ANSNAME"}));

    // Record 1 points at record 3, which is read whole, reserved bytes and all.
    support::ScratchDir dir;
    // Patterned bytes fill the whole record, so a part that is skipped or read from the wrong
    // record shows up as a first differing byte.
    const AnswerRecord r3 = support::patterned_record(slcvu_answers(), 3);
    support::write_answer_set("SLCVU.ANS",
                              {support::patterned_record(slcvu_answers(), 1),
                               support::patterned_record(slcvu_answers(), 2), r3},
                              3);
    frame::open_answer_set(slcvu_answers(), 2, "SLCVU.ANS", "ERROR: Answerfile SLCVU.ANS does not exit");
    std::int32_t current = 0;
    const AnswerRecord got = frame::read_current_answers(slcvu_answers(), 2, &current);
    fortio::channels().close(2);
    EXPECT_EQ(current, 3);
    EXPECT_EQ(first_difference(got, r3), -1);

    // Fields where the program reads them.
    AnswerRecord z(slcvu_answers());
    z.set_real8("NORTHMAX", 6912345.25);
    z.set_int("ISTOP", 7);
    z.set_int("FRPENS", 9, 5);
    // The highest subscripts are used because a wrong array size shows there. CLSPEN(101, 10) ends
    // at byte 4912, where CUTS begins, and CUTS(100, 10) lies 999 x 4 = 3996 bytes further, at
    // 8908.
    z.set_int("CLSPEN", 4, 101, 10);
    z.set_real("CUTS", 2.5f, 100, 10);
    z.set_int("NUMCUTS", 12, 10);
    z.set_text("SECNAME", "NORTH 12");
    EXPECT_EQ(fortio::get_f64(z.bytes(), 324), 6912345.25);
    EXPECT_EQ(fortio::get_i32(z.bytes(), 336), 7);
    EXPECT_EQ(fortio::get_i32(z.bytes(), 468), 9);
    EXPECT_EQ(fortio::get_i32(z.bytes(), 4908), 4);
    EXPECT_EQ(fortio::get_f32(z.bytes(), 8908), 2.5f);
    EXPECT_EQ(fortio::get_i32(z.bytes(), 8952), 12);
    EXPECT_EQ(fortio::get_text(z.bytes(), 9392, 64), fortio::pad("NORTH 12", 64));
    // Decoding changes the subscripts: they count from 0 and the item comes first, so CLSPEN(101,
    // 10) becomes pens[9][100] and CUTS(100, 10) becomes thresholds[9][99].
    const slcvu::Answers a = slcvu::decode_answers(z);
    EXPECT_EQ(a.NORTHMAX, 6912345.25);
    EXPECT_EQ(a.ISTOP, 7);
    EXPECT_EQ(a.FRPENS[4], 9);
    EXPECT_EQ(a.classes.pens[9][100], 4);
    EXPECT_EQ(a.classes.thresholds[9][99], 2.5f);
    EXPECT_EQ(a.NUMCUTS[9], 12);
}

TEST(SlcvuAnswers, BatchNamesWithTheirBoundsAndLogLines) {
    support::ProjectFolder folder(support::grid_project(12, 8, kLevels));
    // A bounds error takes five log lines, the last one blank. The two limit lines are padded to
    // 33 characters, and the entered value arrives here already formatted because integers and
    // reals are written differently.
    auto bounds = [](const std::string& name, const std::string& entered, const std::string& lo,
                     const std::string& hi) {
        return std::vector<std::string>{"  Bounds error for " + name, "  Entered as " + entered,
                                        fortio::pad("  Minimum Value = " + lo, 33),
                                        fortio::pad("  Maximum Value = " + hi, 33), ""};
    };
    struct Case {
        std::string line;
        int errors;
        std::vector<std::string> log;
    };
    const std::string title = "Section A-A &SECTA.PLT&";
    // A limit logged as None is still enforced: -99999999 is accepted for ISTART and -100000000 is
    // refused. NLEV stands for the project's 6 levels, so ISTOP takes 6 but not 7. Names match in
    // either case, and 2.5 is rounded to 3 for an integer field.
    const std::vector<Case> cases = {
        {"ISTART = 0", 0, {" ISTART set to            0"}},
        {"ISTART = -99999999", 0, {" ISTART set to    -99999999"}},
        {"ISTART = -100000000", 1, bounds("ISTART", "  -100000000", "None", "NLEV")},
        {"ISTART = 2.5", 0, {" ISTART set to            3"}},
        {"istop = 6", 0, {" ISTOP set to            6"}},
        {"ISTOP = 7", 1, bounds("ISTOP", "           7", "None", "NLEV")},
        {"PENELEV = 100", 1, bounds("PENELEV", "         100", "0", "99")},
        {"PENTOPO = -1", 1, bounds("PENTOPO", "          -1", "0", "99")},
        {"PENTOPO = 99", 0, {" PENTOPO set to           99"}},
        {"EASTMIN = 123456789", 1, bounds("EASTMIN", "  0.1234568E+09", "None", "None")},
        {"northmax = -100000000", 0, {" NORTHMAX set to  -0.1000000E+09"}},
        {"ANSNAME = \"" + title + "\"", 0, {" ANSNAME set to \"" + title + "\""}},
        {"EASTMIN = \"1\"", 1, {"  Illegal type (string) for input variable EASTMIN"}},
        {"VSCALE = 2", 0, {"  WARNING: Unknown Variable name = VSCALE"}},
        {"NITEMS = 2", 0, {"  WARNING: Unknown Variable name = NITEMS"}},
    };
    for (const Case& c : cases) {
        // Each case starts from a new record, so the bytes kept in the next line are those of an
        // untouched one.
        AnswerRecord r(slcvu_answers());
        const std::string before = support::record_bytes(r);
        // The count starts at -1, a value no case expects, so a call that fails to set it is
        // noticed.
        int errors = -1;
        const auto log = support::apply_lines(folder, slcvu_answers(), r, {c.line}, errors);
        EXPECT_EQ(errors, c.errors) << c.line;
        EXPECT_EQ(log, c.log) << c.line;
        // An unknown name is only a warning and leaves the error count at 0, so it has to be
        // recognised by its log line. Both kinds must leave the record unchanged.
        if (c.errors > 0 || c.log[0].find("WARNING") != std::string::npos) {
            EXPECT_EQ(support::record_bytes(r), before) << c.line << ": nothing set";
        }
    }
}

TEST(SlcvuAnswers, TemplateValuesLandInTheirFields) {
    support::ProjectFolder folder(support::grid_project(12, 8, kLevels));
    AnswerRecord r(slcvu_answers());
    int errors = -1;
    // All lines go through one call, so a value that spills into a neighbouring field would be
    // caught by the checks below.
    const auto log = support::apply_lines(
        folder, slcvu_answers(), r,
        {"EASTMIN = 512345.67", "NORTHMIN = 6912345.67", "EASTMAX = -512345.5", "NORTHMAX = 7000000.25",
         "ISTART = 2.5", "ISTOP = 6", "PENELEV = 4", "PENTOPO = 0",
         "ANSNAME = \"" + std::string(60, 'T') + " &COPY.PLT&\""},
        errors);
    EXPECT_EQ(errors, 0);
    // The digits in 8-byte precision, not the nearest 4-byte real widened
    // (which would give 512345.6875 and 6912345.5); the log shows the
    // 4-byte value as for every real.
    EXPECT_EQ(r.get_real8("EASTMIN"), 512345.67);
    EXPECT_EQ(r.get_real8("NORTHMIN"), 6912345.67);
    EXPECT_EQ(r.get_real8("EASTMAX"), -512345.5);
    EXPECT_EQ(r.get_real8("NORTHMAX"), 7000000.25);
    EXPECT_EQ(log[0], " EASTMIN set to    512345.7    ");
    EXPECT_EQ(r.get_int("ISTART"), 3);
    EXPECT_EQ(r.get_int("ISTOP"), 6);
    EXPECT_EQ(r.get_int("PENELEV"), 4);
    EXPECT_EQ(r.get_int("PENTOPO"), 0);
    // Cut to 64 characters: the copy name then stands whole only when it fits.
    EXPECT_EQ(r.get_text("ANSNAME"), (std::string(60, 'T') + " &CO"));
    // The same record is used again: the shorter text must replace the whole field, with blanks
    // after its 17 characters and nothing left of the earlier T's.
    support::apply_lines(folder, slcvu_answers(), r, {"ANSNAME = \"Run 4 &COPY4.PLT&\""}, errors);
    EXPECT_EQ(r.get_text("ANSNAME"), fortio::pad("Run 4 &COPY4.PLT&", 64));
}

// Through the answer set on disk: a good template rewrites the named fields
// of the current record only; one with any error leaves the file as it was.
TEST(SlcvuAnswers, OverrideOnDiskKeepsEveryOtherByte) {
    support::ProjectFolder folder(support::grid_project(12, 8, kLevels));
    // Both records carry patterns and the pointer names the second, so a write to the wrong record
    // or outside the named fields is visible.
    const std::vector<AnswerRecord> set = {support::patterned_record(slcvu_answers(), 1),
                                           support::patterned_record(slcvu_answers(), 2)};
    support::write_answer_set("SLCVU.ANS", set, 2);
    const std::string file_before = fortio::read_all_text("SLCVU.ANS");

    // The first line is valid by itself and the second is out of bounds. The file must stay
    // unchanged all the same, which shows that nothing is written until the whole template has
    // been accepted.
    support::write_lines("bad.tpl", {"NORTHMIN = 6912345.67", "PENELEV = 100"});
    platform::set_arguments({"TF=bad.tpl"});
    frame::run().interactive = false;
    // The batch log channel and the answer set on channel 2 are both opened by hand here, because
    // the override is called directly and not through the program's start.
    fortio::channels().open_text(1001, folder.file("run.log"), fortio::Status::Replace);
    frame::open_answer_set(slcvu_answers(), 2, "SLCVU.ANS", "ERROR: Answerfile SLCVU.ANS does not exit");
    EXPECT_THROW(frame::apply_batch_override(slcvu_answers(), 2), platform::ProgramStop);
    // The channels are closed before the file is read back, and channel 2 has to be free again for
    // the second half of the test.
    fortio::channels().close_all();
    // Arguments and the interactive flag are shared by the whole process, so they are put back
    // before the next step or test relies on them.
    platform::set_arguments({});
    frame::run().interactive = true;
    EXPECT_TRUE(fortio::read_all_text("SLCVU.ANS") == file_before) << "the answer set was changed";

    support::write_lines("good.tpl", {"NORTHMIN = 6912345.67", "ISTOP = 5"});
    std::int32_t current = 0;
    const AnswerRecord got =
        support::override_and_read(folder, slcvu_answers(), 2, "SLCVU.ANS", "good.tpl", current);
    EXPECT_EQ(current, 2);
    EXPECT_EQ(got.get_real8("NORTHMIN"), 6912345.67);
    EXPECT_EQ(got.get_int("ISTOP"), 5);
    // The expected record is the original with just the two named fields changed. Comparing all
    // bytes then proves that the other fields kept their values.
    AnswerRecord want = set[1];
    want.set_real8("NORTHMIN", 6912345.67);
    want.set_int("ISTOP", 5);
    EXPECT_EQ(first_difference(got, want), -1);
    AnswerRecord first = set[0];
    // Writing the set puts the pointer into record 1, so the copy in memory needs the same 2
    // before the bytes can be compared.
    first.set_pointer(2);
    EXPECT_EQ(first_difference(support::read_answer_record("SLCVU.ANS", slcvu_answers(), 1), first), -1);
}

}  // namespace
