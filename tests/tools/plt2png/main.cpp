// plt2png [--scale=S] [--dpi=N] [--pad=N] [--scl=FILE] [--palette=FILE] PLOT.PLT OUT.png
//
// Draws a plot file into PNG pictures: OUT.png for the first plot of the
// file, OUT-2.png, OUT-3.png ... for the plots after each code 7. The scale
// file is the plot file's name with the extension .SCL (any case) unless
// --scl names one. Pens take the colours of --palette, else of SCREEN.PAL
// in the working folder or in the general per-user folder
// ($APPDATA/Quintvale/General), else a fixed 16-colour table.
// Prints the names of the pictures written; exit status 1 on any error.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render.hpp"

namespace fs = std::filesystem;

namespace {

bool slurp(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// The file in the same folder whose name equals `name` ignoring case.
std::string any_case(const fs::path& want) {
    if (fs::exists(want)) return want.string();
    const fs::path dir = want.has_parent_path() ? want.parent_path() : fs::path(".");
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string a = e.path().filename().string(), b = want.filename().string();
        if (a.size() != b.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < a.size() && same; ++i)
            same = std::toupper(static_cast<unsigned char>(a[i])) == std::toupper(static_cast<unsigned char>(b[i]));
        if (same) return e.path().string();
    }
    return {};
}

int usage() {
    std::fprintf(stderr,
                 "usage: plt2png [--scale=S] [--dpi=N] [--pad=N] [--scl=FILE] [--palette=FILE] PLOT.PLT OUT.png\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    plt2png::Options opt;
    std::string scl_path, pal_path;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* key) -> const char* {
            const std::size_t n = std::string(key).size();
            return a.compare(0, n, key) == 0 ? a.c_str() + n : nullptr;
        };
        if (const char* v = value("--scale=")) {
            opt.scale = std::atof(v);
        } else if (const char* v = value("--dpi=")) {
            opt.dpi = std::atoi(v);
        } else if (const char* v = value("--pad=")) {
            opt.pad = std::atoi(v);
        } else if (const char* v = value("--scl=")) {
            scl_path = v;
        } else if (const char* v = value("--palette=")) {
            pal_path = v;
        } else if (a.size() > 1 && a[0] == '-') {
            return usage();
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return usage();
    const fs::path plt_path = files[0];
    const fs::path out_path = files[1];

    std::string plt, scl_text, error;
    if (!slurp(plt_path, plt)) {
        std::fprintf(stderr, "plt2png: cannot read %s\n", plt_path.c_str());
        return 1;
    }
    if (scl_path.empty()) scl_path = any_case(fs::path(plt_path).replace_extension(".SCL"));
    plt2png::ScaleFile scl;
    if (scl_path.empty() || !slurp(scl_path, scl_text)) {
        std::fprintf(stderr, "plt2png: no scale file for %s\n", plt_path.c_str());
        return 1;
    }
    if (!plt2png::parse_scale(scl_text, scl, error)) {
        std::fprintf(stderr, "plt2png: %s: %s\n", scl_path.c_str(), error.c_str());
        return 1;
    }
    if (pal_path.empty()) {
        pal_path = any_case("SCREEN.PAL");
        if (pal_path.empty())
            if (const char* app = std::getenv("APPDATA"))
                pal_path = any_case(fs::path(app) / "Quintvale" / "General" / "SCREEN.PAL");
    }
    std::string pal;
    if (!pal_path.empty() && slurp(pal_path, pal)) opt.palette = plt2png::parse_palette(pal);

    const plt2png::Geometry g = plt2png::geometry(scl, opt);
    std::vector<plt2png::Image> pics;
    if (!plt2png::render(plt, g, opt, pics, error)) {
        std::fprintf(stderr, "plt2png: %s: %s\n", plt_path.c_str(), error.c_str());
        return 1;
    }
    for (std::size_t i = 0; i < pics.size(); ++i) {
        fs::path p = out_path;
        if (i > 0) p.replace_filename(out_path.stem().string() + "-" + std::to_string(i + 1) + out_path.extension().string());
        if (!plt2png::write_png(p.string(), pics[i], error)) {
            std::fprintf(stderr, "plt2png: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s\n", p.c_str());
    }
    return 0;
}
