// The 5 x 7 glyph table of every text the suite draws into pictures (plot
// previews, the graphics pane, bitmap fields): upper case, digits and signs;
// lower case is drawn as upper case, unknown characters as a box.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// Glyph of a character: 7 rows, top first, bit 4 the leftmost column.
const std::array<std::uint8_t, 7>& glyph(char c);

}  // namespace platform
