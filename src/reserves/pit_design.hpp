// The pit-design parameter record KVR.ANS: densities by rock, the rock list,
// the grade items and cut-off grades of up to five processes, and the models
// that give density, void, ore fraction, process and category block by
// block. The file is written outside the suite (8416-byte records, current
// set named by the first word of record 1); the reserve pass, the reserve
// statements and the phase programs read it through this one table.
//
// Process 1 is described by scalar fields (NMINS, IGRD, NCUTS, CUTOFF, ...),
// processes 2..5 by arrays whose first subscript is the process less one
// (IGRD_PROC(p - 1, m)); PitDesign hides the difference: nmins(p),
// cutoff(p, j), grade_label(p, m) and the like take p = 1..5.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "frame/answers.hpp"

namespace reserves {

constexpr std::size_t kPitDesignRecordLength = 8416;
inline constexpr const char* kPitDesignFile = "KVR.ANS";

constexpr int kMaxProcesses = 5;
constexpr int kMaxGradeItems = 8;
constexpr int kMaxCutoffs = 20;
constexpr int kMaxRocks = 500;

// Field names of the record (base names for frame::AnswerRecord access); no
// field has a batch name. Logicals (ITHOU, NODETAIL, NODETFILE) are tested
// on their lowest bit.
//   TITLE       the set's title            NMINS, IGRD, IDP, NDEC   process 1 items
//   IBASE       grade item of the cut-off grades in the statements
//   NCUTS, CUTOFF, IORECUT, ILOWCUT         process 1 cut-offs, ore and low-grade index
//   ITHOU       tonnages and volumes in thousands
//   DENS        per rock-list entry: density (metric) or tonnage factor (ft3/ton)
//   NODETAIL    no detailed statement      NRCKS, IRPT              the rock list
//   SLPRCK      overall slope angle (degrees): SLPRCK(0) the default, SLPRCK(r) rock-list entry r
//   POLYTITLE   polygon title              NODETFILE                ore-marker classification
//   VARDENS     density model in use       IVOID                    void model in use
//   DENSLABEL, DENSKIND, VOIDLABEL, VOIDKIND                        their models
//   IVOLMODE    volume columns: 0 none, 1 volumes, 2 block counts
//   IOREIND, OREINDLABEL, OREINDKIND        ore-indicator model
//   PROCLABEL, PROCMODEL (sub-type), IPROCS (1: processes in use), NUMPROC, PROCNAME
//   USESEPCAT, SEPCATMODEL, SEPCATLABEL     own category model of processes 2..5
//   IGRD_PROC, IDP_PROC, NDEC_PROC, CUTOFF_PROC, NMINS_PROC, NCUTS_PROC,
//   IORECUT_PROC, ILOWCUT_PROC              processes 2..5
// Fields named RESnnnn are not used by the suite and are carried unchanged.
const frame::AnswerTable& pit_design_answers();

// Model-file sub-type of a model kind code (grade items, density, void and
// ore-indicator models): 0 -> 3, 1 -> 1, 2 -> 5, 3 -> 6; 0 for any other.
int MDX(int kind);

// The shape of the reserve tables: processes, grade items and cut-offs (the
// largest over the processes in use), the volume item, the rock list.
struct ReserveCounts {
    int NUMPROC = 1;
    int NMINSMAX = 0;
    int NCUTSMAX = 0;
    int VARDENS = 0;
    int NRCKS = 0;

    int items() const { return NMINSMAX + VARDENS + 1; }  // tonnage, grade products, [volume]
    int classes() const { return NCUTSMAX + 1; }          // cut-off classes and all material
    // Values of one rock's tonnage block and of one level (all rocks).
    std::size_t block_values() const {
        return static_cast<std::size_t>(NUMPROC) * static_cast<std::size_t>(items()) *
               static_cast<std::size_t>(classes());
    }
    std::size_t level_values() const { return block_values() * static_cast<std::size_t>(NRCKS); }
    // Position of (process p, item i, class c, rock r), all 1-based: process
    // fastest, then item, class and rock.
    std::size_t index(int p, int i, int c, int r) const {
        return static_cast<std::size_t>((p - 1) + NUMPROC * ((i - 1) + items() * ((c - 1) + classes() * (r - 1))));
    }
    bool operator==(const ReserveCounts&) const = default;
};

// Typed view of a pit-design record; process numbers 1..5.
class PitDesign {
public:
    explicit PitDesign(frame::AnswerRecord rec);

    const frame::AnswerRecord& record() const { return rec_; }

    // Processes in use: NUMPROC, or 1 when the process flag IPROCS is 0.
    int processes() const;
    bool processes_used() const { return rec_.get_int("IPROCS") != 0; }
    int nmins(int p) const;
    int ncuts(int p) const;
    float cutoff(int p, int j) const;
    int grade_label(int p, int m) const;
    int grade_kind(int p, int m) const;
    int decimals(int p, int m) const;
    int ore_cut(int p) const;
    int low_cut(int p) const;
    std::string process_name(int p) const;
    bool own_category(int p) const;  // p = 2..5
    int category_model(int p) const;
    int category_label(int p) const;

    int NRCKS() const { return rec_.get_int("NRCKS"); }
    int rock_code(int r) const { return rec_.get_int("IRPT", r); }
    float density(int r) const { return rec_.get_real("DENS", r); }
    int VARDENS() const { return rec_.get_int("VARDENS"); }
    bool ITHOU() const { return rec_.get_bool("ITHOU"); }
    bool NODETAIL() const { return rec_.get_bool("NODETAIL"); }
    bool NODETFILE() const { return rec_.get_bool("NODETFILE"); }
    int IVOLMODE() const { return rec_.get_int("IVOLMODE"); }
    int IBASE() const { return rec_.get_int("IBASE"); }

    // NUMPROC (processes()), NMINSMAX and NCUTSMAX over the processes in
    // use, VARDENS and NRCKS: the shape of the level records and ton file.
    ReserveCounts counts() const;

private:
    frame::AnswerRecord rec_;
};

// Reads the current set of KVR.ANS on `channel` (old, direct access) and
// closes the channel. nullopt when the file cannot be opened, which each
// caller reports in its own words; a record pointer that names no record is
// a fortio::FileError.
std::optional<PitDesign> read_pit_design(int channel);

}  // namespace reserves
