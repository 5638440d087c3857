#include "programs/xvald/xvald_files.hpp"

#include "fortio/record_layout.hpp"

namespace xvald {

kriging::PointLayout point_layout(int nuk) {
    kriging::PointLayout l;
    l.nuk = nuk > 0 ? 1 : 0;
    l.recl = presort::validation_point_recl(l.nuk);
    l.decode = [](fortio::CBytes rec, int n, kriging::PointValues& out) {
        presort::ValidationPointRec r;
        fortio::layout::decode(rec, r);
        out.x = r.x;
        out.y = r.y;
        out.z = r.z;
        out.v = r.v;
        out.u = n > 0 ? fortio::get_f32(rec, presort::ValidationPointRec::kUkOffset) : 0.0f;
    };
    return l;
}

kriging::HoleLayout hole_layout() {
    kriging::HoleLayout l;
    l.recl = presort::ValidationHoleRec::kSize;
    l.decode = [](fortio::CBytes rec, kriging::HoleValues& out) {
        presort::HoleRec r;
        fortio::layout::decode(rec, r);
        out.name = r.name;
        out.from = r.from;
        out.to = r.to;
        out.rock = r.rock;
    };
    return l;
}

std::int64_t presort_count(const PresortSizes& s, std::size_t point_recl) {
    constexpr std::int64_t kTargetRecord = 12;  // framing, one integer, framing
    const auto recl = static_cast<std::int64_t>(point_recl);
    if (s.points < 0 || s.holes < 0 || s.targets < 0) return -1;
    if (s.points % recl != 0 || s.targets % kTargetRecord != 0) return -1;
    const std::int64_t n = s.points / recl;
    if (s.targets / kTargetRecord != n) return -1;
    if (s.holes < n * static_cast<std::int64_t>(presort::ValidationHoleRec::kSize)) return -1;
    return n;
}

}  // namespace xvald
