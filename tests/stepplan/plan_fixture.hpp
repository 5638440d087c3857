// STEPPLAN runs for tests: the sample answer set, phase and cut-off matrix
// file of support/stepplan_builder.hpp in a scratch folder, run in this
// process on the headless backend with an event script; a probe sees the
// kit at every wait for an event (grid cells, window) before the script's
// next step is taken.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "frame/run.hpp"
#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "programs/stepplan/schedule.hpp"
#include "programs/stepplan/stepplan_run.hpp"
#include "support/run_main.hpp"
#include "support/scratch_dir.hpp"
#include "support/stepplan_builder.hpp"

namespace plan {

class Probe : public platform::ScriptedBackend {
public:
    std::function<void(const platform::Kit&)> at_wait;
    platform::Event wait_event(const platform::Kit& k) override {
        if (at_wait) at_wait(k);
        return ScriptedBackend::wait_event(k);
    }
};

struct Result {
    int rc = -1;
    std::vector<std::string> lines;  // the backend's transcript
    std::vector<std::string> errors, infos;
    std::string flag;  // the flag file's text, "" when there is none
};

// The script lines of typing `command` into the command field and pressing Enter.
inline std::string cmd(const std::string& command) {
    return "field 1015 \"" + command + "\"\nbutton 1016\n";
}

// The text of a grid cell of the scheduling dialog, trimmed.
inline std::string cell(const platform::Kit& k, int grid, int column, int row) {
    const platform::Dialog* d = k.dialog(10430);
    if (!d) return "?";
    const platform::Control* c = d->control(grid);
    if (!c || !c->cell(column, row)) return "?";
    std::string t = c->cell(column, row)->text;
    const auto a = t.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a, t.find_last_not_of(' ') - a + 1);
}

class PlanTest : public testing::Test {
protected:
    PlanTest() {
        support::write_sample_ton("P1.TON");
        support::write_text("CUTOFF.DAT", support::kSampleCutoffs);
    }

    // Writes the answer set, runs STEPPLAN with FL=DONE.FLG on the script;
    // `answers` are the buttons of the questions in order.
    Result run(const std::string& script, std::function<void(const platform::Kit&)> at_wait = {},
               const std::vector<int>& answers = {}) {
        set.write();
        auto probe = std::make_unique<Probe>();
        Probe* p = probe.get();
        p->at_wait = std::move(at_wait);
        for (int b : answers) p->answer(b);
        std::string error;
        EXPECT_TRUE(p->load_script(script, error)) << error;
        platform::kit().set_backend(std::move(probe));
        Result r;
        r.rc = support::run_main("stepplan", {"FL=DONE.FLG"}, [](int argc, char** argv) {
            return frame::run_program(argc, argv, stepplan::program_info(false), stepplan::run_stepplan);
        });
        r.lines = p->transcript();
        for (const std::string& l : r.lines) {
            const bool err = l.rfind("modal 10520 ", 0) == 0, info = l.rfind("modal 10521 ", 0) == 0;
            if (!err && !info) continue;
            const auto a = l.find(": ", l.find("focus")) + 2, b = l.rfind(" -> ");
            (err ? r.errors : r.infos).push_back(l.substr(a, b - a));
        }
        platform::kit().set_backend(platform::make_unattended_backend());
        fortio::channels().close_all();
        r.flag = fortio::read_all_text("DONE.FLG");
        return r;
    }

    static std::string slurp(const std::string& name) { return fortio::read_all_text(name); }

    support::ScratchDir dir;
    support::StepplanSet set;
};

}  // namespace plan
