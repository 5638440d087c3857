// Level records of the reserve pass for tests, without a pass:
//
//   reserves::ReserveCounts c{.NUMPROC = 2, .NMINSMAX = 2, .NCUTSMAX = 3, .VARDENS = 0, .NRCKS = 3};
//   support::LevelBuilder levels(c, 5);          // channel 24, records 1..5 zero
//   levels.set(2, 1, 1, 4, 3, 120.0);             // level 2: TONS(p 1, item 1, class 4, rock 3)
//   levels.material(4, 2, 1, 2, 50.0, {1.2, 0.3}); // level 4, process 2, rock 1,
//                                                  // classes 1..2 and NC: 50 t, grades
//   reserves::LevelStore& store = levels.store();
//
// Every call reads the level's record, changes it and writes it back
// through reserves::LevelStore, so the records have the pass's layout.
#pragma once

#include <initializer_list>

#include "reserves/tons.hpp"

namespace support {

class LevelBuilder {
public:
    LevelBuilder(const reserves::ReserveCounts& counts, int nlev);

    reserves::LevelStore& store() { return store_; }
    const reserves::ReserveCounts& counts() const { return store_.counts(); }

    void set(int level, int p, int i, int c, int r, double value);
    // Material of one rock in one process on one level, ore fraction 1:
    // `tonnage` and tonnage x grade m into class NC and classes 1..L, the
    // volume (VARDENS = 1) likewise; added to what the record holds.
    void material(int level, int p, int r, int L, double tonnage, std::initializer_list<double> grades,
                  double volume = 0);

private:
    reserves::LevelStore store_;
    reserves::Tons tons_;
};

}  // namespace support
