// Translating test plots: a plot file from the builder, read on channel 1,
// every plot translated into an output file on channel 4 until the plot
// file ends, with a small palette of three pens unless told otherwise.
#pragma once

#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "plot/plotread.hpp"
#include "programs/pendraft/translate.hpp"
#include "support/palette_builder.hpp"
#include "support/plot_file_builder.hpp"
#include "support/text_file_builder.hpp"

namespace pendraft_test {

inline constexpr int kPlotChannel = 1;
inline constexpr int kOutChannel = 4;

// Pen 1 red, 2 green, 3 blue; pen 2 drawn 0.35 mm wide.
inline void write_three_pens(const std::string& path = "PENS.PAL") {
    support::write_lines(path, support::plotter_palette_lines({{1, 255, 0, 0}, {2, 0, 255, 0}, {3, 0, 0, 255}},
                                                              {{2, 0.35f}}),
                         true);
}

struct Page {
    pendraft::Placement where{1.0f, 0.0f, 0.0f};
    int rotation = pendraft::kNormal;
    float length = 20321.0f, width = 10170.0f;
    std::string palette = "PENS.PAL";
    // Plots to skip (1 the first).
    std::vector<int> skipped;
};

// Every plot of the file into `out`; the ends of the plots in order. The
// output is closed afterwards, so its bytes can be read.
inline std::vector<pendraft::PlotEnd> translate(const support::PlotFileBuilder& b, const std::string& out,
                                                const Page& page = {}, pendraft::Translation* run = nullptr) {
    pendraft::Translation own;
    pendraft::Translation& t = run ? *run : own;
    b.write("TEST.PLT");
    plot::PlotReader in(fortio::channels().open_text(kPlotChannel, "TEST.PLT", fortio::Status::Old));
    std::vector<pendraft::PlotEnd> ends;
    for (int n = 1;; ++n) {
        bool skip = false;
        for (int s : page.skipped) skip = skip || s == n;
        if (!skip) t.writer().HPINIT(kOutChannel, out, page.rotation, page.length, page.width, page.palette);
        ends.push_back(t.plot(in, page.where, skip));
        if (ends.back() != pendraft::PlotEnd::next_plot) break;
    }
    t.writer().close();
    fortio::channels().close(kPlotChannel);
    return ends;
}

// The output's lines without their CRLF.
inline std::vector<std::string> lines_of(const std::string& path) {
    std::vector<std::string> lines;
    fortio::TextFile f(path, fortio::Status::Old);
    std::string l;
    while (f.read_line(l)) lines.push_back(l);
    return lines;
}

// The lines after the start block and palette of the first plot: from the
// first line after the last "PC" line (or the built-in "SP1;").
inline std::vector<std::string> drawing_of(const std::string& path) {
    std::vector<std::string> all = lines_of(path), out;
    std::size_t from = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].starts_with("PC") || all[i] == "SP1;" || all[i].starts_with("NP")) from = i + 1;
        if (all[i] == " PG;") break;
    }
    out.assign(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    return out;
}

}  // namespace pendraft_test
