// TITBLOCK.ANS for tests, written through the plot library's record codec
// (header only: the test links strativa_plot).
//
//   plot::TitleBlock t = support::sample_titblock();
//   t.title_on = 0;
//   support::write_titblock({t});          // record 1 current
//   support::write_titblock({head, t}, 2); // record 1 points at record 2
#pragma once

#include <array>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "plot/titblock.hpp"

namespace support {

// A complete title block: margin 10, border pen 1, title block on, texts
// with the bench keywords, 4 scale bar intervals of 12.5.
inline plot::TitleBlock sample_titblock() {
    plot::TitleBlock t;
    t.item2 = "Title block answers";
    t.item3 = static_cast<std::int32_t>(plot::kTitBlockRecl);
    t.margin = 10;
    t.frame_pen = 1;
    t.title_on = 1;
    t.title = "PIT PLAN";
    t.right_upper = std::string("EXAMPLE MINE").append(28, ' ') + "NORTH ZONE";
    t.right_lower = std::string("BENCH %BENCH% TOE %TOE%").append(17, ' ') + std::string("MID %MID%").append(31, ' ') +
                    "CREST %CREST%";
    t.designer = "ABC";
    t.figure = "FIG-1";
    t.project_no = "P-100";
    t.text_pen = 2;
    t.title_box_h = 0.75f;
    t.row_h = 0.25f;
    t.right_w = 3.0f;
    t.left_w = 1.25f;
    t.title_frac = 0.5f;
    t.right_upper_frac = 0.5f;
    t.right_lower_frac = 0.4f;
    t.date = "01-Jan-00";
    t.left_frac = 0.4f;
    t.scale_pen = 4;
    t.scale_count = 4;
    t.scale_length = 12.5f;
    return t;
}

// Writes the records to TITBLOCK.ANS in the working folder; the first
// record's current-record number is set to `current`.
inline void write_titblock(std::vector<plot::TitleBlock> recs, std::int32_t current = 1,
                           const std::string& name = plot::kTitBlockFile) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    for (std::size_t i = 0; i < recs.size(); ++i) {
        if (i == 0) recs[i].current = current;
        std::array<std::byte, plot::kTitBlockRecl> rec{};
        plot::encode_titblock(recs[i], rec);
        out.write(reinterpret_cast<const char*>(rec.data()), static_cast<std::streamsize>(rec.size()));
    }
}

}  // namespace support
