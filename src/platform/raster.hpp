// The software raster that every picture of the kit is drawn into: the
// graphics pane, bitmap fields and the window image of the headless backend.
//
// Pixels are 0xRRGGBB (opaque RGBA), row 0 at the top. All drawing is in
// pixel space: a point (x, y) lies in pixel (floor(x), floor(y)); lines run
// between the pixels of their end points. Each primitive touches every pixel
// at most once, so in exclusive-or mode drawing the same primitive twice
// restores the picture exactly. Results depend only on the arguments (no
// anti-aliasing, no fonts of the system): the same calls give the same
// pixels on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Line styles: solid, dotted, dashed, dash-dot, dash-dot-dot.
enum class LineStyle { Solid = 0, Dotted = 1, Dashed = 2, DashDot = 3, DashDotDot = 4 };
enum class Marker { Plus = 1, Cross = 2, Square = 3, FilledSquare = 4, Diamond = 5 };

struct PixelPoint {
    double x = 0, y = 0;
};

class Raster {
public:
    Raster() = default;
    Raster(int width, int height, std::uint32_t rgb = 0xFFFFFF) { resize(width, height, rgb); }

    // New size, every pixel `rgb`.
    void resize(int width, int height, std::uint32_t rgb = 0xFFFFFF);
    int width() const { return w_; }
    int height() const { return h_; }
    std::uint32_t at(int x, int y) const { return px_[index(x, y)]; }
    const std::vector<std::uint32_t>& pixels() const { return px_; }
    bool operator==(const Raster& o) const { return w_ == o.w_ && h_ == o.h_ && px_ == o.px_; }

    // Pen: colour, exclusive-or mode, style and width in pixels (>= 1).
    std::uint32_t colour = 0;
    bool xor_mode = false;
    LineStyle style = LineStyle::Solid;
    int thickness = 1;

    // Pixels x0..x1, y0..y1 (inclusive, any order), clipped; solid.
    void fill_rect(int x0, int y0, int x1, int y1);
    void line(PixelPoint a, PixelPoint b);
    // One primitive: the joints of consecutive segments are touched once.
    void polyline(const std::vector<PixelPoint>& pts);
    // Outline of a rectangle given by two corners, as one primitive.
    void frame(PixelPoint a, PixelPoint b);
    void marker(PixelPoint p, Marker kind, int size);
    // Text of 5 x 7 glyphs, characters `cw` pixels apart and `ch` high, its
    // baseline start at p, turned by `degrees` anticlockwise about p; `justify`
    // 0 left, 1 centre, 2 right puts p at the start, middle or end.
    void text(PixelPoint p, std::string_view s, double cw, double ch, double degrees, int justify);
    // Copies `src` with its top left corner at (x, y), clipped; plain copy.
    void blit(const Raster& src, int x, int y);
    // Rows of 3-byte RGB, the form of the picture files.
    std::vector<std::uint8_t> rgb() const;

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x);
    }
    void begin();  // a new primitive: no pixel touched yet
    void put(long x, long y);
    void stroke(long ax, long ay, long bx, long by, long& step);
    void brush(long x, long y);

    int w_ = 0, h_ = 0;
    std::vector<std::uint32_t> px_;
    std::vector<std::uint32_t> stamp_;  // primitive number that last touched each pixel
    std::uint32_t gen_ = 0;
};

}  // namespace platform
