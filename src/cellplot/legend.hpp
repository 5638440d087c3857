// The key of a cell plot: the name of every item in a box three cells wide
// and three high, each where the item's value stands in every cell, and
// above the box one row per item with a limit: lower limit, "<", the name,
// "<", upper limit, an open side drawn as an infinity sign.
//
// Item names are 14 characters: the kind of the item's model file in the
// first 8 and the label's name in the last 6; the rock code (label 0) is
// "ROCK CODE" ("SEAM CODE" in a seam project's section). The section of
// SLCVU and the plan of UNCOVR each have their member, which differ in
// their kind words, the size and place of the box and their pens.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "cellplot/class_fill.hpp"
#include "plot/plot.hpp"
#include "store/project.hpp"

namespace cellplot {

// A limit at or beyond this bound (the 4-byte real nearest 3 to the power
// 20) leaves its side open.
inline constexpr float kOpenLimit = 3.4867845e9f;
inline constexpr std::size_t kItemNameLength = 14;

// The items as the key shows them (the first NITEMS entries).
struct KeyItems {
    int NITEMS = 0;
    std::array<std::int32_t, kMaxItems> IPLOTVAR{}, ICLAB{}, IBTOP{}, LABPEN{};
    std::array<float, kMaxItems> COGLOW{}, COGUP{};
};

using ItemNames = std::array<std::string, kMaxItems>;

// The names of the items of a section (kind 2 to 6 named by its model,
// every other kind "KRIGED") and of a plan (kinds 0 to 7; kind 7 the
// topography, whose name is the kind word alone). A label outside 1 to 100
// gives a blank label name, a plan kind outside 0 to 7 a blank kind word.
ItemNames section_item_names(const KeyItems& items, const store::LabelTable& LABNAM, bool seam);
ItemNames plan_item_names(const KeyItems& items, const store::LabelTable& LABNAM);

// The key of a section, two mean cell widths after its end (SECLEN): the
// box 3 mean cell widths by 3 level heights, both divided by VSCALE, in
// `key_pen`; each item in its LABPEN, pen 1 for a LABPEN of 0.
void CELLOPT_SV(plot::Plot& p, int iunit, const KeyItems& items, float mean_cell, float level_height,
                const store::LabelTable& LABNAM, float LABANG, int key_pen, float VSCALE, bool seam, float SECLEN);

// The key of a plan of NXWIN blocks across, two blocks right of it: the box
// 3 blocks by 3, in `outline_pen` for IFRAME up to 2, `grid_pen` for 3 and
// no pen command above; each item in its LABPEN as it is. The whole key
// stands between two code-35 lines.
void CELLOPT_UNCOVR(plot::Plot& p, int iunit, const KeyItems& items, int NXWIN, float XSIZE, float YSIZE,
                    const store::LabelTable& LABNAM, float LABANG, int outline_pen, int grid_pen, int IFRAME);

}  // namespace cellplot
