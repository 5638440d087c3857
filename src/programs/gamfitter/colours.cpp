/*
 * Sets drawing colours from the screen palette, paints them as swatches in dialog fields and lets
 * the user pick one. SETCOLOR remembers the last index in the shared palette and skips repeated
 * settings, so COLSWATCH resets that memory each time it changes field. PICKCOLOR runs its own
 * event loop and hands the choice back through index and the caller's fields.
 */
#include "programs/gamfitter/colours.hpp"

#include <algorithm>
#include <cmath>

#include "frame/userfiles.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"

namespace gamfitter {

namespace {

constexpr int kOk = 7004;
constexpr int kPriorSwatch = 7001;
constexpr int kPriorName = 7003;

// Keeps table lookups within entries 0 to 100, so the palette must hold 101 colours.
int clamp_index(int index) { return std::clamp(index, 0, 100); }

// The palette's line style numbers are the kit's: 0 solid, 1 dotted, ...
platform::LineStyle style_of(int type) { return static_cast<platform::LineStyle>(std::clamp(type, 0, 4)); }

void paint_swatches() {
    for (int i = 1; i <= 99; ++i) COLSWATCH(6000 + i, i);
}

}  // namespace

void SETCOLOR(int index) {
    frame::ScreenPalette& pal = frame::screen_palette();
    if (index == pal.current) return;
    pal.current = index;
    const frame::PaletteColour& c = pal.colours[static_cast<std::size_t>(clamp_index(index))];
    auto& k = platform::kit();
    if (c.width != 0.0f)
        k.line_style(style_of(c.type), static_cast<int>(std::lround(10.0f * c.width)));
    else
        k.line_style(style_of(c.type), 0);
    int value;
    if (pal.true_colour)
        value = c.red + 256 * c.green + 65536 * c.blue;
    else
        value = clamp_index(index) * (256 / std::max(1, pal.kit_colours));
    k.draw_colour_n(value);
}

void COLSWATCH(int field, int index) {
    index = clamp_index(index);
    auto& k = platform::kit();
    frame::ScreenPalette& pal = frame::screen_palette();
    k.draw_select_field(field);
    pal.current = -99;  // each field keeps a colour of its own
    k.draw_area(0, 0, 1, 1);
    k.draw_units(0, 0, 1, 1);
    k.draw_xor(false);
    k.draw_clear();
    const float w = pal.colours[static_cast<std::size_t>(index)].width;
    if (w != 0.0f) {
        // A colour with a width shows as a bar on a field filled with the outline colour; width 1
        // covers heights 0.25 to 0.75.
        SETCOLOR(pal.outline);
        k.draw_rect(0, 0, 1, 1, true);
        SETCOLOR(index);
        k.draw_rect(0, 0.5f - 0.25f * w, 1, 0.5f + 0.25f * w, true);
    } else {
        SETCOLOR(index);
        k.draw_rect(0, 0, 1, 1, true);
    }
    k.draw_select_pane();
}

std::string colour_name(int index) {
    if (index <= 0 || index > 100) return std::string(kDoNotPlot);
    return frame::screen_palette().colours[static_cast<std::size_t>(index)].name;
}

void COLNAME(int field, int index) { platform::kit().put_string(field, colour_name(index)); }

// Buttons are numbered 9000 plus the colour index, 9000 itself being colour 0. Cancel or closing
// leaves index as it was, apart from the clamping.
void PICKCOLOR(int& index, int caller, int name_field, int swatch_field, std::string_view item) {
    auto& k = platform::kit();
    index = clamp_index(index);
    k.dialog_load(platform::kDlgPickColour);
    k.dialog_select(platform::kDlgPickColour);
    k.dialog_title("Select Color for " + std::string(item));
    k.put_focus(9000 + index);
    k.put_checked(9000 + index, true);
    const int x = k.window().x + 100, y = k.window().y + 20;
    k.dialog_show(x, y, 9000 + index, platform::ShowType::SemiModeless);
    paint_swatches();
    COLSWATCH(kPriorSwatch, index);
    COLNAME(kPriorName, index);

    bool accepted = false;
    for (;;) {
        const platform::Event e = k.wait_event();
        using T = platform::Event::Type;
        if (e.type == T::CloseRequest) break;  // nobody left to choose
        if (e.type == T::Expose || e.type == T::Resize) {
            k.dialog_select(platform::kDlgPickColour);
            if (e.type == T::Expose) k.dialog_show(x, y, k.focus(), platform::ShowType::SemiModeless);
            paint_swatches();
            continue;
        }
        if (e.type != T::PushButton || e.dialog != platform::kDlgPickColour) continue;
        if (e.value == kOk) {
            accepted = true;
            break;
        }
        if (e.value == platform::kCancel) break;
    }
    k.dialog_select(platform::kDlgPickColour);
    // The buttons are read before the dialog is reloaded below, which would lose their state.
    if (accepted) {
        if (k.get_checked(9000)) index = 0;
        for (int i = 1; i <= 99; ++i)
            if (k.get_checked(9000 + i)) index = i;
    }
    k.dialog_hide();
    k.dialog_load(platform::kDlgPickColour);  // loaded afresh, hidden
    platform::DLGFLUSH();
    // The name and swatch fields belong to the caller's dialog, so it must be selected before they
    // are updated.
    k.dialog_select(caller);
    if (accepted) {
        COLNAME(name_field, index);
        COLSWATCH(swatch_field, index);
    }
}

}  // namespace gamfitter
