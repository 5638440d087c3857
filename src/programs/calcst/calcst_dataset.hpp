// CALCST's access to its data set: the kind of data the project type
// chooses, the row cache through which inputs, rock and category sources
// are read cell by cell, the thickness catalogue THIKNESS.DAT, the surface
// titles of the pit list, the rock-type test, and CALCST's forms of the
// shared model-file and drill-hole services. Every message of these goes to
// the report (the console backend turns boxes into report lines).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/record_layout.hpp"
#include "frame/answers.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace calcst {

// ---- the data set of the project type ----------------------------------

enum class DataKind { Samples, Composites, Surfaces, Models };

// 1 samples, 4 composites, 2 surfaces; every other type grade and rock models.
DataKind kind_of(int project_type);
// The report's line for the kind: "Manipulate Sample Values", ...
std::string_view kind_text(DataKind kind);
// The label names of the kind: sample, composite or grade labels.
const store::LabelTable& label_names(const store::Project& p, DataKind kind);

// ---- row cache ----------------------------------------------------------

// Cells of model and grid files read as one sequence of records of NCOL
// values: running cell u lies in record (u - 1) / NCOL + 1. Thirteen slots
// of one row each: 1 to 8 the inputs, 9 the rock source, 10 the category
// source, 11 and 12 the upper and lower limiting surfaces, 13 free. A slot
// serves one file at a time, the caller naming its channel on every call.
class RowCache {
public:
    static constexpr int kSlots = 13;
    static constexpr int kRockSlot = 9;
    static constexpr int kCategorySlot = 10;
    static constexpr int kUpperSlot = 11;
    static constexpr int kLowerSlot = 12;

    // Rows of `ncol` values (at least 1).
    explicit RowCache(int ncol);

    int ncol() const { return ncol_; }

    // The value of running cell `cell` through `slot` (1 to 13) from the
    // file open on `channel`; the record is read only when the slot holds
    // another. A cell below 0 clears every slot and sets nothing. A record
    // that cannot be read writes "Error in ReadGrid Channel ccRecord rrrrrrrr"
    // to the report and stops the run (the value is not set).
    void ReadGrid(int slot, float& value, std::int64_t cell, int channel) {
        if (cell < 1) {
            cell_below_one(cell);
            return;
        }
        Slot& s = slot_at(slot);
        const std::int64_t rec = (cell - 1) / ncol_ + 1;
        if (s.record != rec) load(s, rec, channel);
        value = s.row[static_cast<std::size_t>(cell - 1 - (rec - 1) * ncol_)];
    }
    // Every slot holds no record afterwards.
    void clear();
    // Records read through `slot` since the cache was made.
    std::int64_t reads(int slot) const { return slots_.at(static_cast<std::size_t>(slot - 1)).reads; }

private:
    struct Slot {
        std::int64_t record = -1;
        std::int64_t reads = 0;
        std::vector<float> row;
    };
    Slot& slot_at(int slot);
    void cell_below_one(std::int64_t cell);
    void load(Slot& s, std::int64_t rec, int channel);

    int ncol_;
    std::array<Slot, kSlots> slots_;
};

// ---- thickness catalogue -----------------------------------------------

inline constexpr const char* kThicknessFile = "THIKNESS.DAT";

// One record of THIKNESS.DAT: the entry number (the record's own number
// when used, -1 when free) and the surface's title.
struct ThicknessEntry {
    static constexpr std::size_t kSize = 68;
    std::int32_t entry = -1;
    std::string title = std::string(64, ' ');
};

template <class R, class F>
    requires fortio::layout::same_record<R, ThicknessEntry>
void visit_fields(R& e, F&& f) {
    f(0, e.entry);
    f(4, e.title, 64);
}

// THIKNESS.DAT: direct access, records 1 to 99 of 68 bytes, one per label.
struct ThicknessRecord {
    static constexpr std::size_t kLength = 68;
    static constexpr std::int32_t kRecords = 99;
    static void encode(const ThicknessEntry& e, fortio::Bytes rec);
    static ThicknessEntry decode(fortio::CBytes rec);
};

// Writes `title` (64 characters) as entry `entry` (1 to 99) of THIKNESS.DAT
// on `channel`, or for entry 0 marks records 1 to 99 free. A new catalogue
// gets its 99 records free before the entry. A catalogue that cannot be
// opened or created or written, or an entry outside 0 to 99, writes a
// report line and stops the run; an existing catalogue is never replaced.
void THKFILE(std::int32_t entry, std::string_view title, int channel);

// ---- surface titles ------------------------------------------------------

// 70-character titles of pits 0 to 99 for the report: "( nn )" and the
// pit's title, or " No Surface Currently Exists".
using SurfaceTitles = std::array<std::string, 100>;
inline constexpr std::size_t kSurfaceTitleLength = 70;

// Lines 1 to 99 (`lines`[n - 1] for pit n) from the pit list on `channel`;
// a missing pit list is created empty.
void SURFEXIST(int channel, std::span<std::string, 99> lines);
// Entry 0 "(  0 ) Original Topography Surface", entries 1 to 99 from SURFEXIST.
SurfaceTitles surface_titles(int channel);

// ---- rock types -----------------------------------------------------------

// VALIDROCK(1..NROCKS), the count held to the 99 codes the record has (an
// NROCKS of 100 would take the next word of the record as a code).
struct RockList {
    static constexpr std::int32_t kMaxCodes = 99;
    std::array<std::int32_t, kMaxCodes> codes{};
    std::int32_t count = 0;
    std::span<const std::int32_t> used() const { return std::span(codes).first(static_cast<std::size_t>(count)); }
};
RockList rock_list(const frame::AnswerRecord& answers);

// True when rock code `code` is to be left out: with `flag` 0 nothing is
// (position 0); else a code not among the first `count` of `codes` (at most
// codes.size()) is, a found one giving its 1-based position. Counts the
// accepted and rejected codes.
bool ROCKCHK(std::int32_t code, std::int32_t flag, std::int32_t count, std::int64_t& rejected,
             std::int64_t& accepted, std::span<const std::int32_t> codes, std::int32_t& position);

// ---- shared services in CALCST's form -------------------------------------

// Opens a model or grid file (DBOPEN): old when it exists, new otherwise.
inline fortio::DirectFile& MODOPEN(int channel, int itype, int isub, int label, int extra, int recl) {
    return store::DBOPEN(channel, itype, isub, label, extra, recl);
}
// Opens an existing output file, or creates it with `nlev` levels of NROW
// rows of `fill` (SORTWRT: an existing file of another size is refused).
inline fortio::DirectFile& MODMAKE(int channel, int itype, int isub, int label, int extra, int ncol, int nrow,
                                   int nlev, float fill = store::kMissing) {
    return store::SORTWRT(channel, itype, isub, label, extra, ncol, nrow, nlev, fill);
}

// The point at `depth` along hole `h`, following its survey stations
// (READSURV); a hole without stations lies on the straight line of its
// collar direction. st.survey is prepared for the hole by Readhead (or
// store::HoleWalk::next_hole).
inline store::HolePoint SURV1(store::DhReadState& st, const store::HoleHeader& h, float depth) {
    return store::READSURV(st, h.east, h.north, h.elev, h.azimuth, h.dip, depth);
}

// The from, mid and to points of an interval; the mid point at (from + to) / 2.
struct IntervalPoints {
    store::HolePoint from, mid, to;
};
IntervalPoints interval_points(store::DhReadState& st, const store::HoleHeader& h, float from, float to);

}  // namespace calcst
