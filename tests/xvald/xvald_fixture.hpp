// Answers the cross-validation tests start from.
#pragma once

#include "frame/answers.hpp"
#include "programs/xvald/xvald_answers.hpp"

namespace xvald_test {

// Ordinary point kriging, spherical sill 1 of the given range, no nugget.
inline frame::AnswerRecord kriging_answers(float range = 10.0f) {
    frame::AnswerRecord r(xvald::answer_table());
    r.set_text("ANSNAME", "Validation test");
    r.set_text("RUNTITLE", "Cross-validation of AU");
    r.set_int("INTERPL", 1);
    r.set_int("NUMVGMS", 1);
    r.set_int("VMODEL", 1, 1);
    r.set_int("ANISO", 1, 1);
    r.set_real("SILL", 1.0f, 1);
    r.set_real("RANGE", range, 1);
    r.set_int("MINPT", 1);
    r.set_int("TILTTYPE", 1);
    r.set_int("IACC", 0);
    r.set_int("INPUTLABEL", 1);
    r.set_int("DATATYPE", 4);
    r.set_real("POWER", 2.0f);
    return r;
}

}  // namespace xvald_test
