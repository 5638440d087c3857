// A block model turned into a FLOATLIM seam project (one seam per level,
// money grid = block value, flat topography inside an air border, rounding
// unit 1, no bottom radius, one uniform slope), and the engine over it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "pitlimits/engine.hpp"
#include "pitlimits/levels.hpp"
#include "programs/floatlim/floatlim_answers.hpp"
#include "support/answers_builder.hpp"
#include "support/seam_project.hpp"

namespace floatlim_bench {

struct BlockModel {
    int ncol = 0, nrow = 0, nlev = 0;  // the border rows and columns are air
    float size = 10;                   // block side and level height
    std::vector<float> value;          // (level - 1) * nrow * ncol + (row - 1) * ncol + col - 1
    float& at(int c, int r, int l) {
        return value[static_cast<std::size_t>(((l - 1) * nrow + (r - 1)) * ncol + (c - 1))];
    }
    float at(int c, int r, int l) const {
        return value[static_cast<std::size_t>(((l - 1) * nrow + (r - 1)) * ncol + (c - 1))];
    }
    bool air(int c, int r) const { return c == 1 || r == 1 || c == ncol || r == nrow; }
};

// The project folder of a block model with its cone answers (slope in
// degrees, all scour runs it takes).
inline std::unique_ptr<support::SeamProject> seam_project(const BlockModel& m, float slope_degrees) {
    std::vector<support::SeamSpec> seams;
    for (int i = 1; i <= m.nlev; ++i) seams.push_back({i, 1, "L" + std::to_string(m.nlev + 1 - i)});
    auto prj = std::make_unique<support::SeamProject>(
        support::seam_project(m.ncol, m.nrow, m.nlev, m.size, m.size, m.size), seams);
    const float top = m.size * static_cast<float>(m.nlev);
    prj->block_model(m.nlev, m.size, [&](int c, int r) { return m.air(c, r) ? 0.0f : top; },
                     [&](int c, int r, int l) { return m.air(c, r) ? 0.0f : m.at(c, r, l); });
    frame::AnswerRecord a(floatlim::cone_answers());
    a.set_pointer(1);
    a.set_text("ANSNAME", "Floating cone");
    a.set_int("IPITEN", 1);
    a.set_real("TOPRND", 1.0f);
    a.set_int("LOWLEV", 1);
    a.set_int("NPAIRS", 1);
    a.set_int("ISLOPE", pitlimits::kSlopeDegrees);
    a.set_real("SLOPES", slope_degrees, 1);
    a.set_int("MONLAB", 1);
    a.set_int("MAXSCR", 99);
    support::write_answer_set("CONE.ANS", {a});
    return prj;
}

// Run parameters as FLOATLIM derives them for such a project.
inline pitlimits::ConeParams cone_params(const BlockModel& m, float slope_degrees) {
    pitlimits::ConeParams p;
    p.NROW = m.nrow;
    p.NCOL = m.ncol;
    p.NLEV = m.nlev;
    p.NSEAM = m.nlev;
    p.MAXMEM = pitlimits::memory_slots(m.nlev);
    p.MONSCL = 1;
    p.TOPRND = 1;
    p.XBLK = p.YBLK = p.ZBLK = m.size;
    p.IXBLK = p.IYBLK = p.IZBLK = static_cast<std::int32_t>(m.size);
    p.LOWLEV = 1;
    p.slopes = pitlimits::build_slope_table(std::vector<float>{0}, std::vector<float>{slope_degrees},
                                            pitlimits::kSlopeDegrees, 0);
    return p;
}

// The packed model, levels and engine of a project folder.
struct EngineRig {
    pitlimits::ConeParams p;
    pitlimits::ConeReport report;
    pitlimits::PackedModel model;
    pitlimits::Surface topo;
    pitlimits::ExcludedCells excluded;
    std::unique_ptr<pitlimits::ConeEngine> engine;
    EngineRig(const BlockModel& m, float slope_degrees) : p(cone_params(m, slope_degrees)) {
        fortio::channels().open_text(report.channel, "CONE.PRN", fortio::Status::Replace);
        if (!model.READMODELX(p, report) || !pitlimits::READTOPOX(p, report, topo) || !pitlimits::READSEAM(p, model))
            std::abort();
        engine = std::make_unique<pitlimits::ConeEngine>(p, model, excluded, topo);
    }
};

// A deposit: waste of -1 to -4 with ore bodies of random centres, sizes
// and grades (a fixed seed).
inline BlockModel deposit(int ncol, int nrow, int nlev, unsigned seed, int bodies) {
    BlockModel m{ncol, nrow, nlev, 10, std::vector<float>(static_cast<std::size_t>(ncol) * nrow * nlev)};
    unsigned x = seed;
    auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        return static_cast<float>(x >> 8) / 16777216.0f;
    };
    for (float& v : m.value) v = -1.0f - std::floor(next() * 4.0f);
    for (int b = 0; b < bodies; ++b) {
        const float cx = 2 + next() * static_cast<float>(ncol - 3), cy = 2 + next() * static_cast<float>(nrow - 3);
        const float cz = 1 + next() * static_cast<float>(nlev - 1);
        const float rad = 2 + next() * 6, grade = 10 + next() * 60;
        const int r1 = std::max(2, static_cast<int>(cy - rad)), r2 = std::min(nrow - 1, static_cast<int>(cy + rad) + 1);
        const int c1 = std::max(2, static_cast<int>(cx - rad)), c2 = std::min(ncol - 1, static_cast<int>(cx + rad) + 1);
        for (int l = 1; l <= nlev; ++l)
            for (int r = r1; r <= r2; ++r)
                for (int c = c1; c <= c2; ++c) {
                    const float dx = static_cast<float>(c) - cx, dy = static_cast<float>(r) - cy;
                    const float dz = (static_cast<float>(l) - cz) * 1.5f;
                    const float d2 = dx * dx + dy * dy + dz * dz;
                    if (d2 < rad * rad) m.at(c, r, l) = std::floor(grade * (1.0f - d2 / (rad * rad))) + 1.0f;
                }
    }
    return m;
}

}  // namespace floatlim_bench
