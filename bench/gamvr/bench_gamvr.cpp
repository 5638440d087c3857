// Whole-program benchmark of the variogram program.
//
//   bench_gamvr [folder]
//
// Writes a grade project into the folder (a fresh temporary folder by
// default) whose samples are vertical holes of 20 intervals of 5 at random
// collars, 10,000 points per 1,000 x 1,000 x 100 units as in
// bench_variogram, and GAMVR.ANS for three directions: bearing 0 with lag
// 10, bearing 60 plunging 20 with lag 8, bearing 135 tilted 10 with open
// windows. Then runs gamvr unattended in this process on 10,000 and on
// 100,000 points with 1, 2, 4 and 8 threads (STRATIVA_THREADS) and prints
// the seconds of each, the best of five runs.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "../common/timed_run.hpp"
#include "frame/answers.hpp"
#include "programs/gamvr/gamvr_run.hpp"
#include "support/answers_builder.hpp"
#include "support/dh_builder.hpp"
#include "support/project_builder.hpp"
#include "support/varval_builder.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 5;
constexpr int kIntervals = 20;

void write_project(int points) {
    const int holes = points / kIntervals;
    const double side = 1000.0 * std::sqrt(points / 10000.0);
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> xy(0.0, side);
    std::uniform_real_distribution<float> grade(0.0f, 5.0f);
    support::DhDatabase db({"AU"});
    for (int h = 0; h < holes; ++h) {
        auto& hole = db.hole("H" + std::to_string(h + 1), 1000.0 + xy(rng), 2000.0 + xy(rng), 400.0);
        for (int k = 0; k < kIntervals; ++k) hole.interval(5.0f * k, 5.0f * (k + 1), 1, {grade(rng)});
    }
    store::Project p = support::grid_project(100, 100, 10, 40, 40, 10);
    p.ITYPE = 5;
    p.origin_east = 1000;
    p.origin_north = 2000;
    p.origin_elev = 300;
    db.apply_samples(p);
    support::write_project(p);
    db.write_samples();

    frame::AnswerRecord r = support::variogram_answers(3, 10.0f);
    r.set_text("ANSNAME", "Benchmark variogram");
    for (int d = 1; d <= 3; ++d) r.set_int("KLAG", 10, d);
    r.set_real("XWIN", 22.5f, 1), r.set_real("XBAND", 30, 1), r.set_real("ZWIN", 10, 1), r.set_real("ZBAND", 10, 1);
    r.set_real("ANG", 60, 2), r.set_real("DIP", 20, 2), r.set_real("CLASS", 8, 2), r.set_int("KLAG", 12, 2);
    r.set_real("XWIN", 30, 2), r.set_real("XBAND", 40, 2), r.set_real("ZWIN", 15, 2), r.set_real("ZBAND", 5, 2);
    r.set_real("ANG", 135, 3), r.set_real("TILT", 10, 3), r.set_int("KLAG", 8, 3);
    support::write_answer_set("GAMVR.ANS", {r});
}

int gamvr_main(int argc, char** argv) { return gamvr::GAMVR(argc, argv); }

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "strativa-bench-gamvr";
    std::printf("project folders in %s\n", dir.c_str());
    std::printf("seconds (three directions)\n");
    std::printf("threads  10,000 points  100,000 points\n");
    double best[4][2] = {};
    for (int s = 0; s < 2; ++s) {
        const int points = s == 0 ? 10000 : 100000;
        const fs::path folder = dir / std::to_string(points);
        fs::create_directories(folder);
        fs::current_path(folder);
        write_project(points);
        int t = 0;
        for (int threads : {1, 2, 4, 8}) {
            setenv("STRATIVA_THREADS", std::to_string(threads).c_str(), 1);
            best[t++][s] = bench::best_of(kRuns, gamvr_main, "gamvr");
        }
    }
    int t = 0;
    for (int threads : {1, 2, 4, 8}) {
        std::printf("%7d %14.4f %15.4f\n", threads, best[t][0], best[t][1]);
        ++t;
    }
    return 0;
}
