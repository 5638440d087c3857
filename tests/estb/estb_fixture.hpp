// Fixture projects for ESTB runs in this process: a project folder, the
// answer set ESTB.ANS, presort files and the scripted kit backend.
//
//   EstbRunTest: project of 3 x 2 x 2 blocks of 10 x 10 x 5, composite and
//   grade label 1 "AU"; answers() a point-kriging run of label 1 into
//   label 1; run({"TF=NONE"}) runs ESTB unattended.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/backends.hpp"
#include "platform/clock.hpp"
#include "platform/kit.hpp"
#include "programs/estb/estb_answers.hpp"
#include "programs/estb/estb_run.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/model_builder.hpp"
#include "support/presort_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/scratch_dir.hpp"

namespace estb_test {

// Answers of a plain run: ordinary point kriging of composite label 1 into
// grade label 1, one spherical structure (sill 1, range 100), nugget 0.1.
inline frame::AnswerRecord default_answers() {
    frame::AnswerRecord r(estb::estb_answers());
    r.set_text("ANSNAME", "Test run");
    r.set_text("RUNTITLE", "Estimation test");
    r.set_int("INTERPL", 1);
    r.set_real("POWER", 2);
    r.set_int("NUMVGMS", 1);
    r.set_int("NUMANIS", 0);
    for (int i = 1; i <= 10; ++i) {
        r.set_int("ANISO", 1, i);
        r.set_int("VMODEL", 1, i);
    }
    r.set_real("SILL", 1, 1);
    r.set_real("RANGE", 100, 1);
    r.set_real("NUGGET", 0.1f);
    for (int s = 1; s <= 5; ++s)
        for (int a = 1; a <= 3; ++a) r.set_real("AX", 1, a, s);
    r.set_int("IACC", 0);
    r.set_int("MINPT", 1);
    r.set_int("UKVINTRP", 1, 1);
    r.set_int("TILTTYPE", 1);
    r.set_int("PASSLABEL", 2);
    r.set_int("PASSMODEL", 5);
    r.set_int("ITSORT", 4);
    r.set_int("OUTPUTLABEL", 1);
    r.set_int("INPUTLABEL", 1);
    return r;
}

inline store::Project default_project(int ncol = 3, int nrow = 2, int nlev = 2, float cs = 10, float rs = 10,
                                      float ls = 5) {
    store::Project p = support::grid_project(ncol, nrow, nlev, cs, rs, ls);
    p.ITYPE = 5;
    p.title = fortio::pad("ESTB test project", 64);
    support::set_labels(p.LABCNAM, p.n_composite_labels, {"AU", "CU"});
    support::set_labels(p.LABSNAM, p.n_sample_labels, {"AG", "ZN"});
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"AU", "CU", "PASS"});
    return p;
}

class EstbRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        script = &boxes.script();
        project = default_project();
        answers = std::make_unique<frame::AnswerRecord>(default_answers());
    }
    // Writes PROJINFO.DAT and ESTB.ANS, then runs ESTB with the arguments.
    int run(std::vector<std::string> args, const estb::Options& options = {}) {
        support::write_project(project, dir.path());
        support::write_answer_set(dir.path() / "ESTB.ANS", {*answers});
        return support::run_main("estb", args, [&](int argc, char** argv) { return estb::ESTB(argc, argv, options); });
    }
    std::vector<std::string> report() const { return support::read_lines(dir.file("ESTB.PRN")); }
    std::string report_text() const { return fortio::read_all_text(dir.file("ESTB.PRN")); }
    std::vector<std::string> detail() const { return support::read_lines(dir.file("ESTBDTL.PRN")); }
    std::vector<float> model(const std::string& name) const { return support::read_model(name, project.NCOL); }

    support::ScratchDir dir;
    support::BoxRecorder boxes;
    platform::ScopedClock clock{std::make_unique<platform::FakeClock>()};
    platform::ScriptedBackend* script = nullptr;
    store::Project project;
    std::unique_ptr<frame::AnswerRecord> answers;
};

}  // namespace estb_test
