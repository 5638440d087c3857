// The graph pane: experimental points with their pair counts, the model
// curve, the variance line, the axes with their numbers, titles and
// captions.
#include <algorithm>
#include <string>
#include <vector>

#include "fortio/text.hpp"
#include "frame/userfiles.hpp"
#include "platform/kit.hpp"
#include "programs/gamfitter/colours.hpp"
#include "programs/gamfitter/gamfitter.hpp"

namespace gamfitter {

namespace {

constexpr std::uint32_t kInk = 0x000000;
constexpr std::uint32_t kPoints = 0x0000C0;
constexpr std::uint32_t kCurve = 0xC00000;
constexpr std::uint32_t kVarianceColour = 0x008000;
constexpr std::uint32_t kCounts = 0x404040;
constexpr std::uint32_t kGreen = 0x00FF00;  // the curve while it is dragged
constexpr int kTicks = 5;

// The plotted extent: an empty direction gets unit axes.
float x_top(const Fitter& f) { return f.XMAX > 0.0f ? f.XMAX : 1.0f; }
// Counts are written upwards from their points, so showing them adds 15 percent of headroom: YMAX
// 10 with DSPFAC 2 gives 23 with counts and 20 without. A top of zero or less becomes 1, which
// keeps the plot units from collapsing.
float y_top(const Fitter& f) {
    const float c = f.show_counts ? 1.0f : 0.0f;
    const float top = f.YMAX * (1.0f + 0.15f * c) * f.DSPFAC;
    return top > 0.0f ? top : 1.0f;
}

// Leaves the result in f.curve, where draw_curve_xor finds it again when the curve has to be taken
// off.
void curve_points(Fitter& f) { variogram::model_curve(f.XMAX, f.working(f.nvnest(f.IDIR)), f.curve); }

void polyline(const variogram::ModelCurve& c) { platform::kit().draw_polyline(c.x, c.y); }

// The text position of drawing-area fractions in the current units.
void text_at(float fx, float fy, std::string_view s) {
    auto& k = platform::kit();
    float x, y;
    k.area_to_units(fx, fy, x, y);
    k.draw_text(x, y, s);
}

void axes(const Fitter& f, float X, float Y) {
    auto& k = platform::kit();
    k.draw_colour(kInk);
    k.line_style(platform::LineStyle::Solid, 0);
    k.draw_line(0, 0, X, 0);
    k.draw_line(0, 0, 0, Y);
    k.draw_line(0, Y, X, Y);
    k.draw_line(X, 0, X, Y);
    k.text_size(0.01333f, 0.036f);
    k.text_direction(0);
    // Tick lengths and label offsets are fractions of the extent, so they look the same at any
    // scale. With Y 10, ty is 0.15 and the distance numbers sit at -0.675, below the axis.
    const float tx = 0.012f * X, ty = 0.015f * Y;
    // Both ends are included, giving six ticks: for X 500 they fall at 0, 100, 200, 300, 400 and
    // 500.
    for (int i = 0; i <= kTicks; ++i) {
        const float x = X * static_cast<float>(i) / static_cast<float>(kTicks);
        const float y = Y * static_cast<float>(i) / static_cast<float>(kTicks);
        k.draw_line(x, 0, x, -ty);
        k.text_justify(platform::Align::Centre);
        k.draw_text(x, -4.5f * ty, platform::real_text(x, f.distance_format));
        k.draw_line(0, y, -tx, y);
        k.text_justify(platform::Align::Right);
        k.draw_text(-1.5f * tx, y - 1.0f * ty, platform::real_text(y, f.value_format));
    }
}

}  // namespace

// Trailing blanks are cut first, as they would otherwise stand between the title and the
// extension.
std::string bitmap_name(const Fitter& f) { return std::string(fortio::rtrim(f.g.title)) + ".PNG"; }

void draw_curve_xor(Fitter& f, bool recompute) {
    auto& k = platform::kit();
    // Colour and mode are put back at the end, so that later drawing does not come out green or in
    // exclusive-or mode.
    const platform::Canvas before = k.canvas();
    k.draw_select_pane();
    k.draw_colour(kGreen);
    k.draw_xor(true);
    // To move the curve, call first without recompute, which erases the old one by drawing it
    // twice, and then with it. Recomputing first would lose the points needed for erasing.
    if (recompute) curve_points(f);
    polyline(f.curve);
    k.draw_colour(before.colour);
    k.draw_xor(before.xor_mode);
}

void DRAWVG_GAMFITTER(Fitter& f) {
    auto& k = platform::kit();
    k.draw_select_pane();
    k.draw_xor(false);
    k.draw_area(0.01f, 0.01f, 0.99f, 0.99f);
    k.draw_units(0, 0, 1, 1);
    // The graph's own colours below are set directly, past SETCOLOR.
    frame::screen_palette().current = -99;
    // The remembered entry -99 lies outside the palette, so this call cannot be skipped as a
    // repeat.
    SETCOLOR(1);
    k.draw_clear();
    k.plot_area(0.15f, 0.12f, 0.9f, 0.9f);

    // Heights scaled by DSPFAC, shared by the counts and the markers so that both sit at the same
    // place; f.g.m must not exceed kMaxGraphPoints.
    std::array<float, variogram::kMaxGraphPoints> yd{};
    for (int i = 0; i < f.g.m; ++i)
        yd[static_cast<std::size_t>(i)] = f.g.points[static_cast<std::size_t>(i)].y * f.DSPFAC;
    // Both formats must be set before axes writes its numbers with them.
    f.value_format = variogram::value_format(f.YMAX * f.DSPFAC);
    f.distance_format = variogram::distance_format(f.XMAX);
    const float X = x_top(f), Y = y_top(f);
    k.plot_units(0, 0, X, Y);
    axes(f, X, Y);

    if (f.show_counts) {
        k.draw_colour(kCounts);
        k.text_direction(90);
        k.text_justify(platform::Align::Left);
        for (int i = 0; i < f.g.m; ++i) {
            const variogram::GraphPoint& p = f.g.points[static_cast<std::size_t>(i)];
            // Points without pairs get no number but still get their marker below.
            if (p.pairs <= 0) continue;
            k.draw_text(p.x, yd[static_cast<std::size_t>(i)], "  " + std::to_string(p.pairs));
        }
        k.text_direction(0);
        k.text_size(0.01333f, 0.036f);
    }

    // Drawn before the markers, which therefore stay visible on top of the curve.
    curve_points(f);
    k.draw_colour(kCurve);
    polyline(f.curve);

    k.draw_colour(kPoints);
    k.marker_size(7);
    for (int i = 0; i < f.g.m; ++i)
        k.draw_marker(f.g.points[static_cast<std::size_t>(i)].x, yd[static_cast<std::size_t>(i)], platform::Marker::Plus);

    if (f.show_variance) {
        const float v = f.g.V * f.DSPFAC;
        k.draw_colour(kVarianceColour);
        k.line_style(platform::LineStyle::Dotted, 0);
        k.draw_line(0, v, f.XMAX, v);
        // draw_curve_xor sets no line style of its own, so a style left dotted here could carry
        // over into the dragged curve.
        k.line_style(platform::LineStyle::Solid, 0);
    }

    k.draw_colour(kInk);
    k.text_justify(platform::Align::Centre);
    k.text_size(0.0187f, 0.056f);
    text_at(0.5f, 0.94f, fortio::rtrim(f.g.title));
    k.text_size(0.01333f, 0.036f);
    text_at(0.5f, 0.98f, fortio::rtrim(f.rec.get_text("PROJTITL")));
    text_at(0.525f, 0.03f, fortio::rtrim(f.g.xcaption));
    k.text_direction(90);
    text_at(0.04f, 0.51f, std::string(fortio::rtrim(f.g.ycaption)) + f.factor_caption);
    k.text_direction(0);
    k.text_justify(platform::Align::Left);
}

}  // namespace gamfitter
