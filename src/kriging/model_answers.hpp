// The variogram model as the estimation programs' answer records hold it.
// ESTB and XVALD lay out their records alike and name the fields alike
// (NUMVGMS, VMODEL, ANISO, SILL, RANGE, NUGGET, ZONEVAR, NUMANIS, AROT(1..3),
// AX(axis, set), TILTTYPE); any record type with get_int and get_real by
// name and 1-based subscripts serves.
#pragma once

#include <initializer_list>
#include <vector>

#include "frame/answers.hpp"
#include "kriging/kriging.hpp"

namespace kriging {

// The batch-named fields both records begin with, in the order the setter
// compares their names (ANSNAME through ZONEVAR), then the program's own.
inline std::vector<frame::AnswerField> estimation_answer_fields(std::initializer_list<frame::AnswerField> own) {
    namespace ans = frame::ans;
    using ans::lim;
    using ans::NONE;
    std::vector<frame::AnswerField> fields{
        ans::text("ANSNAME", 4, 64),
        ans::integer("NUMANIS", 96, lim(0, "0"), lim(5, "5")),
        // AX(k,i): axis k of anisotropy set i, first subscript fastest.
        ans::real("AX", 276, lim(0, "0."), NONE).array(3, 5),
        ans::real("AROT(1)", 264, lim(0, "0."), lim(360, "360.")),
        ans::real("AROT(2)", 268, lim(0, "0."), lim(90, "90.")),
        ans::real("AROT(3)", 272, lim(-90, "-90."), lim(90, "90.")),
        ans::integer("TILTTYPE", 432, lim(1, "1"), lim(2, "2")),
        ans::integer("INTERPL", 72, lim(0, "0"), lim(1, "1")),
        ans::real("POWER", 80, lim(0, "0."), NONE),
        ans::integer("NUMVGMS", 92, lim(1, "1"), lim(10, "10")),
        // Ten slots per structure; the template reaches the first five.
        ans::integer("ANISO", 100, lim(1, "1"), lim(5, "5")).array(10).batch(5),
        ans::integer("VMODEL", 140, lim(1, "1"), lim(4, "4")).array(10).batch(5),
        ans::real("SILL", 180, lim(0, "0."), NONE).array(10).batch(5),
        ans::real("RANGE", 224, lim(0, "0."), NONE).array(10).batch(5),
        ans::real("NUGGET", 220, lim(0, "0."), NONE),
        ans::integer("MINPT", 412, lim(1, "1"), NONE),
        ans::real("ZONEVAR", 428, lim(0, "0."), NONE),
    };
    fields.insert(fields.end(), own.begin(), own.end());
    return fields;
}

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
