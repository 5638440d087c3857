// Record layouts of the drill-hole database files.
//
// Header files SHED (samples) and CHED (composites): 32-byte records, each
// hole a group of 3 + S records (S survey stations):
//   h       NameRec     hole name and drill-hole class
//   h + 1   CollarRec   collar position and direction
//   h + 2   CountsRec   first interval record, interval count, survey count
//   h + 2 + k SurveyRec survey station k = 1..S
// Interval files SAMP and COMP: records of 16 + 4 N bytes (N labels): an
// IntervalRec followed by the N label values; the records of one hole form
// a chain through `next`.
// DBINFO belongs to the database editor; the suite only checks it is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "fortio/record_layout.hpp"

namespace store::dh {

constexpr std::size_t kHeaderRecl = 32;
// Survey stations a hole may have (the survey table holds 1000 entries).
constexpr int kMaxSurveys = 999;

struct NameRec {
    static constexpr std::size_t kSize = 16;
    std::string name = std::string(12, ' ');  // 12 characters
    std::int32_t hole_class = 0;              // drill-hole class number
};
template <class R, class F>
    requires fortio::layout::same_record<R, NameRec>
void visit_fields(R& r, F&& f) {
    f(0, r.name, 12);
    f(12, r.hole_class);
}

struct CollarRec {
    static constexpr std::size_t kSize = 32;
    double east = 0, north = 0, elev = 0;
    float azimuth = 0;  // degrees clockwise from north
    float dip = 90;     // degrees below the horizontal, 90 straight down
};
template <class R, class F>
    requires fortio::layout::same_record<R, CollarRec>
void visit_fields(R& r, F&& f) {
    f(0, r.east);
    f(8, r.north);
    f(16, r.elev);
    f(24, r.azimuth);
    f(28, r.dip);
}

struct CountsRec {
    static constexpr std::size_t kSize = 16;
    float unused = 0;  // stored, not used by the programs
    std::int32_t first_interval = 0;
    std::int32_t n_intervals = 0;
    std::int32_t n_surveys = 0;
};
template <class R, class F>
    requires fortio::layout::same_record<R, CountsRec>
void visit_fields(R& r, F&& f) {
    f(0, r.unused);
    f(4, r.first_interval);
    f(8, r.n_intervals);
    f(12, r.n_surveys);
}

struct SurveyRec {
    static constexpr std::size_t kSize = 12;
    float depth = 0;    // along the hole
    float azimuth = 0;  // direction below that depth
    float dip = 0;
};
template <class R, class F>
    requires fortio::layout::same_record<R, SurveyRec>
void visit_fields(R& r, F&& f) {
    f(0, r.depth);
    f(4, r.azimuth);
    f(8, r.dip);
}

// Fixed part of an interval record; the label values follow it.
struct IntervalRec {
    static constexpr std::size_t kSize = 16;
    float from = 0, to = 0;   // depths along the hole
    std::int32_t next = 0;    // record of the hole's next interval
    float rock = 0;           // rock code
};
template <class R, class F>
    requires fortio::layout::same_record<R, IntervalRec>
void visit_fields(R& r, F&& f) {
    f(0, r.from);
    f(4, r.to);
    f(8, r.next);
    f(12, r.rock);
}

constexpr std::size_t interval_recl(int nlabels) { return IntervalRec::kSize + 4 * static_cast<std::size_t>(nlabels); }
// Offset of the value of label i (1-based).
constexpr std::size_t interval_value_offset(int i) { return IntervalRec::kSize + 4 * static_cast<std::size_t>(i - 1); }

inline void decode_interval(fortio::CBytes in, IntervalRec& r, std::span<float> values) {
    if (in.size() < interval_recl(static_cast<int>(values.size())))
        throw std::invalid_argument("interval record shorter than its labels");
    fortio::layout::decode(in, r);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = fortio::get_f32(in, interval_value_offset(static_cast<int>(i) + 1));
}
inline void encode_interval(const IntervalRec& r, std::span<const float> values, fortio::Bytes out) {
    if (out.size() < interval_recl(static_cast<int>(values.size())))
        throw std::invalid_argument("interval record shorter than its labels");
    fortio::layout::encode(r, out);
    for (std::size_t i = 0; i < values.size(); ++i)
        fortio::put_f32(out, interval_value_offset(static_cast<int>(i) + 1), values[i]);
}

}  // namespace store::dh
