// The stroke character set (CHARSET.ASC in the general per-user folder):
// per character its stroke points, loaded once at start. Each line holds
// two integers in columns 1-4 and 5-8. An entry is the line "code N", a
// line of two values not kept, then N - 1 lines of points x, y.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orbvue {

inline constexpr int kCharPositions = 500;  // position k is character code k + 31

struct CharSet {
    // start[k], k = 1..500: index in `strokes` of the first point of
    // position k; its points run to start[k + 1] - 1 (start[501] is the end
    // mark when all 500 positions are loaded).
    std::array<std::int32_t, kCharPositions + 2> start{};
    // Points from index 1 ([0] unused).
    std::vector<std::array<std::int32_t, 2>> strokes = {{0, 0}};
    // Positions set: 1 .. loaded - 1 have their start, `loaded` the end mark.
    int loaded = 0;

    int points_of(int position) const {
        return position >= 1 && position < loaded ? start[position + 1] - start[position] : 0;
    }
};

// Loads CHARSET.ASC. A missing file: a beep and the "CHARSET Error" box, an
// empty set. A code out of order or above 530 ends the loading with a box,
// keeping the characters before it; a file that ends or cannot be read
// inside an entry stops the run with a box.
CharSet READCHAR();
// The same from a named file (the general per-user folder's in READCHAR).
CharSet read_charset(const std::string& path);

// Moves the text position on by one character cell (6/7 of the height)
// along the angle in degrees.
void CHRSTEP(float& x, float& y, float spare, float height, float angle);

}  // namespace orbvue
