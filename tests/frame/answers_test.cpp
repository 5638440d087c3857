/*
 * Tests how a fixed-layout answer record is described by a table, read and written by name, and
 * overridden from template lines. The tests climb in layers: the table and typed access first,
 * then single tokens and numbers, then whole template lines applied to a record in memory, then
 * the same on a file through CHECKFLXX, and at last load_answers. Most of the evidence is the log
 * on channel 1001 and the raw bytes of the answer file. Channels, program arguments, the project
 * and the run mode are shared by the whole process, so helpers put them back between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <fstream>
#include <functional>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "platform/cmdline.hpp"
#include "platform/stop.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/file_rights.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;
namespace ans = frame::ans;
using frame::AnswerRecord;
using frame::AnswerTable;

namespace {

// A record of 212 bytes with every kind of field.
const AnswerTable& table() {
    // Built once, on first use, and shared by the tests. The fields run without a gap from byte 4
    // to byte 211: JCODE takes 76 to 155 (20 words), AX 180 to 203 (3 by 2 reals), MATCH four
    // single bytes from 208. The integer at byte 68 is required, since a table without one there
    // is refused. Moving a field changes the raw offsets that tests below check.
    static const AnswerTable t{"TESTPROG", 212, {
        ans::text("ANSNAME", 4, 64),
        ans::integer("NLEVS", 68, ans::lim(1, "1"), ans::NLEV),
        ans::real("FACTOR", 72, ans::lim(0, "0.")),
        ans::integer("JCODE", 76, ans::lim(-1, "-1"), ans::lim(99, "99")).array(20),
        ans::text("SHORT", 156, 8),
        ans::integer("IC2", 164, ans::lim(1, "1"), ans::NCOL),
        ans::real("AROT", 168, ans::lim(-90, "-90."), ans::lim(90, "90.")).array(3),
        ans::real("AX", 180, ans::lim(0, "0.")).array(3, 2).batch(3),  // AX(1..3,1) settable
        ans::logical("FLAG", 204),
        ans::logical("MATCH", 208, 1).array(2, 2),
    }};
    return t;
}

// Log lines written while `f` runs (channel 1001 on a file of the folder).
std::vector<std::string> logged(const support::ScratchDir& dir, const std::function<void()>& f) {
    // Replace gives every call an empty log, so one test can call this more than once. The channel
    // is closed before the file is read back. If f throws, the close and the read are both
    // skipped, and the caller has to close the channels and read run.log itself.
    fortio::channels().open_text(1001, dir.file("run.log"), fortio::Status::Replace);
    f();
    fortio::channels().close(1001);
    return support::read_lines(dir.file("run.log"));
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Tables and typed access

TEST(AnswerTable, BatchNamesInTableOrder) {
    auto names = table().batch_names();
    // 31 names: each batch element of an array counts once. AX adds 3 of its 6 elements because of
    // batch(3), while FLAG and MATCH, being logicals, add none. This fixes the positions below:
    // JCODE starts at 3 and ends at 22, SHORT and IC2 follow at 23 and 24, AROT starts at 25 and
    // AX at 28.
    ASSERT_EQ(names.size(), 1u + 1 + 1 + 20 + 1 + 1 + 3 + 3);
    EXPECT_EQ(names[0], "ANSNAME");
    EXPECT_EQ(names[3], "JCODE(1)");
    EXPECT_EQ(names[22], "JCODE(20)");
    EXPECT_EQ(names[25], "AROT(1)");
    EXPECT_EQ(names[28], "AX(1,1)");
    EXPECT_EQ(names[30], "AX(3,1)");
    int e = -1;
    EXPECT_NE(table().batch_name("AX(2,1)", e), nullptr);
    // The element comes back counted from zero, so AX(2,1) gives 1 although its subscripts count
    // from one.
    EXPECT_EQ(e, 1);
    EXPECT_EQ(table().batch_name("AX(1,2)", e), nullptr);  // no batch name
    EXPECT_EQ(table().batch_name("FLAG", e), nullptr);
    // An array needs its subscript in a batch name, and the subscript must lie within the array.
    EXPECT_EQ(table().batch_name("JCODE", e), nullptr);
    EXPECT_EQ(table().batch_name("JCODE(21)", e), nullptr);
}

TEST(AnswerTable, DeclarationMistakesAreRefused) {
    // Each table names the record-length word, so that it is refused for its
    // own mistake alone.
    const auto len = ans::integer("RECLEN", 68).no_batch();
    using Make = std::function<void()>;
    // Wrapped in lambdas because the constructor itself throws, so each table must be built inside
    // EXPECT_THROW. The checks are about exact ends: an integer at byte 72 needs a record of 76
    // bytes, so 72 is refused, and 30 integers from byte 72 end at 72 + 120 = 192, so 180 is
    // refused.
    const Make bad[] = {
        [&] { AnswerTable t{"X", 72, {len, ans::integer("A", 72)}}; },                          // past the end
        [&] { AnswerTable t{"X", 100, {len, ans::integer("A", 0), ans::real("A", 4)}}; },       // twice
        [&] { AnswerTable t{"X", 100, {len, ans::integer("A", 0).array(3).batch(4)}}; },        // batch > count
        [&] { AnswerTable t{"X", 100, {len, ans::logical("L", 0).batch(1)}}; },                 // logical batch
        [&] { AnswerTable t{"X", 100, {len, ans::integer("A", 0).array(0, 3)}}; },              // bad dims
        [&] { AnswerTable t{"X", 100, {len, ans::text("T", 0, 0)}}; },                          // empty text
        [&] { AnswerTable t{"X", 180, {len, ans::integer("A", 72).array(30)}}; },               // 192 bytes
        [&] { AnswerTable t{"X", 100, {ans::integer("A", 0)}}; },                               // no length word
        [&] { AnswerTable t{"X", 100, {ans::real("R", 68)}}; },                                 // a real there
        [&] { AnswerTable t{"X", 100, {ans::integer("A", 64).array(2)}}; },                     // inside an array
    };
    for (const auto& f : bad) EXPECT_THROW(f(), std::logic_error);
    // The same array fits when the record is exactly 192 bytes long, which shows that the end
    // check allows a field to touch the end of the record.
    AnswerTable ok{"X", 192, {len, ans::integer("A", 72).array(30)}};
    EXPECT_EQ(ok.fields().size(), 2u);
    EXPECT_EQ(ok.record_length_field().name, "RECLEN");
}

TEST(AnswerRecord, ANewRecordStatesItsLength) {
    AnswerRecord r(table());
    // The constructor stores the record length in the integer at byte 68, whatever that field is
    // called. In this table it is NLEVS, so a new record holds 212 there until the field is set.
    EXPECT_EQ(fortio::get_i32(r.bytes(), 68), 212);
    EXPECT_EQ(r.pointer(), 0);
    // Starts after the length word, which is the one known to be non-zero.
    for (std::size_t b = 72; b < 212; ++b) EXPECT_EQ(std::to_integer<int>(r.bytes()[b]), 0) << b;
}

TEST(AnswerRecord, TypedAccessThroughTheTable) {
    AnswerRecord r(table());
    r.set_text("ANSNAME", "Run title");
    r.set_int("NLEVS", 7);
    r.set_real("FACTOR", 1.25f);
    r.set_int("JCODE", -1, 1);
    // Subscripts count from one, so element 20 lies 19 words after the first, at byte 76 + 19 * 4
    // = 152.
    r.set_int("JCODE", 42, 20);
    // The first subscript runs fastest: AX(3,2) is element (3 - 1) + (2 - 1) * 3 = 5 counted from
    // zero, at byte 180 + 5 * 4 = 200.
    r.set_real("AX", 9.5f, 3, 2);
    r.set_bool("FLAG", true);
    r.set_bool("MATCH", true, 2, 1);
    // Text longer than its field is cut without an error, and shorter text is filled up with
    // blanks, as ANSNAME shows.
    r.set_text("SHORT", "far too long");
    fortio::CBytes b = r.bytes();
    EXPECT_EQ(fortio::get_text(b, 4, 64), fortio::pad("Run title", 64));
    EXPECT_EQ(fortio::get_i32(b, 68), 7);
    EXPECT_EQ(fortio::get_f32(b, 72), 1.25f);
    EXPECT_EQ(fortio::get_i32(b, 76), -1);
    EXPECT_EQ(fortio::get_i32(b, 76 + 19 * 4), 42);
    EXPECT_EQ(fortio::get_f32(b, 180 + 5 * 4), 9.5f);  // column-major
    EXPECT_EQ(fortio::get_i32(b, 204), -1);            // true written as -1
    EXPECT_EQ(std::to_integer<int>(b[209]), 0xFF);     // MATCH(2,1): second byte
    EXPECT_EQ(std::to_integer<int>(b[208]), 0);
    EXPECT_EQ(fortio::get_text(b, 156, 8), "far too ");
    EXPECT_EQ(r.get_int("JCODE", 20), 42);
    EXPECT_EQ(r.get_real("AX", 3, 2), 9.5f);
    EXPECT_TRUE(r.get_bool("MATCH", 2, 1));
    EXPECT_FALSE(r.get_bool("MATCH", 1, 2));
    // A logical is true when its lowest bit is set.
    fortio::put_i32(r.bytes(), 204, 2);
    EXPECT_FALSE(r.get_bool("FLAG"));
    fortio::put_i32(r.bytes(), 204, 1);
    EXPECT_TRUE(r.get_bool("FLAG"));

    // Wrong use from code is a logic_error, unlike a wrong name in a template line, which only
    // gets a log line. It covers an unknown name, a getter of another type, and subscripts outside
    // their own dimension: AX has 2 columns, so column 3 is refused.
    EXPECT_THROW(r.get_int("NOPE"), std::logic_error);
    EXPECT_THROW(r.get_real("NLEVS"), std::logic_error);
    EXPECT_THROW(r.get_int("JCODE", 21), std::logic_error);
    EXPECT_THROW(r.get_int("JCODE", 0), std::logic_error);
    EXPECT_THROW(r.get_real("AX", 1, 3), std::logic_error);
}

// ---------------------------------------------------------------------------
// Tokens and numbers

TEST(BatchTokens, GetTokenCutsTheFirstToken) {
    // The expected token and rest are written short and padded to 128 in the loop. Blanks before a
    // token go away with it, but the separator after it stays at the head of the rest. The literal
    // with DEL is split in two because a hex escape would otherwise take the following b as
    // another digit.
    struct Case {
        std::string line, token, rest;
    } cases[] = {
        {"NLEVS = 5", "NLEVS", " = 5"},
        {"   AX(1,1)\t=1", "AX(1,1)", "\t=1"},
        {"", "", ""},
        {"\t \x01", "", "\t \x01"},                         // no token: line unchanged
        {"a\x7f" "b", "a", "\x7f" "b"},                     // DEL separates
        {"x\xe9y", "x", "\xe9y"},                          // above 126 separates
        {std::string(128, 'Z'), std::string(128, 'Z'), ""},  // runs to column 128
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        // GETTOKEN changes its argument: it returns the token and leaves the rest in line, so
        // repeated calls walk through a line.
        std::string tok = frame::GETTOKEN(line);
        EXPECT_EQ(tok, fortio::pad(c.token, 128)) << c.line;
        EXPECT_EQ(line, fortio::pad(c.rest, 128)) << c.line;
    }
    // The two ends of the accepted range, codes 33 and 126, and the two codes just outside it, 32
    // and 127.
    EXPECT_TRUE(frame::VALIDCHR('!'));
    EXPECT_TRUE(frame::VALIDCHR('~'));
    EXPECT_FALSE(frame::VALIDCHR(' '));
    EXPECT_FALSE(frame::VALIDCHR('\x7f'));
}

TEST(BatchTokens, NumcvtClasses) {
    // The class tells the decoder what to do next: 0 for a digit, 1 for a blank, 2 for the point,
    // 4 for minus, and 3 for a character that cannot be in a number. Plus is in class 3, which
    // agrees with "+5" being refused below. The digit is -1 for the classes other than 0.
    struct Case {
        char c;
        int digit, cls;
    } cases[] = {{'0', 0, 0}, {'7', 7, 0}, {'9', 9, 0}, {' ', -1, 1}, {'.', -1, 2},
                 {'-', -1, 4}, {'+', -1, 3}, {'e', -1, 3}, {',', -1, 3}};
    for (const auto& c : cases) {
        // 99 is neither a digit nor a class, so an output that was left unset would show.
        int d = 99, k = 99;
        frame::NUMCVT(d, c.c, k);
        EXPECT_EQ(d, c.digit) << c.c;
        EXPECT_EQ(k, c.cls) << c.c;
    }
}

TEST(BatchTokens, RequalqqDecodes) {
    // A minus is accepted only in front, and a lone one gives zero. 16777217 is 2 to the power 24
    // plus 1, which a 4-byte real cannot hold, so 16777216 comes out. A fraction that runs past
    // column 30 is simply ended there, but an integer part that is still running at that column is
    // an error.
    struct Case {
        std::string token;
        int error;
        float value;  // expected when error is 0; else the old value stays
    } cases[] = {
        {"12", 0, 12.0f},
        {"-12.5", 0, -12.5f},
        {".5", 0, 0.5f},
        {"5.", 0, 5.0f},
        {"-", 0, 0.0f},
        {"0.125", 0, 0.125f},
        {"16777217", 0, 16777216.0f},  // accumulated in 4-byte arithmetic
        {"0.1234567890123456789012345678999", 0, 0.12345679f},  // fraction ends at 30
        {"1.5.0", 1, 0},
        {"+5", 1, 0},
        {"1e3", 1, 0},
        {"1,5", 1, 0},
        {"5-", 1, 0},
        {"--5", 1, 0},
        {"12a", 1, 0},
        {"123456789012345678901234567890", 1, 0},  // integer part still running at 30
        {"", 0, 77.0f},                            // blank: value kept, no error
    };
    for (const auto& c : cases) {
        // 77 stands for the old value. It must survive both a decode error and a blank token, and
        // the blank differs only in that it reports no error. A caller therefore cannot tell a
        // blank from a good number by the error alone.
        float v = 77.0f;
        int err = -1;
        frame::REQUALQQ(fortio::pad(c.token, 128), v, err);
        EXPECT_EQ(err, c.error) << c.token;
        EXPECT_EQ(v, c.error ? 77.0f : c.value) << c.token;
    }
    float v = 1;
    int err = 0;
    frame::REQUALQQ("-", v, err);
    // A lone minus must give plain zero. EXPECT_EQ could not show this, since -0.0 compares equal
    // to 0.0.
    EXPECT_FALSE(std::signbit(v));
    // The 8-byte accumulation beside the 4-byte one.
    frame::BatchNumber n;
    frame::decode_batch_number("123456789", n, err);
    // Near this size 4-byte reals are 8 apart, so 123456789 becomes 123456792, the nearest
    // multiple of 8. The 8-byte sum in exact keeps the digits as typed.
    EXPECT_EQ(n.value, 123456792.0f);
    EXPECT_EQ(n.exact, 123456789.0);
}

// ---------------------------------------------------------------------------
// Template lines

struct LineCase {
    // Names the case in failure messages, as the cases share a single loop.
    const char* what;
    std::vector<std::string> lines;
    // The count apply_template must return. Unknown names are only warned about and do not add to
    // it.
    int errors;
    // The whole log, line for line, so a message too many fails the case as well.
    std::vector<std::string> log;
    // Looks at the record afterwards. It may be null where the log already tells enough, and the
    // loop tests for that.
    std::function<void(const AnswerRecord&)> check;
};

AnswerRecord start_record() {
    // A new record holds its length, 212, in NLEVS, so that field is given a value inside its
    // bounds. The stored values also differ from those most cases assign, which lets a case show
    // that a refused line left the old one in place. The pointer is left at 0 here.
    AnswerRecord r(table());
    r.set_text("ANSNAME", "Stored title");
    r.set_int("NLEVS", 1);
    r.set_real("FACTOR", 1.0f);
    for (int i = 1; i <= 20; ++i) r.set_int("JCODE", 0, i);
    r.set_text("SHORT", "stored");
    r.set_int("IC2", 1);
    return r;
}

// First of the five log lines of a bounds error. The value entered, the minimum, the maximum and
// an empty line follow it.
const std::string kBounds = "  Bounds error for ";

TEST(BatchTemplate, TableOfLines) {
    // Six characters longer than ANSNAME, so the field gets the first 64 while the log still shows
    // all 70.
    const std::string long_text(70, 'L');
    // Limits are inclusive: with NCOL at 40, IC2 = 40 is stored and 41 is refused. A real without
    // an upper limit still has a ceiling, as FACTOR accepts 1E8 and refuses 2E8 while the log says
    // None. A bad subscript such as JCODE(x) is only a warning with one value, but with two it is
    // also an error, because there is no number to count on from. "NLEVS = 5" plus 119 blanks
    // fills 128 columns, so the 7 in column 129 is refused, while blanks out there are accepted.
    const LineCase cases[] = {
        {"comments",
         {"! whole comment kept", "!glued word", "!"},
         0,
         {" ! whole comment kept", " ! word", " !"},
         nullptr},
        {"quoted text keeps its blanks",
         {"ANSNAME = \"Two  blanks  here\""},
         0,
         {" ANSNAME set to \"Two  blanks  here\""},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_text("ANSNAME"), fortio::pad("Two  blanks  here", 64)); }},
        {"text without closing quote, lower-case name",
         {"ansname =   \"  lead and trail   "},
         0,
         {" ANSNAME set to \"  lead and trail\""},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_text("ANSNAME"), fortio::pad("  lead and trail", 64)); }},
        {"text cut at the next quote",
         {"SHORT = \"ab\"cd\" ignored"},
         0,
         {" SHORT set to \"ab\""},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_text("SHORT"), fortio::pad("ab", 8)); }},
        {"over-long text stored cut, logged whole",
         {"ANSNAME = \"" + long_text + "\""},
         0,
         {" ANSNAME set to \"" + long_text + "\""},
         [&](const AnswerRecord& r) { EXPECT_EQ(r.get_text("ANSNAME"), long_text.substr(0, 64)); }},
        {"further values to the next subscripts, past the table a warning",
         {"JCODE(19) = 5 6 7"},
         0,
         {" JCODE(19) set to            5", " JCODE(20) set to            6",
          "  WARNING: Unknown Variable name = JCODE(21)"},
         [](const AnswerRecord& r) {
             // 5 goes to element 19 and 6 to element 20. The 7 would go to JCODE(21), which has no
             // batch name, so it is dropped with a warning, and the two stored values stay.
             EXPECT_EQ(r.get_int("JCODE", 19), 5);
             EXPECT_EQ(r.get_int("JCODE", 20), 6);
             EXPECT_EQ(r.get_int("JCODE", 18), 0);
         }},
        {"two subscripts keep the second",
         {"ax(1,1) = 1 2 3 ! rest"},
         0,
         {" AX(1,1) set to    1.000000    ", " AX(2,1) set to    2.000000    ", " AX(3,1) set to    3.000000    "},
         [](const AnswerRecord& r) {
             // Further values raise the first subscript and keep the second, so they fill column 1
             // and leave AX(1,2) alone. The ! token ends the list of values.
             EXPECT_EQ(r.get_real("AX", 1, 1), 1.0f);
             EXPECT_EQ(r.get_real("AX", 3, 1), 3.0f);
             EXPECT_EQ(r.get_real("AX", 1, 2), 0.0f);
         }},
        {"element without a batch name",
         {"AX(1,2) = 4"},
         0,
         {"  WARNING: Unknown Variable name = AX(1,2)"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_real("AX", 1, 2), 0.0f); }},
        {"unknown name only warns",
         {"NOSUCH = 1", "NLEVS = 2"},
         0,
         {"  WARNING: Unknown Variable name = NOSUCH", " NLEVS set to            2"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("NLEVS"), 2); }},
        {"number for a text",
         {"ANSNAME = 5"},
         1,
         {"  Illegal type (number) for input variable ANSNAME"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_text("ANSNAME"), fortio::pad("Stored title", 64)); }},
        {"text for a number",
         {"NLEVS = \"five\""},
         1,
         {"  Illegal type (string) for input variable NLEVS"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("NLEVS"), 1); }},
        {"bounds error names NLEV",
         {"NLEVS = 11"},
         1,
         {kBounds + "NLEVS", "  Entered as           11", "  Minimum Value = 1              ",
          "  Maximum Value = NLEV           ", ""},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("NLEVS"), 1); }},
        {"bounds error names NCOL",
         {"IC2 = 41"},
         1,
         {kBounds + "IC2", "  Entered as           41", "  Minimum Value = 1              ",
          "  Maximum Value = NCOL           ", ""},
         nullptr},
        {"real bounds and None",
         {"FACTOR = 200000000", "AROT(2) = -90.5"},
         2,
         {kBounds + "FACTOR", "  Entered as   0.2000000E+09", "  Minimum Value = 0.             ",
          "  Maximum Value = None           ", "", kBounds + "AROT(2)", "  Entered as   -90.50000    ",
          "  Minimum Value = -90.           ", "  Maximum Value = 90.            ", ""},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_real("FACTOR"), 1.0f); }},
        {"largest values",
         {"FACTOR = 100000000", "AROT(1) = -90", "IC2 = 40"},
         0,
         {" FACTOR set to   0.1000000E+09", " AROT(1) set to   -90.00000    ", " IC2 set to           40"},
         nullptr},
        {"integers round half away from zero",
         {"NLEVS = 2.5", "JCODE(1) = -0.5", "JCODE(2) = 3.49"},
         0,
         {" NLEVS set to            3", " JCODE(1) set to           -1", " JCODE(2) set to            3"},
         [](const AnswerRecord& r) {
             // Rounding comes before the bounds check: -0.5 becomes -1, which JCODE just allows,
             // while -2.5 becomes -3 and is refused. For the same reason the log shows -0.4 as 0
             // when NLEVS refuses it.
             EXPECT_EQ(r.get_int("NLEVS"), 3);
             EXPECT_EQ(r.get_int("JCODE", 1), -1);
         }},
        {"-2.5 gives -3, below the minimum",
         {"JCODE(3) = -2.5"},
         1,
         {kBounds + "JCODE(3)", "  Entered as           -3", "  Minimum Value = -1             ",
          "  Maximum Value = 99             ", ""},
         nullptr},
        {"-0.4 rounds to 0 below minimum 1",
         {"NLEVS = -0.4"},
         1,
         {kBounds + "NLEVS", "  Entered as            0", "  Minimum Value = 1              ",
          "  Maximum Value = NLEV           ", ""},
         nullptr},
        {"too large for an integer: bounds error, not overflow",
         {"NLEVS = 98765432109876543210"},
         1,
         {kBounds + "NLEVS", "  Entered as 98765432109876543488", "  Minimum Value = 1              ",
          "  Maximum Value = NLEV           ", ""},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("NLEVS"), 1); }},
        {"the last of two assignments wins",
         {"NLEVS = 2", "NLEVS = 4"},
         0,
         {" NLEVS set to            2", " NLEVS set to            4"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("NLEVS"), 4); }},
        {"errors do not undo earlier lines in memory",
         {"NLEVS = 4", "NLEVS = 99"},
         1,
         {" NLEVS set to            4", kBounds + "NLEVS", "  Entered as           99",
          "  Minimum Value = 1              ", "  Maximum Value = NLEV           ", ""},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("NLEVS"), 4); }},
        {"comment after a plain value",
         {"NLEVS = 3 ! three levels", "FACTOR = 2 3 4"},
         0,
         {" NLEVS set to            3", " FACTOR set to    2.000000    "},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_real("FACTOR"), 2.0f); }},
        {"value beginning with ! skips the line",
         {"NLEVS = !5"},
         0,
         {},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("NLEVS"), 1); }},
        {"decode errors",
         {"NLEVS = 1.5.0", "NLEVS = +5", "FACTOR = 1e3", "FACTOR = 1,5"},
         4,
         {"  Real Value Decode Error ", "   =>NLEVS = 1.5.0", "  Real Value Decode Error ", "   =>NLEVS = +5",
          "  Real Value Decode Error ", "   =>FACTOR = 1e3", "  Real Value Decode Error ", "   =>FACTOR = 1,5"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("NLEVS"), 1); }},
        {"decodes",
         {"FACTOR = .5", "FACTOR = 5.", "AROT(1) = -12.5"},
         0,
         {" FACTOR set to   0.5000000    ", " FACTOR set to    5.000000    ", " AROT(1) set to   -12.50000    "},
         nullptr},
        {"illegal lines",
         {"", "NLEVS", "NLEVS=5", "NLEVS == 5"},
         4,
         {"  Illegal Input line.  Second token must be \"=\" ", "   =>",
          "  Illegal Input line.  Second token must be \"=\" ", "   =>NLEVS",
          "  Illegal Input line.  Second token must be \"=\" ", "   =>NLEVS=5",
          "  Illegal Input line.  Second token must be \"=\" ", "   =>NLEVS == 5"},
         nullptr},
        {"a name and = without a value is a decode error",
         {"NLEVS = 3", "NLEVS =", "JCODE(4) =   "},
         2,
         {" NLEVS set to            3", "  Real Value Decode Error ", "   =>NLEVS =", "  Real Value Decode Error ",
          "   =>JCODE(4) ="},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("JCODE", 4), 0); }},
        {"further value that does not decode",
         {"JCODE(1) = 1 2 x"},
         1,
         {" JCODE(1) set to            1", " JCODE(2) set to            2", "  Real Value Decode Error ",
          "   =>JCODE(1) = 1 2 x"},
         nullptr},
        {"malformed subscript with further values",
         {"JCODE(x) = 1 2", "JCODE(3 = 1 2", "JCODE(y) = 1"},
         2,
         {"  WARNING: Unknown Variable name = JCODE(X)", "  Illegal subscript in variable name JCODE(X)",
          "   =>JCODE(x) = 1 2", "  WARNING: Unknown Variable name = JCODE(3",
          "  Illegal subscript in variable name JCODE(3", "   =>JCODE(3 = 1 2",
          "  WARNING: Unknown Variable name = JCODE(Y)"},
         nullptr},
        {"lower-case array names continue upper case",
         {"jcode(2) = 7 8"},
         0,
         {" JCODE(2) set to            7", " JCODE(3) set to            8"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("JCODE", 3), 8); }},
        {"tabs separate", {"NLEVS\t=\t6"}, 0, {" NLEVS set to            6"}, nullptr},
        {"long names are cut to 30 characters",
         {std::string(35, 'Q') + " = 1"},
         0,
         {"  WARNING: Unknown Variable name = " + std::string(30, 'Q')},
         nullptr},
        {"text past column 128",
         {"NLEVS = 5" + std::string(119, ' ') + "7", "NLEVS = 6" + std::string(150, ' ')},
         1,
         {"  Illegal Input line.  Longer than 128 characters", "   =>NLEVS = 5", " NLEVS set to            6"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("NLEVS"), 6); }},
    };
    // NLEV and NCOL are limits taken from the shared project, so they must be set before lines are
    // applied. These numbers make 11 the first refused NLEVS and 41 the first refused IC2.
    store::project().NLEV = 10;
    store::project().NCOL = 40;
    for (const auto& c : cases) {
        support::ScratchDir dir;
        // Each case starts from its own record and folder, so their order does not matter.
        AnswerRecord rec = start_record();
        std::size_t k = 0;
        int errors = -1;
        auto log = logged(dir, [&] {
            // apply_template pulls its lines through this callback, which fills l and returns
            // true, or returns false when there are no more lines. That lets the cases run without
            // a template file.
            errors = frame::apply_template(table(), rec, [&](std::string& l) {
                if (k == c.lines.size()) return false;
                l = c.lines[k++];
                return true;
            });
        });
        EXPECT_EQ(errors, c.errors) << c.what;
        EXPECT_EQ(log, c.log) << c.what;
        if (c.check) {
            // The checks inside the lambdas do not carry the case name, so the trace adds it to
            // their failure messages.
            SCOPED_TRACE(c.what);
            c.check(rec);
        }
    }
    // Puts the shared project back to its default for later tests. The loop uses only EXPECT
    // checks, so a failed case does not skip this line.
    store::project() = store::Project();
}

TEST(BatchTemplate, ReadFailureStopsReadingAndCountsAnError) {
    support::ScratchDir dir;
    AnswerRecord rec = start_record();
    int k = 0, errors = -1;
    auto log = logged(dir, [&] {
        errors = frame::apply_template(table(), rec, [&](std::string& l) {
            if (k++ == 0) {
                l = "FACTOR = 3";
                return true;
            }
            // A read error arrives as an exception from the callback. apply_template must catch
            // it, log it and count it as one error; the good line before it stays applied in
            // memory.
            throw fortio::FileError("T.TPL", "read error");
        });
    });
    EXPECT_EQ(errors, 1);  // never reported as success with the rest unread
    EXPECT_EQ(log, (std::vector<std::string>{" FACTOR set to    3.000000    ", "  Error reading Template file"}));
}

// ---------------------------------------------------------------------------
// The whole override on files

struct OverrideFolder {
    support::ScratchDir dir;
    // Writes a set of numbered records, titled "Record 1" and so on, so that a test can tell which
    // one was read or changed. The current argument becomes the pointer of the set and is not
    // checked against the number of records, which the missing-record test makes use of.
    explicit OverrideFolder(int records = 1, int current = 1) {
        store::project() = support::grid_project(40, 30, 10);
        std::vector<AnswerRecord> recs;
        for (int n = 1; n <= records; ++n) {
            AnswerRecord r = start_record();
            r.set_text("ANSNAME", "Record " + std::to_string(n));
            recs.push_back(r);
        }
        support::write_answer_set(dir.file("TESTPROG.ANS"), recs, current);
    }
    // Arguments and project are shared by the process, so they are reset even when a test leaves
    // through an exception.
    ~OverrideFolder() {
        platform::set_arguments({});
        store::project() = store::Project();
    }
    void tpl(const std::string& name, const std::string& text) {
        // Binary mode keeps the line ends as given, so templates with CR LF and with LF alone can
        // both be tried. The stream is a temporary and closes at the end of the statement, before
        // CHECKFLXX opens the file.
        std::ofstream(dir.file(name), std::ios::binary) << text;
    }
    // CHECKFLXX expects the answer file to be open already, on the channel it is given. The file
    // is opened by its bare name, so this relies on such names leading to the scratch folder. When
    // CHECKFLXX throws, neither channel 2 nor the log is closed here, and the test has to do it.
    int run(std::vector<std::string> args, std::vector<std::string>* log = nullptr) {
        platform::set_arguments(std::move(args));
        int errors = 99;
        auto lines = logged(dir, [&] {
            fortio::channels().open_direct(2, "TESTPROG.ANS", fortio::Status::Old, table().record_length());
            frame::CHECKFLXX(errors, 2, table());
            fortio::channels().close(2);
        });
        if (log) *log = lines;
        return errors;
    }
    AnswerRecord rec(int n) { return support::read_answer_record(dir.file("TESTPROG.ANS"), table(), n); }
};

TEST(CheckFlxx, NoTemplateNamed) {
    // The last TF argument counts, and "none" in any case cancels an earlier name, as the final
    // set shows. The template exists in the folder, so using it by mistake would change the answer
    // file.
    for (std::vector<std::string> args :
         {std::vector<std::string>{}, {"IX=5", "BO=x.log"}, {"TF=none"}, {"tf=NONE"}, {"TF=T.TPL", "TF=NoNe"}}) {
        OverrideFolder f;
        f.tpl("T.TPL", "NLEVS = 5\r\n");
        const std::string before = fortio::read_all_text(f.dir.file("TESTPROG.ANS"));
        std::vector<std::string> log;
        // -1 means that no template was asked for, as distinct from 0 for one applied without
        // errors.
        EXPECT_EQ(f.run(args, &log), -1);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(fortio::read_all_text(f.dir.file("TESTPROG.ANS")), before);
    }
}

TEST(CheckFlxx, PointerOneRewritesRecordOne) {
    OverrideFolder f(3, 1);
    f.tpl("T1.TPL", "! settings\r\nNLEVS = 4\r\nJCODE(2) = 3 4\r\nANSNAME = \"New title\"\r\n");
    const std::string before = fortio::read_all_text(f.dir.file("TESTPROG.ANS"));
    std::vector<std::string> log;
    EXPECT_EQ(f.run({"BO=run.log", "TF=T1.TPL"}, &log), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"  Reading Template Input from file T1.TPL", " ! settings",
                                             " NLEVS set to            4", " JCODE(2) set to            3",
                                             " JCODE(3) set to            4", " ANSNAME set to \"New title\""}));
    // Built by hand to compare all 212 bytes. The pointer has to be set because start_record
    // leaves it at 0, while record 1 in the file carries it and must keep it when it is rewritten.
    AnswerRecord want = start_record();
    want.set_pointer(1);
    want.set_text("ANSNAME", "New title");
    want.set_int("NLEVS", 4);
    want.set_int("JCODE", 3, 2);
    want.set_int("JCODE", 4, 3);
    const std::string after = fortio::read_all_text(f.dir.file("TESTPROG.ANS"));
    // Must hold before the bytes are compared, so it is an ASSERT: memcmp reads 212 bytes.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::memcmp(after.data(), want.bytes().data(), 212), 0);
    EXPECT_EQ(after.substr(212), before.substr(212));  // records 2 and 3 untouched
}

TEST(CheckFlxx, PointerFiveRewritesRecordFiveOnly) {
    OverrideFolder f(6, 5);
    f.tpl("T.TPL", "NLEVS = 9\n");
    const std::string before = fortio::read_all_text(f.dir.file("TESTPROG.ANS"));
    EXPECT_EQ(f.run({"TF=T.TPL"}), 0);
    const std::string after = fortio::read_all_text(f.dir.file("TESTPROG.ANS"));
    // Four records of 212 bytes come first, so record 5 takes bytes 848 to 1059. The parts before
    // and after it must be the same as they were.
    EXPECT_EQ(after.substr(0, 4 * 212), before.substr(0, 4 * 212));
    EXPECT_EQ(after.substr(5 * 212), before.substr(5 * 212));
    AnswerRecord r5 = f.rec(5);
    EXPECT_EQ(r5.get_int("NLEVS"), 9);
    EXPECT_EQ(r5.get_text("ANSNAME"), fortio::pad("Record 5", 64));
}

TEST(CheckFlxx, LastTfArgumentWinsAndKeepsItsCase) {
    OverrideFolder f;
    fs::create_directory(f.dir.file("sub"));
    f.tpl("sub/lower.tpl", "NLEVS = 3\r\n");
    f.tpl("FIRST.TPL", "NLEVS = 2\r\n");
    std::vector<std::string> log;
    // Only the last template is read, so NLEVS ends at 3, not 2. TF itself matches in either case,
    // but the file name must keep its own, since a file system may tell the two apart.
    EXPECT_EQ(f.run({"TF=FIRST.TPL", "tf=sub/lower.tpl"}, &log), 0);
    EXPECT_EQ(log.at(0), "  Reading Template Input from file sub/lower.tpl");
    EXPECT_EQ(f.rec(1).get_int("NLEVS"), 3);
}

TEST(CheckFlxx, MissingTemplateIsAnError) {
    OverrideFolder f;
    const std::string before = fortio::read_all_text(f.dir.file("TESTPROG.ANS"));
    std::vector<std::string> log;
    EXPECT_EQ(f.run({"TF=NOWHERE.TPL"}, &log), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"  Batch Template File NOWHERE.TPL Not Found"}));
    EXPECT_EQ(fortio::read_all_text(f.dir.file("TESTPROG.ANS")), before);
    // A failed open must not leave channel 15 in use for later code.
    EXPECT_FALSE(fortio::channels().is_open(15));
}

TEST(CheckFlxx, OneErrorAmongTenGoodLinesWritesNothingBack) {
    OverrideFolder f;
    std::string text;
    // Five good lines before the bad one and five after it show that reading goes on past an
    // error, so that one run can report as many as there are.
    for (int i = 1; i <= 5; ++i) text += "JCODE(" + std::to_string(i) + ") = " + std::to_string(i) + "\r\n";
    text += "NLEVS = 1.5.0\r\n";
    for (int i = 6; i <= 10; ++i) text += "JCODE(" + std::to_string(i) + ") = " + std::to_string(i) + "\r\n";
    f.tpl("BAD.TPL", text);
    const std::string before = fortio::read_all_text(f.dir.file("TESTPROG.ANS"));
    std::vector<std::string> log;
    EXPECT_EQ(f.run({"TF=BAD.TPL"}, &log), 1);
    // The assignments are made in memory, and the record goes back to the file only when the error
    // count is zero.
    EXPECT_EQ(fortio::read_all_text(f.dir.file("TESTPROG.ANS")), before);
    int set = 0;
    for (const auto& l : log) set += l.find(" set to ") != std::string::npos;
    EXPECT_EQ(set, 10);
    // One heading, ten assignments, and two lines for the decode error: the message and the line
    // as typed.
    EXPECT_EQ(log.size(), 1u + 10 + 2);
}

TEST(CheckFlxx, PointerToAMissingRecordEndsTheRun) {
    // One pointer past the two records, and two that are no record number at all.
    for (int pointer : {7, 0, -3}) {
        OverrideFolder f(2, pointer);
        f.tpl("T.TPL", "NLEVS = 3\r\n");
        const std::string before = fortio::read_all_text(f.dir.file("TESTPROG.ANS"));
        try {
            f.run({"TF=T.TPL"});
            // Reached only when no stop was thrown, which is the failure this test looks for.
            ADD_FAILURE() << pointer;
        } catch (const platform::ProgramStop& s) {
            EXPECT_EQ(s.kind, platform::ProgramStop::Kind::EndSequence);
        }
        // The exception skipped the closes in run and logged, so the channels are still open. They
        // are closed before the file is compared and before the next round opens them again.
        fortio::channels().close_all();
        EXPECT_EQ(fortio::read_all_text(f.dir.file("TESTPROG.ANS")), before);
    }
}

TEST(CheckFlxx, GoldenLog) {
    OverrideFolder f;
    std::ifstream in(fs::path(STRATIVA_SOURCE_DIR) / "tests/frame/golden/override.tpl", std::ios::binary);
    f.tpl("OVERRIDE.TPL", std::string(std::istreambuf_iterator<char>(in), {}));
    std::vector<std::string> log;
    EXPECT_EQ(f.run({"TF=OVERRIDE.TPL"}, &log), 0);
    // Compares the log as raw text, which also covers line ends and blanks that a comparison of
    // split lines could miss. A change to the golden template or to a message needs the golden log
    // changed with it.
    EXPECT_EQ(fortio::read_all_text(f.dir.file("run.log")),
              fortio::read_all_text(fs::path(STRATIVA_SOURCE_DIR) / "tests/frame/golden/override.log"));
    AnswerRecord r = f.rec(1);
    EXPECT_EQ(r.get_text("ANSNAME"), fortio::pad("Golden run  &GOLD.PRN&", 64));
    EXPECT_EQ(r.get_int("NLEVS"), 8);
    EXPECT_EQ(r.get_real("FACTOR"), 0.75f);
    EXPECT_EQ(r.get_int("JCODE", 5), 12);
    EXPECT_EQ(r.get_int("JCODE", 6), 13);
    EXPECT_EQ(r.get_real("AX", 2, 1), 50.0f);
    EXPECT_EQ(r.get_real("AROT", 3), -45.0f);
}

// ---------------------------------------------------------------------------
// The start-of-run sequence

struct RunMode {
    // Holds the shared run mode for one test. The destructor sets it to interactive and does not
    // bring back an earlier value, so two of these should not be nested.
    explicit RunMode(bool interactive) { frame::run().interactive = interactive; }
    ~RunMode() { frame::run().interactive = true; }
};

TEST(LoadAnswers, MissingFileEndsTheRun) {
    support::ScratchDir dir;
    try {
        // The last argument is the message for a missing file. The stop is of the EndSequence
        // kind, the same as for a pointer without a record.
        frame::load_answers(table(), 2, "TESTPROG.ANS", "ERROR: Answerfile TESTPROG.ANS does not exist");
        ADD_FAILURE();
    } catch (const platform::ProgramStop& s) {
        EXPECT_EQ(s.kind, platform::ProgramStop::Kind::EndSequence);
    }
}

TEST(LoadAnswers, UnattendedRunAppliesTheTemplate) {
    OverrideFolder f(2, 2);
    f.tpl("T.TPL", "NLEVS = 6\r\n");
    RunMode mode(false);
    platform::set_arguments({"TF=T.TPL"});
    // Optional because the record is made inside the lambda but checked after it.
    std::optional<AnswerRecord> rec;
    auto log = logged(f.dir, [&] {
        rec = frame::load_answers(table(), 2, "TESTPROG.ANS", "missing");
    });
    EXPECT_EQ(rec->get_int("NLEVS"), 6);
    // The title shows that the record returned is the one the pointer names, with the override
    // already in it.
    EXPECT_EQ(rec->get_text("ANSNAME"), fortio::pad("Record 2", 64));
    EXPECT_EQ(log.back(), " Batch Override Successful");
    EXPECT_FALSE(fortio::channels().is_open(2));
}

TEST(LoadAnswers, InteractiveRunIgnoresTheTemplate) {
    OverrideFolder f;
    f.tpl("T.TPL", "NLEVS = 6\r\n");
    RunMode mode(true);
    platform::set_arguments({"TF=T.TPL"});
    // The same TF argument as in the unattended test, so the run mode alone makes the difference:
    // NLEVS keeps its stored 1.
    AnswerRecord rec = frame::load_answers(table(), 2, "TESTPROG.ANS", "missing");
    EXPECT_EQ(rec.get_int("NLEVS"), 1);
}

// An answer set that may only be read: the message says so and why, and
// the run goes to its end.
TEST(LoadAnswers, ReadOnlyAnswerSetIsNamedWithTheReason) {
    OverrideFolder f;
    f.tpl("T.TPL", "NLEVS = 6\r\n");
    const std::string before = fortio::read_all_text(f.dir.file("TESTPROG.ANS"));
    // Takes away the right to write but keeps reading possible, so the failure comes from writing
    // and not from a missing file.
    fs::permissions(f.dir.file("TESTPROG.ANS"), fs::perms::owner_read);
    RunMode mode(false);
    platform::set_arguments({"TF=T.TPL"});
    support::BoxRecorder boxes;
    {
        // Kept in a block of its own so that it covers only the load and is gone before the
        // permissions are changed back.
        support::PermissionsApply rights;
        try {
            frame::load_answers(table(), 2, "TESTPROG.ANS", "missing");
            ADD_FAILURE() << "no stop";
        } catch (const platform::ProgramStop& s) {
            EXPECT_EQ(s.kind, platform::ProgramStop::Kind::EndSequence);
        }
    }
    fortio::channels().close_all();
    // The full text is compared, including the system's reason in brackets, so the user learns
    // which file it was, why it failed and that nothing was applied.
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: The answer set TESTPROG.ANS cannot be written "
                                                       "(Permission denied); the batch template was not applied"});
    // Gives the right to write back before the scratch folder is removed.
    fs::permissions(f.dir.file("TESTPROG.ANS"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fortio::read_all_text(f.dir.file("TESTPROG.ANS")), before);
}

TEST(LoadAnswers, TemplateErrorsStopAtOnce) {
    OverrideFolder f;
    f.tpl("T.TPL", "NLEVS = 66\r\n");
    const std::string before = fortio::read_all_text(f.dir.file("TESTPROG.ANS"));
    RunMode mode(false);
    platform::set_arguments({"TF=T.TPL"});
    std::vector<std::string> log;
    try {
        // load_answers is expected to throw, so this assignment does not take place and log stays
        // empty. That is why the file is read again below, once the channels are closed.
        log = logged(f.dir, [&] { frame::load_answers(table(), 2, "TESTPROG.ANS", "missing"); });
        ADD_FAILURE();
    } catch (const platform::ProgramStop& s) {
        // Errors in a template stop the run at once, while a missing or read-only answer set uses
        // the EndSequence kind. Code that handles the stop can tell the two apart by this value.
        EXPECT_EQ(s.kind, platform::ProgramStop::Kind::Immediate);
    }
    fortio::channels().close_all();
    log = support::read_lines(f.dir.file("run.log"));
    EXPECT_EQ(log.back(), " Batch Override Found one or more Errors ");
    EXPECT_EQ(fortio::read_all_text(f.dir.file("TESTPROG.ANS")), before);
}

}  // namespace
