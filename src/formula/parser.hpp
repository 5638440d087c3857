// One formula of our expression language, parsed once against a list of
// variable names and then evaluated many times with a value per name.
//
// The language (the README's formula section describes it to users): case
// does not matter; numbers as 1E5, .5 or 5.; + - * / and unary minus, ^ and
// ** (power, right-associative), < <= > >= = == <> != (comparisons give 1 or
// 0), AND OR && ||, CONDITION ? TRUE_PART : FALSE_PART (only the chosen part
// is evaluated; AND and OR evaluate both sides), parentheses, and the
// functions SQRT EXP LN LOG LOG10 ABS SIGN MIN MAX SIN COS TAN ASIN ACOS ATAN
// SINH COSH TANH. LOG(x) is base 10 and LOG(x, base) any base; MIN and MAX
// take two or more arguments. Arithmetic is in 8-byte reals; a NaN operand
// makes a comparison, AND or OR NaN too.
//
// parse() gives -1 or a parse code, evaluate() 0 or a failure status: the
// numbers of the tables below, which the formula program reports.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace formula {

// Parse outcomes.
inline constexpr std::int16_t kAccepted = -1;
enum ParseCode : std::int16_t {
    kParseDivByZero = 0,
    kParseSqrt = 1,
    kParseLog = 2,
    kParseLn = 3,
    kParseLogBaseNegative = 4,
    kParseLogBaseOne = 5,
    kParseOutOfMemory = 6,
    kParseAsin = 7,
    kParseAcos = 8,
    kParseTan = 9,
    kParseTanh = 10,
    kParseEmpty = 11,
    kParseMissingOperator = 12,
    kParseSyntax = 13,
    kParseParens = 14,
    kParseUnknownFunction = 15,
    kParseUnknownOperator = 16,
    kParseParamCount = 17,
    kParseUnknownName = 18,
    kParseNoQuestionMark = 20,
    kParseNoColon = 21,
    kParseNamesNotUnique = 24,
};

// Evaluation statuses (0 = success).
inline constexpr std::int32_t kStatusOk = 0;
inline constexpr std::int32_t kStatusBadIndex = static_cast<std::int32_t>(0x8002000B);  // value count
inline constexpr std::int32_t kStatusParamCount = static_cast<std::int32_t>(0x8002000E);
inline constexpr std::int32_t kStatusDivByZero = static_cast<std::int32_t>(0x80020012);
inline constexpr std::int32_t kStatusSqrt = static_cast<std::int32_t>(0x80040001);
inline constexpr std::int32_t kStatusLog = static_cast<std::int32_t>(0x80040002);  // LOG10 or LOG of x <= 0
inline constexpr std::int32_t kStatusLn = static_cast<std::int32_t>(0x80040003);
inline constexpr std::int32_t kStatusLogBaseNegative = static_cast<std::int32_t>(0x80040004);
inline constexpr std::int32_t kStatusLogBaseOne = static_cast<std::int32_t>(0x80040005);
inline constexpr std::int32_t kStatusUnknown = static_cast<std::int32_t>(0x80040006);  // e.g. never parsed
inline constexpr std::int32_t kStatusAsin = static_cast<std::int32_t>(0x80040007);
inline constexpr std::int32_t kStatusAcos = static_cast<std::int32_t>(0x80040008);
inline constexpr std::int32_t kStatusTan = static_cast<std::int32_t>(0x80040009);
inline constexpr std::int32_t kStatusTanh = static_cast<std::int32_t>(0x8004000A);

class FormulaParser {
public:
    FormulaParser();
    ~FormulaParser();
    FormulaParser(const FormulaParser&) = delete;
    FormulaParser& operator=(const FormulaParser&) = delete;

    // Parses `formula` against `names` (copied; blank names are skipped but
    // keep their place, so value k always belongs to name k). Every name
    // must be unique regardless of case and made of letters, digits and
    // "_", not starting with a digit. The formula is checked at once:
    // constant parts are computed, so "1/0" is rejected here. The names are
    // bound to an array of the parser's own or, when `shared` is given, to
    // its first entries (several parsers may share one array).
    std::int16_t parse(std::string_view formula, std::span<const std::string> names, std::span<double> shared = {});

    // Evaluates the parsed formula with one value per name given to
    // parse(). 0 and the value in `result`, or a failure status (result
    // unspecified). Allocates nothing; values that are the bound array
    // itself are not copied. A non-finite result that no status
    // covers (an overflow, a negative number to a fractional power) comes
    // back with status 0: the caller decides what it stands for.
    std::int32_t evaluate(std::span<const double> values, double& result);

    bool parsed() const { return parsed_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool parsed_ = false;
};

}  // namespace formula
