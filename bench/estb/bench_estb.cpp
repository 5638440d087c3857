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
#include <string>
#include <vector>

#include "frame/answers.hpp"
#include "programs/estb/estb_answers.hpp"
#include "programs/estb/estb_run.hpp"
#include "programs/nbrbl/nbrbl_driver.hpp"
#include "../common/model_answers.hpp"
#include "../common/presort_project.hpp"
#include "../common/timed_run.hpp"
#include "support/answers_builder.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 5;  // each run timed five times, the best kept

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
    bench::write_presort_project();
    const double blocks = bench::kProjectBlocks;
    std::printf("blocks per second (%.0f blocks, 8,000 composites, nearest 24)\n", blocks);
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
