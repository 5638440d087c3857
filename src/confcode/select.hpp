// Selection of the composites around the model window: every interval of
// the composite database with a value, a listed rock code (or any) and, in a
// seam project, a defined seam, whose centre lies in the search box. Each
// selected composite is written to the point work file (local x, y, the
// surveyed z and the value) and stored in the point table.
#pragma once

#include <cstdint>
#include <span>

#include "confcode/points.hpp"
#include "fortio/record_layout.hpp"
#include "geom/rotation.hpp"
#include "presort/context.hpp"

namespace confcode {

// The point work file and its 16-byte records.
inline constexpr const char* kWorkFile = "PRVCOD.TMP";
struct WorkRec {
    static constexpr std::size_t kSize = 16;
    float x = 0, y = 0, z = 0, value = 0;
};
template <class R, class F>
    requires fortio::layout::same_record<R, WorkRec>
void visit_fields(R& r, F&& f) {
    f(0, r.x);
    f(4, r.y);
    f(8, r.z);
    f(12, r.value);
}

struct Selection {
    int header_channel = 3, interval_channel = 4;
    int work_channel = 7;  // the work file, open for writing
    int nlabels = 1;
    int label = 1;  // the value's composite label, 1..nlabels
    geom::Mat3 M{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Data rock codes: a count of 0 or below takes every composite.
    int ncodes = 0;
    std::span<const std::int32_t> JCODE;
    // Seam projects: the seam code of each slot; slots outside the level
    // range are skipped.
    bool seam = false;
    std::span<const std::int32_t> SCODES;
    int nseams = 0;
    float ZSIZE = 1;
    int first_level = 1, last_level = 1;
    std::int32_t holes = 0;
    double origin_east = 0, origin_north = 0, origin_elev = 0;
    float rotation = 0;
    presort::Window box;  // search frame, bounds inclusive
};

// The rounded data rock code (halves away from zero); false when the value
// is no number a 4-byte code can hold.
bool data_code(float rock, std::int32_t& code);

// Selects the composites into `pts` and the work file. False, after its
// box, when the database is missing or empty (the work file stays), when
// nothing was selected (the work file is closed and deleted); a composite
// of an undefined seam ends the run.
bool PREP3D_PC(PointTable& pts, const Selection& in);

}  // namespace confcode
