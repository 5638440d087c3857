// strativa-example: writes the porphyry copper example project.
//
//   strativa-example [--small] FOLDER
//
// FOLDER (created when absent) receives the project file PROJINFO.DAT, the
// drill-hole databases of 10 m composites (CHED, COMP) and 2 m samples
// (SHED, SAMP) with DBINFO, the rock model R200 and TRUEGRADE.CSV, the true
// copper grade of every block ("COL,ROW,LEV,ROCK,CU", -999.99 for air).
// It also writes the answer sets and batch templates of the main job
// (NBRBL, GAMVR, ESTB; answers.hpp), with the variogram model fitted to the
// composites (fit.hpp), and those of the grade project's other programs
// (grade_jobs.hpp, block_sections.hpp), and the family's other projects in folders inside it:
// surface/ (surface.hpp), rock/ (rock.hpp), thickness/ (thickness.hpp),
// pit/ (pit.hpp) and the coal field's seam/ (seam.hpp);
// examples/porphyry/run_all runs them all. The deposit is described in
// deposit.hpp, the drilling in drilling.hpp.
// --small writes the same deposit at half scale (25 x 25 x 10 blocks).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "answers.hpp"
#include "block_sections.hpp"
#include "deposit.hpp"
#include "drilling.hpp"
#include "fit.hpp"
#include "grade_jobs.hpp"
#include "pit.hpp"
#include "rock.hpp"
#include "seam.hpp"
#include "surface.hpp"
#include "thickness.hpp"
#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "platform/stop.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace {

using example::Deposit;
using example::Grid;

// The channel on which write_blocks opens, writes and closes R200; the three calls must agree on
// it.
constexpr int kModelChannel = 5;


void usage() { std::fprintf(stderr, "usage: strativa-example [--small] FOLDER\n"); }

// The family's project file in the working folder: the same grid,
// origin and rotation for every project, its own type and title.
store::Project& grid_project(const Deposit& deposit, int itype, const std::string& what) {
    const Grid& g = deposit.grid();
    store::Project& p = store::project();
    // Clears what the previous project left in the one shared record. The returned reference
    // points to that same record, so a later call of grid_project overwrites what an earlier
    // caller was given; each project must be saved before the next one is begun.
    p = store::Project();
    // For the small surface project this gives "Porphyry copper example: surface (small)", padded
    // to 64 characters.
    p.title = fortio::pad("Porphyry copper example" + what + (g.scale == 1 ? "" : " (small)"), 64);
    p.origin_east = g.origin_east;
    p.origin_north = g.origin_north;
    p.origin_elev = g.origin_elev;
    p.rotation = 0;
    p.NCOL = g.ncol;
    p.NROW = g.nrow;
    p.NLEV = g.nlev;
    // Blocks are cubes, so one size serves all three directions.
    p.col_size = p.row_size = p.lev_size = static_cast<float>(g.block);
    p.unit = "METERS";
    p.ITYPE = itype;
    return p;
}

// Fills in the grade project on top of the common grid and saves it. The drill-hole databases only
// add their part of the project record here; generate writes their intervals afterwards.
void write_project(const Deposit& deposit, const example::Drilling& drilling) {
    store::Project& p = grid_project(deposit, 5, "");  // grade project
    drilling.samples.apply_samples(p);
    drilling.composites.apply_composites(p);
    // The label constants count from 1 and the arrays from 0, hence the - 1 below. A count of 3
    // covers them only while neither constant is above 3.
    p.n_grade_labels = 3;
    p.LABGNAM[0] = fortio::pad("CU", 6);
    p.LABGNAM[example::kConfidenceLabel - 1] = fortio::pad("CONF", 6);
    p.LABGNAM[example::kImportLabel - 1] = fortio::pad("CUTXT", 6);
    p.sample_texts[0] = fortio::pad("Copper, % (2 m samples)", 64);
    p.composite_texts[0] = fortio::pad("Copper, % (10 m composites)", 64);
    p.grade_texts[0] = fortio::pad("Copper, % (block model)", 64);
    p.grade_texts[example::kConfidenceLabel - 1] = fortio::pad("Confidence code (1 proven, 2 probable, 3 possible)", 64);
    p.grade_texts[example::kImportLabel - 1] = fortio::pad("Copper, % (imported from MODEL.CSV)", 64);
    // Takes no arguments: the record filled in above and the working folder set by generate decide
    // what is written and where.
    store::PROJWRITE();
}

// R200 level by level and TRUEGRADE.CSV; returns the blocks per rock code
// and the sum of the true grades of the blocks below the surface.
void write_blocks(const Deposit& deposit, std::vector<long>& per_rock, double& grade_sum) {
    const Grid& g = deposit.grid();
    // The same four numbers name the file to delete here and the one to open below, so they must
    // change together. Deleting first keeps a run in a used folder from building on an earlier
    // R200, which may have had another size.
    const std::string r200 = store::DBNAME(3, 2, 0, 0);
    store::DELFILE(r200);
    store::DBOPEN(kModelChannel, 3, 2, 0, 0, static_cast<int>(store::model_recl(g.ncol)));
    fortio::TextFile csv("TRUEGRADE.CSV", fortio::Status::Replace);
    csv.write_line("COL,ROW,LEV,ROCK,CU");
    // Rows lie kRowWidth apart, whatever ncol is: column 3 of row 2 is at index kRowWidth + 2.
    // Cells beyond ncol keep their 0.
    std::vector<float> level(static_cast<std::size_t>(store::kRowWidth) * static_cast<std::size_t>(g.nrow));
    // One counter for each rock code 0 to 3, indexed by the code itself; a new code needs a longer
    // vector.
    per_rock.assign(4, 0);
    grade_sum = 0;
    char line[64];
    for (int l = 1; l <= g.nlev; ++l) {
        for (int r = 1; r <= g.nrow; ++r)
            for (int c = 1; c <= g.ncol; ++c) {
                const int rock = deposit.block_rock(c, r, l);
                // The code comes from the block's centre alone, while the grade is a mean over 27
                // points. Air blocks skip that costly mean and stay out of grade_sum.
                const double cu = rock == example::Air ? 0 : deposit.block_grade(c, r, l);
                level[static_cast<std::size_t>(r - 1) * store::kRowWidth + static_cast<std::size_t>(c - 1)] =
                    static_cast<float>(rock);
                ++per_rock[static_cast<std::size_t>(rock)];
                if (rock != example::Air) grade_sum += cu;
                if (rock == example::Air)
                    std::snprintf(line, sizeof line, "%d,%d,%d,%d,-999.99", c, r, l, rock);
                else
                    std::snprintf(line, sizeof line, "%d,%d,%d,%d,%.5f", c, r, l, rock, cu);
                csv.write_line(line);
            }
        // The buffer is reused for the next level without clearing, because the loops above set
        // each cell from 1 to ncol in each row.
        store::MODWRITE(kModelChannel, level, g.ncol, g.nrow, l);
    }
    csv.close();
    fortio::channels().close(kModelChannel);
}

// n counts only intervals with a value, so n + missing is the number of intervals and sum / n the
// mean grade.
struct IntervalStats {
    long n = 0, missing = 0;
    double sum = 0;
};

IntervalStats interval_stats(const support::DhDatabase& db) {
    IntervalStats st;
    for (const auto& h : db.holes())
        for (const auto& iv : h.intervals) {
            // Comparing floats for equality works here because drill stores the constant kMissing
            // itself, not a computed value. Counting it as a grade would distort the mean.
            if (iv.values[0] == store::kMissing) {
                ++st.missing;
                continue;
            }
            ++st.n;
            st.sum += iv.values[0];
        }
    return st;
}

// Runs the whole job in a fixed order: deposit, drilling, grade project, fitted model, then the
// other projects. The writers use names relative to the working folder, so the changes of folder
// decide where their output lands.
int generate(bool small, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    // From here on relative names refer to FOLDER. An existing folder is accepted, and files in it
    // that this run does not write are left alone.
    std::filesystem::current_path(folder);

    const Deposit deposit(small);
    const example::Drilling drilling = example::drill(deposit);
    // Has to come before the first of the later grid_project calls, which replace the shared
    // project record.
    write_project(deposit, drilling);
    drilling.composites.write_composites(".");
    drilling.samples.write_samples(".");
    std::vector<long> per_rock;
    double grade_sum = 0;
    write_blocks(deposit, per_rock, grade_sum);
    const double range = deposit.range();
    // The distances follow the deposit's scale, but the lag of 10 m and the step of 5 m do not.
    // Full size, with a range of 120, uses pairs up to about 180 m and tries ranges from 60 to
    // 180; the small deposit uses 90 m and tries 30 to 90.
    const example::SphericalFit model =
        example::fit_spherical(drilling.composite_points, 10, 1.5 * range, 0.5 * range, 1.5 * range, 5);
    example::write_run_files(deposit, model);
    example::write_grade_jobs(deposit, model);
    example::write_block_sections(deposit);
    example::write_reloct(std::string(example::kSurfaceFolder) + "/");

    // The surface project in its folder inside the grade project's.
    std::filesystem::create_directories(example::kSurfaceFolder);
    // Each step into a project folder is matched by a step back to "..". Without it the next
    // project would be created inside this one.
    std::filesystem::current_path(example::kSurfaceFolder);
    // The surface writer is not handed the project record, so it is saved here first. The rock,
    // thickness and pit writers below receive the record as an argument instead.
    grid_project(deposit, 2, ": surface");
    store::PROJWRITE();
    example::write_surface_project(deposit);
    std::filesystem::current_path("..");

    // The rock project likewise.
    std::filesystem::create_directories(example::kRockFolder);
    std::filesystem::current_path(example::kRockFolder);
    // grid_project resets the shared record while the arguments are evaluated, so the writer
    // starts from the plain grid with this project's type and title.
    example::write_rock_project(deposit, drilling, grid_project(deposit, 3, ": rock"));
    std::filesystem::current_path("..");

    // The grade-thickness project likewise.
    std::filesystem::create_directories(example::kThicknessFolder);
    std::filesystem::current_path(example::kThicknessFolder);
    example::write_thickness_project(deposit, drilling, grid_project(deposit, 8, ": grade thickness"));
    std::filesystem::current_path("..");

    // The pit-design project likewise.
    std::filesystem::create_directories(example::kPitFolder);
    std::filesystem::current_path(example::kPitFolder);
    example::write_pit_project(deposit, grid_project(deposit, 6, ": pit design"));
    std::filesystem::current_path("..");

    // The seam project of the coal field.
    std::filesystem::create_directories(example::kSeamFolder);
    std::filesystem::current_path(example::kSeamFolder);
    // Depends only on the size flag, not on the porphyry deposit or its drilling. The number of
    // holes is kept for the summary below.
    const int seam_holes = example::write_seam_project(small);
    std::filesystem::current_path("..");

    const Grid& g = deposit.grid();
    const IntervalStats comp = interval_stats(drilling.composites);
    const IntervalStats samp = interval_stats(drilling.samples);
    // Codes 1 to 3, everything but air; the same blocks whose grades went into grade_sum.
    const long below = per_rock[1] + per_rock[2] + per_rock[3];
    // The working folder is back at FOLDER by now, so this prints its full path even when a
    // relative one was given.
    std::printf("Porphyry copper example%s written to %s\n", small ? " (small)" : "",
                std::filesystem::current_path().string().c_str());
    std::printf("  grid          %d x %d x %d blocks of %g m, origin %.0f E %.0f N %.0f m\n", g.ncol, g.nrow,
                g.nlev, g.block, g.origin_east, g.origin_north, g.origin_elev);
    std::printf("  rock model    R200: %ld air, %ld leached cap, %ld host, %ld intrusive blocks\n", per_rock[0],
                per_rock[1], per_rock[2], per_rock[3]);
    std::printf("  drill holes   %zu (%d inclined, %d surveyed)\n", drilling.composites.holes().size(),
                drilling.inclined, drilling.surveyed);
    // A database without values prints a mean of 0 instead of dividing by zero; the lines for
    // samples and true grades do the same.
    std::printf("  composites    CHED, COMP: %ld of 10 m (%ld missing), mean CU %.4f %%\n", comp.n, comp.missing,
                comp.n ? comp.sum / comp.n : 0.0);
    // This mean can differ from that of the composites even without rounding: there a composite
    // with one remaining sample weighs as much as one with five.
    std::printf("  samples       SHED, SAMP: %ld of 2 m (%ld missing), mean CU %.4f %%\n", samp.n, samp.missing,
                samp.n ? samp.sum / samp.n : 0.0);
    // A plain mean per block is also the mean by volume, since the blocks are of equal size.
    std::printf("  true grades   TRUEGRADE.CSV: mean CU %.4f %% over the %ld blocks below the surface\n",
                below ? grade_sum / below : 0.0, below);
    std::printf("  variogram     nugget %g + spherical sill %g, range %g m (fitted to the composites)\n",
                model.nugget, model.sill, model.range);
    std::printf("  main job      NBRBL.TPL, GAMVR.TPL, ESTB.TPL with NBRBL.ANS, GAMVR.ANS, ESTB.ANS\n");
    std::printf("  further runs  NBRPTS, XVALD, PRVCOD, TALYCD, TXDUMP, TXLOD, GAMDRW, GAMPRT, HULDXF, CALCST, SLCVU, CHRMAP,\n");
    std::printf("                RELOCT, PRISMGEN (SLCVU.PLT, PRISMGEN.CMD)\n");
    std::printf("  surface       %s/: %d survey points (NBRGD.TMP, SURVEY.CSV), TRUETOPO.CSV;\n", example::kSurfaceFolder,
                example::survey_points(deposit));
    std::printf("                NBRGD, DELGRD, GAMVR (GAMVRT.ANS), ISOWR, HZVU, SRFPRO (SEAMPRO.ANS), LNPLAN,\n");
    std::printf("                DRAPEVU, SPLVL (DUMP.CNT), EDGPT\n");
    std::printf("  rock          %s/: samples, ROCKLOG.CSV, POLY.RKP, STOCK.SEC/.PRF with SCOORD.ANS, STOCK.TRI;\n",
                example::kRockFolder);
    std::printf("                RELOCT, HOLITH, LTLIST, NRLITH, CLPLITH, PLLITH, PANLTH, TINLOOP, TINCUT,\n");
    std::printf("                HOLMRK, ARAMRK\n");
    std::printf("  thickness     %s/: samples, TRUEGT.CSV (CU x thickness at or above %.1f %%);\n",
                example::kThicknessFolder, static_cast<double>(example::kThicknessCutoff));
    std::printf("                RELOCT (T200, R200, G101), ACCUMH, ROWBN, DELGRD, VRTSUM, THKKR, ISOPL\n");
    std::printf("  pit design    %s/: design R200, phase pits 1 and 2 (CONEPITS.DAT), KVR.ANS,\n",
                example::kPitFolder);
    std::printf("                SCHEDULE.CUT, SCHEDULE.CMD; RELOCT (T200, G101), SHLTON (SHLTON1.TPL,\n");
    std::printf("                SHLTON2.TPL), STGTAB, STEPPLAN, STGMAP, ENVLOP, SHLCUT (POLY.PIT),\n");
    std::printf("                PLJOIN (PLJOIN.ANN), PENDRAFT (HP650C.PAL), UNCOVR\n");
    std::printf("  seams         %s/: a coal field of three seams, %d drill holes (SEAMHOLES.CSV,\n",
                example::kSeamFolder, seam_holes);
    std::printf("                NBRGDSnnnn.TMP), seam tops, CV and money grids, TRUESEAM.CSV;\n");
    std::printf("                NBRGD, DELGRD, FLOATLIM (CONE.ANS, APXSC01.PRM), SHLTON\n");
    return 0;
}

}  // namespace

// Returns 0 on success, 2 for a wrong command line and 1 when the generation fails. The option may
// stand before or after the folder.
int main(int argc, char** argv) {
    bool small = false;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--small") {
            small = true;
        } else if (!a.empty() && a[0] == '-') {
            // Any other argument that starts with a dash is refused, so a folder named -x has to
            // be given as ./-x.
            usage();
            return 2;
        } else if (folder.empty()) {
            folder = a;
        } else {
            usage();
            return 2;
        }
    }
    // Catches a missing folder and also one given as an empty string, before anything is created.
    if (folder.empty()) {
        usage();
        return 2;
    }
    try {
        return generate(small, folder);
    } catch (const platform::ProgramStop& stop) {
        // A ProgramStop carries its message in reason, so it has a handler of its own.
        std::fprintf(stderr, "strativa-example: %s\n", stop.reason.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "strativa-example: %s\n", e.what());
    }
    // Reached only after one of the handlers. Files written before the failure stay in place, so
    // the folder may hold an incomplete project.
    return 1;
}
