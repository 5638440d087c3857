// Record layouts of the presort's point file and hole file, which block
// estimation reads back by point number.
//
// Point file NBRBL<t><nn>.TMP: direct access, record n = point n, 16 bytes
// (20 with one external value):
//   0  X   grid-frame X of the interval's mid-depth (4-byte real)
//   4  Y
//   8  Z   (in a seam project (k - 0.5) x level size, k the interval's seam)
//  12  V   grade
//  16  U   external value, only in 20-byte records
// Hole file NBRBL<t><nn>_DH.TMP: direct access, 24-byte records parallel to
// the point file:
//   0  hole name (12 characters)   12 FROM   16 TO   20 rock code (reals)
// Surface point file NBRGD.TMP (and its numbered forms), the two-dimensional
// presort's input that the variogram calculation also reads: direct access,
// 12-byte records, record p = point p:
//   0  X   local plan coordinate along the columns (4-byte real)
//   4  Y   along the rows
//   8  V   elevation, thickness or seam-top elevation
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fortio/format.hpp"
#include "fortio/record_layout.hpp"

namespace presort {

// The presort's files of a data type (ITSORT) and label: the sort stream
// NBRBL<t><nn>S.DAT, the point file NBRBL<t><nn>.TMP and the hole file
// NBRBL<t><nn>_DH.TMP.
struct FileNames {
    std::string stream, points, holes;
};
inline FileNames file_names(int ITSORT, int INPUTLABEL) {
    const std::string base = "NBRBL" + fortio::fmt_i(ITSORT, 1) + fortio::fmt_i(INPUTLABEL, 2, 2);
    return {base + "S.DAT", base + ".TMP", base + "_DH.TMP"};
}

struct PointRec {
    static constexpr std::size_t kSize = 16;
    static constexpr std::size_t kExternalOffset = 16;  // U, when present
    float x = 0, y = 0, z = 0, v = 0;
};
template <class R, class F>
    requires fortio::layout::same_record<R, PointRec>
void visit_fields(R& r, F&& f) {
    f(0, r.x);
    f(4, r.y);
    f(8, r.z);
    f(12, r.v);
}

// Record length of the point file with `n_external` external values.
constexpr std::size_t point_recl(int n_external) { return PointRec::kSize + 4 * static_cast<std::size_t>(n_external); }

struct HoleRec {
    static constexpr std::size_t kSize = 24;
    std::string name = std::string(12, ' ');
    float from = 0, to = 0, rock = 0;
};
template <class R, class F>
    requires fortio::layout::same_record<R, HoleRec>
void visit_fields(R& r, F&& f) {
    f(0, r.name, 12);
    f(12, r.from);
    f(16, r.to);
    f(20, r.rock);
}

struct SurfacePointRec {
    static constexpr std::size_t kSize = 12;
    float x = 0, y = 0, v = 0;
};
template <class R, class F>
    requires fortio::layout::same_record<R, SurfacePointRec>
void visit_fields(R& r, F&& f) {
    f(0, r.x);
    f(4, r.y);
    f(8, r.v);
}

}  // namespace presort
