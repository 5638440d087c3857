// The project record: the contents of PROJINFO.DAT, one per process.
//
// PROJLOAD fills the record from PROJINFO.DAT in the working folder (the
// project folder), converting an old binary PROJINFO or writing the default
// project first when the file is absent; PROJGET hands the record out in the
// fixed order every program uses; PROJWRITE writes it back; PROJCONV stores
// the label state after a presort. Library code that needs one value reads
// project() directly after a PROJLOAD.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace store {

constexpr int kMaxLabels = 100;
constexpr int kMaxCols = 2048;

// 100 label names (6 characters) or texts (64 characters); index 0 = label 1.
using LabelTable = std::array<std::string, kMaxLabels>;
// The six-character name of label `label` (1-based) of a table; blanks for
// a number outside it.
std::string label_name(const LabelTable& names, int label);
// Six integers per label number; [label-1][entry-1]. Entry 6 records the data
// of the last block presort of that label (1 composites, 0 samples).
using IntypeTable = std::array<std::array<std::int32_t, 6>, kMaxLabels>;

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
    LabelTable LABSNAM;  // 6 characters each (index 0 = label 1)
    std::int32_t sample_holes = 0, sample_assays = 0, composite_assays = 0;
    std::int32_t ITYPE = 0;
    std::int32_t cur_sample_label = 1, cur_composite_label = 1, cur_grade_label = 1;
    std::int32_t n_composite_labels = 1;
    LabelTable LABCNAM;
    std::int32_t composite_holes = 0;
    std::int32_t n_grade_labels = 1;
    LabelTable LABGNAM;
    IntypeTable INTYPE;  // default -1
    LabelTable sample_texts;  // 64 characters each
    LabelTable composite_texts;
    LabelTable grade_texts;

    // The default project: one block of 20 x 20 x 10 "FEET", one label of
    // each kind with blank names, INTYPE all -1, blank texts.
    Project();
};

// The process-wide project record filled by PROJLOAD.
Project& project();

// File names in the project folder.
inline constexpr const char* kProjectFile = "PROJINFO.DAT";
inline constexpr const char* kOldProjectFile = "PROJINFO";
inline constexpr const char* kV40ProjectFile = "PROJINFO.V40";
// Channel of every open of the project files.
inline constexpr int kProjectChannel = 15;

// Fills project() from PROJINFO.DAT (converting PROJINFO or writing the
// default project first when it is absent, the latter said in an
// information box). A file that cannot be read
// fully, or whose counts are out of range, shows "Unexpected error reading
// project information file" and ends the run (stop_run).
void PROJLOAD();

// PROJLOAD, then the record in the order of the project interface.
void PROJGET(std::string& title, double& origin_east, double& origin_north, double& origin_elev,
             float& rotation, std::int32_t& NCOL, std::int32_t& NROW, std::int32_t& NLEV,
             float& col_size, float& row_size, float& lev_size, std::string& unit,
             std::int32_t& n_sample_labels, LabelTable& LABSNAM, std::int32_t& sample_holes,
             std::int32_t& sample_assays, std::int32_t& composite_assays, std::int32_t& ITYPE,
             std::int32_t& cur_sample_label, std::int32_t& cur_composite_label,
             std::int32_t& cur_grade_label, std::int32_t& n_composite_labels, LabelTable& LABCNAM,
             std::int32_t& composite_holes, std::int32_t& n_grade_labels, LabelTable& LABGNAM,
             IntypeTable& INTYPE, std::int32_t& seam_mode, std::int32_t& reserved);

// Writes project() to PROJINFO.DAT (through a temporary file renamed over
// it, so a failed write leaves the old file whole). A failure shows an error
// box and ends the run.
void PROJWRITE();

// Stores the caller's label state (arguments 1 to 27 of PROJGET) in the
// project file and writes the version-4 style copy PROJINFO.V40.
void PROJCONV(const std::string& title, double origin_east, double origin_north, double origin_elev,
              float rotation, std::int32_t NCOL, std::int32_t NROW, std::int32_t NLEV, float col_size,
              float row_size, float lev_size, const std::string& unit, std::int32_t n_sample_labels,
              const LabelTable& LABSNAM, std::int32_t sample_holes, std::int32_t sample_assays,
              std::int32_t composite_assays, std::int32_t ITYPE, std::int32_t cur_sample_label,
              std::int32_t cur_composite_label, std::int32_t cur_grade_label,
              std::int32_t n_composite_labels, const LabelTable& LABCNAM, std::int32_t composite_holes,
              std::int32_t n_grade_labels, const LabelTable& LABGNAM, const IntypeTable& INTYPE);
// PROJCONV with arguments 1 to 27 taken from a project record.
void PROJCONV(const Project& p);

// The PROJINFO.DAT codec, also for a project file of another folder.
// read_project_file fills `p` field by field in file order and throws
// ProjectReadError on a missing line, a field that does not convert or a
// count out of range (fields read before the failure are kept); the current
// labels are not clamped here. The file is open on `channel` while it is read.
struct ProjectReadError {
    std::string what;
};
void read_project_file(const std::string& path, Project& p, int channel = kProjectChannel);
// Lines of the file (without line ends), 712 of them, the last one empty.
std::vector<std::string> project_lines(const Project& p);

}  // namespace store
