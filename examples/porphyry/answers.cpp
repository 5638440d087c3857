/*
 * Prepares the input of three programs: a presort of composites around the blocks, a variogram run
 * and an ordinary kriging run. Each helper states its answers once, as a list of name, value and
 * remark, lays that list over an answer record and writes the same list out as the batch template,
 * so the two cannot drift apart. Grid sizes come from the deposit and the kriging parameters from
 * the fit, so another grid or fit needs no edits here. The presort and the estimation are coupled:
 * their data type and label must agree, and the search radius derives from the range used in
 * kriging.
 */
#include "answers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "programs/estb/estb_answers.hpp"
#include "programs/nbrbl/nbrbl_answers.hpp"
#include "support/answers_builder.hpp"
#include "templates.hpp"
#include "variogram/gamvr_answers.hpp"

namespace example {

namespace {

// ------------------------------------------------------------------ NBRBL

void nbrbl_files(const Deposit& deposit, const SphericalFit& model) {
    const Grid& g = deposit.grid();
    // The radius is rounded to the nearest multiple of 5 m. A fitted range of 90 gives 112.5 m or
    // 22.5 steps, rounded to 23, so 115 m; a range of 100 gives exactly 125 m. Rounding can also
    // go down, by up to 2.5 m, and a range under 2 m would end as a radius of 0.
    const double radius = std::round(1.25 * model.range / 5) * 5;
    std::vector<std::string> heading = common_heading("NBRBL", "block presort", "NBRBL.FLG");
    heading.insert(heading.end(), {"",
                                   "For every block of the window NBRBL finds the nearby 10 m composites and",
                                   "writes them to the sort stream NBRBL401S.DAT with the point file",
                                   "NBRBL401.TMP and the hole file NBRBL401_DH.TMP, which ESTB reads.",
                                   "Blocks of rock code 0 (air) in the rock model R200 are never searched."});
    // Four points in each of six sectors cap a block's data at 24 composites, and with three per
    // hole at least eight holes are needed to reach that. The upper ends of the window are read
    // from the grid, so the window covers the model whatever its size.
    const std::vector<Line> lines{
        txt("ANSNAME", "Porphyry copper example: presort of CU composites", "run title of the report"),
        num("ITSORT", 4, "data: 4 composites (CHED, COMP), 1 samples (SHED, SAMP)"),
        num("INPUTLABEL", 1, "label to presort: 1 = CU"),
        num("IOPT", 2, "search: 2 six sectors around the block, 1 nearest points"),
        num("ISECTPT", 4, "points kept in each of the six sectors (at most 5)"),
        num("MAXPTHOLE", 3, "points taken from one drill hole at most"),
        num("RANGE", radius, "search radius (m), a quarter beyond the variogram range"),
        num("ISO", 0, "0 isotropic search: the grade has no preferred direction"),
        num("IC1", 1, "block window: first column"),
        num("IC2", g.ncol, "last column"),
        num("IR1", 1, "first row"),
        num("IR2", g.nrow, "last row"),
        num("IL1", 1, "first level (level 1 is the lowest bench)"),
        num("IL2", g.nlev, "last level"),
        num("NCODE", 0, "block rock codes to search: 0 all (else ICODE(1) = ...)"),
        num("MCODE", 0, "data rock codes to use: 0 all (else JCODE(1) = ...)"),
    };
    // The defaults go in first and the list on top; in the other order the defaults would
    // overwrite the list. Answers that the list leaves out keep their default.
    frame::AnswerRecord rec(nbrbl::answer_table());
    nbrbl::write_answers(nbrbl::Answers{}, rec);  // the presort's own defaults
    apply(rec, lines);
    support::write_answer_set("NBRBL.ANS", {rec});
    write_template("NBRBL.TPL", heading, lines);
}

// ------------------------------------------------------------------ GAMVR

void gamvr_files(const Deposit& deposit) {
    const Grid& g = deposit.grid();
    const double lag = 10;
    // The lags reach 2.5 ranges, enough to show the sill beyond the rise of the curve, within the
    // limit of 25 lags. A range of 80 m gives 200 / 10 = 20 lags; from 100 m on the limit holds.
    const int lags = std::min(25, static_cast<int>(std::lround(2.5 * deposit.range() / lag)));
    // Vertical pairs cannot be further apart than the model is high, so this count follows the
    // levels: 10 levels give 8 lags, 27 or more give 25. A grid of two levels or fewer would leave
    // no vertical lag.
    const int vertical_lags = std::min(25, g.nlev - 2);
    std::vector<std::string> heading = common_heading("GAMVR", "variogram calculation", "GAMVR.FLG");
    heading.insert(heading.end(), {"",
                                   "GAMVR writes the experimental variograms of the CU composites to VARVAL.001",
                                   "and the report VAROUT.PRN: all directions together, horizontal pairs of",
                                   "any azimuth, and vertical pairs. Direction i is slot i of the arrays.",
                                   "Stored in GAMVR.ANS without batch names: composites (IDTYPE = 4) of label",
                                   "1 (IVALAB), the ordinary semivariogram (IVTYPE = 0), no rock-pair table,",
                                   "no model limits, no polygon, no down-hole direction."});
    // Each braced list fills consecutive slots from the subscript in its name and needs NUMDIR
    // entries. Read downwards, the third entries make the vertical direction: plunge 90, 20 degree
    // windows, 10 m bands and its own lag count. A fourth direction needs a new NUMDIR, a title
    // and one more value in each list.
    const std::vector<Line> lines{
        txt("ANSNAME", "Porphyry copper example: CU variograms", "run title of the report"),
        num("NUMDIR", 3, "number of directions"),
        txt("VTITL(1)", "Omnidirectional", "title of direction 1"),
        txt("VTITL(2)", "Horizontal, all azimuths", "title of direction 2"),
        txt("VTITL(3)", "Vertical", "title of direction 3"),
        num("ANG(1)", {0, 0, 0}, "bearings of directions 1 to 3 (degrees)"),
        num("DIP(1)", {0, 0, 90}, "plunges (degrees down)"),
        num("TILT(1)", {0, 0, 0}, "tilts (degrees)"),
        num("CLASS(1)", {lag, lag, lag}, "lag widths (m): one composite length"),
        num("KLAG(1)", {static_cast<double>(lags), static_cast<double>(lags), static_cast<double>(vertical_lags)},
            "numbers of lags (at most 25)"),
        num("XWIN(1)", {90, 90, 20}, "window half-angles across (degrees; 90 all)"),
        num("XBAND(1)", {0, 0, 10}, "window band widths across (m)"),
        num("ZWIN(1)", {90, 10, 20}, "window half-angles normal (degrees; 90 all)"),
        num("ZBAND(1)", {0, 5, 10}, "window band widths normal (m)"),
        num("TILTTYPE", 1, "1: TILT is a tilt, 2: a rake"),
        num("NCODE", 0, "rock codes that pair: 0 all (else ICODE(1) = ...)"),
        num("ILOG", 0, "1: variogram of ln(CU + THIRD)"),
        num("ICOG", 0, "1: only values from COGMIN to COGMAX"),
    };
    frame::AnswerRecord rec(variogram::gamvr_answers());
    // These answers have no template line. The heading above quotes the values of IDTYPE, IVALAB
    // and IVTYPE in prose, so a change here has to be repeated there.
    rec.set_int("IDTYPE", 4);
    rec.set_int("IVALAB", 1);
    rec.set_int("IRKLAB", 0);
    rec.set_int("IVTYPE", 0);
    rec.set_bool("IMATCH", false);
    // Blanks the title slots before the list is applied. Slots 1 to 3 then get their titles from
    // the list and 4 to 32 stay empty; run after apply, this loop would erase the three titles.
    for (int d = 1; d <= 32; ++d) rec.set_text("VTITL", "", d);
    apply(rec, lines);
    support::write_answer_set("GAMVR.ANS", {rec});
    write_template("GAMVR.TPL", heading, lines);
}

// ------------------------------------------------------------------- ESTB

void estb_files(const Deposit& deposit, const SphericalFit& model) {
    const Grid& g = deposit.grid();
    std::vector<std::string> heading = common_heading("ESTB", "block estimation", "ESTB.FLG");
    heading.insert(heading.end(),
                   {"",
                    "ESTB estimates CU into every block that NBRBL presorted, by ordinary kriging",
                    "with a nugget and one spherical structure fitted to the composites' variogram",
                    "(GAMVR shows it). The kriged grade goes to the model G101 (model type 1,",
                    "label 1), the kriging error to G201; the report is ESTB.PRN and the debug",
                    "block's kriging system goes to ESTBDTL.PRN.",
                    "Stored in ESTB.ANS without batch names: IACC = 2 (blocks discretised by",
                    "3 x 3 points in plan), no log transform, the run title."});
    // ITSORT and INPUTLABEL pick the presort files by name, so they must equal the values given to
    // NBRBL. The debug block comes from integer division: a grid of 25 x 25 x 10 gives column 13,
    // row 13 and level 33 / 4 = 8, the middle of the plan and about three quarters of the way up.
    const std::vector<Line> lines{
        txt("ANSNAME", "Porphyry copper example: ordinary kriging of CU", "run title"),
        num("ITSORT", 4, "presorted data: 4 composites (files NBRBL4nn...)"),
        num("INPUTLABEL", 1, "presorted label: 1 = CU (files NBRBL401...)"),
        num("OUTPUTLABEL", 1, "grade label written: 1 = CU (G101, G201)"),
        num("INTERPL", 1, "1 kriging, 0 inverse distance (power POWER)"),
        num("POWER", 2, "inverse-distance power, when INTERPL = 0"),
        num("MINPT", 3, "fewest data for a block to be estimated"),
        num("NUMANIS", 0, "0: one isotropic set"),
        num("NUMVGMS", 1, "nested structures"),
        num("VMODEL(1)", 1, "structure 1: 1 spherical, 2 linear, 3 exponential, 4 gaussian"),
        num("ANISO(1)", 1, "anisotropy set of structure 1"),
        num("NUGGET", model.nugget, "nugget (CU %^2)"),
        num("SILL(1)", model.sill, "sill of structure 1 (CU %^2)"),
        num("RANGE(1)", model.range, "range of structure 1 (m)"),
        num("IRESET", 1, "1: G101 and G201 start empty (-999.99)"),
        num("UPDATE", 0, "0: every presorted block is updated"),
        num("NODETAIL", 1, "1: kriging detail of the debug block to ESTBDTL.PRN"),
        num("DEBUGCOLUMN", (g.ncol + 1) / 2, "debug block: column"),
        num("DEBUGROW", (g.nrow + 1) / 2, "row"),
        num("DEBUGLEVEL", (3 * g.nlev + 3) / 4, "level"),
    };
    frame::AnswerRecord rec(estb::estb_answers());
    // Set before apply, so a name that is later moved into the list takes its value from there.
    // IACC and the run title are also described in the heading text.
    rec.set_int("IACC", 2);
    rec.set_int("LOGFLAG", 0);
    rec.set_int("SECONDOUT", 0);
    rec.set_text("RUNTITLE", "Ordinary kriging of CU");
    rec.set_int("TILTTYPE", 1);
    rec.set_int("NUMUKLAB", 0);
    rec.set_int("UKLABNUM", 1);
    rec.set_int("UKVINTRP", 1);
    rec.set_int("STOREPASS", 0);
    rec.set_int("PASSLABEL", 1);
    rec.set_int("PASSMODEL", 5);
    rec.set_int("DOONTHEFLY", 0);
    apply(rec, lines);
    support::write_answer_set("ESTB.ANS", {rec});
    write_template("ESTB.TPL", heading, lines);
}

}  // namespace

// The helpers do not depend on each other's files, so their order here is free. The same fit must
// go to the presort and the estimation, or the search radius no longer matches the kriging range.
void write_run_files(const Deposit& deposit, const SphericalFit& model) {
    nbrbl_files(deposit, model);
    gamvr_files(deposit);
    estb_files(deposit, model);
}

}  // namespace example
