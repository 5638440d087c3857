// NRLITH coding a 200 x 200 x 50 model from 1,000,000 samples (10,000
// vertical holes of 100 intervals): the whole program, blocks per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "frame/answers.hpp"
#include "programs/nrlith/nrlith_run.hpp"
#include "support/answers_builder.hpp"
#include "support/dh_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace {

// Builds a drill-hole database and a block model project, writes them with one answer record, and
// times NRLITH reading them in-process. All the input is prepared once in the static Project,
// before timing starts, so the timed loop holds only the program call.
constexpr int kNcol = 200, kNrow = 200, kNlev = 50;
constexpr int kHoles = 10000, kPerHole = 100;

// The fixed seed makes the data repeatable. Intervals join end to end: k = 0 covers 0 to 5 and k =
// 99 covers 495 to 500, so a hole is as long as the model's 50 levels of 10 are high.
support::DhDatabase database() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0, 2000);
    std::uniform_int_distribution<int> rock(1, 6);
    support::DhDatabase db({"AU"});
    for (int h = 0; h < kHoles; ++h) {
        auto& hole = db.hole("H" + std::to_string(h + 1), at(rng), at(rng), 500);
        for (int k = 0; k < kPerHole; ++k) hole.interval(5.0f * k, 5.0f * k + 5.0f, float(rock(rng)), {0.5f});
    }
    return db;
}

// Member order matters: the folder's initialiser calls db.apply_samples, so db must be declared
// first. The constructor body then writes the sample, surface and answer files, once the folder
// exists.
struct Project {
    support::DhDatabase db = database();
    support::ProjectFolder folder{[this] {
        store::Project p = support::grid_project(kNcol, kNrow, kNlev, 10, 10, 10);
        p.ITYPE = 3;
        db.apply_samples(p);
        return p;
    }()};
    Project() {
        db.write_samples();
        support::write_surface("T200", kNcol, kNrow, [](int, int) { return 1000.0f; });
        frame::AnswerRecord a(nrlith::nrlith_answers());
        a.set_pointer(1);
        a.set_real("RANGE", 60);
        a.set_real("INITCODE", 9);
        a.set_real("AXES", 100, 1), a.set_real("AXES", 60, 2), a.set_real("AXES", 30, 3);
        a.set_real("ANGLES", 30, 1), a.set_real("ANGLES", 10, 2);
        // The ranges cover all columns, rows and levels, matching the block count behind blocks/s.
        a.set_int("IC1", 1), a.set_int("IC2", kNcol), a.set_int("IR1", 1), a.set_int("IR2", kNrow);
        a.set_int("IL1", 1), a.set_int("IL2", kNlev);
        a.set_int("INIT", 1);
        a.set_int("TILTTYPE", 1);
        support::write_answer_set("NRLITH.ANS", {a});
    }
};

void BM_Nrlith(benchmark::State& state) {
    static Project project;
    std::string name = "nrlith";
    std::vector<char*> argv{name.data()};
    for (auto _ : state) benchmark::DoNotOptimize(nrlith::NRLITH(1, argv.data()));
    state.counters["blocks/s"] = benchmark::Counter(double(kNcol) * kNrow * kNlev * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Nrlith)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
