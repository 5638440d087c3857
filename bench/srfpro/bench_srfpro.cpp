// The whole program (unattended, TF=NONE) drawing 20 sections of SCOORD.ANS
// through 100 surfaces (T200 .. T299) of a 2,000 x 2,000 pit-design
// project. Four distinct grids are generated (64 MB, written under the
// working directory once); the other surfaces are hard links to them, so
// that most profiles lie on an earlier one and are hidden, as pits that
// follow the topography are. The sections' slopes run from -1 to 0.9, each
// across the whole grid:
//   BM_Srfpro     the program;
//   BM_ReadSpans  the yardstick: for every section and surface, plain
//                 record reads, once each, of the grid rows the section
//                 line (clipped to the cell centres) spans.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/unattended_runs.hpp"
#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "plot/plot.hpp"
#include "programs/srfpro/srfpro_answers.hpp"
#include "programs/srfpro/srfpro_run.hpp"
#include "store/defs_layout.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/defs_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/titblock_builder.hpp"

namespace {

// Times the whole program against bare record reads over one shared project. Both benchmarks first
// call project(), whose static object moves into the project folder and writes the inputs once;
// the folder then stays current, which the relative file names rely on. section() supplies the
// same lines to the section file and to the read loop, so both measure the same geometry. The
// surfaces outlive the process and are found again by the next run.
constexpr int kSide = 2000, kSurfaces = 100, kDistinct = 4, kSections = 20;
constexpr float kCell = 10;

struct Section {
    double x1, y1, x2, y2;
};
// Every line passes through the grid's middle (10000, 10000) and starts and ends 50 outside it in
// east. For k = 0 the slope is -1 and the line falls from (-50, 20050) to (20050, -50); for k = 10
// it is level at north 10000.
Section section(int k) {
    const double slope = (k - 10) / 10.0, mid = 10000.0;
    return {-50.0, mid - slope * 10050.0, 20050.0, mid + slope * 10050.0};
}

struct BigProject {
    // Taken as an absolute path before the constructor body changes the current folder.
    std::filesystem::path dir = std::filesystem::current_path() / "bench_srfpro.out";
    BigProject() {
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        store::Project p = support::grid_project(kSide, kSide, 1, kCell, kCell, 10);
        p.ITYPE = 6;
        support::write_project(p);
        store::PROJLOAD();
        for (int s = 0; s < kDistinct; ++s) {
            const std::string name = store::DBNAME(2, 2, s, 0);
            // An existing grid is kept, so after a change to the formula or to kSide the folder
            // must be deleted for the change to show.
            if (std::filesystem::exists(name)) continue;
            support::write_surface(name, kSide, kSide, [s](int c, int r) {
                // Each grid has the same pattern of 0 to 49 and lies exactly 20 below the one
                // before in every cell: grid 0 spans 300 to 349, grid 3 spans 240 to 289. All stay
                // within the sections' elevation range of 200 to 400.
                return 300.0f - 20.0f * static_cast<float>(s) + static_cast<float>((c * 7 + r * 3) % 50);
            });
        }
        // Surface s shares the file of surface s % 4, so 4 repeats 0 and 99 repeats 3. Writing
        // through one name would change all its links.
        for (int s = kDistinct; s < kSurfaces; ++s) {
            const std::string name = std::string(fortio::rtrim(store::DBNAME(2, 2, s, 0)));
            if (!std::filesystem::exists(name))
                std::filesystem::create_hard_link(std::string(fortio::rtrim(store::DBNAME(2, 2, s % kDistinct, 0))), name);
        }
        std::vector<store::defs::SectionRec> secs(kSections);
        for (int k = 0; k < kSections; ++k) {
            store::defs::SectionRec& r = secs[static_cast<std::size_t>(k)];
            const Section s = section(k);
            r.start_east = s.x1, r.start_north = s.y1, r.end_east = s.x2, r.end_north = s.y2;
            r.z_low = 200, r.z_high = 400, r.strip_half = 50, r.group[0] = 1;
        }
        support::write_defs(store::defs::kSectionFile, secs);
        support::write_titblock({support::sample_titblock()});
        frame::AnswerRecord a(srfpro::srfpro_answers());
        a.set_pointer(1);
        a.set_text("ANSNAME", "Bench");
        a.set_real("CHRSIZ", 2), a.set_int("IPLNGRD", 1), a.set_real("PLNGRD", 1000);
        a.set_int("IELEV", 1), a.set_real("ELEVINT", 50), a.set_int("IPLAN", 1);
        for (int s = 0; s < kSurfaces; ++s) a.set_int("ITOPO", 1 + s % 9, s);
        a.set_real("VEXAG", 2);
        a.set_int("PENTOPO", 1), a.set_int("PENELEV", 2), a.set_int("PENFRAME", 3);
        a.set_real("OVERTOL", 0.01f);
        a.set_int("ISECMODE", 4), a.set_int("INCSET", 1);
        support::write_answer_set("SRFPRO.ANS", {a});
    }
};

BigProject& project() {
    static BigProject p;
    return p;
}

void BM_Srfpro(benchmark::State& state) {
    project();
    bench::unattended_runs(state, srfpro::SRFPRO, "srfpro", double(kSections) * kSurfaces * 10241);
    state.counters["PLT MB"] = static_cast<double>(std::filesystem::file_size("SRFPRO.PLT")) / 1e6;
}
BENCHMARK(BM_Srfpro)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReadSpans(benchmark::State& state) {
    project();
    std::vector<float> row(kSide);
    double records = 0;
    // The centres of the first and last cells, 5 and 19995.
    const float lo = 0.5f * kCell, hi = (static_cast<float>(kSide) - 0.5f) * kCell;
    for (auto _ : state) {
        records = 0;
        for (int k = 0; k < kSections; ++k) {
            const Section s = section(k);
            float xa = static_cast<float>(s.x1), ya = static_cast<float>(s.y1), za = 0;
            float xb = static_cast<float>(s.x2), yb = static_cast<float>(s.y2), zb = 0;
            int inside = 0;
            plot::SFRAME3(xa, ya, za, xb, yb, zb, lo, hi, inside, 1);
            plot::SFRAME3(xa, ya, za, xb, yb, zb, lo, hi, inside, 2);
            // An empty range to begin with: left unchanged, it reads nothing and adds last - first
            // + 1 = 0 records.
            int first = 1, last = 0;
            // Sections with a negative slope run from high to low north, hence the min and max.
            store::topoz_rows(std::min(ya, yb), std::max(ya, yb), kCell, kSide, first, last);
            for (int sf = 0; sf < kSurfaces; ++sf) {
                // A record is one row of 2,000 four-byte values, 8,000 bytes. Opening and closing
                // are timed too, and channel 11 must be closed before the next surface takes it.
                store::DBOPEN(11, 2, 2, sf, 0, kSide * 4);
                for (int r = first; r <= last; ++r) store::MODRREC(11, row, kSide, r, 1);
                fortio::channels().close(11);
                records += last - first + 1;
            }
        }
    }
    // The count restarts with each iteration, so this is the number of records in one pass, not
    // the sum over three.
    state.counters["records"] = records;
}
BENCHMARK(BM_ReadSpans)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
