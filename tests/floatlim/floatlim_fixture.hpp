// Fixtures of the FLOATLIM tests: cone answer records with plain defaults,
// seam project folders, in-process runs with recorded boxes and a fixed
// clock, and the checks of a written pit: an
// independent valuation of the mined material from the money grids and the
// slope check of the surface against the cone template.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "frame/answers.hpp"
#include "pitlimits/engine.hpp"
#include "platform/clock.hpp"
#include "programs/floatlim/floatlim_answers.hpp"
#include "programs/floatlim/floatlim_run.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/cone_rig.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/run_main.hpp"
#include "support/seam_project.hpp"

namespace floatlimtest {

using support::cone_record;

inline void write_cone_answers(const frame::AnswerRecord& r) { support::write_answer_set("CONE.ANS", {r}); }

class FloatlimTest : public ::testing::Test {
protected:
    support::SeamProject& make_project(const store::Project& p, const std::vector<support::SeamSpec>& seams) {
        prj_.reset();
        prj_ = std::make_unique<support::SeamProject>(p, seams);
        return *prj_;
    }
    const std::filesystem::path& dir() const { return prj_->path(); }

    int run(std::vector<std::string> args = {"FL=DONE.FLG"}) {
        mined_.clear();
        return support::run_main("floatlim", args, [this](int argc, char** argv) {
            return floatlim::MAIN__(argc, argv, floatlim::Options{&mined_});
        });
    }
    std::vector<std::string> errors() const { return boxes_.errors(); }
    std::vector<std::string> infos() const { return boxes_.infos(); }
    platform::ScriptedBackend& script() { return boxes_.script(); }
    bool flagged() const { return std::filesystem::exists("DONE.FLG"); }

    std::unique_ptr<support::SeamProject> prj_;
    std::vector<pitlimits::MinedApex> mined_;
    support::BoxRecorder boxes_;
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

}  // namespace floatlimtest
