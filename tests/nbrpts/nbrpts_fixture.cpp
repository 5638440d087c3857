/*
 * Sets up the input of a small run and carries it out inside the test process: a test makes the
 * project, writes the answers as the single record of the answer file, then starts the presort and
 * looks at its exit status and messages.
 */
#include "nbrpts_fixture.hpp"

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "support/answers_builder.hpp"
#include "support/in_process.hpp"
#include "support/project_builder.hpp"

namespace nbrpts_test {

store::Project point_project(int ncol, int nrow, int nlev) { return support::grade_project(ncol, nrow, nlev); }

nbrpts::Answers base_answers() {
    nbrpts::Answers a;
    a.ANSNAME = fortio::pad("Point presort test", 64);
    a.RANGE = 50;
    a.ITSORT = 4;
    a.INPUTLABEL = 1;
    a.IOPT = 1;
    a.ISECTPT = 5;
    a.IC1 = a.IR1 = a.IL1 = 1;
    // 999 lies past the 10 columns, 8 rows and 5 levels of the default project.
    a.IC2 = a.IR2 = a.IL2 = 999;
    a.MAXPTHOLE = 5;
    a.TILTTYPE = 1;
    return a;
}

void write_answers(const nbrpts::Answers& a) {
    frame::AnswerRecord r(nbrpts::answer_table());
    nbrpts::write_answers(a, r);
    support::write_answer_set(nbrpts::kAnswerFile, {r});
}

InProcess run_nbrpts(const std::vector<std::string>& args, const nbrpts::Options& opt,
                     const std::function<void(platform::ScriptedBackend&)>& script) {
    // Stays false when the run stops early; a non-zero rc then goes out unchanged.
    bool lists = false;
    const support::InProcessRun r = support::run_in_process(
        frame::ProgramInfo{"NBRPTS"}, args, [&](frame::Run& run) { lists = nbrpts::run_presort(run, opt); }, script);
    // The exit status as the program gives it.
    return {r.rc == 0 && !lists ? nbrpts::kNoNeighbours : r.rc, r.errors, r.infos};
}

}  // namespace nbrpts_test
