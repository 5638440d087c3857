// The peer's loop of the contour benchmarks: gdal_contour (Debian's
// gdal-bin) on the same grid, written as an ASCII grid, at the same fixed
// levels, one run per iteration into a CSV file.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.hpp"

namespace bench {

inline void gdal_contour_runs(benchmark::State& state, const std::vector<float>& levels, const std::string& grid) {
    const std::string tool = platform::find_program("gdal_contour");
    if (tool.empty()) {
        state.SkipWithError("gdal_contour (gdal-bin) is not installed");
        return;
    }
    std::vector<std::string> argv{tool, "-q", "-f", "CSV", "-lco", "GEOMETRY=AS_WKT", "-a", "elev", "-fl"};
    char num[32];
    for (const float level : levels) {
        std::snprintf(num, sizeof num, "%.9g", static_cast<double>(level));
        argv.emplace_back(num);
    }
    argv.insert(argv.end(), {grid, "lines.csv"});
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove("lines.csv");
        state.ResumeTiming();
        const auto r = platform::run_child(argv);
        if (!r.started || r.status != 0) {
            state.SkipWithError("gdal_contour failed");
            return;
        }
    }
    state.counters["levels"] = static_cast<double>(levels.size());
    state.counters["bytes_written"] = static_cast<double>(std::filesystem::file_size("lines.csv"));
}

}  // namespace bench
