// The pit list CONEPITS.DAT: up to 99 numbered pit surfaces with their
// titles, time stamps and totals. Pit n (1..99) is the surface grid T2nn;
// pit 0 is the original topography T200 and has no entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fortio/codec.hpp"
#include "fortio/record_layout.hpp"

namespace store {

inline constexpr const char* kPitListFile = "CONEPITS.DAT";
inline constexpr const char* kOriginalTopography = "Original Topography";

// One pit list entry, fields in record order.
struct PitEntry {
    static constexpr std::size_t kSize = 114;  // the fields; the record is 320 bytes
    std::int32_t start = -1;                    // starting pit (status); -1 = empty slot
    std::string stamp = std::string(16, ' ');   // date and time, " 8-JUL-12  3:07P"
    float rounding = 0;                         // rounding unit of the elevations
    float min_profit = 0;                       // minimum profit per ore block mined
    std::string text = std::string(6, ' ');     // short text of the writing program
    std::string title = std::string(64, ' ');   // pit title
    float total_blocks = 0;
    float ore_blocks = 0;
    float avg_profit = 0;                       // per ore block
    float strip_ratio = 0;                      // 99.9 without ore
};

// The fields of an entry with their offsets in its record.
template <class R, class F>
    requires fortio::layout::same_record<R, PitEntry>
void visit_fields(R& e, F&& f) {
    f(0, e.start);
    f(4, e.stamp, 16);
    f(20, e.rounding);
    f(24, e.min_profit);
    f(28, e.text, 6);
    f(34, e.title, 64);
    f(98, e.total_blocks);
    f(102, e.ore_blocks);
    f(106, e.avg_profit);
    f(110, e.strip_ratio);
}

// Record layout of CONEPITS.DAT (direct access, 99 records of 320 bytes).
struct PitRecord {
    static constexpr std::size_t kLength = 320;
    static constexpr std::int32_t kRecords = 99;
    static constexpr std::int32_t kOldRecords = 20;  // older generation
    static constexpr std::size_t kStampLen = 16;
    // bytes 114..319 are zero

    static void encode(const PitEntry& e, fortio::Bytes rec);
    static PitEntry decode(fortio::CBytes rec);
    // An empty slot: -1, then zero bytes.
    static void encode_empty(fortio::Bytes rec);
};

// Reads entry `pit` on `unit`; e.start is the status (-1: no such pit, and
// then the other fields keep their values). Creates a missing pit list.
void CONEGET(std::int32_t pit, PitEntry& e, std::int32_t unit);

// Stores entry `pit` (0: no entry, only the file's creation or extension) on
// `unit`. Returns 0 on success; 1 after an error box when the pit number is
// outside 0..99, an existing file cannot be opened (it is left untouched) or
// a new one cannot be created.
std::int32_t CONEPUT(std::int32_t pit, const PitEntry& e, std::int32_t unit);

// The new surface grid of pit `pit` while it is written: a work file
// "<prefix>_Temporary_T2nn.TMP" beside the grid on `unit`, renamed over the
// grid by commit() and removed unless committed. A program writes the
// surface this way before it stores the pit's entry, so a failed or
// abandoned run leaves the earlier surface and entry as they were.
class PitSurfaceWork {
public:
    PitSurfaceWork(std::int32_t pit, int unit, std::string_view prefix);
    ~PitSurfaceWork();
    PitSurfaceWork(const PitSurfaceWork&) = delete;
    PitSurfaceWork& operator=(const PitSurfaceWork&) = delete;

    // Opens the work file for rows of `ncol` 4-byte reals (MODWREC on the unit).
    void open(std::int32_t ncol);
    // Closes the work file and puts it in the grid's place; a refused
    // rename stops the run with "ERROR: Cannot overwrite File " and the grid.
    void commit();

private:
    int unit_;
    std::string grid_;
    std::string work_;
    bool committed_ = false;
};

}  // namespace store
