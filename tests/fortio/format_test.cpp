#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fortio/format.hpp"

using fortio::Format;
using fortio::FormatError;
using fortio::Value;

namespace {

struct RealCase {
    double v;
    int w, d;
    const char* want;
};

TEST(FormatF, RoundsExactTiesAwayFromZeroAndShowsZeroWhenThereIsRoom) {
    const RealCase cases[] = {
        {1234.5, 10, 0, "     1235."},
        {2.5, 3, 0, " 3."},       // an exact tie goes up, not to even
        {3.5, 3, 0, " 4."},
        {-2.5, 4, 0, " -3."},
        {0.5, 2, 0, "1."},
        {0.4, 2, 0, "0."},        // with no decimals the zero stays
        {9.5, 3, 0, "10."},
        {0.125, 4, 2, "0.13"},
        {0.625, 4, 2, "0.63"},
        {-0.125, 5, 2, "-0.13"},
        {2.675, 5, 2, " 2.67"},   // below the tie in binary
        {9.995, 5, 2, " 9.99"},
        {1.005, 5, 2, " 1.00"},
        {0.5, 4, 3, ".500"},      // no room for the zero
        {0.5, 5, 3, "0.500"},
        {-0.5, 5, 3, "-.500"},
        {-0.5, 6, 3, "-0.500"},
        {-0.001, 5, 2, " 0.00"},  // no minus sign on a zero
        {-0.0, 5, 2, " 0.00"},
        {0.0, 4, 2, "0.00"},
        {double(-999.99f), 10, 2, "   -999.99"},
        {double(0.1f), 12, 9, " 0.100000001"},
        {1e-5, 5, 1, "  0.0"},
        {99.96, 5, 1, "100.0"},
        {3.14159, 0, 2, "3.14"},  // F0.d: as wide as needed
    };
    for (const auto& c : cases)
        EXPECT_EQ(fortio::fmt_f(c.v, c.w, c.d), c.want) << c.v << " F" << c.w << "." << c.d;
}

TEST(FormatF, TooWideForItsFieldGivesAsterisks) {
    const RealCase cases[] = {
        {99.96, 4, 1, "****"},  // rounding carries into a new digit
        {-0.5, 4, 3, "****"},
        {123456.0, 5, 1, "*****"},
        {1e30, 10, 2, "**********"},
        {-10000000.0, 10, 2, "**********"},
        {9999999.0, 10, 2, "9999999.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fortio::fmt_f(c.v, c.w, c.d), c.want) << c.v << " F" << c.w << "." << c.d;
}

TEST(FormatE, ClassicFormWithTwoOrThreeExponentDigits) {
    const RealCase cases[] = {
        {123.45, 15, 5, "    0.12345E+03"},
        {0.0, 15, 5, "    0.00000E+00"},
        {-123.45, 12, 5, "-0.12345E+03"},
        {-123.45, 11, 5, "-.12345E+03"},
        {-123.45, 10, 5, "**********"},
        {7.0, 12, 4, "  0.7000E+01"},
        {1.5e100, 12, 5, " 0.15000+101"},
        {1.5e-101, 12, 5, " 0.15000-100"},
        {1.5e-100, 12, 5, " 0.15000E-99"},
        {1e300, 9, 1, "  0.1+301"},
        {0.625, 8, 2, "0.63E+00"},  // exact ties away from zero
        {125.0, 8, 2, "0.13E+03"},
        {-125.0, 9, 2, "-0.13E+03"},
        {2.5e19, 8, 1, " 0.3E+20"},
        {0.15, 8, 1, " 0.1E+00"},   // below the tie in binary
        {9.96, 8, 1, " 0.1E+02"},   // rounding carries into the exponent
        {0.001, 10, 3, " 0.100E-02"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fortio::fmt_e(c.v, c.w, c.d), c.want) << c.v << " E" << c.w << "." << c.d;
}

TEST(FormatI, WidthMinimumDigitsAndOverflow) {
    struct Case {
        long long v;
        int w, m;
        const char* want;
    } cases[] = {
        {42, 5, -1, "   42"}, {-42, 5, -1, "  -42"}, {0, 3, -1, "  0"},  {5, 5, 3, "  005"},
        {-5, 5, 3, " -005"},  {0, 3, 0, "   "},      {12345, 4, -1, "****"}, {-999, 4, -1, "-999"},
        {-1000, 4, -1, "****"}, {123, 4, 4, "0123"},  {123, 4, 5, "****"},  {7, 1, -1, "7"},
        {-9223372036854775807LL - 1, 20, -1, "-9223372036854775808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fortio::fmt_i(c.v, c.w, c.m), c.want) << c.v << " I" << c.w << "." << c.m;
}

TEST(FormatA, RightAlignsShortTextAndCutsLongText) {
    EXPECT_EQ(fortio::fmt_a("abc", 5), "  abc");
    EXPECT_EQ(fortio::fmt_a("abcdef", 3), "abc");
    EXPECT_EQ(fortio::fmt_a("ab ", -1), "ab ");
}

struct LineCase {
    const char* format;
    std::vector<Value> values;
    std::vector<std::string> want;
};

TEST(Format, DescriptorListsGiveTheirRecords) {
    const std::vector<LineCase> cases = {
        {"(1X,I5,2F10.3,' label ',A,T40,E12.4)",
         {3, 1.5, -2.25, "abc", 7.0},
         {"     3     1.500    -2.250 label abc     0.7000E+01"}},
        {"(5HAB, C,I3)", {7}, {"AB, C  7"}},
        {"('it''s',I2,\"a\"\"b\")", {5}, {"it's 5a\"b"}},
        {"( 1x , i3 , f6.2 , a3 )", {1, 2.5, "xy"}, {"   1  2.50 xy"}},
        {"(2(I3,'x'),/,2HH=,I4,A5)", {1, 2, 3, "abcdefg"}, {"  1x  2x", "H=   3abcde"}},
        {"(2(I2,2(1X,A1)))", {1, "a", "b", 2, "c", "d"}, {" 1 a b 2 c d"}},
        {"(3I2)", {1, 2, 3}, {" 1 2 3"}},
        // Tabs: T to a column, TL back, X forward; a trailing X adds nothing.
        {"(T10,'b',T3,'a',TL1,'c',5X)", {}, {"  c      b"}},
        {"(A,TR2,A)", {"x", "y"}, {"x  y"}},
        // Output stops at the first data descriptor without a value; the
        // literals before it are written.
        {"(I3,' m',I3,' n')", {1}, {"  1 m"}},
        {"(I3,' m',I3,' n')", {1, 2}, {"  1 m  2 n"}},
        {"(I3,:,' more')", {1}, {"  1"}},
        {"(I5)", {}, {""}},
        // Record breaks.
        {"(I2/I2)", {1, 2}, {" 1", " 2"}},
        {"(//)", {}, {"", "", ""}},
        {"(A,2/,A)", {"a", "b"}, {"a", "", "b"}},
        // Reversion: to the last top-level group, or to the start.
        {"('A',I2,2(1X,I2))", {1, 2, 3, 4, 5, 6, 7}, {"A 1  2  3", "  4  5", "  6  7"}},
        {"(I3,I3)", {1, 2, 3}, {"  1  2", "  3"}},
        {"(1X,2(I1),'|',(A1,'.'))", {1, 2, "a", "b", "c"}, {" 12|a.", "b.", "c."}},
    };
    for (const auto& c : cases) {
        Format f(c.format);
        EXPECT_EQ(f.write(c.values), c.want) << c.format;
    }
}

TEST(Format, ParsedOnceAppliedManyTimes) {
    Format f("(I4,F8.2)");
    Format copy = f;
    for (int i = 0; i < 1000; ++i) {
        std::string want = fortio::fmt_i(i, 4) + fortio::fmt_f(i / 8.0, 8, 2);
        ASSERT_EQ(f.line({i, i / 8.0}), want);
    }
    EXPECT_EQ(copy.line({1, 0.125}), "   1    0.13");
}

TEST(Format, MalformedFormatsAndMismatchedValuesAreFormatErrors) {
    for (const char* bad : {"(I5", "(I5))", "(Q5)", "(I)", "(F10)", "(2'ab')", "('open)", "(3H)", "(T0)"})
        EXPECT_THROW(Format{bad}, FormatError) << bad;
    EXPECT_THROW(Format("(I5)").line({1.5}), FormatError);
    EXPECT_THROW(Format("(F5.1)").line({1}), FormatError);
    EXPECT_THROW(Format("(A)").line({1}), FormatError);
    EXPECT_THROW(Format("(I2/I2)").line({1, 2}), FormatError);  // two records
    EXPECT_THROW(Format("('x')").line({1}), FormatError);       // nothing takes the value
    // Reverting to a part that takes no value would never end.
    const std::vector<Value> two{1, 2};
    for (const char* endless : {"(I5,(2X))", "(I5,(' x'))", "(0I5)"})
        EXPECT_THROW(Format(endless).write(two), FormatError) << endless;
    EXPECT_EQ(Format("(I5,(I3))").write(std::vector<Value>{1, 2, 3}), (std::vector<std::string>{"    1  2", "  3"}));
}

TEST(Format, RepeatsThatMultiplyBeyondTheLimitsAreFormatErrors) {
    // Nested counts multiply: minutes of work, gigabytes of records or one
    // endless record from a format of a few characters.
    const std::vector<Value> one{1};
    for (const char* costly : {"(15555((15555((:)):)),I1)", "(90908(0909/)8(0/))", "(9999(9999(9X)),'x')",
                               "(60000(60000X),'x')"})
        EXPECT_THROW(Format(costly).write(one), FormatError) << costly;
    std::int32_t v = 0;
    for (const char* costly : {"(15555((15555((:)):)),I1)", "(9999(9999(1X)),I1)"})
        EXPECT_THROW(Format(costly).read("1", {&v}), FormatError) << costly;
    EXPECT_THROW(Format(std::string(40, '(') + "I1" + std::string(40, ')')), FormatError);  // nested too deeply
    // Within the limits the counts still work: a long record and many records.
    EXPECT_EQ(Format("(100(100X),'x')").line({}).size(), 10001u);
    EXPECT_EQ(Format("(100(100/))").write({}).size(), 10001u);
    EXPECT_EQ(Format("(I1)").write(std::vector<Value>(100000, Value(7))).size(), 100000u);
}

}  // namespace

namespace {

// Fw.d of random values against the exact decimal expansion of each value,
// rounded half away from zero by hand: the formatter's fast integer path
// and its general path must both give these digits.
TEST(FormatF, RandomValuesRoundLikeTheirExactExpansion) {
    std::uint64_t state = 88172645463325252ull;
    auto next = [&] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    for (int k = 0; k < 200000; ++k) {
        const int d = static_cast<int>(next() % 12);
        double v;
        switch (k % 4) {
            case 0: v = static_cast<double>(next() % 100000000) / std::pow(10.0, static_cast<double>(next() % 9)); break;
            case 1: v = static_cast<double>(static_cast<float>(static_cast<double>(next() % 2000000) / 1024.0 - 900.0)); break;
            case 2: v = std::ldexp(static_cast<double>(next() % (1ull << 53)), -static_cast<int>(next() % 70)); break;
            default: v = (static_cast<double>(next() % 1000001) - 500000.0) / 8.0; break;
        }
        char exact[400];
        std::snprintf(exact, sizeof exact, "%.120f", std::fabs(v));
        std::string digits(exact);
        const std::size_t point = digits.find('.');
        std::string kept = digits.substr(0, point + (d > 0 ? static_cast<std::size_t>(d) + 1 : 0));
        if (digits[point + static_cast<std::size_t>(d) + 1] >= '5') {
            // Add one unit in the last kept digit.
            int i = static_cast<int>(kept.size()) - 1;
            for (; i >= 0; --i) {
                if (kept[static_cast<std::size_t>(i)] == '.') continue;
                if (kept[static_cast<std::size_t>(i)] == '9') {
                    kept[static_cast<std::size_t>(i)] = '0';
                } else {
                    ++kept[static_cast<std::size_t>(i)];
                    break;
                }
            }
            if (i < 0) kept.insert(kept.begin(), '1');
        }
        if (d == 0) kept += '.';
        const bool shows = kept.find_first_of("123456789") != std::string::npos;
        const std::string want = (std::signbit(v) && shows ? "-" : "") + kept;
        const std::string got = fortio::fmt_f(v, 0, d);
        ASSERT_EQ(got, want) << v << " with " << d << " decimals";
    }
}

}  // namespace
