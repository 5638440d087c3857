// A project folder ready for the reserve report formatter: PROJINFO.DAT,
// KVR.ANS, SHLTON.ANS, SHELRES.TMP, the pass state and level records built
// by support::LevelBuilder, without a reserve pass.
//
//   StatementsFixture fx;                 // 1 process, items CU, cut-offs 0.5/1/2
//   fx.kvr.set_int("NMINS", 2); ...       // change answers before build()
//   fx.build();                            // files, pass state, empty levels
//   fx.levels->material(3, 1, 1, 2, 100, {1.2});
//   auto& f = fx.formatter();              // Resrpt after its input stage
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frame/answers.hpp"
#include "programs/shlton/resrpt.hpp"
#include "programs/shlton/shlton_answers.hpp"
#include "reserves/pit_design.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/level_builder.hpp"
#include "support/project_builder.hpp"

namespace shltontest {

// The unit text matters beyond display: build() tests its first letter against 'F', so "METERS"
// makes that flag false when the pass state is derived.
inline store::Project statements_project(int nlev = 6) {
    store::Project p = support::grid_project(4, 3, nlev, 10, 10, 5);
    p.unit = "METERS";
    p.origin_elev = 1000;
    p.title = "Reserve test project";
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"CU", "AU", "AG", "MO", "ZN", "PB", "AS", "FE"});
    return p;
}

// Call order is constructor, answer changes, build(), level records, then formatter(). Members are
// destroyed in reverse order of declaration, so the formatter goes before the levels and pass it
// was constructed from, and the project folder goes last.
struct StatementsFixture {
    support::ProjectFolder folder;
    support::BoxRecorder boxes;
    frame::AnswerRecord kvr{reserves::pit_design_answers()};
    frame::AnswerRecord shl{shlton::shlton_answers()};
    shlton::RunRecord run;
    // Set to false before build() to leave the run record unwritten; the answer files are still
    // written.
    bool write_run_record = true;
    reserves::ReservePass pass;
    std::unique_ptr<support::LevelBuilder> levels;
    std::unique_ptr<shlton::Resrpt> resrpt;

    explicit StatementsFixture(int nlev = 6) : folder(statements_project(nlev)) {
        kvr.set_text("TITLE", "Pit parameters");
        // Only entry 1 of IGRD, IDP and NDEC is filled below, so a test that raises this to 2 has
        // to set entry 2 of each itself.
        kvr.set_int("NMINS", 1);
        kvr.set_int("IGRD", 1, 1);
        kvr.set_int("IDP", 1, 1);
        kvr.set_int("NDEC", 2, 1);
        kvr.set_int("IBASE", 1);
        // Keep this in step with the CUTOFF entries, which are numbered from 1: 3 here goes with
        // 0.5, 1.0 and 2.0.
        kvr.set_int("NCUTS", 3);
        kvr.set_real("CUTOFF", 0.5f, 1);
        kvr.set_real("CUTOFF", 1.0f, 2);
        kvr.set_real("CUTOFF", 2.0f, 3);
        kvr.set_int("ILOWCUT", 1);
        kvr.set_int("IORECUT", 2);
        kvr.set_int("NRCKS", 2);
        kvr.set_int("IRPT", 3, 1);
        kvr.set_int("IRPT", 7, 2);
        kvr.set_real("DENS", 2.5f, 1);
        kvr.set_real("DENS", 2.0f, 2);
        kvr.set_int("IVOLMODE", 1);
        // Three PROCNAME entries follow although the count is 1, so a test can raise it to 2 or 3
        // without adding names.
        kvr.set_int("NUMPROC", 1);
        kvr.set_text("PROCNAME", "Mill", 1);
        kvr.set_text("PROCNAME", "Heap leach", 2);
        kvr.set_text("PROCNAME", "Dump leach", 3);
        shl.set_text("ANSNAME", "Phase one reserves");
        shl.set_int("ITOP", 0);
        shl.set_int("IBOTTOM", 0);
        shl.set_int("CATMODEL", 1);
    }

    // Answers changed after this call reach neither the written files nor the pass. Calling it
    // again replaces the level builder, dropping the records added through the old one.
    void build() {
        support::write_answer_set("KVR.ANS", {kvr});
        support::write_answer_set("SHLTON.ANS", {shl});
        // The shlton:: qualifier is required, because the bool member of the same name hides the
        // function inside this struct.
        if (write_run_record) shlton::write_run_record(run, 20);
        const reserves::PitDesign design(kvr);
        const store::Project& p = store::project();
        pass = reserves::ReservePass::from(design, p.NLEV, p.col_size, p.row_size, p.lev_size, p.unit[0] == 'F');
        // The builder takes its counts from the pass, so the pass must be assigned first.
        levels = std::make_unique<support::LevelBuilder>(pass.counts, p.NLEV);
    }

    // The formatter after its input stage (which must succeed).
    shlton::Resrpt& formatter() {
        // Needs build() beforehand, since levels is null until then. Each call replaces the
        // previous formatter, so a reference returned earlier dangles.
        resrpt = std::make_unique<shlton::Resrpt>(pass, levels->store());
        if (!resrpt->inputs()) throw std::runtime_error("input stage refused");
        return *resrpt;
    }
};

}  // namespace shltontest
