/*
 * Builds a synthetic coal field from closed formulas and writes it out as a project, grids, drill
 * holes and answer sets. The surfaces, the truth table and the holes are all sampled from tops(),
 * and the coal quality from calorific(), so the exact grids and the drilled points describe the
 * same ground. Positions are local metres from the field's south-west corner and heights are
 * metres above the model base; the origin is added where world coordinates go into the CSV files.
 * The loops over s count layers from 1, while the arrays count from 0, hence the many s - 1.
 */
#include "seam.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "deposit.hpp"
#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "pitlimits/slopes.hpp"
#include "programs/floatlim/floatlim_answers.hpp"
#include "programs/nbrgd/nbrgd_answers.hpp"
#include "programs/shlton/shlton_answers.hpp"
#include "reserves/pit_design.hpp"
#include "store/defs_layout.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/defs_builder.hpp"
#include "support/model_builder.hpp"
#include "support/points2d_builder.hpp"
#include "trigrid/answers.hpp"

namespace example {

namespace {

// In metres. The hole count and the NBRGD search radius (2.5 spacings) follow a change here, but
// the 20 m jitter in write_holes does not; it has to stay below half the spacing for each hole to
// keep to its own square.
constexpr double kHoleSpacing = 100;
constexpr std::uint64_t kHoleSeed = 11;  // the holes' own stream of the family's generator
constexpr int kMoneyLabel = 1, kQualityLabel = 2;
constexpr double kPi = 3.14159265358979;

// The height is at most 57 + 1.5 + 0.0015 * 1000 = 60 m in the full field, which is just the 12
// levels of 5 m, so the ground does not rise out of the model. Larger waves or a longer field
// would need more levels.
double topography(double x, double y) {
    return 57 + 1.5 * std::sin(2 * kPi * x / 700) * std::cos(2 * kPi * y / 900) + 0.0015 * y;
}

// Thickness of layer k (0 = overburden .. 5 = seam C) at (x, y); the floor
// reaches the base.
double thickness(int k, double x, double y) {
    // For x >= 0 the constant part outweighs the wave in each case, so a layer thins without
    // vanishing: seam A stays between 1.7 and 3.3 m, for example. That keeps the tops in strictly
    // falling order wherever the clamp in tops() does not act.
    switch (k) {
        case 0: return 6 + 0.02 * x + 1.0 * std::sin(2 * kPi * y / 800);
        case 1: return 2.5 + 0.8 * std::sin(2 * kPi * (x + y) / 900);
        case 2: return 5 + 1.2 * std::cos(2 * kPi * x / 650);
        case 3: return 4 + 1.0 * std::cos(2 * kPi * (x - 0.5 * y) / 1100);
        case 4: return 7 + 1.5 * std::sin(2 * kPi * y / 750);
        default: return 2.5 + 0.6 * std::sin(2 * kPi * (x - y) / 800);
    }
}

// Tops of the layers 1 .. 7 (layer 1's is the topography), heights above
// the base, never below it.
std::array<double, kLayers> tops(double x, double y) {
    std::array<double, kLayers> t{};
    t[0] = topography(x, y);
    // Each top is the one above less the thickness of the layer between them. At (0, 0) this gives
    // 57, 51, 48.5, 42.3, 37.3, 30.3 and 27.8. The clamp at 0 gives layers that would reach below
    // the base zero thickness instead of negative heights.
    for (int k = 1; k < kLayers; ++k) t[k] = std::max(0.0, t[k - 1] - thickness(k - 1, x, y));
    return t;
}

// Calorific value of a coal seam (MJ/kg).
double calorific(int k, double x, double y) {
    // The index counts from 0, so 1, 3 and 5 are the coal layers; callers check kCoal first or
    // pass those numbers, since a rock index would get seam C's base value. Adding k inside the
    // waves shifts the pattern, so the seams are not copies of each other. The spread is 2 either
    // way: seam B runs from 24 to 28.
    const double base = k == 1 ? 24.5 : k == 3 ? 26.0 : 22.5;
    return base + 2.0 * std::sin(2 * kPi * x / 900 + k) * std::cos(2 * kPi * y / 1000 - k);
}

// The money of a block of layer k's material (one cell by one level).
float block_money(int k, double cv, double block) {
    // Coal breaks even at CV 15. A block of 25 x 25 x 5 m is 3125 m3, so coal of CV 24.5 earns
    // about 3125 * 1.4 * 28.5 = 124,690 dollars and a rock block costs about 3125 * 2.3 * 2.5 =
    // 17,970.
    if (kCoal[k]) return static_cast<float>(block * kCoalDensity * (3.0 * cv - 45.0));
    return static_cast<float>(-block * kWasteDensity * 2.5);
}

void write_project(const SeamField& f, bool small) {
    store::Project& p = store::project();
    // The project record is shared state, so it is reset to defaults first; otherwise fields not
    // set below would keep values from a project handled earlier in the same process. PROJWRITE
    // takes no argument, so the fields have to be filled before the call.
    p = store::Project();
    p.title = fortio::pad(std::string("Coal field example: seams") + (small ? " (small)" : ""), 64);
    p.origin_east = f.origin_east;
    p.origin_north = f.origin_north;
    p.origin_elev = f.origin_elev;
    p.NCOL = f.ncol;
    p.NROW = f.nrow;
    p.NLEV = f.nlev;
    p.col_size = p.row_size = static_cast<float>(f.cell);
    p.lev_size = static_cast<float>(f.level);
    p.unit = "METERS";
    p.ITYPE = 2;
    p.seam_mode = 1;
    p.n_grade_labels = 2;
    // Labels count from 1 and these arrays from 0: MONEY, label 1, goes to slot 0 and CV, label 2,
    // to slot 1.
    p.LABGNAM[kMoneyLabel - 1] = fortio::pad("MONEY", 6);
    p.LABGNAM[kQualityLabel - 1] = fortio::pad("CV", 6);
    p.grade_texts[kMoneyLabel - 1] = fortio::pad("Money of the layer in the cell, $", 64);
    p.grade_texts[kQualityLabel - 1] = fortio::pad("Calorific value of the coal, MJ/kg", 64);
    store::PROJWRITE();
}

void write_grids(const SeamField& f) {
    // Columns and rows count from 1, so the centre of cell 1 lies at 0.5 cells, 12.5 m from the
    // edge.
    const auto centre = [&](int c, int r) { return std::array<double, 2>{(c - 0.5) * f.cell, (r - 0.5) * f.cell}; };
    const auto top = [&](int c, int r, int k) {
        const auto p = centre(c, r);
        return static_cast<float>(tops(p[0], p[1])[static_cast<std::size_t>(k)]);
    };
    support::write_defs(store::defs::kSeamFile,
                        std::vector{support::seam_hierarchy({{10, 0, "OVERBURDEN"},
                                                             {20, 1, "SEAM A"},
                                                             {30, 0, "PARTING 1"},
                                                             {40, 1, "SEAM B"},
                                                             {50, 0, "PARTING 2"},
                                                             {60, 1, "SEAM C"},
                                                             {70, 0, "FLOOR"}})});
    support::write_surface(store::DBNAME(2, 2, 0, 0), f.ncol, f.nrow, [&](int c, int r) { return top(c, r, 0); });
    // Starts at 2 because the top of layer 1 is the topography, written just above. The file names
    // are trimmed of their trailing blanks before use.
    for (int s = 2; s <= kLayers; ++s)
        support::write_surface(std::string(fortio::rtrim(store::DBNAME(13, 0, 0, s))), f.ncol, f.nrow,
                               [&](int c, int r) { return top(c, r, s - 1); });
    const double block = f.cell * f.cell * f.level;
    float lo = 0, hi = 0;
    for (int s = 1; s <= kLayers; ++s) {
        const int k = s - 1;
        support::write_surface(std::string(fortio::rtrim(store::DBNAME(15, 1, kQualityLabel, s))), f.ncol, f.nrow,
                               [&](int c, int r) {
                                   const auto p = centre(c, r);
                                   return kCoal[k] ? static_cast<float>(calorific(k, p[0], p[1])) : store::kMissing;
                               });
        support::write_surface(std::string(fortio::rtrim(store::DBNAME(15, 1, kMoneyLabel, s))), f.ncol, f.nrow,
                               [&](int c, int r) {
                                   const auto p = centre(c, r);
                                   const float v = block_money(k, kCoal[k] ? calorific(k, p[0], p[1]) : 0, block);
                                   // The callback that fills the money grids also gathers their
                                   // range over all layers, so the loop has to finish before the
                                   // PRM file is written. Both ends start at 0; rock pulls lo
                                   // below it and coal pulls hi above.
                                   lo = std::min(lo, v), hi = std::max(hi, v);
                                   return v;
                               });
    }
    // Binary mode keeps the explicit \r\n as it stands on platforms that would otherwise translate
    // the line feed.
    std::ofstream prm("APXSC" + fortio::fmt_i(kMoneyLabel, 2, 2) + ".PRM", std::ios::binary);
    prm << fortio::fmt_f(lo, 15, 2) << ' ' << fortio::fmt_f(hi, 15, 2) << " 0\r\n";

    fortio::TextFile truth("TRUESEAM.CSV", fortio::Status::Replace);
    truth.write_line("COL,ROW,T2,T3,T4,T5,T6,T7");
    char line[160];
    for (int r = 1; r <= f.nrow; ++r)
        for (int c = 1; c <= f.ncol; ++c) {
            int n = std::snprintf(line, sizeof line, "%d,%d", c, r);
            for (int s = 2; s <= kLayers; ++s)
                n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), ",%.3f",
                                   f.origin_elev + top(c, r, s - 1));
            truth.write_line(line);
        }
    truth.close();
}

int write_holes(const SeamField& f) {
    // The generator is local and its seed fixed, so the same field size gives the same holes on
    // each run. Draws are taken x before y, hole by hole along a row; reordering them, or adding
    // one, moves every later hole.
    Rng rng(Deposit::kSeed + kHoleSeed);
    // The full field, 40 * 25 / 100, has 10 x 10 = 100 holes, and the small one 5 x 5 = 25.
    const int nx = static_cast<int>(f.ncol * f.cell / kHoleSpacing), ny = static_cast<int>(f.nrow * f.cell / kHoleSpacing);
    std::array<std::vector<support::Point2d>, kLayers> points;
    fortio::TextFile csv("SEAMHOLES.CSV", fortio::Status::Replace);
    csv.write_line("HOLE,EAST,NORTH,ELEV,T2,T3,T4,T5,T6,T7,CV_A,CV_B,CV_C");
    char line[256];
    int n = 0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // The jitter leaves a hole 30 to 70 m into its 100 m square, so neighbours stay at
            // least 60 m apart.
            const double x = (i + 0.5) * kHoleSpacing + rng.uniform(-20, 20);
            const double y = (j + 0.5) * kHoleSpacing + rng.uniform(-20, 20);
            const auto t = tops(x, y);
            int w = std::snprintf(line, sizeof line, "SH-%03d,%.2f,%.2f,%.2f", ++n, f.origin_east + x,
                                  f.origin_north + y, f.origin_elev + t[0]);
            for (int s = 2; s <= kLayers; ++s) {
                w += std::snprintf(line + w, sizeof line - static_cast<std::size_t>(w), ",%.2f",
                                   f.origin_elev + t[static_cast<std::size_t>(s - 1)]);
                // The CSV gets world elevations but the point files get local positions and
                // heights above the base. Slot 0 of points stays empty, since the topography is
                // not collected, and the loop that writes the files starts at layer 2 as well.
                points[static_cast<std::size_t>(s - 1)].push_back(
                    {static_cast<float>(x), static_cast<float>(y), static_cast<float>(t[static_cast<std::size_t>(s - 1)])});
            }
            for (int k : {1, 3, 5}) w += std::snprintf(line + w, sizeof line - static_cast<std::size_t>(w), ",%.2f", calorific(k, x, y));
            csv.write_line(line);
        }
    csv.close();
    for (int s = 2; s <= kLayers; ++s)
        support::write_points2d("NBRGDS" + fortio::fmt_i(kLayerCode[s - 1], 4, 4) + ".TMP",
                                points[static_cast<std::size_t>(s - 1)]);
    return n;
}

void write_answers(const SeamField& f) {
    frame::AnswerRecord nbrgd(nbrgd::nbrgd_answers());
    nbrgd.set_text("ANSNAME", "Coal field example: presort of the top of seam B");
    nbrgd.set_int("IOPT", 2);
    nbrgd.set_int("ISECTPT", 2);
    // 2.5 * 100 = 250 m.
    nbrgd.set_real("RANGE", static_cast<float>(2.5 * kHoleSpacing));
    nbrgd.set_int("ISO", 0);
    nbrgd.set_int("IC1", 1), nbrgd.set_int("IC2", f.ncol), nbrgd.set_int("IR1", 1), nbrgd.set_int("IR2", f.nrow);
    for (int i = 1; i <= 3; ++i) nbrgd.set_real("AX", 1, i, 1);
    nbrgd.set_int("MODTYPE", 3);
    nbrgd.set_int("MODLABEL", 4);  // seam B, fourth in the hierarchy
    nbrgd.set_int("USEFAULT", 0);
    support::write_answer_set("NBRGD.ANS", {nbrgd});

    frame::AnswerRecord delgrd(trigrid::delgrd_answers());
    delgrd.set_text("ANSNAME", "Coal field example: seam tops from the drill holes");
    delgrd.set_int("IC1", 1), delgrd.set_int("IC2", f.ncol), delgrd.set_int("IR1", 1), delgrd.set_int("IR2", f.nrow);
    delgrd.set_int("WRITEFILE", 0);
    delgrd.set_int("MODTYPE", 4);  // every seam of the hierarchy
    delgrd.set_int("MODLABEL", 2);
    delgrd.set_int("LABOUT", 1);
    support::write_answer_set("DELGRD.ANS", {delgrd});

    // The cone: 45 degrees but a flatter 35 degree wall on the west (the
    // weathered subcrop side) and 50 on the east highwall.
    frame::AnswerRecord cone(floatlim::cone_answers());
    cone.set_text("ANSNAME", "Coal field example: floating cone pit");
    cone.set_int("IPITST", 0);
    cone.set_int("IPITEN", 1);
    cone.set_real("TOPRND", 0.5f);
    cone.set_real("MINPRF", 0);
    cone.set_real("BOTRAD", 0);
    cone.set_int("LOWLEV", 1);
    // The two arrays pair up by position, so azimuth 90 gets 50 degrees and azimuth 270 gets 35.
    // NPAIRS and the loop bound have to change with their length.
    const float az[4] = {0, 90, 180, 270}, deg[4] = {45, 50, 45, 35};
    cone.set_int("NPAIRS", 4);
    cone.set_int("ISLOPE", pitlimits::kSlopeDegrees);
    for (int i = 1; i <= 4; ++i) cone.set_real("AZIMUTHS", az[i - 1], i), cone.set_real("SLOPES", deg[i - 1], i);
    cone.set_int("MONLAB", kMoneyLabel);
    cone.set_int("MAXSCR", 3);
    cone.set_int("IAPXLM", 0);
    support::write_answer_set("CONE.ANS", {cone});

    frame::AnswerRecord kvr(reserves::pit_design_answers());
    kvr.set_text("TITLE", "Coal field example: coal by calorific value");
    kvr.set_int("NMINS", 1);
    kvr.set_int("IGRD", kQualityLabel, 1);
    kvr.set_int("IDP", 1, 1);
    kvr.set_int("NDEC", 2, 1);
    kvr.set_int("IBASE", 1);
    kvr.set_int("NCUTS", 2);
    for (int j = 1; j <= 2; ++j) kvr.set_real("CUTOFF", kCvCutoffs[j - 1], j);
    kvr.set_int("IORECUT", 1);
    kvr.set_int("ILOWCUT", 1);
    kvr.set_int("NRCKS", kLayers);
    // Here k counts from 1, as the record's slots do, so the arrays are read at k - 1. Codes and
    // densities come from the tables that the grids and block_money use, which keeps the reported
    // tonnes in step with the money.
    for (int k = 1; k <= kLayers; ++k) {
        kvr.set_int("IRPT", kLayerCode[k - 1], k);
        kvr.set_real("DENS", kCoal[k - 1] ? kCoalDensity : kWasteDensity, k);
    }
    kvr.set_int("IVOLMODE", 1);
    support::write_answer_set(reserves::kPitDesignFile, {kvr});

    frame::AnswerRecord shl(shlton::shlton_answers());
    shl.set_text("ANSNAME", "Coal field example: coal of the floating cone pit");
    shl.set_int("ITOP", 0);
    // Pit 1 is the one CONE.ANS asks for through IPITEN, so the two numbers have to change
    // together.
    shl.set_int("IBOTTOM", 1);
    shl.set_text("PREFIX", "CONE");
    shl.set_int("CATMODEL", 1);
    support::write_answer_set(shlton::kAnswerFile, {shl});
}

}  // namespace

SeamField seam_field(bool small) {
    SeamField f;
    // Only the cell counts shrink. The origin, cell size and formulas stay, so the small field is
    // the full one cut off at 500 m each way, with identical values in the cells they share.
    if (small) f.ncol = f.nrow = 20;
    return f;
}

int write_seam_project(bool small) {
    const SeamField f = seam_field(small);
    write_project(f, small);
    write_grids(f);
    const int holes = write_holes(f);
    write_answers(f);
    return holes;
}

}  // namespace example
