// The benchmark loop of a whole program: one run per iteration (TF=NONE, a
// log, bench::timed), each on a fresh unattended kit backend, since nobody
// answers; `blocks` per run give the counter blocks/s.
//
//   void BM_Envlop(benchmark::State& state) {
//       static Project project;
//       bench::unattended_runs(state, envlop::ENVLOP, "envlop", 500.0 * 500 * 100);
//   }
#pragma once

#include <benchmark/benchmark.h>

#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "timed_run.hpp"

namespace bench {

inline void unattended_runs(benchmark::State& state, int (*program)(int, char**), const char* name, double blocks) {
    for (auto _ : state) {
        state.PauseTiming();
        platform::kit().set_backend(platform::make_unattended_backend());
        state.ResumeTiming();
        timed(program, name);
    }
    state.counters["blocks/s"] = benchmark::Counter(blocks * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace bench
