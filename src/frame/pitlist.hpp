// The pit list CONEPITS.DAT: up to 99 numbered pit surfaces with their
// titles, time stamps and totals. Pit n (1..99) is the surface grid T2nn;
// pit 0 is the original topography T200 and has no entry.
#pragma once

#include <cstdint>
#include <string>

#include "fortio/codec.hpp"

namespace frame {

inline constexpr const char* kPitListFile = "CONEPITS.DAT";
inline constexpr const char* kOriginalTopography = "Original Topography";

// One pit list entry, fields in record order.
struct PitEntry {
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

// Record layout of CONEPITS.DAT (direct access, 99 records of 320 bytes).
struct PitRecord {
    static constexpr std::size_t kLength = 320;
    static constexpr std::int32_t kRecords = 99;
    static constexpr std::int32_t kOldRecords = 20;  // older generation
    static constexpr std::size_t kStart = 0;
    static constexpr std::size_t kStamp = 4, kStampLen = 16;
    static constexpr std::size_t kRounding = 20;
    static constexpr std::size_t kMinProfit = 24;
    static constexpr std::size_t kText = 28, kTextLen = 6;
    static constexpr std::size_t kTitle = 34, kTitleLen = 64;
    static constexpr std::size_t kTotalBlocks = 98;
    static constexpr std::size_t kOreBlocks = 102;
    static constexpr std::size_t kAvgProfit = 106;
    static constexpr std::size_t kStripRatio = 110;
    // bytes 114..319 are zero

    static void encode(const PitEntry& e, fortio::Bytes rec);
    static PitEntry decode(fortio::CBytes rec);
    // An empty slot: -1, then zero bytes.
    static void encode_empty(fortio::Bytes rec);
};

// The time stamp of a pit stored now, " 8-JUL-12  3:07P": the date of
// DATEGET with the year in two digits, the time of TIMEGET with A or P.
std::string pit_stamp();

// Reads entry `pit` on `unit`; e.start is the status (-1: no such pit, and
// then the other fields keep their values). Creates a missing pit list.
void CONEGET(std::int32_t pit, PitEntry& e, std::int32_t unit);

// Stores entry `pit` (0: no entry, only the file's creation or extension) on
// `unit`. Returns 0 on success; 1 after an error box when the pit number is
// outside 0..99, an existing file cannot be opened (it is left untouched) or
// a new one cannot be created.
std::int32_t CONEPUT(std::int32_t pit, const PitEntry& e, std::int32_t unit);

}  // namespace frame
