// ANGSET in rock mode with a catch bench set per rock and SHADEF with
// symbols by rock and class, each on a 500 x 500 x 100 model (100 MB of
// R200; SHADEF also reads a grade model of the same size), beside a copy
// of R200 in the same folder: both programs read the model once and write
// one or two files of its order of size, so each whole run is measured
// against that copy (the figure to reach: at most 3 times the copy).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/resource.h>

#include "../common/timed_run.hpp"
#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/text.hpp"
#include "platform/fileops.hpp"
#include "programs/angset/angset_run.hpp"
#include "programs/shadef/shadef_run.hpp"
#include "store/modelfile.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace {

constexpr int kSide = 500, kLevels = 100, kRocks = 40;
constexpr double kBlocks = double(kSide) * kSide * kLevels;

void write_record(const char* file, std::vector<std::byte> b) {
    fortio::put_i32(b, 0, 1);
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()),
                                                                   static_cast<std::streamsize>(b.size()));
}

struct Project {
    support::ProjectFolder folder{support::grade_project(kSide, kSide, kLevels)};
    Project() {
        // Rock codes 1..40, air above a slanted surface, a few mined blocks.
        support::write_model("R200", kSide, kSide, kLevels, [](int c, int r, int l) {
            if (l > 60 + (c + r) / 50) return 0.0f;
            const float code = static_cast<float>(1 + (c / 7 + r / 11 + l) % kRocks);
            return (c + r) % 17 == 0 ? -code : code;
        });
        support::write_model(std::string(fortio::rtrim(store::DBNAME(5, 1, 1, 0))), kSide, kSide, kLevels, [](int c, int r, int l) {
            return static_cast<float>((c * 7 + r * 3 + l * 11) % 97) * 0.1f;
        });
        // KVR.ANS: 40 rocks at 30 to 69 degrees.
        std::vector<std::byte> kvr(8416);
        fortio::put_f32(kvr, 2228, 45);
        fortio::put_i32(kvr, 4248, kRocks);
        for (int r = 1; r <= kRocks; ++r) {
            fortio::put_f32(kvr, 2228 + 4 * static_cast<std::size_t>(r), static_cast<float>(29 + r));
            fortio::put_i32(kvr, 4252 + 4 * static_cast<std::size_t>(r - 1), r);
        }
        write_record("KVR.ANS", kvr);
        // ANGSET.ANS: slot 1 in the project folder, rock mode, catch benches per rock.
        std::vector<std::byte> ang(4116716);
        fortio::put_i32(ang, 72, 1);
        fortio::put_i32(ang, 76, 2);
        fortio::put_text(ang, 80, 512, "");
        for (int k = 0; k <= kRocks; ++k) {
            fortio::put_f32(ang, 8516 + 4 * static_cast<std::size_t>(k), 60.0f + static_cast<float>(k % 20));
            for (int L = 1; L <= kLevels; ++L)
                fortio::put_f32(ang, 10520 + 4 * (static_cast<std::size_t>(L - 1) + 2048 * static_cast<std::size_t>(k)),
                                3.0f + static_cast<float>(k % 5));
        }
        write_record("ANGSET.ANS", ang);
        // SHADEF.ANS: symbols by rock and class, 5 cut-offs.
        std::vector<std::byte> sha(25044);
        fortio::put_i32(sha, 136, kRocks);
        for (int k = 1; k <= kRocks; ++k) fortio::put_i32(sha, 140 + 4 * static_cast<std::size_t>(k - 1), k);
        fortio::put_i32(sha, 2140, 1), fortio::put_i32(sha, 2144, 1), fortio::put_i32(sha, 2148, 3);
        fortio::put_i32(sha, 2156, 5);
        for (int k = 0; k <= kRocks; ++k)
            for (int c = 0; c <= 5; ++c)
                fortio::put_i32(sha, 2160 + 4 * (static_cast<std::size_t>(k) + 501 * static_cast<std::size_t>(c)), (k + c) % 11);
        for (int s = 1; s <= 5; ++s) fortio::put_f32(sha, 24204 + 4 * static_cast<std::size_t>(s - 1), 1.5f * static_cast<float>(s));
        fortio::put_text(sha, 24288, 256, "");
        write_record("SHADEF.ANS", sha);
    }
};

double copy_r200() {
    const auto t0 = std::chrono::steady_clock::now();
    if (platform::copy_file("R200", "R200.COPY") != platform::kOk) std::exit(1);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::filesystem::remove("R200.COPY");
    return s;
}

void run(benchmark::State& state, int (*program)(int, char**), const char* name) {
    static Project project;
    double copy = copy_r200();
    for (int k = 0; k < 2; ++k) copy = std::min(copy, copy_r200());
    double best = 1e30, user = 1e30, sys = 1e30;
    for (auto _ : state) {
        rusage r0{}, r1{};
        ::getrusage(RUSAGE_SELF, &r0);
        const double s = bench::timed(program, name);
        ::getrusage(RUSAGE_SELF, &r1);
        const auto secs = [](const timeval& a, const timeval& b) {
            return static_cast<double>(b.tv_sec - a.tv_sec) + 1e-6 * static_cast<double>(b.tv_usec - a.tv_usec);
        };
        user = std::min(user, secs(r0.ru_utime, r1.ru_utime));
        sys = std::min(sys, secs(r0.ru_stime, r1.ru_stime));
        best = std::min(best, s);
        state.SetIterationTime(s);
    }
    state.counters["user_s"] = user;
    state.counters["sys_s"] = sys;
    state.counters["copy_R200_s"] = copy;
    state.counters["best_run_s"] = best;
    state.counters["run_over_copy"] = best / copy;
    state.counters["Mblocks_per_s"] = kBlocks / best / 1e6;
}

void BM_Angset(benchmark::State& state) { run(state, angset::ANGSET, "angset"); }
void BM_Shadef(benchmark::State& state) { run(state, shadef::SHADEF, "shadef"); }
BENCHMARK(BM_Angset)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Shadef)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
namespace {

// ANGSET's file work alone: R200 read record by record, the template and
// GXXX records written beside the older files, which then go and the new
// ones take their names.
void BM_ReadWriteOnly(benchmark::State& state) {
    static Project project;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<float> row(kSide);
        std::vector<std::int16_t> codes(kSide);
        store::DBOPEN(20, 3, 2, 0, 0, kSide * 4);
        auto& a = fortio::channels().open_direct(21, "A.NEW", fortio::Status::Replace, kSide * 2);
        auto& b = fortio::channels().open_direct(22, "B.NEW", fortio::Status::Replace, kSide * 4);
        for (int rec = 1; rec <= kSide * kLevels; ++rec) {
            store::MODRREC(20, row, kSide, rec, 1);
            a.write(rec, std::as_bytes(std::span(codes)));
            b.write(rec, std::as_bytes(std::span(row)));
        }
        for (const int ch : {20, 21, 22}) fortio::channels().close(ch);
        platform::delete_file("A"), platform::delete_file("B");
        platform::rename_file("A.NEW", "A"), platform::rename_file("B.NEW", "B");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}
BENCHMARK(BM_ReadWriteOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
