/*
 * Checks the two ways fortio turns text into values: Format::read, which cuts a line into fields
 * by column, and list_read, which takes values parted by blanks, commas and line ends. Both store
 * through a list of target pointers in order, and the type of a target decides which text it
 * accepts. Text that cannot give the value raises ReadError, while a descriptor that does not suit
 * its target raises FormatError. Running out of input in list_read is a ReadError with end_of_file
 * set.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/listread.hpp"
#include "support/scratch_dir.hpp"

using fortio::Format;
using fortio::FormatError;
using fortio::list_read;
using fortio::ReadError;

namespace {

// ------------------------------------------------------------ fixed columns

TEST(FormatRead, FieldsByColumn) {
    int a = -1;
    float x = -1;
    double y = -1;
    std::string s;
    // The pieces are the fields: five columns for a, eight for x, ten for y, one skipped, and what
    // is left for s. The eight columns hold 12345 without a point, so F8.2 takes the last two
    // digits as decimals and gives 123.45.
    Format("(I5,F8.2,E10.3,1X,A4)").read(std::string("  1 2") + "  12345 " + "     1.5D2" + " " + "ab", {&a, &x, &y, &s});
    EXPECT_EQ(a, 12);  // blanks inside a field are ignored
    EXPECT_EQ(x, 123.45f);
    EXPECT_EQ(y, 150.0);
    EXPECT_EQ(s, "ab  ");  // the short line is padded with blanks
}

// Without a point, d places one before the exponent applies: 1234E1 under F6.2 is 12.34 times 10,
// or 123.4. A sign alone can start the exponent, so 15-1 under F4.1 is 1.5 times 0.1, or 0.15.
TEST(FormatRead, ImpliedDecimalPointExponentsAndBlankFields) {
    struct Case {
        const char* format;
        const char* field;
        double want;
    } cases[] = {
        {"(F8.2)", "   12345", 123.45},  {"(F8.2)", "  123.4 ", 123.4},  // a point overrides d
        {"(F6.2)", "1234E1", 123.4},     {"(F4.1)", "  -5", -0.5},
        {"(F4.1)", "15-1", 0.15},        {"(F8.3)", "1.5E+2", 150.0},
        {"(F8.3)", "-1.5d-2", -0.015},   {"(F6.1)", "1.5+2", 150.0},
        {"(F6.2)", "", 0.0},             {"(F6.2)", "      ", 0.0},
        {"(E10.3)", "  .5E1", 5.0},      {"(F5.0)", "  7. ", 7.0},
        {"(F5.1)", "1 2 3", 12.3},
    };
    for (const auto& c : cases) {
        // The preset tells a blank field, which must store 0.0, from a target that was never
        // written.
        double v = -99;
        Format(c.format).read(c.field, {&v});
        EXPECT_DOUBLE_EQ(v, c.want) << c.format << " \"" << c.field << "\"";
    }
}

TEST(FormatRead, ShortLineReadsMissingFieldsAsZero) {
    int a = -1, b = -1;
    double c = -1;
    std::string t = "xx";
    // The line ends inside the first I3 field. The missing column counts as a blank and not as a
    // digit, so a is 12 and not 120.
    Format("(I3,I3,F5.1,A3)").read("12", {&a, &b, &c, &t});
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(t, "   ");
}

TEST(FormatRead, TabsAndSkips) {
    int a = 0, b = 0, c = 0;
    // T5 reads columns 5 and 6, T1 goes back to read 1 and 2, then 2X passes 3 and 4, so I1 reads
    // column 5 a second time. Columns may be read again and in any order.
    Format("(T5,I2,T1,I2,2X,I1)").read("1234567", {&a, &b, &c});
    EXPECT_EQ(a, 56);
    EXPECT_EQ(b, 12);
    EXPECT_EQ(c, 5);
    std::string rest;
    // An A without a width takes the rest of the line, trailing blanks included.
    Format("(3X,A)").read("abcdef  ", {&rest});
    EXPECT_EQ(rest, "def  ");
}

TEST(FormatRead, ReadsFloatTargetsFromTheDecimalText) {
    float f = 0;
    Format("(F10.0)").read("0.1", {&f});
    EXPECT_EQ(f, 0.1f);
    std::int64_t big = 0;
    // The value is past the 4-byte limit of 2147483647, so the range must come from the target and
    // not from the descriptor.
    Format("(I12)").read(" 30000000000", {&big});
    EXPECT_EQ(big, 30000000000LL);
}

TEST(FormatRead, MalformedFieldsAreReadErrors) {
    int i = 0;
    double d = 0;
    EXPECT_THROW(Format("(I3)").read("1.5", {&i}), ReadError);
    EXPECT_THROW(Format("(I3)").read("abc", {&i}), ReadError);
    EXPECT_THROW(Format("(I3)").read(" - ", {&i}), ReadError);
    EXPECT_THROW(Format("(I11)").read(" 3000000000", {&i}), ReadError);  // beyond a 4-byte integer
    EXPECT_THROW(Format("(F5.1)").read("1.2.3", {&d}), ReadError);
    EXPECT_THROW(Format("(F5.1)").read("1.2E", {&d}), ReadError);
    EXPECT_THROW(Format("(F5.1)").read("x", {&d}), ReadError);
    EXPECT_THROW(Format("(E9.1)").read("1.0E99999", {&d}), ReadError);
    int j = 0;
    // The format has one descriptor for two targets, so it starts over for j, and that begins a
    // new record which a single line cannot supply. The slash in the next case asks for the new
    // record outright.
    EXPECT_THROW(Format("(I2)").read(" 1 2", {&i, &j}), ReadError);   // needs a second record
    EXPECT_THROW(Format("(I2/I2)").read(" 1 2", {&i, &j}), ReadError);
    // The text 1 would suit either type. It is the pairing of descriptor and target that is
    // refused, hence FormatError.
    EXPECT_THROW(Format("(F5.1)").read("1", {&i}), FormatError);
    std::string s;
    EXPECT_THROW(Format("(I5)").read("1", {&s}), FormatError);
}

// ------------------------------------------------------------ list-directed

TEST(ListRead, SeparatorsRepeatsAndExponents) {
    int a = 0, b = 0, c = 0, d = 0;
    double x = 0, y = 0, z = 0;
    // A comma with blanks around it is still one separator, so no null value appears between 3 and
    // 4.
    list_read("1 2,3  ,  4", {&a, &b, &c, &d});
    EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{1, 2, 3, 4}));
    // A repeat count fills that many targets in a row: 3*7 serves a, b and c, then 2*1.5D2 serves
    // x and y.
    list_read("3*7 2*1.5D2 -2.5d-1", {&a, &b, &c, &x, &y, &z});
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{7, 7, 7}));
    EXPECT_EQ(x, 150.0);
    EXPECT_EQ(y, 150.0);
    EXPECT_EQ(z, -0.25);
    list_read("7 -3 .5", {&x, &y, &z});
    EXPECT_EQ(x, 7.0);  // reals accept integers
    EXPECT_EQ(y, -3.0);
    EXPECT_EQ(z, 0.5);
    float f = 0;
    list_read("0.1", {&f});
    EXPECT_EQ(f, 0.1f);
}

// A null value uses up its target without storing: in 2*,9 the first two targets stay at -1 and 9
// goes to the third. A slash ends the statement, so in 4/5 6 the 5 is not read and two targets
// keep their presets.
TEST(ListRead, NullValuesLeaveTheirTargets) {
    struct Case {
        const char* text;
        std::vector<int> want;  // from targets preset to -1
    } cases[] = {
        {"1,,3", {1, -1, 3}},        {",5,6", {-1, 5, 6}},     {"1, ,3", {1, -1, 3}},
        {"2*,9", {-1, -1, 9}},       {"1 2* ", {1, -1, -1}},  {"1,2,,", {1, 2, -1}},
        {"1\n,2\n3", {1, 2, 3}},     // a comma after a line end still separates
        {"1,\n,3", {1, -1, 3}},      {"4 5 /", {4, 5, -1}},   {"4/5 6", {4, -1, -1}},
        {"/", {-1, -1, -1}},         {"1 2 3/", {1, 2, 3}},  {"8 2*4 9", {8, 4, 4}},
    };
    for (const auto& c : cases) {
        int v[3] = {-1, -1, -1};
        list_read(c.text, {&v[0], &v[1], &v[2]});
        EXPECT_EQ((std::vector<int>{v[0], v[1], v[2]}), c.want) << '"' << c.text << '"';
    }
}

TEST(ListRead, StatementContinuesOverLinesAndDiscardsTheRestOfItsLastLine) {
    support::ScratchDir dir;
    {
        // The inner block destroys the writer before the same file is opened for reading.
        fortio::TextFile out("IN.TXT", fortio::Status::New);
        for (const char* l : {"1 2", "", "  3 4 5", "6", "'it''s' \"a b\" bare,'x'", "'multi", "line' 9"})
            out.write_line(l);
    }
    fortio::TextFile in("IN.TXT", fortio::Status::Old);
    int a = 0, b = 0, c = 0, d = 0;
    // The first line gives 1 and 2, the empty line is passed over, and 3 comes from the third
    // line.
    list_read(in, {&a, &b, &c});
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{1, 2, 3}));
    list_read(in, {&d});  // 4 and 5 were discarded with the rest of their line
    EXPECT_EQ(d, 6);
    std::string s1, s2, s3;
    // A doubled quote inside a quoted text stands for one, and either kind of quote may enclose
    // blanks. The 'x' after the third value is dropped with its line.
    list_read(in, {&s1, &s2, &s3});
    EXPECT_EQ(s1, "it's");
    EXPECT_EQ(s2, "a b");
    EXPECT_EQ(s3, "bare");
    // A quoted text still open at the line end goes on in the next line with nothing put between,
    // so multi and line join up.
    list_read(in, {&s1, &a});
    EXPECT_EQ(s1, "multiline");
    EXPECT_EQ(a, 9);
    try {
        list_read(in, {&a});
        FAIL() << "read past the end";
    } catch (const ReadError& e) {
        EXPECT_TRUE(e.end_of_file);
    }
}

TEST(ListRead, CrLfLinesAndStringRepeats) {
    int a = 0, b = 0;
    std::string s, t;
    list_read("1\r\n2\r\n", {&a, &b});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // The comma lies inside the quotes, so it belongs to the text, and the repeat gives both
    // targets the whole of it.
    list_read("2*'a,b'", {&s, &t});
    EXPECT_EQ(s, "a,b");
    EXPECT_EQ(t, "a,b");
    list_read("12 3.5", {&s, &t});  // numbers read into texts as written
    EXPECT_EQ(s, "12");
    EXPECT_EQ(t, "3.5");
}

// Statements one after another share their buffers: nothing of a longer
// line read before shows in the next, and a statement read while another
// is being read (by its line source) keeps its own line.
TEST(ListRead, AStatementSeesOnlyItsOwnLines) {
    std::string s;
    double x = 0;
    list_read("'a long quoted text, with a comma' 12345.678 more values that are never read\n", {&s, &x});
    EXPECT_EQ(s, "a long quoted text, with a comma");
    std::int32_t i = 0, j = -1;
    list_read("7\n", {&i});
    EXPECT_EQ(i, 7);
    list_read("xy\n", {&s});
    EXPECT_EQ(s, "xy");
    EXPECT_THROW(list_read("", {&i}), ReadError);
    std::int32_t inner = 0;
    // The source runs a whole list_read of its own before it hands over its line, with a longer
    // text than the outer one. It gives one line and then reports the end, so the outer statement
    // finds nothing for j.
    const fortio::LineSource outer = [&, n = 0](std::string& line) mutable {
        if (n++ > 0) return false;
        list_read("41 42 43 44 45 46 47 48 49 50\n", {&inner});
        line = "5,";
        return true;
    };
    EXPECT_THROW(list_read(outer, {&i, &j}), ReadError);  // the second value is missing
    EXPECT_EQ(inner, 41);
    // A value read before the failure stays stored, so a caller that catches the error may find
    // some targets changed.
    EXPECT_EQ(i, 5);
}

TEST(ListRead, ValuesThatDoNotFitTheirTargetsAreReadErrors) {
    int i = 0;
    std::int64_t big = 0;
    double d = 0;
    // An integer target refuses a point or an exponent even when the value is whole, as in 2. and
    // 1e3. Quoted digits, a lone sign and a repeat count of zero are refused too.
    for (const char* bad : {"2.5", "2.", "1e3", "abc", "'7'", "3000000000", "0*5", "+"})
        EXPECT_THROW(list_read(bad, {&i}), ReadError) << bad;
    for (const char* bad : {"abc", "1.2.3", "'1.5'", "1e999", "."})
        EXPECT_THROW(list_read(bad, {&d}), ReadError) << bad;
    list_read("3000000000", {&big});
    EXPECT_EQ(big, 3000000000LL);
    // Past the 8-byte range, however many digits: never wrapped round.
    for (const char* huge : {"9223372036854775808", "18446744073709551620", "-18446744073709551623"}) {
        // Taken modulo 2 to the power 64, the second text would become 4 and the third -7, both
        // believable values, so overflow has to be detected while the digits are read.
        EXPECT_THROW(list_read(huge, {&big}), ReadError) << huge;
        EXPECT_THROW(list_read(huge, {&i}), ReadError) << huge;
        std::int64_t f = 0;
        EXPECT_THROW(Format("(I22)").read(huge, {&f}), ReadError) << huge;
    }
    list_read("9223372036854775807", {&big});
    EXPECT_EQ(big, INT64_MAX);
    // A real beyond the range of its target leaves the target as it was
    // (it held infinity once the read had failed).
    for (const char* beyond : {"2.5E303", "-1e39", "1D400"}) {
        // The first two texts fit an 8-byte real but not a 4-byte one, whose largest value is
        // about 3.4e38. The third fits neither.
        float f = 7.0f;
        EXPECT_THROW(list_read(beyond, {&f}), ReadError) << beyond;
        EXPECT_EQ(f, 7.0f) << beyond;
    }
    for (const char* beyond : {"1D400", "-2e309"}) {
        double g = 8.0;
        EXPECT_THROW(list_read(beyond, {&g}), ReadError) << beyond;
        EXPECT_EQ(g, 8.0) << beyond;
    }
    // Each text runs out before three values are complete, the last one because its quote is never
    // closed.
    for (const char* text : {"", "1 2", "  \n\n", "'open"}) {
        int v[3];
        try {
            list_read(text, {&v[0], &v[1], &v[2]});
            ADD_FAILURE() << "no end of file for \"" << text << '"';
        } catch (const ReadError& e) {
            EXPECT_TRUE(e.end_of_file) << text;
        }
    }
}

}  // namespace
