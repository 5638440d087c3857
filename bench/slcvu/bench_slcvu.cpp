// The whole program (unattended, TF=NONE) drawing 100 slanting sections of
// SCOORD.ANS through a 1,000 x 1,000 x 50 grade model with 5 items (about
// 1 GB of model files, written under the working directory once and
// removed at the end):
//   BM_SlcvuLimits  the items only tested against their limits (no values,
//                   no fill): what the program reads for the cells;
//   BM_SlcvuDrawn   item 1 fills by class and item 2 writes its values in
//                   every shown cell (25 of every 100 cells are shown);
//   BM_ReadCrossed  the yardstick: plain record reads, once each, of the
//                   records those sections cross (per section, level and
//                   item, every row its cut cells lie in).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/unattended_runs.hpp"
#include "fortio/channels.hpp"
#include "frame/answers.hpp"
#include "programs/slcvu/slcvu_answers.hpp"
#include "programs/slcvu/slcvu_run.hpp"
#include "sections/cut_cells.hpp"
#include "store/defs_layout.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/defs_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/titblock_builder.hpp"

namespace {

constexpr int kSide = 1000, kLevels = 50, kItems = 5, kSections = 100;

// Section k runs from (5, 10k + 3) to (9995, 10k + 6003), local = world.
double start_y(int k) { return 10.0 * k + 3.0; }

struct BigModel {
    std::filesystem::path dir = std::filesystem::current_path() / "bench_slcvu.out";
    BigModel() {
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        store::Project p = support::grid_project(kSide, kSide, kLevels, 10, 10, 10);
        p.ITYPE = 5;
        support::set_labels(p.LABGNAM, p.n_grade_labels, {"CU", "AU", "AG", "MO", "ZN"});
        support::write_project(p);
        store::PROJLOAD();
        for (int i = 1; i <= kItems; ++i)
            if (!std::filesystem::exists(store::DBNAME(5, 1, i, 0)))
                support::write_model(store::DBNAME(5, 1, i, 0), kSide, kSide, kLevels, [i](int c, int r, int l) {
                    return static_cast<float>((c * 7 + r * 13 + l * 3 + i) % 100);
                });
        std::vector<store::defs::SectionRec> secs(kSections);
        for (int k = 0; k < kSections; ++k) {
            store::defs::SectionRec& s = secs[static_cast<std::size_t>(k)];
            s.start_east = 5, s.start_north = start_y(k), s.end_east = 9995, s.end_north = start_y(k) + 6000;
            s.z_low = 0, s.z_high = 500, s.group[0] = 1;
        }
        support::write_defs(store::defs::kSectionFile, secs);
        support::write_titblock({support::sample_titblock()});
    }
    ~BigModel() {
        std::filesystem::current_path(dir.parent_path());
        std::filesystem::remove_all(dir);
    }
    void answers(bool drawn) const {
        frame::AnswerRecord a(slcvu::slcvu_answers());
        a.set_pointer(1);
        a.set_text("ANSNAME", "Bench");
        a.set_int("NITEMS", kItems);
        for (int i = 1; i <= kItems; ++i) {
            a.set_int("IPLOTVAR", 1, i), a.set_int("ICLAB", i, i), a.set_int("IBTOP", 0, i);
            a.set_real("COGLOW", -1, i), a.set_real("COGUP", 1000, i);
        }
        if (drawn) {
            a.set_real("COGUP", 50, 3), a.set_real("COGUP", 50, 4);
            a.set_int("COLORS", -1, 1), a.set_int("LABPEN", 2, 2);
            a.set_int("NUMCUTS", 3, 1);
            for (int c = 1; c <= 3; ++c) a.set_real("CUTS", 25.0f * static_cast<float>(c), c, 1);
            for (int c = 1; c <= 101; ++c) a.set_int("CLSPEN", c % 4 + 1, c, 1);
        }
        a.set_real("LABHT", 0.2f), a.set_real("ELEVHT", 0.3f);
        a.set_real("VSCALE", 1), a.set_real("LABANG", 90);
        a.set_int("ISECMODE", 3), a.set_int("INCSET", 1);
        support::write_answer_set("SLCVU.ANS", {a});
    }
};

BigModel& model() {
    static BigModel m;
    return m;
}

void BM_SlcvuLimits(benchmark::State& state) {
    model().answers(false);
    bench::unattended_runs(state, slcvu::SLCVU, "slcvu", double(kSections) * kSide * kLevels);
}
BENCHMARK(BM_SlcvuLimits)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SlcvuDrawn(benchmark::State& state) {
    model().answers(true);
    bench::unattended_runs(state, slcvu::SLCVU, "slcvu", double(kSections) * kSide * kLevels);
    state.counters["PLT MB"] = static_cast<double>(std::filesystem::file_size(slcvu::kPlotFile)) / 1e6;
}
BENCHMARK(BM_SlcvuDrawn)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReadCrossed(benchmark::State& state) {
    model();
    sections::CutCells cut;
    std::vector<float> row(kSide);
    double records = 0;
    for (auto _ : state) {
        records = 0;
        for (int i = 1; i <= kItems; ++i) store::DBOPEN(5 + i, 5, 1, i, 0, kSide * 4);
        for (int k = 0; k < kSections; ++k) {
            sections::SETINDX(kSide, 10, kSide, 10, 5, start_y(k), 9995, start_y(k) + 6000, cut);
            for (int l = 1; l <= kLevels; ++l)
                for (int i = 1; i <= kItems; ++i) {
                    int last = 0;
                    for (int j = 0; j < cut.NCUT; ++j) {
                        const int r = cut.INDEXROW[static_cast<std::size_t>(j)];
                        if (r == last) continue;
                        last = r;
                        store::MODRREC(5 + i, row, kSide, store::model_record(l, r, kSide), 1);
                        records += 1;
                    }
                }
        }
        for (int i = 1; i <= kItems; ++i) fortio::channels().close(5 + i);
    }
    state.counters["records"] = records;
}
BENCHMARK(BM_ReadCrossed)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
