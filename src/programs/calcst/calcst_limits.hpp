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
// statistics. Every test is only called when any() is true. This form of
// the limits lets every record in.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/answers.hpp"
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

class RunLimits {
public:
    // `cache` is the run's row cache (slots 9 and 10 for the rock and the
    // category source).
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
    // The seam codes of the passes of a seam project's grade run.
    std::vector<int> seam_passes() const;
    // With the grade files of each pass: the category source.
    void open_pass(const PassFiles& files);

    // True when some test is on; when false no test is called.
    bool any() const { return any_; }

    // Each test true when the record is inside.
    bool window(const RecordPlace&) { return true; }
    bool polygon(const RecordPlace&) { return true; }
    bool surfaces(const RecordPlace&) { return true; }
    bool rock_type(const RecordPlace&) { return true; }
    bool pit_shell(const RecordPlace&) { return true; }
    bool category(const RecordPlace&) { return true; }
    // Drill holes, before the desurvey.
    bool category(const RecordValues&) { return true; }
    bool rock_type(const RecordValues&) { return true; }

private:
    const store::Project& p_;
    const frame::AnswerRecord& a_;
    DataKind kind_;
    bool interactive_;
    RowCache& cache_;
    bool any_ = false;
    std::string polygon_title_;
};

}  // namespace calcst
