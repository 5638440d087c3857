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
// Point presort files (NBRPTS<t><nn>): the point file has 20-byte records
// (24 with the U.K. value):
//   0  X   project-local X of the interval's mid-depth   4 Y   8 Z
//  12  V   grade     16 rock code (as read, never negated)   20 U
// and the hole file 56-byte records:
//   0  hole name (12)   12 FROM   16 TO   20 rock code (reals)
//  24  world east, 32 north, 40 elevation of the mid-depth (8-byte reals)
//  48  reserved, written as zeros
// The first 24 bytes of a hole record are laid out as HoleRec.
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
// The base name of a presort's files: the program, the data type digit and
// the label as two digits ("NBRBL403").
inline std::string base_name(const char* program, int ITSORT, int INPUTLABEL) {
    return program + fortio::fmt_i(ITSORT, 1) + fortio::fmt_i(INPUTLABEL, 2, 2);
}
inline FileNames file_names(int ITSORT, int INPUTLABEL) {
    const std::string base = base_name("NBRBL", ITSORT, INPUTLABEL);
    return {base + "S.DAT", base + ".TMP", base + "_DH.TMP"};
}

// The point presort's files (NBRPTS, for cross-validation): the stream
// NBRPTS<t><nn>S.DAT, the point file .TMP, the hole file _DH.TMP and the
// target list .REC (framed sequential records of one integer, the point
// number of each target candidate in turn).
struct PointFileNames {
    std::string stream, points, holes, targets;
};
inline PointFileNames point_file_names(int ITSORT, int INPUTLABEL) {
    const std::string base = base_name("NBRPTS", ITSORT, INPUTLABEL);
    return {base + "S.DAT", base + ".TMP", base + "_DH.TMP", base + ".REC"};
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

struct ValidationPointRec {
    static constexpr std::size_t kSize = 20;
    static constexpr std::size_t kUkOffset = 20;  // U, when present
    float x = 0, y = 0, z = 0, v = 0, rock = 0;
};
template <class R, class F>
    requires fortio::layout::same_record<R, ValidationPointRec>
void visit_fields(R& r, F&& f) {
    f(0, r.x);
    f(4, r.y);
    f(8, r.z);
    f(12, r.v);
    f(16, r.rock);
}

// Record length of the point presort's point file with `n_uk` U.K. values.
constexpr std::size_t validation_point_recl(int n_uk) {
    return ValidationPointRec::kSize + 4 * static_cast<std::size_t>(n_uk);
}

struct ValidationHoleRec {
    static constexpr std::size_t kSize = 56;
    HoleRec hole;  // bytes 0-23
    double east = 0, north = 0, elev = 0;
};
template <class R, class F>
    requires fortio::layout::same_record<R, ValidationHoleRec>
void visit_fields(R& r, F&& f) {
    visit_fields(r.hole, f);
    f(24, r.east);
    f(32, r.north);
    f(40, r.elev);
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
