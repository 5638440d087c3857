// The tests' reader of plot files: every command code with its operands.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/plot_commands.hpp"

namespace {

using Lines = std::vector<std::string>;

// Checks that the reader cuts a flat list of lines into commands, each a code with the operands
// that belong to it. Operands are mostly distinct letters, so taking one too many or too few
// shifts what follows and breaks the comparison of codes.
TEST(PlotCommandReader, EveryCodeTakesItsOperands) {
    // Each code once, its operands numbered so that a misread shifts them.
    const Lines file = {"39", "a", "42", "b", "10", "35", "36", "37", "38", "1", "c", "2", "d", "3", "e",
                        "4", "f", "g", "h", "5", "i", "j", "k", "6", "l", "7", "8", "m", "11", "n", "12", "o",
                        "13", "p", "14", "q", "r", "s", "15", "t", "u", "16", "2", "v", "w", "21", "x", "22", "y",
                        "23", "z", "28", "A", "31", "B", "32", "C", "33", "D", "34", "E", "F", "G", "40", "41", "H",
                        "43", "I", "J", "K", "44", "L", "M", "N", "9"};
    const std::vector<support::PlotCommand> c = support::plot_commands(file);
    std::vector<int> codes;
    Lines ops;
    for (const auto& x : c) {
        codes.push_back(x.code);
        ops.insert(ops.end(), x.ops.begin(), x.ops.end());
    }
    EXPECT_EQ(codes, (std::vector<int>{39, 42, 10, 35, 36, 37, 38, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16,
                                       21, 22, 23, 28, 31, 32, 33, 34, 40, 41, 43, 44, 9}));
    // Code 16 carries its own count: the 2 is an operand saying that two more lines follow, not
    // command 2.
    EXPECT_EQ(support::only_code(c, 16).at(0).ops, (Lines{"2", "v", "w"}));
    EXPECT_EQ(support::only_code(c, 15).at(0).ops, (Lines{"t", "u"}));
    EXPECT_EQ(ops.back(), "N");
}

TEST(PlotCommandReader, RefusesWhatNoProgramWrites) {
    const Lines cases[] = {{"17", "1,1"}, {"15", "0,0"}, {"16", "3", "1,1"}, {"16"}, {"4", "1,1", "90."}};
    // In turn: an unknown code, a missing second operand, a count of 3 with one line behind it, no
    // count, and two operands where code 4 takes three.
    for (const auto& l : cases) EXPECT_THROW(support::plot_commands(l), std::invalid_argument) << l[0];
}

}  // namespace
