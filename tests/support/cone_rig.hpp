// Floating-cone runs for the FLOATLIM tests and benchmarks (header only;
// the users link floatlim_lib):
//
//   frame::AnswerRecord a = support::cone_record();   // 45 degrees, pit 0 -> 1
//   support::BlockModel m = ...;                       // regular blocks, air border
//   auto prj = support::block_project(m, a);           // seam project + CONE.ANS
//   support::ConeRig rig(m);                           // packed model and engine
//
// A block model becomes a seam project of one seam per level: money grid =
// block value, topography flat inside an air border (at 0, money 0),
// rounding unit 1, no bottom radius, one uniform slope; the parameter file
// gives the range of the money grids, and one packed money unit is the
// scale FLOATLIM takes from it.
#pragma once

#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/listread.hpp"
#include "frame/answers.hpp"
#include "pitlimits/engine.hpp"
#include "pitlimits/levels.hpp"
#include "programs/floatlim/floatlim_answers.hpp"
#include "programs/floatlim/floatlim_run.hpp"
#include "support/answers_builder.hpp"
#include "support/seam_project.hpp"

namespace support {

// Cone answers: one slope pair (azimuth 0, `degrees`), rounding unit 1, no
// bottom radius, no minimum profit, pit 0 to pit 1 on money label 1, no apex
// polygon.
inline frame::AnswerRecord cone_record(float degrees = 45, std::int32_t scour_runs = 2,
                                       const std::string& title = "Cone test") {
    frame::AnswerRecord r(floatlim::cone_answers());
    r.set_pointer(1);
    r.set_text("ANSNAME", title);
    r.set_int("IPITST", 0);
    r.set_int("IPITEN", 1);
    r.set_real("TOPRND", 1.0f);
    r.set_int("LOWLEV", 1);
    r.set_int("NPAIRS", 1);
    r.set_int("ISLOPE", pitlimits::kSlopeDegrees);
    r.set_real("AZIMUTHS", 0.0f, 1);
    r.set_real("SLOPES", degrees, 1);
    r.set_int("MONLAB", 1);
    r.set_int("MAXSCR", scour_runs);
    return r;
}

struct BlockModel {
    int ncol = 0, nrow = 0, nlev = 0;  // the border rows and columns are air
    float size = 10;                   // block side and level height
    std::vector<float> value;          // (level - 1) * nrow * ncol + (row - 1) * ncol + col - 1
    float& at(int c, int r, int l) { return value[index(c, r, l)]; }
    float at(int c, int r, int l) const { return value[index(c, r, l)]; }
    bool air(int c, int r) const { return c == 1 || r == 1 || c == ncol || r == nrow; }
    // The money of a block as the project holds it: air is worth nothing.
    float money(int c, int r, int l) const { return air(c, r) ? 0.0f : at(c, r, l); }
    std::size_t index(int c, int r, int l) const {
        return static_cast<std::size_t>(((l - 1) * nrow + (r - 1)) * ncol + (c - 1));
    }
};

// The project folder of a block model with the answer set CONE.ANS.
inline std::unique_ptr<SeamProject> block_project(const BlockModel& m, const frame::AnswerRecord& answers) {
    auto prj = std::make_unique<SeamProject>(seam_project(m.ncol, m.nrow, m.nlev, m.size, m.size, m.size),
                                             level_seams(m.nlev));
    const float top = m.size * static_cast<float>(m.nlev);
    prj->block_model(m.nlev, m.size, [&](int c, int r) { return m.air(c, r) ? 0.0f : top; },
                     [&](int c, int r, int l) { return m.money(c, r, l); });
    write_answer_set("CONE.ANS", {answers});
    return prj;
}

// The money scale FLOATLIM takes from the parameter file of a label.
inline float money_scale(std::int32_t label) {
    float minimum = 0, maximum = 0;
    std::int32_t third = 0;
    constexpr int kChannel = 2;
    fortio::list_read(
        fortio::channels().open_text(kChannel, floatlim::parameter_file_name(label), fortio::Status::Old),
        {&minimum, &maximum, &third});
    fortio::channels().close(kChannel);
    return pitlimits::money_scale(minimum, maximum);
}

// The packed model, levels and engine of the project folder of a block
// model, with the run parameters FLOATLIM derives for it.
struct ConeRig {
    pitlimits::ConeParams p;
    pitlimits::ConeReport report;
    pitlimits::PackedModel model;
    pitlimits::Surface topo;
    pitlimits::ExcludedCells excluded;
    std::unique_ptr<pitlimits::ConeEngine> engine;

    explicit ConeRig(const BlockModel& m, float degrees = 45) {
        p.NROW = m.nrow;
        p.NCOL = m.ncol;
        p.NLEV = m.nlev;
        p.NSEAM = m.nlev;
        p.MAXMEM = pitlimits::memory_slots(m.nlev);
        p.MONSCL = money_scale(1);
        p.TOPRND = 1;
        p.XBLK = p.YBLK = p.ZBLK = m.size;
        p.IXBLK = p.IYBLK = p.IZBLK = static_cast<std::int32_t>(m.size);
        p.LOWLEV = 1;
        p.slopes = pitlimits::build_slope_table(std::vector<float>{0}, std::vector<float>{degrees},
                                                pitlimits::kSlopeDegrees, 0);
        fortio::channels().open_text(report.channel, "CONE.PRN", fortio::Status::Replace);
        if (!model.READMODELX(p, report) || !pitlimits::READTOPOX(p, report, topo) || !pitlimits::READSEAM(p, model))
            throw std::runtime_error("ConeRig: the project does not load");
        engine = std::make_unique<pitlimits::ConeEngine>(p, model, excluded, topo);
    }
    // The column profiles of a run's start.
    void start_run() {
        engine->start_run();
        for (int r = 1; r <= p.NROW; ++r)
            for (int c = 1; c <= p.NCOL; ++c) engine->profile_start(r, c);
    }
    std::size_t key(int r, int c) const { return static_cast<std::size_t>(std::abs(model.INDEX(r, c))); }
};

}  // namespace support
