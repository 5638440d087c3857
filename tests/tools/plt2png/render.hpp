// Rendering of plot files into pictures.
//
// The picture covers the extent of the scale file plus the title-block
// allowance to its right, at a plot scale of `scale` world units per inch
// (default: the larger side of the extent over 8 inches) and `dpi` pixels
// per inch, with `pad` white pixels around. World point (x, y) lands on
// pixel column pad + (x - xmin) / scale * dpi and row
// height - 1 - pad - (y - ymin) / scale * dpi; paper inches are world units
// times the scale, absolute paper coordinates start at (xmin, ymin).
//
// Every command code is drawn: moves and draws in world and inch forms,
// texts (codes 4, 14, 34, 44) at their angles with characters 6/7 of their
// height wide, symbols (5 as a "+", 43 as a square), filled rectangles and
// polygons (15, 16), pens (6) from a palette or a fixed 16-colour table;
// code 7 starts the next picture; group, frame, corner, level and section
// records draw nothing.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/image_files.hpp"

namespace plt2png {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // row-major, 3 bytes per pixel
    std::uint32_t at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)) * 3;
        return (std::uint32_t(rgb[i]) << 16) | (std::uint32_t(rgb[i + 1]) << 8) | rgb[i + 2];
    }
};

constexpr std::uint32_t kWhite = 0xFFFFFF;

struct ScaleFile {
    double xmin = 0, xmax = 1, ymin = 0, ymax = 1;
    double allowance = 0;  // inches
};

struct Options {
    double scale = 0;  // world units per inch; 0: fit 8 inches
    int dpi = 50;
    int pad = 10;
    std::map<int, std::uint32_t> palette;  // pen -> RGB; empty: the fixed table
};

// Pixel geometry of a picture.
struct Geometry {
    ScaleFile scl;
    double scale = 1;
    int dpi = 50, pad = 10, width = 1, height = 1;
    double px(double x) const { return pad + (x - scl.xmin) / scale * dpi; }
    double py(double y) const { return height - 1 - pad - (y - scl.ymin) / scale * dpi; }
};

Geometry geometry(const ScaleFile& scl, const Options& opt);

// Reads the first two free-format lines of a scale file. False with a
// message when they are not four and one numbers; a second line that is
// missing or blank (a merged plot's scale file) is an allowance of 0.
bool parse_scale(const std::string& text, ScaleFile& out, std::string& error);
// Colours of a screen palette file: lines of index (columns 1-6), red
// (7-11), green (12-16), blue (17-21) after a title line, up to a negative
// index.
std::map<int, std::uint32_t> parse_palette(const std::string& text);
// The fixed colour of a pen when there is no palette.
std::uint32_t fixed_pen_colour(int pen);

// Draws the plot file; one picture per plot (code 7 starts the next). False
// with a message (naming the line) on a malformed or unknown record.
bool render(const std::string& plt, const Geometry& g, const Options& opt, std::vector<Image>& out,
            std::string& error);

// PNG files through the platform's writer and reader.
inline bool write_png(const std::string& path, const Image& img, std::string& error) {
    return platform::write_png(path, img.width, img.height, img.rgb.data(), error);
}
inline bool read_png(const std::string& path, Image& img, std::string& error) {
    platform::RgbImage r;
    if (!platform::read_png(path, r, error)) return false;
    img.width = r.width;
    img.height = r.height;
    img.rgb = std::move(r.rgb);
    return true;
}

}  // namespace plt2png
