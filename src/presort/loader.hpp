// The presort's point loader: reads the composites or samples of the
// drill-hole database, keeps the intervals that pass the filters, writes one
// point-file and one hole-file record for each and stores the point, in the
// search frame, in the context.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "fortio/files.hpp"
#include "geom/rotation.hpp"
#include "presort/context.hpp"

namespace presort {

// Class test of one hole: true when the hole takes part; `error` set when
// its class is beyond the defined classes.
using ClassTest = std::function<bool(std::int32_t hole_class, bool& error)>;

struct LoadInput {
    int point_channel = 7;   // point file, open for writing
    int hole_channel = 13;   // hole file, open for writing
    int ITSORT = 4;          // 1 samples (SHED, SAMP); any other value composites (CHED, COMP)
    int nlabels = 1;         // labels per interval record
    geom::Mat3 FROT{1, 0, 0, 0, 1, 0, 0, 0, 1};
    int seam = 0;            // 1 in a seam project
    std::span<const std::int32_t> SCODES;  // seam codes in seam order
    float lev_size = 10;
    int IL1 = 1, IL2 = 1;
    std::array<float, 3> AX{1, 1, 1};     // normalised anisotropy factors
    int INPUTLABEL = 1;
    int INPUTROCKLABEL = 0;  // 0: the interval's own rock code
    int UKRIGE = 0;
    int UKLABNUM = 0;
    int MCODE = 0;
    std::array<std::int32_t, 20> JCODE{};
    int DOONTHEFLY = 0;
    int DHBYNAME = 0;
    std::int32_t hole_count = 0;          // holes of the database (project record)
    double origin_east = 0, origin_north = 0, origin_elev = 0;
    float rotation = 0;                   // project rotation, degrees
    ClassTest class_test;                 // empty: no classes defined
    fortio::TextFile* report = nullptr;   // the run's report
};

struct LoadResult {
    std::int32_t NPTS = 0;  // accepted intervals, also those beyond the table
    int error = 0;          // 1: no data, missing database or undefined seam
};

// Loads the points into ctx (its window is the search window on entry and
// is narrowed to the stored points). A label number outside the data's
// labels shows an error box and ends the run.
LoadResult PREP3D_NB(Context& ctx, const LoadInput& in);

}  // namespace presort
