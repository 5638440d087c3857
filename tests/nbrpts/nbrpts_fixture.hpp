// Helpers of the NBRPTS tests: the project and answers of a small run, and
// one run inside the test process with its boxes recorded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/backends.hpp"
#include "programs/nbrpts/nbrpts_answers.hpp"
#include "programs/nbrpts/nbrpts_run.hpp"
#include "store/project.hpp"

namespace nbrpts_test {

// A grade project of ncol x nrow x nlev blocks of 20 x 20 x 10 with the
// labels AU, CU, ROCK for samples and composites.
store::Project point_project(int ncol = 10, int nrow = 8, int nlev = 5);

// Answers of a plain nearest-point run over the whole project.
nbrpts::Answers base_answers();
// NBRPTS.ANS with these answers as record 1.
void write_answers(const nbrpts::Answers& a);

struct InProcess {
    int rc = -1;  // the program's exit status
    std::vector<std::string> errors, infos;
};
InProcess run_nbrpts(const std::vector<std::string>& args = {}, const nbrpts::Options& opt = {},
                     const std::function<void(platform::ScriptedBackend&)>& script = {});

}  // namespace nbrpts_test
