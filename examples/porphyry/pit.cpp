/*
 * Lays out a two-phase pit project on the example deposit. write_pit_project stores the project's
 * copper label, derives two nested cones once, and hands them on, so that the pit surfaces, the
 * design rock model, the schedule targets and the toe rings on the sections describe the same
 * pits. The remaining functions write answer sets, templates and small text files for the reserve,
 * schedule, map and plot programs. Those are tied together by file names: the ton files of SHLTON
 * feed STGTAB and the schedule, and SHLCUT's plot feeds PLJOIN. Files go to paths relative to the
 * working folder.
 */
#include "pit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "programs/angset/angset_answers.hpp"
#include "programs/envlop/envlop_run.hpp"
#include "programs/pendraft/pendraft.hpp"
#include "programs/pljoin/pljoin_answers.hpp"
#include "programs/shadef/shadef_answers.hpp"
#include "programs/shlcut/shlcut_answers.hpp"
#include "programs/shlton/shlton_answers.hpp"
#include "programs/uncovr/uncovr_answers.hpp"
#include "programs/stgmap/stgmap_answers.hpp"
#include "programs/stgtab/stgtab_answers.hpp"
#include "reserves/pit_design.hpp"
#include "rock.hpp"
#include "store/defs_layout.hpp"
#include "store/modelfile.hpp"
#include "store/pitlist.hpp"
#include "support/answers_builder.hpp"
#include "support/defs_builder.hpp"
#include "support/model_builder.hpp"
#include "support/palette_builder.hpp"
#include "support/polygon_builder.hpp"
#include "support/stepplan_builder.hpp"
#include "support/text_file_builder.hpp"
#include "support/titblock_builder.hpp"
#include "surface.hpp"
#include "templates.hpp"

namespace example {

namespace {

// Held from DBOPEN to the close at the end of write_design, which frees the channel again.
constexpr int kModelChannel = 5;
// Passed to CONEPUT for both pits and closed once at the end of write_pits.
constexpr int kPitListChannel = 9;
// Sets the schedule's periods, their targets and the last period of the cut-off file. The command
// file spells out its years itself, so a different count needs those loops changed as well.
constexpr int kPeriods = 3;

// A phase pit: a cone about the stock's axis, flat bottom of radius
// `bottom_radius` at height `bottom`, 45 degree walls, clipped to the
// topography (grid frame, heights above the base of level 1).
struct Cone {
    // phase_cones fills these by position, so their order must stay: axis x, axis y, height of the
    // floor, radius of the floor.
    double ax, ay, bottom, bottom_radius;
    // Gives the height of the pit surface at a point. With 45 degree walls the surface rises one
    // metre per metre beyond the floor's edge: floor at 60, radius 140 and a point 170 from the
    // axis give 60 + 30 = 90. If the ground there is at 85, the result is 85.
    double at(const Deposit& d, double x, double y) const {
        const double r = std::hypot(x - ax, y - ay);
        // The inner max keeps the floor flat, since inside the radius r - bottom_radius is
        // negative. The outer min keeps the surface from rising above the ground, so outside the
        // pit it equals the topography.
        return std::min(d.topography(x, y), bottom + std::max(0.0, r - bottom_radius));
    }
};

// Places both cones on one axis, the mean of the points of the stock's outline at half the grid's
// height. The outline must not be empty, because the sums are divided by its size.
std::array<Cone, 2> phase_cones(const Deposit& d) {
    const Grid& g = d.grid();
    double ax = 0, ay = 0;
    const auto ring = d.stock_outline(0.5 * g.height(), 36);
    for (const auto& p : ring) ax += p[0], ay += p[1];
    ax /= static_cast<double>(ring.size());
    ay /= static_cast<double>(ring.size());
    // The second floor is both lower and wider than the first, so the final pit's surface is
    // nowhere above the starter pit's. phase_tonnage and the pit list rely on that nesting. A grid
    // 200 high and 1000 wide gives floors at 110 and 60 with radii of 100 and 140.
    return {Cone{ax, ay, 0.55 * g.height(), 0.10 * g.width()}, Cone{ax, ay, 0.30 * g.height(), 0.14 * g.width()}};
}

void write_pits(const Deposit& d, const std::array<Cone, 2>& cones) {
    const Grid& g = d.grid();
    const char* titles[2] = {"Phase 1: starter pit", "Phase 2: final pit"};
    // Pits are numbered from 1, because pit 0 is the topography. The arrays count from 0, hence k
    // - 1.
    for (int k = 1; k <= 2; ++k) {
        const Cone& cone = cones[static_cast<std::size_t>(k - 1)];
        // The surface is sampled at cell centres, with heights in the grid frame, above the base
        // of level 1 and not above sea level.
        support::write_surface(store::DBNAME(2, 2, k, 0), g.ncol, g.nrow, [&](int c, int r) {
            return static_cast<float>(cone.at(d, d.centre_x(c), d.centre_y(r)));
        });
        store::PitEntry e;
        // Pit 1 starts from 0, the topography, and pit 2 from pit 1, the same pairing of surfaces
        // that the SHLTON templates use.
        e.start = k - 1;
        e.rounding = 1;
        // Both texts are padded to a fixed width, 6 and 64 characters.
        e.text = fortio::pad("DESIGN", 6);
        e.title = fortio::pad(titles[k - 1], 64);
        e.strip_ratio = 99.9f;
        store::CONEPUT(k, e, kPitListChannel);
    }
    // Closed only after both entries are written, since the two CONEPUT calls share the channel.
    fortio::channels().close(kPitListChannel);
}

// The design rock model: codes of the deposit, negative above the final pit.
void write_design(const Deposit& d, const Cone& final_pit) {
    const Grid& g = d.grid();
    const std::string r200 = store::DBNAME(3, 2, 0, 0);
    // An existing file is deleted before the open, so the model is built from nothing with the
    // record length of the present grid. The four numbers given to DBNAME and DBOPEN must stay the
    // same, or one file would be deleted and another opened.
    store::DELFILE(r200);
    store::DBOPEN(kModelChannel, 3, 2, 0, 0, static_cast<int>(store::model_recl(g.ncol)));
    // One level is held at a time, with rows kRowWidth apart and not ncol, so ncol must not exceed
    // kRowWidth. Cells past the last column stay 0. The buffer is reused from level to level
    // because the loops overwrite the same cells each time.
    std::vector<float> level(static_cast<std::size_t>(store::kRowWidth) * static_cast<std::size_t>(g.nrow));
    for (int l = 1; l <= g.nlev; ++l) {
        for (int r = 1; r <= g.nrow; ++r)
            for (int c = 1; c <= g.ncol; ++c) {
                const int rock = d.block_rock(c, r, l);
                // A block is mined whole or not at all, judged by its centre. With the pit surface
                // at 90, a centre at 95 is mined and one at exactly 90 is not. phase_tonnage works
                // with partial blocks instead, so the two need not agree along the walls.
                const bool mined = d.centre_z(l) > final_pit.at(d, d.centre_x(c), d.centre_y(r));
                // Turns the 1-based column and row into an index: column 3 of row 2 is kRowWidth +
                // 2. The sign alone marks a mined block, so the rock code can still be read from
                // its absolute value.
                level[static_cast<std::size_t>(r - 1) * store::kRowWidth + static_cast<std::size_t>(c - 1)] =
                    static_cast<float>(mined ? -rock : rock);
            }
        store::MODWRITE(kModelChannel, level, g.ncol, g.nrow, l);
    }
    fortio::channels().close(kModelChannel);
}

// The true tonnage of each phase by ore type of the schedule (0 waste, 1
// ore, 2 high grade), for the schedule's targets, and the benches each
// phase has material on.
struct PhaseTonnage {
    // Indexed by phase and then by ore type, both from 0. The braces zero the sums, which
    // phase_tonnage only adds to.
    std::array<std::array<double, 3>, 2> tons{};
    // One flag per level for each phase, empty until phase_tonnage sizes them.
    std::array<std::vector<bool>, 2> bench;
    // Counts the flagged levels of one phase, with k = 0 for the starter pit. stepplan_files turns
    // the count into mining commands.
    int benches(int k) const {
        return static_cast<int>(std::count(bench[static_cast<std::size_t>(k)].begin(), bench[static_cast<std::size_t>(k)].end(), true));
    }
};

// Walks the grid column by column and cuts each block by three surfaces: ground, starter pit and
// final pit. The part between the first two belongs to phase 1 and the part between the last two
// to phase 2, so a block can add to both.
PhaseTonnage phase_tonnage(const Deposit& d, const std::array<Cone, 2>& cones) {
    const Grid& g = d.grid();
    PhaseTonnage out;
    auto& t = out.tons;
    for (auto& b : out.bench) b.assign(static_cast<std::size_t>(g.nlev), false);
    const double volume = g.block * g.block * g.block;
    for (int r = 1; r <= g.nrow; ++r)
        for (int c = 1; c <= g.ncol; ++c) {
            // The three surfaces depend on column and row alone, so they are worked out once
            // before the loop over the levels.
            const double x = d.centre_x(c), y = d.centre_y(r), top = d.topography(x, y);
            const double p1 = cones[0].at(d, x, y), p2 = cones[1].at(d, x, y);
            for (int l = 1; l <= g.nlev; ++l) {
                const int rock = d.block_rock(c, r, l);
                // Air has no tonnage, and leaving here also keeps it away from the density lookup,
                // which is indexed by rock - 1.
                if (rock == Air) continue;
                const double lo = (l - 1) * g.block, hi = l * g.block;
                // Ordered from the top down, so phase k lies between entries k and k + 1.
                const double bounds[3] = {top, p1, p2};
                for (int k = 0; k < 2; ++k) {
                    // The share of the block's height inside the phase. For a block from 20 to 30
                    // with ground at 28, pit 1 at 22 and pit 2 at 5, phase 1 gets (28 - 22) / 10 =
                    // 0.6 and phase 2 gets (22 - 20) / 10 = 0.2. Where the block and the phase do
                    // not meet, the difference is negative and max makes it 0.
                    const double f = std::max(0.0, std::min(hi, bounds[k]) - std::max(lo, bounds[k + 1])) / g.block;
                    if (f <= 0) continue;
                    const double cu = d.block_grade(c, r, l);
                    // The leached cap is waste at any grade. Otherwise the highest cut-off is
                    // tried first: with 0.3 and 0.5 %, copper of 0.6 gives type 2, 0.4 gives 1 and
                    // 0.25 gives 0, since the lowest cut-off plays no part here.
                    const int type = rock == LeachedCap ? 0 : cu >= kPitCutoffs[2] ? 2 : cu >= kPitCutoffs[1] ? 1 : 0;
                    // Tonnage is share times volume times density: 0.6 of a 10 m block at density
                    // 2.6 is 0.6 * 1000 * 2.6 = 1560 t.
                    t[static_cast<std::size_t>(k)][static_cast<std::size_t>(type)] +=
                        f * volume * kRockDensity[rock - 1];
                    // A sliver of one hundredth of a block or less still counts in the tonnage but
                    // does not make the level a bench of the phase, so it adds no command to the
                    // schedule.
                    if (f > 0.01) out.bench[static_cast<std::size_t>(k)][static_cast<std::size_t>(l - 1)] = true;
                }
            }
        }
    return out;
}

// ------------------------------------------------------------------ KVR.ANS

void kvr_answers() {
    // Holds the reserve definitions for the project. Cut-offs, densities and slopes come from the
    // shared constants, and the schedule uses the same cut-offs and densities.
    frame::AnswerRecord kvr(reserves::pit_design_answers());
    kvr.set_text("TITLE", "Porphyry copper example: copper reserves");
    kvr.set_int("NMINS", 1);
    kvr.set_int("IGRD", 1, 1);  // CU
    kvr.set_int("IDP", 1, 1);   // kriged: G101
    kvr.set_int("NDEC", 3, 1);
    kvr.set_int("IBASE", 1);
    kvr.set_int("NCUTS", 3);
    // IORECUT and ILOWCUT below are positions in this list and not grades, so reordering the
    // cut-offs changes what counts as ore.
    for (int j = 1; j <= 3; ++j) kvr.set_real("CUTOFF", kPitCutoffs[j - 1], j);
    kvr.set_int("IORECUT", 2);  // ore from 0.3 %
    kvr.set_int("ILOWCUT", 1);  // low grade from 0.2 %
    kvr.set_int("NRCKS", 3);
    for (int k = 1; k <= 3; ++k) {
        // Reporting position k holds rock code k, so position 1 is the leached cap. stgtab_files
        // relies on that when it leaves position 1 out of its categories.
        kvr.set_int("IRPT", k, k);
        kvr.set_real("DENS", kRockDensity[k - 1], k);
    }
    kvr.set_int("IVOLMODE", 1);
    kvr.set_text("PROCNAME", "Flotation", 1);
    // Overall slopes: 45 degrees by default, cap 40, host 45, stock 50.
    kvr.set_real("SLPRCK", kSlopeDefault, 0);
    for (int k = 1; k <= 3; ++k) kvr.set_real("SLPRCK", kRockSlope[k - 1], k);
    support::write_answer_set(reserves::kPitDesignFile, {kvr});
}

// ------------------------------------------------------------------ SHLTON

void shlton_files() {
    // Writes one template per phase. The record is built afresh in each pass, so phase 2 takes
    // nothing over from phase 1.
    for (int phase = 1; phase <= 2; ++phase) {
        const std::string n = std::to_string(phase);
        const std::string tpl = "SHLTON" + n + ".TPL";
        std::vector<std::string> heading = common_heading("SHLTON", "reserves of phase " + n, "SHLTON.FLG");
        // The first two heading lines are replaced because the template's name carries the phase
        // number. This relies on common_heading placing the title and the run command in those
        // positions.
        heading[0] = tpl + ": reserves of phase " + n + " of the porphyry copper example.";
        heading[1] = "Run in the project folder:  shlton TF=" + tpl + " BO=run.log FL=SHLTON.FLG";
        heading.insert(heading.end(),
                       {"",
                        "SHLTON tabulates the blocks between two surfaces of the pit list by bench,",
                        "rock and copper cut-off (KVR.ANS: 0.2, 0.3, 0.5 %; densities 2.2, 2.6, 2.7)",
                        "into the statements KVRDET.PRN, KVRSUM.PRN, KVRABR.PRN and the ton file",
                        "KVR.TON, copied under the prefix (PH" + n + ".TON, PH" + n + ".ABR ...)."});
        // The upper surface is always the previous pit: 0 to 1 for phase 1 and 1 to 2 for phase 2.
        // The push-back thus leaves out what the starter pit already took. The prefix gives the
        // copies separate names, which the STGTAB and schedule inputs then refer to.
        const std::vector<Line> lines{
            txt("ANSNAME", "Porphyry copper example: phase " + n + " reserves &PHASE" + n + ".PRN&",
                "run title; the abridged statement is copied to PHASE" + n + ".PRN"),
            num("ITOP", phase - 1, phase == 1 ? "upper surface: pit 0, the topography T200" : "upper surface: pit 1"),
            num("IBOTTOM", phase, "lower surface: pit " + n),
            txt("PREFIX", "PH" + n, "prefix of the copies of the ton file and statements"),
            num("CATMODEL", 1, "model type of the grade items: 1 kriged (G1nn)"),
            num("USERSV", 0, "0: no reserve file"),
            num("SUBCATEGORY", 0, "0: no sub-categories"),
        };
        frame::AnswerRecord rec(shlton::shlton_answers());
        apply(rec, lines);
        // Both phases would go to the same answer file, so only phase 1 is stored there; phase 2
        // is available through its template.
        if (phase == 1) support::write_answer_set(shlton::kAnswerFile, {rec});
        write_template(tpl, heading, lines);
    }
}

// ------------------------------------------------------------------ STGTAB

void stgtab_files() {
    std::vector<std::string> heading = common_heading("STGTAB", "phase reserves", "STGTAB.FLG");
    heading.insert(heading.end(), {"",
                                   "STGTAB sums the ton files of the two phases into categories: ORE (host",
                                   "and stock at or above 0.3 % copper), LOW GRADE (0.2 to 0.3 %) and waste",
                                   "(the rest, and all of the leached cap), by bench, in STGTAB.PRN.",
                                   "Stored in STGTAB.ANS without batch names: the categories, their matrix,",
                                   "LEVINC = 1, copper reported for both."});
    // PH1.TON and PH2.TON are the copies named by the SHLTON prefixes, so both SHLTON runs have to
    // come before this one. NKVRFL must equal the number of names listed.
    const std::vector<Line> lines{
        txt("IRUN", "Porphyry copper example: ore and waste of the two phases", "run title of the report"),
        num("NKVRFL", 2, "number of ton files"),
        txt("KVRFLNAM(1)", "PH1.TON", "ton file of phase 1 (SHLTON TF=SHLTON1.TPL)"),
        txt("KVRFLNAM(2)", "PH2.TON", "ton file of phase 2"),
    };
    frame::AnswerRecord rec(stgtab::stgtab_answers());
    rec.set_text("ANSNAME", "Porphyry copper example: phase reserves");
    // Only two categories are named. Material that the calls of set_category below do not assign
    // is left as waste.
    rec.set_int("NCAT", 2);
    rec.set_text("CATNAME", "ORE", 1);
    rec.set_text("CATNAME", "LOW GRADE", 2);
    rec.set_int("NOCUM", 0);
    rec.set_int("LEVINC", 1);
    rec.set_int("INCW2O", 1, 1);
    rec.set_int("INCW2O", 0, 2);
    rec.set_int("LAB2RPT", 1, 1);
    rec.set_int("LAB2RPT", 1, 2);
    // Classes: 1 from 0.2, 2 from 0.3, 3 from 0.5 %; the cap (rock index 1) is waste.
    for (int i = 2; i <= 3; ++i) {
        // The last two arguments are the cut-off class and its category. Rock 2 at 0.25 % is in
        // class 1 and goes to LOW GRADE; at 0.35 or 0.6 % it is in class 2 or 3 and goes to ORE.
        stgtab::set_category(rec, 1, i, 1, 2);
        stgtab::set_category(rec, 1, i, 2, 1);
        stgtab::set_category(rec, 1, i, 3, 1);
    }
    apply(rec, lines);
    support::write_answer_set(stgtab::kAnswerFile, {rec});
    write_template("STGTAB.TPL", heading, lines);
}

// ---------------------------------------------------------------- STEPPLAN

double round_target(double v) { return std::max(1000.0, std::round(v / 1000) * 1000); }

// Writes the schedule's answer set, its cut-off table and its command file. All three rest on the
// phase tonnages computed from the cones, so the targets and the number of mining commands follow
// the deposit's size.
void stepplan_files(const Deposit& d, const std::array<Cone, 2>& cones) {
    const Grid& g = d.grid();
    const PhaseTonnage phases = phase_tonnage(d, cones);
    const auto& tons = phases.tons;
    support::StepplanSet s;
    // A reference into s, so what is set through rec is part of what s.write() stores. Every
    // setting therefore has to come before that call.
    auto& rec = s.rec;
    rec.set_text("ANSNAME", "Porphyry copper example: three-year schedule");
    rec.set_int("NPH", 2);
    rec.set_int("NPER", kPeriods);
    rec.set_int("NORE", 2);
    rec.set_text("ORENAME", "ORE", 1);
    rec.set_text("ORENAME", "HIGH GRADE", 2);
    // The target of each type is the tonnage of both phases divided by kPeriods + 1, that is by 4,
    // and so below a third of the total. It is rounded to whole thousands with a floor of 1000:
    // 10,001,800 t gives 2,500,450 and then 2,500,000. A type with no tonnage still gets 1000.
    for (int j = 1; j <= kPeriods; ++j) {
        rec.set_text("PERNAME", "YEAR " + std::to_string(j), j);
        for (int k = 0; k < 3; ++k)
            rec.set_real("PERTARG", static_cast<float>(round_target((tons[0][k] + tons[1][k]) / (kPeriods + 1))), k + 1,
                         j);
    }
    rec.set_text("CUTFILE", "SCHEDULE.CUT", 1);
    rec.set_int("CUTLAST", kPeriods, 1);
    rec.set_int("NDIGTON", 0);
    // Only the first grade name of each group is CU; the other six are set to blank explicitly.
    for (int m = 1; m <= 5; ++m)
        for (int i = 1; i <= 7; ++i) rec.set_text("GRDNAME", i == 1 ? "CU" : "", m, i);
    const char* names[2] = {"STARTER", "PUSHBACK"};
    for (int p = 1; p <= 2; ++p) {
        // Links each phase to the ton file that its SHLTON run copies under the prefix PH1 or PH2.
        s.phase(p, "PH" + std::to_string(p) + ".TON", names[p - 1], g.nlev, {1, 2, 3});
        // The same densities as in the reserve answers and in phase_tonnage; a different set here
        // would put the schedule out of step with the targets.
        for (int k = 1; k <= 3; ++k) rec.set_real("ROCKFACT", kRockDensity[k - 1], p, k);
        rec.set_real("TOEELEV", static_cast<float>(g.origin_elev), p);
        rec.set_real("BENCHHT", static_cast<float>(g.block), p);
        s.process(p, 1, 1, {kPitCutoffs[0], kPitCutoffs[1], kPitCutoffs[2]});
    }
    s.write();

    // The name must equal CUTFILE above. The grades in the lines are typed as text, so a change to
    // kPitCutoffs has to be repeated here. The 999 of the cap is beyond any grade in per cent,
    // which keeps it waste as in phase_tonnage.
    fortio::TextFile cut("SCHEDULE.CUT", fortio::Status::Replace);
    cut.write_line("1 999 999");  // leached cap: waste
    cut.write_line("2 0.3 0.5");  // host: ore from 0.3, high grade from 0.5 %
    cut.write_line("3 0.3 0.5");  // stock
    cut.close();

    // Year 1 mines the starter pit out bench by bench ("1 A": all of the
    // phase's current bench), years 2 and 3 each about a third of the
    // push-back's benches, from the top down; year 3 first takes the
    // stockpiled ore back ("S 1 A").
    const int starter = phases.benches(0), pushback = phases.benches(1);
    // With 6 starter and 10 push-back benches the file holds six "1 A" and "F", three "2 A" and
    // "F", then "S 1 A", three "2 A" and "F".
    fortio::TextFile cmd("SCHEDULE.CMD", fortio::Status::Replace);
    for (int b = 0; b < starter; ++b) cmd.write_line("1 A");
    cmd.write_line("F");
    for (int year = 2; year <= 3; ++year) {
        if (year == 3) cmd.write_line("S 1 A");
        // Integer division rounds down, and max gives a push-back of fewer than three benches one
        // command a year all the same.
        for (int b = 0; b < std::max(1, pushback / 3); ++b) cmd.write_line("2 A");
        cmd.write_line("F");
    }
    cmd.close();
}

// ----------------------------------------------------------- STGMAP, ENVLOP

void map_answers(const Deposit& d) {
    const Grid& g = d.grid();
    frame::AnswerRecord r(stgmap::stgmap_answers());
    r.set_text("ANSNAME", "Porphyry copper example: phase maps");
    r.set_int("ICOL1", 1), r.set_int("ICOL2", g.ncol);
    r.set_int("IROW1", 1), r.set_int("IROW2", g.nrow);
    r.set_int("ILEV1", 1), r.set_int("ILEV2", g.nlev);
    r.set_int("ICHOICE", 1);  // ore and waste by phase
    r.set_int("MODTYP", 1), r.set_int("LABGRD", 1);
    // The second cut-off, 0.3 %, which is also where ore begins in KVR.ANS through IORECUT = 2.
    r.set_real("ORECUT", kPitCutoffs[1]);
    r.set_int("IDIR", 1);  // plans
    r.set_int("LEVSTEP", 2), r.set_int("COLSTEP", 1), r.set_int("ROWSTEP", 1);
    r.set_int("NPHASE", 2);
    r.set_int("PHS", 1, 1), r.set_int("PHS", 2, 2);
    support::write_answer_set("STGMAP.ANS", {r});

    // A second, separate record: the envelope's answer set is written here too, for the design
    // pit.
    frame::AnswerRecord e(envlop::envlop_answers());
    e.set_text("PIT_TITLE", "Porphyry copper example: final pit design");
    e.set_int("ICONE", kDesignPit);
    support::write_answer_set("ENVLOP.ANS", {e});
}

// ------------------------------------------------------------------ SHLCUT

// The final pit's design as bench toes (POLY.PIT): a ring of the cone at
// every level boundary from its bottom up to the highest that still meets
// the topography, in world coordinates. SHLCUT draws their outline with
// 60 degree faces, merged with the topography T200, on the family's three
// east-west sections (SCOORD.ANS, include set 1).
void shlcut_files(const Deposit& d, const Cone& final_pit) {
    // 72 steps around the circle put a point every 5 degrees.
    constexpr int kRing = 72;
    const Grid& g = d.grid();
    support::PolygonText poly;
    for (double z = final_pit.bottom; z < g.height(); z += g.block) {
        // The radius grows by as much as the height, the same 45 degrees as in Cone::at. A floor
        // at 60 with radius 140 has a ring of radius 160 at height 80.
        const double radius = final_pit.bottom_radius + (z - final_pit.bottom);
        std::vector<std::array<double, 2>> ring;
        // Becomes true as soon as one point of the ring lies at or below the ground, so a ring
        // that is partly in the air is still kept.
        bool below_ground = false;
        // Runs one step past the last angle, and i % kRing brings that step back to 0. The last
        // point therefore repeats the first exactly and closes the ring with 73 points.
        for (int i = 0; i <= kRing; ++i) {
            const double a = 6.283185307179586 * (i % kRing) / kRing;
            const double x = final_pit.ax + radius * std::cos(a), y = final_pit.ay + radius * std::sin(a);
            below_ground = below_ground || d.topography(x, y) >= z;
            // The cone is in the grid frame, so the origin is added here for east and north and
            // below for the elevation.
            ring.push_back({g.origin_east + x, g.origin_north + y});
        }
        // The first ring wholly above the ground ends the loop before it is added.
        if (!below_ground) break;
        poly.contour(g.origin_elev + z, ring);
    }
    poly.write("POLY.PIT");
    support::write_defs(store::defs::kSectionFile, section_records(d));

    frame::AnswerRecord r(shlcut::shlcut_answers());
    r.set_text("ANSNAME", "Porphyry copper example: final pit outline on the sections");
    r.set_real("CHRSIZ", 0.5f);
    r.set_int("IPLNGRD", 1), r.set_real("PLNGRD", 100);
    r.set_int("IELEV", 1), r.set_real("ELEVINT", 20);
    r.set_int("IPLAN", 1), r.set_int("ITOPOLN", 1);
    r.set_real("VEXAG", 1);
    r.set_int("PENTOPO", 3), r.set_int("PENELEV", 2), r.set_int("PENCOORD", 1), r.set_int("PENTITLE", 1);
    r.set_int("PENPLAN", 1), r.set_int("PENSECL", 1), r.set_int("PENGRID", 2), r.set_int("PENFRAME", 1);
    r.set_int("PENPIT", 4);
    // The bench height equals the step between the rings above, so each toe has its face reaching
    // up to the next one.
    r.set_real("FACEANG", 60), r.set_real("BENCHHT", static_cast<float>(g.block)), r.set_int("ITOES", 1);
    r.set_int("IMRGSURF", 0);
    r.set_text("CONTFILE", "POLY.PIT");
    r.set_int("ISECMODE", 4), r.set_int("INCSET", 1), r.set_int("ISTEP", 1);
    support::write_answer_set("SHLCUT.ANS", {r});

    // The sample block supplies the fields not set here. Its left text has 23 characters and 17
    // blanks are added, so PIT DESIGN starts at the 41st character.
    plot::TitleBlock t = support::sample_titblock();
    t.item2 = "Porphyry copper example";
    t.title = "FINAL PIT";
    t.right_upper = std::string("PORPHYRY COPPER EXAMPLE").append(17, ' ') + "PIT DESIGN";
    t.right_lower = std::string(120, ' ');
    t.designer = "ENG";
    t.figure = "SEC";
    t.project_no = "EX-1";
    support::write_titblock({t});
}

// SHLCUT's final pit on the three sections (the base plot, its frames
// kept) with SRFPRO's topography profiles of the same sections from the
// surface project laid over it (the offset worked out from the two plots'
// corner records, their frames dropped), and PLJOIN.ANN drawn into every
// part: a box around the sections and a title above them.
void pljoin_files() {
    // Slot 0 is SHLCUT's plot and slot 1 the topography profiles; the slots count from 0, while
    // MAINPLOT counts from 1 and so names the first.
    pljoin::Answers a;
    a.ANSNAME = "Porphyry copper example: final pit and topography profiles";
    a.PSCALE = 1000;
    a.NUMPLOTS = 2;
    a.PLOTNAME[0] = "SHLCUT.PLT";
    // The path leads to the sibling folder of the surface project, whose profiles must have been
    // plotted before PLJOIN runs.
    a.PLOTNAME[1] = std::string("../") + kSurfaceFolder + "/SEAMPRO.PLT";
    a.SHOWGRID[0] = 1;
    a.AUTOOFFSET[1] = 1;
    a.MAINPLOT = 1;
    a.NUMANNOT = 1;
    a.ANNOTNAME[0] = "PLJOIN.ANN";
    a.SCALENAME = "SHLCUT.SCL";
    a.SHOWITEM = {true, true, true, true};
    frame::AnswerRecord rec(pljoin::pljoin_answers());
    pljoin::encode_answers(a, rec);
    support::write_answer_set("PLJOIN.ANS", {rec});
    // The name must match ANNOTNAME. Each doubled backslash is a single separator in the file. The
    // title's 125 is midway between the box's -5 and 255, and its 180 lies above the box's top at
    // 172.
    support::write_lines("PLJOIN.ANN", {"! Frame and title of the merged sections",
                                        "PEN\\2\\",
                                        "BOX\\-5\\255\\-5\\172\\",
                                        "SETTXT\\0\\C\\B\\",
                                        "TEXT\\125\\180\\5\\FINAL PIT AND TOPOGRAPHY\\"},
                        true);
}

// PLJOIN's merged sections to the plotter, scaled 1 : 1000, with a plotter
// palette of the folder's own (pen 2 drawn 0.35 mm wide).
void pendraft_files() {
    // PALFILE names the palette written at the end of this function, and PSCALE repeats the 1000
    // used by PLJOIN.
    frame::AnswerRecord a = pendraft::new_answers();
    a.set_text("ANSNAME", "Porphyry copper example: merged sections to the plotter");
    a.set_text("PALFILE", "HP650C.PAL");
    a.set_real("PSCALE", 1000);
    support::write_answer_set("PENDRAFT.ANS", {a});
    // The first list gives eight pens with three colour components each; the second gives a width
    // for pen 2 alone.
    support::write_lines("HP650C.PAL",
                         support::plotter_palette_lines({{1, 0, 0, 0},
                                                         {2, 200, 0, 0},
                                                         {3, 0, 160, 0},
                                                         {4, 0, 0, 200},
                                                         {5, 200, 160, 0},
                                                         {6, 0, 160, 160},
                                                         {7, 160, 0, 160},
                                                         {8, 120, 120, 120}},
                                                        {{2, 0.35f}}),
                         true);
}

// The blocks the final pit (pit 2) exposes beyond the starter pit (pit 1)
// in plan: each cell filled by its copper class (0.2, 0.3 and 0.5 %) and
// labelled with its copper to two decimals and its rock code, the world
// grid every 100 m; the title block is SHLCUT's.
void uncovr_files(const Deposit& d) {
    const Grid& g = d.grid();
    uncovr::Answers a;
    a.ANSNAME = fortio::pad("Porphyry copper example: blocks exposed by the push-back", 64);
    a.NITEMS = 2;
    a.IPLOTVAR[0] = 1, a.ICLAB[0] = 1, a.IBTOP[0] = 2;  // CU of G101
    a.COGLOW[0] = -1, a.COGUP[0] = 100, a.LABPEN[0] = 3, a.COLORS[0] = -1;
    // Three thresholds make four classes, so four pens are needed, and NUMCUTS must equal the
    // number of thresholds. Copper of 0.4 % falls in the third class and gets pen 4.
    a.classes.thresholds[0] = {0.2f, 0.3f, 0.5f};
    a.classes.pens[0] = {2, 3, 4, 5};
    a.NUMCUTS[0] = 3;
    a.IPLOTVAR[1] = 2, a.ICLAB[1] = 0, a.IBTOP[1] = 0;  // the rock code of R200
    a.COGLOW[1] = -100, a.COGUP[1] = 100, a.LABPEN[1] = 1, a.COLORS[1] = 0;
    a.LABHT = 0.15f, a.LABANG = 90;
    a.IFRAME = 2, a.ICGRID = 2, a.GRIDSP = 100;
    // The range starts at the final pit and stops at the starter pit, so the larger number comes
    // first.
    a.ISTART = 2, a.ISTOP = 1;
    a.IC1 = 1, a.IC2 = g.ncol, a.IR1 = 1, a.IR2 = g.nrow;
    a.FRPENS = {1, 2, 3, 4, 5};
    frame::AnswerRecord rec(uncovr::uncovr_answers());
    uncovr::encode_answers(a, rec);
    support::write_answer_set("UNCOVR.ANS", {rec});
}

// The slope template of the design for the sibling mapping product: slot 1
// in the project folder, by rock with one face angle and catch bench for
// every listed rock.
void angset_files(const Grid& g) {
    frame::AnswerRecord rec(angset::angset_answers());
    rec.set_text("ANSNAME", "Porphyry copper example: slope template by rock");
    rec.set_int("NTEMPL", 1);
    rec.set_int("ICATCH", 1);
    rec.set_int("IAZMODE", 0);
    rec.set_real("FACEANGLE", kFaceAngle, 0);
    // The same catch width is entered for each level of the grid, so the template follows the
    // deposit's level count.
    for (int L = 1; L <= g.nlev; ++L) rec.set_real("CATCH", kCatchWidth, L, 1);
    support::write_answer_set("ANGSET.ANS", {rec});
}

// The copper display file for the sibling mapping product: kriged CU of
// G101 in the classes of the reserve cut-offs, symbols by rock and class.
void shadef_files() {
    frame::AnswerRecord rec(shadef::shadef_answers());
    rec.set_text("ANSNAME", "Porphyry copper example: copper display file");
    rec.set_text("DSPTITLE", "Kriged copper by rock and class");
    rec.set_int("NSYMROCK", 3);
    for (int k = 1; k <= 3; ++k) rec.set_int("ROCKS", k, k);
    rec.set_int("GLABEL", 1);
    rec.set_int("GMODTYPE", 1);
    rec.set_int("SYMMETHOD", 3);
    rec.set_real("SYMSIZE", 5);
    rec.set_int("NCUTS", 3);
    for (int j = 1; j <= 3; ++j) rec.set_real("DSP_CUTOFF", kPitCutoffs[j - 1], j);
    // Three cut-offs make four classes, 0 to 3, and the colours run from 10 to 13. DSP_COLOR takes
    // the class as it is, while the second subscript of DSP_SYMBOL starts at 1, hence c + 1.
    for (int c = 0; c <= 3; ++c) {
        rec.set_int("DSP_COLOR", 10 + c, c);
        for (int k = 0; k <= 3; ++k) rec.set_int("DSP_SYMBOL", shade_symbol(k, c), k, c + 1);
    }
    support::write_answer_set("SHADEF.ANS", {rec});
}

}  // namespace

// Runs after the caller has prepared the project object, which is changed here to hold one grade
// label.
void write_pit_project(const Deposit& deposit, store::Project& p) {
    p.n_grade_labels = 1;
    p.LABGNAM[0] = fortio::pad("CU", 6);
    p.grade_texts[0] = fortio::pad("Copper, % (kriged block model from the grade project)", 64);
    // The labels must be in place before this call, which takes no argument. The names are padded
    // to the widths of 6 and 64 used for them.
    store::PROJWRITE();
    // Computed once and passed on; cones[1] is the final pit, used for the design model and the
    // section rings.
    const auto cones = phase_cones(deposit);
    write_pits(deposit, cones);
    write_design(deposit, cones[1]);
    kvr_answers();
    shlton_files();
    stgtab_files();
    stepplan_files(deposit, cones);
    map_answers(deposit);
    shlcut_files(deposit, cones[1]);
    pljoin_files();
    pendraft_files();
    uncovr_files(deposit);
    angset_files(deposit.grid());
    shadef_files();
    // Prepares the transfer of two files this project does not make itself: the topography, which
    // is pit 0 of the SHLTON runs, and the kriged copper from the parent folder. Both have to be
    // brought in before the reserves are run.
    write_reloct(std::string("../") + kSurfaceFolder + "/", "T200", "RELOCTT.ANS",
                 "Porphyry copper example: topography from the surface project");
    write_reloct("../", "G101", "RELOCTG.ANS", "Porphyry copper example: kriged CU from the grade project");
}

}  // namespace example
