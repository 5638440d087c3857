// The expression language: what a parse accepts and rejects with which
// code, what formulas compute, which statuses the functions give, and a
// reference run against the same formulas written in C++.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "formula/parser.hpp"

namespace {

using formula::FormulaParser;

// The order fixes the slots of the value arrays below: A is 0, B is 1, X is 2 and LN is 3. LN is a
// function's name as well, so one formula can use both meanings.
const std::vector<std::string> kNames = {"A", "B", "X", "LN"};

// Gives -1 when the formula is accepted and the code of the rejection otherwise. The parser is new
// for each call, so nothing carries over from an earlier formula.
std::int16_t parse_code(const std::string& f, const std::vector<std::string>& names = kNames) {
    FormulaParser p;
    return p.parse(f, names);
}

// Codes from 11 up stand here for text that cannot be read as a formula, 0 to 10 for a readable
// formula whose constant part cannot be computed. A parse code of 0 is therefore a failure, while
// evaluate() returns 0 for success.
TEST(FormulaParse, CodesOfRejectedFormulas) {
    struct Case {
        const char* formula;
        int code;
    };
    // An open parenthesis after the word, with or without a blank between, decides between 15 and
    // 18 for FOO. 1E400 does not fit a double and fails as a number, 13, while 1E308*10 is a valid
    // product that overflows to infinity, so the function that receives it reports its own code, 9
    // for TAN and 10 for TANH.
    const Case cases[] = {
        {"", 11},
        {"      ", 11},
        {"A B", 12},
        {"2 A", 12},
        {"(A", 14},
        {"A)", 14},
        {"FOO(A)", 15},
        {"foo (a)", 15},
        {"FOO", 18},
        {"A + FOO", 18},
        {"A % B", 16},
        {"A + #", 16},
        {"SQRT(A, B)", 17},
        {"MIN(A)", 17},
        {"LOG(A, B, X)", 17},
        {"A > 0 ? MAX(A) : 1", 17},  // in the branch the checking pass does not take
        {"A ? B", 21},
        {"A ? B : ", 13},
        {"A : B", 20},
        {"1,2", 13},
        {"A +", 13},
        {"1E400", 13},
        // Constant parts fail at the parse.
        {"1/0", 0},
        {"A + 2/(3-3)", 0},
        {"SQRT(-4)", 1},
        {"LOG(-1)", 2},
        {"LOG10(0)", 2},
        {"LN(0)", 3},
        {"LOG(X, -2)", 4},
        {"LOG(X, 1)", 5},
        {"ASIN(2)", 7},
        {"ACOS(-1.5)", 8},
        {"TAN(1E308*10)", 9},
        {"TANH(-1E308*10)", 10},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_code(c.formula), c.code) << '"' << c.formula << '"';
}

// A/(B-B) divides by zero for every finite B and is still accepted. Trying the formula on sample
// values would not do as a check: with zeros for A and B, A/B would be rejected with 0.
TEST(FormulaParse, DataDependentChecksWaitForTheRecord) {
    // Every variable is unknown at the parse: nothing that depends on one
    // may fail there, not even through a comparison or MIN.
    for (const char* f : {"A/B", "SQRT(A-5)", "LN(A)", "LOG(A, B)", "1/(A>0)", "1/(A=A)", "A/(B-B)", "1/MIN(0, A)",
                          "ASIN(A+5)", "LN+LN(10)", "sqrt(a)", "B==0 ? 0 : A/B"})
        EXPECT_EQ(parse_code(f), -1) << f;
}

TEST(FormulaParse, Names) {
    // Names are compared without regard to case or surrounding blanks, so these two lists each
    // hold a duplicate.
    EXPECT_EQ(parse_code("AU", {"au", "AU"}), 24);
    EXPECT_EQ(parse_code("AU", {"AU    ", "Ag", " au"}), 24);
    EXPECT_EQ(parse_code("AU + CU", {"AU    ", "      ", "CU    "}), -1);  // a blank name keeps its place
    // The whole list is checked, not just the names in use: the formula needs only AU, yet a name
    // that starts with a digit or contains an operator fails the parse.
    EXPECT_EQ(parse_code("AU", {"AU", "1X"}), 13);
    EXPECT_EQ(parse_code("AU", {"AU", "A-B"}), 13);
    EXPECT_EQ(parse_code("CU", {"AU"}), 18);
    EXPECT_EQ(parse_code("LN", {"LN"}), -1);  // a name may be a function's name

    // The parser keeps its own copy of the names.
    FormulaParser p;
    {
        // This vector is gone before evaluate() runs, so a parser that kept only a reference to it
        // would read freed memory.
        std::vector<std::string> names = {"AU    ", "      ", "CU    "};
        ASSERT_EQ(p.parse("AU*10 + CU", names), -1);
    }
    double r = 0;
    // The blank name owns slot 1, so CU reads v[2] and the result is 2*10 + 3 = 23. Reading slot 1
    // for CU would give 119.
    const double v[] = {2, 99, 3};
    ASSERT_EQ(p.evaluate(v, r), 0);
    EXPECT_EQ(r, 23.0);
}

// One evaluation: a and b go to the variables A and B, while the loop that uses the table sets X
// to 0 and LN to 7.
struct Value {
    const char* formula;
    double a, b;
    double expected;
};

TEST(FormulaEvaluate, Language) {
    const double ln10 = std::log(10.0);
    // Many rows pin down how operators bind. With A = 3, -A^2 is -(3^2) = -9; 2^3^2 is 2^(3^2) =
    // 512 and not 64; 1 - 2 - 3 runs from the left to -4. Any nonzero condition counts as true,
    // negative ones included: with A = -3 and B = -2 the long formula is -2*2 - 1/4 + -2 = -6.25.
    const Value cases[] = {
        {"A = 4", 3, 0, 0},
        {"A = 4", 4, 0, 1},
        {"A == 3", 3, 0, 1},
        {"A<>4", 3, 0, 1},
        {"A != 3", 3, 0, 0},
        {"A < B", 1, 2, 1},
        {"A <= B", 2, 2, 1},
        {"A > B", 1, 2, 0},
        {"A >= B", 2, 2, 1},
        {"A<-1", -2, 0, 1},
        {"A**2", 3, 0, 9},
        {"-A**2", 3, 0, -9},
        {"-A^2", 3, 0, -9},
        {"2^3^2", 0, 0, 512},
        {"2**3**2", 0, 0, 512},
        {"2^-1", 0, 0, 0.5},
        {"A*-B", 3, 2, -6},
        {"A - -1", 3, 0, 4},
        {"1 - 2 - 3", 0, 0, -4},
        {"12 / 3 / 2", 0, 0, 2},
        {"1 + 2 * 3", 0, 0, 7},
        {"(1 + 2) * 3", 0, 0, 9},
        {".5 + 5. + 1E5 + 2e-1", 0, 0, 100005.7},
        {"B==0 ? 0 : A/B", 3, 0, 0},
        {"B==0 ? 0 : A/B", 3, 2, 1.5},
        {"A > 2 ? 1 : B > 0 ? 2 : 3", 1, 0, 3},
        {"A > 2 ? 1 : B > 0 ? 2 : 3", 1, 1, 2},
        {"(A > 0 ? A : B) * 2 - (B < 0 ? 1 : B) / 4 + (A ? B : 7)", 3, 2, 7.5},
        {"(A > 0 ? A : B) * 2 - (B < 0 ? 1 : B) / 4 + (A ? B : 7)", -3, -2, -6.25},
        {"A < 0 ? -(A + B) * 3 : SQRT(A) + MAX(A, B * 2, 1)", 4, 3, 8},
        {"A > 2 AND B > 2", 3, 3, 1},
        {"A > 2 and B > 2", 3, 1, 0},
        {"A > 2 OR B > 2", 1, 3, 1},
        {"A && B", 1, 0, 0},
        {"A || B", 1, 0, 1},
        {"A = 1 OR A = 2 AND B = 5", 1, 0, 1},  // AND binds tighter
        {"sqrt(a)", 16, 0, 4},
        {"SQRT(A)", 16, 0, 4},
        {"SQRT (A)", 16, 0, 4},
        {"LOG(100)", 0, 0, 2},
        {"LOG(8, 2)", 0, 0, 3},
        {"LOG10(1000)", 0, 0, 3},
        {"LN(A)", 10, 0, ln10},
        {"LN + LN(10)", 0, 0, 7 + ln10},  // LN is also a variable, 7 below
        {"EXP(0) + ABS(-A)", 2, 0, 3},
        {"SIGN(A) + SIGN(B) * 10 + SIGN(0) * 100", -5, 2, 9},
        {"MIN(A, B, 1) + MAX(A, B)", 3, 2, 4},
        {"SIN(0) + COS(0) + TAN(0) + ASIN(1) * 0 + ACOS(1) + ATAN(0)", 0, 0, 1},
        {"SINH(0) + COSH(0) + TANH(0)", 0, 0, 1},
    };
    for (const Value& c : cases) {
        FormulaParser p;
        ASSERT_EQ(p.parse(c.formula, kNames), -1) << c.formula;
        const double v[] = {c.a, c.b, 0, 7};
        // No row expects -1, so a result that evaluate() failed to store would show.
        double r = -1;
        ASSERT_EQ(p.evaluate(v, r), 0) << c.formula;
        // Neighbouring doubles near 100005.7 are about 1.5e-11 apart, so for that row the
        // tolerance amounts to exact equality.
        EXPECT_NEAR(r, c.expected, 1e-12) << c.formula;
    }
}

TEST(FormulaEvaluate, EqualsNeverAssigns) {
    FormulaParser p;
    ASSERT_EQ(p.parse("A = 4", kNames), -1);
    std::vector<double> v = {3, 0, 0, 0};
    double r = -1;
    // The second round matters: if "=" stored its right side, the first round would leave 4 in
    // v[0] and the next comparison would give 1.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(p.evaluate(v, r), 0);
        EXPECT_EQ(r, 0.0);
        EXPECT_EQ(v[0], 3.0);
    }
    EXPECT_EQ(parse_code("A = B = 4"), -1);  // a comparison of a comparison, no assignment
}

TEST(FormulaEvaluate, ValueCountMustMatchTheNames) {
    FormulaParser p;
    ASSERT_EQ(p.parse("A", kNames), -1);
    double r = 0;
    // The formula uses only A, which has a value here, but the count is held against all four
    // names.
    const double three[] = {1, 2, 3};
    EXPECT_EQ(p.evaluate(three, r), formula::kStatusBadIndex);
    FormulaParser never;
    const double four[] = {1, 2, 3, 4};
    EXPECT_EQ(never.evaluate(four, r), formula::kStatusUnknown);
    // Until this call p held the working formula A, so the status below also shows that a failed
    // parse drops the earlier formula.
    EXPECT_NE(p.parse("A +", kNames), -1);  // a failed parse leaves nothing to evaluate
    EXPECT_EQ(p.evaluate(four, r), formula::kStatusUnknown);
}

TEST(FormulaEvaluate, NonFiniteResultsWithoutStatus) {
    struct Case {
        const char* formula;
        double a, b;
    };
    // The four results are a NaN from the root of a negative number, two overflows to infinity and
    // the sine of an infinity. Status 0 does not promise a finite number, so a caller that needs
    // one has to test the result itself.
    for (const Case& c : {Case{"A^0.5", -4, 0}, Case{"A*B", 1e300, 1e300}, Case{"EXP(A)", 1000, 0},
                          Case{"SIN(A*B)", 1e300, 1e300}}) {
        FormulaParser p;
        ASSERT_EQ(p.parse(c.formula, kNames), -1);
        const double v[] = {c.a, c.b, 0, 0};
        double r = 0;
        EXPECT_EQ(p.evaluate(v, r), 0) << c.formula;
        EXPECT_FALSE(std::isfinite(r)) << c.formula;
    }
}

// Five formulas over random records against the same arithmetic in C++,
// both narrowed to 4 bytes.
TEST(FormulaEvaluate, AgreesWithTheSameFormulasInCpp) {
    struct Ref {
        const char* formula;
        double (*cpp)(double, double, double, double);
    };
    const Ref refs[] = {
        {"A*B + C/D - 2.5*A", [](double a, double b, double c, double d) { return a * b + c / d - 2.5 * a; }},
        {"SQRT(ABS(A)) * EXP(-B/10) + A^2",
         [](double a, double b, double, double) { return std::sqrt(std::fabs(a)) * std::exp(-b / 10) + std::pow(a, 2.0); }},
        {"A > B ? (A - B)/(ABS(C) + 1) : LN(ABS(D) + 1)",
         [](double a, double b, double c, double d) { return a > b ? (a - b) / (std::fabs(c) + 1) : std::log(std::fabs(d) + 1); }},
        {"MIN(A, B, C) + MAX(C, D) * SIN(A) - COS(B)",
         [](double a, double b, double c, double d) {
             return std::min(std::min(a, b), c) + std::max(c, d) * std::sin(a) - std::cos(b);
         }},
        {"LOG(ABS(A) + 1, 2) + LOG10(ABS(B) + 1) - ATAN(C)*TANH(D) + (A >= C AND B < D)",
         [](double a, double b, double c, double d) {
             return std::log(std::fabs(a) + 1) / std::log(2.0) + std::log10(std::fabs(b) + 1) -
                    std::atan(c) * std::tanh(d) + ((a >= c && b < d) ? 1.0 : 0.0);
         }},
    };
    const std::vector<std::string> names = {"A", "B", "C", "D"};
    // Each formula is parsed once and evaluated for every record, so evaluate() must leave the
    // parser fit for the next call.
    std::vector<FormulaParser> parsers(std::size(refs));
    for (std::size_t f = 0; f < std::size(refs); ++f) ASSERT_EQ(parsers[f].parse(refs[f].formula, names), -1);

    // The fixed seed repeats the same records on each run with the same library, so a reported
    // record number can be looked up again.
    std::mt19937 gen(20261228);
    std::uniform_real_distribution<float> dist(-1000.0f, 1000.0f);
    for (int rec = 0; rec < 2000; ++rec) {
        double v[4];
        for (double& x : v) x = dist(gen);  // 4-byte inputs, as a record holds them
        // D is a divisor in the first formula, and a zero would give a nonzero status and stop the
        // test.
        if (v[3] == 0) v[3] = 1;
        for (std::size_t f = 0; f < std::size(refs); ++f) {
            double r = 0;
            ASSERT_EQ(parsers[f].evaluate(v, r), 0);
            // Narrowing to float hides differences in the last bits of the doubles, which is what
            // allows the exact comparison below.
            const float want = static_cast<float>(refs[f].cpp(v[0], v[1], v[2], v[3]));
            ASSERT_EQ(static_cast<float>(r), want) << refs[f].formula << " record " << rec;
        }
    }
}

}  // namespace
