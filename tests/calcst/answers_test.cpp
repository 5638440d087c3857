// CALCST's answer record: the layout, the 238 batch names, the setter's
// answers with their log lines, CALCST's template reader and the override
// on the answer set itself.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "programs/calcst/calcst_answers.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/project_builder.hpp"
#include "support/template_log.hpp"
#include "support/text_file_builder.hpp"

namespace {

using calcst::calcst_answers;
using frame::AnswerRecord;

// Checks CALCST's answer record at three levels: its byte layout and batch names, whole answer
// sets in a project folder, and single template lines put through the reader. Here changed_bytes
// gives the first and last offsets at which two records differ, or -1 and -1 when they agree,
// which shows that an override touched one answer and nothing else. For the template lines,
// run_cases gives each case a fresh project folder and a record patterned with seed 7. unchanged
// builds its reference from the same seed, so the two seeds must be kept equal.
std::pair<long, long> changed_bytes(const std::string& a, const std::string& b) {
    long first = -1, last = -1;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k)
        if (a[k] != b[k]) {
            if (first < 0) first = static_cast<long>(k);
            last = static_cast<long>(k);
        }
    return {first, last};
}

// names("LAB", 2) gives "LAB(1) LAB(2) ". The blank at the end matters: the pieces are joined
// directly, and the list they are compared with has a blank after each name as well.
std::string names(const char* base, int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += std::string(base) + "(" + std::to_string(i) + ") ";
    return s;
}

TEST(CalcstAnswers, FieldsTileTheRecordAndTheBatchNamesComeInRecordOrder) {
    // Counts for each byte how many fields lie over it. A 0 would be a gap and a 2 an overlap, so
    // all ones means that the fields tile the record.
    const std::vector<int> cover = support::field_coverage(calcst_answers());
    ASSERT_EQ(cover.size(), 7352u);
    for (std::size_t b = 0; b < cover.size(); ++b) ASSERT_EQ(cover[b], 1) << "byte " << b;

    std::string want = "ANSNAME " + names("LAB", 8) + names("ICODE", 8) + "OUTLAB OUTICODE " + names("VARNAME", 8) +
                       names("INTVARNAME", 2) + "NAMEMISSING " + names("VARFORMULA", 8) + names("INTFORMULA", 2) +
                       "MAINFORMULA " + names("USEVARFORMULA", 8) + "NUMROK " + names("IROK", 20) +
                       "NUMVARS NUMINTVARS " + names("VMISS", 8) + names("CALCMISSING", 8) +
                       "USEOUTMISS OUTMISS NROCKS " + names("VALIDROCK", 99) +
                       "SUBCATEGORY SUBCATLABEL SUBCATMODEL KVRPITLIMIT USEMODLIMIT IR1 IR2 IC1 IC2 IL1 IL2 "
                       "USEPOLYLIMIT POLYFILENAME " +
                       names("SUBROCK", 10) + names("USESUB", 10) + names("NAMESUB", 10) +
                       "NCAT USESURFACELIMIT TOPSURFACE BOTTOMSURFACE INIT ";
    std::string got;
    int text = 0, real = 0, integer = 0;
    for (const std::string& n : calcst_answers().batch_names()) {
        got += n + " ";
        int e = 0;
        const frame::AnswerField* f = calcst_answers().batch_name(n, e);
        // The kinds are counted beside the names because a field of the wrong kind would leave the
        // name list intact. The 34 texts are ANSNAME, 8 VARNAME, 2 INTVARNAME, NAMEMISSING, 8
        // VARFORMULA, 2 INTFORMULA, MAINFORMULA, POLYFILENAME and 10 NAMESUB. The reals are 8
        // VMISS and OUTMISS, and the other 195 are integers.
        text += f->kind == frame::AnswerKind::Text;
        real += f->kind == frame::AnswerKind::Real;
        integer += f->kind == frame::AnswerKind::Int;
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(calcst_answers().batch_names().size(), 238u);
    EXPECT_EQ(text, 34);
    EXPECT_EQ(real, 9);
    EXPECT_EQ(integer, 195);

    // Unaligned integers after the names, and the test values with the
    // test set varying fastest.
    AnswerRecord r(calcst_answers());
    r.set_int("USEVARFORMULA", 5, 8);
    r.set_int("NUMVARS", 6);
    r.set_real("TESTVAL", 2.5f, 2, 3);
    r.set_text("NAMESUB", "LAST", 10);
    // The offsets are read from the raw bytes, past the record's own accessors. 3310 and 3718 both
    // leave 2 when divided by 4, so these integers cannot be read through an aligned pointer.
    EXPECT_EQ(fortio::get_i32(r.bytes(), 3310), 5);
    EXPECT_EQ(fortio::get_i32(r.bytes(), 3718), 6);
    // Subscripts (2, 3) count from 1. The first moves by 4 bytes and the second by 12, so the
    // value lies at 3804 + 24 + 4 = 3832.
    EXPECT_EQ(fortio::get_f32(r.bytes(), 3804 + 12 * 2 + 4 * 1), 2.5f);
    // Texts are stored padded with blanks to the full width of their field, here 32.
    EXPECT_EQ(fortio::get_text(r.bytes(), 5880, 32), fortio::pad("LAST", 32));
}

TEST(CalcstAnswers, AnswerSetFollowsTheProjectType) {
    // Types 3 and 5 share one answer set. 0 and 8 have no letter of their own and fall back to the
    // plain name.
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "CALCSTS.ANS"}, {2, "CALCSTT.ANS"}, {3, "CALCSTG.ANS"}, {4, "CALCSTC.ANS"},
        {5, "CALCSTG.ANS"}, {0, "CALCST.ANS"},  {8, "CALCST.ANS"},
    };
    for (const auto& [type, name] : cases) EXPECT_EQ(calcst::answer_set_name(type), name) << type;
}

// Records with a different byte everywhere, the reserved stretches among
// them: a record that goes to the file and back, or through a template that
// sets one answer, keeps every byte but that answer's.
TEST(CalcstAnswers, OverrideKeepsEveryByteButTheAnswerItSets) {
    support::ProjectFolder folder(support::grade_project(12, 8, 5));
    // Three different patterns, so a record read from or written to the wrong place cannot pass
    // for the right one.
    const AnswerRecord r1 = support::patterned_record(calcst_answers(), 1);
    const AnswerRecord r2 = support::patterned_record(calcst_answers(), 2);
    const AnswerRecord r3 = support::patterned_record(calcst_answers(), 3);

    support::write_answer_set("CALCSTG.ANS", {r1, r2, r3}, 1);
    // Record 2 is read while record 1 is the current one, so the read has to go by the number
    // asked for.
    AnswerRecord back = support::read_answer_record("CALCSTG.ANS", calcst_answers(), 2);
    EXPECT_EQ(support::record_bytes(back), support::record_bytes(r2));

    struct Case {
        std::int32_t current;
        std::string line;
        long first, last;
    };
    // Both answers are 4-byte integers, hence spans such as 3718 to 3721. The first and last byte
    // of a span must really change, so the pattern may not already hold the stored value's bytes
    // there. The same line is tried with records 1 and 3 current to show that the override follows
    // the current record. A line with only a comment changes nothing.
    const std::vector<Case> cases = {
        {1, "NUMVARS = 3", 3718, 3721},
        {3, "NUMVARS = 3", 3718, 3721},
        {3, "INIT = 1", 6328, 6331},
        {1, "! only a comment", -1, -1},
    };
    for (const Case& c : cases) {
        // The file is rewritten for each case, since the previous override changed it.
        support::write_answer_set("CALCSTG.ANS", {r1, r2, r3}, c.current);
        std::vector<std::string> before;
        for (int n = 1; n <= 3; ++n)
            before.push_back(support::record_bytes(support::read_answer_record("CALCSTG.ANS", calcst_answers(), n)));
        support::write_lines("t.tpl", {c.line});
        // Starts at 0, which no case uses, so the number checked below must have come from the
        // call.
        std::int32_t current = 0;
        const AnswerRecord got =
            support::override_and_read(folder, calcst_answers(), calcst::kAnswerChannel, "CALCSTG.ANS", "t.tpl", current);
        EXPECT_EQ(current, c.current) << c.line;
        // All three records are compared, because an override could set the right answer and still
        // damage a neighbour.
        for (int n = 1; n <= 3; ++n) {
            const std::string after =
                support::record_bytes(support::read_answer_record("CALCSTG.ANS", calcst_answers(), n));
            const auto diff = changed_bytes(before[static_cast<std::size_t>(n - 1)], after);
            if (n == c.current)
                EXPECT_EQ(diff, std::make_pair(c.first, c.last)) << c.line << ", record " << n;
            else
                EXPECT_EQ(diff, std::make_pair(-1L, -1L)) << c.line << ", record " << n;
        }
        // The record handed back must equal the one now in the file, not the state before the
        // override.
        EXPECT_EQ(support::record_bytes(got),
                  support::record_bytes(support::read_answer_record("CALCSTG.ANS", calcst_answers(), c.current)));
    }
}

// One run of the reader over some template lines. The error count and the whole log must match
// exactly; check looks at the record afterwards and may be left empty.
struct TemplateCase {
    std::string what;
    std::vector<std::string> lines;
    int errors;
    std::vector<std::string> log;
    std::function<void(const AnswerRecord&)> check;
};

// Runs the cases through CALCST's reader on a record whose every field is
// patterned, in a project of 12 columns.
void run_cases(const std::vector<TemplateCase>& cases) {
    for (const TemplateCase& c : cases) {
        support::ProjectFolder folder(support::grade_project(12, 8, 5));
        AnswerRecord rec = support::patterned_record(calcst_answers(), 7);
        // Starts at -1, a count that no case expects, so a reader that failed to set it would be
        // noticed.
        int errors = -1;
        const std::vector<std::string> log =
            support::apply_lines(folder, calcst_answers(), rec, c.lines, errors, calcst::kTemplateRules);
        EXPECT_EQ(errors, c.errors) << c.what;
        EXPECT_EQ(log, c.log) << c.what;
        if (c.check) {
            // Adds the case's name to failures raised inside check, which does not know which case
            // it serves.
            SCOPED_TRACE(c.what);
            c.check(rec);
        }
    }
}

// The five log lines of a refused number, ending with an empty one. entered must come with the
// log's own leading blanks, while the two limits are padded here: "  Minimum Value = 0" has 19
// characters and is filled to 33. The limits are texts because the log can show a word such as
// NCOL or None in their place.
std::vector<std::string> bounds(const std::string& name, const std::string& entered, const std::string& lo,
                                const std::string& hi) {
    return {"  Bounds error for " + name, "  Entered as " + entered, fortio::pad("  Minimum Value = " + lo, 33),
            fortio::pad("  Maximum Value = " + hi, 33), ""};
}

// The record keeps every byte of the patterned one.
void unchanged(const AnswerRecord& r) {
    EXPECT_EQ(support::record_bytes(r), support::record_bytes(support::patterned_record(calcst_answers(), 7)));
}

// An integer answer is rounded before its bounds are checked. 99.5 becomes 100 and fails the
// maximum of 99, 0.5 becomes 1 and passes the minimum of 1, and 0.49 becomes 0 and fails it. A
// refused value leaves the record as it was.
TEST(CalcstAnswers, SetterStoresInBoundsValuesAndRefusesTheRest) {
    // One character more than the VARNAME field holds. The log repeats all seven, but the record
    // keeps "ABCDEF".
    const std::string seven = "ABCDEFG";
    // 50 + 1 + 49 characters; the expected text is this one padded to the 512 of the formula
    // field.
    const std::string hundred = std::string(50, 'x') + "+" + std::string(49, 'y');
    // An error and a warning are counted differently. A value out of bounds or of the wrong type
    // adds one error, whereas an unknown name is logged and skipped with the count still 0, even
    // when the name fits an array and just the subscript is too high, as in IROK(21). An upper
    // bound can come from the project: IC1 takes 12 in these 12-column projects and refuses 13,
    // and the log names the limit as NCOL.
    run_cases({
        {"lower-case name", {"lab(1) = 3"}, 0, {" LAB(1) set to            3"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("LAB", 1), 3); }},
        {"rounded past the maximum", {"LAB(1) = 99.5"}, 1, bounds("LAB(1)", "         100", "0", "99"), unchanged},
        {"a half rounds up", {"ICODE(1) = 0.5"}, 0, {" ICODE(1) set to            1"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("ICODE", 1), 1); }},
        {"below a half rounds down", {"ICODE(1) = 0.49"}, 1, bounds("ICODE(1)", "           0", "1", "6"), unchanged},
        {"the column count", {"IC1 = 12"}, 0, {" IC1 set to           12"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("IC1"), 12); }},
        {"past the column count", {"IC1 = 13"}, 1, bounds("IC1", "          13", "1", "NCOL"), unchanged},
        // The digits are summed in 4-byte reals as the template reader
        // always has: the value stored is the one the log shows.
        {"the missing value", {"VMISS(1) = -999.99"}, 0, {" VMISS(1) set to   -999.9901    "},
         [](const AnswerRecord& r) { EXPECT_NEAR(r.get_real("VMISS", 1), -999.99f, 1e-3f); }},
        {"real at its bound", {"OUTMISS = 100000000"}, 0, {" OUTMISS set to   0.1000000E+09"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_real("OUTMISS"), 1.0e8f); }},
        {"real past its bound", {"OUTMISS = 200000000"}, 1, bounds("OUTMISS", "  0.2000000E+09", "None", "None"),
         unchanged},
        {"a name cut to its field", {"VARNAME(1) = \"" + seven + "\""}, 0, {" VARNAME(1) set to \"ABCDEFG\""},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_text("VARNAME", 1), "ABCDEF"); }},
        {"a formula of 100 characters", {"MAINFORMULA = \"" + hundred + "\""}, 0,
         {" MAINFORMULA set to \"" + hundred + "\""},
         [&](const AnswerRecord& r) { EXPECT_EQ(r.get_text("MAINFORMULA"), fortio::pad(hundred, 512)); }},
        {"a number for a text", {"VARNAME(1) = 5"}, 1, {"  Illegal type (number) for input variable VARNAME(1)"},
         unchanged},
        {"a text for a number", {"LAB(1) = \"AU\""}, 1, {"  Illegal type (string) for input variable LAB(1)"},
         unchanged},
        {"names without a batch name",
         {"IROK(21) = 1", "VALIDROCK(100) = 1", "TESTMODE = 1", "LAB(9) = 1"},
         0,
         {"  WARNING: Unknown Variable name = IROK(21)", "  WARNING: Unknown Variable name = VALIDROCK(100)",
          "  WARNING: Unknown Variable name = TESTMODE", "  WARNING: Unknown Variable name = LAB(9)"},
         unchanged},
        {"an empty title", {"ANSNAME = \"\""}, 0, {" ANSNAME set to \"\""},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_text("ANSNAME"), std::string(64, ' ')); }},
        {"the last seam with a batch name", {"IROK(20) = 9999"}, 0, {" IROK(20) set to         9999"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("IROK", 20), 9999); }},
    });
}

// A refused line adds one error and is repeated in the log after "=>", and the reader goes on with
// the next line. Three lines with a misplaced equals sign therefore give three errors and six log
// lines. A subscript that is no integer logs a warning as well, but still counts once.
TEST(CalcstAnswers, ReaderTakesLinesAsCalcstsTemplatesWriteThem) {
    // Kept in a variable because the log must repeat the line unaltered. Values stored before the
    // bad one stay: LAB(2) becomes 1 and then "q" stops the line with one error.
    const std::string lab = "LAB(2) = 1 q 3";
    // The length limits are tested right at their edge. "0." and 28 zeros fill the 30 characters
    // that count, so the 9 behind them is dropped and the result is 0. A name of 28 N and "XYZ"
    // loses its Z. "NUMVARS = 5" and 117 blanks reach column 128, so the 7 stands in column 129
    // and the whole line is refused, its valid 5 included.
    run_cases({
        {"comments", {"!note text", "! spaced"}, 0, {" ! text", " ! spaced"}, unchanged},
        {"an equals sign that is no token",
         {"NUMVARS=5", "NUMVARS= 5", "NUMVARS =5"},
         3,
         {"  Illegal Input line.  Second token must be \"=\" ", "   =>NUMVARS=5",
          "  Illegal Input line.  Second token must be \"=\" ", "   =>NUMVARS= 5",
          "  Illegal Input line.  Second token must be \"=\" ", "   =>NUMVARS =5"},
         unchanged},
        {"further values on a scalar", {"NUMVARS = 5 6 7"}, 0, {" NUMVARS set to            5"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("NUMVARS"), 5); }},
        {"further values fill the next subscripts up to a comment",
         {"LAB(2) = 1 2 ! c"},
         0,
         {" LAB(2) set to            1", " LAB(3) set to            2"},
         [](const AnswerRecord& r) {
             // Further values go to the subscripts after the one named: 1 to LAB(2) and 2 to
             // LAB(3), each with its own log line, until the exclamation mark ends the list.
             EXPECT_EQ(r.get_int("LAB", 2), 1);
             EXPECT_EQ(r.get_int("LAB", 3), 2);
             EXPECT_NE(r.get_int("LAB", 4), 3);
         }},
        {"a further value that is no number",
         {lab},
         1,
         {" LAB(2) set to            1", "  Real Value Decode Error ", "   =>" + lab},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("LAB", 2), 1); }},
        {"a subscript that is no integer ends the line at once",
         {"LAB(a) = 5", "LAB(a) = 5 6"},
         2,
         {"  WARNING: Unknown Variable name = LAB(A)", "  Index value read error", "   =>LAB(a) = 5",
          "  WARNING: Unknown Variable name = LAB(A)", "  Index value read error", "   =>LAB(a) = 5 6"},
         unchanged},
        {"a quoted text keeps its inner blanks; a missing quote takes the rest",
         {"ANSNAME = \"two  words\" ! c", "NAMESUB(1) = \"open end  "},
         0,
         {" ANSNAME set to \"two  words\"", " NAMESUB(1) set to \"open end\""},
         [](const AnswerRecord& r) {
             // The two inner blanks survive, and the comment after the closing quote is not part
             // of the text.
             EXPECT_EQ(r.get_text("ANSNAME"), fortio::pad("two  words", 64));
             // Without a closing quote the rest of the line is taken, and its trailing blanks do
             // not show in the log.
             EXPECT_EQ(r.get_text("NAMESUB", 1), fortio::pad("open end", 32));
         }},
        {"single quotes make no text", {"ANSNAME = 'x'"}, 1, {"  Real Value Decode Error ", "   =>ANSNAME = 'x'"},
         unchanged},
        {"number forms",
         {"VMISS(1) = -.5", "VMISS(2) = 7.", "VMISS(3) = ."},
         0,
         {" VMISS(1) set to  -0.5000000    ", " VMISS(2) set to    7.000000    ", " VMISS(3) set to   0.0000000    "},
         [](const AnswerRecord& r) {
             // A digit may be missing on either side of the point, and a lone point reads as zero
             // without an error.
             EXPECT_EQ(r.get_real("VMISS", 1), -0.5f);
             EXPECT_EQ(r.get_real("VMISS", 2), 7.0f);
             EXPECT_EQ(r.get_real("VMISS", 3), 0.0f);
         }},
        {"minus signs inside a number",
         {"NUMVARS = 12-3", "NUMVARS = 1.2-"},
         2,
         {"  Real Value Decode Error ", "   =>NUMVARS = 12-3", "  Real Value Decode Error ", "   =>NUMVARS = 1.2-"},
         unchanged},
        {"only 30 characters of a number count",
         {"VMISS(1) = 0." + std::string(28, '0') + "9", "NUMVARS = " + std::string(30, '0') + "1"},
         1,
         {" VMISS(1) set to   0.0000000    ", "  Real Value Decode Error ",
          "   =>NUMVARS = " + std::string(30, '0') + "1"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_real("VMISS", 1), 0.0f); }},
        {"names cut to 30 characters",
         {std::string(28, 'N') + "XYZ = 1"},
         0,
         {"  WARNING: Unknown Variable name = " + std::string(28, 'N') + "XY"},
         unchanged},
        // Kept from the frame: a value left out is an error, not the
        // previous line's number.
        {"no value", {"NUMVARS = 4", "NUMVARS ="}, 1,
         {" NUMVARS set to            4", "  Real Value Decode Error ", "   =>NUMVARS ="},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("NUMVARS"), 4); }},
        {"text past column 128", {"NUMVARS = 5" + std::string(117, ' ') + "7"}, 1,
         {"  Illegal Input line.  Longer than 128 characters", "   =>NUMVARS = 5"}, unchanged},
    });
}

}  // namespace
