// The project record: the contents of PROJINFO.DAT, one per process.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace frame {

constexpr int kMaxLabels = 100;
constexpr int kMaxCols = 2048;

struct Project {
    std::string title = std::string(64, ' ');  // 64 characters
    double origin_east = 0, origin_north = 0, origin_elev = 0;
    float rotation = 0;  // degrees, north clockwise to the left grid boundary
    std::int32_t NCOL = 1, NROW = 1, NLEV = 1;
    std::int32_t seam_mode = 0;  // 1 = seam project
    std::int32_t reserved = 0;
    float col_size = 20, row_size = 20, lev_size = 10;
    std::string unit = "FEET  ";  // 6 characters
    std::int32_t n_sample_labels = 1;
    std::array<std::string, kMaxLabels> LABSNAM;  // 6 characters each (index 0 = label 1)
    std::int32_t sample_holes = 0, sample_assays = 0, composite_assays = 0;
    std::int32_t ITYPE = 0;
    std::int32_t cur_sample_label = 1, cur_composite_label = 1, cur_grade_label = 1;
    std::int32_t n_composite_labels = 1;
    std::array<std::string, kMaxLabels> LABCNAM;
    std::int32_t composite_holes = 0;
    std::int32_t n_grade_labels = 1;
    std::array<std::string, kMaxLabels> LABGNAM;
    std::array<std::array<std::int32_t, 6>, kMaxLabels> INTYPE;  // [label-1][entry-1], default -1
    std::array<std::string, kMaxLabels> sample_texts;             // 64 characters each
    std::array<std::string, kMaxLabels> composite_texts;
    std::array<std::string, kMaxLabels> grade_texts;

    Project();
};

// The process-wide project record filled by PROJLOAD.
Project& project();

}  // namespace frame
