// The limits of CALCST's run: the tests that decide whether a run record
// is changed, with the set-up of the files they read. The run calls each
// test at its place, in the order its kind of data keeps:
//
//   surfaces:          window, polygon
//   grade/rock models: window, polygon, surfaces, rock_type, pit_shell,
//                      category
//   drill holes:       category, rock_type (from the record, before the
//                      desurvey), then window, polygon, surfaces, pit_shell
//                      (at the interval's mid point)
//
// The first test that fails leaves the record as stored and out of the
// statistics. Every test is only called when any() is true; a test whose
// limit is off (or not made for the kind) lets every record in.
//
// Files: the polygon on channel 32 (read once), the rock source on 33, the
// upper and lower limiting surfaces on 34 and 35, the category source on
// 36; a source that is the file of an input or of the output is read
// through that file's channel instead. The rock, category and surface
// values come through the run's row cache (slots 9 to 12), so a row is read
// only when the row asked for changes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/answers.hpp"
#include "geom/polygon.hpp"
#include "programs/calcst/calcst_dataset.hpp"
#include "store/project.hpp"

namespace calcst {

// Where one run record lies.
struct RecordPlace {
    int column = 0, row = 0, level = 0;
    // Model coordinates: of the cell or block centre, or of the interval's
    // mid point.
    double x = 0, y = 0, z = 0;
    // Running cell number of a grid or model record (record (cell - 1) /
    // NCOL + 1 of its files); 0 for drill holes.
    std::int64_t cell = 0;
};

// The files of a pass that a limit's source may be read through: input i's
// label, model type and channel (entry i - 1), and the output's: 29 for a
// file of its own, an input's channel when it is that input's file, 0 for
// drill holes. The channels are fixed before the files are opened.
struct PassFiles {
    int nvars = 0;
    std::array<int, 8> label{}, icode{}, channel{};
    int outlab = 0, outicode = 0, out_channel = 0;
    int grade_type = 5;  // 5, or 15 in a seam project
    int seam = 0;        // seam code of the pass (seam projects)
};

// One drill-hole record as the tests that need no position see it.
struct RecordValues {
    float rock = 0;
    std::span<const float> labels;  // label 1 first
};

// The nearest whole number of a rock or category value, halves away from
// zero; none for a value beyond the 4-byte integers (or not a number),
// which matches no code.
std::optional<std::int32_t> whole_code(float value);

// The plan mask of a polygon over a grid of ncol x nrow cells: entry
// (row - 1) * ncol + column - 1 is 1 when INPOLY holds at the cell centre
// ((column - 0.5) x col_size, (row - 0.5) x row_size), else 0; one crossing
// list per row instead of one test per cell.
std::vector<std::uint8_t> plan_mask(const geom::Polygon& polygon, int ncol, int nrow, float col_size,
                                    float row_size);

class RunLimits {
public:
    static constexpr int kPolygonChannel = 32;
    static constexpr int kRockChannel = 33;
    static constexpr int kUpperChannel = 34;
    static constexpr int kLowerChannel = 35;
    static constexpr int kCategoryChannel = 36;

    // `cache` is the run's row cache (slots 9 to 12 for the rock and
    // category sources and the limiting surfaces).
    RunLimits(const store::Project& p, const frame::AnswerRecord& answers, DataKind kind, bool interactive,
              RowCache& cache);

    // At the start of the run, before the page head: the polygon file.
    // False ends the run (error end, no page head).
    bool read_polygon();
    // The polygon file's title line for the listing.
    std::string_view polygon_title() const { return polygon_title_; }

    // Before the passes: the limiting surfaces and the rock source. A
    // missing file stops the run.
    void open_sources(const PassFiles& files);
    // The seam codes of the passes of a seam project's grade run; none
    // chosen stops the run.
    std::vector<int> seam_passes() const;
    // With the grade files of each pass: the category source, opened once
    // for the whole run.
    void open_pass(const PassFiles& files);

    // True when some test is on; when false no test is called.
    bool any() const { return any_; }

    // Each test true when the record is inside.
    bool window(const RecordPlace& r) const {
        if (!window_on_) return true;
        if (r.row < ir1_ || r.row > ir2_ || r.column < ic1_ || r.column > ic2_) return false;
        return !levels_ || (r.level >= il1_ && r.level <= il2_);
    }
    bool polygon(const RecordPlace& r) const {
        if (!polygon_on_) return true;
        if (mask_.empty()) return polygon_point(r);
        return mask_[static_cast<std::size_t>(r.row - 1) * static_cast<std::size_t>(p_.NCOL) +
                     static_cast<std::size_t>(r.column - 1)] != 0;
    }
    bool surfaces(const RecordPlace& r) { return !surfaces_on_ || between_surfaces(r); }
    bool rock_type(const RecordPlace& r) { return !rock_on_ || rock_listed(r); }
    bool pit_shell(const RecordPlace& r) { return !pit_on_ || in_pit(r); }
    bool category(const RecordPlace& r) { return !category_on_ || category_listed(r); }
    // Drill holes, before the desurvey.
    bool category(const RecordValues& r) const;
    bool rock_type(const RecordValues& r);

private:
    bool polygon_point(const RecordPlace& r) const;
    bool between_surfaces(const RecordPlace& r);
    bool rock_listed(const RecordPlace& r);
    bool in_pit(const RecordPlace& r);
    bool category_listed(const RecordPlace& r);
    int source_channel(const PassFiles& files, int label, int model, int own);
    bool listed_rock(float value);
    bool listed_category(float value) const;
    static float value_of(const RecordValues& r, int label);

    const store::Project& p_;
    const frame::AnswerRecord& a_;
    DataKind kind_;
    bool interactive_;
    RowCache& cache_;
    bool any_ = false;

    bool window_on_ = false, levels_ = false;
    int ir1_ = 0, ir2_ = 0, ic1_ = 0, ic2_ = 0, il1_ = 0, il2_ = 0;
    bool polygon_on_ = false;
    std::vector<std::uint8_t> mask_;  // grids and models: the plan mask
    std::string polygon_title_;
    bool surfaces_setup_ = false, surfaces_on_ = false;
    bool rock_on_ = false, pit_on_ = false, category_on_ = false;
    int alt_label_ = 0, alt_model_ = 0, cat_label_ = 0, cat_model_ = 0;
    RockList rocks_;
    std::int64_t rejected_ = 0, accepted_ = 0;
    std::vector<std::int32_t> categories_;  // SUBROCK(i) with USESUB(i) = 1
    int rock_channel_ = 0, category_channel_ = 0;
};

}  // namespace calcst
