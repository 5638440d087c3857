/*
 * Writes the working files of a rock modelling project from a synthetic deposit and its drill
 * holes. The drill samples go into the project with copper only, while their rock codes go to a
 * separate text log to be loaded later. The deposit's stock is sampled into plan polygons, section
 * polygons and a closed triangle surface, all shifted from the grid frame to world coordinates.
 * The answer sets then name those files and the label numbers the project reserves, so file names
 * and labels must agree across the functions. The section lines are computed in one place and
 * shared by the polygons, the section records and the plot settings.
 */
#include "rock.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "programs/aramrk/aramrk_run.hpp"
#include "programs/holith/holith_run.hpp"
#include "programs/holmrk/holmrk_run.hpp"
#include "programs/ltlist/ltlist_run.hpp"
#include "programs/nrlith/nrlith_run.hpp"
#include "programs/panlth/panlth_run.hpp"
#include "programs/pllith/pllith_run.hpp"
#include "programs/tincut/tincut_answers.hpp"
#include "programs/tinloop/tinloop_answers.hpp"
#include "store/defs_layout.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/defs_builder.hpp"
#include "support/polygon_builder.hpp"
#include "support/titblock_builder.hpp"
#include "support/triangle_builder.hpp"
#include "surface.hpp"

namespace example {

namespace {

constexpr int kOutlinePoints = 48;   // points of a digitized outline
// Also the number of vertices that axis averages, so changing it affects the computed axis as well
// as the triangle count.
constexpr int kRingPoints = 36;      // points of a ring of the triangle file
// These are 1-based positions in the label list of rock_samples (CU, RKMOD, RKPOLY). Reordering
// that list means changing these too, since the answer sets and the label texts use them.
constexpr int kSamplesLabelRkmod = 2, kSamplesLabelRkpoly = 3;
constexpr int kSections = 3;

// Shifts grid-frame coordinates, measured from the model's lower corner, to world coordinates. It
// is a pure translation, so distances such as spacings and block heights need no conversion.
struct World {
    double e0, n0, z0;
    double east(double x) const { return e0 + x; }
    double north(double y) const { return n0 + y; }
    double elev(double z) const { return z0 + z; }
};

World world(const Deposit& d) {
    const Grid& g = d.grid();
    return {g.origin_east, g.origin_north, g.origin_elev};
}

// The stock's axis at height z (grid frame): the centre of its outline.
std::array<double, 2> axis(const Deposit& d, double z) {
    // The plain mean of the outline's vertices, not an area centroid. Dividing by kRingPoints
    // relies on stock_outline returning exactly the number of points asked for.
    double x = 0, y = 0;
    const auto ring = d.stock_outline(z, kRingPoints);
    for (const auto& p : ring) x += p[0], y += p[1];
    return {x / kRingPoints, y / kRingPoints};
}

// The highest level whose centre on the stock's axis is stock, not cap.
int top_stock_level(const Deposit& d) {
    const Grid& g = d.grid();
    // Stays 0 when no level qualifies, and write_plan_polygons then writes no polygon. The loop
    // doesn't stop at a miss, so the last matching level wins.
    int top = 0;
    for (int l = 1; l <= g.nlev; ++l) {
        const auto a = axis(d, d.centre_z(l));
        if (d.rock(a[0], a[1], d.centre_z(l)) == Intrusive) top = l;
    }
    return top;
}

// ------------------------------------------------------------- drill holes

support::DhDatabase rock_samples(const Drilling& drilling) {
    // The order of these labels fixes the order of the values filled in below and the label
    // numbers used by HOLMRK and ARAMRK.
    support::DhDatabase db({"CU", "RKMOD", "RKPOLY"});
    for (const support::DhHole& h : drilling.samples.holes()) {
        support::DhHole copy = h;
        for (auto& iv : copy.intervals) {
            // Keeps the first value, copper, and marks the two rock labels as missing until HOLMRK
            // and ARAMRK fill them. The work is done on a copy of the hole because write_rock_log
            // still needs the codes in drilling.
            iv.values = {iv.values.at(0), store::kMissing, store::kMissing};
            iv.rock = 0;  // logged in ROCKLOG.CSV, stored by HOLITH
        }
        db.holes().push_back(std::move(copy));
    }
    return db;
}

// Formats a depth with one decimal, so the log resolves 0.1 m; 12 becomes "12.0".
std::string depth(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", static_cast<double>(v));
    return b;
}

// The logged rock intervals: runs of samples of one code joined.
void write_rock_log(const Drilling& drilling) {
    fortio::TextFile out("ROCKLOG.CSV", fortio::Status::Replace);
    out.write_line("! Rock intervals logged in the drill holes: hole, then from,to,code (m, rock code)");
    for (const support::DhHole& h : drilling.samples.holes()) {
        out.write_line(h.name);
        std::size_t i = 0;
        while (i < h.intervals.size()) {
            // Extends j while the next sample has the same code and starts exactly where the last
            // one ends, so a gap in sampling also ends an interval. Samples 0-2 and 2-4 of code 2
            // followed by 4-6 of code 3 give the lines "0.0,4.0,2" and "4.0,6.0,3".
            std::size_t j = i;
            while (j + 1 < h.intervals.size() && h.intervals[j + 1].rock == h.intervals[i].rock &&
                   h.intervals[j + 1].from == h.intervals[j].to)
                ++j;
            out.write_line(depth(h.intervals[i].from) + "," + depth(h.intervals[j].to) + "," +
                           std::to_string(static_cast<int>(h.intervals[i].rock)));
            // Continues after the joined run. As j is never less than i, each pass advances by at
            // least one sample.
            i = j + 1;
        }
        // Closes the hole's block, and is written even for a hole without intervals.
        out.write_line("***");
    }
    out.close();
}

// ------------------------------------------------------ polygons and solid

void write_plan_polygons(const Deposit& d) {
    const Grid& g = d.grid();
    const World w = world(d);
    support::PolygonText t;
    for (int l = 1; l <= top_stock_level(d); ++l) {
        const auto ring = d.stock_outline(d.centre_z(l), kOutlinePoints);
        // Levels count upwards from the model's base, so level l spans (l - 1) to l block heights:
        // with 10 m blocks, level 3 has top 30 and bottom 20 above the base. The point count is
        // one more than the outline's because the first point is repeated to close it.
        t.polygon(w.elev(l * g.block), w.elev((l - 1) * g.block), Intrusive, kOutlinePoints + 1);
        for (int k = 0; k <= kOutlinePoints; ++k) {
            // At k = kOutlinePoints the index wraps to 0, which supplies the closing point.
            const auto& p = ring[static_cast<std::size_t>(k % kOutlinePoints)];
            // Rounds to 0.1 m in world coordinates, after the shift, so the written figures
            // themselves are whole tenths.
            t.point(std::round(w.east(p[0]) * 10) / 10, std::round(w.north(p[1]) * 10) / 10);
        }
    }
    t.write("POLY.RKP");
}

// North (grid frame) of the three sections: through the stock's axis at
// mid-height and one drill spacing either side.
std::array<double, kSections> section_norths(const Deposit& d) {
    // Rounded to a whole metre in the grid frame. The result is ordered south to north, which
    // callers rely on when they take norths[1] - norths[0] as a positive spacing.
    const double y = std::round(axis(d, d.grid().height() / 2)[1]);
    const double s = kFullSpacing * d.grid().scale;
    return {y - s, y, y + s};
}

// The stock's outline on the east-west section at y: its west and east
// edge every half level from the model's base up to where it ends, found
// along the section in steps of a tenth of a metre.
std::vector<std::array<double, 2>> section_outline(const Deposit& d, double y) {
    const Grid& g = d.grid();
    std::vector<std::array<double, 2>> west, east;
    for (double z = 0; z <= g.height(); z += g.block / 2) {
        // A negative value means no stock found yet; it can't be mistaken for an edge because x
        // starts at 0.
        double first = -1, last = -1;
        for (double x = 0; x <= g.width(); x += 0.1)
            if (d.rock(x, y, z) == Intrusive) {
                // Only the first and last hits are kept, so a gap in the stock between them would
                // be bridged by the outline.
                if (first < 0) first = x;
                last = x;
            }
        // The first height without stock ends the outline, and anything higher is not looked at.
        if (first < 0) break;
        west.push_back({first, z});
        east.push_back({last, z});
    }
    // Runs up the west edge and then down the east edge in reverse, so the points go round the
    // shape without crossing. The first point is not repeated at the end.
    std::vector<std::array<double, 2>> ring(west.begin(), west.end());
    ring.insert(ring.end(), east.rbegin(), east.rend());
    return ring;
}

void write_sections(const Deposit& d) {
    const World w = world(d);
    const auto norths = section_norths(d);
    const double spacing = norths[1] - norths[0];
    // The same points go to both files; only the headers differ. PANLTH's carries the influence
    // distance, here a full section spacing, and TINCUT's starts with the rock code.
    support::PolygonText sec, prf;
    for (double y : norths) {
        const auto ring = section_outline(d, y);
        const long n = static_cast<long>(ring.size());
        sec.polygon(spacing, 0, Intrusive, n);
        prf.polygon(Intrusive, 0, 0, n);
        for (const auto& p : ring) {
            const double e = std::round(w.east(p[0]) * 10) / 10, z = w.elev(p[1]);
            sec.point(e, w.north(y), z);
            prf.point(e, w.north(y), z);
        }
    }
    sec.write("STOCK.SEC");
    prf.write("STOCK.PRF");
    support::write_defs(store::defs::kSectionFile, section_records(d));
}

// The stock as a closed surface: rings of its outline at every level
// boundary from one level below the model to the top of its highest level,
// joined by side triangles, with a fan at each end. No vertex lies at a
// level's middle elevation, where TINLOOP cuts.
void write_stock_solid(const Deposit& d) {
    const Grid& g = d.grid();
    const World w = world(d);
    // Height of the top of the highest stock level above the model's base, in the grid frame.
    const double top = top_stock_level(d) * g.block;
    std::vector<std::vector<geom::Point3>> rings;
    // The small tolerance keeps the last ring when repeated addition leaves z slightly above top.
    // With 10 stock levels of 10 m, z runs from -10 to 100 and gives 12 rings.
    for (double z = -g.block; z <= top + 1e-9; z += g.block) {
        std::vector<geom::Point3> ring;
        // Below the base the outline at height 0 is reused, so the lowest band is a vertical-sided
        // extension; only the elevation uses the unclamped z.
        for (const auto& p : d.stock_outline(std::max(z, 0.0), kRingPoints))
            ring.push_back({w.east(p[0]), w.north(p[1]), w.elev(z)});
        rings.push_back(std::move(ring));
    }
    std::vector<sections::TriangleRec> tris;
    // Wraps the index so that the last side joins back to the first vertex and the surface closes.
    const auto at = [](int k) { return static_cast<std::size_t>(k % kRingPoints); };
    for (std::size_t r = 0; r + 1 < rings.size(); ++r)
        for (int k = 0; k < kRingPoints; ++k) {
            // a and b lie on the lower ring, c and e above them on the upper one. Both triangles
            // share the diagonal from a to e, so each four-sided panel is covered once.
            const auto &a = rings[r][at(k)], &b = rings[r][at(k + 1)];
            const auto &c = rings[r + 1][at(k)], &e = rings[r + 1][at(k + 1)];
            tris.push_back(support::triangle(Intrusive, a, b, e));
            tris.push_back(support::triangle(Intrusive, a, e, c));
        }
    for (const auto* ring : {&rings.front(), &rings.back()}) {
        // The fan's centre is the mean of the ring's vertices at the ring's own elevation, which
        // keeps the end flat.
        geom::Point3 c{0, 0, (*ring)[0][2]};
        for (const auto& p : *ring) c[0] += p[0] / kRingPoints, c[1] += p[1] / kRingPoints;
        for (int k = 0; k < kRingPoints; ++k) tris.push_back(support::triangle(Intrusive, c, (*ring)[at(k)], (*ring)[at(k + 1)]));
    }
    support::write_triangles("STOCK.TRI", tris);
}

// ------------------------------------------------------------ answer sets

void model_answers(const Deposit& d) {
    const Grid& g = d.grid();
    {
        frame::AnswerRecord r(nrlith::nrlith_answers());
        r.set_text("ANSNAME", "Porphyry copper example: rock model from the nearest samples");
        // The search range is one and a half drill spacings, scaled with the grid in the same way
        // as the section spacing.
        r.set_real("RANGE", static_cast<float>(1.5 * kFullSpacing * g.scale));
        r.set_real("INITCODE", Host);
        for (int i = 1; i <= 3; ++i) r.set_real("AXES", 1, i);
        // Columns, rows and levels all run from 1 to the grid's full size, so the run covers the
        // whole model.
        r.set_int("IC1", 1), r.set_int("IC2", g.ncol);
        r.set_int("IR1", 1), r.set_int("IR2", g.nrow);
        r.set_int("IL1", 1), r.set_int("IL2", g.nlev);
        r.set_int("INIT", 1);
        r.set_int("DATA", 0);
        r.set_int("TILTTYPE", 1);
        r.set_int("LABEL", 0);
        r.set_int("MODEL", 1);
        r.set_int("CODELABEL", 0);
        support::write_answer_set("NRLITH.ANS", {r});
    }
    {
        frame::AnswerRecord r(pllith::pllith_answers());
        r.set_text("ANSNAME", "Porphyry copper example: stock from plan polygons");
        r.set_int("INIT", 1);
        // The polygons outline the stock only, so host is given as the background code.
        r.set_real("BACKGROUND", Host);
        r.set_text("POLYFILE", "POLY.RKP");
        // The same label number that write_rock_project names RKPLAN; the section polygons use the
        // next one, so the two results are stored side by side.
        r.set_int("LABEL", kPlanModelLabel);
        r.set_int("MODEL", 1);
        support::write_answer_set("PLLITH.ANS", {r});
    }
    {
        frame::AnswerRecord r(panlth::panlth_answers());
        r.set_text("ANSNAME", "Porphyry copper example: stock from section polygons");
        r.set_int("INIT", 1);
        r.set_real("BACKGROUND", Host);
        r.set_text("POLYFILE", "STOCK.SEC");
        r.set_int("CLOSEST", 1);
        r.set_real("TOLERANCE", 0.5f);
        r.set_int("LABEL", kSectionModelLabel);
        r.set_int("MODEL", 1);
        support::write_answer_set("PANLTH.ANS", {r});
    }
}

// Writes the answer sets that work on the drill hole samples. HOLMRK and ARAMRK are given
// different labels, so the code from the block model and the code from the polygons can be
// compared sample by sample.
void hole_answers() {
    {
        frame::AnswerRecord r(holith::holith_answers());
        r.set_text("ANSNAME", "Porphyry copper example: logged rock intervals");
        r.set_int("DBTYPE", 1);
        r.set_int("VALTYPE", 0);
        r.set_text("INFILE", "ROCKLOG.CSV");
        r.set_int("LABNO", 0);
        r.set_real("DEFVAL", Host);
        r.set_int("FILEFORM", 1);
        support::write_answer_set("HOLITH.ANS", {r});
    }
    {
        frame::AnswerRecord r(ltlist::ltlist_answers());
        r.set_text("ANSNAME", "Porphyry copper example: rock intervals of the samples");
        r.set_int("IDATA", 1);
        r.set_text("OUTFILE", "ROCKLIST.CSV");
        r.set_int("JOIN", 1);
        r.set_int("DELIM", 1);
        r.set_int("NDEC", 1);
        r.set_int("ROCKLABEL", 0);
        support::write_answer_set("LTLIST.ANS", {r});
    }
    {
        frame::AnswerRecord r(holmrk::holmrk_answers());
        r.set_text("ANSNAME", "Porphyry copper example: rock model back-marked into RKMOD");
        r.set_int("IDATA", 1);
        r.set_int("LABEL", kSamplesLabelRkmod);
        r.set_int("GRADELABEL", 0);
        r.set_int("MODELTYPE", 1);
        r.set_real("FILL", 0);
        r.set_real("OUTSIDE", store::kMissing);
        support::write_answer_set("HOLMRK.ANS", {r});
    }
    {
        frame::AnswerRecord r(aramrk::aramrk_answers());
        r.set_text("ANSNAME", "Porphyry copper example: plan polygons marked into RKPOLY");
        r.set_int("IDATA", 1);
        r.set_int("OUTCODE", Host);
        r.set_text("POLYFILE", "POLY.RKP");
        r.set_int("LABEL", kSamplesLabelRkpoly);
        r.set_int("OUTMODE", 1);
        support::write_answer_set("ARAMRK.ANS", {r});
    }
}

// Writes the answer sets that cut the triangle file in plan and in section, then the title block
// for the section plots.
void plot_answers(const Deposit& d) {
    const Grid& g = d.grid();
    {
        frame::AnswerRecord r(tinloop::tinloop_answers());
        r.set_text("ANSNAME", "Porphyry copper example: plan outlines of the stock");
        r.set_text("TRIFILE", "STOCK.TRI");
        r.set_text("OUTFILE", "TINLOOP.RKP");
        r.set_int("ILEV1", 1);
        r.set_int("ILEV2", g.nlev);
        support::write_answer_set("TINLOOP.ANS", {r});
    }
    {
        const auto norths = section_norths(d);
        frame::AnswerRecord r(tincut::tincut_answers());
        r.set_text("ANSNAME", "Porphyry copper example: sections through the stock");
        // Half the section spacing, equal to strip_half in section_records, so neighbouring strips
        // meet without overlapping.
        r.set_real("HALFW", static_cast<float>((norths[1] - norths[0]) / 2));
        r.set_real("PTOL", 0.5f);
        r.set_real("CHARFAC", 0.5f);
        r.set_int("IELEV", 1);
        r.set_real("ELEVINT", static_cast<float>(2 * g.block));
        r.set_int("IPLAN", 1);
        r.set_int("IPROF", 1);
        r.set_real("VEXAG", 1);
        const char* pens[] = {"PENTOPO", "PENELEV", "PENCOORD", "PENTITLE", "PENPLAN", "PENLINE", "PENGRID", "PENBOX"};
        for (int k = 0; k < 8; ++k) r.set_int(pens[k], k + 1);
        r.set_text("ROCKFILE", "STOCK.PRF");
        r.set_int("IPOLY", 1);
        // Pens by rock code: cap 2, host 3, stock 4.
        r.set_int("NUMCUTS", 3, 1);
        // Puts the limits at 1.5, 2.5 and 3.5, halfway between whole rock codes, so that each code
        // falls clearly inside one class.
        for (int k = 1; k <= 3; ++k) r.set_real("CUTS", static_cast<float>(k) + 0.5f, k, 1);
        // The first three classes get pens 2, 3 and 4, and from the fourth on min holds the pen at
        // 5.
        for (int k = 1; k <= 101; ++k) r.set_int("CUTPENS", std::min(k + 1, 5), k, 1);
        r.set_int("SECMODE", 4);
        // Matches group[0] = 1 in section_records, which puts the three sections into include set
        // 1.
        r.set_int("INCSET", 1);
        r.set_int("SHOWOUTLINES", 1, 1);
        r.set_text("TRIFILE", "STOCK.TRI", 1);
        support::write_answer_set("TINCUT.ANS", {r});
    }
    // Starts from the sample block, so fields not assigned below keep their sample values.
    plot::TitleBlock t = support::sample_titblock();
    t.item2 = "Porphyry copper example";
    t.title = "STOCK SECTION";
    // The name is 23 characters long, and the 17 blanks make it 40, so "ROCK MODEL" begins at
    // column 41.
    t.right_upper = std::string("PORPHYRY COPPER EXAMPLE").append(17, ' ') + "ROCK MODEL";
    t.right_lower = std::string(120, ' ');
    t.designer = "GEO";
    t.figure = "SEC";
    t.project_no = "EX-1";
    t.date = "08-Jul-12";
    support::write_titblock({t});
}

}  // namespace

// Builds one record per section, each an east-west line across the full width and height of the
// model. It calls section_norths like write_sections does, so the records and the polygons lie on
// the same northings.
std::vector<store::defs::SectionRec> section_records(const Deposit& d) {
    const Grid& g = d.grid();
    const World w = world(d);
    const auto norths = section_norths(d);
    const double spacing = norths[1] - norths[0];
    std::vector<store::defs::SectionRec> defs;
    for (double y : norths) {
        store::defs::SectionRec r;
        // The cast drops any fraction of the northing, so the name shows whole metres while the
        // coordinates keep the full value.
        r.name = fortio::pad("Section " + std::to_string(static_cast<long>(w.north(y))) + " N", 64);
        r.start_north = r.end_north = w.north(y);
        r.start_east = w.east(0);
        r.end_east = w.east(g.width());
        r.z_low = w.elev(0);
        r.z_high = w.elev(g.height());
        r.strip_half = spacing / 2;
        r.group[0] = 1;
        defs.push_back(r);
    }
    return defs;
}

// Fills p completely before saving it, then writes the samples, the geometry files and the answer
// sets into the current folder.
void write_rock_project(const Deposit& deposit, const Drilling& drilling, store::Project& p) {
    const support::DhDatabase samples = rock_samples(drilling);
    samples.apply_samples(p);
    // Must cover the highest grade label used, kSectionModelLabel. Labels are 1-based and the
    // arrays 0-based, hence the - 1 in the lines below.
    p.n_grade_labels = 2;
    p.LABGNAM[kPlanModelLabel - 1] = fortio::pad("RKPLAN", 6);
    p.LABGNAM[kSectionModelLabel - 1] = fortio::pad("RKSECT", 6);
    p.sample_texts[0] = fortio::pad("Copper, % (2 m samples)", 64);
    p.sample_texts[kSamplesLabelRkmod - 1] = fortio::pad("Rock code of the rock model R200 (HOLMRK)", 64);
    p.sample_texts[kSamplesLabelRkpoly - 1] = fortio::pad("Rock code of the plan polygons POLY.RKP (ARAMRK)", 64);
    p.grade_texts[kPlanModelLabel - 1] = fortio::pad("Rock code from plan polygons (PLLITH)", 64);
    p.grade_texts[kSectionModelLabel - 1] = fortio::pad("Rock code from section polygons (PANLTH)", 64);
    // Takes no argument, so the changes to p have to be finished by this point to reach the
    // project file.
    store::PROJWRITE();
    samples.write_samples(".");
    write_rock_log(drilling);
    write_plan_polygons(deposit);
    write_sections(deposit);
    write_stock_solid(deposit);
    model_answers(deposit);
    hole_answers();
    plot_answers(deposit);
    write_reloct(std::string("../") + kSurfaceFolder + "/");
}

}  // namespace example
