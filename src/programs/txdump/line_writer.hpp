// The text export's line writer: one line per block, its item values as
// fields separated by a space, a comma or a tab, or in fixed-width fields.
//
//   VALOUT(7.0, 0) == "7.              "  VALOUT(7.0, -1) == "7               "
//   VALOUT(0.5, 3) == "0.500           "  VALOUT(1e20, 2) == "****************"
//
// Delimited layouts: item 1 is always followed by the separator and the
// last item never; a missing value of an item with BLANKMISS 1 is an empty
// field. Fixed width: item i takes exactly COLWIDTH(i) characters, its value
// right-aligned and allowed to fill them all; a value that needs more is
// the width error. Lines are never cut.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "fortio/files.hpp"

namespace txdump {

enum Layout : std::int32_t { Space = 0, Comma = 1, Tab = 2, Fixed = 3 };

// The decimals VALOUT takes.
constexpr bool valid_decimals(std::int32_t ndig) { return ndig >= -1 && ndig <= 7; }

// `value` with `ndig` decimals (-1 to 7), left-aligned in 16 characters.
// Other decimals show "Strativa FATAL ERROR:  Bad Ndec value in Function
// VALOUT" and stop the program at once.
std::string VALOUT(double value, std::int32_t ndig);

// The fields of one block, by item (0-based).
struct LineItems {
    std::span<const double> GVAL;
    std::span<const std::int32_t> NDIG, COLWIDTH, BLANKMISS;
    std::int32_t NITEMS = 0;
};

class LineWriter {
public:
    // WRITEME_TX: writes the block's line to `out` and returns 0; in the
    // fixed-width layout a field too narrow for its value shows the box,
    // writes the two report lines to `report` and returns 1 (no line).
    int WRITEME_TX(const LineItems& items, std::int32_t IDELIM, fortio::TextFile& out, fortio::TextFile& report);

private:
    std::string line_, field_;  // reused from block to block
};

}  // namespace txdump
