/*
 * Paints the kit's current state into a fresh raster, back to front: the bands of the main window
 * first, then the modeless dialogs over them, so that later paint covers earlier. Dialogs in the
 * pane and dialogs over the window take the same path, one control at a time, down to two
 * primitives for boxes and text. Positions inside a dialog are in dialog units and become pixels
 * just before drawing. The raster's pen state (colour, xor mode, style, thickness) is shared by
 * all steps, so each sets what it needs or relies on what the box before it left.
 */
#include "platform/window_image.hpp"

#include <algorithm>

#include "platform/backends.hpp"

namespace platform {

namespace {

constexpr std::uint32_t kFace = 0xE8E8E8;
constexpr std::uint32_t kInk = 0x000000;
constexpr std::uint32_t kGreyInk = 0x909090;
constexpr std::uint32_t kShade = 0x808080;
constexpr std::uint32_t kPaper = 0xFFFFFF;
constexpr std::uint32_t kSelect = 0x3060C0;
constexpr int kCharW = 6, kCharH = 7;  // one glyph pixel per picture pixel

// A filled rectangle with a one-pixel edge, covering exactly w by h pixels: with x = 10 and w = 9
// the fill takes columns 10 to 18 and the edge runs through the pixel centres 10.5 and 18.5. An
// empty or negative size draws nothing. The pen is left solid, one pixel thick and in the edge
// colour, which callers use for the lines they draw next.
void box(Raster& r, int x, int y, int w, int h, std::uint32_t fill, std::uint32_t edge) {
    if (w <= 0 || h <= 0) return;
    r.xor_mode = false;
    r.style = LineStyle::Solid;
    r.thickness = 1;
    r.colour = fill;
    r.fill_rect(x, y, x + w - 1, y + h - 1);
    r.colour = edge;
    r.frame({x + 0.5, y + 0.5}, {x + w - 0.5, y + h - 0.5});
}

// A line of text with its top at y, clipped to `width` characters' room.
void label(Raster& r, int x, int y, std::string_view s, std::uint32_t ink, int width = 1 << 20, Align a = Align::Left) {
    std::string t = plain(s);
    // Whole characters only: 20 pixels hold 3. A negative width, as left over in a very narrow
    // control, gives an empty text. The default width is in effect no limit, and makes sense for
    // left alignment only, since the other two measure from it.
    const int fit = std::max(0, width / kCharW);
    if (static_cast<int>(t.size()) > fit) t.resize(static_cast<std::size_t>(fit));
    const int len = static_cast<int>(t.size()) * kCharW;
    int tx = x;
    if (a == Align::Centre) tx = x + (width - len) / 2;
    if (a == Align::Right) tx = x + width - len;
    r.colour = ink;
    r.xor_mode = false;
    // The text is placed by its lower edge, hence the glyph height added to the top.
    r.text({static_cast<double>(tx), static_cast<double>(y + kCharH)}, t, kCharW, kCharH, 0, 0);
}

// Columns and rows count from 1. A column that crosses the right edge is cut there, while a row
// that does not fit in full is left out.
void paint_grid(Raster& r, const Control& c, int x, int y, int w, int h, std::uint32_t row_ink) {
    box(r, x, y, w, h, kPaper, kShade);
    const int row_h = kCharH + 6;
    int cx = x;
    for (int col = 1; col <= c.columns && cx < x + w; ++col) {
        // A column with no width of its own gets 40 dialog units.
        const int cw = dialog_px_x(col - 1 < static_cast<int>(c.widths.size()) ? c.widths[static_cast<std::size_t>(col - 1)] : 40);
        const int right = std::min(cx + cw, x + w);
        for (int row = 1; row <= c.rows; ++row) {
            const int ry = y + (row - 1) * row_h;
            if (ry + row_h > y + h) break;
            // One pixel more each way lets neighbouring cells share their border line instead of
            // drawing it double.
            box(r, cx, ry, right - cx + 1, row_h + 1, kPaper, 0xC0C0C0);
            const GridCell* g = c.cell(col, row);
            const std::uint32_t ink = c.row_enabled(row) ? row_ink : kGreyInk;
            if (col == c.check_column) {
                box(r, cx + 3, ry + 2, 9, 9, kPaper, ink);
                if (g->checked) {
                    r.colour = ink;
                    r.line({cx + 5.5, ry + 4.5}, {cx + 9.5, ry + 8.5});
                    r.line({cx + 9.5, ry + 4.5}, {cx + 5.5, ry + 8.5});
                }
                // The text starts past the 9-pixel check box, and 2 pixels stay free at the right.
                if (!g->text.empty()) label(r, cx + 15, ry + 3, g->text, ink, right - cx - 17);
            } else if (g->kind != GridCell::Kind::Empty) {
                label(r, cx + 2, ry + 3, g->text, ink, right - cx - 4,
                      g->kind == GridCell::Kind::Real ? Align::Right : Align::Left);
            }
        }
        cx += cw;
    }
}

void paint_control(const Kit& k, const Dialog& d, const Control& c, Raster& r, int ox, int oy) {
    const int x = ox + dialog_px_x(c.x), y = oy + dialog_px_y(c.y);
    const int w = dialog_px_x(c.w), h = dialog_px_y(c.h);
    const std::uint32_t ink = c.enabled ? kInk : kGreyInk;
    // Centres one line of text in the control; a control lower than a glyph has it start at the
    // top.
    const int ty = y + std::max(0, (h - kCharH) / 2);
    switch (c.kind) {
        case ControlKind::Text: {
            int ly = y;
            for (const auto& l : text_lines(c.text)) {
                // The first line is drawn however low the control is. With h = 20 two lines fit,
                // ending at 7 and 17, and the third would end at 27.
                if (ly + kCharH > y + std::max(h, kCharH + 2)) break;
                label(r, x, ly, l, ink, w, c.align);
                ly += kCharH + 3;
            }
            break;
        }
        case ControlKind::Edit:
        case ControlKind::RealField:
            box(r, x, y, w, h, c.enabled ? kPaper : kFace, kShade);
            label(r, x + 3, ty, c.text, ink, w - 6);
            if (d.focus == c.id) {
                r.colour = kInk;
                r.frame({x + 1.5, y + 1.5}, {x + w - 1.5, y + h - 1.5});
            }
            break;
        case ControlKind::PushButton:
        case ControlKind::DefaultButton:
            box(r, x, y, w, h, kFace, c.kind == ControlKind::DefaultButton ? kInk : kShade);
            if (c.kind == ControlKind::DefaultButton) {
                r.colour = kInk;
                r.frame({x + 1.5, y + 1.5}, {x + w - 1.5, y + h - 1.5});
            }
            label(r, x, ty, c.text, ink, w, Align::Centre);
            break;
        case ControlKind::CheckBox:
        case ControlKind::Radio: {
            const int by = y + std::max(0, (h - 9) / 2);
            box(r, x, by, 9, 9, kPaper, ink);
            if (c.checked) {
                r.colour = ink;
                if (c.kind == ControlKind::Radio)
                    r.fill_rect(x + 3, by + 3, x + 5, by + 5);
                else {
                    r.line({x + 2.5, by + 2.5}, {x + 6.5, by + 6.5});
                    r.line({x + 6.5, by + 2.5}, {x + 2.5, by + 6.5});
                }
            }
            label(r, x + 13, ty, c.text, ink, std::max(0, w - 13));
            break;
        }
        case ControlKind::GroupBox:
            r.colour = kShade;
            r.xor_mode = false;
            r.frame({x + 0.5, y + 4.5}, {x + w - 0.5, y + h - 0.5});
            // Painted after the frame, to open a gap in its top line where the caption goes. A
            // caption of 4 characters gets 28 pixels, never more than the box width less 12.
            box(r, x + 6, y, std::min(w - 12, static_cast<int>(plain(c.text).size()) * kCharW + 4), kCharH + 2,
                kFace, kFace);
            label(r, x + 8, y + 1, c.text, ink, w - 16);
            break;
        case ControlKind::List: {
            box(r, x, y, w, h, kPaper, kShade);
            const int row_h = kCharH + 4;
            for (std::size_t i = 0; i < c.items.size(); ++i) {
                const int ry = y + 2 + static_cast<int>(i) * row_h;
                if (ry + row_h > y + h) break;
                // The selection counts from 1, so 0 marks no item.
                const bool sel = static_cast<int>(i) + 1 == c.selected;
                if (sel) box(r, x + 1, ry, w - 2, row_h, kSelect, kSelect);
                label(r, x + 3, ry + 2, c.items[i], sel ? kPaper : ink, w - 6);
            }
            break;
        }
        case ControlKind::Combo: {
            box(r, x, y, w, h, c.enabled ? kPaper : kFace, kShade);
            // The arrow button is a square as wide as the control is high; the text below gets the
            // rest.
            box(r, x + w - h, y, h, h, kFace, kShade);
            r.colour = ink;
            const double mx = x + w - h / 2.0, my = y + h / 2.0;
            r.line({mx - 3, my - 1}, {mx, my + 2});
            r.line({mx + 3, my - 1}, {mx, my + 2});
            if (c.selected >= 1 && c.selected <= static_cast<int>(c.items.size()))
                label(r, x + 3, ty, c.items[static_cast<std::size_t>(c.selected - 1)], ink, w - h - 6);
            break;
        }
        case ControlKind::ProgressBar: {
            box(r, x, y, w, h, kPaper, kShade);
            const int span = c.hi - c.lo;
            // Multiplied in 64 bits so that large ranges do not overflow. For 0 to 200 at 50 with
            // w = 104 the bar is 50 * 100 / 200 = 25 pixels; an empty range shows none and avoids
            // dividing by zero.
            const int done = span > 0 ? static_cast<int>(static_cast<long long>(c.pos - c.lo) * (w - 4) / span) : 0;
            if (done > 0) box(r, x + 2, y + 2, done, h - 4, kSelect, kSelect);
            break;
        }
        case ControlKind::Grid: paint_grid(r, c, x, y, w, h, ink); break;
        case ControlKind::Bitmap:
            if (const Raster* img = k.field_image(d.id, c.id))
                r.blit(*img, x, y);
            else
                box(r, x, y, w, h, kPaper, kShade);
            break;
    }
}

}  // namespace

void paint_dialog(const Kit& k, const Dialog& d, Raster& out, int x, int y) {
    box(out, x, y, dialog_px_x(d.w), dialog_px_y(d.h), kFace, kFace);
    for (const auto& c : d.controls)
        if (c.visible) paint_control(k, d, c, out, x, y);
}

Raster window_image(const Kit& k) {
    const MainWindow& win = k.window();
    // At least one pixel each way, even for a window with no size yet.
    Raster r(std::max(1, win.w), std::max(1, win.h), kFace);
    const WindowLayout l = window_layout(win);
    if (l.menu.h > 0) {
        box(r, l.menu.x, l.menu.y, l.menu.w, l.menu.h, kFace, kShade);
        int mx = 8;
        for (const auto& e : win.menu.entries) {
            label(r, mx, l.menu.y + (l.menu.h - kCharH) / 2, e.text, e.enabled ? kInk : kGreyInk);
            mx += static_cast<int>(plain(e.text).size()) * kCharW + 18;
        }
    }
    if (l.toolbar.h > 0) {
        box(r, l.toolbar.x, l.toolbar.y, l.toolbar.w, l.toolbar.h, kFace, kShade);
        int bx = 4;
        for (const auto& b : win.toolbar) {
            const int bw = std::max(22, static_cast<int>(b.label.size()) * kCharW + 8);
            box(r, bx, l.toolbar.y + 3, bw, l.toolbar.h - 6, kFace, kShade);
            label(r, bx, l.toolbar.y + (l.toolbar.h - kCharH) / 2, b.label, kInk, bw, Align::Centre);
            bx += bw + 3;
        }
    }
    if (l.graphics.w > 0 && l.graphics.h > 0) r.blit(k.pane(), l.graphics.x, l.graphics.y);
    if (win.pane_dialog != 0)
        if (const Dialog* d = k.dialog(win.pane_dialog)) {
            // Clears the whole pane first, as the dialog may be smaller than it.
            box(r, l.dialog_pane.x, l.dialog_pane.y, l.dialog_pane.w, l.dialog_pane.h, kFace, kFace);
            paint_dialog(k, *d, r, l.dialog_pane.x, l.dialog_pane.y);
        }
    if (l.status.h > 0) {
        box(r, l.status.x, l.status.y, l.status.w, l.status.h, kFace, kShade);
        label(r, 6, l.status.y + (l.status.h - kCharH) / 2, win.status, kInk, l.status.w - 12);
    }
    // Modeless dialogs over the window, each with its caption bar.
    for (int id : k.shown_dialogs()) {
        if (id == win.pane_dialog) continue;
        const Dialog* d = k.dialog(id);
        if (!d || d->type == ShowType::Modal) continue;
        const int w = dialog_px_x(d->w), h = dialog_px_y(d->h);
        // A negative coordinate means centred on that axis: a dialog 300 wide in a window of 800
        // starts at 250.
        const int x = d->x >= 0 ? d->x : (win.w - w) / 2, y = d->y >= 0 ? d->y : (win.h - h) / 2;
        // Reaches one pixel beyond the dialog at the sides and bottom and 16 above for the
        // caption; the dialog is then painted over the rest.
        box(r, x - 1, y - 16, w + 2, h + 17, kSelect, kInk);
        label(r, x + 4, y - 12, d->caption, kPaper, w - 8);
        paint_dialog(k, *d, r, x, y);
    }
    return r;
}

}  // namespace platform
