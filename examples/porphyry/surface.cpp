/*
 * Writes the input of the surface project: a simulated survey of the deposit's topography, the
 * exact heights to compare with, and an answer set for each program that will process them. The
 * programs are linked through files: the survey points feed the gridding, the topography grid
 * feeds ISOWR, and ISOWR's contours feed LNPLAN, DRAPEVU and EDGPT, so names shared between sets
 * have to agree. Some sets are built from a list of lines that also yields a template; others fill
 * a typed struct or set the record's fields directly. write_reloct stands apart and prepares the
 * copying of a grid from another project's folder.
 */
#include "surface.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "geom/rotation.hpp"
#include "programs/drapevu/drapevu_answers.hpp"
#include "programs/edgpt/edgpt_answers.hpp"
#include "programs/hzvu/hzvu_answers.hpp"
#include "programs/isowr/isowr_answers.hpp"
#include "programs/lnplan/lnplan_answers.hpp"
#include "programs/nbrgd/nbrgd_answers.hpp"
#include "programs/reloct/reloct_run.hpp"
#include "programs/splvl/splvl_answers.hpp"
#include "programs/srfpro/srfpro_answers.hpp"
#include "rock.hpp"
#include "store/defs_layout.hpp"
#include "store/polyline_writer.hpp"
#include "support/answers_builder.hpp"
#include "support/defs_builder.hpp"
#include "support/points2d_builder.hpp"
#include "support/titblock_builder.hpp"
#include "templates.hpp"
#include "trigrid/answers.hpp"
#include "variogram/gamvr_answers.hpp"

namespace example {

namespace {

// The survey pattern, its jitter, the NBRGD search radius and the variogram lag are all multiples
// of this value, so they scale together.
constexpr double kSurveySpacing = 15;      // m
constexpr std::uint64_t kSurveySeed = 7;   // the survey's own stream of the deposit's generator

// Samples the true topography on a jittered square pattern that reaches beyond the grid on all
// sides. The generator is created here from a fixed seed, so repeated calls for the same deposit
// return the same points in the same order.
std::vector<support::Point2d> survey(const Deposit& deposit) {
    const Grid& g = deposit.grid();
    Rng rng(Deposit::kSeed + kSurveySeed);
    // The loops below run to nx and ny inclusive and start one spacing outside the grid. For a
    // width of 600 m, nx is 40 + 2 = 42, which gives 43 columns at nominal positions from -15 to
    // 615 m. The margin matters because DELGRD fills a cell only inside a triangle; without it,
    // cells along the edge could be left without a height.
    const int nx = static_cast<int>(std::ceil(g.width() / kSurveySpacing)) + 2;
    const int ny = static_cast<int>(std::ceil(g.length() / kSurveySpacing)) + 2;
    std::vector<support::Point2d> pts;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            // The jitter is a third of the spacing, 5 m either way. The outer columns therefore
            // stay at least 10 m outside the grid, and neighbours along a row stay at least 5 m
            // apart in x, so points cannot coincide. x is drawn before y, and swapping the two
            // would change the whole survey.
            const double x = (i - 1) * kSurveySpacing + rng.uniform(-1, 1) * kSurveySpacing / 3;
            const double y = (j - 1) * kSurveySpacing + rng.uniform(-1, 1) * kSurveySpacing / 3;
            pts.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(deposit.topography(x, y))});
        }
    return pts;
}

// Writes the same points twice, in local coordinates for the programs and in world coordinates as
// a CSV, and then the true elevations at the cell centres. The truth comes straight from the
// formula and not from the points, so the difference between it and a gridded surface shows the
// error of sampling and gridding.
void write_survey_files(const Deposit& deposit, const std::vector<support::Point2d>& pts) {
    const Grid& g = deposit.grid();
    support::write_points2d("NBRGD.TMP", pts);
    char line[96];
    fortio::TextFile csv("SURVEY.CSV", fortio::Status::Replace);
    csv.write_line("EAST,NORTH,ELEV");
    for (const auto& p : pts) {
        // LOC2WLD converts its last three arguments in place, so it works on copies; the points
        // themselves stay local.
        double x = p.x, y = p.y, z = p.v;
        geom::LOC2WLD(g.origin_east, g.origin_north, g.origin_elev, 0, x, y, z);
        std::snprintf(line, sizeof line, "%.3f,%.3f,%.3f", x, y, z);
        csv.write_line(line);
    }
    csv.close();
    fortio::TextFile truth("TRUETOPO.CSV", fortio::Status::Replace);
    truth.write_line("COL,ROW,ELEV");
    for (int r = 1; r <= g.nrow; ++r)
        for (int c = 1; c <= g.ncol; ++c) {
            std::snprintf(line, sizeof line, "%d,%d,%.4f", c, r,
                          g.origin_elev + deposit.topography(deposit.centre_x(c), deposit.centre_y(r)));
            truth.write_line(line);
        }
    truth.close();
}

// ------------------------------------------------------------------ NBRGD

void nbrgd_files(const Deposit& deposit) {
    const Grid& g = deposit.grid();
    std::vector<std::string> heading = common_heading("NBRGD", "presort of the topography", "NBRGD.FLG");
    heading.insert(heading.end(), {"",
                                   "For every node of the grid NBRGD finds the nearby survey points of",
                                   "NBRGD.TMP, two in each of the eight octants, and writes them to the sort",
                                   "stream NBRGDS.DAT with the clip file GRDE.CLP for the surface gridder."});
    // This one list fills both the answer record and the template, so a value changed here changes
    // in both.
    const std::vector<Line> lines{
        txt("ANSNAME", "Porphyry copper example: presort of the topography", "run title of the report"),
        num("IOPT", 2, "search: 2 octants, 1 nearest points"),
        num("ISECTPT", 2, "points in each octant (at most 6)"),
        num("RANGE", 3 * kSurveySpacing, "search radius (m): three survey spacings"),
        num("ISO", 0, "0 isotropic search"),
        num("IC1", 1, "grid window: first column"),
        num("IC2", g.ncol, "last column"),
        num("IR1", 1, "first row"),
        num("IR2", g.nrow, "last row"),
        num("MODTYPE", 1, "points: 1 a surface"),
        num("MODLABEL", 0, "surface 0: the topography (NBRGD.TMP)"),
        num("USEFAULT", 0, "0: no fault zones"),
    };
    // The AX values are set on the record alone, so they do not appear in the template; the same
    // goes for other fields set outside the list in the functions below.
    frame::AnswerRecord rec(nbrgd::nbrgd_answers());
    for (int i = 1; i <= 3; ++i) rec.set_real("AX", 1, i, 1);
    apply(rec, lines);
    support::write_answer_set("NBRGD.ANS", {rec});
    write_template("NBRGD.TPL", heading, lines);
}

// ----------------------------------------------------------------- DELGRD

void delgrd_files(const Deposit& deposit) {
    const Grid& g = deposit.grid();
    std::vector<std::string> heading = common_heading("DELGRD", "triangulation of the topography", "DELGRD.FLG");
    heading.insert(heading.end(), {"",
                                   "DELGRD triangulates the survey points of NBRGD.TMP and gives every grid",
                                   "cell inside a triangle the height of the triangle's plane: the",
                                   "topography grid T200. Stored in DELGRD.ANS without a batch name:",
                                   "MODLABEL = 0 (the topography; the template takes surfaces 1 to 99)."});
    // The window spans the whole grid, with columns and rows counted from 1 and both ends
    // included.
    const std::vector<Line> lines{
        txt("ANSNAME", "Porphyry copper example: topography grid", "run title of the report"),
        num("IC1", 1, "grid window: first column"),
        num("IC2", g.ncol, "last column"),
        num("IR1", 1, "first row"),
        num("IR2", g.nrow, "last row"),
        num("MODTYPE", 1, "points: 1 a surface"),
        num("WRITEFILE", 1, "1: the triangles to OUTFILE as closed polylines"),
        txt("OUTFILE", "TRIANGLES.CNT", "polyline file of the triangles"),
    };
    frame::AnswerRecord rec(trigrid::delgrd_answers());
    rec.set_int("MODLABEL", 0);
    rec.set_int("LABOUT", 1);
    apply(rec, lines);
    support::write_answer_set("DELGRD.ANS", {rec});
    write_template("DELGRD.TPL", heading, lines);
}

// ------------------------------------------------------------------ GAMVR

// Variograms of the topography along the rows (east) and the columns
// (north), in lags of one survey spacing.
void gamvrt_files(const Deposit& deposit) {
    const Grid& g = deposit.grid();
    // The lags reach no further than half the shorter side of the grid, since longer distances
    // leave few pairs of points, and stop at 25. A shorter side of 600 m gives 0.5 * 600 / 15 = 20
    // lags, or 300 m; one of 900 m would give 30 and is cut to 25, or 375 m.
    const int lags = std::min(25, static_cast<int>(0.5 * std::min(g.width(), g.length()) / kSurveySpacing));
    frame::AnswerRecord rec(variogram::gamvr_answers());
    rec.set_text("ANSNAME", "Porphyry copper example: topography variograms");
    rec.set_int("IDTYPE", 4);
    rec.set_int("ILOG", 1);          // surface kind 1: a surface
    rec.set_bool("IMATCH", false);   // surface 0: the topography
    rec.set_int("NUMDIR", 2);
    const char* titles[2] = {"Topography, east", "Topography, north"};
    // All 32 direction slots are given values although NUMDIR uses two. Slot 1 looks east (90) and
    // slot 2 north (0); the rest repeat the eastern settings with an empty title. A third
    // direction would need its own title and angle here as well as a higher NUMDIR.
    for (int d = 1; d <= 32; ++d) {
        rec.set_text("VTITL", d <= 2 ? titles[d - 1] : "", d);
        rec.set_real("ANG", d == 2 ? 0.0f : 90.0f, d);
        rec.set_real("CLASS", static_cast<float>(kSurveySpacing), d);
        rec.set_int("KLAG", lags, d);
        rec.set_real("XWIN", 22.5f, d);
        rec.set_real("ZWIN", 90, d);
    }
    rec.set_int("TILTTYPE", 1);
    rec.set_text("ITITL", "Porphyry copper example: topography");
    support::write_answer_set("GAMVRT.ANS", {rec});
}

// ------------------------------------------------------------------ ISOWR

// Contours of the triangulated topography T200 every kContourInterval m
// over the whole grid, as the polyline file TOPO.CNT.
void isowr_files(const Deposit& deposit) {
    const Grid& g = deposit.grid();
    std::vector<std::string> heading = common_heading("ISOWR", "contours of the topography", "ISOWR.FLG");
    heading.insert(heading.end(), {"",
                                   "ISOWR traces the contour lines of the topography grid T200 over the",
                                   "window at every multiple of the interval and writes them, thinned, in",
                                   "world coordinates to the polyline file TOPO.CNT. It writes no report.",
                                   "Stored in ISOWR.ANS without a line here: NCONT = 0 (interval contours)",
                                   "and ILEV = 0 (the topography), which a template cannot set."});
    // DIGFILE comes from kContourFile, the constant that the LNPLAN, DRAPEVU and EDGPT sets also
    // name as their input. ISOWR has to run before those three, and it in turn needs the grid T200
    // that DELGRD makes.
    const std::vector<Line> lines{
        txt("ANSNAME", "Porphyry copper example: contours of the topography", "run title"),
        num("CONTINT", kContourInterval, "contour interval (m)"),
        num("ZOFF", 0, "levels on the multiples of the interval"),
        num("IC1", 1, "grid window: first column"),
        num("IC2", g.ncol, "last column"),
        num("IR1", 1, "first row"),
        num("IR2", g.nrow, "last row"),
        txt("DIGFILE", kContourFile, "the polyline file"),
    };
    frame::AnswerRecord rec(isowr::isowr_answers());
    rec.set_int("NCONT", 0);
    rec.set_int("ILEV", 0);
    apply(rec, lines);
    support::write_answer_set("ISOWR.ANS", {rec});
    write_template("ISOWR.TPL", heading, lines);
}

// ------------------------------------------------------------------- HZVU

// The triangulated topography T200 in perspective from the south-south-west,
// hidden lines removed, pens by 10 m of elevation, with its title block.
void hzvu_files(const Deposit& deposit) {
    const Grid& g = deposit.grid();
    // The answers are collected in a typed struct, and encode_answers then carries them over to
    // the record, so a field has to be set before that call to reach the file.
    hzvu::Answers a;
    a.ANSNAME = "Porphyry copper example: topography in perspective";
    a.MODTYPE = 1, a.LEVEL = 1, a.IPROJ = 2;
    a.AZIM = 30, a.DIP = 30, a.PENINT = 10, a.IHIDE = 1;
    a.IC1 = 1, a.IC2 = g.ncol, a.IR1 = 1, a.IR2 = g.nrow;
    a.SRFLABEL = 0;
    frame::AnswerRecord rec(hzvu::hzvu_answers());
    hzvu::encode_answers(a, rec);
    support::write_answer_set("HZVU.ANS", {rec});
    // Starts from the sample title block and replaces the texts that belong to this example; items
    // not assigned here keep the sample's wording. The plots of later programs share this block,
    // so a change shows on their sheets too.
    plot::TitleBlock t = support::sample_titblock();
    t.item2 = "Porphyry copper example";
    t.title = "TOPOGRAPHY";
    // The name has 23 characters and 17 blanks follow, so SURFACE begins at column 41.
    t.right_upper = std::string("PORPHYRY COPPER EXAMPLE").append(17, ' ') + "SURFACE";
    t.right_lower = std::string(120, ' ');
    t.designer = "GEO";
    t.figure = "PER";
    t.project_no = "EX-1";
    t.date = "08-Jul-12";
    support::write_titblock({t});
}

// ----------------------------------------------------------------- SRFPRO

// The topography T200 profiled on the rock project's three east-west
// sections (SCOORD.ANS, include set 1), with elevation lines every 10 m and
// the plan strip with its world grid every 100 m: SEAMPRO.ANS, the name a
// surface project gives SRFPRO's answer set. Its plot frames take the title
// block of HZVU.
void srfpro_files(const Deposit& deposit) {
    // The section definitions have to be in the folder for the run, because the answer set only
    // refers to them by include set (INCSET).
    support::write_defs(store::defs::kSectionFile, section_records(deposit));
    frame::AnswerRecord rec(srfpro::srfpro_answers());
    rec.set_text("ANSNAME", "Porphyry copper example: topography on the sections");
    rec.set_real("CHRSIZ", 0.5f);
    rec.set_int("IPLNGRD", 1), rec.set_real("PLNGRD", 100);
    rec.set_int("IELEV", 1), rec.set_real("ELEVINT", 10);
    rec.set_int("IPLAN", 1);
    // The last argument is the slot, here 0, which matches the number the topography has as a
    // surface elsewhere in this project.
    rec.set_int("ITOPO", 1, 0);
    rec.set_real("VEXAG", 1);
    rec.set_int("PENTOPO", 3), rec.set_int("PENELEV", 2), rec.set_int("PENCOORD", 1), rec.set_int("PENTITLE", 1);
    rec.set_int("PENSECL", 1), rec.set_int("PENGRID", 2), rec.set_int("PENFRAME", 1);
    rec.set_real("OVERTOL", 0.01f);
    rec.set_int("ISECMODE", 4), rec.set_int("INCSET", 1);
    support::write_answer_set("SEAMPRO.ANS", {rec});
}

// ----------------------------------------------------------------- LNPLAN

// ISOWR's contours TOPO.CNT drawn level by level over every level the
// topography crosses: on each level the contours of its middle (pen 3), of
// its crest 5 m above (pen 4) and of its toe 5 m below (pen 2), labelled
// with whole metres, with column and row ticks, the world grid every 100 m
// and the title block of HZVU.
void lnplan_files(const Deposit& deposit) {
    const Grid& g = deposit.grid();
    // The range of the true topography at the cell centres decides which levels are drawn. The
    // start values are far outside any real height, so the first cell replaces both.
    double lo = 1e30, hi = -1e30;
    for (int r = 1; r <= g.nrow; ++r)
        for (int c = 1; c <= g.ncol; ++c) {
            const double z = deposit.topography((c - 0.5) * g.block, (r - 0.5) * g.block);
            lo = std::min(lo, z), hi = std::max(hi, z);
        }
    lnplan::Answers a;
    a.ANSNAME = fortio::pad("Porphyry copper example: contours by level", 64);
    a.LSIZE = 0.6f, a.ANNSIZE = 0.8f;
    a.IFRAME = 2, a.ICGRID = 2, a.GRIDSP = 100;
    a.IC1 = 1, a.IC2 = g.ncol, a.IR1 = 1, a.IR2 = g.nrow;
    a.LABDEC = -1;
    a.FRPENS = {1, 2, 3, 4, 5};
    a.DIGFILE = fortio::pad(kContourFile, 512);
    // Turns a height above the base into a level number counted from 1. With 10 m blocks a lowest
    // point of 43 m gives floor(4.3) + 1 = 5, the level from 40 to 50 m, while exactly 50 m
    // already belongs to level 6. The clamp keeps the result within the model, which needs nlev to
    // be at least 1.
    a.MINLEV = std::clamp(static_cast<int>(std::floor(lo / g.block)) + 1, 1, g.nlev);
    a.MAXLEV = std::clamp(static_cast<int>(std::floor(hi / g.block)) + 1, 1, g.nlev);
    a.BYLEVEL = 1;
    // Each slot is a switch, an offset and a pen that belong together by index. The offsets are
    // plain metres, half of a 10 m bench, and are not derived from g.block.
    a.ENABLE[0] = 1, a.OFFSET[0] = 0, a.LINEPEN[0] = 3;
    a.ENABLE[1] = 1, a.OFFSET[1] = 5, a.LINEPEN[1] = 4;
    a.ENABLE[2] = 1, a.OFFSET[2] = -5, a.LINEPEN[2] = 2;
    a.ZTOL = 0.5f;
    a.PLOTDIG = 1;
    frame::AnswerRecord rec(lnplan::lnplan_answers());
    lnplan::encode_answers(a, rec);
    support::write_answer_set("LNPLAN.ANS", {rec});
}

// ----------------------------------------------------------------- DRAPEVU

// ISOWR's contours TOPO.CNT draped over the topography T200 in perspective,
// seen at azimuth 30 from 30 degrees up at twice the vertical scale,
// the eye distance and the title block (HZVU's) left to the program.
void drapevu_files(const Deposit& deposit) {
    const Grid& g = deposit.grid();
    drapevu::Answers a;
    a.ANSNAME = fortio::pad("Porphyry copper example: contours draped over the topography", 64);
    a.LEVEL = 1, a.IPROJ = 2;
    // Azimuth and dip repeat those of the HZVU view, so the two pictures show the ground from the
    // same side; change them together to keep them comparable.
    a.AZIM = 30, a.DIP = 30, a.VEXAG = 2, a.EYEDIST = 0;
    a.IC1 = 1, a.IC2 = g.ncol, a.IR1 = 1, a.IR2 = g.nrow;
    a.DIGFILE = fortio::pad(kContourFile, 512);
    frame::AnswerRecord rec(drapevu::drapevu_answers());
    drapevu::encode_answers(a, rec);
    support::write_answer_set("DRAPEVU.ANS", {rec});
}

// ------------------------------------------------------------------ SPLVL

// A waste dump of three benches in the grid's south-west, its contours
// written as DUMP.CNT: rectangles over a third of the grid each way, the
// upper two set in by two blocks a bench, the lowest bench's toe the
// multiple of 10 m at or below the highest ground under it. SPLVL stores
// the dump surface as pit 1.
void splvl_files(const Deposit& deposit) {
    const Grid& g = deposit.grid();
    // First and last columns and rows of the footprint, counted from 1 and both included. With 60
    // columns it runs from 7 to 24, 18 columns wide. Multiplying by 4 before dividing by 10 loses
    // less to integer rounding: 25 columns give 10, where 25 / 10 * 4 would give 8.
    const int c1 = g.ncol / 10 + 1, c2 = g.ncol * 4 / 10, r1 = g.nrow / 10 + 1, r2 = g.nrow * 4 / 10;
    double high = -1e30;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) high = std::max(high, deposit.topography(deposit.centre_x(c), deposit.centre_y(r)));
    // Rounding is done on the height above the base, and the origin is added afterwards. A highest
    // point of 347 m gives a toe of 340 m above the base, so ground under the dump can stand up to
    // 10 m higher than the toe.
    const double toe = g.origin_elev + 10 * std::floor(high / 10);
    std::string text;
    for (int k = 0; k < kDumpBenches; ++k) {
        // Each bench steps in two more blocks on every side, and the extra metre puts its edges
        // just inside the cell borders instead of on them. With 20 m blocks the insets are 1, 41
        // and 81 m. The third bench loses 8 blocks and 2 m in each direction, so a smaller
        // footprint would turn its rectangle inside out.
        const double inset = 2 * k * g.block + 1;
        // c1 - 1 blocks reach the west border of the first column and c2 blocks the east border of
        // the last, so the outline encloses whole columns before the inset. The rows below work
        // the same way.
        const double x1 = g.origin_east + (c1 - 1) * g.block + inset, x2 = g.origin_east + c2 * g.block - inset;
        const double y1 = g.origin_north + (r1 - 1) * g.block + inset, y2 = g.origin_north + r2 * g.block - inset;
        // The contour is taken at the bench's middle, 5 m above its own toe: for a dump toe at 340
        // m the three lie at 345, 355 and 365 m. The 5 in the header matches the five points that
        // follow.
        store::append_polyline_header(text, static_cast<float>(toe + 10 * k + 5), 5);
        // Runs counter-clockwise from the south-west corner and repeats that corner at the end,
        // which closes the outline.
        for (const auto& [x, y] : std::initializer_list<std::pair<double, double>>{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}})
            store::append_polyline_point(text, x, y);
    }
    fortio::TextFile cnt(kDumpFile, fortio::Status::Replace);
    cnt.write_lines(text);
    cnt.close();
    splvl::Answers a;
    a.ANSNAME = fortio::pad("Porphyry copper example: waste dump of three benches &DUMP.PRN&", 64);
    a.POLYFILE = fortio::pad(kDumpFile, 512);
    // The dump is built up from surface 0, the topography, so T200 has to exist before SPLVL runs.
    a.STARTLAB = 0, a.DUMPLAB = 1;
    frame::AnswerRecord rec(splvl::splvl_answers());
    splvl::encode_answers(a, rec);
    support::write_answer_set("SPLVL.ANS", {rec});
}

// ------------------------------------------------------------------ EDGPT

// Every point of ISOWR's contours TOPO.CNT (process code 0) with the
// elevation of T200 at its place, into TOPO.XYZ.
void edgpt_files() {
    edgpt::Answers a;
    a.ANSNAME = fortio::pad("Porphyry copper example: contour points on the topography", 64);
    a.LINEFILE = fortio::pad(kContourFile, 512);
    a.XYZFILE = fortio::pad(kContourPointsFile, 512);
    // Equal ends make the code range select the single code 0.
    a.CODEMIN = a.CODEMAX = 0;
    frame::AnswerRecord rec(edgpt::edgpt_answers());
    edgpt::encode_answers(a, rec);
    support::write_answer_set("EDGPT.ANS", {rec});
}

}  // namespace

// Generates the whole survey again just to count it. The fixed seed and the same grid make the
// result equal to the number of points write_surface_project writes.
int survey_points(const Deposit& deposit) { return static_cast<int>(survey(deposit).size()); }

// The survey is made once and handed on; the other functions need just the deposit or nothing at
// all. The calls follow the order in which the programs depend on each other's output, with
// gridding before contouring and contouring before the programs that read the contours.
void write_surface_project(const Deposit& deposit) {
    write_survey_files(deposit, survey(deposit));
    nbrgd_files(deposit);
    delgrd_files(deposit);
    gamvrt_files(deposit);
    isowr_files(deposit);
    hzvu_files(deposit);
    srfpro_files(deposit);
    lnplan_files(deposit);
    drapevu_files(deposit);
    splvl_files(deposit);
    edgpt_files();
}

// Shorthand for the usual case, the topography grid T200, under the standard answer set name.
void write_reloct(const std::string& surface_folder) {
    write_reloct(surface_folder, "T200", "RELOCT.ANS", "Porphyry copper example: topography from the surface project");
}

// The grid keeps its name in the receiving project, since the same file goes into FILEIN and
// FILEOUT, and the folder alone tells source from target. Callers that copy several grids need a
// different answer_set for each, because each call writes a set holding a single record.
void write_reloct(const std::string& folder, const std::string& file, const std::string& answer_set,
                  const std::string& title) {
    frame::AnswerRecord rec(reloct::reloct_answers());
    rec.set_text("ANSNAME", title);
    rec.set_text("DIROLD", folder);
    rec.set_text("FILEIN", file);
    rec.set_text("FILEOUT", file);
    rec.set_int("IOPTION", 3);  // a new file, -999.99 where the other project has none
    rec.set_real("FILL", -999.99f);
    support::write_answer_set(answer_set, {rec});
}

}  // namespace example
