// The face files of one output root: 1,000,000 faces in a project rotated
// by 30 degrees, layer ORE, both files written (about 290 MB of DXF and
// 56 MB of face file) into a folder under the working directory; DXF bytes
// per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "fortio/text.hpp"
#include "programs/huldxf/faces.hpp"

namespace {

constexpr long kFaces = 1'000'000;

void BM_RootFiles(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::current_path() / "bench_huldxf.out";
    std::filesystem::create_directories(folder);
    const std::string root = (folder / "PIT").string();
    const huldxf::Grid grid{1000, 5000, 200, 30, 10, 10, 5};
    for (auto _ : state) {
        huldxf::RootFiles files(grid, true, true);
        if (!files.open(root, fortio::pad("ORE", 32))) state.SkipWithError("open");
        for (long k = 0; k < kFaces; ++k) {
            const int side = 1 + static_cast<int>(k % 3);
            const int col = 1 + static_cast<int>(k / 3 % 200), row = 1 + static_cast<int>(k / 600 % 200);
            const int lev = 1 + static_cast<int>(k / 120000);
            if (!files.GETFACE(side, col, row, lev, k % 2 == 0)) state.SkipWithError("face");
        }
        if (!files.finish()) state.SkipWithError("finish");
    }
    const auto dxf = static_cast<double>(std::filesystem::file_size(root + ".DXF"));
    state.counters["DXF MB/s"] =
        benchmark::Counter(dxf * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.counters["DXF MB"] = dxf / 1e6;
    state.counters["DAT MB"] = static_cast<double>(std::filesystem::file_size(root + ".DAT")) / 1e6;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RootFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
