// SHLCUT, the whole program in-process, over 50 sections through a
// generated pit design of 200 contours of 2,000 points (nested rings) on a
// project of 500 x 500 cells, with the topography line drawn and the
// outline merged with a second surface; beside it the parts it is made of:
// the contours loaded once, then for every section the profiles of both
// grids (PTOPO_TC) and TPOSEC merging the outline with the surface.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "plot/plot.hpp"
#include "programs/shlcut/pit_outline.hpp"
#include "programs/shlcut/shlcut_answers.hpp"
#include "programs/shlcut/shlcut_run.hpp"
#include "sections/topo_profile.hpp"
#include "store/defs_layout.hpp"
#include "store/polygon_file.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/defs_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/titblock_builder.hpp"

namespace {

constexpr int kCells = 500, kContours = 200, kPoints = 2000, kSections = 50;
constexpr double kEast = 100000, kNorth = 200000;  // the project's origin
constexpr double kCentre = 2500;                   // the pit's centre, east and north from it

float topo(int c, int r) { return 1500.0f + 0.02f * static_cast<float>(c) + 0.01f * static_cast<float>(r); }
// The surface the outline is merged with: a stripped topography, which the
// pit's upper benches reach.
float stripped(int c, int r) { return topo(c, r) - 30.0f; }

struct Project {
    std::unique_ptr<support::ProjectFolder> folder;
    std::vector<store::defs::SectionRec> lines;
    Project() {
        store::Project p = support::grid_project(kCells, kCells, 10, 10, 10, 100);
        p.origin_east = kEast, p.origin_north = kNorth, p.ITYPE = 6;
        folder = std::make_unique<support::ProjectFolder>(p);
        support::write_surface("T200", kCells, kCells, topo);
        support::write_surface("T201", kCells, kCells, stripped);
        support::write_titblock({support::sample_titblock()});
        // Rings 10 apart, 5 elevation units apart, a little out of round.
        std::FILE* f = std::fopen("POLY.PIT", "wb");
        char line[64];
        for (int k = 0; k < kContours; ++k) {
            const double r = 100.0 + 10.0 * k, z = 500.0 + 5.0 * k;
            std::snprintf(line, sizeof line, "%10.2f  0  0  %5d\r\n", z, kPoints);
            std::fputs(line, f);
            for (int i = 0; i < kPoints; ++i) {
                const double a = 6.283185307179586 * i / kPoints;
                const double rr = r * (1.0 + 0.02 * std::sin(3 * a + 0.01 * k));
                std::snprintf(line, sizeof line, "%15.3f%15.3f\r\n", kEast + kCentre + rr * std::cos(a),
                              kNorth + kCentre + rr * std::sin(a));
                std::fputs(line, f);
            }
        }
        std::fclose(f);
        // Lines through the centre at bearings 3.6 degrees apart.
        for (int s = 0; s < kSections; ++s) {
            const double b = 3.141592653589793 * s / kSections;
            store::defs::SectionRec rec;
            rec.name = fortio::pad("S" + std::to_string(s), 64);
            rec.start_east = kEast + kCentre - 2300 * std::cos(b), rec.start_north = kNorth + kCentre - 2300 * std::sin(b);
            rec.end_east = kEast + kCentre + 2300 * std::cos(b), rec.end_north = kNorth + kCentre + 2300 * std::sin(b);
            rec.z_low = 400, rec.z_high = 1600, rec.strip_half = 20;
            rec.group[0] = 1;
            lines.push_back(rec);
        }
        support::write_defs(store::defs::kSectionFile, lines);
        frame::AnswerRecord a(shlcut::shlcut_answers());
        a.set_pointer(1);
        a.set_text("ANSNAME", "Pit outlines");
        a.set_real("CHRSIZ", 2), a.set_int("IELEV", 1), a.set_real("ELEVINT", 100), a.set_int("IPLAN", 1);
        a.set_int("IPLNGRD", 1), a.set_real("PLNGRD", 500), a.set_int("ITOPOLN", 1), a.set_real("VEXAG", 1);
        a.set_int("PENTOPO", 3), a.set_int("PENPIT", 5), a.set_int("PENFRAME", 12);
        a.set_real("FACEANG", 60), a.set_real("BENCHHT", 5), a.set_int("ITOES", 1);
        a.set_int("IMRGSURF", 1), a.set_text("CONTFILE", "POLY.PIT");
        a.set_int("ISECMODE", 4), a.set_int("INCSET", 1), a.set_int("ISTEP", 1);
        support::write_answer_set("SHLCUT.ANS", {a});
    }
};
Project& project() {
    static Project p;
    return p;
}

void BM_Program(benchmark::State& state) {
    project();
    int failed = 0;
    for (auto _ : state) {
        // Nobody answers: a fresh unattended backend for every run.
        state.PauseTiming();
        platform::kit().set_backend(platform::make_unattended_backend());
        state.ResumeTiming();
        failed += support::run_main("shlcut", {"FL=SHLCUT.FLG"}, shlcut::SHLCUT) != 0;
    }
    state.counters["failed"] = failed;
}

void BM_Parts(benchmark::State& state) {
    Project& d = project();
    const store::Project& p = store::project();
    store::PolylineSet set;
    shlcut::OutlineAnswers a;
    a.FACEANG = 60, a.BENCHHT = 5, a.ITOES = 1, a.IMRGSURF = 1;
    shlcut::PitOutline outline;
    sections::Profile topo_profile, pit_profile;
    plot::Plot pl;
    const float base = 8 * 20 + 40;
    pl.section = {400, 1600, 1};
    for (auto _ : state) {
        fortio::channels().open_text(7, "POLY.PIT", fortio::Status::Old);
        shlcut::load_contours(7, "POLY.PIT", set);
        pl.PLTOPEN(3, "PARTS.PLT");
        for (const auto& s : d.lines) {
            int error = 0;
            sections::PTOPO_TC(s.start_east, s.start_north, s.end_east, s.end_north, p.origin_elev, p.NCOL, p.NROW,
                               p.origin_east, p.origin_north, p.rotation, p.col_size, p.row_size, base, pl.section, 9,
                               0, topo_profile, error);
            sections::PTOPO_TC(s.start_east, s.start_north, s.end_east, s.end_north, p.origin_elev, p.NCOL, p.NROW,
                               p.origin_east, p.origin_north, p.rotation, p.col_size, p.row_size, base, pl.section, 9,
                               1, pit_profile, error);
            shlcut::OutlineSection where{s.start_east, s.start_north, s.end_east, s.end_north, base, kSections, false};
            outline.TPOSEC(pl, 3, set, a, where, {pit_profile.TPX, pit_profile.TPY, pit_profile.NTP});
        }
        fortio::channels().close(3);
    }
}

}  // namespace

BENCHMARK(BM_Program)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Parts)->Unit(benchmark::kMillisecond)->Iterations(3);
