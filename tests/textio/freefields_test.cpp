// The numbers of one delimited line.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "textio/freefields.hpp"

namespace {

// The arrays are filled with this before each read, so an element that still equals it got no
// value from the line.
constexpr double U = -999.989990234375;  // -999.99 as a 4-byte real

TEST(FreeFields, TheFieldsOfALine) {
    struct Case {
        std::string line;
        std::vector<double> want;  // four fields
    };
    // A count repeats a value, "3*7.5" filling three fields, and "2*" passes over two. A slash
    // ends the line. Text that is no number stops the reading there, and the fields before it keep
    // their values. An exponent too large counts as such text, while one too small gives 0 and
    // reading goes on.
    const std::vector<Case> cases = {
        {"1 2 3 4", {1, 2, 3, 4}},
        {"1,2,3,4", {1, 2, 3, 4}},
        {"1\t2\t3\t4", {1, 2, 3, 4}},
        {"  1 ,\t2 , 3   4", {1, 2, 3, 4}},
        {"1,,3,4", {1, U, 3, 4}},
        {",2", {U, 2, U, U}},
        {"1, ,3", {1, U, 3, U}},
        {"1 word 3 4", {1, U, U, U}},
        {"1 2", {1, 2, U, U}},
        {"", {U, U, U, U}},
        {"1 2 / 3 4", {1, 2, U, U}},
        {"3*7.5 9", {7.5, 7.5, 7.5, 9}},
        {"2* 5 6", {U, U, 5, 6}},
        {"-1.5e2 +2D1 .5 6.", {-150, 20, 0.5, 6}},
        {"1.5E-3,1d+2,-0,7", {0.0015, 100, 0, 7}},
        {"1e 2", {U, U, U, U}},
        {"1.2.3 4", {U, U, U, U}},
        {"0*5 4", {U, U, U, U}},
        {"1,2,3,4,5,6", {1, 2, 3, 4}},
        {"1e999 2", {U, U, U, U}},
        {"1e-999 2", {0, 2, U, U}},
    };
    for (const Case& c : cases) {
        std::array<double, 4> v;
        v.fill(U);
        textio::read_free_fields(c.line, v);
        // The comparison is exact; "-0" still matches 0 because the two zeros compare equal.
        EXPECT_EQ(std::vector<double>(v.begin(), v.end()), c.want) << "'" << c.line << "'";
    }
}

TEST(FreeFields, ALongLineIsReadWhole) {
    std::string line;
    // Forty pieces of 13 characters make 520, well past 256. The fraction .125 is exact in binary,
    // so the last value can be compared without a tolerance.
    for (int i = 1; i <= 40; ++i) line += std::to_string(1000000 + i) + ".125, ";
    ASSERT_GT(line.size(), 256u);
    std::array<double, 40> v;
    v.fill(U);
    EXPECT_EQ(textio::read_free_fields(line, v), 40);
    EXPECT_EQ(v[39], 1000040.125);
}

TEST(FreeFields, NumbersDecodeExactlyAsTheirText) {
    double d = 0;
    ASSERT_TRUE(textio::decode_free_number("0.1", d));
    // Equality with the literal requires the nearest double, not one that is merely close.
    EXPECT_EQ(d, 0.1);
    ASSERT_TRUE(textio::decode_free_number("123456789.123456789", d));
    EXPECT_EQ(d, 123456789.123456789);
    // A sign, a point or an exponent without digits is refused, and so are nan, inf and
    // hexadecimal, which the C library's strtod would accept.
    EXPECT_FALSE(textio::decode_free_number("+", d));
    EXPECT_FALSE(textio::decode_free_number(".", d));
    EXPECT_FALSE(textio::decode_free_number("1e+", d));
    EXPECT_FALSE(textio::decode_free_number("nan", d));
    EXPECT_FALSE(textio::decode_free_number("inf", d));
    EXPECT_FALSE(textio::decode_free_number("0x10", d));
}

}  // namespace
