#include "formula/binding.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>
#include <utility>

#include "fortio/text.hpp"

namespace formula {

namespace {

constexpr std::string_view kUnknownError = "Unknown Error";
// The missing value as the formulas read it.
constexpr double kMissing8 = static_cast<double>(kMissing);

// Indexed by parse code; an empty entry has no text of its own.
constexpr std::string_view kParseTexts[] = {
    "Division by zero",
    "Negative parameter for SQRT function",
    "Negative parameter for LOG function",
    "Negative parameter for LN function",
    "Negative base for LOG function",
    "Base is equal to 1 for LOG function",
    "Out of memory",
    "Acrsine parameter  is out of bounds",
    "Acrcosine parameter  is out of bounds",
    "Infinite tangent",
    "Infinite hyperbolic tangent",
    "Empty expression (No formula entered?)",
    "Missing operator",
    "Syntax error",
    "Unbalanced paren",
    "Unknown function",
    "Unknown operator",
    "Wrong parameters number",
    "Unknown identifier",
    "Deprecated. Not used in current version",
    // Windows-1252 quotation marks (0x93) around the missing character.
    "\x93?\x93 character is missing in CONDITION ? TRUE_PART : FALSE_PART statement",
    "\x93:\x93 character is missing in CONDITION ? TRUE_PART : FALSE_PART statement",
    "Undefined variable is used",
    "",
    "Variable names are not unique",
};

struct StatusText {
    std::int32_t status;
    std::string_view text;
};
constexpr StatusText kStatusTexts[] = {
    {kStatusBadIndex, "Size of values array does not match size of variables array"},
    {kStatusDivByZero, "Division by Zero"},
    {kStatusSqrt, "Negative argument passed to SQRT function"},
    {kStatusLog, "Negative argument passed to LOB10 or LOG function"},
    {kStatusLn, "Negative argument passed to LN function"},
    {kStatusLogBaseNegative, "Negative base argument passed to LOG funciton"},
    {kStatusLogBaseOne, "Base argument of LOG function equals 1"},
    {kStatusAsin, "Argument of ASIN function is out of bounds [-1,1]"},
    {kStatusAcos, "Argument of ACOS function is out of bounds [-1,1]"},
    {kStatusTan, "Argument of TAN function is illegal (division by zero)"},
    {kStatusTanh, "Argument of TANH function is illegal (division by zero)"},
};

// A status for an empty slot: not one of the table.
constexpr std::int32_t kNoParser = 1;

// The final value as a 4-byte real, nearest representable; false when it
// is beyond the 4-byte range (it would round to an infinity).
bool narrow(double v, float& out) {
    // Half a unit in the last place above FLT_MAX: from there on the
    // nearest 4-byte value is infinite.
    static const double limit = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
    if (!(std::fabs(v) < limit)) return false;
    if (std::fabs(v) > static_cast<double>(FLT_MAX))
        out = v > 0.0 ? FLT_MAX : -FLT_MAX;
    else
        out = static_cast<float>(v);
    return true;
}

}  // namespace

std::string_view parse_error_text(int code) {
    if (code < 0 || code >= static_cast<int>(std::size(kParseTexts))) return kUnknownError;
    const std::string_view t = kParseTexts[code];
    return t.empty() ? kUnknownError : t;
}

std::string_view status_text(std::int32_t status) {
    for (const StatusText& s : kStatusTexts)
        if (s.status == status) return s.text;
    return kUnknownError;
}

Binding::Binding(LineSink report, ParserFactory factory) : report_(std::move(report)), factory_(std::move(factory)) {
    if (!factory_) factory_ = [] { return std::make_unique<FormulaParser>(); };
}

void Binding::OLESTART() { started_ = true; }

void Binding::OLEEXIT() {
    for (auto& s : slots_) s.reset();
    started_ = false;
}

bool Binding::has_parser(int slot) const {
    return slot >= 0 && slot < kSlots && slots_[static_cast<std::size_t>(slot)] != nullptr;
}

void Binding::MAKEPARSER(int slot, int& status) {
    status = 1;
    if (!started_ || slot < 0 || slot >= kSlots) return;
    std::unique_ptr<FormulaParser> p;
    try {
        p = factory_();
    } catch (const std::exception&) {
        return;
    }
    if (!p) return;
    slots_[static_cast<std::size_t>(slot)] = std::move(p);
    status = 0;
}

std::int16_t Binding::PARSEFORM(int slot, std::string_view formula, std::span<const std::string> names) {
    if (!has_parser(slot)) return -2;
    // Every parser reads the binding's one value array, which EVALFORM
    // fills in place.
    return slots_[static_cast<std::size_t>(slot)]->parse(fortio::rtrim(formula), names, values_);
}

void Binding::PARSEERR(std::string_view formula, int code) {
    error_text_ = std::string(parse_error_text(code));
    std::string line = " Formula Parse Error ";
    line += fortio::rtrim(formula);
    line += ' ';
    line += fortio::rtrim(error_text_);
    report_(line);
}

void Binding::FREEPARSER(int slot) {
    if (slot >= 0 && slot < kSlots) slots_[static_cast<std::size_t>(slot)].reset();
}

float Binding::missing_result() const { return answers.USEOUTMISS == 1 ? answers.OUTMISS : kMissing; }

// One formula over the first `count` entries of the value array: its
// value, or the missing value after a failure (reported, flag set) or for
// a value that is not finite (counted).
double Binding::run(int slot, std::size_t count) {
    double r = 0.0;
    FormulaParser* p = slots_[static_cast<std::size_t>(slot)].get();
    const std::int32_t status = p ? p->evaluate(std::span<const double>(values_.data(), count), r) : kNoParser;
    if (status != kStatusOk) {
        error_ = true;
        error_text_ = std::string(status_text(status));
        report_(" Formula Calculation Error  " + error_text_);
        return kMissing8;
    }
    if (!std::isfinite(r)) {
        ++nonfinite_;
        return kMissing8;
    }
    return r;
}

float Binding::EVALFORM(std::span<float> V, std::span<const double> P) {
    error_ = false;
    const std::size_t nv = static_cast<std::size_t>(std::clamp(answers.NUMVARS, 0, kMaxInputs));
    const std::size_t ni = static_cast<std::size_t>(std::clamp(answers.NUMINTVARS, 0, kMaxIntermediates));
    const std::size_t np = std::min<std::size_t>(P.size(), kMaxPositions);

    for (std::size_t i = 0; i < nv; ++i) {
        if (V[i] != kMissing) continue;
        if (answers.CALCMISSING[i] == 0) return missing_result();
        V[i] = answers.VMISS[i];
    }

    std::size_t k = 0;
    for (std::size_t i = 0; i < nv; ++i) values_[k++] = V[i];
    const double missing = V[nv];
    for (std::size_t j = 0; j < ni; ++j) values_[k++] = missing;
    values_[k++] = missing;
    for (std::size_t p = 0; p < np; ++p) values_[k++] = P[p];

    for (std::size_t i = 0; i < nv; ++i)
        if (answers.USEVARFORMULA[i] == 1) values_[i] = run(input_slot(static_cast<int>(i) + 1), k);
    for (std::size_t j = 0; j < ni; ++j) values_[nv + j] = run(intermediate_slot(static_cast<int>(j) + 1), k);
    const double final_value = run(kFinalSlot, k);

    float out = kMissing;
    if (!narrow(final_value, out)) {
        ++nonfinite_;
        out = kMissing;
    }
    return out == kMissing && answers.USEOUTMISS == 1 ? answers.OUTMISS : out;
}

}  // namespace formula
