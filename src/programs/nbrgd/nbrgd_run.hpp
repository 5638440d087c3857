// NBRGD, the presort of surface modelling: for every node of the project's
// two-dimensional grid, the nearby points of one point file (a surface, a
// thickness or the top of a seam), written node by node as a sort stream,
// with the clip window of the points used in GRDE.CLP and the report
// NBRGD.PRN.
#pragma once

#include <cstdint>
#include <string>

namespace nbrgd {

struct Options {
    std::int32_t max_points = 5'000'000;  // points of the clip window a run holds
};

// The point file and sort stream of a point kind and number (kind 3: the
// seam code), blank-padded to 16 and 15 characters.
struct FileNames {
    std::string points, stream;
};
FileNames file_names(std::int32_t kind, std::int32_t number);

// The program: 0 when the run completed, else 1 (or the batch override's
// stop code).
int NBRGD(int argc, char** argv, const Options& opt = {});

}  // namespace nbrgd
