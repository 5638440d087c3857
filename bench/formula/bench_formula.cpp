// A record's formulas through EVALFORM: two input formulas, one
// intermediate and the final formula over three inputs and two positions,
// with the missing-value rules, the narrowing and the status checks; and
// the same four formulas through muParser's own Parser (its built-in
// operators and functions, the same variables bound, each result stored
// where EVALFORM stores it). Records per second of each.
#include <benchmark/benchmark.h>

#include <muParser.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "formula/binding.hpp"

namespace {

// Times two evaluators over one table of 4096 generated records, walked from start to end in every
// iteration. Each record goes through four formulas in turn, and later ones read what earlier ones
// stored, so their order cannot be changed. Both benchmarks set up their formulas ahead of the
// timed loop and add the final values into a sum given to DoNotOptimize, which keeps the compiler
// from dropping the work.
constexpr int kRecords = 4096;
constexpr int kInputs = 3;

struct Formulas {
    const char* ours;
    const char* theirs;  // muParser's own syntax
};
// Input 1, input 2, the intermediate, the final formula.
constexpr Formulas kFormulas[] = {
    {"AU > 0 ? AU * 0.95 : 0", "AU > 0 ? AU * 0.95 : 0"},
    {"CU / 100 + AU * 0.01", "CU / 100 + AU * 0.01"},
    {"AU * 30.5 + CU * 2.5 - AG ** 2 / 1000", "AU * 30.5 + CU * 2.5 - AG ^ 2 / 1000"},
    {"EQV > 10 AND XC > 0 ? SQRT(EQV - 10) + MAX(AU, CU) : MISS", "EQV > 10 && XC > 0 ? sqrt(EQV - 10) + max(AU, CU) : MISS"},
};
// The order fixes the variable numbers: 0 to 2 are the inputs, 3 the intermediate, 4 the missing
// value, 5 and 6 the two positions. BM_MuParserEval fills var by these indices, so a name moved
// here must move there too.
const std::vector<std::string> kNames = {"AU    ", "CU    ", "AG    ", "EQV   ", "MISS  ", "XC    ", "YC    "};

struct Data {
    // The element past the three inputs belongs to the intermediate and starts as missing.
    std::vector<std::array<float, kInputs + 1>> inputs;
    std::vector<std::array<double, 2>> positions;
    Data() {
        std::mt19937 gen(7);
        std::uniform_real_distribution<float> grade(0.0f, 30.0f);
        for (int r = 0; r < kRecords; ++r) {
            std::array<float, kInputs + 1> v{grade(gen), grade(gen) * 10.0f, grade(gen), formula::kMissing};
            if (r % 17 == 0) v[1] = formula::kMissing;  // a missing input, replaced by 0
            inputs.push_back(v);
            positions.push_back({1000.0 + r, 2000.0 - r});
        }
    }
};

const Data& data() {
    // Built on the first call, which comes before the timed loop in both benchmarks.
    static const Data d;
    return d;
}

void BM_EVALFORM(benchmark::State& state) {
    formula::Binding b([](std::string_view) {});
    b.answers.NUMVARS = kInputs;
    b.answers.NUMINTVARS = 1;
    b.answers.USEVARFORMULA = {1, 1, 0};
    b.answers.CALCMISSING = {0, 1, 0};
    b.OLESTART();
    const int slots[] = {formula::input_slot(1), formula::input_slot(2), formula::intermediate_slot(1),
                         formula::kFinalSlot};
    for (int f = 0; f < 4; ++f) {
        int status = 0;
        b.MAKEPARSER(slots[f], status);
        if (status != 0 || b.PARSEFORM(slots[f], kFormulas[f].ours, kNames) != -1) state.SkipWithError("parse");
    }
    std::vector<std::array<float, kInputs + 1>> inputs = data().inputs;
    const auto& positions = data().positions;
    double sum = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRecords; ++r) {
            // A fresh copy per record, so nothing written into v carries over to the next pass.
            std::array<float, kInputs + 1> v = inputs[static_cast<std::size_t>(r)];
            sum += b.EVALFORM(v, positions[static_cast<std::size_t>(r)]);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_EVALFORM);

void BM_MuParserEval(benchmark::State& state) {
    std::array<double, 7> var{};
    std::array<mu::Parser, 4> parsers;
    for (int f = 0; f < 4; ++f) {
        for (std::size_t k = 0; k < kNames.size(); ++k) {
            std::string n = kNames[k];
            // Drops the padding, because muParser names cannot hold blanks.
            n.erase(n.find_last_not_of(' ') + 1);
            // The parser keeps this address and reads the value at each Eval, so var must outlive
            // the parsers and stay in place.
            parsers[static_cast<std::size_t>(f)].DefineVar(n, &var[k]);
        }
        parsers[static_cast<std::size_t>(f)].SetExpr(kFormulas[f].theirs);
    }
    const auto& inputs = data().inputs;
    const auto& positions = data().positions;
    const double missing = formula::kMissing;
    double sum = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRecords; ++r) {
            const auto& in = inputs[static_cast<std::size_t>(r)];
            for (int i = 0; i < kInputs; ++i) var[static_cast<std::size_t>(i)] = in[static_cast<std::size_t>(i)];
            var[3] = var[4] = missing;
            var[5] = positions[static_cast<std::size_t>(r)][0];
            var[6] = positions[static_cast<std::size_t>(r)][1];
            // Overwrites the input, so the next formulas see the adjusted value: AU 10, CU 200 and
            // AG 20 give AU 9.5, then CU 2.095, EQV 294.5875 and a final value of about 26.37.
            var[0] = parsers[0].Eval();
            var[1] = parsers[1].Eval();
            var[3] = parsers[2].Eval();
            sum += parsers[3].Eval();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_MuParserEval);

}  // namespace
