/*
 * Assigns a phase character to each block of a print window and recodes lines of those characters
 * for printing. PHASINIT must succeed first: it reads the topography and pit surfaces row by row,
 * compares them with the block centres and fills the array that GETPHASE reads. REFORM then works
 * on a line of such characters, using the phase count PHASINIT stored. Both share one abort
 * counter, which runs on from call to call.
 */
#include "programs/stgmap/phase_blocks.hpp"

#include <cmath>
#include <limits>

#include "fortio/channels.hpp"
#include "frame/run.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "store/modelfile.hpp"

namespace stgmap {

// The counter starts one short of kEvery, so call 1 asks, calls 2 to 4096 return false unasked,
// and call 4097 asks again.
bool AbortPoll::aborted() {
    if (++count_ < kEvery) return false;
    count_ = 0;
    return frame::user_aborted();
}

// The second test overrides the first: a list starting 0, 12 becomes 12, 12 with one phase, while
// 0, 0 or 5, 0 ends with none.
void prepare_phases(std::array<std::int32_t, kMaxPhases>& PHS, std::int32_t& NPHASE) {
    if (PHS[0] == 0) {
        NPHASE = 1;
        PHS[0] = PHS[1];
    }
    if (PHS[1] == 0) NPHASE = 0;
}

float quantize_topography(float v, float scale) {
    // Written as a negated comparison so that a NaN, which compares false, is caught too.
    if (!(v > store::kMissing)) return std::numeric_limits<float>::lowest();
    const float q = std::trunc(v / scale);
    // Limited before the cast, because converting a float outside the 16-bit range is undefined.
    // With scale 0.5, 1234.7 gives 2469 steps and 1234.5, and the highest result is 16383.5.
    const float limited = q > 32767.0f ? 32767.0f : q < -32768.0f ? -32768.0f : q;
    return static_cast<float>(static_cast<std::int16_t>(limited)) * scale;
}

int PhaseModel::PHASINIT(std::span<const std::int32_t> PHS, std::int32_t NPHASE, const Window& w,
                         std::int32_t ncol, float lev_size, float scale, bool interactive) {
    w_ = w;
    if (w.blocks() > kMaxPhaseBlocks) {
        platform::ERRBOX("ERROR: Too many phase blocks for this version");
        return 1;
    }
    NPHASE_ = NPHASE;
    // Entry 0 stays 0, the topography's label, so pit e sits at index e.
    PHASE_.fill(0);
    for (int e = 1; e <= NPHASE; ++e) PHASE_[static_cast<std::size_t>(e)] = PHS[static_cast<std::size_t>(e - 1)];

    auto& ch = fortio::channels();
    int unit = kFirstSurfaceChannel;
    for (int e = 0; e <= NPHASE; ++e) {
        while (ch.is_open(unit)) ++unit;
        INUNIT_[static_cast<std::size_t>(e)] = unit;
        const std::int32_t label = PHASE_[static_cast<std::size_t>(e)];
        if (store::DBCHECK(unit, 2, 2, label, 0) != 0) return 1;
        store::DBOPEN(unit, 2, 2, label, 0, static_cast<int>(store::model_recl(ncol)));
        ++unit;
    }

    auto& k = platform::kit();
    if (interactive) k.put_string(platform::kStatusText, "Initializing Values");
    const std::size_t width = static_cast<std::size_t>(ncol);
    TOPOVAL_.assign(width * static_cast<std::size_t>(NPHASE + 1), 0.0f);
    auto surface = [&](int e) {
        return std::span<float>(TOPOVAL_).subspan(static_cast<std::size_t>(e) * width, width);
    };
    const std::int64_t nrows = w.nrows(), ncols = w.ncols();
    for (std::int32_t j = w.IROW1; j <= w.IROW2; ++j) {
        if (interactive && frame::user_aborted()) return 1;
        for (int e = 0; e <= NPHASE; ++e)
            store::MODRREC(INUNIT_[static_cast<std::size_t>(e)], surface(e), ncol, j, 1);
        for (float& v : surface(0)) v = quantize_topography(v, scale);
        if (interactive) {
            k.put_string(platform::kStatusText, "Setting Phases");
            k.put_progress(platform::kStatusBar, 1);
        }
        for (std::int32_t c = w.ICOL1; c <= w.ICOL2; ++c) {
            if (interactive && abort_.aborted()) return 1;
            const std::size_t col = static_cast<std::size_t>(c - 1);
            // The index found for a level is never above the one of the
            // level below: the search goes on from there.
            int from = NPHASE;
            // Rows run fastest, then columns, then levels, as GETPHASE expects. In a window of 10
            // rows and 4 columns, the same block one level up is 40 characters on.
            char* out = PHCHAR_.data() + (c - w.ICOL1) * nrows + (j - w.IROW1);
            for (std::int32_t m = w.ILEV1; m <= w.ILEV2; ++m) {
                if (interactive && abort_.aborted()) return 1;
                const float centre = (static_cast<float>(m) - 0.5f) * lev_size;
                int found = -1;
                // Finds the last surface in the list at or above the block centre. With topography
                // 100 and pits at 60 and 40, a centre of 55 stops at pit 1 and gives 'B', phase 2;
                // 25 gives 'C', below the last pit.
                for (int e = from; e >= 0; --e)
                    if (TOPOVAL_[static_cast<std::size_t>(e) * width + col] >= centre) {
                        found = e;
                        break;
                    }
                out[(m - w.ILEV1) * nrows * ncols] = static_cast<char>(found < 0 ? '@' : 64 + found + 1);
                if (found < 0) {
                    // Every level above is air as well.
                    from = -1;
                } else {
                    from = found;
                }
            }
        }
    }
    return 0;
}

namespace {

// Bounds are exclusive and tried from the last down, which needs GCODES ascending. With bounds 0,
// 0.5 and 1, a grade of 0.5 gets the first code; a grade equal to the lowest bound gets it too.
char grade_character(float g, const Coding& c) {
    for (std::int32_t j = c.NCODES; j >= 1; --j)
        if (g > c.GCODES[static_cast<std::size_t>(j - 1)]) return c.PCODES[static_cast<std::size_t>(j - 1)];
    if (g == c.GCODES[0]) return c.PCODES[0];
    return '@';
}

// The sign is ignored and the match is exact; the first of duplicate codes wins.
char rock_character(float r, const Coding& c) {
    const float a = std::fabs(r);
    for (std::int32_t j = 1; j <= c.NCODES; ++j)
        if (a == c.GCODES[static_cast<std::size_t>(j - 1)]) return c.PCODES[static_cast<std::size_t>(j - 1)];
    return '?';
}

}  // namespace

// Recodes in place, so a line must hold fresh phase characters; a second pass would take map
// characters for phases.
int PhaseModel::REFORM(std::span<char> line, std::span<const float> grade, std::span<const float> rock,
                       const Coding& c, bool interactive) {
    const std::int32_t np = NPHASE_;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (interactive && abort_.aborted()) return 1;
        const int p = static_cast<unsigned char>(line[i]) - 64;
        // A grade equal to the cutoff counts as ore.
        const bool ore = !(c.ORECUT > grade[i]);
        switch (c.ICHOICE) {
            // Adding 32 makes the letter lower case: phase 2 prints 'B' for ore and 'b' for waste.
            case 1:
                if (p == 0)
                    line[i] = ' ';
                else if (p <= np)
                    line[i] = ore ? line[i] : static_cast<char>(line[i] + 32);
                else
                    line[i] = ore ? '+' : '-';
                break;
            case 2:
            case 3:
                // Only blocks of the last phase are coded: with three phases, air and phases 1 and
                // 2 print blank. With no phases, both position tests are skipped and every block
                // is coded.
                if (np != 0 && p < np)
                    line[i] = ' ';
                else if (np != 0 && p > np)
                    line[i] = '*';
                else if (!ore)
                    line[i] = '-';
                else
                    line[i] = c.ICHOICE == 2 ? grade_character(grade[i], c) : rock_character(rock[i], c);
                break;
            default:
                platform::ERRBOX("ERROR: Illegal choice code in REFORM Subroutine");
                return 1;
        }
    }
    return 0;
}

}  // namespace stgmap
