// SCREEN.PAL for tests: the screen palette file of the per-user general
// folder, written under `appdata` (which the test makes $APPDATA).
//
//   support::write_palette(dir, {{1, 255, 255, 255, "White"}, {2, 200, 0, 0, "Red"}},
//                          {{6, 0.8f, 0}});   // entry 6 drawn 8 units thick
//
// Entries not named are white, width 0, line style 1.
//
//   support::write_standard_palette(dir);   // the suite's own SCREEN.PAL
//
// The plotter palette (HP650C.PAL) as lines, for a test to cut or change
// before writing them with support::write_lines:
//
//   auto lines = support::plotter_palette_lines({{1, 255, 0, 0}}, {{1, 0.35f}});
//   // title, "     1  255    0    0", end line, "     1    0.3500", end line
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace support {

struct PaletteEntry {
    int index = 0, red = 255, green = 255, blue = 255;
    std::string name;
};
struct PaletteWidth {
    int index = 0;
    float width = 0;
    int type = 1;
};

inline void write_palette(const std::filesystem::path& appdata, const std::vector<PaletteEntry>& colours,
                          const std::vector<PaletteWidth>& widths = {}) {
    const std::filesystem::path dir = appdata / "Quintvale" / "General";
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / "SCREEN.PAL", std::ios::binary);
    out << "Screen palette\r\n";
    char buf[64];
    for (int i = 0; i <= 100; ++i) {
        PaletteEntry e{i, i == 0 ? 0 : 255, i == 0 ? 0 : 255, i == 0 ? 0 : 255, i == 0 ? "Black" : "White"};
        for (const auto& c : colours)
            if (c.index == i) e = c;
        std::snprintf(buf, sizeof buf, "%6d%5d%5d%5d %-24.24s", e.index, e.red, e.green, e.blue, e.name.c_str());
        out << buf << "\r\n";
    }
    for (int i = 0; i < 100; ++i) {
        PaletteWidth w{i, 0.0f, i == 0 ? 0 : 1};
        for (const auto& c : widths)
            if (c.index == i) w = c;
        std::snprintf(buf, sizeof buf, "%6d%8.2f%3d", w.index, static_cast<double>(w.width), w.type);
        out << buf << "\r\n";
    }
}

#ifdef STRATIVA_SOURCE_DIR
// The palette the suite ships (share/SCREEN.PAL, which scripts/setup puts
// into the general per-user folder); for the tests, which know the source
// folder (the example generator and the benchmarks write the other files).
inline std::filesystem::path standard_palette() {
    return std::filesystem::path(STRATIVA_SOURCE_DIR) / "share" / "SCREEN.PAL";
}

inline void write_standard_palette(const std::filesystem::path& appdata) {
    const std::filesystem::path dir = appdata / "Quintvale" / "General";
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(standard_palette(), dir / "SCREEN.PAL",
                               std::filesystem::copy_options::overwrite_existing);
}
#endif

// A colour line: pen, red, green, blue in columns 2-6, 7-11, 12-16, 17-21.
struct PlotterPen {
    int pen = 0, red = 0, green = 0, blue = 0;
};
// A width line: pen in columns 2-6, millimetres in 7-16.
struct PlotterWidth {
    int pen = 0;
    float mm = 0;
};

inline std::vector<std::string> plotter_palette_lines(const std::vector<PlotterPen>& colours,
                                                      const std::vector<PlotterWidth>& widths = {}) {
    std::vector<std::string> lines{"Plotter palette"};
    char buf[64];
    for (const auto& c : colours) {
        std::snprintf(buf, sizeof buf, "%6d%5d%5d%5d", c.pen, c.red, c.green, c.blue);
        lines.push_back(buf);
    }
    lines.push_back("    -1    0    0    0");
    for (const auto& w : widths) {
        std::snprintf(buf, sizeof buf, "%6d%10.4f", w.pen, static_cast<double>(w.mm));
        lines.push_back(buf);
    }
    lines.push_back("    -1    0.0000");
    return lines;
}

}  // namespace support
