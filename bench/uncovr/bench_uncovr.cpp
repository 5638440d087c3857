// UNCOVR on a 1,000 x 1,000 x 50 model with 5 items (one drawn as fill, two
// labelled, two only limiting) and the topography as mask, over a cone pit
// 800 columns across that crosses 31 levels: the whole program, against
// reading every record of the 5 item files once with plain record reads;
// also without the labels, and without fill and labels.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "../common/timed_run.hpp"
#include "fortio/channels.hpp"
#include "frame/answers.hpp"
#include "programs/uncovr/uncovr_answers.hpp"
#include "programs/uncovr/uncovr_run.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/titblock_builder.hpp"

namespace {

constexpr int kSide = 1000, kLevels = 50, kItems = 5;

store::Project pit_project() {
    store::Project p = support::grid_project(kSide, kSide, kLevels, 10, 10, 10);
    p.ITYPE = 6;
    return p;
}

// The answers of a variant: 0 the fill, no labels; 1 the fill and the
// labels; 2 neither (the exposed blocks read and tested, the frame drawn).
void write_answers(int variant) {
    uncovr::Answers a;
    a.ANSNAME = "Exposed blocks benchmark";
    a.NITEMS = kItems;
    for (std::size_t k = 0; k < kItems; ++k) {
        a.IPLOTVAR[k] = 1, a.ICLAB[k] = static_cast<std::int32_t>(k + 1), a.IBTOP[k] = 2;
        a.COGLOW[k] = -1.0e10f, a.COGUP[k] = 1.0e10f;
    }
    if (variant != 2) a.COLORS[0] = -1;  // the fill, without labels
    if (variant == 1) a.LABPEN = {0, 3, 4, 0, 0};
    a.COLORS[2] = 1;
    a.classes.thresholds[0] = {2, 4, 6, 8};
    a.classes.pens[0] = {11, 12, 13, 14, 15};
    a.NUMCUTS[0] = 4;
    a.classes.thresholds[2] = {5};
    a.classes.pens[2] = {21, 22};
    a.NUMCUTS[2] = 1;
    a.LABHT = 0.2f, a.LABANG = 90, a.IFRAME = 1;
    a.ISTART = 1, a.ISTOP = 0;
    a.IC1 = 1, a.IC2 = kSide, a.IR1 = 1, a.IR2 = kSide;
    a.FRPENS = {1, 2, 3, 4, 5};
    frame::AnswerRecord r(uncovr::uncovr_answers());
    uncovr::encode_answers(a, r);
    support::write_answer_set("UNCOVR.ANS", {r});
}

struct Project {
    support::ProjectFolder folder{pit_project()};
    Project() {
        support::write_surface("T200", kSide, kSide, [](int, int) { return 495.0f; });
        support::write_surface("T201", kSide, kSide, [](int c, int r) {
            const float d = std::hypot(static_cast<float>(c - 500), static_cast<float>(r - 500));
            return std::min(495.0f, 195.0f + 0.75f * d);
        });
        for (int k = 1; k <= kItems; ++k)
            support::write_model(store::DBNAME(5, 1, k, 0), kSide, kSide, kLevels, [k](int c, int r, int l) {
                return static_cast<float>((c * 7 + r * 3 * k + l * 11) % 97) * 0.1f;
            });
        support::write_titblock({support::sample_titblock()});
    }
};

// Every record of the item files once, record by record.
double read_every_record() {
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<float> row(kSide);
    for (int k = 1; k <= kItems; ++k) {
        store::DBOPEN(20, 5, 1, k, 0, kSide * 4);
        for (int rec = 1; rec <= kSide * kLevels; ++rec) store::MODRREC(20, row, kSide, rec, 1);
        fortio::channels().close(20);
    }
    benchmark::DoNotOptimize(row.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Uncovr(benchmark::State& state) {
    static Project project;
    write_answers(static_cast<int>(state.range(0)));
    double reads = read_every_record();
    for (int k = 0; k < 2; ++k) reads = std::min(reads, read_every_record());
    double best = 1e30;
    for (auto _ : state) {
        const double s = bench::timed(uncovr::UNCOVR, "uncovr");
        best = std::min(best, s);
        state.SetIterationTime(s);
    }
    state.counters["plain_reads_s"] = reads;
    state.counters["best_run_s"] = best;
    state.counters["run_over_reads"] = best / reads;
    state.counters["plot_MB"] = static_cast<double>(store::FILESIZE(uncovr::kPlotFile)) / 1e6;
}
BENCHMARK(BM_Uncovr)->ArgName("variant")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
