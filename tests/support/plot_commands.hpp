// The commands of a plot file as the tests read it back: each command code
// with its operand lines, for every code the plot writer knows.
//
//   auto cmds = support::plot_commands(support::read_lines("SLCVU.PLT"));
//   for (const auto& c : support::only_code(cmds, 15)) ...   // c.ops: the two corners
#pragma once

#include <string>
#include <vector>

namespace support {

struct PlotCommand {
    int code;
    std::vector<std::string> ops;  // its operand lines, as written
};

// Splits plot file lines into commands. A code no program writes, or a
// file that ends inside a command, throws std::invalid_argument naming the
// line.
std::vector<PlotCommand> plot_commands(const std::vector<std::string>& lines);

// The commands of one code, in file order.
std::vector<PlotCommand> only_code(const std::vector<PlotCommand>& cmds, int code);

}  // namespace support
