// Merging a digitized profile with a surface profile of 10,000 vertices
// each: the 40,000 height look-ups of one PLOTMESH call, by the full scan
// from the first vertex and by the forward pointer, and the whole call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "fortio/channels.hpp"
#include "sections/profile_merge.hpp"

namespace {

// Both profiles have this many points at spacing 0.5, so x runs from 0 to 9999 * 0.5 = 4999.5.
constexpr int kVertices = 10000;

struct Profiles {
    std::vector<float> xd, zd, xt, zt;
    Profiles() {
        for (int i = 0; i < kVertices; ++i) {
            const float x = static_cast<float>(i) * 0.5f;
            // The two lines share their x values but not their heights: the digitized one swings
            // between 80 and 120, the surface between 100 and 110, so they cross many times along
            // the section.
            xd.push_back(x);
            zd.push_back(100.0f + 20.0f * std::sin(x * 0.01f));
            xt.push_back(x);
            zt.push_back(105.0f + 5.0f * std::cos(x * 0.003f));
        }
    }
    sections::ProfileView dig() const { return {xd, zd, kVertices}; }
    sections::ProfileView surf() const { return {xt, zt, kVertices}; }
};
const Profiles& profiles() {
    static const Profiles p;
    return p;
}

// The finder is handed the sampling loop as a callback instead of being called per sample. That
// lets it build fresh state once per iteration, inside the timed part, before any look-up runs.
template <class Find>
void look_ups(benchmark::State& state, Find find) {
    const auto& p = profiles();
    // Dividing by one less than the sample count puts sample 0 on the first vertex and the last
    // sample on the final one, up to float rounding.
    const float x0 = p.xt.front(), step = (p.xt.back() - x0) / static_cast<float>(sections::kMeshSamples - 1);
    for (auto _ : state) {
        float sum = 0;
        find([&](auto&& one) {
            for (int s = 0; s < sections::kMeshSamples; ++s) {
                float zd = 0, pd = 0, zt = 0, pt = 0;
                one(0, x0 + static_cast<float>(s) * step, zd, pd);
                one(1, x0 + static_cast<float>(s) * step, zt, pt);
                sum += zd + zt;
            }
        });
        // Using the sum keeps the compiler from dropping the look-ups as dead work.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 2 * sections::kMeshSamples);
}

void BM_FullScan(benchmark::State& state) {
    const auto& p = profiles();
    look_ups(state, [&](auto&& run) {
        run([&](int which, float x, float& z, float& pos) { sections::FINDTOP(which ? p.surf() : p.dig(), x, z, pos); });
    });
}

void BM_ForwardPointer(benchmark::State& state) {
    const auto& p = profiles();
    look_ups(state, [&](auto&& run) {
        // Each profile needs its own cursor because the look-ups alternate between them. New
        // cursors per iteration matter too: x restarts at the first vertex, behind where the
        // previous sweep ended.
        sections::ProfileCursor cd(p.dig()), ct(p.surf());
        run([&](int which, float x, float& z, float& pos) { (which ? ct : cd).find(x, z, pos); });
    });
}

void BM_Plotmesh(benchmark::State& state) {
    const auto& p = profiles();
    const auto file = std::filesystem::temp_directory_path() / "BENCH_PLOTMESH.PLT";
    plot::Plot pl;
    // Opening and closing channel 2 stay outside the loop, so just the PLOTMESH calls are timed.
    pl.PLTOPEN(2, file.string());
    for (auto _ : state) sections::PLOTMESH(pl, p.dig(), p.surf(), 2, 0, 10);
    fortio::channels().close(2, true);
}

}  // namespace

BENCHMARK(BM_FullScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardPointer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plotmesh)->Unit(benchmark::kMillisecond);
