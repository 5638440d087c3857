// Plot and scale files as the test renderer draws them: any plot file
// either draws or is refused with a message naming its line; pictures keep
// the size of their geometry. Plot files written by the plot writer draw.
#include <string>
#include <vector>

#include "fuzz.hpp"
#include "render.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::string scl_text(in.until('\x01'));
    plt2png::ScaleFile scl;
    std::string error;
    if (!plt2png::parse_scale(scl_text, scl, error)) scl = plt2png::ScaleFile{};
    plt2png::Options opt;
    opt.scale = static_cast<double>(in.range(0, 1000)) / 10.0;
    opt.dpi = static_cast<int>(in.range(1, 20));
    opt.pad = static_cast<int>(in.range(0, 5));
    if (in.byte() & 1) opt.palette = plt2png::parse_palette(std::string(in.until('\x01')));
    plt2png::Geometry g = plt2png::geometry(scl, opt);
    // Pictures of a fuzz input stay small.
    g.width = std::min(g.width, 300);
    g.height = std::min(g.height, 300);
    std::vector<plt2png::Image> pics;
    error.clear();
    const bool ok = plt2png::render(std::string(in.rest()), g, opt, pics, error);
    FUZZ_CHECK(ok || error.rfind("line ", 0) == 0, "refusal without its line: " + error);
    for (const auto& p : pics)
        FUZZ_CHECK(p.width == g.width && p.height == g.height &&
                       p.rgb.size() == static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height) * 3,
                   "picture of the wrong size");
    return 0;
}
