// The viewer's two passes over a rectangle file (display kind 5) of
// 500,000 and 1,000,000 rectangles in 20 pens, against a plain record
// read of the same file:
//   BM_PlainRead   every record read with fortio::SeqFile
//   BM_Count       COUNT3D (every record read for its pen, the size)
//   BM_Build       BUILD3D (eight vertices and two facets per rectangle)
//   BM_BothPasses  the two together, as the viewer starts
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "programs/orbvue/display.hpp"
#include "store/rectfile.hpp"

namespace {

const std::string& rect_file(std::int64_t n) {
    static std::string names[2];
    std::string& name = names[n > 500000 ? 1 : 0];
    if (name.empty()) {
        name = (std::filesystem::temp_directory_path() / ("bench_orbvue_" + std::to_string(n) + ".DAT")).string();
        store::RectFileWriter out(name);
        store::Rect3D r;
        for (std::int64_t i = 0; i < n; ++i) {
            const float x = static_cast<float>(i % 1000), z = static_cast<float>(i / 1000);
            r.corner = {{{x, 0, z + 1}, {x, 0, z}, {x + 1, 0, z}, {x + 1, 0, z + 1}}};
            r.pen = static_cast<std::int32_t>(1 + i % 20);
            out.write(r);
        }
    }
    return name;
}

orbvue::DisplaySet set_for(std::int64_t n) {
    orbvue::DisplaySet s;
    s.files = {rect_file(n)};
    return s;
}

void BM_PlainRead(benchmark::State& state) {
    const std::string& name = rect_file(state.range(0));
    std::vector<std::byte> rec;
    for (auto _ : state) {
        fortio::SeqFile f(name, fortio::Status::Old);
        std::int64_t n = 0;
        while (f.read_record(rec)) ++n;
        benchmark::DoNotOptimize(n);
    }
}

void BM_Count(benchmark::State& state) {
    const auto set = set_for(state.range(0));
    for (auto _ : state) {
        orbvue::UsedColours used{};
        benchmark::DoNotOptimize(orbvue::COUNT3D(set, used));
    }
}

void BM_Build(benchmark::State& state) {
    const auto set = set_for(state.range(0));
    orbvue::UsedColours counted{};
    const orbvue::SceneCounts c = orbvue::COUNT3D(set, counted);
    for (auto _ : state) {
        orbvue::UsedColours used = counted;
        platform::Scene scene;
        orbvue::BUILD3D(set, used, c, scene);
        benchmark::DoNotOptimize(scene.facet_count());
    }
}

void BM_BothPasses(benchmark::State& state) {
    const auto set = set_for(state.range(0));
    for (auto _ : state) {
        orbvue::UsedColours used{};
        const orbvue::SceneCounts c = orbvue::COUNT3D(set, used);
        platform::Scene scene;
        orbvue::BUILD3D(set, used, c, scene);
        benchmark::DoNotOptimize(scene.facet_count());
    }
}

}  // namespace

BENCHMARK(BM_PlainRead)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Count)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BothPasses)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);
