/*
 * Loads the height grids of a cone run and turns them into whole rounding units with level_index.
 * READTOPOX fills the starting surface and holds each height against the range of the model, while
 * READSEAM fills the layer tops kept inside the packed model and relies on DBCHECK alone.
 * PackedModel::READMODELX replaces the storage of those tops, so READSEAM has to run after it or
 * its levels are lost.
 */
#include "pitlimits/levels.hpp"

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "platform/boxes.hpp"
#include "store/modelfile.hpp"

namespace pitlimits {

bool READTOPOX(const ConeParams& p, ConeReport& report, Surface& topo) {
    if (store::DBCHECK(kSurfaceChannel, 2, 2, p.IPITST, 0) != 0) return false;
    store::DBOPEN(kSurfaceChannel, 2, 2, p.IPITST, 0, static_cast<int>(store::model_recl(p.NCOL)));
    topo.nrow = p.NROW;
    topo.ncol = p.NCOL;
    topo.height.assign(static_cast<std::size_t>(p.NROW) * static_cast<std::size_t>(p.NCOL), 0);
    // Grid heights count from the model base, so the limit does too: NLEV 10, ZBLK 20 and TOPRND
    // 0.5 give 100. A height of exactly 0 or 100 passes.
    const float model_top = static_cast<float>(p.NLEV) * p.ZBLK * p.TOPRND;
    std::vector<float> row(static_cast<std::size_t>(p.NCOL));
    bool reported = false;
    auto report_cell = [&](std::int32_t r, std::int32_t c, float h) {
        // The heading is printed once, ahead of the first bad cell, and the line count restarts
        // from it.
        if (!reported) {
            report.new_page();
            report.out("");
            report.out(" ELEVATION IN INPUT TOPO IS INVALID.  IT IS EITHER");
            report.out(" LESS THAN BOTTOM OF MODEL ( < 0.0 ) OR");
            report.out(" GREATER THAN TOP OF MODEL ( > " + fortio::fmt_f(p.ZORIG + model_top, 10, 3) + ")");
            report.out("");
            report.out("");
            report.lines = 8;
            reported = true;
        }
        report.make_room(0);
        report.out(fortio::FreeLine(fortio::FreeLine::Numbers::Listed)
                       .text(" IROW/ICOL/ELEV ")
                       .num(r)
                       .num(c)
                       .real(static_cast<float>(p.ZORIG + static_cast<double>(h)))
                       .str());
        report.lines += 1;
    };
    // The scan goes on after a bad height so that one run lists them all; the surface is then
    // filled but must not be used, which the false result tells the caller.
    for (std::int32_t r = 1; r <= p.NROW; ++r) {
        store::MODRREC(kSurfaceChannel, row, p.NCOL, r, 1);
        for (std::int32_t c = 1; c <= p.NCOL; ++c) {
            const float h = row[static_cast<std::size_t>(c - 1)];
            if (h < 0.0f) report_cell(r, c, h);
            if (h > model_top) report_cell(r, c, h);
            topo(r, c) = level_index(h, p.TOPRND);
        }
    }
    fortio::channels().close(kSurfaceChannel);
    if (!reported) return true;
    // Starts a fresh page when the closing message might not fit below the list.
    if (report.lines > 54) report.new_page();
    report.out("");
    report.out(" ERRORS WERE FOUND IN THE TOPOGRAPHIC GRID FILE (T200).");
    report.out(" YOU MUST EXPAND THE LIMITS OF YOUR MODEL ACCORDINGLY.");
    report.out(" EXECUTION TERMINATED.");
    report.out("");
    platform::ERRBOX("ERROR: Errors found when reading initial topo");
    return false;
}

bool READSEAM(const ConeParams& p, PackedModel& model) {
    // All grids are checked before the first is read, so a failed check leaves the model's levels
    // untouched.
    for (std::int32_t s = 2; s <= p.NSEAM; ++s)
        if (store::DBCHECK(kSeamGridChannel, 13, 0, 0, s) != 0) {
            platform::ERRBOX("One or more Adjusted Seam models do not exist");
            return false;
        }
    if (store::DBCHECK(kSeamGridChannel, 2, 2, 0, 0) != 0) {
        platform::ERRBOX("Original Topo Grid does not exist!");
        return false;
    }
    std::vector<float> row(static_cast<std::size_t>(p.NCOL));
    for (std::int32_t s = 1; s <= p.NSEAM; ++s) {
        // The top of layer 1 is the original topography; the other layers have a grid of their
        // own. All share one channel, hence the close after each.
        if (s == 1) store::DBOPEN(kSeamGridChannel, 2, 2, 0, 0, static_cast<int>(store::model_recl(p.NCOL)));
        else store::DBOPEN(kSeamGridChannel, 13, 0, 0, s, static_cast<int>(store::model_recl(p.NCOL)));
        for (std::int32_t r = 1; r <= p.NROW; ++r) {
            store::MODRREC(kSeamGridChannel, row, p.NCOL, r, 1);
            for (std::int32_t c = 1; c <= p.NCOL; ++c)
                model.set_SELEV(r, c, s, level_index(row[static_cast<std::size_t>(c - 1)], p.TOPRND));
        }
        fortio::channels().close(kSeamGridChannel);
    }
    return true;
}

}  // namespace pitlimits
