// The binding: slots, report lines, and a record's formulas with the
// missing-value rules, the error flag and the values stored as missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/binding.hpp"

namespace {

using formula::Binding;
using formula::kFinalSlot;
using formula::kMissing;

// A binding whose report lines are kept, with NUMVARS inputs named by
// `inputs`, the intermediates I1 and I2, the missing-value name MISS and
// the position names.
struct Record {
    // Declared before the binding that writes to it, so it is built first and destroyed last.
    std::vector<std::string> lines;
    // The callback keeps this pointer, so a Record has to stay where it was constructed; a copy or
    // move would still report into the old object.
    Binding b{[this](std::string_view l) { lines.emplace_back(l); }};
    std::vector<std::string> names;

    // The order of names is also the order of the values in a record: inputs, intermediates, MISS,
    // then positions. The tests' value arrays therefore end with a slot for MISS after the inputs,
    // and the positions are passed separately. Names are padded with blanks to six characters.
    Record(std::vector<std::string> inputs, int intermediates = 0, std::vector<std::string> positions = {}) {
        b.answers.NUMVARS = static_cast<int>(inputs.size());
        b.answers.NUMINTVARS = intermediates;
        names = inputs;
        for (int j = 1; j <= intermediates; ++j) names.push_back("I" + std::to_string(j) + "    ");
        names.push_back("MISS  ");
        names.insert(names.end(), positions.begin(), positions.end());
        b.OLESTART();
    }
    // PARSEFORM answers -1 for success, not 0. Calling this again for the same slot replaces its
    // formula. A failed ASSERT leaves only this helper, so the calling test still runs on.
    void formula(int slot, const std::string& f) {
        int status = -1;
        b.MAKEPARSER(slot, status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(b.PARSEFORM(slot, f, names), -1) << f;
    }
    // Inputs count from 1 while the flags are indexed from 0. Both the flag and the parsed formula
    // are set here, before a record is evaluated.
    void input_formula(int i, const std::string& f) {
        b.answers.USEVARFORMULA[static_cast<std::size_t>(i - 1)] = 1;
        formula(formula::input_slot(i), f);
    }
};

const std::string kCalcError = " Formula Calculation Error  ";

// Each formula fails on its own arguments, and the failure must set the flag, write exactly one
// line and keep the same text in error_text(). Zero is reported with the negative arguments for
// the logarithms. LOG takes the value first and the base second. The TAN and TANH arguments
// multiply out to 1E310, beyond the 8-byte range, so the functions are handed an infinity.
TEST(FormulaBinding, StatusesOfTheFunctions) {
    struct Case {
        const char* formula;
        float a, b;
        const char* text;
    };
    const Case cases[] = {
        {"A/B", 1, 0, "Division by Zero"},
        {"SQRT(A)", -1, 0, "Negative argument passed to SQRT function"},
        {"LOG10(A)", 0, 0, "Negative argument passed to LOB10 or LOG function"},
        {"LOG(A)", -1, 0, "Negative argument passed to LOB10 or LOG function"},
        {"LOG(A, B)", -1, 2, "Negative argument passed to LOB10 or LOG function"},
        {"LN(A)", 0, 0, "Negative argument passed to LN function"},
        {"LOG(A, B)", 8, -2, "Negative base argument passed to LOG funciton"},
        {"LOG(A, B)", 8, 1, "Base argument of LOG function equals 1"},
        {"ASIN(A)", 1.5f, 0, "Argument of ASIN function is out of bounds [-1,1]"},
        {"ACOS(A)", -1.5f, 0, "Argument of ACOS function is out of bounds [-1,1]"},
        {"TAN(A*B*1E290)", 1e10f, 1e10f, "Argument of TAN function is illegal (division by zero)"},
        {"TANH(A*B*1E290)", 1e10f, 1e10f, "Argument of TANH function is illegal (division by zero)"},
    };
    for (const Case& c : cases) {
        Record r({"A     ", "B     "});
        r.formula(kFinalSlot, c.formula);
        float v[] = {c.a, c.b, kMissing};
        r.b.EVALFORM(v, {});
        EXPECT_TRUE(r.b.error()) << c.formula;
        ASSERT_EQ(r.lines.size(), 1u) << c.formula;
        EXPECT_EQ(r.lines[0], kCalcError + c.text);
        EXPECT_EQ(r.b.error_text(), c.text);
    }

    // A value array that does not fit the names: the positions differ from
    // the list the formula was parsed with.
    Record r({"A     "}, 0, {"X     ", "Y     "});
    r.formula(kFinalSlot, "A + X");
    float v[] = {1, kMissing};
    const double one_position[] = {5};
    // The names are A, MISS, X and Y, but two values and one position make only three. With both
    // positions the same parsed formula works again and gives 1 + 5.
    r.b.EVALFORM(v, one_position);
    EXPECT_TRUE(r.b.error());
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0], kCalcError + "Size of values array does not match size of variables array");
    const double two_positions[] = {5, 6};
    EXPECT_EQ(r.b.EVALFORM(v, two_positions), 6.0f);
    EXPECT_FALSE(r.b.error());
}

TEST(FormulaBinding, UnknownStatusesAndEmptySlots) {
    Record r({"A     "});
    // Created but never parsed, and never created: both fail as unknown.
    int status = -1;
    r.b.MAKEPARSER(kFinalSlot, status);
    ASSERT_EQ(status, 0);
    float v[] = {1, kMissing};
    EXPECT_EQ(r.b.EVALFORM(v, {}), kMissing);
    r.b.FREEPARSER(kFinalSlot);
    EXPECT_FALSE(r.b.has_parser(kFinalSlot));
    r.b.EVALFORM(v, {});
    EXPECT_TRUE(r.b.error());
    EXPECT_EQ(r.lines, (std::vector<std::string>{kCalcError + "Unknown Error", kCalcError + "Unknown Error"}));
    // Without a parser in the slot the answer is -2, distinct from the -1 of a good parse.
    EXPECT_EQ(r.b.PARSEFORM(kFinalSlot, "A", r.names), -2);
}

// MAKEPARSER reports 0 for success and 1 for failure. It needs OLESTART first, and OLEEXIT drops
// the parsers that were made, so their slots read as empty afterwards.
TEST(FormulaBinding, MakeParser) {
    std::vector<std::string> lines;
    Binding b([&](std::string_view l) { lines.emplace_back(l); });
    int status = -1;
    b.MAKEPARSER(0, status);  // not started
    EXPECT_EQ(status, 1);
    b.OLESTART();
    b.MAKEPARSER(formula::intermediate_slot(2), status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(b.has_parser(formula::intermediate_slot(2)));
    b.OLEEXIT();
    EXPECT_FALSE(b.has_parser(formula::intermediate_slot(2)));

    // A factory that returns no parser makes MAKEPARSER fail and leaves the slot empty, even after
    // OLESTART.
    Binding refused([](std::string_view) {}, [] { return std::unique_ptr<formula::FormulaParser>(); });
    refused.OLESTART();
    status = -1;
    refused.MAKEPARSER(kFinalSlot, status);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(refused.has_parser(kFinalSlot));
}

TEST(FormulaBinding, ParseErrorLines) {
    std::vector<std::string> lines;
    Binding b([&](std::string_view l) { lines.emplace_back(l); });
    // Seven characters padded to 256; the report line must show the formula without its trailing
    // blanks.
    const std::string formula = "AU * CU" + std::string(249, ' ');
    struct Case {
        int code;
        std::string text;
    };
    const std::string q = "\x93";
    const Case cases[] = {
        {0, "Division by zero"},
        {7, "Acrsine parameter  is out of bounds"},
        {8, "Acrcosine parameter  is out of bounds"},
        {11, "Empty expression (No formula entered?)"},
        {19, "Deprecated. Not used in current version"},
        {20, q + "?" + q + " character is missing in CONDITION ? TRUE_PART : FALSE_PART statement"},
        {21, q + ":" + q + " character is missing in CONDITION ? TRUE_PART : FALSE_PART statement"},
        {22, "Undefined variable is used"},
        {24, "Variable names are not unique"},
        {-2, "Unknown Error"},
        {-1, "Unknown Error"},
        {23, "Unknown Error"},
        {25, "Unknown Error"},
    };
    // Codes without a text of their own, such as 23 and 25 on either side of 24, fall back to
    // Unknown Error. So does -1, which PARSEFORM uses for success, so callers must test for it
    // before asking for an error line.
    for (const Case& c : cases) {
        lines.clear();
        b.PARSEERR(formula, c.code);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], " Formula Parse Error AU * CU " + c.text) << c.code;
        EXPECT_EQ(b.error_text(), c.text);
    }
    // The quoted character takes 3 bytes and the rest 69, so each quote mark must be a single
    // byte; a multi-byte quote would change the size.
    EXPECT_EQ(formula::parse_error_text(20).size(), 72u);
    EXPECT_EQ(formula::parse_error_text(21).size(), 72u);
}

// CALCMISSING is not set here, so a missing A ends the record with the missing result, or with
// OUTMISS when USEOUTMISS is on. This counts as a normal outcome: no flag and no report line.
TEST(FormulaBinding, MissingFirstInputStopsTheRecord) {
    for (int use_outmiss : {0, 1}) {
        Record r({"A     ", "B     "});
        r.b.answers.USEOUTMISS = use_outmiss;
        r.b.answers.OUTMISS = -1.0f;
        r.formula(kFinalSlot, "B/A");  // would fail if it were evaluated
        float v[] = {kMissing, 5, kMissing};
        EXPECT_EQ(r.b.EVALFORM(v, {}), use_outmiss ? -1.0f : kMissing);
        EXPECT_FALSE(r.b.error());
        EXPECT_TRUE(r.lines.empty());
    }
}

TEST(FormulaBinding, MissingInputReplaced) {
    Record r({"A     ", "B     "});
    // Only A may be replaced, by its VMISS value 0, which gives 0 + 5. B has no such permission,
    // so its VMISS of 9 is never used, and in the second record a missing B stops the evaluation
    // after A has already become 2.
    r.b.answers.CALCMISSING = {1, 0};
    r.b.answers.VMISS = {0.0f, 9.0f};
    r.formula(kFinalSlot, "A + B");
    float v[] = {kMissing, 5, kMissing};
    EXPECT_EQ(r.b.EVALFORM(v, {}), 5.0f);
    EXPECT_EQ(v[0], 0.0f);  // in the caller's array too

    // An input replaced before the one that stops the record stays replaced.
    r.b.answers.VMISS[0] = 2.0f;
    float w[] = {kMissing, kMissing, kMissing};
    EXPECT_EQ(r.b.EVALFORM(w, {}), kMissing);
    EXPECT_EQ(w[0], 2.0f);
    EXPECT_EQ(w[1], kMissing);
}

// Inputs are computed first, then intermediates in slot order, then the final formula. A becomes
// 10 and B becomes 2 + 10 = 12. I1 reads I2 before it has a value and gets the missing number, and
// I2 then adds 1 to that number as plain arithmetic: a missing intermediate does not stop the
// record as a missing input does. The separate weights in the final formula let a wrong value in
// one term show in the sum.
TEST(FormulaBinding, OrderOfTheFormulas) {
    Record r({"A     ", "B     "}, 2, {"XC    ", "ZC    "});
    r.input_formula(1, "A * 10");      // sees the raw A
    r.input_formula(2, "B + A");       // sees the computed A
    r.formula(formula::intermediate_slot(1), "I2");      // not computed yet: missing
    r.formula(formula::intermediate_slot(2), "I1 + 1");  // the first one's value
    r.formula(kFinalSlot, "A + B * 100 + (I1 = MISS) * 10000 + I2 * 100000 + XC * 1000000 + ZC * 10000000");
    float v[] = {1, 2, kMissing};
    const double pos[] = {3, 4};
    const float got = r.b.EVALFORM(v, pos);
    const double want = 10 + 12 * 100 + 1 * 10000 + (-999.989990234375 + 1) * 100000 + 3e6 + 4e7;
    EXPECT_EQ(got, static_cast<float>(want));
    EXPECT_FALSE(r.b.error());
    EXPECT_EQ(v[0], 1.0f);  // input formulas do not write the caller's array
}

// MISS in a formula yields the missing value, which OUTMISS replaces on output like a missing
// input's result. It is a deliberate result, so it must not raise the non-finite count.
TEST(FormulaBinding, MissingNameAndOutmiss) {
    for (int use_outmiss : {0, 1}) {
        Record r({"AU    "});
        r.b.answers.USEOUTMISS = use_outmiss;
        r.b.answers.OUTMISS = 0.0f;
        r.formula(kFinalSlot, "AU > 1 ? MISS : AU*2");  // "AU    " arrives as AU
        float v[] = {5, kMissing};
        EXPECT_EQ(r.b.EVALFORM(v, {}), use_outmiss ? 0.0f : kMissing);
        float w[] = {0.5f, kMissing};
        EXPECT_EQ(r.b.EVALFORM(w, {}), 1.0f);
        EXPECT_EQ(r.b.nonfinite_count(), 0);
    }
}

TEST(FormulaBinding, FailedInputFormulaSetsTheFlag) {
    Record r({"A     ", "B     "});
    r.input_formula(1, "A / B");
    r.formula(kFinalSlot, "B + 1");
    float v[] = {1, 0, kMissing};
    // The final formula is still evaluated and returns an ordinary 0 + 1, so only the flag and the
    // report line reveal that the input formula failed.
    EXPECT_EQ(r.b.EVALFORM(v, {}), 1.0f);
    EXPECT_TRUE(r.b.error());
    EXPECT_EQ(r.lines, std::vector<std::string>{kCalcError + "Division by Zero"});
    float w[] = {1, 2, kMissing};
    EXPECT_EQ(r.b.EVALFORM(w, {}), 3.0f);
    EXPECT_FALSE(r.b.error());  // cleared at every record
}

// Unlike the function errors, a result that is not a number or does not fit raises no flag and
// writes no line; only nonfinite_count() shows it. A product of 1E60 is finite in 8 bytes but
// still becomes missing because the result is stored in 4.
TEST(FormulaBinding, NonFiniteValuesBecomeMissingAndAreCounted) {
    struct Case {
        const char* intermediate;  // "" for none
        const char* final_formula;
        float a, b;
        float want;
    };
    const Case cases[] = {
        {"", "A^0.5", -4, 0, kMissing},
        {"", "A*B", 1e30f, 1e30f, kMissing},
        {"", "A*B*1E260", 1e30f, 1e30f, kMissing},
        {"", "A*1E9", 1e30f, 0, kMissing},  // 1E39: finite in 8 bytes, not in 4
        {"A*B*1E250", "I1 = MISS ? 7 : 8", 1e30f, 1e30f, 7},
    };
    for (const Case& c : cases) {
        for (int use_outmiss : {0, 1}) {
            const bool inter = *c.intermediate != 0;
            Record r({"A     ", "B     "}, inter ? 1 : 0);
            r.b.answers.USEOUTMISS = use_outmiss;
            r.b.answers.OUTMISS = -5.0f;
            if (inter) r.formula(formula::intermediate_slot(1), c.intermediate);
            r.formula(kFinalSlot, c.final_formula);
            float v[] = {c.a, c.b, kMissing};
            // OUTMISS stands in only for a missing final result. In the last case the overflowing
            // intermediate becomes missing, the final formula tests for that and returns 7, and
            // OUTMISS plays no part.
            const float want = c.want == kMissing && use_outmiss ? -5.0f : c.want;
            EXPECT_EQ(r.b.EVALFORM(v, {}), want) << c.final_formula;
            EXPECT_FALSE(r.b.error());
            EXPECT_TRUE(r.lines.empty());
            EXPECT_EQ(r.b.nonfinite_count(), 1) << c.final_formula;
        }
    }

    // 8-byte positions that overflow the product, read by a later formula.
    {
        Record r({"A     "}, 1, {"X     ", "Y     "});
        r.formula(formula::intermediate_slot(1), "X*Y");
        r.formula(kFinalSlot, "I1 = MISS ? A : 0");
        float v[] = {3, kMissing};
        // Positions keep their 8-byte range, so 1E300 is a valid input here, but the product
        // overflows even 8 bytes.
        const double pos[] = {1e300, 1e300};
        EXPECT_EQ(r.b.EVALFORM(v, pos), 3.0f);
        EXPECT_FALSE(r.b.error());
        EXPECT_EQ(r.b.nonfinite_count(), 1);
        EXPECT_EQ(r.b.EVALFORM(v, pos), 3.0f);
        EXPECT_EQ(r.b.nonfinite_count(), 2);  // counted for the run, record by record
    }

    // The largest 4-byte value and just beyond it.
    Record r({"A     "});
    r.formula(kFinalSlot, "A * 3.4028234663852886E38");
    float v[] = {1, kMissing};
    EXPECT_EQ(r.b.EVALFORM(v, {}), 3.4028234663852886e38f);
    // A tie at this midpoint rounds up, out of the 4-byte range, so this is the smallest product
    // that turns missing. The count of 1 below also shows that the largest value before it was not
    // counted.
    r.formula(kFinalSlot, "A * 3.4028235677973366E38");  // the midway point to the next power of two
    EXPECT_EQ(r.b.EVALFORM(v, {}), kMissing);
    EXPECT_EQ(r.b.nonfinite_count(), 1);
}

}  // namespace
