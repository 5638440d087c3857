// The face files of one output root: 1,000,000 faces in a project rotated
// by 30 degrees, layer ORE, both files written (about 290 MB of DXF and
// 56 MB of face file) into a folder under the working directory; DXF bytes
// per second.
//
// The whole program (unattended, TF=NONE) on a 200 x 200 x 50 model whose
// rock code 1 fills an ellipsoid of about 509,000 blocks: one root, both
// sorts by cmsort, both files; blocks of the model per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "../common/unattended_runs.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "programs/huldxf/faces.hpp"
#include "programs/huldxf/huldxf_answers.hpp"
#include "programs/huldxf/huldxf_run.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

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

constexpr int kSide = 200, kLevels = 50;

struct OreBody {
    support::ProjectFolder folder{[] {
        store::Project p = support::grid_project(kSide, kSide, kLevels, 10, 10, 5);
        p.origin_east = 1000, p.origin_north = 5000, p.origin_elev = 200, p.rotation = 30;
        return p;
    }()};
    OreBody() {
        support::write_model("R200", kSide, kSide, kLevels, [](int c, int r, int l) {
            const float x = (static_cast<float>(c) - 100.5f) / 80.0f, y = (static_cast<float>(r) - 100.5f) / 95.0f;
            const float z = (static_cast<float>(l) - 25.5f) / 16.0f;
            return x * x + y * y + z * z <= 1.0f ? 1.0f : 2.0f;
        });
        frame::AnswerRecord a(huldxf::huldxf_answers());
        a.set_int("NUMFILES", 1);
        a.set_text("FILEROOT", "ORE", 1);
        a.set_text("ACADLAYER", "ORE", 1);
        a.set_int("WRITEFACEFILE", 1), a.set_int("WRITEDXFFILE", 1);
        a.set_int("MODEL", 0), a.set_int("NUMROK", 1), a.set_int("ROCKS", 1, 1), a.set_int("UNMINED", 1);
        a.set_int("IC1", 1), a.set_int("IC2", kSide), a.set_int("IR1", 1), a.set_int("IR2", kSide);
        a.set_int("ISTARTL", 1), a.set_int("ISTOPL", kLevels);
        support::write_answer_set("HULDXF.ANS", {a});
    }
};

void BM_Huldxf(benchmark::State& state) {
    static OreBody project;
    bench::unattended_runs(state, huldxf::HULDXF, "huldxf", double(kSide) * kSide * kLevels);
    state.counters["faces"] = static_cast<double>(std::filesystem::file_size("ORE.DAT") - 12) / 56.0;
}
BENCHMARK(BM_Huldxf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
