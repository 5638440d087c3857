// Runs a program's main routine inside the test process, as the shell would
// start it with these arguments:
//
//   int rc = support::run_main("gamvr", {"TF=X.TPL", "BO=run.log"},
//                              [&](int argc, char** argv) { return gamvr::GAMVR(argc, argv, opt); });
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace support {

template <class Main>
int run_main(const std::string& program, const std::vector<std::string>& args, Main&& main) {
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    return std::forward<Main>(main)(static_cast<int>(argv.size()), argv.data());
}

}  // namespace support
