/*
 * Draws the key of a cell plot: a box with the item names in it and, above it, a row of limits for
 * the items that have one. Each of the two public drawing functions builds its list of fixed-width
 * names, works out the size and place of the box, and passes these with a rule for the pens to one
 * shared routine. A change to that routine therefore alters the section and the plan key alike.
 * The item count is clamped in the same way for naming and drawing, so both go through the same
 * entries.
 */
#include "cellplot/legend.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "fortio/text.hpp"
#include "plot/cells.hpp"

namespace cellplot {

namespace {

// The two widths must add up to kItemNameLength, 8 + 6 = 14, because the label's name replaces the
// tail of a name of that length.
constexpr std::size_t kKindLength = 8;
constexpr std::size_t kLabelLength = 6;

// Kind words of a section's items by model kind 1 to 6; any other kind is
// kriged.
constexpr std::string_view kSectionKinds[] = {"KRIGED", "K-ERR", "IDP", "IDP-ERR", "POLYGON", "TRIANGL"};
// Kind words of a plan's items, kinds 0 to 7.
constexpr std::string_view kPlanKinds[] = {"ROCK CODE", "KRIGED", "K-ERR",    "IDP",
                                           "IDP-ERR",   "POLYGON", "TRIANGLE", "TOPOGRAPHY"};

// The clamp keeps every index within the fixed arrays of kMaxItems entries, and turns a negative
// count into no items.
int item_count(const KeyItems& items) { return std::clamp(items.NITEMS, 0, kMaxItems); }

std::string label_name(const store::LabelTable& names, std::int32_t label) {
    // Labels count from 1. One outside the table still gives six blanks, so the name keeps its
    // full width.
    if (label < 1 || label > static_cast<std::int32_t>(names.size())) return std::string(kLabelLength, ' ');
    return fortio::pad(names[static_cast<std::size_t>(label - 1)], kLabelLength);
}

// The whole name of a kind word that stands alone.
std::string whole(std::string_view word) {
    std::string name(kItemNameLength, ' ');
    plot::CHCOPYN(name, fortio::pad(word, kItemNameLength), static_cast<int>(kItemNameLength));
    return name;
}

// The kind word in characters 1 to 8, the label's name in 9 to 14.
std::string kind_and_label(std::string_view kind, const std::string& label) {
    std::string name(kItemNameLength, ' ');
    plot::CHCOPYN(name, fortio::pad(kind, kKindLength), static_cast<int>(kKindLength));
    std::string tail(kLabelLength, ' ');
    plot::CHCOPYN(tail, label, static_cast<int>(kLabelLength));
    name.replace(kKindLength, kLabelLength, tail);
    return name;
}

// The box, the names in it and the limit rows. `pen` gives an item's pen
// (1-based); the box's pen is written when there is one.
template <class Pen>
void draw_key(plot::Plot& p, int iunit, const KeyItems& items, const ItemNames& names, float x0, float w, float h,
              float LABANG, std::optional<int> box_pen, Pen&& pen) {
    const int n = item_count(items);
    const bool along = LABANG != 0.0f;  // names along the box, stacked upward
    // With no items the box is still drawn, empty, and the division by n is avoided.
    const float d = n > 0 ? (along ? h : w) / static_cast<float>(n) : 0.0f;
    // Sixteen character widths fill the side the names run along: 14 for the name and one of
    // margin at each end. A side of 48 gives c = 3, and a name from 3 to 45.
    const float th = (along ? w : h) / (16.0f * plot::CHRRAT);
    const float c = th * plot::CHRRAT;
    p.PLTSIZE(iunit, th);
    if (box_pen) p.PLTPEN(iunit, *box_pen);
    // Code 3 moves to the first corner, code 1 starts the line and code 2 carries it on around the
    // box.
    p.PLTMOVE(iunit, 3, x0, 0.0f);
    p.PLTMOVE(iunit, 1, x0, h);
    p.PLTMOVE(iunit, 2, x0 + w, h);
    p.PLTMOVE(iunit, 2, x0 + w, 0.0f);
    p.PLTMOVE(iunit, 2, x0, 0.0f);
    const int len = static_cast<int>(kItemNameLength);
    for (int i = 1; i <= n; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const float slot = static_cast<float>(i - 1) * d;
        p.PLTPEN(iunit, pen(i));
        if (along)
            p.pltsym(iunit, x0 + c, d / 2.0f - th / 2.0f + slot, 90.0f, len, names[k]);
        else
            p.pltsym(iunit, x0 + w - d / 2.0f + th / 2.0f - slot, c, 0.0f, len, names[k]);
    }

    float y = 1.25f * h;
    // A closed limit as a number, an open one as an infinity sign.
    auto limit = [&](float& x, float v, int decimals, bool open, int sign) {
        if (open) {
            plot::INFINIT(p, iunit, x, y, th, sign);
            x += 4.0f * th;
            return;
        }
        p.pltnum(iunit, x, y, 90.0f, decimals, v);
        float rounded = v;
        int chars = 0, before = 0;
        // GETCHR counts the characters for the same number of decimals as were drawn, so the next
        // text starts where the number ends.
        plot::GETCHR(rounded, chars, before, decimals);
        x += c * static_cast<float>(chars);
    };
    for (int i = 1; i <= n; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        p.PLTPEN(iunit, pen(i));
        const bool open_low = items.COGLOW[k] <= -kOpenLimit, open_up = items.COGUP[k] >= kOpenLimit;
        if (open_low && open_up) continue;  // no row; the next item takes this baseline
        float x = x0;
        limit(x, items.COGLOW[k], items.IBTOP[k], open_low, -1);
        p.pltsym(iunit, x, y, 90.0f, 1, "<");
        // The sign and one blank take 2 widths; the name and two blanks take the 16 added below.
        x += 2.0f * c;
        p.pltsym(iunit, x, y, 90.0f, len, names[k]);
        x += 16.0f * c;
        p.pltsym(iunit, x, y, 90.0f, 1, "<");
        x += 2.0f * c;
        limit(x, items.COGUP[k], items.IBTOP[k], open_up, 1);
        y += 2.0f * th;
    }
}

}  // namespace

ItemNames section_item_names(const KeyItems& items, const store::LabelTable& LABNAM, bool seam) {
    ItemNames names;
    // All kMaxItems entries are filled, so those past the item count are 14 blanks and not empty
    // strings.
    names.fill(std::string(kItemNameLength, ' '));
    for (int i = 1; i <= item_count(items); ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const std::int32_t kind = items.IPLOTVAR[k];
        // Label 0 decides before the kind is looked at, so IPLOTVAR has no effect on such an item.
        if (items.ICLAB[k] == 0)
            names[k] = whole(seam ? "SEAM CODE" : "ROCK CODE");
        else
            names[k] = kind_and_label(kSectionKinds[kind >= 2 && kind <= 6 ? kind - 1 : 0],
                                      label_name(LABNAM, items.ICLAB[k]));
    }
    return names;
}

ItemNames plan_item_names(const KeyItems& items, const store::LabelTable& LABNAM) {
    ItemNames names;
    names.fill(std::string(kItemNameLength, ' '));
    for (int i = 1; i <= item_count(items); ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const std::int32_t kind = items.IPLOTVAR[k];
        const bool known = kind >= 0 && kind <= 7;
        if (items.ICLAB[k] == 0)
            names[k] = whole(kPlanKinds[0]);
        else if (kind == 7)
            names[k] = whole(kPlanKinds[7]);
        else
            names[k] = kind_and_label(known ? kPlanKinds[static_cast<std::size_t>(kind)] : std::string_view(),
                                      label_name(LABNAM, items.ICLAB[k]));
    }
    return names;
}

void CELLOPT_SV(plot::Plot& p, int iunit, const KeyItems& items, float mean_cell, float level_height,
                const store::LabelTable& LABNAM, float LABANG, int key_pen, float VSCALE, bool seam, float SECLEN) {
    const float w = 3.0f * mean_cell / VSCALE;
    const float h = 3.0f * level_height / VSCALE;
    // The gap is not divided by VSCALE, unlike the box: a mean cell of 20 with VSCALE 2 gives a
    // box 30 wide that starts 40 past the section's end.
    const float x0 = SECLEN + 2.0f * mean_cell;
    draw_key(p, iunit, items, section_item_names(items, LABNAM, seam), x0, w, h, LABANG, key_pen, [&](int i) {
        const std::int32_t pen = items.LABPEN[static_cast<std::size_t>(i - 1)];
        return pen == 0 ? 1 : pen;
    });
}

void CELLOPT_UNCOVR(plot::Plot& p, int iunit, const KeyItems& items, int NXWIN, float XSIZE, float YSIZE,
                    const store::LabelTable& LABNAM, float LABANG, int outline_pen, int grid_pen, int IFRAME) {
    std::optional<int> box_pen;
    if (IFRAME <= 2)
        box_pen = outline_pen;
    else if (IFRAME == 3)
        box_pen = grid_pen;
    p.PLTICODE(iunit, 35);
    // With 10 blocks of 25 the plan ends at 250 and the box starts at 12 x 25 = 300.
    draw_key(p, iunit, items, plan_item_names(items, LABNAM), static_cast<float>(NXWIN + 2) * XSIZE, 3.0f * XSIZE,
             3.0f * YSIZE, LABANG, box_pen, [&](int i) { return items.LABPEN[static_cast<std::size_t>(i - 1)]; });
    p.PLTICODE(iunit, 35);
}

}  // namespace cellplot
