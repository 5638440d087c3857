// Whole-program benchmark of the pit shell reserves.
//
//   bench_shlton [folder]
//
// Writes a project of 200 x 200 x 50 blocks of 10 x 10 x 10 m into the
// folder (a temporary folder by default): the rock model (three rocks), a
// process model of two processes, five grade models for each process, the
// topography near the model top and a cone-shaped pit surface of the pit
// list, KVR.ANS with four cut-offs per process and SHLTON.ANS. Then runs one
// unattended pass in this process, statements included, and prints the time
// and the blocks per second.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fortio/text.hpp"
#include "programs/shlton/shlton_answers.hpp"
#include "programs/shlton/shlton_pass.hpp"
#include "reserves/pit_design.hpp"
#include "store/modelfile.hpp"
#include "store/pitlist.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kCols = 200, kRows = 200, kLevels = 50;

// Writes everything the run reads into the current directory, so main must change folder first.
// The project is written and loaded before the model and surface files are named and filled.
// Labels, counts and codes here have to agree with the answer sets further down.
void write_project() {
    store::Project p = support::grid_project(kCols, kRows, kLevels, 10, 10, 10);
    p.unit = "METERS";
    p.ITYPE = 5;
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"CU", "AU", "AG", "MO", "ZN", "CUOX", "AUOX", "AGOX", "S", "FE"});
    support::write_project(p);
    store::PROJLOAD();
    // Rock codes cycle through 1, 2 and 3 along every axis, matching the three rocks answered in
    // NRCKS: column 1, row 1, level 1 gives 1 + 3 % 3 = 1.
    support::write_model(store::DBNAME(3, 2, 0, 0), kCols, kRows, kLevels,
                         [](int c, int r, int l) { return static_cast<float>(1 + (c + r + l) % 3); });
    // Even columns belong to process 1 and odd ones to process 2, so neighbouring blocks keep
    // switching process. Label 20 is the one PROCLABEL names.
    support::write_model(store::DBNAME(5, 1, 20, 0), kCols, kRows, kLevels,
                         [](int c, int, int) { return c % 2 == 0 ? 1.0f : 2.0f; });
    // Labels 1 to 5 serve the first process and 6 to 10 the second. Grades run from 0 to 2.49 in
    // steps of 0.01; column, row, level and label all 1 give 7 + 3 + 11 + 5 = 26, so 0.26.
    for (int label = 1; label <= 10; ++label)
        support::write_model(store::DBNAME(5, 1, label, 0), kCols, kRows, kLevels, [label](int c, int r, int l) {
            return 0.01f * static_cast<float>((c * 7 + r * 3 + l * 11 + label * 5) % 250);
        });
    support::write_surface(store::DBNAME(2, 2, 0, 0), kCols, kRows, [](int, int) { return 495.0f; });
    // The cone rises 4 per cell from 12.5 at its axis: 50 cells out it stands at 212.5. The cap
    // equals the flat topography of 495, so the pit surface never lies above ground; it is reached
    // about 120.6 cells out.
    support::write_surface(store::DBNAME(2, 2, 1, 0), kCols, kRows, [](int c, int r) {
        const float dx = static_cast<float>(c) - 100.5f, dy = static_cast<float>(r) - 100.5f;
        return std::min(495.0f, 12.5f + 4.0f * std::sqrt(dx * dx + dy * dy));
    });
    store::PitEntry e;
    e.start = 0;
    e.title = fortio::pad("Benchmark pit", 64);
    store::CONEPUT(1, e, 15);

    frame::AnswerRecord kvr(reserves::pit_design_answers());
    kvr.set_int("IPROCS", 1);
    kvr.set_int("NUMPROC", 2);
    kvr.set_int("PROCLABEL", 20);
    kvr.set_int("PROCMODEL", 1);
    kvr.set_int("NMINS", 5);
    kvr.set_int("NCUTS", 4);
    kvr.set_int("IBASE", 1);
    kvr.set_int("IORECUT", 2);
    kvr.set_int("ILOWCUT", 1);
    // The unsuffixed answers describe the first process; the _PROC ones, with 1 as their first
    // index, describe the second.
    kvr.set_int("NMINS_PROC", 5, 1);
    kvr.set_int("NCUTS_PROC", 4, 1);
    kvr.set_int("IORECUT_PROC", 3, 1);
    kvr.set_int("ILOWCUT_PROC", 1, 1);
    for (int m = 1; m <= 5; ++m) {
        kvr.set_int("IGRD", m, m);
        kvr.set_int("IDP", 1, m);
        kvr.set_int("NDEC", 2, m);
        kvr.set_int("IGRD_PROC", 5 + m, 1, m);
        kvr.set_int("IDP_PROC", 1, 1, m);
        kvr.set_int("NDEC_PROC", 2, 1, m);
    }
    for (int j = 1; j <= 4; ++j) {
        // Cut-offs of 0.3 to 1.2 here and 0.25 to 1.0 for the second process all fall inside the
        // grade range, so blocks land on both sides of each.
        kvr.set_real("CUTOFF", 0.3f * static_cast<float>(j), j);
        kvr.set_real("CUTOFF_PROC", 0.25f * static_cast<float>(j), 1, j);
    }
    kvr.set_int("NRCKS", 3);
    for (int r = 1; r <= 3; ++r) {
        kvr.set_int("IRPT", r, r);
        // Densities come out as 2.5, 2.6 and 2.7 for rocks 1 to 3.
        kvr.set_real("DENS", 2.4f + 0.1f * static_cast<float>(r), r);
    }
    kvr.set_int("IVOLMODE", 1);
    kvr.set_text("PROCNAME", "Mill", 1);
    kvr.set_text("PROCNAME", "Leach", 2);
    support::write_answer_set("KVR.ANS", {kvr});

    frame::AnswerRecord shl(shlton::shlton_answers());
    shl.set_text("ANSNAME", "Benchmark reserves");
    shl.set_int("ITOP", 0);
    shl.set_int("IBOTTOM", 1);
    shl.set_int("CATMODEL", 1);
    shl.set_int("BENCHCDL", 1);
    shl.set_text("FILEBENCHCDL", "BENCH.CSV");
    shl.set_int("DETAILCDL", 1);
    shl.set_text("FILEDETAILCDL", "DETAIL.CSV");
    support::write_answer_set("SHLTON.ANS", {shl});
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "strativa-bench-shlton";
    fs::create_directories(dir);
    // Later file names are relative, so this decides where the inputs land.
    fs::current_path(dir);
    std::printf("project folder %s\n", dir.c_str());
    write_project();
    std::string a0 = "shlton", a1 = "TF=NONE", a2 = "BO=bench.log";
    // The argument array needs writable characters, which string literals do not give; the strings
    // stay alive until the call returns.
    char* args[] = {a0.data(), a1.data(), a2.data()};
    // The clock starts after the project is written, leaving the setup out of the time.
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = shlton::SHLTON(3, args);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (rc != 0) {
        std::fprintf(stderr, "shlton ended with status %d\n", rc);
        return 1;
    }
    // 200 x 200 x 50 is 2,000,000 blocks, so a run of 4 s prints 500,000 blocks/s. The count
    // covers the whole model, not just blocks inside the pit.
    const double blocks = static_cast<double>(kCols) * kRows * kLevels;
    std::printf("shlton: %.2f s (%.0f blocks/s, 2 processes, 5 grade items each, statements included)\n", s,
                blocks / s);
    return 0;
}
