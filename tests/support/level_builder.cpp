/*
 * Adds test figures to the reserve records one level at a time, through a single tons_ buffer that
 * both edits share and reload first.
 */
#include "support/level_builder.hpp"

namespace support {

LevelBuilder::LevelBuilder(const reserves::ReserveCounts& counts, int nlev) : store_(counts, nlev), tons_(counts) {}

void LevelBuilder::set(int level, int p, int i, int c, int r, double value) {
    tons_.load(store_, level);
    tons_.at(p, i, c, r) = value;
    tons_.save(store_, level);
}

void LevelBuilder::material(int level, int p, int r, int L, double tonnage, std::initializer_list<double> grades,
                            double volume) {
    const reserves::ReserveCounts& c = counts();
    tons_.load(store_, level);
    const int NC = c.classes();
    for (int k = 1; k <= NC; ++k) {
        // With NC = 5 and L = 2 this visits classes 1, 2 and 5; an L of NC or more still adds to
        // class NC once.
        if (k > L && k != NC) continue;
        tons_.at(p, 1, k, r) += tonnage;
        int m = 1;
        for (double g : grades) {
            // A grade beyond NMINSMAX would land in item NMINSMAX + 2, which holds the volume.
            if (m > c.NMINSMAX) break;
            tons_.at(p, 1 + m, k, r) += tonnage * g;
            ++m;
        }
        if (c.VARDENS == 1) tons_.at(p, c.NMINSMAX + 2, k, r) += volume;
    }
    tons_.save(store_, level);
}

}  // namespace support
