// TXLOD.ANS: the record layout and the batch names with their bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "programs/txlod/txlod_answers.hpp"
#include "support/answers_builder.hpp"
#include "support/scratch_dir.hpp"
#include "support/template_log.hpp"

namespace {

using frame::AnswerRecord;
using txlod::txlod_answers;

// Checks the answer record of TXLOD from three sides: where its fields lie, which names a template
// may set and within what bounds, and what the record holds after a template is applied. The first
// test compares byte positions with the named setters and with decode_answers. The other two feed
// template lines through apply_lines, which returns the log and an error count.
TEST(TxlodAnswers, FieldsTileTheRecordAndRoundTrip) {
    const std::vector<int> cover = support::field_coverage(txlod_answers());
    ASSERT_EQ(cover.size(), txlod::kAnswerRecordLength);
    for (std::size_t b = 0; b < cover.size(); ++b) ASSERT_EQ(cover[b], b < 4 ? 0 : 1) << "byte " << b;

    support::ScratchDir dir;
    const AnswerRecord r = support::patterned_record(txlod_answers(), 9);
    support::write_answer_set("TXLOD.ANS", {support::patterned_record(txlod_answers(), 1), r}, 2);
    EXPECT_EQ(support::record_bytes(support::read_answer_record("TXLOD.ANS", txlod_answers(), 2)),
              support::record_bytes(r));

    // Fields where the program reads them.
    AnswerRecord z(txlod_answers());
    // Elements count from 1 in the record and from 0 in the decoded struct, so element 103 lies
    // 102 * 4 bytes after the array's start and is COLINDEX[102].
    z.set_int("COLINDEX", 7, 103);
    z.set_real8("ZOFFSET", -2.5);
    z.set_int("WEIGHTING", 3);
    z.set_real("VINT", 1.25f, 100);
    EXPECT_EQ(fortio::get_i32(z.bytes(), 3104 + 102 * 4), 7);
    EXPECT_EQ(fortio::get_f64(z.bytes(), 676), -2.5);
    EXPECT_EQ(fortio::get_i32(z.bytes(), 4876), 3);
    EXPECT_EQ(fortio::get_f32(z.bytes(), 2692 + 99 * 4), 1.25f);
    const txlod::Answers a = txlod::decode_answers(z);
    EXPECT_EQ(a.COLINDEX[102], 7);
    EXPECT_EQ(a.ZOFFSET, -2.5);
    EXPECT_EQ(a.VINT[99], 1.25f);

    // The complete list, in order. A field outside it, such as HEADERLINE, is an unknown name to a
    // template.
    EXPECT_EQ(txlod_answers().batch_names(),
              (std::vector<std::string>{"ANSNAME", "NMODELS", "IFILE", "OTYPE", "DELIMITER", "INPUTFORMAT",
                                        "XOFFSET", "YOFFSET", "ZOFFSET"}));
}

TEST(TxlodAnswers, BatchNamesWithTheirBoundsAndLogLines) {
    // One template line with the number of errors and the exact log it must give.
    struct Case {
        std::string line;
        int errors;
        std::vector<std::string> log;
    };
    // Longer than the 64 characters of the field: the log repeats the title in full, though the
    // record keeps only what fits.
    const std::string long_title(70, 'T');
    // Whole numbers are rounded before the bounds are checked: 99.5 becomes 100 and fails, 99.4
    // becomes 99 and passes, -0.4 becomes 0. Offsets of 1e8 are accepted and 1.5e8 is an error,
    // even though the log names no limits. A wrong type counts as an error, an unknown name only
    // as a warning.
    const std::vector<Case> cases = {
        {"NMODELS = 99.5", 1,
         {"  Bounds error for NMODELS", "  Entered as          100", "  Minimum Value = 0              ",
          "  Maximum Value = 99             ", ""}},
        {"NMODELS = 99.4", 0, {" NMODELS set to           99"}},
        {"nmodels = 4", 0, {" NMODELS set to            4"}},
        {"DELIMITER = 3", 0, {" DELIMITER set to            3"}},
        {"DELIMITER = -0.4", 0, {" DELIMITER set to            0"}},
        {"OTYPE = 3", 1,
         {"  Bounds error for OTYPE", "  Entered as            3", "  Minimum Value = 1              ",
          "  Maximum Value = 2              ", ""}},
        {"XOFFSET = 100000000", 0, {" XOFFSET set to   0.1000000E+09"}},
        {"ZOFFSET = 150000000", 1,
         {"  Bounds error for ZOFFSET", "  Entered as   0.1500000E+09", "  Minimum Value = None           ",
          "  Maximum Value = None           ", ""}},
        {"IFILE = 12", 1, {"  Illegal type (number) for input variable IFILE"}},
        {"OTYPE = \"2\"", 1, {"  Illegal type (string) for input variable OTYPE"}},
        {"LABEL(1) = 5", 0, {"  WARNING: Unknown Variable name = LABEL(1)"}},
        {"HEADERLINE = 1", 0, {"  WARNING: Unknown Variable name = HEADERLINE"}},
        {"ANSNAME = \"" + long_title + "\"", 0, {" ANSNAME set to \"" + long_title + "\""}},
    };
    for (const Case& c : cases) {
        support::ScratchDir dir;
        AnswerRecord r(txlod_answers());
        const std::string before = support::record_bytes(r);
        // Starts at -1, which no case expects, so a count that is not set shows up.
        int errors = -1;
        const auto log = support::apply_lines(dir, txlod_answers(), r, {c.line}, errors);
        EXPECT_EQ(errors, c.errors) << c.line;
        EXPECT_EQ(log, c.log) << c.line;
        if (c.errors > 0) {
            // A refused line must leave the record byte for byte as it was.
            EXPECT_EQ(support::record_bytes(r), before) << c.line << ": nothing set";
        }
    }
}

TEST(TxlodAnswers, TemplateValuesLandInTheirFields) {
    support::ScratchDir dir;
    AnswerRecord r(txlod_answers());
    int errors = -1;
    support::apply_lines(dir, txlod_answers(), r,
                         {"NMODELS = 99.4", "XOFFSET = 12.3", "YOFFSET = 100000000", "ZOFFSET = -0.5",
                          "ANSNAME = \"" + std::string(70, 'T') + "\"", "IFILE = \"C:\\data\\blocks.txt\"",
                          "INPUTFORMAT = \"(3I4,F8.2)\""},
                         errors);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(r.get_int("NMODELS"), 99);
    // The template's 4-byte value, widened.
    EXPECT_EQ(r.get_real8("XOFFSET"), 12.300000190734863);
    EXPECT_EQ(r.get_real8("YOFFSET"), 1e8);
    EXPECT_EQ(r.get_real8("ZOFFSET"), -0.5);
    // 70 characters are cut to the 64 of the field; the shorter texts below are filled up with
    // blanks.
    EXPECT_EQ(r.get_text("ANSNAME"), std::string(64, 'T'));
    EXPECT_EQ(r.get_text("IFILE"), fortio::pad("C:\\data\\blocks.txt", 512));
    EXPECT_EQ(r.get_text("INPUTFORMAT"), fortio::pad("(3I4,F8.2)", 64));
}

}  // namespace
