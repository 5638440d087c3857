/*
 * Steps through the holes of a drill-hole database and along each hole's chain of interval
 * records. next_hole sets the chain to the hole's first interval, and next_interval then follows
 * the link in the record read before. A failed read leaves the current record as it was, and
 * rewrite and centre work on that record.
 */
#include "store/dh_walk.hpp"

#include <algorithm>

#include "fortio/channels.hpp"

namespace store {

HoleWalk::HoleWalk(int header_unit, int interval_unit, int nlabels)
    : header_unit_(header_unit), interval_unit_(interval_unit),
      values_(static_cast<std::size_t>(std::max(nlabels, 0))),
      bytes_(dh::interval_recl(std::max(nlabels, 0))) {}

bool HoleWalk::next_hole(HoleHeader& h) {
    if (read_hole_header(st_, header_unit_, h) != HeadRead::Ok) return false;
    first_record_ = next_record_ = h.first_interval;
    return true;
}

bool HoleWalk::surveys_readable() { return store::surveys_readable(st_); }

bool HoleWalk::next_interval() {
    fortio::DirectFile* f = fortio::channels().direct_if(interval_unit_);
    try {
        if (!f || f->recl() < bytes_.size() || !f->read(next_record_, bytes_)) return false;
    } catch (const fortio::FileError&) {
        return false;
    }
    dh::decode_interval(bytes_, rec_, values_);
    record_ = next_record_;
    next_record_ = rec_.next;
    return true;
}

// The link goes back with the rest, so a caller that changes `next` relinks the chain.
void HoleWalk::rewrite() {
    dh::encode_interval(rec_, values_, bytes_);
    fortio::channels().direct(interval_unit_).write(record_, bytes_);
}

HolePoint HoleWalk::centre(const HoleHeader& h, const geom::Mat3& m, double ox, double oy, double oz) {
    const float depth = (rec_.from + rec_.to) * 0.5f;
    HolePoint p = READSURV(st_, h.east, h.north, h.elev, h.azimuth, h.dip, depth);
    geom::XFORM3(ox, oy, oz, m, p.east, p.north, p.elev);
    return p;
}

}  // namespace store
