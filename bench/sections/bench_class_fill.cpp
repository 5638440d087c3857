// The class fill of 100 sections through a 1,000 x 1,000 x 50 block model
// of five items (a smooth grade field in five classes, limits that leave
// some blocks out): RECTFILL_SV of every level of each section, against
// reading once each, with plain MODRREC calls, the model records those
// sections cross. The sections run between random points on the model's
// edges, so that some step through rows (a record per cell) and others
// through columns.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cellplot/class_fill.hpp"
#include "fortio/channels.hpp"
#include "plot/cells.hpp"
#include "plot/plot.hpp"
#include "sections/cut_cells.hpp"
#include "store/modelfile.hpp"
#include "support/model_builder.hpp"
#include "support/scratch_dir.hpp"

namespace {

constexpr int kSide = 1000, kLevels = 50, kItems = 5, kSections = 100;
constexpr float kCell = 10.0f;

struct Model {
    support::ScratchDir dir;
    std::vector<sections::CutCells> cuts;
    Model() {
        for (int k = 1; k <= kItems; ++k) {
            const std::string name = "ITEM" + std::to_string(k);
            const float phase = static_cast<float>(k);
            support::write_model(name, kSide, kSide, kLevels, [&](int c, int r, int l) {
                return 25.0f + 20.0f * std::sin(static_cast<float>(c) * 0.013f + phase) *
                                   std::cos(static_cast<float>(r) * 0.011f) +
                       0.2f * static_cast<float>(l);
            });
            fortio::channels().open_direct(cellplot::kSectionItemChannel + k, name, fortio::Status::Old,
                                           static_cast<std::size_t>(store::model_recl(kSide)));
        }
        // End points on two different edges of the model.
        std::mt19937 rng(92);
        std::uniform_real_distribution<double> along(0.0, kSide * static_cast<double>(kCell));
        std::uniform_int_distribution<int> edge(0, 3);
        const auto point = [&](int e) {
            const double t = along(rng), w = kSide * static_cast<double>(kCell);
            return e == 0 ? std::array<double, 2>{t, 0} : e == 1 ? std::array<double, 2>{w, t}
                          : e == 2 ? std::array<double, 2>{t, w} : std::array<double, 2>{0, t};
        };
        while (static_cast<int>(cuts.size()) < kSections) {
            const int e1 = edge(rng), e2 = (e1 + 1 + edge(rng) % 3) % 4;
            const auto a = point(e1), b = point(e2);
            sections::CutCells cut;
            sections::SETINDX(kSide, kCell, kSide, kCell, a[0], a[1], b[0], b[1], cut);
            if (cut.NCUT > 0) cuts.push_back(std::move(cut));
        }
    }
};
Model& model() {
    static Model m;
    return m;
}

void BM_ReadCrossedRecords(benchmark::State& state) {
    Model& m = model();
    std::vector<float> row(kSide);
    double records = 0;
    for (auto _ : state)
        for (const auto& cut : m.cuts)
            for (int l = 1; l <= kLevels; ++l)
                for (int k = 1; k <= kItems; ++k) {
                    std::int32_t last = 0;
                    for (int j = 0; j < cut.NCUT; ++j) {
                        const std::int32_t r = cut.INDEXROW[static_cast<std::size_t>(j)];
                        if (r == last) continue;
                        last = r;
                        store::MODRREC(cellplot::kSectionItemChannel + k, row, kSide, store::model_record(l, r, kSide),
                                       1);
                        records += 1;
                    }
                }
    state.counters["records"] = records / static_cast<double>(state.iterations());
}

void BM_ClassFill(benchmark::State& state) {
    Model& m = model();
    plot::Plot p;
    // Item 1 fills: thresholds 10, 20, 30, 40; the class from 20 to 30 is
    // not drawn.
    for (int c = 0; c < 4; ++c) p.classes.thresholds[0][static_cast<std::size_t>(c)] = 10.0f * static_cast<float>(c + 1);
    for (int c = 0; c < 5; ++c) p.classes.pens[0][static_cast<std::size_t>(c)] = c == 2 ? 0 : c + 1;
    const std::int32_t used[] = {4};
    plot::close_colour_classes(p.classes, used);
    p.classes.current = 1;
    cellplot::SectionFill f;
    f.iunit = 3, f.ISTART = 1, f.ISTOP = kLevels, f.level_height = 10;
    f.NROW = kSide, f.NCOL = kSide, f.NLEV = kLevels;
    f.items.count = kItems, f.items.fill = 1;
    f.items.COGLOW.fill(-1000);
    f.items.COGUP.fill(1000);
    f.items.COGUP[1] = 40;  // item 2 leaves its highest values out
    cellplot::ClassFill fill;
    double cells = 0;
    for (auto _ : state) {
        p.PLTOPEN(3, "FILL.PLT");
        for (const auto& cut : m.cuts) {
            f.INDEXROW = cut.INDEXROW, f.INDEXCOL = cut.INDEXCOL, f.NCUT = cut.NCUT;
            f.CELLW = cut.CELLW, f.XFIRST = cut.XFIRST;
            fill.RECTFILL_SV(p, f);
            cells += static_cast<double>(cut.NCUT) * kLevels;
        }
        fortio::channels().close(3);
    }
    state.counters["cells"] = cells / static_cast<double>(state.iterations());
    state.counters["plot bytes"] = static_cast<double>(store::FILESIZE("FILL.PLT"));
}

}  // namespace

BENCHMARK(BM_ReadCrossedRecords)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ClassFill)->Unit(benchmark::kMillisecond)->Iterations(1);
