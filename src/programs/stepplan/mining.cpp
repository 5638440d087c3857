// Taking tonnage from a phase's current level and from the stockpile, and
// the grid cells that show the result.
#include <cmath>

#include "platform/kit.hpp"
#include "programs/stepplan/schedule.hpp"

namespace stepplan {

namespace {

// A grade: metal over tons, 0 when the tons are too small to divide by.
float ratio(float metal, float tons) { return std::fabs(tons) > 0.01f ? metal / tons : 0.0f; }

// A request above this is no tonnage: MINEPHASE reads it as "whatever is still needed", while in
// RECLAIMSTOCK it simply exceeds the stock, so take gives the whole pile.
constexpr float kAll = 1.0e20f;

}  // namespace

// Turns a request of q tons into the fractions TAKEFR and LEFTFR, which the callers then apply to
// tons, volume and metal alike. 30 tons out of 120 gives 0.25 and 0.75; 119.95 out of 120 gives 1
// and 0. For q of zero or more, the division is reached only with at least 0.1 ton available, so
// an empty source takes the second branch.
void Schedule::take(int k, float q, float available) {
    const auto ki = static_cast<std::size_t>(k);
    if (q <= available - 0.1f) {
        TAKEFR[ki] = q / available;
        LEFTFR[ki] = 1.0f - q / available;
    } else {  // within a tenth of a ton of all there is: all of it
        TAKEFR[ki] = 1.0f;
        LEFTFR[ki] = 0.0f;
    }
}

// Mines x tons of type kk, or of each type from 0 to NORE when kk is negative. The first loop
// settles the fractions and the totals by type; the second applies the same fractions to the
// tonnage by rock, so both views stay in step.
void Schedule::MINEPHASE(int p, int kk, float x) {
    Phase& ph = phase(p);
    // The rock loop below visits the cells of all types, so a type outside k1..k2 must have take 0
    // and left 1 to pass through it unchanged.
    TAKEFR.fill(0.0f);
    STOCKFR.fill(0.0f);
    LEFTFR.fill(1.0f);
    const int k1 = kk < 0 ? 0 : kk, k2 = kk < 0 ? NORE : kk;
    for (int k = k1; k <= k2; ++k) {
        const auto ki = static_cast<std::size_t>(k);
        float q = x;
        if (x > kAll) {
            q = NEED[static_cast<std::size_t>(GOAL[ki])];
            if (q < 0.0f) q = 0.0f;
        }
        take(k, q, ph.AVTON[ki]);
        // Each type's request sees the needs the types before it left.
        const float t = ph.AVTON[ki] * TAKEFR[ki];
        const float v = TAKEFR[ki] * ph.AVVOL[ki];
        MINTON += t;
        MINVOL += v;
        // Volume per ton of this cut, used to split the volume between schedule and stockpile in
        // the same ratio as the tons.
        const float per_ton = t > 0.0f ? v / t : 0.0f;
        ph.LVLEFT -= t;
        if (ph.LVLEFT < 0.01f) ph.LVLEFT = 0.0f;
        // Type 0 is scheduled whole even beyond its need, so its STOCKFR stays 0 and it gets no
        // stockpile.
        if (k == 0 || t <= NEED[ki]) {
            NEED[ki] -= t;
            SCHTON[ki] += t;
            SCHVOL[ki] += v;
            STOCKFR[ki] = 0.0f;
        } else {
            // Only the part above the need goes to the stockpile. With 40 needed and 100 mined, e
            // is 60, STOCKFR is 0.6, 40 tons are scheduled and the need ends at 0. A need already
            // below zero counts as 0 here, so the whole cut is stockpiled.
            const float e = t - std::max(NEED[ki], 0.0f);
            STOCKFR[ki] = t > 0.0f ? e / t : 0.0f;
            STKTON[ki] += e;
            STKVOL[ki] += e * per_ton;
            // The net from stock falls when ore goes in and rises when RECLAIMSTOCK takes it out,
            // so it can be negative.
            NETTON[ki] -= e;
            NETVOL[ki] -= e * per_ton;
            SCHTON[ki] += t - e;
            SCHVOL[ki] += v - e * per_ton;
            NEED[ki] = NEED[ki] - t + e;
            // Ore sent to the stockpile also counts towards the tonnage wanted of type 0.
            NEED[0] -= e;
        }
        ph.LVTON[ki] += t;
        ph.LVVOL[ki] += v;
        // Types with the same goal share one need. If types 1 and 2 share 100 tons and type 1
        // supplies 60, both now show 40, and that is what type 2 is asked for next.
        for (int k2b = 0; k2b <= NORE; ++k2b)
            if (GOAL[static_cast<std::size_t>(k2b)] == GOAL[ki]) NEED[static_cast<std::size_t>(k2b)] = NEED[ki];
        ph.AVTON[ki] *= LEFTFR[ki];
        ph.AVVOL[ki] *= LEFTFR[ki];
        const int items = ph.NMINS_PROC[static_cast<std::size_t>(OTPROC[ki])];
        for (int i = 1; i <= items; ++i) {
            const auto ii = static_cast<std::size_t>(i - 1);
            // The metal taken is worked out before the next line scales AVMET down. The grades can
            // be formed here because the tons they divide by were already updated above.
            const float metal = TAKEFR[ki] * ph.AVMET[ki][ii];
            ph.AVMET[ki][ii] *= LEFTFR[ki];
            ph.AVGRD[ki][ii] = ratio(ph.AVMET[ki][ii], ph.AVTON[ki]);
            ph.LVMET[ki][ii] += metal;
            ph.LVGRD[ki][ii] = ratio(ph.LVMET[ki][ii], ph.LVTON[ki]);
            if (STOCKFR[ki] > 0.0f) {
                STKMET[ki][ii] += STOCKFR[ki] * metal;
                NETMET[ki][ii] -= STOCKFR[ki] * metal;
                STKGRD[ki][ii] = ratio(STKMET[ki][ii], STKTON[ki]);
                NETGRD[ki][ii] = ratio(NETMET[ki][ii], NETTON[ki]);
            }
            SCHMET[ki][ii] += (1.0f - STOCKFR[ki]) * metal;
            SCHGRD[ki][ii] = ratio(SCHMET[ki][ii], SCHTON[ki]);
        }
    }
    // Rock detail: what each rock sent to the mill and to the stockpile.
    for (int m = 1; m <= ph.NUMPROC; ++m)
        for (int r = 1; r <= ph.NRCKS; ++r) {
            const int j = ph.CMROW[static_cast<std::size_t>(r - 1)];
            // CMROW counts from 1. A rock with no valid row gets no row totals, but its stockpile
            // and its remaining tonnage are still updated.
            MatrixRow* row = j >= 1 && j <= static_cast<int>(rows.size()) ? &rows[static_cast<std::size_t>(j - 1)] : nullptr;
            RockStock& stock = rock_stock[static_cast<std::size_t>(ph.SLOT[static_cast<std::size_t>(r - 1)])];
            for (int c = 0; c <= ph.NCUTS_PROC[static_cast<std::size_t>(m)]; ++c) {
                const auto at = ph.cl(m, c, r);
                const auto k = static_cast<std::size_t>(ph.CLASSMAP[at]);
                // Copies of the cell's tons and volume as they stood before this cut; the scaling
                // by LEFTFR has to come after every use of them. Of 100 tons with f 0.5 and s 0.6,
                // 20 go to the row, 30 to the stockpile and 50 remain.
                const float T = ph.CLTON[at], V = ph.CLVOL[at], f = TAKEFR[k], s = STOCKFR[k];
                if (row) {
                    row->ROCKTON[k] += T * f * (1.0f - s);
                    row->ROCKVOL[k] += V * f * (1.0f - s);
                }
                if (k != 0) {
                    stock.RSTON[k] += T * f * s;
                    stock.RSVOL[k] += V * f * s;
                    for (int i = 1; i <= ph.NMINS; ++i)
                        stock.RSMET[k][static_cast<std::size_t>(i - 1)] += ph.CLMET[ph.clm(m, i, c, r)] * f * s;
                }
                ph.CLTON[at] *= LEFTFR[k];
                ph.CLVOL[at] *= LEFTFR[k];
                for (int i = 1; i <= ph.NMINS_PROC[static_cast<std::size_t>(m)]; ++i) {
                    float& metal = ph.CLMET[ph.clm(m, i, c, r)];
                    if (row) row->ROCKMET[k][static_cast<std::size_t>(i - 1)] += metal * f * (1.0f - s);
                    metal *= LEFTFR[k];
                }
            }
        }
}

// Moves x tons of stockpiled type kk, or x tons of each ore type when kk is negative, into the
// schedule. The request isn't limited to the need, so NEED may drop below zero; MINEPHASE then
// treats such a need as a request for 0.
void Schedule::RECLAIMSTOCK(int kk, float x) {
    for (int k = 1; k <= NORE; ++k) {
        TAKEFR[static_cast<std::size_t>(k)] = 0.0f;
        LEFTFR[static_cast<std::size_t>(k)] = 1.0f;
    }
    const int k1 = kk < 0 ? 1 : kk, k2 = kk < 0 ? NORE : kk;
    for (int k = k1; k <= k2; ++k) take(k, x, STKTON[static_cast<std::size_t>(k)]);
    for (int k = k1; k <= k2; ++k) {
        const auto ki = static_cast<std::size_t>(k);
        const float f = TAKEFR[ki];
        // Both amounts are fixed before the pile is reduced, so that schedule, net and stockpile
        // change by the same tons and volume.
        const float t = STKTON[ki] * f, v = f * STKVOL[ki];
        RECVOL += v;
        RECTON += t;
        STKTON[ki] -= t;
        STKVOL[ki] -= v;
        NETTON[ki] += t;
        NETVOL[ki] += v;
        SCHTON[ki] += t;
        SCHVOL[ki] += v;
        NEED[ki] -= t;
        for (int k2b = 1; k2b <= NORE; ++k2b)
            if (GOAL[static_cast<std::size_t>(k2b)] == GOAL[ki]) NEED[static_cast<std::size_t>(k2b)] = NEED[ki];
        const int items = phases.front().NMINS_PROC[static_cast<std::size_t>(OTPROC[ki])];
        for (int i = 1; i <= items; ++i) {
            const auto ii = static_cast<std::size_t>(i - 1);
            const float metal = f * STKMET[ki][ii];
            SCHMET[ki][ii] += metal;
            SCHGRD[ki][ii] = ratio(SCHMET[ki][ii], SCHTON[ki]);
            STKMET[ki][ii] -= metal;
            STKGRD[ki][ii] = ratio(STKMET[ki][ii], STKTON[ki]);
            NETMET[ki][ii] += metal;
            NETGRD[ki][ii] = ratio(NETMET[ki][ii], NETTON[ki]);
        }
        // The stockpile of each rock code; the period's rows receive what
        // is reclaimed of their rocks.
        for (std::size_t slot = 0; slot < rock_stock.size(); ++slot) {
            RockStock& stock = rock_stock[slot];
            // A slot_row of 0 means the rock has no row: its stockpile still shrinks by LEFTFR,
            // but no row is credited.
            const int j = slot_row[slot];
            MatrixRow* row = j > 0 ? &rows[static_cast<std::size_t>(j - 1)] : nullptr;
            if (row) {
                row->ROCKTON[ki] += f * stock.RSTON[ki];
                row->ROCKVOL[ki] += f * stock.RSVOL[ki];
                for (int i = 1; i <= items; ++i)
                    row->ROCKMET[ki][static_cast<std::size_t>(i - 1)] += stock.RSMET[ki][static_cast<std::size_t>(i - 1)] * f;
            }
            stock.RSTON[ki] *= LEFTFR[ki];
            stock.RSVOL[ki] *= LEFTFR[ki];
            for (int i = 1; i <= items; ++i) stock.RSMET[ki][static_cast<std::size_t>(i - 1)] *= LEFTFR[ki];
        }
    }
}

void Schedule::GOALGRID() {
    auto& kit = platform::kit();
    // Common goals need an extra row 3 for the combined tonnage, which pushes the need down to row
    // 4. GRIDLABELS sets its labels by the same rule.
    const int need_row = ICOMMON == 1 ? 4 : 3;
    for (int k = 0; k <= NORE; ++k) {
        const auto ki = static_cast<std::size_t>(k);
        // Type 0 has one column, 2, and each ore type has two, for tons and grade: type 1 uses 3
        // and 4, type 2 uses 5 and 6.
        const int col = k == 0 ? 2 : 2 * k + 1;
        kit.put_cell_real(kGoalGrid, col, 1, TARGET[ki], TFMT);
        kit.put_cell_real(kGoalGrid, col, 2, SCHTON[ki], TFMT);
        if (k > 0) kit.put_cell_real(kGoalGrid, col + 1, 2, SCHGRD[ki][0], GFMT);
        kit.put_cell_real(kGoalGrid, col, need_row, NEED[ki], TFMT);
    }
    if (ICOMMON != 1) return;
    for (int k = 1; k <= NORE; ++k) {
        const int g = GOAL[static_cast<std::size_t>(k)];
        // Only the first type of each goal shows the combined figures; the later ones are already
        // in its sum.
        bool first = true;
        for (int k2 = 1; k2 < k; ++k2)
            if (GOAL[static_cast<std::size_t>(k2)] == g) first = false;
        if (!first) continue;
        float tons = 0, metal = 0;
        for (int k2 = k; k2 <= NORE; ++k2)
            if (GOAL[static_cast<std::size_t>(k2)] == g) {
                tons += SCHTON[static_cast<std::size_t>(k2)];
                // Grades are weighted by tons: 100 tons at 1.0 with 300 at 2.0 give 700 / 400 =
                // 1.75.
                metal += SCHTON[static_cast<std::size_t>(k2)] * SCHGRD[static_cast<std::size_t>(k2)][0];
            }
        kit.put_cell_real(kGoalGrid, 2 * k + 1, 3, tons, TFMT);
        kit.put_cell_real(kGoalGrid, 2 * k + 2, 3, tons > 0.0f ? metal / tons : 0.0f, GFMT);
    }
}

// Shows the available tons and grades of phase p, or the stockpile when p is 0.
void Schedule::PHASEROW(int p) {
    auto& kit = platform::kit();
    if (p == 0) {
        for (int k = 1; k <= NORE; ++k) {
            kit.put_cell_real(kStockGrid, 2 * k, 1, STKTON[static_cast<std::size_t>(k)], TFMT);
            kit.put_cell_real(kStockGrid, 2 * k + 1, 1, STKGRD[static_cast<std::size_t>(k)][0], GFMT);
        }
        return;
    }
    const Phase& ph = phase(p);
    // Fewer than 12 phases are set against the bottom of the grid: with 5 phases, phase 1 is in
    // row 8 and phase 5 in row 12.
    const int row = NPH >= 12 ? p : p + 12 - NPH;
    kit.put_cell_real(kPhaseGrid, 2, row, ph.LEVEL, TFMT);
    kit.put_cell_real(kPhaseGrid, 3, row, ph.AVTON[0], TFMT);
    for (int k = 1; k <= std::min(NORE, kMaxOre); ++k) {
        kit.put_cell_real(kPhaseGrid, 2 * k + 2, row, ph.AVTON[static_cast<std::size_t>(k)], TFMT);
        kit.put_cell_real(kPhaseGrid, 2 * k + 3, row, ph.AVGRD[static_cast<std::size_t>(k)][0], GFMT);
    }
}

}  // namespace stepplan
