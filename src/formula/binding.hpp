// The formula program's binding to its expression evaluator: one parser
// per formula in 11 slots (the eight input formulas, the two intermediate
// formulas, the final formula), parsed once against the run's name list and
// evaluated record by record with the missing-value rules of the answers,
// and the report lines for parse and evaluation failures.
//
// Order of use: OLESTART, MAKEPARSER and PARSEFORM per formula (PARSEERR on
// a rejection), EVALFORM per record, FREEPARSER per formula, OLEEXIT.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "formula/parser.hpp"

namespace formula {

inline constexpr int kMaxInputs = 8;
inline constexpr int kMaxIntermediates = 2;
inline constexpr int kMaxPositions = 24;
// Inputs, intermediates, the missing-value name and the positions.
inline constexpr int kMaxNames = kMaxInputs + kMaxIntermediates + 1 + kMaxPositions;
inline constexpr int kSlots = kMaxInputs + kMaxIntermediates + 1;
inline constexpr float kMissing = -999.99f;

// Slot numbers, 0-based: input formula i (1 to 8), intermediate formula j
// (1 or 2), the final formula.
constexpr int input_slot(int i) { return i - 1; }
constexpr int intermediate_slot(int j) { return kMaxInputs + j - 1; }
inline constexpr int kFinalSlot = kSlots - 1;

// The answers EVALFORM applies (entry i of an array is input i + 1).
struct EvalAnswers {
    int NUMVARS = 0;
    int NUMINTVARS = 0;
    std::array<std::int32_t, kMaxInputs> USEVARFORMULA{};
    std::array<std::int32_t, kMaxInputs> CALCMISSING{};
    std::array<float, kMaxInputs> VMISS{};
    std::int32_t USEOUTMISS = 0;
    float OUTMISS = 0.0f;
};

// The report text of a parse code ("Unknown Error" outside the table) and
// of an evaluation status ("Unknown Error" for one the table lacks).
std::string_view parse_error_text(int code);
std::string_view status_text(std::int32_t status);

class Binding {
public:
    using LineSink = std::function<void(std::string_view)>;
    // Makes one parser; nullptr (or a throw) when none can be made.
    using ParserFactory = std::function<std::unique_ptr<FormulaParser>()>;

    // `report` receives each report line; `factory` makes the parsers.
    explicit Binding(LineSink report, ParserFactory factory = {});

    EvalAnswers answers;

    void OLESTART();
    // A parser into `slot`: status 0, or 1 (slot left as it was) when none
    // can be made or OLESTART has not been called.
    void MAKEPARSER(int slot, int& status);
    // -1 when the slot's parser accepts `formula` (trailing blanks cut)
    // against `names` (6-character fields, trailing blanks cut); else a
    // parse code. -2 for an empty slot.
    std::int16_t PARSEFORM(int slot, std::string_view formula, std::span<const std::string> names);
    // " Formula Parse Error ", the formula, a blank and the code's text.
    void PARSEERR(std::string_view formula, int code);
    // The formulas of one record. `V` holds the NUMVARS inputs and, after
    // them, the missing value; a missing input whose CALCMISSING entry is
    // set is replaced by its VMISS entry in `V` too. `P` holds the
    // position values. Returns the final value as a 4-byte real; sets the
    // error flag when a formula failed, each failure writing its report
    // line. A value that is not a finite 4-byte real (an overflow, a
    // negative number to a fractional power) becomes -999.99 and is
    // counted (nonfinite_count), without failure.
    float EVALFORM(std::span<float> V, std::span<const double> P);
    void FREEPARSER(int slot);
    // Releases whatever parser is still held.
    void OLEEXIT();

    bool error() const { return error_; }
    const std::string& error_text() const { return error_text_; }
    // Values EVALFORM stored as missing because they were not finite (or
    // beyond the 4-byte range, for the final value), since the binding was
    // made.
    std::int64_t nonfinite_count() const { return nonfinite_; }
    bool has_parser(int slot) const;

private:
    double run(int slot, std::size_t count);
    float missing_result() const;

    LineSink report_;
    ParserFactory factory_;
    bool started_ = false;
    std::array<std::unique_ptr<FormulaParser>, kSlots> slots_;
    std::array<double, kMaxNames> values_{};  // the record's value array, rebuilt in place
    bool error_ = false;
    std::string error_text_;
    std::int64_t nonfinite_ = 0;
};

}  // namespace formula
