// ACCUMH over 100,000 holes of 50 intervals with 5 survey stations each:
// the whole program, holes per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "frame/answers.hpp"
#include "programs/accumh/accumh_run.hpp"
#include "support/answers_builder.hpp"
#include "support/dh_builder.hpp"
#include "support/project_builder.hpp"

namespace {

// Generates a drill-hole project and its answer set on disk, then times one complete ACCUMH call
// on them. The folder member is set up before the constructor body, which fills the database,
// writes the project, loads it and then writes the samples. The random generator has a fixed seed,
// so repeated runs of one build work on the same holes.
constexpr int kHoles = 100'000, kPerHole = 50;

struct Project {
    support::ProjectFolder folder{[] {
        store::Project p = support::grid_project(1000, 1000, 50, 10, 10, 5);
        p.ITYPE = 8;
        return p;
    }()};
    Project() {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> at(100.0f, 9900.0f), az(0.0f, 360.0f), g(0.0f, 3.0f);
        support::DhDatabase db({"AU"});
        for (int h = 0; h < kHoles; ++h) {
            auto& hole = db.hole("H" + std::to_string(h + 1), at(rng), at(rng), 500, az(rng), 80);
            // Equals the bottom of the last interval, 50 intervals of 5.
            hole.unused = 250;
            for (int s = 1; s <= 5; ++s) hole.survey(40.0f * s, az(rng), 80.0f - 4.0f * s);
            // The codes cycle through 0, 1 and 2, so 33 of a hole's 50 intervals carry a code
            // listed in TESTROCK below and 17 carry code 0.
            for (int k = 0; k < kPerHole; ++k) hole.interval(5.0f * k, 5.0f * k + 5.0f, float(k % 3), {g(rng)});
        }
        store::Project p = store::project();
        db.apply_samples(p);
        support::write_project(p);
        store::PROJLOAD();
        db.write_samples();
        frame::AnswerRecord a(accumh::accumh_answers());
        a.set_pointer(1);
        a.set_real("CUTOFF", 0.5f);
        a.set_int("NROCK", 2), a.set_int("TESTROCK", 1, 1), a.set_int("TESTROCK", 2, 2);
        a.set_int("IGRADE", 1);
        support::write_answer_set("ACCUMH.ANS", {a});
    }
};

void BM_Accumh(benchmark::State& state) {
    // Static, so the setup happens once and stays outside the timed loop.
    static Project project;
    std::string name = "accumh";
    std::vector<char*> argv{name.data()};
    for (auto _ : state) benchmark::DoNotOptimize(accumh::ACCUMH(1, argv.data()));
    state.counters["holes/s"] = benchmark::Counter(double(kHoles) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Accumh)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
