// The grade-thickness point files of a project folder:
//
//   ROWBN.TMP  direct access, 12-byte records (presort::SurfacePointRec):
//              local x, local y and grade-thickness >= 0 of point k, one per
//              hole written, consecutive, no header;
//   ROWBN.ASC  one line per point in the same order: " ", the hole name
//              (12), " ", then world east, north and grade-thickness, each
//              F20.5.
//
// Both are written under temporary names and renamed over the old pair only
// when both are complete, so a failure leaves the old pair as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gradethk/hole_gt.hpp"

namespace gradethk {

inline constexpr const char* kPointFile = "ROWBN.TMP";
inline constexpr const char* kListingFile = "ROWBN.ASC";
inline constexpr const char* kStreamFile = "ROWBN.DAT";
// The name of a hole that was not processed (excluded by its class).
inline constexpr const char* kExcludedName = "************";

// ARR2FIL's per-hole table.
struct HoleEntry {
    std::string NAME = kExcludedName;
    float XCENT = 0, YCENT = 0, THICK = 0, LXCNT = 0, LYCNT = 0;
};

struct PointSummary {
    std::int64_t n = 0;
    float minimum = 1.0e30f, maximum = -1.0e30f, mean = 0;
};

// The stored form of one hole's result (8-byte positions as 4-byte reals).
HoleEntry entry_of(const std::string& name, const HoleResult& r);

// Writes both files on channels `listing_channel` and `point_channel`
// (closed again) from the holes not excluded, THICK raised to 0. A file that
// cannot be written or replaced is an error box and the end of the run; the
// old pair stays.
PointSummary write_point_files(const std::vector<HoleEntry>& holes, int listing_channel, int point_channel);

// The summary and totals lines of the report.
std::vector<std::string> summary_lines(const PointSummary& s, const RunTotals& t);

}  // namespace gradethk
