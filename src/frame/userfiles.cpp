/*
 * Answers a program's questions about its surroundings: where the user's files are, which colours
 * to draw in, which help page to show. PAppData is the base, since READPAL finds the palette file
 * and HELPEDIT its page through it. READPAL fills the palette object that screen_palette() shares
 * across the process, and passes colours on to the kit when that does not draw in true colour.
 * RELPATH needs just the path text and the working folder, while WINFOQ and WINFOS forward queries
 * to the kit.
 */
#include "frame/userfiles.hpp"

#include <cstdlib>
#include <filesystem>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"

namespace frame {

namespace {

constexpr int kPaletteChannel = 15;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The application-data folder: $APPDATA, else the XDG data folder.
std::string app_data() {
    // An APPDATA of blanks counts as unset because it is trimmed before the test. With HOME
    // missing too, the result is ./.local/share.
    std::string a(fortio::rtrim(env("APPDATA")));
    if (!a.empty()) return a;
    std::string x = env("XDG_DATA_HOME");
    if (!x.empty()) return x;
    std::string h = env("HOME");
    return (h.empty() ? std::string(".") : h) + "/.local/share";
}

// Each result starts and ends with a separator, so the caller can join folder and file name
// without adding one. Null marks an unknown key.
const char* sub_folder(std::string_view key) {
    std::string_view k = fortio::rtrim(key);
    if (k == "QX") return "\\Quintvale\\Strativa8X\\";
    if (k == "TS") return "\\Quintvale\\Tessaro8X\\";
    if (k == "GEN") return "\\Quintvale\\General\\";
    return nullptr;
}

// Limits the upper end only: 150 becomes 100. READPAL leaves its loops on a negative index before
// calling this, which keeps the subscript within 0..100.
int limit_index(int i) { return i > 100 ? 100 : i; }

[[noreturn]] void fatal_palette() {
    fortio::channels().close(kPaletteChannel);
    platform::ERRBOX(" FATAL Pallette Read Error ");
    platform::stop_now(1, "palette read error");
}

}  // namespace

void PAppData(std::string_view name, std::string& path, std::string_view key) {
    // Trailing separators are dropped below because the sub-folder brings its own; a lone "/" is
    // kept.
    std::string a = app_data();
    while (a.size() > 1 && (a.back() == '/' || a.back() == '\\')) a.pop_back();
    const char* sub = sub_folder(key);
    if (!sub) {
        platform::ERRBOX("ERROR: bad pgm name passed to PAppData: " + std::string(fortio::rtrim(key)));
        path = fortio::native_path(a);
        return;
    }
    path = fortio::native_path(a + sub + std::string(fortio::trim(name)));
}

ScreenPalette::ScreenPalette() {
    colours[0].red = colours[0].green = colours[0].blue = 0;
    colours[0].type = 0;
}

ScreenPalette& screen_palette() {
    static ScreenPalette p;
    return p;
}

void READPAL() {
    ScreenPalette& pal = screen_palette();
    // The reset starts at 1, so entry 0 keeps its present colour unless the file supplies one.
    for (int i = 1; i <= 100; ++i) pal.colours[static_cast<std::size_t>(i)] = PaletteColour{};
    pal.current = -99;
    auto& k = platform::kit();
    pal.kit_colours = k.graphics_info(30);
    std::string path;
    PAppData("SCREEN.PAL", path, "GEN");
    pal.true_colour = k.graphics_info(42) != 0;
    k.colour_model(pal.true_colour);

    if (!platform::file_exists(path)) {
        platform::ERRBOX("WARNING: Screen color pallette file not found: " + path);
    } else {
        auto& ch = fortio::channels();
        fortio::TextFile* f = nullptr;
        try {
            f = &ch.open_text(kPaletteChannel, path, fortio::Status::Old);
        } catch (const fortio::FileError&) {
            return;
        }
        // Fields are found by column, not by separators. A colour line has the index in columns
        // 1-6, red, green and blue in 7-11, 12-16 and 17-21, and the name in 23-46. A width line
        // has the index in 1-6, the width in 7-14 and the type in 15-17.
        static const fortio::Format colour_line("(I6,3I5,1X,A24)");
        static const fortio::Format width_line("(I6,F8.2,I3)");
        std::string line;
        try {
            if (!f->read_line(line)) fatal_palette();  // title
            for (int n = 0; n < 101; ++n) {
                if (!f->read_line(line)) fatal_palette();
                std::int32_t idx = 0, r = 0, g = 0, b = 0;
                std::string nm;
                colour_line.read(line, {&idx, &r, &g, &b, &nm});
                // A negative index ends the colour list, and its red field then holds the outline
                // colour index: -1 followed by 20 sets outline 20, while 0 there gives 16.
                if (idx < 0) {
                    pal.outline = r > 0 ? r : 16;
                    break;
                }
                PaletteColour& c = pal.colours[static_cast<std::size_t>(limit_index(idx))];
                // Values above 255 are cut to it, so 300 is stored as 255.
                c.red = r > 255 ? 255 : r;
                c.green = g > 255 ? 255 : g;
                c.blue = b > 255 ? 255 : b;
                c.name = fortio::pad(nm, 24);
            }
            // The second list addresses the same entries by index and sets just width and type,
            // leaving the colours read above alone. A negative index ends it early.
            for (int n = 0; n < 100; ++n) {
                if (!f->read_line(line)) fatal_palette();
                std::int32_t idx = 0, type = 0;
                float width = 0;
                width_line.read(line, {&idx, &width, &type});
                if (idx < 0) break;
                PaletteColour& c = pal.colours[static_cast<std::size_t>(limit_index(idx))];
                c.width = width;
                c.type = type;
            }
        } catch (const fortio::ReadError&) {
            fatal_palette();
        } catch (const fortio::FileError&) {
            fatal_palette();
        }
        ch.close(kPaletteChannel);
    }
    // Spreads the entries over 256 positions by the kit's colour count: with 16 colours the step
    // is 16 and entry 3 goes to position 48. The test for a positive count also guards the
    // division.
    if (!pal.true_colour && pal.kit_colours > 0) {
        int step = 256 / pal.kit_colours;
        for (int j = 0; j <= 99; ++j) {
            const PaletteColour& c = pal.colours[static_cast<std::size_t>(j)];
            k.define_palette(j * step, c.red, c.green, c.blue);
        }
    }
}

void HELPEDIT(std::string_view program, std::string_view key) {
    std::string name = "DOCS\\" + std::string(fortio::trim(program)) + ".HTM";
    std::string_view k = fortio::rtrim(key);
    // "GEN" is refused here although PAppData knows it, since help pages belong to the two
    // products.
    if (k != "TS" && k != "QX") {
        platform::ERRBOX("Illegal program name passed ot HELPEDIT: " + std::string(k));
        return;
    }
    std::string path;
    PAppData(name, path, k);
    // The second call overwrites path with the fallback page, whose existence is not checked.
    if (!platform::file_exists(path)) PAppData("DOCS\\NONE.HTM", path, k);
    platform::kit().show_help(fortio::resolve_path(path));
}

void RELPATH(std::string& path) {
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    while (cwd.size() > 1 && cwd.back() == '/') cwd.pop_back();
    std::string W = fortio::upper_az(cwd);
    std::string P = fortio::upper_az(fortio::rtrim(path));
    // With the folder /work/job, /work/job/a.dat becomes A.DAT. The separator test at n keeps
    // /work/job2/a.dat from matching, and the search after it leaves /work/job/sub/a.dat alone, as
    // that file lies deeper.
    std::size_t n = W.size();
    if (P.size() > n + 1 && P.compare(0, n, W) == 0 && (P[n] == '/' || P[n] == '\\') &&
        P.find_first_of("/\\", n + 1) == std::string::npos) {
        path = P.substr(n + 1);
        return;
    }
    // Drops just the letter and colon: with the folder D:\JOB, D:\OTHER\A.DAT becomes
    // \OTHER\A.DAT.
    if (path.size() >= 2 && path[1] == ':' && W.size() >= 2 && path.compare(0, 2, W, 0, 2) == 0) path = path.substr(2);
}

int WINFOQ(int code) {
    auto& k = platform::kit();
    if (code == 10 || code == 11) return k.os_info(code == 10 ? 165 : 166) != 0 ? 1 : 0;
    return k.os_info(code);
}

void WINFOS(int code, std::string& text) {
    // The size of text on entry sets the width of the answer, so callers fill it with blanks
    // first: 8 blanks and the argument IX=120 give IX=120 and two blanks. An empty text receives
    // the whole answer.
    std::size_t len = text.size();
    text = std::string(len, ' ');
    if (code < 0) return;
    std::string t = platform::kit().os_text(code);
    text = len ? fortio::pad(t, len) : t;
}

}  // namespace frame
