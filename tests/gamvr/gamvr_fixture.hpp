// Fixtures of the GAMVR tests: answer records with plain defaults, grade
// and topography project folders, surface point files, in-process runs with
// recorded boxes and a fixed clock, golden-file comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/clock.hpp"
#include "programs/gamvr/gamvr_run.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/dh_builder.hpp"
#include "support/golden.hpp"
#include "support/points2d_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/varval_builder.hpp"
#include "variogram/gamvr_answers.hpp"

namespace gamvrtest {

// One direction along local north with open windows in every slot, lag
// width 1, 5 lags; samples, value label 1, no rock codes, no cut-offs.
inline frame::AnswerRecord default_answers(int numdir = 1) {
    frame::AnswerRecord r = support::variogram_answers(numdir, 1.0f);
    r.set_text("ANSNAME", "Variogram test");
    return r;
}

// Writes the answer set `file` with `rec` as record 1 (its pointer 1).
inline void write_answers(const frame::AnswerRecord& rec, const std::string& file = "GAMVR.ANS") {
    support::write_answer_set(file, {rec});
}

// A grade project (10 x 10 x 5 blocks of 10 x 10 x 10 at 1000, 2000, 300)
// with the labels and holes of `db` as its samples and composites.
inline store::Project grade_project(const support::DhDatabase& db, std::int32_t itype = 5) {
    store::Project p = support::grid_project(10, 10, 5, 10, 10, 10);
    p.ITYPE = itype;
    p.origin_east = 1000;
    p.origin_north = 2000;
    p.origin_elev = 300;
    p.title = fortio::pad("Variogram project", 64);
    db.apply_samples(p);
    db.apply_composites(p);
    return p;
}

// One horizontal hole along local north: intervals [i, i+1) whose
// midpoints lie at local north i (i = 0..n-1), east 0, elevation 5,
// with the values `v`.
inline support::DhDatabase transect(const std::vector<float>& v, std::vector<std::string> labels = {"AU"}) {
    support::DhDatabase db(std::move(labels));
    auto& h = db.hole("T1", 1000, 1999.5, 305, 0, 0);
    for (std::size_t i = 0; i < v.size(); ++i) {
        std::vector<float> values(db.n_labels(), v[i]);
        h.interval(static_cast<float>(i), static_cast<float>(i + 1), 1, values);
    }
    return db;
}

// A surface point file: records of x, y and value.
using SurfacePoint = support::Point2d;
inline void write_surface_points(const std::string& name, const std::vector<SurfacePoint>& pts) {
    support::write_points2d(name, pts);
}

inline std::string slurp(const std::filesystem::path& p) { return fortio::read_all_text(p.string()); }

inline void expect_golden(const std::filesystem::path& file, const std::string& name) {
    support::expect_golden(file, "gamvr", name);
}

// In-process runs of the program in a project folder.
class GamvrTest : public ::testing::Test {
protected:
    void make_project(const store::Project& p) {
        folder_.reset();  // back to the starting folder before the next one is made
        folder_ = std::make_unique<support::ProjectFolder>(p);
    }
    const std::filesystem::path& dir() const { return folder_->path(); }

    int run(std::vector<std::string> args = {}, const gamvr::Options& opt = {}) {
        return support::run_main("gamvr", args, [&](int argc, char** argv) { return gamvr::GAMVR(argc, argv, opt); });
    }
    std::vector<std::string> errors() const { return boxes_.errors(); }
    platform::ScriptedBackend& script() { return boxes_.script(); }

    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

}  // namespace gamvrtest
