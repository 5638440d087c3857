// HOLITH storing 100,000 rock intervals of 20,000 holes into their 200,000
// sample intervals: the whole program (both passes, the file check and the
// rewrite), sample intervals per second.
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "frame/answers.hpp"
#include "programs/holith/holith_run.hpp"
#include "support/answers_builder.hpp"
#include "support/dh_builder.hpp"
#include "support/project_builder.hpp"

namespace {

// Builds a drillhole database and a matching rock text file once, then calls HOLITH repeatedly on
// them in process. The two inputs are tied together by hole name, and the answer record points
// HOLITH at the text file. Nothing rebuilds the inputs between iterations, so a later call starts
// from whatever the earlier one left.
constexpr int kHoles = 20000, kRockPerHole = 5, kSamplesPerHole = 10;

support::DhDatabase database() {
    support::DhDatabase db({"AU", "ZONE"});
    for (int h = 0; h < kHoles; ++h) {
        // Collars form a 100 by 200 grid with unit spacing: h=250 lands at 1050, 2002.
        auto& hole = db.hole("H" + std::to_string(h + 1), 1000 + h % 100, 2000 + h / 100, 500);
        for (int k = 0; k < kSamplesPerHole; ++k) hole.interval(3.0f * k, 3.0f * k + 3.0f, 1, {0.5f, 0});
    }
    return db;
}

struct Project {
    support::DhDatabase db = database();
    // The initialiser reads db, so db has to stay declared above folder; members are built in
    // declaration order.
    support::ProjectFolder folder{[this] {
        store::Project p;
        db.apply_samples(p);
        return p;
    }()};
    Project() {
        db.write_samples();
        std::mt19937 rng(74);
        std::ofstream out("ROCK.TXT", std::ios::binary);
        // Names count from H1 exactly as in database(); change both together or the holes no
        // longer match.
        for (int h = 0; h < kHoles; ++h) {
            out << "\"H" << h + 1 << "\"\r\n";
            // Rock contacts at 6.5, 13, 19.5 and 26 all fall inside 3-long samples, and the last
            // interval ends at 32.5, past the final sample at 30.
            for (int k = 0; k < kRockPerHole; ++k)
                out << 6.5f * k << ',' << 6.5f * k + 6.5f << ',' << rng() % 20 << "\r\n";
            out << "\"***\",\"END OF HOLE\",\"***\"\r\n";
        }
        frame::AnswerRecord a(holith::holith_answers());
        a.set_pointer(1);
        a.set_int("RECSIZE", 1916);
        a.set_int("DBTYPE", 1);
        a.set_text("INFILE", "ROCK.TXT");
        a.set_int("LABNO", 2);
        a.set_int("FILEFORM", 1);
        support::write_answer_set("HOLITH.ANS", {a});
    }
};

void BM_Holith(benchmark::State& state) {
    static Project project;
    std::string name = "holith";
    std::vector<char*> argv{name.data()};
    for (auto _ : state) benchmark::DoNotOptimize(holith::HOLITH(1, argv.data()));
    state.counters["intervals/s"] =
        benchmark::Counter(double(kHoles) * kSamplesPerHole * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Holith)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
