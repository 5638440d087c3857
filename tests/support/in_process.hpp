// A program's run inside the test process, with its boxes recorded:
//
//   auto r = support::run_in_process(frame::ProgramInfo{"XVALD"}, {"FL=DONE.FLG"},
//                                    [](frame::Run& run) { xvald::run_validation(run, {}); });
//   EXPECT_EQ(r.rc, 0);  EXPECT_TRUE(r.errors.empty());
//
// `script` may queue button presses and answers before the run. The
// channels are closed afterwards.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frame/run.hpp"
#include "platform/backends.hpp"

namespace support {

struct InProcessRun {
    int rc = -1;
    std::vector<std::string> errors, infos;
    std::vector<std::string> transcript;
};

InProcessRun run_in_process(const frame::ProgramInfo& info, const std::vector<std::string>& args,
                            const std::function<void(frame::Run&)>& body,
                            const std::function<void(platform::ScriptedBackend&)>& script = {});

}  // namespace support
