// Whole-program benchmark of block estimation.
//
//   bench_estb [folder]
//
// Writes a project of 100 x 100 x 20 blocks of 20 x 20 x 10 into the folder
// (a fresh temporary folder by default): 400 vertical holes of 20
// composites (8,000), the rock model, NBRBL.ANS for the nearest 24
// composites of every block and ESTB.ANS for point kriging (IACC 0) and for
// block kriging on a 4 x 4 grid (IACC 3). Then runs the presort and both
// estimations unattended in this process with 1, 2, 4 and 8 threads
// (STRATIVA_THREADS) and prints the blocks per second of each, from the
// best of five runs.
#include <chrono>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "programs/estb/estb_answers.hpp"
#include "programs/estb/estb_run.hpp"
#include "programs/nbrbl/nbrbl_answers.hpp"
#include "programs/nbrbl/nbrbl_driver.hpp"
#include "../common/model_answers.hpp"
#include "../common/timed_run.hpp"
#include "support/answers_builder.hpp"
#include "support/dh_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kCols = 100, kRows = 100, kLevels = 20;
constexpr int kRuns = 5;  // each run timed five times, the best kept

void write_project() {
    std::mt19937 rng(8072012);
    std::uniform_real_distribution<float> jitter(-8, 8), grade(0.1f, 3.0f), collar(199, 201);
    support::DhDatabase db({"CU", "ROCK"});
    int n = 0;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            auto& h = db.hole("DH" + std::to_string(++n), 50.0 + 100 * i + jitter(rng), 50.0 + 100 * j + jitter(rng),
                              collar(rng));
            for (int k = 0; k < kLevels; ++k) h.interval(10.0f * k, 10.0f * (k + 1), 1, {grade(rng), 1});
        }
    store::Project p = support::grid_project(kCols, kRows, kLevels);
    p.ITYPE = 5;
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"CU"});
    db.apply_composites(p);
    support::write_project(p);
    db.write_composites();
    support::write_constant("R200", kCols, kRows, kLevels, 1.0f);

    nbrbl::Answers a;
    a.ANSNAME = fortio::pad("Benchmark presort", 64);
    a.RANGE = 120;
    a.ITSORT = 4;
    a.INPUTLABEL = 1;
    a.IOPT = 1;
    a.ISECTPT = 24;
    a.IC1 = 1, a.IC2 = kCols, a.IR1 = 1, a.IR2 = kRows, a.IL1 = 1, a.IL2 = kLevels;
    a.MAXPTHOLE = 6;
    a.TILTTYPE = 1;
    frame::AnswerRecord nr(nbrbl::answer_table());
    nbrbl::write_answers(a, nr);
    support::write_answer_set(nbrbl::kAnswerFile, {nr});
}

void write_estb_answers(int iacc) {
    frame::AnswerRecord r(estb::estb_answers());
    r.set_text("ANSNAME", "Benchmark estimation");
    r.set_text("RUNTITLE", "Benchmark estimation");
    bench::set_benchmark_model(r);
    r.set_int("IACC", iacc);
    r.set_int("MINPT", 3);
    r.set_int("ITSORT", 4);
    r.set_int("INPUTLABEL", 1);
    r.set_int("OUTPUTLABEL", 1);
    support::write_answer_set("ESTB.ANS", {r});
}

int estb_main(int argc, char** argv) { return estb::ESTB(argc, argv); }

}  // namespace

int main(int argc, char** argv) {
    fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "strativa-bench-estb";
    fs::create_directories(dir);
    fs::current_path(dir);
    std::printf("project folder %s\n", dir.c_str());
    write_project();
    const double blocks = static_cast<double>(kCols) * kRows * kLevels;
    std::printf("blocks per second (%d blocks, 8,000 composites, nearest 24)\n", kCols * kRows * kLevels);
    std::printf("threads      nbrbl  estb IACC 0  estb IACC 3\n");
    for (int threads : {1, 2, 4, 8}) {
        setenv("STRATIVA_THREADS", std::to_string(threads).c_str(), 1);
        const double presort = bench::best_of(kRuns, nbrbl::NBRBL, "nbrbl");
        write_estb_answers(0);
        const double point = bench::best_of(kRuns, estb_main, "estb");
        write_estb_answers(3);
        const double block = bench::best_of(kRuns, estb_main, "estb");
        std::printf("%7d %10.0f %12.0f %12.0f\n", threads, blocks / presort, blocks / point, blocks / block);
    }
    return 0;
}
