// SHLTON: reserves between a start surface and an end surface, level by
// level, into the ton file and the reserve statements.
//
// A pass is: the input stage CRINPUTS (answers, pit-design record, project,
// log, model files, level records, polygon window), the level range where
// the two surfaces differ, CRRESERV for each of its levels, the run record
// SHELRES.TMP, the ton file (TONOUT), the completion line of the log, the
// end of the pass and the statements (RESRPT).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/answers.hpp"
#include "reserves/pit_design.hpp"
#include "reserves/tons.hpp"

namespace shlton {

// Channels of a pass.
constexpr int kAnswerChannel = 1;
constexpr int kLogChannel = 18;
constexpr int kPitDesignChannel = 20;
constexpr int kEndSurfaceChannel = 21;
constexpr int kRockChannel = 22;
constexpr int kStartSurfaceChannel = 23;
constexpr int kDensityChannel = 37;
constexpr int kVoidChannel = 38;
constexpr int kCategoryChannel = 39;
constexpr int kSeamElevChannel = 40;
constexpr int kOreIndChannel = 41;
constexpr int kProcessChannel = 42;
constexpr int kMaxGradeFiles = 40;
// Grade file n (1..40) on channel 42 + n; own category of process p on 81 + p.
constexpr int grade_channel(int n) { return 42 + n; }
constexpr int own_category_channel(int p) { return 81 + p; }
inline constexpr const char* kPassLog = "SHLTONLG.PRN";

// The state of one pass, set by the input stage and read by the levels.
struct PassInputs {
    std::optional<frame::AnswerRecord> answers;
    std::optional<reserves::PitDesign> kvr;
    reserves::ReservePass pass;
    std::unique_ptr<reserves::LevelStore> levels;
    std::string title = std::string(64, ' ');  // ITITLE
    int seam_project = 0;
    int seam_count = 0;
    int NCOL = 0, NROW = 0, NLEV = 0;
    float ZROUND = 0;
    // Grade files: label and kind of file n, and the file of item m of p.
    std::vector<std::array<int, 2>> grade_files;
    std::array<std::array<int, reserves::kMaxGradeItems>, reserves::kMaxProcesses> grade_ptr{};
    // Channels the density, void and ore-indicator models are read through.
    int density_channel = 0, void_channel = 0, oreind_channel = 0;
    // Shell mode: the surface files of the start and of the current shell.
    bool shell_mode = false;
    std::string shell_start, shell_end;
    int poly_status = 0;
    std::string poly_title = std::string(64, ' ');
    int row_first = 1, row_last = 1, col_first = 1, col_last = 1;
    // Scratch extracts of a seam project to delete at the end of the pass.
    std::vector<std::string> extracts;
    // Per-block results of a level's first pass for its second (column
    // fastest, NCOL x NROW): tonnage, volume, ore fraction, cut-off class,
    // rock entry and process.
    std::vector<float> blkton, blkvol, blkore;
    std::vector<std::int16_t> logore, rocka, procq;
    // Per seam: thickness sums and cell counts of a level.
    std::array<float, 100> thickness{};
    std::array<std::int32_t, 100> ncells{};
};

// The input stage of a pass; 0 on success, 1 when the pass must end (the
// user has been told).
int CRINPUTS(PassInputs& in, bool interactive);

// The lowest and highest level where the rounded surfaces differ (lo 1 at
// least, hi NLEV at most; lo > hi when none), over the window's rows of the
// open start and end surfaces.
std::pair<int, int> level_range(const PassInputs& in);

// The shell table of NETSHEL's results file root + "_NPV_RESULTS.DAT".
struct ShellTable {
    std::string start;                // start surface file
    std::vector<double> value;        // NPVS
    std::vector<std::string> surface; // NETSHELSURF
};
constexpr int kShellSummaryChannel = 150;
// Reads the results file on `channel`: false after the error box when it
// cannot be opened or its first line read. Shells are read up to the first
// line that does not read.
bool read_shell_table(const std::string& root, int channel, ShellTable& table);
// The summary line of a pass: the last line of root + ".CSV", the shell
// value (F20.3 in 64 characters) and the shell's surface file, joined by
// commas. nullopt after the error box when root + ".CSV" cannot be opened.
std::optional<std::string> shell_summary_line(const std::string& root, double value, const std::string& surface);

// The rock-list entry of a rock code (0 stays 0); 0 with `error` 1 after
// the error box when no entry has the code.
int CRTEST(const reserves::ReservePass& pass, int code, int& error);

// The reserves of one level between the surfaces, added to its level
// record; 0, or 1 after the error box when the pass must end.
int CRRESERV(PassInputs& in, int level);

// The program: the run frame around the passes.
int SHLTON(int argc, char** argv);

}  // namespace shlton
