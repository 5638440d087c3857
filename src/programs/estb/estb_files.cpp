/*
 * Derives the kriging record layouts from the presort's own record types, so that a change to
 * those types reaches this reader too.
 */
#include "programs/estb/estb_files.hpp"

#include "fortio/format.hpp"
#include "presort/point_files.hpp"

namespace estb {

kriging::PointLayout presort_point_layout(int nuk) {
    return kriging::point_layout_of<presort::PointRec, presort::PointRec::kExternalOffset>(nuk);
}

kriging::HoleLayout presort_hole_layout() { return kriging::hole_layout_of<presort::HoleRec>(presort::HoleRec::kSize); }

}  // namespace estb
