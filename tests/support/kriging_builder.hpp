// Small builders of kriging engines for the engine and estimation tests.
#pragma once

#include <initializer_list>

#include "kriging/kriging.hpp"

namespace kriging_test {

struct Structure {
    int type;
    float sill;
    float range;
    int set = 1;
};

// Fills the structures of a model (sets, angles and axes untouched).
inline void set_structures(kriging::VariogramModel& m, std::initializer_list<Structure> s) {
    m.NUMVGMS = static_cast<int>(s.size());
    int i = 0;
    for (const Structure& st : s) {
        m.VMODEL[i] = st.type;
        m.SILL[i] = st.sill;
        m.RANGE[i] = st.range;
        m.ANISO[i] = st.set;
        ++i;
    }
}

// An engine with an isotropic model (NUMANIS 0), prepared as a run does.
inline kriging::Engine isotropic(std::initializer_list<Structure> s, float nugget,
                                 float zonevar = 0.0f, int iacc = 0) {
    kriging::Engine e;
    set_structures(e.model, s);
    e.model.NUGGET = nugget;
    e.model.ZONEVAR = zonevar;
    e.model.NUMANIS = 0;
    e.IACC = iacc;
    kriging::axis_ratios(e.model);
    kriging::prepare_model(e.model);
    e.set_block_variance();
    return e;
}

// Covariance at distance h along X.
inline float cov_at(const kriging::Engine& e, float h) { return e.COVPP(0, 0, 0, h, 0, 0); }

}  // namespace kriging_test
