// The viewer's two passes over a rectangle file (display kind 5) of
// 500,000 and 1,000,000 rectangles in 20 pens, against a plain record
// read of the same file:
//   BM_PlainRead   every record read with fortio::SeqFile
//   BM_Count       COUNT3D (every record read for its pen, the size)
//   BM_Build       BUILD3D (eight vertices and two facets per rectangle)
//   BM_BothPasses  the two together, as the viewer starts
// and one frame of each scene drawn offscreen at 800 x 600, the scene
// turned to face the eye:
//   BM_FirstFrame  a new renderer: the vertex arrays built, then drawn
//   BM_Frame       later frames of one renderer (unlit, then shaded)
// and the viewer's event loop on the 1,000,000-rectangle scene, offscreen:
//   BM_DragSteps   a scripted drag of 1 or 100 mouse moves queued at once:
//                  every move turns the view, one frame is drawn at the end
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "platform/backends.hpp"
#include "platform/gl3d/offscreen.hpp"
#include "platform/gl3d/renderer.hpp"
#include "platform/kit.hpp"
#include "programs/orbvue/display.hpp"
#include "programs/orbvue/orbvue.hpp"
#include "programs/orbvue/view.hpp"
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

// The scene of n rectangles, built once, centred on the origin; the view
// from -y at a distance that shows the larger scene whole.
struct DrawRig {
    platform::Scene scene;
    orbvue::View view;
};
DrawRig& rig_for(std::int64_t n) {
    static std::map<std::int64_t, std::unique_ptr<DrawRig>> rigs;
    auto& r = rigs[n];
    if (!r) {
        r = std::make_unique<DrawRig>();
        orbvue::DisplaySet set = set_for(n);
        set.xoff = -500.0f;
        set.zoff = -static_cast<float>(n / 1000) * 0.5f;
        orbvue::UsedColours used{};
        const orbvue::SceneCounts c = orbvue::COUNT3D(set, used);
        orbvue::BUILD3D(set, used, c, r->scene);
        r->view = orbvue::make_view(0, 0, 1300.0f, 0);
        orbvue::reset_turn(r->view, r->scene);
        orbvue::turn(r->view, r->scene, 90.0f, 1);
    }
    return *r;
}

platform::gl3d::Offscreen& target() {
    static platform::gl3d::Offscreen out(800, 600);
    return out;
}

void BM_FirstFrame(benchmark::State& state) {
    DrawRig& r = rig_for(state.range(0));
    target().make_current();
    for (auto _ : state) {
        platform::gl3d::Renderer gl;
        gl.resize(800, 600);
        orbvue::DRAW3D(r.view, r.scene, platform::kDrawUnlit, gl);
    }
}

void BM_Frame(benchmark::State& state) {
    DrawRig& r = rig_for(state.range(0));
    target().make_current();
    platform::gl3d::Renderer gl;
    gl.resize(800, 600);
    const int mode = static_cast<int>(state.range(1));
    orbvue::DRAW3D(r.view, r.scene, mode, gl);  // the arrays built
    for (auto _ : state) orbvue::DRAW3D(r.view, r.scene, mode, gl);
    if (gl.builds() != 1) state.SkipWithError("the arrays were built again");
}

// The viewer of the 1,000,000-rectangle scene at 800 x 600, its first
// frame drawn.
orbvue::Viewer& viewer() {
    static std::unique_ptr<orbvue::Viewer> w;
    if (!w) {
        w = std::make_unique<orbvue::Viewer>();
        orbvue::DisplaySet set = set_for(1000000);
        set.xoff = -500.0f;
        set.zoff = -500.0f;
        const orbvue::SceneCounts c = orbvue::COUNT3D(set, w->used);
        orbvue::BUILD3D(set, w->used, c, w->scene);
        w->view = orbvue::make_view(0, 0, 1300.0f, 0);
        orbvue::reset_turn(w->view, w->scene);
        orbvue::turn(w->view, w->scene, 90.0f, 1);
        w->gl = platform::gl3d::make_offscreen_view(800, 600);
        platform::kit().window_open(0, 0, 800, 600, 0);
        orbvue::redraw(*w);
    }
    return *w;
}

void BM_DragSteps(benchmark::State& state) {
    orbvue::Viewer& w = viewer();
    std::string script = "press 400 300\n";
    for (std::int64_t i = 1; i <= state.range(0); ++i) script += "move " + std::to_string(400 + i % 7) + " 300\n";
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<platform::ScriptedBackend>();
        std::string error;
        if (!b->load_script(script, error)) state.SkipWithError(error.c_str());
        platform::kit().set_backend(std::move(b));
        state.ResumeTiming();
        orbvue::event_loop(w);  // the moves, one frame, the close at the end of the script
    }
    platform::kit().set_backend(platform::make_unattended_backend());
}

}  // namespace

BENCHMARK(BM_DragSteps)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrame)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)
    ->Args({500000, platform::kDrawUnlit})
    ->Args({1000000, platform::kDrawUnlit})
    ->Args({500000, platform::kDrawShaded})
    ->Args({1000000, platform::kDrawShaded})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Count)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BothPasses)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);
