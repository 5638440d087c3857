#include "programs/estb/estb_files.hpp"

#include "fortio/format.hpp"
#include "presort/point_files.hpp"

namespace estb {

kriging::PointLayout presort_point_layout(int nuk) {
    kriging::PointLayout l;
    l.nuk = nuk > 0 ? 1 : 0;
    l.recl = presort::point_recl(l.nuk);
    l.decode = [](fortio::CBytes rec, int n, kriging::PointValues& out) {
        presort::PointRec r;
        fortio::layout::decode(rec, r);
        out.x = r.x;
        out.y = r.y;
        out.z = r.z;
        out.v = r.v;
        out.u = n > 0 ? fortio::get_f32(rec, presort::PointRec::kExternalOffset) : 0.0f;
    };
    return l;
}

kriging::HoleLayout presort_hole_layout() {
    kriging::HoleLayout l;
    l.recl = presort::HoleRec::kSize;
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

}  // namespace estb
