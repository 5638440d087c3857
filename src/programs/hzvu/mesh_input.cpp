/*
 * Reads the grid that HZVU draws and gives its nodes their pens. RGRID_HZVU picks the file by
 * project type, reads a whole level into GRID and then moves the wanted window to the corner.
 * SETPEN works on that window, so it has to come afterwards, and uses ICOLOR to turn values into
 * pen numbers.
 */
#include "programs/hzvu/mesh_input.hpp"

#include <cmath>
#include <cstddef>
#include <string>

#include "projection/grid_input.hpp"
#include "platform/boxes.hpp"
#include "platform/stop.hpp"
#include "store/definitions.hpp"
#include "store/modelfile.hpp"

namespace hzvu {

namespace {

std::size_t row_at(int r) { return static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(store::kRowWidth); }

bool refuse_grid() {
    platform::ERRBOX(kGridReadError);
    return false;
}

// One labelled file: checked, opened and its level read.
bool read_level(int channel, std::span<float> GRID, const store::Project& P, int itype, int isub, int label,
                int extra, int level) {
    // Nothing is opened when the check fails, and GRID is then left as it was.
    if (store::DBCHECK(channel, itype, isub, label, extra) != 0) return false;
    store::DBOPEN(channel, itype, isub, label, extra, static_cast<int>(store::model_recl(P.NCOL)));
    store::MODREAD(channel, GRID, P.NCOL, P.NROW, level);
    return true;
}

// The seam list is indexed by the seam number: one outside it is refused
// before any file is named.
bool read_seam_grade(int channel, std::span<float> GRID, const GridChoice& g, const store::Project& P) {
    if (g.LEVEL < 1 || g.LEVEL > store::defs::kMaxSeams) {
        platform::ERRBOX("ERROR: Seam number " + std::to_string(g.LEVEL) + " of HZVU.ANS is not within 1 to " +
                         std::to_string(store::defs::kMaxSeams));
        return false;
    }
    store::SeamList seams;
    store::SEAMREAD(channel, seams);
    // The channel serves the seam list first and the grade model after it. The seam's code selects
    // the file, which is why level 1 is read whatever LEVEL says.
    const std::int32_t code = seams.codes[static_cast<std::size_t>(g.LEVEL - 1)];
    return read_level(channel, GRID, P, 15, g.MODTYPE, g.label, code, 1);
}

}  // namespace

bool RGRID_HZVU(int channel, std::span<float> GRID, const GridChoice& g, const store::Project& P) {
    bool read = false;
    switch (P.ITYPE) {
        case 2: {
            static constexpr int kSurfaceTypes[] = {2, 7, 12, 13};
            if (g.MODTYPE < 1 || g.MODTYPE > 4) return refuse_grid();
            // MODTYPE 1 to 4 picks types 2, 7, 12 and 13. Types 12 and 13 carry the label in the
            // extra argument: MODTYPE 3 with label 40 asks for type 12, label 0, extra 40.
            const int itype = kSurfaceTypes[g.MODTYPE - 1];
            const bool numbered = itype == 12 || itype == 13;
            read = read_level(channel, GRID, P, itype, 2, numbered ? 0 : g.label, numbered ? g.label : 0, g.LEVEL);
            break;
        }
        case 3:
            read = read_level(channel, GRID, P, 3, 2, 0, 0, g.LEVEL);
            break;
        case 5:
            read = P.seam_mode == 1 ? read_seam_grade(channel, GRID, g, P)
                                    : read_level(channel, GRID, P, 5, g.MODTYPE, g.label, 0, g.LEVEL);
            break;
        case 6:
            switch (projection::PIT_SURFACE(GRID, channel, P.NCOL, P.NROW, P.NLEV, P.lev_size,
                                             projection::EndOfFile::Ignored)) {
                case projection::PitSurface::Done:
                    read = true;
                    break;
                case projection::PitSurface::CheckFailed:
                    // Returns without the message box that a failed read gets.
                    return false;
                case projection::PitSurface::ReadFailed:
                    return refuse_grid();
            }
            break;
        default:
            return refuse_grid();
    }
    if (!read) return false;
    // GRID has to hold the full NCOL by NROW level up to this point, even for a small window.
    // Afterwards node (IC1, IR1) is the first element.
    projection::move_window(GRID, g.IC1, g.IC2, g.IR1, g.IR2, P.NCOL, P.NROW);
    return true;
}

std::int16_t ICOLOR(float value, float interval) {
    // The classes repeat every seven intervals. Value 25 with interval 10 gives 2.5, a fraction of
    // about 0.357 after the division by 7, then 3.5, so class 3 and pen 23; 75 wraps round to pen
    // 21. Negative values end in class 1. The interval must not be 0.
    float t = value / interval;
    t = t / 7.0f;
    const float f = t - std::trunc(t);
    const float p = std::trunc(f * 7.0f + 1.0f);
    // Also a value that is not a number takes the first class.
    const int k = p >= 1.0f ? (p > 7.0f ? 7 : static_cast<int>(p)) : 1;
    return static_cast<std::int16_t>(k + 20);
}

void SETPEN(std::span<const float> GRID, std::span<std::int16_t> IARRAY, int nc, int nr, float PENINT) {
    for (int r = 1; r <= nr; ++r) {
        const std::size_t at = row_at(r);
        for (int c = 0; c < nc; ++c) {
            const float v = GRID[at + static_cast<std::size_t>(c)];
            std::int16_t pen = 0;
            // Pen 0 marks a missing node, which is not drawn. The test on PENINT also keeps ICOLOR
            // from dividing by zero; without an interval every other node gets pen 1.
            if (v != store::kMissing) pen = PENINT > 0.0f ? ICOLOR(v, PENINT) : std::int16_t{1};
            IARRAY[at + static_cast<std::size_t>(c)] = pen;
        }
    }
}

}  // namespace hzvu
