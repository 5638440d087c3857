// Phase levels: finishing a level, loading the next one from the phase's
// ton file and classifying its cut-off classes into ore types.
#include <vector>

#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "programs/stepplan/schedule.hpp"

namespace stepplan {

// Keeps the phase on its level while more than 0.1 ton is left, and otherwise goes down level by
// level until one holds material or none remain. Levels are numbered upwards from the toe, so the
// next one is LEVNO - 1.
void Schedule::ADVANCEPHASE(int p) {
    Phase& ph = phase(p);
    if (ph.LVLEFT > 0.1f) {
        PHASEROW(p);
        return;
    }
    // Called while LEVNO and the level totals still describe the finished level; they are cleared
    // right after.
    finished_level_lines(p);
    ph.LVTON = ph.LVVOL = Types{};
    ph.LVMET = ph.LVGRD = TypeGrades{};
    for (;;) {
        const int n = ph.LEVNO - 1;
        if (n < 1) {
            ph.LEVNO = n;
            ph.AVTON = ph.AVVOL = ph.LVTON = ph.LVVOL = Types{};
            ph.AVMET = ph.AVGRD = ph.LVMET = ph.LVGRD = TypeGrades{};
            // True only when the last level has just been finished. A further call takes LEVNO
            // below 0 and does not clear the grid row again, so a phase without levels is
            // recognised by LEVNO <= 0.
            if (n == 0) {
                // With fewer than 12 phases the rows are aligned to the bottom: of 5 phases the
                // first is in row 8 and the last in row 12.
                const int row = NPH >= 12 ? p : p + 12 - NPH;
                for (int c = 1; c <= 13; ++c) platform::kit().clear_cell(kPhaseGrid, c, row);
            }
            return;
        }
        ph.LEVNO = n;
        ph.LEVEL = static_cast<float>(n - 1) * ph.BENCHHT + ph.TOEELEV;
        load_level(ph, n);
        if (ph.LVLEFT > 0.0f) break;  // an empty level is passed over
    }
    classify(ph);
    PHASEROW(p);
}

// Loads the tonnages, volumes and metal above each cut-off and then turns them into amounts per
// class by subtraction.
void Schedule::load_level(Phase& ph, int n) {
    std::fill(ph.CLTON.begin(), ph.CLTON.end(), 0.0f);
    std::fill(ph.CLVOL.begin(), ph.CLVOL.end(), 0.0f);
    std::fill(ph.CLMET.begin(), ph.CLMET.end(), 0.0f);
    const reserves::ReserveCounts counts = ph.counts();
    std::vector<double> block(counts.block_values());
    const int slots = ph.NCUTS + 1;
    for (const auto& e : ph.ton->level(n)) {
        try {
            ph.ton->read_block(e, block);
        } catch (const std::exception&) {
            break;  // a read error ends the level as the end of the file does
        }
        const int r = e.head.rock;
        const float factor = ph.ROCKFACT[static_cast<std::size_t>(r - 1)];
        for (int s = 1; s <= slots; ++s) {
            // The last slot of a block holds the total and becomes class 0. With 3 cut-offs, slots
            // 1 to 3 are classes 1 to 3 and slot 4 is class 0.
            const int c = s == slots ? 0 : s;
            for (int m = 1; m <= ph.NUMPROC; ++m) {
                const auto at = ph.cl(m, c, r);
                const float t = static_cast<float>(block[counts.index(m, 1, s, 1)]);
                ph.CLTON[at] = t;
                if (ph.VARDENS == 1) {
                    ph.CLVOL[at] = static_cast<float>(block[counts.index(m, ph.NMINS + 2, s, 1)]);
                } else if (IUNITS == 1) {
                    // The factor multiplies here and divides in the branch below: 2700 tons with
                    // factor 12 give 1200, while 2700 tons with factor 2.7 give 1000 there.
                    ph.CLVOL[at] = t * factor / 27.0f;
                } else if (factor > 0.0f) {
                    ph.CLVOL[at] = t / factor;
                } else {
                    ph.CLVOL[at] = 0.0f;
                    char& told = ph.factor_told[static_cast<std::size_t>(r - 1)];
                    // Limits the message to one per rock and phase, although this branch is
                    // reached for many classes.
                    if (!told) {
                        told = 1;
                        platform::ERRBOX("ERROR: Rock ton factor = 0.0");
                    }
                }
                for (int i = 1; i <= ph.NMINS; ++i)
                    ph.CLMET[ph.clm(m, i, c, r)] = static_cast<float>(block[counts.index(m, i + 1, s, 1)]);
            }
        }
    }
    // Must be summed before the subtraction below, while class 0 still holds the whole tonnage of
    // a rock and process.
    ph.LVLEFT = 0;
    for (int r = 1; r <= ph.NRCKS; ++r)
        for (int m = 1; m <= ph.NUMPROC; ++m) ph.LVLEFT += ph.CLTON[ph.cl(m, 0, r)];
    // Goes from class 0 upwards, so the next class is still cumulative when it is subtracted.
    // Tonnages of 100, 60 and 25 become 40, 35 and 25; the top class keeps its value.
    for (int r = 1; r <= ph.NRCKS; ++r)
        for (int m = 1; m <= ph.NUMPROC; ++m)
            for (int c = 0; c < ph.NCUTS_PROC[static_cast<std::size_t>(m)]; ++c) {
                for (int i = 1; i <= ph.NMINS; ++i) ph.CLMET[ph.clm(m, i, c, r)] -= ph.CLMET[ph.clm(m, i, c + 1, r)];
                ph.CLTON[ph.cl(m, c, r)] -= ph.CLTON[ph.cl(m, c + 1, r)];
                ph.CLVOL[ph.cl(m, c, r)] -= ph.CLVOL[ph.cl(m, c + 1, r)];
            }
}

void Schedule::classify(Phase& ph) {
    // Waste classes of every process are offered as waste: the level's
    // tonnage left counts them, and the level could not finish otherwise.
    for (int m = 1; m <= ph.NUMPROC; ++m)
        for (int r = 1; r <= ph.NRCKS; ++r)
            for (int c = 0; c <= ph.NCUTS; ++c) {
                // The amounts are added to what the AV totals already hold, so a caller that
                // classifies a level anew must clear them first.
                const auto at = ph.cl(m, c, r);
                const auto k = static_cast<std::size_t>(ph.CLASSMAP[at]);
                ph.AVTON[k] += ph.CLTON[at];
                ph.AVVOL[k] += ph.CLVOL[at];
                for (int i = 1; i <= ph.NMINS_PROC[static_cast<std::size_t>(m)]; ++i) {
                    const auto ii = static_cast<std::size_t>(i - 1);
                    ph.AVMET[k][ii] += ph.CLMET[ph.clm(m, i, c, r)];
                    // The grade comes from the summed metal and tons, not from averaging grades:
                    // 300 and 100 of metal in 100 tons each give 400 / 200 = 2. Without tons it is
                    // 0, which avoids a division by zero.
                    ph.AVGRD[k][ii] = ph.AVTON[k] > 0.0f ? ph.AVMET[k][ii] / ph.AVTON[k] : 0.0f;
                }
            }
}

}  // namespace stepplan
