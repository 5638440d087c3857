// The variogram model as the estimation programs' answer records hold it.
// ESTB and XVALD lay out their records alike and name the fields alike
// (NUMVGMS, VMODEL, ANISO, SILL, RANGE, NUGGET, ZONEVAR, NUMANIS, AROT(1..3),
// AX(axis, set), TILTTYPE); any record type with get_int and get_real by
// name and 1-based subscripts serves.
#pragma once

#include "kriging/kriging.hpp"

namespace kriging {

// The model as entered: before axis_ratios() and before the azimuth is
// turned by the project rotation.
template <class Record>
VariogramModel variogram_model_of(const Record& rec) {
    VariogramModel m;
    m.NUMVGMS = rec.get_int("NUMVGMS");
    for (int i = 0; i < kMaxStructures; ++i) {
        m.VMODEL[i] = rec.get_int("VMODEL", i + 1);
        m.ANISO[i] = rec.get_int("ANISO", i + 1);
        m.SILL[i] = rec.get_real("SILL", i + 1);
        m.RANGE[i] = rec.get_real("RANGE", i + 1);
    }
    m.NUGGET = rec.get_real("NUGGET");
    m.ZONEVAR = rec.get_real("ZONEVAR");
    m.NUMANIS = rec.get_int("NUMANIS");
    m.AROT = {rec.get_real("AROT(1)"), rec.get_real("AROT(2)"), rec.get_real("AROT(3)")};
    for (int set = 0; set < kMaxSets; ++set)
        for (int axis = 0; axis < 3; ++axis) m.AX[set][axis] = rec.get_real("AX", axis + 1, set + 1);
    m.TILTTYPE = rec.get_int("TILTTYPE");
    return m;
}

}  // namespace kriging
