#include "nbrpts_fixture.hpp"

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/project_builder.hpp"

namespace nbrpts_test {

store::Project point_project(int ncol, int nrow, int nlev) {
    store::Project p = support::grid_project(ncol, nrow, nlev);
    p.ITYPE = 5;
    support::set_labels(p.LABCNAM, p.n_composite_labels, {"AU", "CU", "ROCK"});
    support::set_labels(p.LABSNAM, p.n_sample_labels, {"AU", "CU", "ROCK"});
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"AU", "CU"});
    return p;
}

nbrpts::Answers base_answers() {
    nbrpts::Answers a;
    a.ANSNAME = fortio::pad("Point presort test", 64);
    a.RANGE = 50;
    a.ITSORT = 4;
    a.INPUTLABEL = 1;
    a.IOPT = 1;
    a.ISECTPT = 5;
    a.IC1 = a.IR1 = a.IL1 = 1;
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
    InProcess out;
    support::BoxRecorder boxes;
    if (script) script(boxes.script());
    std::vector<std::string> argv_s{"nbrpts"};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_s) argv.push_back(s.data());
    out.rc = frame::run_program(static_cast<int>(argv.size()), argv.data(), frame::ProgramInfo{"NBRPTS"},
                                [&](frame::Run& r) { nbrpts::run_presort(r, opt); });
    out.errors = boxes.errors();
    out.infos = boxes.infos();
    fortio::channels().close_all();
    return out;
}

}  // namespace nbrpts_test
