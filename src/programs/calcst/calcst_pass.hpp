// CALCST's run after its answers are read: the listing, the formula
// set-up, then the test mode or the passes over the data set, record by
// record, with the statistics of the run.
//
//   FormulaRun run(project, answers, interactive);
//   if (!run.read_polygon()) ...;   // error end before the page head
//   RPTHEAD(...);
//   run.run();                       // error ends stop the run
//
// A record whose formulas fail leaves its row (or interval record)
// unwritten and stops the run; what was written before stays.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formula/binding.hpp"
#include "frame/answers.hpp"
#include "programs/calcst/calcst_dataset.hpp"
#include "programs/calcst/calcst_limits.hpp"
#include "programs/calcst/calcst_report.hpp"
#include "store/project.hpp"

namespace calcst {

// Raised when no formula parser can be made: the run ends with the
// component's line, the flag file and no error end line.
struct ComponentMissing {};

class FormulaRun {
public:
    FormulaRun(const store::Project& p, const frame::AnswerRecord& answers, bool interactive);
    ~FormulaRun();
    FormulaRun(const FormulaRun&) = delete;
    FormulaRun& operator=(const FormulaRun&) = delete;

    // The polygon limit's file, read before the page head; false ends the
    // run.
    bool read_polygon() { return limits_.read_polygon(); }
    // Kind line, listing, formula set-up, then the test mode or the passes
    // and the successful end. An error end raises the program stop.
    void run();

    const RunStatistics& statistics() const { return stats_; }
    // The row cache the inputs and the limits' sources were read through.
    const RowCache& cache() const { return cache_; }

private:
    struct OwnFile {
        int type = 0, sub = 0, label = 0, extra = 0;
    };

    void set_up_formulas();
    void test_mode();
    void passes();
    void grid_pass(int seam);
    void drill_pass();
    PassFiles pass_files(int seam) const;
    void open_surface_files(const PassFiles& files);
    void open_model_files(const PassFiles& files);
    void open_output(const OwnFile& f, int levels, bool say_initializing);
    OwnFile surface_file(int label, int icode, const char* what) const;
    void check_drill_labels(int nlab) const;
    void close_pass(const PassFiles& files);
    void progress(std::int64_t u);
    float evaluate();

    const store::Project& p_;
    const frame::AnswerRecord& a_;
    DataKind kind_;
    bool interactive_;
    int nvars_, nint_;
    std::array<int, 8> lab_{}, icode_{};
    int outlab_, outicode_;
    SurfaceTitles titles_;
    RunReport report_;
    RowCache cache_;
    RunLimits limits_;
    std::unique_ptr<formula::Binding> binding_;
    std::vector<int> made_;             // slots with a parser, in creation order
    std::vector<int> position_codes_;   // USEPOS codes chosen, increasing
    bool world_positions_ = false;      // codes 1 to 3 chosen
    std::array<double, formula::kMaxPositions> P_{};
    std::array<float, formula::kMaxInputs + 1> V_{};
    RunStatistics stats_;
    std::int64_t run_records_ = 0, progress_step_ = 1;
    std::int64_t empty_holes_ = 0;
};

}  // namespace calcst
