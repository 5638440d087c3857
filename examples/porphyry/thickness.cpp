/*
 * Writes the input of a grade-thickness study into the working folder: project file, samples, a
 * true grade-thickness per cell and the answer sets of the runs. The single entry point fills the
 * project in memory, has it written, and then calls the helpers that write the truth, the answers
 * and the contour plot's files. The cutoff and the two counted rocks are shared by the truth and
 * by the answer sets that sum grade, which is what makes their results comparable. All file names
 * are relative, so the caller must be in the project's folder first.
 */
#include "thickness.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "grade_jobs.hpp"
#include "programs/accumh/accumh_run.hpp"
#include "programs/isopl/isopl_answers.hpp"
#include "programs/rowbn/rowbn_run.hpp"
#include "programs/thkkr/thkkr_run.hpp"
#include "programs/vrtsum/vrtsum_run.hpp"
#include "support/answers_builder.hpp"
#include "support/titblock_builder.hpp"
#include "surface.hpp"
#include "trigrid/answers.hpp"

namespace example {

namespace {

// These codes go into the answer sets, while counts() names the same two rocks for the truth; a
// change to one needs the same change to the other, or the truth and the runs measure different
// rock.
constexpr int kRocks[] = {Host, Intrusive};

bool counts(int rock) { return rock == Host || rock == Intrusive; }

void write_truth(const Deposit& d) {
    const Grid& g = d.grid();
    const double step = g.block / 10;
    fortio::TextFile out("TRUEGT.CSV", fortio::Status::Replace);
    out.write_line("COL,ROW,GT");
    char line[64];
    for (int r = 1; r <= g.nrow; ++r)
        for (int c = 1; c <= g.ncol; ++c) {
            // Heights are measured from the base of the model, and ground above the top of the
            // grid is cut off at g.height().
            const double x = d.centre_x(c), y = d.centre_y(r), top = std::min(d.topography(x, y), g.height());
            double gt = 0;
            // z is the middle of a slice, and a slice counts when its middle lies below the top.
            // With a 10 m block the step is 1 m; for top = 3.7 the middles are 0.5, 1.5, 2.5 and
            // 3.5.
            for (double z = step / 2; z < top; z += step) {
                // The uppermost slice is shortened to the ground: at z = 3.5 with top = 3.7 it is
                // min(1, 3.7 - 3.0) = 0.7 m thick, so the four slices add up to 3.7 m.
                const double h = std::min(step, top - (z - step / 2));
                const double cu = d.grade(x, y, z);
                if (counts(d.rock(x, y, z)) && cu >= kThicknessCutoff) gt += cu * h;
            }
            std::snprintf(line, sizeof line, "%d,%d,%.5f", c, r, gt);
            out.write_line(line);
        }
    out.close();
}

// Sets the rock count and all 20 codes, with zeros behind the two in use. The 2 stands in the
// count and in the loop, so both must follow if kRocks grows.
void set_rocks(frame::AnswerRecord& rec, const char* count, const char* codes) {
    rec.set_int(count, 2);
    for (int i = 1; i <= 20; ++i) rec.set_int(codes, i <= 2 ? kRocks[i - 1] : 0, i);
}

void write_answers(const Deposit& d) {
    const Grid& g = d.grid();
    const double spacing = drill_spacing(d);

    frame::AnswerRecord accumh(accumh::accumh_answers());
    accumh.set_text("ANSNAME", "Porphyry copper example: grade-thickness of the holes");
    accumh.set_real("CUTOFF", kThicknessCutoff);
    set_rocks(accumh, "NROCK", "TESTROCK");
    accumh.set_int("IGRADE", 1);  // CU
    accumh.set_int("IROCK", 0);   // the logged rock codes
    support::write_answer_set("ACCUMH.ANS", {accumh});

    frame::AnswerRecord rowbn(rowbn::rowbn_answers());
    rowbn.set_text("ANSNAME", "Porphyry copper example: presort of the grade-thickness points");
    rowbn.set_int("IOPT", 2);     // octants
    rowbn.set_int("ISECTPT", 2);  // two points in each
    // The search range follows the drill spacing, so a different drilling pattern needs no change
    // here: holes 60 m apart give 150 m.
    rowbn.set_real("RANGE", static_cast<float>(2.5 * spacing));
    rowbn.set_int("IC1", 1);
    rowbn.set_int("IC2", g.ncol);
    rowbn.set_int("IR1", 1);
    rowbn.set_int("IR2", g.nrow);
    rowbn.set_int("ISO", 0);
    for (int i = 1; i <= 3; ++i) rowbn.set_real("AX", 1, i, 1);
    rowbn.set_text("IRUN", "Presort of the grade-thickness points");
    support::write_answer_set("ROWBN.ANS", {rowbn});

    frame::AnswerRecord thkkr(thkkr::thkkr_answers());
    thkkr.set_text("ANSNAME", "Porphyry copper example: grade-thickness grid");
    thkkr.set_int("INTERPL", 0);  // inverse distance
    // The run title below speaks of inverse distance squared, so a different power needs a new
    // title too.
    thkkr.set_real("POWER", 2);
    thkkr.set_int("NUMVGMS", 1);
    thkkr.set_int("NUMANIS", 0);
    thkkr.set_int("VMODEL", 1, 1);
    thkkr.set_int("ANISO", 1, 1);
    thkkr.set_int("IRESET", 1);
    thkkr.set_int("IACC", 0);
    thkkr.set_text("RUNTITLE", "Grade-thickness of CU by inverse distance squared");
    thkkr.set_int("MINPT", 2);
    support::write_answer_set("THKKR.ANS", {thkkr});

    frame::AnswerRecord delgrd(trigrid::delgrd_answers());
    delgrd.set_text("ANSNAME", "Porphyry copper example: triangulated grade-thickness");
    delgrd.set_int("IC1", 1);
    delgrd.set_int("IC2", g.ncol);
    delgrd.set_int("IR1", 1);
    delgrd.set_int("IR2", g.nrow);
    delgrd.set_int("WRITEFILE", 0);
    delgrd.set_int("MODTYPE", 1);
    delgrd.set_int("MODLABEL", 1);
    delgrd.set_int("LABOUT", 1);
    support::write_answer_set("DELGRDGT.ANS", {delgrd});

    frame::AnswerRecord vrtsum(vrtsum::vrtsum_answers());
    vrtsum.set_text("ANSNAME", "Porphyry copper example: grade-thickness of the block model");
    vrtsum.set_real("CUTOFF", kThicknessCutoff);
    set_rocks(vrtsum, "NROCK", "IROK");
    vrtsum.set_int("IGRADE", 1);  // G101: the kriged CU
    vrtsum.set_int("MODNUM", 1);
    support::write_answer_set("VRTSUM.ANS", {vrtsum});

    // Both sources are reached by relative paths: this folder lies inside the grade project's
    // folder, with the surface project beside it. Each run gets its own answer set name, since a
    // shared one would leave the three copies competing for the same file.
    write_reloct(std::string("../") + kSurfaceFolder + "/", "T200", "RELOCTT.ANS",
                 "Porphyry copper example: topography from the surface project");
    write_reloct("../", "R200", "RELOCTR.ANS", "Porphyry copper example: rock model from the grade project");
    write_reloct("../", "G101", "RELOCTG.ANS", "Porphyry copper example: kriged CU from the grade project");
}

// THKKR's grade-thickness grid GT20 contoured every 20 % m over the whole
// project, every other level an index contour in pen 4 with its value in
// whole % m along the line, the others in pen 2, the world grid annotated
// every 100 m; the title block is the project's own.
void isopl_files(const Deposit& d) {
    const Grid& g = d.grid();
    frame::AnswerRecord r(isopl::isopl_answers());
    r.set_text("ANSNAME", "Porphyry copper example: grade thickness contours");
    r.set_real("CONTINT", 20), r.set_real("ZOFF", 0);
    r.set_real("TEXTHT", 0.6f), r.set_int("LABDENS", 3), r.set_int("NDEC", -1);
    r.set_int("IFRAME", 2), r.set_int("IANNOT", 1), r.set_real("ANNINT", 100);
    // The window is the whole grid, taken from the deposit so that it follows a change of grid
    // size.
    r.set_int("IC1", 1), r.set_int("IC2", g.ncol), r.set_int("IR1", 1), r.set_int("IR2", g.nrow);
    r.set_int("ILEV", 1);
    r.set_int("PENMODE", 2), r.set_int("CPEN", 4, 1), r.set_int("CPEN", 2, 2), r.set_int("LABEVERY", 2);
    for (int k = 1; k <= 5; ++k) r.set_int("FRPEN", k, k);
    r.set_int("NCONT", 0);
    support::write_answer_set("ISOPL.ANS", {r});

    // Starts from the sample title block; fields not set below keep the sample's values.
    plot::TitleBlock t = support::sample_titblock();
    t.item2 = "Porphyry copper example";
    t.title = "GRADE THICKNESS";
    // The first text has 23 characters and the 17 blanks bring it to 40, so the second begins at
    // position 41. A first text of another length needs another number of blanks.
    t.right_upper = std::string("PORPHYRY COPPER EXAMPLE").append(17, ' ') + "GRADE THICKNESS";
    t.right_lower = std::string(120, ' ');
    t.designer = "GEO";
    t.figure = "GT";
    t.project_no = "EX-1";
    support::write_titblock({t});
}

}  // namespace

void write_thickness_project(const Deposit& deposit, const Drilling& drilling, store::Project& p) {
    drilling.samples.apply_samples(p);
    // One grade item is declared, and its label comes first in the list, matching the IGRADE of 1
    // in the answer sets.
    p.n_grade_labels = 1;
    p.LABGNAM[0] = fortio::pad("CU", 6);
    p.sample_texts[0] = fortio::pad("Copper, % (2 m samples)", 64);
    p.grade_texts[0] = fortio::pad("Copper, % (kriged block model from the grade project)", 64);
    // PROJWRITE takes no argument, so everything the project file is to hold must be in the
    // project before this call.
    store::PROJWRITE();
    drilling.samples.write_samples(".");
    write_truth(deposit);
    write_answers(deposit);
    isopl_files(deposit);
}

}  // namespace example
