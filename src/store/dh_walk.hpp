// A walk over the holes of a drill-hole database that reads, and may
// rewrite in place, the interval records of each hole:
//
//   store::HoleWalk walk(14, 16, nlabels);
//   store::HoleHeader h;
//   while (walk.next_hole(h)) {                       // header group read
//       for (std::int32_t k = 0; k < h.n_intervals; ++k) {
//           if (!walk.next_interval()) ...;          // record unreadable
//           walk.interval().rock = 7;                // change it
//           walk.rewrite();                          // whole, same number
//       }
//   }
//
// The survey block of each hole is prepared for READSURV; centre() gives an
// interval's centre point in local coordinates.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geom/rotation.hpp"
#include "store/drillhole.hpp"

namespace store {

class HoleWalk {
public:
    HoleWalk(int header_unit, int interval_unit, int nlabels);

    // Reads the header group of the next hole into `h` and moves past it and
    // its survey stations; false (nothing moved) when a record cannot be read
    // or the survey count is outside 0..999.
    bool next_hole(HoleHeader& h);
    // True when every survey station of the current hole can be read.
    bool surveys_readable();
    // Reads the next interval record of the current hole's chain (the first
    // one after next_hole); false when it cannot be read.
    bool next_interval();
    // Starts the current hole's chain again from its first interval record.
    void restart_chain() { next_record_ = first_record_; }
    dh::IntervalRec& interval() { return rec_; }
    std::span<float> values() { return values_; }
    // The number of the record read last.
    std::int32_t record() const { return record_; }
    // Writes the interval read last back under its number, whole. A failing
    // write throws fortio::FileError.
    void rewrite();

    // The interval's centre, at depth (from + to) x 0.5 along the surveyed
    // hole, in local coordinates through XFORM3 with `m` and the origin.
    HolePoint centre(const HoleHeader& h, const geom::Mat3& m, double ox, double oy, double oz);

    DhReadState& state() { return st_; }

private:
    int header_unit_, interval_unit_;
    DhReadState st_;
    std::int32_t first_record_ = 0, next_record_ = 0, record_ = 0;
    dh::IntervalRec rec_;
    std::vector<float> values_;
    std::vector<std::byte> bytes_;
};

}  // namespace store
