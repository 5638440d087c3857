// TXDUMP of a 500 x 500 x 40 model (10 million blocks) with 10 items (four
// grade models, the rock model, column, row, level and the centre's east
// and north) to a comma file: the whole program, blocks per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/answers.hpp"
#include "programs/txdump/txdump_answers.hpp"
#include "programs/txdump/txdump_run.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace {

// Times a complete text export of a synthetic model. project() describes the grid, the static
// Project writes the five model files and the answer set that selects the items, and the benchmark
// calls the program in this process with those files in place. The sizes here drive the files, the
// print window and the rate alike.
constexpr int kNcol = 500, kNrow = 500, kNlev = 40;

store::Project project() {
    store::Project p = support::grid_project(kNcol, kNrow, kNlev, 10, 10, 5);
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"AU", "CU", "AG", "MO"});
    p.rotation = 20;
    return p;
}

struct Project {
    support::ProjectFolder folder{project()};
    Project() {
        // Grades run from 0 to 9.96 in steps of 0.01. Multiplying the column by g makes the four
        // models differ: for g = 2, block (500, 500, 40) gives 1540 % 997 = 543, so 5.43.
        for (int g = 1; g <= 4; ++g)
            support::write_model("G10" + std::to_string(g), kNcol, kNrow, kNlev,
                                 [g](int c, int r, int l) { return 0.01f * static_cast<float>((c * g + r + l) % 997); });
        support::write_model("R200", kNcol, kNrow, kNlev, [](int c, int r, int l) { return float((c + r + l) % 7); });
        frame::AnswerRecord a(txdump::txdump_answers());
        a.set_pointer(1);
        const int labels[] = {1, 2, 3, 4, 0, -3, -2, -1, -6, -5};
        // Runs parallel to labels: entry i of both belongs to item i + 1, so the two lists and
        // NITEMS must keep the same length.
        const int ndig[] = {3, 3, 3, 3, 0, -1, -1, -1, 2, 2};
        a.set_int("NITEMS", 10);
        for (int i = 0; i < 10; ++i) {
            a.set_int("LABEL", labels[i], i + 1);
            a.set_int("MODEL", 1, i + 1);
            a.set_int("NDIG", ndig[i], i + 1);
        }
        a.set_text("TXTFILE", "EXPORT.CSV");
        a.set_int("IDELIM", 1);
        a.set_int("ICOL1", 1), a.set_int("ICOL2", kNcol), a.set_int("IROW1", 1), a.set_int("IROW2", kNrow);
        a.set_int("ILEV1", 1), a.set_int("ILEV2", kNlev);
        support::write_answer_set("TXDUMP.ANS", {a});
    }
};

void BM_TxdumpComma(benchmark::State& state) {
    static Project project;
    std::string name = "txdump";
    // The pointer refers to the characters of name, which must therefore outlive the loop.
    std::vector<char*> argv{name.data()};
    for (auto _ : state) benchmark::DoNotOptimize(txdump::TXDUMP(1, argv.data()));
    // Timing ends with the loop, so removing the large export is not counted.
    std::filesystem::remove("EXPORT.CSV");
    state.counters["blocks/s"] = benchmark::Counter(double(kNcol) * kNrow * kNlev * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TxdumpComma)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
