/*
 * Draws shapes and glyph text into an array of packed pixels by plain arithmetic. Each primitive
 * calls begin for a new generation number, then reaches the pixels through put, which clips, skips
 * pixels already marked with that number and applies the pen's colour or exclusive-or rule. line
 * and frame are built on polyline, which walks its segments with stroke and shares one dash
 * counter between them. blit stands apart: it copies pixels directly, without begin and without
 * regard to the pen.
 */
#include "platform/raster.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/glyphs.hpp"

namespace platform {

namespace {

// Dash patterns in pixels along the line: on, off, on, off ...
const std::vector<int>& pattern(LineStyle s) {
    static const std::vector<int> solid{}, dotted{1, 2}, dashed{6, 3}, dash_dot{6, 2, 1, 2},
        dash_dot_dot{6, 2, 1, 2, 1, 2};
    switch (s) {
        case LineStyle::Dotted: return dotted;
        case LineStyle::Dashed: return dashed;
        case LineStyle::DashDot: return dash_dot;
        case LineStyle::DashDotDot: return dash_dot_dot;
        case LineStyle::Solid: break;
    }
    return solid;
}

// The step is reduced by the pattern's total length, then the entries are counted off; even ones
// are on, odd ones off. Dashed {6, 3} has period 9, so step 16 falls at 7, passes the first 6 and
// lands at 1 in the gap: not drawn.
bool drawn_at(LineStyle s, long step) {
    const auto& p = pattern(s);
    if (p.empty()) return true;
    long period = 0;
    for (int v : p) period += v;
    long at = step % period;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (at < p[i]) return i % 2 == 0;
        at -= p[i];
    }
    return true;
}

// Floor rather than truncation puts -0.5 in pixel -1, not 0. The limit of a million keeps the cast
// defined and bounds the walk in stroke; NaN goes to the positive limit.
long cell(double v) {
    if (!std::isfinite(v)) return v < 0 ? -1000000 : 1000000;
    v = std::clamp(v, -1000000.0, 1000000.0);
    return static_cast<long>(std::floor(v));
}

}  // namespace

void Raster::resize(int width, int height, std::uint32_t rgb) {
    w_ = std::max(0, width);
    h_ = std::max(0, height);
    px_.assign(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), rgb & 0xFFFFFF);
    stamp_.assign(px_.size(), 0);
    // Stamps and generation are both 0 now, so put would take every pixel as already touched until
    // begin has run.
    gen_ = 0;
}

void Raster::begin() {
    if (++gen_ == 0) {  // wrapped: forget every old mark
        std::fill(stamp_.begin(), stamp_.end(), 0);
        // 0 stays reserved for pixels that no primitive has touched.
        gen_ = 1;
    }
}

void Raster::put(long x, long y) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    const std::size_t i = index(static_cast<int>(x), static_cast<int>(y));
    // Joints and the overlapping squares of a thick brush come here repeatedly; in exclusive-or
    // mode a second hit would undo the first.
    if (stamp_[i] == gen_) return;
    stamp_[i] = gen_;
    px_[i] = xor_mode ? ((px_[i] ^ colour) & 0xFFFFFF) : (colour & 0xFFFFFF);
}

void Raster::brush(long x, long y) {
    if (thickness <= 1) {
        put(x, y);
        return;
    }
    // Division truncates toward zero: thickness 3 gives -1..1 and thickness 4 gives -1..2, so even
    // widths lean right and down.
    const long lo = -(thickness - 1) / 2, hi = thickness / 2;
    for (long dy = lo; dy <= hi; ++dy)
        for (long dx = lo; dx <= hi; ++dx) put(x + dx, y + dy);
}

void Raster::stroke(long ax, long ay, long bx, long by, long& step) {
    // Far outside the picture: walk only the part near it.
    const long margin = thickness + 2;
    // Drops a segment with both ends beyond the same side, leaving step as it was; any other is
    // walked from end to end, and put discards what lies outside.
    if ((ax < -margin && bx < -margin) || (ay < -margin && by < -margin) || (ax > w_ + margin && bx > w_ + margin) ||
        (ay > h_ + margin && by > h_ + margin))
        return;
    const long dx = std::labs(bx - ax), dy = -std::labs(by - ay);
    const long sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    // Integer Bresenham walk with dy held negative; both tests below use the same e2, so a step
    // may be diagonal. From (0,0) to (3,1), err starts at 2 and the pixels are (0,0), (1,0),
    // (2,1), (3,1).
    long err = dx + dy;
    for (;;) {
        if (drawn_at(style, step)) brush(ax, ay);
        ++step;
        if (ax == bx && ay == by) break;
        const long e2 = 2 * err;
        if (e2 >= dy) err += dy, ax += sx;
        if (e2 <= dx) err += dx, ay += sy;
    }
}

void Raster::fill_rect(int x0, int y0, int x1, int y1) {
    begin();
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // Clipping first keeps the loops to visible pixels; a rectangle wholly outside ends with its
    // low bound above its high one and draws nothing.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, w_ - 1), y1 = std::min(y1, h_ - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) put(x, y);
}

void Raster::line(PixelPoint a, PixelPoint b) { polyline({a, b}); }

void Raster::polyline(const std::vector<PixelPoint>& pts) {
    begin();
    long step = 0;
    // A lone point has no segment to walk, so it gets one brush mark; an empty list draws nothing.
    if (pts.size() == 1) {
        brush(cell(pts[0].x), cell(pts[0].y));
        return;
    }
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        stroke(cell(pts[i].x), cell(pts[i].y), cell(pts[i + 1].x), cell(pts[i + 1].y), step);
}

void Raster::frame(PixelPoint a, PixelPoint b) { polyline({a, {b.x, a.y}, b, {a.x, b.y}, a}); }

void Raster::marker(PixelPoint p, Marker kind, int size) {
    begin();
    // The marker spans 2r + 1 pixels: size 7 gives r = 3 and 7 pixels, size 8 gives r = 4 and 9.
    const long cx = cell(p.x), cy = cell(p.y), r = std::max(1, size / 2);
    long step = 0;
    // Dashes would break up such short strokes, so the style is solid until the end; the pen's
    // thickness still applies, except to the filled square.
    const LineStyle keep = style;
    style = LineStyle::Solid;
    switch (kind) {
        case Marker::Plus:
            stroke(cx - r, cy, cx + r, cy, step);
            stroke(cx, cy - r, cx, cy + r, step);
            break;
        case Marker::Cross:
            stroke(cx - r, cy - r, cx + r, cy + r, step);
            stroke(cx - r, cy + r, cx + r, cy - r, step);
            break;
        case Marker::Square:
            stroke(cx - r, cy - r, cx + r, cy - r, step);
            stroke(cx + r, cy - r, cx + r, cy + r, step);
            stroke(cx + r, cy + r, cx - r, cy + r, step);
            stroke(cx - r, cy + r, cx - r, cy - r, step);
            break;
        case Marker::FilledSquare:
            for (long y = cy - r; y <= cy + r; ++y)
                for (long x = cx - r; x <= cx + r; ++x) put(x, y);
            break;
        case Marker::Diamond:
            stroke(cx, cy - r, cx + r, cy, step);
            stroke(cx + r, cy, cx, cy + r, step);
            stroke(cx, cy + r, cx - r, cy, step);
            stroke(cx - r, cy, cx, cy - r, step);
            break;
    }
    style = keep;
}

void Raster::text(PixelPoint p, std::string_view s, double cw, double ch, double degrees, int justify) {
    begin();
    // Written as !(cw > 0) so that NaN is turned away too.
    if (s.empty() || !(cw > 0) || !(ch > 0) || !std::isfinite(p.x) || !std::isfinite(p.y)) return;
    // Text space: u along the baseline from the start, v up from the
    // baseline; a glyph fills 5/6 of its cell's width and the whole height.
    const double len = cw * static_cast<double>(s.size());
    const double u0 = justify == 1 ? -len / 2 : (justify == 2 ? -len : 0);
    const double rad = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(rad), sn = std::sin(rad);
    const double gh = ch;  // glyph height: the 7 rows
    // Bounding box of the text's rectangle on the picture (y down).
    double xs[4], ys[4];
    const double us[4] = {u0, u0 + len, u0 + len, u0}, vs[4] = {0, 0, gh, gh};
    for (int i = 0; i < 4; ++i) {
        xs[i] = p.x + us[i] * c - vs[i] * sn;
        ys[i] = p.y - (us[i] * sn + vs[i] * c);
    }
    const long x0 = std::max<long>(0, cell(*std::min_element(xs, xs + 4)) - 1);
    const long x1 = std::min<long>(w_ - 1, cell(*std::max_element(xs, xs + 4)) + 1);
    const long y0 = std::max<long>(0, cell(*std::min_element(ys, ys + 4)) - 1);
    const long y1 = std::min<long>(h_ - 1, cell(*std::max_element(ys, ys + 4)) + 1);
    for (long y = y0; y <= y1; ++y) {
        for (long x = x0; x <= x1; ++x) {
            // The pixel centre back in text space.
            const double dx = static_cast<double>(x) + 0.5 - p.x, dy = p.y - (static_cast<double>(y) + 0.5);
            // Turns the offset by the opposite angle. Asking each picture pixel for its glyph dot,
            // rather than plotting dots forward, leaves no holes in turned or enlarged text.
            const double u = dx * c + dy * sn - u0, v = -dx * sn + dy * c;
            if (u < 0 || v < 0 || u >= len || v >= gh) continue;
            const auto k = static_cast<std::size_t>(u / cw);
            // Rounding in the division can reach the length even though u is below len.
            if (k >= s.size()) continue;
            // The cell is cut into six parts, of which the sixth is the gap. With cw = 12 and u =
            // 31, k is 2 and 7 / 12 * 6 gives column 3, mask 0x02. Rows count from the top while v
            // grows upward, hence the 6 minus.
            const int col = static_cast<int>((u - static_cast<double>(k) * cw) / cw * 6.0);
            const int row = 6 - static_cast<int>(v / gh * 7.0);
            if (col < 0 || col > 4 || row < 0 || row > 6) continue;
            if (glyph(s[k])[static_cast<std::size_t>(row)] & (0x10 >> col)) put(x, y);
        }
    }
}

void Raster::blit(const Raster& src, int x, int y) {
    for (int sy = 0; sy < src.h_; ++sy) {
        const int ty = y + sy;
        if (ty < 0 || ty >= h_) continue;
        for (int sx = 0; sx < src.w_; ++sx) {
            const int tx = x + sx;
            if (tx < 0 || tx >= w_) continue;
            px_[index(tx, ty)] = src.px_[src.index(sx, sy)];
        }
    }
}

std::vector<std::uint8_t> Raster::rgb() const {
    std::vector<std::uint8_t> out(px_.size() * 3);
    for (std::size_t i = 0; i < px_.size(); ++i) {
        // Each cast keeps the low 8 bits: 0x123456 becomes 0x12, 0x34, 0x56.
        out[i * 3] = static_cast<std::uint8_t>(px_[i] >> 16);
        out[i * 3 + 1] = static_cast<std::uint8_t>(px_[i] >> 8);
        out[i * 3 + 2] = static_cast<std::uint8_t>(px_[i]);
    }
    return out;
}

}  // namespace platform
