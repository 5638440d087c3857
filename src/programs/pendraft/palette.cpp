#include "programs/pendraft/palette.hpp"

#include <optional>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "platform/boxes.hpp"

namespace pendraft {

namespace {

// Full intensity is 255, the top of HP-GL/2's default colour range.
constexpr const char* kBuiltIn[] = {
    "NP17;",           "PC1,0,0,0;",      "PC2,0,0,255;",    "PC3,0,255,255;",   "PC4,255,0,0;",
    "PC5,255,255,0;",  "PC6,0,255,0;",    "PC7,255,0,255;",  "PC8,168,115,0;",   "PC9,180,180,180;",
    "PC10,90,90,90;",  "PC11,0,154,255;", "PC12,0,180,0;",   "PC13,0,230,230;",  "PC14,168,0,255;",
    "PC15,255,128,128;", "PC16,255,255,255;", "SP1;",
};

// The palette as read: the pen count and the table with the file's colours
// and widths.
struct ReadPalette {
    int count = 0;
    PenTable pens;
};

// Reads the whole file before anything is written, so that a file that
// ends early or holds a bad field can still give way to the built-in
// palette. Nullopt then.
std::optional<ReadPalette> read_palette(fortio::TextFile& file, const PenTable& before) {
    static const fortio::Format colour_line("(1X,4I5)");
    static const fortio::Format width_line("(1X,I5,F10.0)");
    ReadPalette got{0, before};
    PenTable& t = got.pens;
    std::string line;
    if (!file.read_line(line)) return std::nullopt;  // the title
    try {
        int i = 1;
        for (; i <= kPens; ++i) {
            t.width[static_cast<std::size_t>(i)] = 0.0f;
            if (!file.read_line(line)) return std::nullopt;
            std::int32_t pen = 0, red = 0, green = 0, blue = 0;
            colour_line.read(line, {&pen, &red, &green, &blue});
            if (pen < 0) break;
            if (pen >= 1 && pen <= kPens) t.colour[static_cast<std::size_t>(pen)] = {red, green, blue};
        }
        // 256 colour lines without an end line are 256 pens.
        got.count = i - 1;
        for (int k = 1; k <= kPens; ++k) {
            if (!file.read_line(line)) return std::nullopt;
            std::int32_t pen = 0;
            float width = 0.0f;
            width_line.read(line, {&pen, &width});
            if (pen < 0) break;
            if (pen >= 1 && pen < kPens) t.width[static_cast<std::size_t>(pen)] = width;
        }
    } catch (const fortio::ReadError&) {
        return std::nullopt;
    }
    return got;
}

}  // namespace

void append_int(std::string& out, std::int64_t v, int w) {
    const std::size_t at = out.size();
    fortio::append_i(out, v, w);
    if (out[at] != '*') return;
    out.resize(at);
    fortio::append_i(out, v, 0);
}

void append_fixed(std::string& out, double v, int w, int d) {
    const std::size_t at = out.size();
    fortio::append_f(out, v, w, d);
    if (out[at] != '*') return;
    out.resize(at);
    fortio::append_f(out, v, 0, d);
}

void write_palette(std::string_view palette, int channel, PenTable& pens, fortio::TextFile& out) {
    std::optional<ReadPalette> got;
    const std::optional<std::string> found = fortio::find_existing(palette);
    if (found) {
        try {
            fortio::TextFile& file = fortio::channels().open_text(channel, *found, fortio::Status::Old);
            got = read_palette(file, pens);
        } catch (const fortio::FileError&) {
            got.reset();  // a folder or a file that cannot be read: as if missing
        }
        fortio::channels().close_quietly(channel);
    }
    if (!got) {
        for (const char* l : kBuiltIn) out.write_line(l);
        platform::ERRBOX(kMissingPalette);
        return;
    }
    pens.colour = got->pens.colour;
    pens.width = got->pens.width;
    std::string line = "NP";
    append_int(line, got->count, 0);
    line += ';';
    out.write_line(line);
    for (int p = 1; p <= got->count; ++p) {
        const PenTable::Colour& c = pens.colour[static_cast<std::size_t>(p)];
        line = "PC";
        append_int(line, p, 0);
        append_int(line, c.red, 4);
        append_int(line, c.green, 4);
        append_int(line, c.blue, 4);
        line += ';';
        out.write_line(line);
    }
}

void HPPEN(std::int32_t pen, PenTable& pens, fortio::TextFile& out) {
    if (pen == pens.pen) return;
    pens.pen = pen;
    if (pen < 0) return;  // no "SP" for a pen that does not exist
    std::string line = "SP";
    append_int(line, pen, 0);
    out.write_line(line);
    if (pen > kPens) return;
    const float width = pens.width[static_cast<std::size_t>(pen)];
    if (width > 0.0f) {
        line = "PW";
        append_fixed(line, width, 6, 4);
        out.write_line(line);
        pens.wide = true;
    } else if (pens.wide) {
        out.write_line("PW");
        pens.wide = false;
    }
}

}  // namespace pendraft
