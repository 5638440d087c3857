/*
 * Splits a plot file into commands by walking its lines: operand_lines tells from the code how
 * many lines belong to it, and the walk steps over them to the next code. Nothing else marks where
 * a command starts, so one wrong count would shift all that follows; an unknown code or a short
 * file therefore throws.
 */
#include "support/plot_commands.hpp"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace support {

namespace {

// Operand lines of each code; -1 for the filled polygon, whose first
// operand counts the point lines that follow.
int operand_lines(int code) {
    switch (code) {
        case 7: case 9: case 10: case 35: case 36: case 37: case 38: case 40:
            return 0;
        case 1: case 2: case 3: case 6: case 8: case 11: case 12: case 13: case 21: case 22: case 23: case 28:
        case 31: case 32: case 33: case 39: case 41: case 42:
            return 1;
        case 15:
            return 2;
        case 4: case 5: case 14: case 34: case 43: case 44:
            return 3;
        case 16:
            return -1;
        default:
            // Kept apart from -1, so that the caller can refuse an unknown code.
            return -2;
    }
}

}  // namespace

std::vector<PlotCommand> plot_commands(const std::vector<std::string>& lines) {
    std::vector<PlotCommand> out;
    for (std::size_t i = 0; i < lines.size();) {
        const std::string where = " at line " + std::to_string(i + 1);
        PlotCommand c{std::stoi(lines[i]), {}};
        int n = operand_lines(c.code);
        if (n == -2) throw std::invalid_argument("plot command code " + std::to_string(c.code) + where);
        if (n == -1) {
            if (i + 1 >= lines.size()) throw std::invalid_argument("polygon without its count" + where);
            // The count line is itself an operand: a count of 3 gives n = 4, a count of 0 gives 1
            // and passes, and -1 gives 0 and is refused.
            n = 1 + std::stoi(lines[i + 1]);
            if (n < 1) throw std::invalid_argument("polygon of a negative count" + where);
        }
        // Lines left after the code: with 5 lines and i = 3 there is one, so n = 2 throws before
        // assign could run past the end.
        if (lines.size() - i - 1 < static_cast<std::size_t>(n))
            throw std::invalid_argument("plot command " + std::to_string(c.code) + " cut short" + where);
        c.ops.assign(lines.begin() + static_cast<long>(i) + 1, lines.begin() + static_cast<long>(i) + 1 + n);
        out.push_back(std::move(c));
        i += 1 + static_cast<std::size_t>(n);
    }
    return out;
}

std::vector<PlotCommand> only_code(const std::vector<PlotCommand>& cmds, int code) {
    std::vector<PlotCommand> out;
    std::copy_if(cmds.begin(), cmds.end(), std::back_inserter(out),
                 [&](const PlotCommand& x) { return x.code == code; });
    return out;
}

}  // namespace support
