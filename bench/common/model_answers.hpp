// The variogram model of the estimation benchmarks, set in an answer record
// of any estimation program (the records name these fields alike):
// ordinary kriging with a nugget of 0.1, a spherical structure (sill 0.8,
// range 150) and an exponential one (sill 0.4, range 60) in two
// anisotropy sets, azimuth 35 and dip 10.
#pragma once

namespace bench {

template <class Record>
void set_benchmark_model(Record& r) {
    r.set_int("INTERPL", 1);
    r.set_int("NUMVGMS", 2);
    r.set_int("VMODEL", 1, 1);
    r.set_int("VMODEL", 3, 2);
    r.set_int("ANISO", 1, 1);
    r.set_int("ANISO", 2, 2);
    r.set_real("SILL", 0.8f, 1);
    r.set_real("SILL", 0.4f, 2);
    r.set_real("RANGE", 150, 1);
    r.set_real("RANGE", 60, 2);
    r.set_real("NUGGET", 0.1f);
    r.set_int("NUMANIS", 2);
    r.set_real("AROT(1)", 35);
    r.set_real("AROT(2)", 10);
    r.set_real("AX", 150, 1, 1), r.set_real("AX", 90, 2, 1), r.set_real("AX", 40, 3, 1);
    r.set_real("AX", 60, 1, 2), r.set_real("AX", 60, 2, 2), r.set_real("AX", 30, 3, 2);
    r.set_int("TILTTYPE", 1);
}

}  // namespace bench
