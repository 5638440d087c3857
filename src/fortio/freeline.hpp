// Free-format (list-directed) output of texts and numbers.
//
// list_int and list_real lay one number out as the list-directed write of
// the original programs does: an integer right-aligned in 12 columns, a real
// in 15 columns with seven significant digits (F form with four trailing
// blanks for 0 and for 0.1 <= |v| < 10^7, else E form).
//
// FreeLine builds one free-format line:
//
//     FreeLine().text(" NEGATIVE VALUE AT ").num(L).num(r).str()
//         -> "  NEGATIVE VALUE AT 1 2"          (short numbers)
//     FreeLine(FreeLine::Numbers::Listed).num(N).real(ANG).str()
//         -> "          12     45.00000    "   (list-directed fields)
//
// Short numbers: the line begins with one blank, texts stand as they are,
// numbers in their shortest exact form with a blank between two numbers.
// Listed numbers: the fields of list_int and list_real, one after another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fortio {

std::string list_int(std::int64_t v);
std::string list_real(float v);

class FreeLine {
public:
    enum class Numbers { Short, Listed };

    explicit FreeLine(Numbers numbers = Numbers::Short);

    FreeLine& text(std::string_view t);
    FreeLine& num(std::int64_t v);
    FreeLine& real(float v);
    // An 8-byte real: in its shortest exact form (short numbers), or the
    // listed field of the value narrowed to 4 bytes.
    FreeLine& real8(double v);
    const std::string& str() const { return s_; }

private:
    FreeLine& number(const std::string& n);

    Numbers numbers_;
    std::string s_;
    bool after_number_ = false;
};

}  // namespace fortio
