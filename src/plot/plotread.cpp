/*
 * Turns the records of a plot file back into codes and operands. A caller reads a code, looks up
 * with operands_of what follows it, then reads that through values or text. The reads share one
 * file position, so skipping an operand would make the next code read take it for a code.
 */
#include "plot/plotread.hpp"

#include <algorithm>

#include "fortio/listread.hpp"

namespace plot {

Operands operands_of(std::int32_t code) {
    switch (code) {
        case 1: case 2: case 3:
        case 11: case 12: case 13:
        case 21: case 22: case 23:
        case 31: case 32: case 33:
            return Operands::point;
        case 4: case 14: case 34: case 44:
            return Operands::text;
        case 5: case 43:
            return Operands::symbol;
        case 6:
            return Operands::pen;
        case 8: case 28:
            return Operands::height;
        case 15:
            return Operands::rectangle;
        case 16:
            return Operands::polygon;
        case 39:
            return Operands::corner;
        case 41:
            return Operands::level;
        case 42:
            return Operands::scale;
        case 7: case 9: case 10:
        case 35: case 36: case 37: case 38: case 40:
            return Operands::none;
        default:
            return Operands::unknown;
    }
}

PlotRead PlotReader::values(std::initializer_list<fortio::Target> targets) {
    try {
        fortio::list_read(file_, targets);
        return PlotRead::ok;
    } catch (const fortio::ReadError& e) {
        // The two ways to fail are kept apart, so a caller can take the end of the file as normal.
        return e.end_of_file ? PlotRead::end_of_file : PlotRead::unreadable;
    }
}

PlotRead PlotReader::text(std::string& line) {
    if (!file_.read_line(line_)) return PlotRead::end_of_file;
    // Cut first, then padded: a line "AB" gives AB and 98 blanks, one of 120 characters loses its
    // last 20.
    line.assign(line_, 0, std::min(line_.size(), kPlotTextLength));
    line.resize(kPlotTextLength, ' ');
    return PlotRead::ok;
}

}  // namespace plot
