// CALCST's report CALCST.PRN after the page head: the kind of data, the
// limits in force, the inputs and formulas, the set-up failures, the test
// blocks, the statistics and the error end. The run and the limits write
// every line through this one writer, in the order the report keeps:
//
//   RunReport report(project, answers);       // descriptions from MODLABEL
//   report.kind_line();
//   report.listing({polygon_title, surfaces});
//   ... report.input_parse_error(i) / report.test_set(t, values, result)
//   report.successful_end(stats);             // or write_error_end()
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "frame/answers.hpp"
#include "programs/calcst/calcst_dataset.hpp"
#include "programs/calcst/console.hpp"
#include "store/project.hpp"

namespace calcst {

// Figures of one value of the run: inputs and the output.
struct Tally {
    std::int64_t missing = 0;
    std::int64_t valid = 0;
    float min = 1.0e11f;
    float max = -1.0e11f;
    double sum = 0;

    // -999.99 counts as missing, every other value as valid.
    void count(float v) {
        if (v == store::kMissing) {
            ++missing;
            return;
        }
        ++valid;
        min = std::min(min, v);
        max = std::max(max, v);
        sum += v;
    }
};

// The statistics of a run, over every pass.
struct RunStatistics {
    static constexpr int kOutput = 0;  // slot 0; inputs 1 to 8
    std::array<Tally, 9> slot{};
    // Formula values that were not finite and were stored as missing.
    std::int64_t nonfinite = 0;

    Tally& output() { return slot[kOutput]; }
    Tally& input(int i) { return slot[static_cast<std::size_t>(i)]; }
};

// What the limit listing shows beside the answers.
struct ListingSources {
    std::string_view polygon_title;  // the polygon file's title line
    const SurfaceTitles& surfaces;   // pits 0 to 99
};

class RunReport {
public:
    // The report on `channel` of a run of the project with these answers;
    // the descriptions of the NUMVARS inputs and of the output come from
    // MODLABEL (project type, label, model type, "Rock  "), whose messages
    // (an unknown project type) go to the report as it is made. The writer
    // keeps references to the project and the answers.
    RunReport(const store::Project& p, const frame::AnswerRecord& answers, int channel = kReportChannel);

    DataKind kind() const { return kind_; }
    int inputs() const { return nvars_; }
    // 30 characters each; input i from 1.
    const std::string& input_description(int i) const { return desc_[static_cast<std::size_t>(i)]; }
    const std::string& output_description() const { return desc_[0]; }

    // "Manipulate ... Values".
    void kind_line() const;
    // The limits in force, the inputs, intermediates, final formula and the
    // OUTMISS line.
    void listing(const ListingSources& sources) const;

    // Formula set-up failures; the parse error text itself comes from the
    // formula binding after these lines.
    void component_missing() const;
    void input_parse_error(int i) const;
    void intermediate_parse_error(int j) const;

    // Test mode: the heading once, then each of the three sets with the
    // NUMVARS input values and the result.
    void test_mode_head() const;
    void test_set(int t, std::span<const float> inputs, float result) const;
    // The same in two steps, so that the lines of a failing evaluation come
    // between the inputs and the result.
    void test_inputs(int t, std::span<const float> inputs) const;
    void test_result(float result) const;

    // The end line of a completed run and the statistics table; the count
    // of non-finite formula values after it, when there were any.
    void successful_end(const RunStatistics& stats) const;

private:
    void line(std::string_view s) const;
    void model_window() const;
    void rock_types() const;
    void category() const;
    void inputs_and_formulas() const;

    const store::Project& p_;
    const frame::AnswerRecord& a_;
    int channel_;
    DataKind kind_;
    int nvars_;
    std::array<std::string, 9> desc_;  // 0 the output, 1 to 8 the inputs
};

// " *** ERRORS *** Program did not complete" on the report (stderr when
// none is open).
void write_error_end();

}  // namespace calcst
