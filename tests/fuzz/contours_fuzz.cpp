// Contour files as the pit outline reads them. Any file loads as whole
// polylines that take no more points than the file has lines, or the load
// says where it stopped; the outline of any section through them is drawn
// without faces inside the section's length and window, or reported.
#include <algorithm>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fuzz.hpp"
#include "programs/shlcut/pit_outline.hpp"
#include "store/polygon_file.hpp"

namespace {

constexpr int kChannel = 7, kPlot = 3;

// An upper bound, not an exact count: it starts at 1 for a last line without an end, and CRLF
// counts twice, so two lines joined by CRLF give 3. Lone CR ends are covered as well.
std::size_t lines_of(std::string_view file) {
    std::size_t n = 1;
    for (char c : file) n += c == '\n' || c == '\r';
    return n;
}

}  // namespace

// Section, window, answers and top profile are taken from the front of the input in a fixed order,
// and what remains is the contour file. Moving or adding a read shifts the meaning of all later
// bytes in existing corpus inputs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Session& s = fuzz::session();
    fuzz::Input in(data, size);
    shlcut::OutlineSection where;
    where.x1 = static_cast<double>(in.range(-4000, 4000)) * 0.25;
    where.y1 = static_cast<double>(in.range(-4000, 4000)) * 0.25;
    where.x2 = static_cast<double>(in.range(-4000, 4000)) * 0.25;
    where.y2 = static_cast<double>(in.range(-4000, 4000)) * 0.25;
    where.base = static_cast<float>(in.range(0, 100));
    plot::SectionSettings window;
    window.ZBOT = static_cast<float>(in.range(-200, 200));
    // Built upwards from ZBOT, so the window can have no height but never a negative one.
    window.ZTOP = window.ZBOT + static_cast<float>(in.range(0, 400));
    window.S = static_cast<float>(in.range(1, 8)) * 0.5f;
    shlcut::OutlineAnswers a;
    const unsigned mode = in.byte();
    // Each low bit of mode switches one answer: mode 5 gives a face angle and the dump, no toes,
    // and IMRGSURF -1.
    a.FACEANG = mode & 1 ? static_cast<float>(in.range(1, 90)) : 0.0f;
    a.BENCHHT = static_cast<float>(in.range(0, 40));
    a.ITOES = mode & 2 ? 1 : 0;
    a.IDUMP = mode & 4 ? 1 : 0;
    a.IMRGSURF = mode & 8 ? 0 : -1;
    std::vector<float> tx, ty;
    // Gives 0 to 5 profile points, 40 apart from x = 0 and never below the section's base.
    for (int k = 0, n = static_cast<int>(in.byte() % 6); k < n; ++k) {
        tx.push_back(static_cast<float>(k * 40));
        ty.push_back(where.base + static_cast<float>(in.range(0, 400)));
    }
    const std::string_view file = in.rest();
    s.write("POLY.PIT", file);

    auto& f = fortio::channels().open_text(kChannel, "POLY.PIT", fortio::Status::Old);
    store::PolylineSet set;
    const store::PolylineLoad got = store::read_polylines(f, "POLY.PIT", set);
    fortio::channels().close_quietly(kChannel);
    // Holds after a failed load too. starts has one entry more than there are polylines, and its
    // last is the total: polylines of 3 and 2 points need three entries ending in 5.
    FUZZ_CHECK(set.x.size() == set.y.size() && set.starts.size() == set.size() + 1 && set.starts.back() == set.x.size(),
               "the polyline tables are out of step");
    FUZZ_CHECK(set.x.size() <= lines_of(file), "more points than the file has lines");
    for (std::size_t i = 0; i < set.size(); ++i)
        FUZZ_CHECK(set.count(i) == static_cast<std::size_t>(std::max(set.headers[i].points, 0)),
                   "a polyline holds another count of points than its header");
    FUZZ_CHECK(got.end == store::PolylineEnd::End || got.line >= 1, "a failed read names no line");

    plot::Plot pl;
    pl.section = window;
    pl.PLTOPEN(kPlot, "T.PLT");
    shlcut::PitOutline outline;
    const int flag = outline.TPOSEC(pl, kPlot, set, a, where, {tx, ty, static_cast<int>(tx.size())});
    fortio::channels().close_quietly(kPlot);
    FUZZ_CHECK(flag == 0 || flag == 1, "a profile error flag other than 0 or 1");
    // The bounds are checked just for a plain outline, without faces or IMRGSURF and with no error
    // flag. An extent whose xmin exceeds xmax holds no point to check.
    if (flag == 0 && a.FACEANG == 0.0f && a.IMRGSURF < 0 && pl.extent.xmin <= pl.extent.xmax) {
        const float length = shlcut::section_axes(where).L;
        FUZZ_CHECK(pl.extent.xmin >= 0.0f && pl.extent.xmax <= length, "an outline point off the section");
        // Window heights are scaled by S and raised by the base: ZBOT -10, ZTOP 30, S 0.5 and base
        // 5 give a top of 25.
        const double top = static_cast<double>(window.ZTOP - window.ZBOT) * window.S + where.base;
        FUZZ_CHECK(pl.extent.ymin >= where.base && pl.extent.ymax <= static_cast<float>(top),
                   "an outline point outside the window");
    }
    fortio::channels().close_all();
    return 0;
}
