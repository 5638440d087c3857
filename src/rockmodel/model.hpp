// The rock model and the topography as the rock-model programs handle them.
//
// A rock model (R200, a label of a grade-model file, or the fault-zone grid
// Z200 of a seam project) is a labelled file of codes: positive rock codes,
// 0 air, negative mined blocks. A program that creates or initializes one
// with a background answer of 0 uses 9999 instead (99 for Z200). The
// initialization sets every block of a level to the background code, or to
// air where the level's bottom lies above the topography grid T200; which
// comparison counts as "above" is the program's (see AirRule).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "store/project.hpp"

namespace rockmodel {

// The code a background answer stands for: 0 becomes 9999, or 99 for the
// fault-zone grid.
constexpr float background_code(float answer, bool fault_zone) {
    return answer == 0.0f ? (fault_zone ? 99.0f : 9999.0f) : answer;
}

// The labelled file a rock-model program writes: the rock model R200 for
// label 0, else that label of grade-model file `model`.
struct ModelFile {
    int kind = 3, sub = 2, label = 0;
    static ModelFile rock(int label, int model) { return label == 0 ? ModelFile{} : ModelFile{5, model, label}; }
    static ModelFile fault_zone() { return ModelFile{16, 2, 0}; }
    std::string name() const;  // DBNAME of the file
};

// Reads the topography grid T200 whole (ncol x nrow values, row 1 first)
// from the file open on `unit`. A record that cannot be read stops the run.
std::vector<float> read_topography(int unit, int ncol, int nrow);
// Stops the run with "ERROR: Topography grid contains unestimated values"
// when any value is the missing value.
void check_topography(std::span<const float> topo);

// When a block is air: its level's bottom at or above the topography
// (PLLITH, PANLTH), or strictly above it (NRLITH).
enum class AirRule { BottomAtOrAbove, BottomAbove };

// Sets the values of one level (ncol x nrow, row 1 first): air where the
// level's bottom (level - 1) x lev_size lies above the topography by
// `rule`, else `code`.
void initialize_level(std::span<float> level_values, std::span<const float> topo, int ncol, int nrow, int level,
                      float lev_size, float code, AirRule rule);

// Initializes every level of the model open on `unit`, from level 1 up:
// before each level the abort check (an abort ends the run), then the level
// is read, set by initialize_level and written back.
void initialize_model(int unit, std::span<const float> topo, const store::Project& p, float code, AirRule rule);

// Rows first..last of one level of a model, read from and written back to
// its file.
class WindowRows {
public:
    // Reads rows first..last (1-based) of `level` from the file open on
    // `unit` (ncol values a row, nrow rows a level). A record that cannot
    // be read stops the run.
    void read(int unit, int ncol, int nrow, int level, int first, int last);
    // Rows first..last of `ncol` values each, all `value`, held without a
    // file (fills tested or timed in memory).
    void hold(int ncol, int first, int last, float value);
    // Writes the rows back to their records. A failing write throws
    // fortio::FileError.
    void write() const;
    // Row r (first..last): ncol values, column 1 first.
    std::span<float> row(int r) {
        return {values_.data() + static_cast<std::size_t>(r - first_) * static_cast<std::size_t>(ncol_),
                static_cast<std::size_t>(ncol_)};
    }
    // Every row read, first row first.
    std::span<float> values() { return values_; }
    int first() const { return first_; }
    int last() const { return last_; }

private:
    int unit_ = 0, ncol_ = 0, nrow_ = 0, level_ = 0, first_ = 1, last_ = 0;
    std::vector<float> values_;
};

}  // namespace rockmodel
