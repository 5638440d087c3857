/*
 * Holds points in parallel arrays, one per field, beside hole tables indexed by hole number.
 * Adding a point extends the arrays in step and widens the hole tables when its hole number needs
 * it; point() puts a point back together from its number.
 */
#include "presort/context.hpp"

#include <algorithm>

namespace presort {

SearchWork::SearchWork(std::int32_t max_hole) {
    IWRIT.assign(kSectors * kSectorDepth, 0);
    HOLELIST.reserve(1024);
    MYDIST.reserve(kSectors * kSectorDepth);
    MYSECT.reserve(kSectors * kSectorDepth);
    MYSECTPT.reserve(kSectors * kSectorDepth);
    MYINDEX.reserve(kSectors * kSectorDepth);
    slot_hole.reserve(kSectors * kSectorDepth);
    slot_count.reserve(kSectors * kSectorDepth);
    slot_first.reserve(kSectors * kSectorDepth);
    reserve_holes(max_hole);
}

Context::Context(std::int32_t max_points, std::int32_t max_hole) : SearchWork(max_hole), max_points_(max_points) {
    const auto n = static_cast<std::size_t>(max_points > 0 ? max_points : 0);
    for (auto* v : {&px_, &py_, &pz_, &pu_, &pv_, &pfz_}) v->reserve(n);
    phole_.reserve(n);
    INDEXPTS.reserve(n);
}

void SearchWork::reserve_holes(std::int32_t max_hole) {
    // The extra entry lets a hole number serve directly as the index, 0 included. Tables already
    // large enough are left alone, so they never shrink here.
    const auto n = static_cast<std::size_t>(max_hole > 0 ? max_hole : 0) + 1;
    if (HOLEPTS.size() < n) {
        HOLEPTS.resize(n, 0);
        HOLEDIST.resize(n, 0.0f);
        hole_stamp.resize(n, 0);
        hole_slot.resize(n, 0);
        HOLELIST.reserve(std::min<std::size_t>(n, 200000));
    }
}

void Context::add_point(const Point& p) {
    px_.push_back(p.x);
    py_.push_back(p.y);
    pz_.push_back(p.z);
    pu_.push_back(p.u);
    pv_.push_back(p.v);
    pfz_.push_back(p.file_z);
    phole_.push_back(p.hole);
    // Point numbers count from 1: taken after the push, the size is the new point's own number,
    // and point() subtracts the 1 again.
    INDEXPTS.push_back(static_cast<std::int32_t>(px_.size()));
    if (p.hole >= 0) reserve_holes(p.hole);
}

// The cell and bucket data are emptied along with the points they were built from, while the hole
// tables keep their size.
void Context::clear_points() {
    for (auto* v : {&px_, &py_, &pz_, &pu_, &pv_, &pfz_}) v->clear();
    phole_.clear();
    INDEXPTS.clear();
    CELLCODE.clear();
    for (auto* v : {&bx, &by, &bz, &bu, &bv, &bfz}) v->clear();
    bhole.clear();
    bnum.clear();
    grid = BucketGrid{};
}

Point Context::point(std::int32_t n) const {
    const auto i = static_cast<std::size_t>(n - 1);
    return Point{px_[i], py_[i], pz_[i], pu_[i], pv_[i], phole_[i], pfz_[i]};
}

}  // namespace presort
