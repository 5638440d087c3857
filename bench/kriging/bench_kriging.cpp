// Time of one block's kriging system: KSETUP + KSOLVE, by sample count and
// block discretisation.
#include <benchmark/benchmark.h>

#include <random>

#include "kriging/kriging.hpp"

namespace {

// Sets up a kriging engine with a two-structure anisotropic variogram and times building and
// solving one system around a block at the origin. The order of setup matters: the axes precede
// the ratios derived from them, and the block variance comes last, once model, IACC and block
// sizes are in place.
kriging::Engine make_engine(int iacc) {
    kriging::Engine e;
    kriging::VariogramModel& m = e.model;
    m.NUMVGMS = 2;
    m.VMODEL = {kriging::Spherical, kriging::Exponential};
    m.ANISO = {1, 2};
    m.SILL = {1.2f, 0.6f};
    m.RANGE = {120.0f, 40.0f};
    m.NUGGET = 0.2f;
    m.NUMANIS = 2;
    m.AROT = {35.0f, 10.0f, 5.0f};
    m.AX[0] = {100.0f, 60.0f, 25.0f};
    m.AX[1] = {50.0f, 50.0f, 20.0f};
    kriging::axis_ratios(m);
    kriging::prepare_model(m);
    e.IACC = iacc;
    e.XSIZE = 10.0f;
    e.YSIZE = 10.0f;
    e.ZSIZE = 5.0f;
    e.set_block_variance();
    return e;
}

void BM_KrigingSystem(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    kriging::Engine e = make_engine(static_cast<int>(state.range(1)));
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-60.0f, 60.0f);
    // These arrays have a fixed size, so n may not exceed kMaxSamples.
    std::array<float, kriging::kMaxSamples> X{}, Y{}, Z{}, U{};
    for (int i = 0; i < n; ++i) {
        X[i] = pos(rng);
        Y[i] = pos(rng);
        // Heights span only -15 to 15, flatter than the 120-wide plan spread.
        Z[i] = pos(rng) / 4.0f;
    }
    kriging::KMatrix A;
    kriging::KVector B{}, W{};
    for (auto _ : state) {
        e.KSETUP(X, Y, Z, U, 0.0f, 0.0f, 0.0f, 0.0f, n, A, B, 0);
        const std::int32_t status = e.KSOLVE(A, B, W, n);
        // Keeps the compiler from dropping a solve whose result is otherwise unused.
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(W.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("n=" + std::to_string(n) + " IACC=" + std::to_string(state.range(1)));
}

}  // namespace

// Six runs: every sample count with each IACC value.
BENCHMARK(BM_KrigingSystem)->ArgsProduct({{8, 16, 32}, {0, 3}});
