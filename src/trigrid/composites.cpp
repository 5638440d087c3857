/*
 * Walks the project's composite holes and their intervals, and writes a local-coordinate point for
 * each interval that passes the seam and value tests. The two composite channels stay open for the
 * whole walk, while one read state serves both headers and surveys. Any file error inside the walk
 * ends in one handler that removes the output and frees the channels.
 */
#include "trigrid/composites.hpp"

#include <array>
#include <cmath>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/record_layout.hpp"
#include "frame/runframe.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "presort/point_files.hpp"
#include "store/definitions.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"

namespace trigrid {

namespace {

// The seam of a rock code: the code truncated toward zero; no seam for a
// code beyond every integer.
bool seam_of(float rock, std::int32_t& seam) {
    const float t = std::trunc(rock);
    // Tested before the cast, which is undefined for a value out of range; the negated form also
    // turns away a NaN. A code of 3.7 gives seam 3, and -0.5 gives seam 0.
    if (!(t >= -2147483648.0f && t < 2147483648.0f)) return false;
    seam = static_cast<std::int32_t>(t);
    return true;
}

}  // namespace

void MAKESORTFILE(const store::Project& P, std::int32_t code, const std::string& name, std::int32_t& count,
                  int& error) {
    // After a write failure count keeps the number reached, so the caller must look at error
    // first.
    count = 0;
    error = 0;
    if (!frame::DELOLD(name)) {
        error = 1;
        return;
    }
    auto& ch = fortio::channels();
    auto& out = ch.open_direct(kGradePointChannel, name, fortio::Status::New, presort::SurfacePointRec::kSize);
    const int nlab = P.n_composite_labels;
    store::DBOPEN(kCompHeaderChannel, 4, 1, 0, 0, 32);
    store::DBOPEN(kCompChannel, 4, 2, 0, 0, 16 + 4 * nlab);
    // Labels count from 1 in the project record and from 0 in VAL.
    const auto labc = static_cast<std::size_t>(P.cur_composite_label - 1);

    std::vector<float> VAL(static_cast<std::size_t>(std::max(nlab, 1)), 0.0f);
    std::array<std::byte, presort::SurfacePointRec::kSize> rec{};
    const store::ClassState no_classes;  // DELGRD loads no class set: every hole is admitted
    store::DhReadState st;
    st.rewind();
    try {
        for (std::int32_t h = 1; h <= P.composite_holes; ++h) {
            store::HoleHeader head = store::Readhead(st, kCompHeaderChannel);
            if (!store::GETCLASS(no_classes, head.hole_class).selected) continue;
            std::int32_t next = head.first_interval;
            for (std::int32_t n = 0; n < head.n_intervals; ++n) {
                float from = 0, to = 0, rock = 0;
                store::Readlabel(kCompChannel, nlab, from, to, next, rock, VAL);
                std::int32_t seam = 0;
                // The negated comparison drops empty and reversed intervals as well as a NaN
                // depth.
                if (!(to > from) || !seam_of(rock, seam) || seam != code || VAL[labc] == store::kMissing) continue;
                store::HolePoint a = store::READSURV(st, head.east, head.north, head.elev, head.azimuth, head.dip, from);
                store::HolePoint b = store::READSURV(st, head.east, head.north, head.elev, head.azimuth, head.dip, to);
                geom::WLD2LOC(P.origin_east, P.origin_north, 0.0, P.rotation, a.east, a.north, a.elev);
                geom::WLD2LOC(P.origin_east, P.origin_north, 0.0, P.rotation, b.east, b.north, b.elev);
                // The halving is done in 8-byte reals on local coordinates and only the result is
                // narrowed: east 100 and 104 give 102.
                const presort::SurfacePointRec p{static_cast<float>(a.east + 0.5 * (b.east - a.east)),
                                                 static_cast<float>(a.north + 0.5 * (b.north - a.north)), VAL[labc]};
                fortio::layout::encode(p, rec);
                // Records count from 1, so the number of the last one written is also the point
                // count.
                out.write(++count, rec);
            }
        }
        // Closed inside the try, so that a file error raised by the close also removes the file.
        ch.close(kGradePointChannel);
    } catch (const fortio::FileError& e) {
        // Never a half-written point file left to be gridded.
        ch.close_quietly(kGradePointChannel);
        store::DELFILE(name);
        ch.close_quietly(kCompHeaderChannel);
        ch.close_quietly(kCompChannel);
        platform::ERRBOX("ERROR: Could not write " + name + ": " + e.reason());
        error = 1;
        return;
    }
    ch.close(kCompHeaderChannel);
    ch.close(kCompChannel);
}

}  // namespace trigrid
