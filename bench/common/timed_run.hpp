// One whole program run unattended in the benchmark's process (TF=NONE, a
// log file), timed; a run that does not complete ends the benchmark.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

inline double timed(int (*program)(int, char**), const char* name) {
    std::string a0 = name, a1 = "TF=NONE", a2 = "BO=bench.log";
    char* argv[] = {a0.data(), a1.data(), a2.data()};
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = program(3, argv);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (rc != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", name, rc);
        std::exit(1);
    }
    return s;
}

// The best of `runs` timed runs: the least disturbed by other work on the
// machine.
inline double best_of(int runs, int (*program)(int, char**), const char* name) {
    double best = timed(program, name);
    for (int k = 1; k < runs; ++k) best = std::min(best, timed(program, name));
    return best;
}

}  // namespace bench
