// The points of a GAMVR run: drill-hole samples or composites through the
// run's filters (RDATA), surface point files of topography runs, the point
// work file VARDAT.TMP and the down-hole coordinates.
#pragma once

#include <cstdint>
#include <string>

#include "store/definitions.hpp"
#include "store/project.hpp"
#include "variogram/engine.hpp"
#include "variogram/gamvr_answers.hpp"

namespace gamvr {

// Channels of the data files.
constexpr int kHeaderChannel = 5;
constexpr int kIntervalChannel = 6;
constexpr int kSurfaceChannel = 7;
constexpr int kWorkChannel = 11;
constexpr int kSeamChannel = 15;

inline constexpr const char* kWorkFile = "VARDAT.TMP";

// What RDATA reads besides the answers.
struct DataSource {
    std::int32_t n_holes = 0;   // drill holes of the data type
    std::int32_t n_labels = 0;  // labels of the data type
    const store::ClassState* classes = nullptr;  // nullptr: no class set
    std::int32_t max_points = variogram::kMaxPoints;
};

// Drill-hole points: the midpoints of the intervals that pass the class,
// missing-value, cut-off, log, rock-code, polygon and model-limit tests, in
// local model coordinates, with the value, the rock index, the depth and
// the collar. Returns the error flag: 1 when the run must end (data base
// missing, more points than max_points; the message has been shown).
// IVALAB and IRKLAB must be labels of the data (the run checks them).
// `nonfinite`, when given, receives the number of label values read as
// missing because they were not finite.
int RDATA(const variogram::GamvrAnswers& a, const store::Project& p, const DataSource& src, variogram::Points& pts,
          std::int64_t* nonfinite = nullptr);

// The surface point file of surface kind 1 (number 0: the topography),
// 2 (thickness) or 3 (seam, named by its seam code): "" for another kind.
std::string surface_file_name(int kind, int number, const store::SeamList& seams);

// Reads the surface points of `name` (channel 7), skipping -999.99, values
// that are not finite and, with ICOG, values outside the cut-offs; returns
// the number of values skipped as not finite. A missing file or more than
// max_points points is an error box and the end of the run.
std::int64_t read_surface_points(const std::string& name, const variogram::GamvrAnswers& a, std::int32_t max_points,
                                 variogram::Points& pts);

// VARDAT.TMP on channel 11: five records (X, Y, Z, V, RCK of the N points).
// write_work_file creates or overwrites it and rewinds; read_work_file reads
// the five records from the start (N points) and rewinds.
void write_work_file(const variogram::Points& pts);
void read_work_file(variogram::Points& pts);

// A down-hole direction: collar east and north and the depth as coordinates.
void use_down_hole_coordinates(variogram::Points& pts);

}  // namespace gamvr
