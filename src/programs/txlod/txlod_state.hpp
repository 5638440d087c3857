// The state of one TXLOD run, shared by its three stages: the start
// (answers, report head, model files), the reading of the data lines and
// the consolidation with the closing report.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "fortio/format.hpp"
#include "frame/run.hpp"
#include "programs/txlod/txlod_answers.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace txlod {

inline constexpr const char* kReport = "TXLOD.PRN";
inline constexpr const char* kWorkFile = "TXLOD_TEMP_WORK_FILE.DAT";
inline constexpr const char* kIndexFile = "TXLOD_TEMP_OUTPUT_FILE.TXT";
inline constexpr const char* kSortedFile = "TXLOD_TEMP_SORTED_FILE.TXT";

inline constexpr int kAnswerChannel = 2;
inline constexpr int kInputChannel = 3;
inline constexpr int kReportChannel = 5;
inline constexpr int kFirstModelChannel = 51;
inline constexpr int kMaxNames = 100;  // column names of the header line

// The unset value of a field: -999.99 as a 4-byte real, widened.
inline constexpr double kUnset = static_cast<double>(store::kMissing);
// A missing rock code as stored.
inline constexpr float kRockMissing = 9999.0f;

// Entry codes below 0.
enum Code : std::int32_t { Level = -1, Row = -2, Column = -3, ZExtent = -4, YExtent = -5, XExtent = -6 };

// Statistics of one entry's input values.
struct EntryStats {
    double min = 1e9, max = -1e9, sum = 0;
    std::int64_t count = 0, missing = 0;
};

class Txlod {
public:
    explicit Txlod(frame::Run& run) : run_(run) {}

    // Part one: start, answers and their checks, report head, input file,
    // column names, settings lines, output model files and volume model.
    void start();
    // Part two: the data lines.
    void read();
    // Part three: sort and consolidation (sub-blocked input), then the
    // closing report.
    void finish();

private:
    // --- start ---
    void check_answers();
    void open_report();
    void open_input();
    void column_names();
    void settings_lines();
    void model_files();
    void fill(int channel, float value, int entry, bool progress);

    // --- reading ---
    // Fixed-format input: every data line read once before any model file
    // is touched, so that a line that does not fit ends the run there.
    void check_lines();
    // The input file again from its first data line.
    void restart_input();
    // A line that cannot be read: the report, the box and the log name it,
    // and the run ends not completed.
    [[noreturn]] void read_error(int status, std::int64_t line, bool models_untouched);
    int read_line(std::string& line);
    void locate();
    void extents();
    void statistics();
    void orient();
    void outside();
    void store_direct();
    void store_work();
    void flush_rows();
    void read_rows(std::int64_t rec);
    void progress();

    // --- consolidation and report ---
    void sort_index();
    void consolidate();
    void pass(int entry, int k);
    void report();

    void out(std::string_view line);
    int entries() const { return A_.NMODELS + 3; }
    static std::size_t at(int i) { return static_cast<std::size_t>(i - 1); }
    // The field that feeds entry i: 1..kMaxColumns, or 0 (a field no line
    // gives, always unset).
    int field_of(int i) const {
        const std::int32_t f = A_.COLINDEX[at(i)];
        return f >= 1 && f <= kMaxColumns ? f : 0;
    }

    frame::Run& run_;
    store::Project P_;
    Answers A_;
    int NCOLIN = 1;
    std::array<std::string, kMaxNames> COLUMNINNAME;
    PerEntry<std::string> LABOUT, FILEOUT;
    PerEntry<std::int32_t> ICOUT{};
    PerEntry<EntryStats> stats_{};
    std::vector<int> outputs_;  // output entries (LABEL >= 0) in entry order
    int channel_ = 50;          // the last channel taken
    int volume_channel_ = 0, index_channel_ = 0, work_channel_ = 0;
    int page_ = 1;
    std::string input_path_;

    // Reading stage.
    std::array<double, kMaxColumns + 1> VIN{};  // VIN[f], field f; VIN[0] never set
    std::string line_;
    fortio::Format format_{"(A)"};
    std::vector<fortio::Target> targets_;
    std::array<std::int32_t, 3> ints_{};
    double X = 0, Y = 0, Z = 0;
    std::int64_t col_ = 0, row_ = 0, lev_ = 0;
    float dx_ = 0, dy_ = 0, dz_ = 0, w_ = 0, v_ = 0;
    std::int64_t lines_read_ = 0, input_errors_ = 0, bench_ = 0, work_records_ = 0;
    std::int64_t step_ = 1;
    int NV = 1;
    std::vector<float> GRIDOUT;  // kRowWidth per output entry
    std::int64_t held_ = 0;      // record held in GRIDOUT, 0 none
    std::vector<std::byte> rowbytes_;  // one model record
    std::vector<float> VWORK;
    std::string index_line_;

    // Consolidation.
    std::span<const std::byte> work_;                      // the work file, mapped
    std::vector<std::pair<std::int32_t, float>> codes_;  // code, volume gathered
};

}  // namespace txlod
