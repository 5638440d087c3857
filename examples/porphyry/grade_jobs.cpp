/*
 * Writes the answer sets, and for five programs a batch template too, that drive the runs on the
 * kriged copper, the composites and the rock codes. write_grade_jobs calls one function per
 * program; each fills an answer record from the grid, the fitted model or fixed choices and writes
 * it out. Where there is a template, one list of lines is both applied to the record and written
 * as the template, so the two carry the same values. The functions share no state, but they must
 * agree on file names, labels and column order wherever one run reads what another wrote.
 */
#include "grade_jobs.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "drilling.hpp"
#include "programs/calcst/calcst_answers.hpp"
#include "programs/chrmap/chrmap_answers.hpp"
#include "programs/huldxf/huldxf_answers.hpp"
#include "programs/nbrpts/nbrpts_answers.hpp"
#include "programs/prvcod/prvcod_answers.hpp"
#include "programs/talycd/talycd_answers.hpp"
#include "programs/txdump/txdump_answers.hpp"
#include "programs/txlod/txlod_answers.hpp"
#include "programs/xvald/xvald_answers.hpp"
#include "support/answers_builder.hpp"
#include "support/txlod_builder.hpp"
#include "templates.hpp"
#include "variogram/plot_answers.hpp"

namespace example {

namespace {

// The variogram run of the main job (GAMVR.TPL): omnidirectional,
// horizontal and vertical.
constexpr int kDirections = 3;

// Takes 1.25 times the range and rounds it to the nearest multiple of 5 m. A range of 150 gives
// 187.5, then 37.5 steps, which std::round takes away from zero to 38, so 190 m. A range below 2 m
// would round to a radius of 0.
double search_radius(const SphericalFit& model) { return std::round(1.25 * model.range / 5) * 5; }

// ----------------------------------------------------------------- NBRPTS

void nbrpts_files(const Deposit& deposit, const SphericalFit& model) {
    // The point window further down runs from 1 to the grid's own counts, so it follows the
    // deposit when its grid changes.
    const Grid& g = deposit.grid();
    std::vector<std::string> heading = common_heading("NBRPTS", "presort for cross-validation", "NBRPTS.FLG");
    heading.insert(heading.end(), {"",
                                   "For every 10 m composite NBRPTS finds its nearest neighbours among the",
                                   "others and writes them to the sort stream NBRPTS401S.DAT with the point",
                                   "file NBRPTS401.TMP and the hole file NBRPTS401_DH.TMP, which XVALD reads."});
    // This list is used twice, by apply for the answer set and by write_template for the template.
    // A value changed here therefore changes in both files; one set on the record alone would be
    // absent from the template.
    const std::vector<Line> lines{
        txt("ANSNAME", "Porphyry copper example: presort for cross-validation", "run title of the report"),
        num("ITSORT", 4, "data: 4 composites (CHED, COMP)"),
        num("INPUTLABEL", 1, "label to presort: 1 = CU"),
        num("IOPT", 1, "search: 1 nearest points, 2 six sectors"),
        num("ISECTPT", 12, "nearest points kept"),
        num("MAXPTHOLE", 3, "points taken from one drill hole at most, as NBRBL"),
        num("RANGE", search_radius(model), "search radius (m), a quarter beyond the variogram range"),
        num("ISO", 0, "0 isotropic search"),
        num("IC1", 1, "window of the points: first column"),
        num("IC2", g.ncol, "last column"),
        num("IR1", 1, "first row"),
        num("IR2", g.nrow, "last row"),
        num("IL1", 1, "first level"),
        num("IL2", g.nlev, "last level"),
        num("EXTEND", 0, "0: no points above the window's top"),
        num("NCODE", 0, "rock codes of the targets: 0 all"),
        num("MCODE", 0, "rock codes of the sources: 0 all"),
    };
    // A default-constructed Answers goes into the record first and the lines are applied over it.
    // In the reverse order the defaults would be written on top of the values chosen here.
    frame::AnswerRecord rec(nbrpts::answer_table());
    nbrpts::write_answers(nbrpts::Answers{}, rec);
    apply(rec, lines);
    support::write_answer_set(nbrpts::kAnswerFile, {rec});
    write_template("NBRPTS.TPL", heading, lines);
}

// ------------------------------------------------------------------ XVALD

void xvald_files(const SphericalFit& model) {
    // The text added to the heading names the answers that are stored without a line in the
    // template. It has to be kept in step with the set_int calls on the record below.
    std::vector<std::string> heading = common_heading("XVALD", "cross-validation", "XVALD.FLG");
    heading.insert(heading.end(), {"",
                                   "XVALD estimates every composite that NBRPTS presorted from its",
                                   "neighbours, with itself left out, by ordinary point kriging with the",
                                   "model of ESTB.TPL, and reports the errors in XVALD.PRN; XVALD.PTS lists",
                                   "value, estimate, weight sum and kriging error of every point.",
                                   "Stored in XVALD.ANS without batch names: IACC = 0 (point kriging),",
                                   "composites (DATATYPE = 4) of label 1 (INPUTLABEL), no log transform."});
    // Nugget, sill and range come from the same fitted model that set_display puts into the
    // variogram plots, so the cross-validation tests the curve that is drawn. NUMVGMS is 1, so
    // only structure 1 is filled in.
    const std::vector<Line> lines{
        txt("ANSNAME", "Porphyry copper example: cross-validation of CU", "run title of the report"),
        num("INTERPL", 1, "1 kriging, 0 inverse distance"),
        num("MINPT", 3, "fewest neighbours for a point to be estimated"),
        num("NUMANIS", 0, "0: one isotropic set"),
        num("NUMVGMS", 1, "nested structures"),
        num("VMODEL(1)", 1, "structure 1: 1 spherical"),
        num("ANISO(1)", 1, "anisotropy set of structure 1"),
        num("NUGGET", model.nugget, "nugget (CU %^2), as ESTB"),
        num("SILL(1)", model.sill, "sill of structure 1 (CU %^2)"),
        num("RANGE(1)", model.range, "range of structure 1 (m)"),
        num("TILTTYPE", 1, "1: tilts"),
        num("NODETAIL", 0, "0: no kriging detail"),
    };
    // The five values set directly on the record have no entry in the lines, so apply leaves them
    // alone and the template does not show them.
    frame::AnswerRecord rec(xvald::answer_table());
    rec.set_text("RUNTITLE", "Cross-validation of CU");
    rec.set_int("DATATYPE", 4);
    rec.set_int("INPUTLABEL", 1);
    rec.set_int("IACC", 0);  // point kriging; the template's bounds begin at 1
    rec.set_int("LISTPTS", 0);
    apply(rec, lines);
    support::write_answer_set(xvald::kAnswerFile, {rec});
    write_template("XVALD.TPL", heading, lines);
}

// ----------------------------------------------------------------- PRVCOD

// Confidence classes from the drilling pattern of spacing s: a block is
// proven between composites at most 1.5 s apart (or within s / 4 of one),
// probable at 2.5 s (s / 2), possible at 4 s (one spacing).
void prvcod_files(const Deposit& deposit) {
    const Grid& g = deposit.grid();
    // The spacing is narrowed to float once here, because the record takes its real answers as
    // floats and the limits below are multiples of it.
    const float s = static_cast<float>(drill_spacing(deposit));
    frame::AnswerRecord r(prvcod::prvcod_answers());
    r.set_text("ANSNAME", "Porphyry copper example: confidence codes");
    // Two composites on opposite sides of a block, each within 2 s of it, are at most 4 s apart.
    // That is the widest spacing the classes below accept, so a change of the last RINT factor
    // calls for a look at this radius too.
    r.set_real("RANGE", 2 * s);
    r.set_int("ISO", 0);
    for (int i = 1; i <= 3; ++i) r.set_real("AX", 1, i);
    r.set_int("NCODE", 0);
    r.set_int("MCODE", 0);
    r.set_int("LABEL", 1);
    r.set_int("ISEARCH", 1);
    r.set_int("MAXPTS", 12);
    // The window is the whole grid, counted from 1 with the last column, row and level included.
    r.set_int("IC1", 1), r.set_int("IC2", g.ncol);
    r.set_int("IR1", 1), r.set_int("IR2", g.nrow);
    r.set_int("IL1", 1), r.set_int("IL2", g.nlev);
    r.set_text("TITLE", "Confidence codes of the CU model");
    // The limits run from the strictest class to the loosest. With s = 50 m, rint is 75, 125 and
    // 200 m and rext is 12.5, 25 and 50 m.
    const float rint[3] = {1.5f * s, 2.5f * s, 4 * s}, rext[3] = {0.25f * s, 0.5f * s, s};
    // The comma joins both settings into the one statement of the loop, so both run for each
    // class. The arrays count from 0 and the record's subscripts from 1, hence i - 1.
    for (int i = 1; i <= 3; ++i) r.set_real("RINT", rint[i - 1], i), r.set_real("REXT", rext[i - 1], i);
    // The codes go to the label the header reserves for them, 2, which keeps them apart from the
    // kriged copper in label 1.
    r.set_int("LABOUT", kConfidenceLabel);
    r.set_int("MODTYPE", 1);
    support::write_answer_set("PRVCOD.ANS", {r});
}

// ------------------------------------------------------- TXDUMP and TXLOD

// The text file of the round trip: column, row, level, the kriged CU (G101)
// with 4 decimals and the rock code (R200), comma-delimited with a header.
constexpr const char* kTextFile = "MODEL.CSV";
// Applies to the copper column only; the other four columns of the text file are written with no
// decimals. It also sets the precision lost in the round trip: 0.123456 comes back as 0.1235.
constexpr int kCuDecimals = 4;

// Describes the text file column by column. TXLOD finds its values by column number, so the order,
// the delimiter, the header line and the missing value set here must match the setup in
// txlod_files.
void txdump_files(const Deposit& deposit) {
    const Grid& g = deposit.grid();
    frame::AnswerRecord r(txdump::txdump_answers());
    r.set_text("ANSNAME", "Porphyry copper example: export of CU and rock");
    r.set_int("NITEMS", 5);
    r.set_text("TXTFILE", kTextFile);
    r.set_int("IDELIM", 1);
    // The three arrays are read in parallel, one position per output column. Position 4, for
    // example, is label 1 of model type 1 with four decimals, the kriged copper, and position 5 is
    // label 0 of model type 3 with none, the rock code.
    const int label[5] = {-3, -2, -1, 1, 0}, model[5] = {0, 0, 0, 1, 3}, ndig[5] = {0, 0, 0, kCuDecimals, 0};
    for (int i = 1; i <= 5; ++i) {
        r.set_int("LABEL", label[i - 1], i);
        r.set_int("MODEL", model[i - 1], i);
        r.set_int("NDIG", ndig[i - 1], i);
        // The same -999.99 is given as the missing value in TXLOD's entries. If the two differed,
        // a missing grade would be read back as a real number.
        r.set_real("VMISS", -999.99f, i);
        r.set_int("COLWIDTH", 12, i);
    }
    r.set_int("ICOL1", 1), r.set_int("ICOL2", g.ncol);
    r.set_int("IROW1", 1), r.set_int("IROW2", g.nrow);
    r.set_int("ILEV1", 1), r.set_int("ILEV2", g.nlev);
    // One header line is asked for here, and txlod_files sets header to 1 so that it is not read
    // as a block.
    r.set_int("IHEAD", 1);
    r.set_int("HEADTYPE", 2);
    r.set_int("IXYZ", 1);
    support::write_answer_set("TXDUMP.ANS", {r});
}

// The counterpart of txdump_files: it takes no deposit, because column, row and level come from
// the text file itself.
void txlod_files() {
    std::vector<std::string> heading = common_heading("TXLOD", "text import", "TXLOD.FLG");
    heading.insert(heading.end(), {"",
                                   "TXLOD reads back the text file that TXDUMP wrote: column, row and level",
                                   "place each line's block, the CU value goes to G103 (label 3, CUTXT,",
                                   "created anew with -999.99) and the rock code to the rock model R200.",
                                   "Stored in TXLOD.ANS without batch names: the five entries (labels -3,",
                                   "-2, -1, 3 and 0 from columns 1 to 5), the header line, -999.99 missing."});
    // Title, file name and delimiter appear here and again in the setup below, so they have to be
    // changed together. The setup also holds what the template has no lines for, the entries and
    // the header.
    const std::vector<Line> lines{
        txt("ANSNAME", "Porphyry copper example: import of CU and rock", "run title of the report"),
        num("NMODELS", 2, "models imported: CU and the rock code"),
        txt("IFILE", kTextFile, "the input file"),
        num("OTYPE", 1, "1: blocks by column, row and level"),
        num("DELIMITER", 1, "1: comma-delimited"),
    };
    support::TxlodSetup s;
    s.title = "Porphyry copper example: import of CU and rock";
    s.file = kTextFile;
    s.delimiter = 1;
    s.header = 1;
    // Each entry starts with a label and the text column it is read from, so kImportLabel takes
    // column 4 and the rock code column 5. The last member is 1 for the copper, whose G103 is made
    // anew, and 0 for the rock code. Importing copper under label 3 leaves the kriged G101
    // untouched for comparison.
    s.entries = {{-3, 1}, {-2, 2}, {-1, 3}, {kImportLabel, 4, 1, -999.99f, 1}, {0, 5, 1, -999.99f, 0}};
    frame::AnswerRecord rec = s.record();
    // The lines are applied after the setup has produced its record, so where both give a value
    // the line's value is the one stored.
    apply(rec, lines);
    support::write_answer_set("TXLOD.ANS", {rec});
    write_template("TXLOD.TPL", heading, lines);
}

// ----------------------------------------------------------------- TALYCD

void talycd_files(const Deposit& deposit) {
    // Only the block window depends on the deposit; the remaining answers are fixed. No template
    // is written, so this answer set is the one place to change them.
    const Grid& g = deposit.grid();
    frame::AnswerRecord r(talycd::talycd_answers());
    r.set_text("ANSNAME", "Porphyry copper example: rock codes of R200");
    r.set_int("ISOURCE", 3);
    r.set_int("ICOL1", 1), r.set_int("ICOL2", g.ncol);
    r.set_int("IROW1", 1), r.set_int("IROW2", g.nrow);
    r.set_int("ILEV1", 1), r.set_int("ILEV2", g.nlev);
    r.set_int("IHOLE1", 1), r.set_int("IHOLE2", 100);
    support::write_answer_set("TALYCD.ANS", {r});
}

// ----------------------------------------------------------------- HULDXF

// The outer faces of the stock's blocks at or above the cut-off, over the
// whole grid, as CUSTOCK.DXF (layer CU_STOCK) and the face file CUSTOCK.DAT.
void huldxf_files(const Deposit& deposit) {
    const Grid& g = deposit.grid();
    std::vector<std::string> heading = common_heading("HULDXF", "block faces to DXF", "HULDXF.FLG");
    heading.insert(heading.end(), {"",
                                   "HULDXF selects the blocks of the porphyry stock (rock 3 in R200) whose",
                                   "kriged CU (G101) is at least the cut-off and writes every face between",
                                   "a selected block and another as a 3DFACE entity of CUSTOCK.DXF and, in",
                                   "local block coordinates, to the face file CUSTOCK.DAT. It writes no",
                                   "report; its flag file holds one blank line.",
                                   "Stored in HULDXF.ANS without a line here: ROCKLABEL = 0 (the rock model",
                                   "R200), which a template cannot set."});
    // The rock test and the grade test both have to pass. With the cut-off at 0.4 %, a stock block
    // of 0.45 % is selected, one of 0.35 % is not, and a host block of 0.45 % is not either.
    // Positive and negative codes both count, so mining a block does not take it out of the
    // selection.
    const std::vector<Line> lines{
        txt("ANSNAME", "Porphyry copper example: the stock above the cut-off", "run title"),
        num("NUMFILES", 1, "output roots"),
        txt("FILEROOT(1)", "CUSTOCK", "root 1: CUSTOCK.DXF and CUSTOCK.DAT"),
        txt("ACADLAYER(1)", "CU_STOCK", "DXF layer of root 1"),
        num("MODEL", 2, "2: rock codes and grade range both"),
        num("NUMROK", 1, "rock codes accepted"),
        num("ROCKS(1)", Intrusive, "3: the porphyry stock"),
        num("UNMINED", 1, "1: positive (unmined) codes count"),
        num("MINED", 1, "1: negative (mined) codes count"),
        num("GMOD", 1, "grade file: model type 1 (kriged)"),
        num("GLAB", 1, "label 1 = CU (G101)"),
        num("MINVAL(1)", kFacesCutoff, "root 1: CU from the cut-off (%)"),
        num("MAXVAL(1)", 100, "to 100 % (excluded)"),
        num("IC1", 1, "window: first column"),
        num("IC2", g.ncol, "last column"),
        num("IR1", 1, "first row"),
        num("IR2", g.nrow, "last row"),
        num("ISTARTL", 1, "first level"),
        num("ISTOPL", g.nlev, "last level"),
        num("WRITEFACEFILE", 1, "1: the face file"),
        num("WRITEDXFFILE", 1, "1: the DXF file"),
    };
    frame::AnswerRecord rec(huldxf::huldxf_answers());
    // Set on the record because a template cannot carry it; a change here also needs the last
    // lines of the heading changed.
    rec.set_int("ROCKLABEL", 0);
    apply(rec, lines);
    support::write_answer_set("HULDXF.ANS", {rec});
    write_template("HULDXF.TPL", heading, lines);
}

// ----------------------------------------------------------------- CALCST

// Pounds of copper per tonne from the kriged CU, block by block into a
// label of its own (G104, made afresh); the record keeps three test grades
// for a run in test mode.
void calcst_files() {
    // The third line of this heading is replaced by index just below. That relies on
    // common_heading returning at least three lines with the sentence about the answer set in
    // third place; adding lines at the end does not shift it.
    std::vector<std::string> heading = common_heading("CALCST", "formula evaluation", "CALCST.FLG");
    // CALCST keeps one answer set per project type: the grade project's.
    heading[2] = "Every NAME = value line sets one answer of the current set of " + calcst::answer_set_name(5);
    heading.insert(heading.end(), {"",
                                   "CALCST computes a label from up to eight inputs by formulas. Here it",
                                   "turns the kriged CU (%) of every block into kilograms and then pounds",
                                   "of copper per tonne, stored as label 4 (G104). Stored in",
                                   "CALCSTG.ANS without batch names: TESTMODE 0 (1 would evaluate only the",
                                   "test grades 0.25, 0.6 and 1.2 % and change no model)."});
    // The formulas refer to the names given in this list, CU for the input and CUKG for the
    // intermediate variable, so a renamed variable must be renamed in the formula that uses it. A
    // grade of 0.6 % gives CUKG = 6 and then 6 * 2.20462 = 13.22772 pounds per tonne.
    const std::vector<Line> lines{
        txt("ANSNAME", "Porphyry copper example: copper per tonne", "run title of the report"),
        num("NUMVARS", 1, "inputs: one"),
        num("LAB(1)", 1, "input 1: grade label 1 = CU"),
        num("ICODE(1)", 1, "of the kriged model (G101)"),
        txt("VARNAME(1)", "CU", "its name in the formulas"),
        num("CALCMISSING(1)", 0, "0: a missing CU gives a missing result"),
        num("NUMINTVARS", 1, "intermediate variables: one"),
        txt("INTVARNAME(1)", "CUKG", "kilograms of copper per tonne"),
        txt("INTFORMULA(1)", "CU*10", "from the grade in %"),
        txt("MAINFORMULA", "CUKG*2.20462", "pounds of copper per tonne"),
        txt("NAMEMISSING", "MISS", "the missing value -999.99 in the formulas"),
        num("OUTLAB", kPoundsLabel, "label of the result: 4, beyond the project's three"),
        num("OUTICODE", 1, "its model type: G104"),
        num("USEOUTMISS", 0, "0: a missing result stays -999.99"),
        num("INIT", 1, "1: the output is made afresh, full of -999.99, before the run"),
    };
    frame::AnswerRecord rec(calcst::calcst_answers());
    rec.set_int("TESTMODE", 0);
    // The test grades are stored although TESTMODE is 0, so a test run needs only that one answer
    // changed. They are not in the lines and so not in the template; the heading repeats them as
    // text.
    const float grades[3] = {0.25f, 0.6f, 1.2f};
    for (int t = 1; t <= 3; ++t) rec.set_real("TESTVAL", grades[t - 1], t, 1);
    apply(rec, lines);
    // The file name comes from the same call as the name in the heading, which keeps the
    // template's text true to the file written.
    support::write_answer_set(calcst::answer_set_name(5), {rec});
    write_template("CALCST.TPL", heading, lines);
}

// ----------------------------------------------------------------- CHRMAP

// The kriged CU (G101) of the level through the middle of the stock as a
// character map, in classes of 0.1 % from 0 to 1.5 % (values above print
// ">").
void chrmap_files(const Deposit& deposit) {
    const Grid& g = deposit.grid();
    chrmap::Answers a;
    a.ANSNAME = "Porphyry copper example: kriged CU of one level";
    a.RPTTITLE = "Kriged copper (%) in classes of 0.1";
    // The class width follows from these values: (1.5 - 0) / 15 = 0.1 %. Changing RHIGH or NCLASS
    // alone changes the width, and the report title above, which states 0.1, would then be wrong.
    a.IRANGE = 1, a.RLOW = 0.0f, a.RHIGH = 1.5f, a.NCLASS = 15;
    // Both ends of the level range get the same value, so one level is printed. Integer division
    // takes the lower of two middle levels: 20 levels give 10, 21 give 11 and a single level gives
    // 1.
    a.LEV1 = a.LEV2 = (g.nlev + 1) / 2;
    a.ICOL1 = 1, a.ICOL2 = g.ncol, a.IROW1 = 1, a.IROW2 = g.nrow;
    a.KIND = 1, a.LABEL = 1;
    frame::AnswerRecord r(chrmap::chrmap_answers());
    // The struct is complete before it is encoded; a field changed after this call would not reach
    // the record.
    chrmap::encode_answers(a, r);
    support::write_answer_set("CHRMAP.ANS", {r});
}

// ---------------------------------------------------------- GAMDRW, GAMPRT

// The fitted model in every direction of the main job's variogram run,
// drawn with the variance line, as calculated (not relative).
void set_display(frame::AnswerRecord& r, const SphericalFit& model) {
    // Shared by the plot and the chart so that both show the same model. It relies on the two
    // answer tables using the same names and subscripts for these fields.
    r.set_int("IAUTOVAR", 1);
    r.set_real("NUGGET", static_cast<float>(model.nugget));
    r.set_int("IRELAT", 0);
    // The same isotropic model goes to each of the three directions. For VXTYPE, SILL and RANGE
    // the first subscript is the nested structure, 1 as NVNEST allows, and the second is the
    // direction.
    for (int d = 1; d <= kDirections; ++d) {
        r.set_int("IOPT", 3, d);
        r.set_int("PRINTVAR", 1, d);
        r.set_int("NVNEST", 1, d);
        r.set_int("VXTYPE", 1, 1, d);
        r.set_real("SILL", static_cast<float>(model.sill), 1, d);
        r.set_real("RANGE", static_cast<float>(model.range), 1, d);
    }
    // The directions the run does not have get IOPT 1 instead of 3 and no model. The loop starts
    // right after the last real direction, so a larger kDirections moves both loops together.
    for (int d = kDirections + 1; d <= variogram::kMaxDirections; ++d) r.set_int("IOPT", 1, d);
}

// The record comes from new_plot_answers, not straight from a table as in gamprt_files; the titles
// and the shared display settings are then laid over it.
void gamdrw_files(const SphericalFit& model) {
    frame::AnswerRecord r = variogram::new_plot_answers(1);
    r.set_text("ANSNAME", "Porphyry copper example: CU variograms");
    r.set_text("PROJTITL", "Porphyry copper example");
    set_display(r, model);
    r.set_real("PAIRSIZE", 0.08f);
    support::write_answer_set("GAMDRW.ANS", {r});
}

void gamprt_files(const SphericalFit& model) {
    frame::AnswerRecord r(variogram::gamprt_answers());
    r.set_text("ANSNAME", "Porphyry copper example: CU variogram charts");
    // The axis scales are filled for the full number of directions the record holds, not just the
    // three in use, so no direction is left without one.
    for (int d = 1; d <= variogram::kMaxDirections; ++d) {
        r.set_int("AUTOHZ", 1, d);
        r.set_int("AUTOVR", 1, d);
        r.set_real("VSCLHZ", 10, d);
        r.set_real("VSCLVR", 0.1f, d);
    }
    set_display(r, model);
    r.set_text("ZTITL", "Porphyry copper example");
    support::write_answer_set("GAMPRT.ANS", {r});
}

}  // namespace

// Multiplies the full-size spacing by the grid's scale, so a deposit at scale 0.5 has its holes at
// half the distance and the confidence limits shrink with it. It stands outside the unnamed
// namespace because the header offers it to other code.
double drill_spacing(const Deposit& deposit) { return kFullSpacing * deposit.grid().scale; }

// No call uses a result of an earlier one, so the order here is free. The order matters when the
// programs run: NBRPTS before XVALD, and TXDUMP before TXLOD.
void write_grade_jobs(const Deposit& deposit, const SphericalFit& model) {
    nbrpts_files(deposit, model);
    xvald_files(model);
    prvcod_files(deposit);
    txdump_files(deposit);
    txlod_files();
    talycd_files(deposit);
    gamdrw_files(model);
    gamprt_files(model);
    huldxf_files(deposit);
    calcst_files();
    chrmap_files(deposit);
}

}  // namespace example
