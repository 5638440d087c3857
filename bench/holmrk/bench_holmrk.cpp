// HOLMRK writing R200 codes into 100,000 sample intervals of 2,000
// surveyed holes through a 500 x 500 x 100 model: the whole program,
// intervals per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "frame/answers.hpp"
#include "programs/holmrk/holmrk_run.hpp"
#include "support/answers_builder.hpp"
#include "support/dh_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace {

// Generates surveyed holes and a block model of rock codes, writes them with one answer record
// into a project folder, and times repeated HOLMRK calls on them. The hole database also supplies
// sample settings to the project, so it is built first. Setup happens once, before the timed loop,
// and all iterations share its files.
constexpr int kNcol = 500, kNrow = 500, kNlev = 100;
constexpr int kHoles = 2000, kPerHole = 50;

support::DhDatabase database() {
    std::mt19937 rng(5);
    // The model is 5000 by 5000, so collars stay at least 100 inside its edges.
    std::uniform_real_distribution<float> at(100.0f, 4900.0f), az(0.0f, 360.0f);
    support::DhDatabase db({"AU"});
    for (int h = 0; h < kHoles; ++h) {
        auto& hole = db.hole("H" + std::to_string(h + 1), at(rng), at(rng), 500, az(rng), 70);
        // Two more surveys with fresh azimuths and flatter dips make the hole bend within its
        // sampled length of 50 x 8 = 400.
        hole.survey(100, az(rng), 65).survey(300, az(rng), 60);
        for (int k = 0; k < kPerHole; ++k) hole.interval(8.0f * k, 8.0f * k + 8.0f, 1, {0.5f});
    }
    return db;
}

struct Project {
    support::DhDatabase db = database();
    // The lambda uses db through this, which works only while db is declared before folder.
    support::ProjectFolder folder{[this] {
        store::Project p = support::grid_project(kNcol, kNrow, kNlev, 10, 10, 5);
        db.apply_samples(p);
        return p;
    }()};
    Project() {
        db.write_samples();
        // Adding 1 after the remainder keeps codes in 1 to 9, never 0: block 1,1,1 gets 3 % 9 + 1
        // = 4.
        support::write_model("R200", kNcol, kNrow, kNlev, [](int c, int r, int l) { return float((c + r + l) % 9 + 1); });
        frame::AnswerRecord a(holmrk::holmrk_answers());
        a.set_pointer(1);
        a.set_int("RECLEN", 608);
        a.set_int("IDATA", 1);
        support::write_answer_set("HOLMRK.ANS", {a});
    }
};

void BM_Holmrk(benchmark::State& state) {
    static Project project;
    std::string name = "holmrk";
    std::vector<char*> argv{name.data()};
    for (auto _ : state) benchmark::DoNotOptimize(holmrk::HOLMRK(1, argv.data()));
    state.counters["intervals/s"] =
        benchmark::Counter(double(kHoles) * kPerHole * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Holmrk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
