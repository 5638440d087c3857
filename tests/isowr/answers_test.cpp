// ISOWR.ANS: the record layout, its 15 batch names and the setter's
// answers to a template, with their log lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "programs/isowr/isowr_answers.hpp"
#include "support/answers_builder.hpp"
#include "support/project_builder.hpp"
#include "support/template_log.hpp"

namespace {

using frame::AnswerRecord;
using isowr::isowr_answers;

// Ties the ISOWR answer record to fixed byte positions, then drives the template setter over it.
// The layout is checked by field coverage and by planting values at literal offsets before
// decoding; the setter is checked by applying template lines to a patterned record and comparing
// the error count, the log lines and the decoded fields. The project folder supplies the 12
// columns, 8 rows and 5 levels that some bounds are held against, so it has to exist before lines
// are applied.
TEST(IsowrAnswers, LayoutAndBatchNames) {
    const std::vector<int> cover = support::field_coverage(isowr_answers());
    ASSERT_EQ(cover.size(), 828u);
    // The first 4 bytes belong to no field and each byte from 4 to 827 belongs to exactly one, so
    // a gap or an overlap shows up with its byte number.
    for (std::size_t b = 0; b < cover.size(); ++b) ASSERT_EQ(cover[b], b < 4 ? 0 : 1) << "byte " << b;
    EXPECT_EQ(isowr_answers().batch_names(),
              (std::vector<std::string>{"ANSNAME", "CONTINT", "IC1", "IC2", "IR1", "IR2", "ILEV", "ZOFF", "NCONT",
                                        "CONELEV(1)", "CONELEV(2)", "CONELEV(3)", "CONELEV(4)", "CONELEV(5)",
                                        "DIGFILE"}));

    AnswerRecord r = support::patterned_record(isowr_answers(), 3);
    fortio::put_f32(r.bytes(), 76, 12.5f);
    fortio::put_i32(r.bytes(), 80, 2);
    fortio::put_i32(r.bytes(), 92, 9);
    fortio::put_i32(r.bytes(), 96, -3);
    fortio::put_f32(r.bytes(), 100, 5);
    fortio::put_i32(r.bytes(), 104, 100);
    // Element 100 of CONELEV sits at 108 + 99 x 4 = 504 and ends at 508, where the 320 characters
    // of DIGFILE begin; they run to the record's end at 828.
    fortio::put_f32(r.bytes(), 108 + 99 * 4, 1234.5f);
    fortio::put_text(r.bytes(), 508, 320, "maps/poly.cnt");
    const isowr::Answers a = isowr::decode_answers(r);
    EXPECT_EQ(a.CONTINT, 12.5f);
    EXPECT_EQ(a.IC1, 2);
    EXPECT_EQ(a.IR2, 9);
    EXPECT_EQ(a.ILEV, -3);
    EXPECT_EQ(a.ZOFF, 5.0f);
    EXPECT_EQ(a.NCONT, 100);
    EXPECT_EQ(a.CONELEV[99], 1234.5f);
    EXPECT_EQ(a.DIGFILE, fortio::pad("maps/poly.cnt", 320));
    EXPECT_EQ(a.ANSNAME.size(), 64u);
}

TEST(IsowrAnswers, SetterNamesBoundsAndTypes) {
    support::ProjectFolder folder(support::grid_project(12, 8, 5));
    const auto bounds = [](const std::string& name, const std::string& entered, const std::string& lo,
                           const std::string& hi) {
        return std::vector<std::string>{"  Bounds error for " + name, "  Entered as " + entered,
                                        fortio::pad("  Minimum Value = " + lo, 33),
                                        fortio::pad("  Maximum Value = " + hi, 33), ""};
    };
    struct Case {
        std::vector<std::string> lines;
        int errors;
        std::vector<std::string> log;
    };
    // Whole-number fields are rounded before the bounds test: 2.5 is stored as 3, while 0.4
    // becomes 0 and is refused as below 1. Limits logged as NCOL, NROW and NLEV are names, yet the
    // test uses the folder's sizes, so IR2 = 9 fails with 8 rows. An unknown name is a warning
    // that leaves the error count at 0; a wrong type adds one.
    const std::vector<Case> cases = {
        {{"NCONT = 0"}, 1, bounds("NCONT", "           0", "1", "100")},
        {{"NCONT = 101"}, 1, bounds("NCONT", "         101", "1", "100")},
        {{"ILEV = 0"}, 1, bounds("ILEV", "           0", "1", "NLEV")},
        {{"ILEV = -3"}, 1, bounds("ILEV", "          -3", "1", "NLEV")},
        {{"ILEV = 6"}, 1, bounds("ILEV", "           6", "1", "NLEV")},
        {{"CONTINT = -1"}, 1, bounds("CONTINT", "  -1.000000    ", "0.", "None")},
        {{"CONTINT = 200000000"}, 1, bounds("CONTINT", "  0.2000000E+09", "0.", "None")},
        {{"ZOFF = -5"}, 1, bounds("ZOFF", "  -5.000000    ", "0.", "None")},
        {{"IC1 = 2.5"}, 0, {" IC1 set to            3"}},
        {{"IC1 = 0.4"}, 1, bounds("IC1", "           0", "1", "NCOL")},
        {{"IR2 = 9"}, 1, bounds("IR2", "           9", "1", "NROW")},
        {{"CONELEV(1) = 10 20 30"}, 0,
         {" CONELEV(1) set to    10.00000    ", " CONELEV(2) set to    20.00000    ",
          " CONELEV(3) set to    30.00000    "}},
        {{"CONELEV(5) = -1"}, 1, bounds("CONELEV(5)", "  -1.000000    ", "0.", "None")},
        {{"CONELEV(6) = 50"}, 0, {"  WARNING: Unknown Variable name = CONELEV(6)"}},
        {{"ISPARE = 1"}, 0, {"  WARNING: Unknown Variable name = ISPARE"}},
        {{"ILABEL = 1"}, 0, {"  WARNING: Unknown Variable name = ILABEL"}},
        {{"DIGFILE = 5"}, 1, {"  Illegal type (number) for input variable DIGFILE"}},
        {{"NCONT = \"3\""}, 1, {"  Illegal type (string) for input variable NCONT"}},
        {{"digfile = \"@C:\\maps@Pit contours\""}, 0, {" DIGFILE set to \"@C:\\maps@Pit contours\""}},
    };
    for (const Case& c : cases) {
        AnswerRecord r = support::patterned_record(isowr_answers(), 7);
        // -1 cannot be a real count, so a call that left it untouched would fail the comparison.
        int errors = -1;
        const auto log = support::apply_lines(folder, isowr_answers(), r, c.lines, errors);
        EXPECT_EQ(errors, c.errors) << c.lines.back();
        EXPECT_EQ(log, c.log) << c.lines.back();
    }
}

TEST(IsowrAnswers, AcceptedValuesLandAndRefusedOnesLeaveTheRecord) {
    support::ProjectFolder folder(support::grid_project(12, 8, 5));
    const AnswerRecord before = support::patterned_record(isowr_answers(), 7);
    AnswerRecord r = before;
    int errors = -1;
    // The lines go into one record in order; the refused NCONT in second place does not keep the
    // later ones from being stored.
    support::apply_lines(folder, isowr_answers(), r,
                         {"IC1 = 2.5", "NCONT = 0", "CONELEV(1) = 10 20 30", "CONELEV(6) = 50", "ISPARE = 1",
                          "DIGFILE = \"maps/poly.cnt\"", "CONTINT = 7.5"},
                         errors);
    EXPECT_EQ(errors, 1);
    const isowr::Answers a = isowr::decode_answers(r), b = isowr::decode_answers(before);
    EXPECT_EQ(a.IC1, 3);
    EXPECT_EQ(a.NCONT, b.NCONT);
    EXPECT_EQ(a.CONELEV[0], 10.0f);
    EXPECT_EQ(a.CONELEV[2], 30.0f);
    // Three values fill elements 0 to 2, so element 3 must still hold the pattern.
    EXPECT_EQ(a.CONELEV[3], b.CONELEV[3]);
    EXPECT_EQ(a.CONELEV[5], b.CONELEV[5]);
    EXPECT_EQ(a.DIGFILE, fortio::pad("maps/poly.cnt", 320));
    EXPECT_EQ(a.CONTINT, 7.5f);
    // These two integers lie between ANSNAME and CONTINT and have no batch name, so ISPARE = 1
    // must not reach them.
    EXPECT_EQ(fortio::get_i32(r.bytes(), 68), fortio::get_i32(before.bytes(), 68));
    EXPECT_EQ(fortio::get_i32(r.bytes(), 72), fortio::get_i32(before.bytes(), 72));
}

}  // namespace
