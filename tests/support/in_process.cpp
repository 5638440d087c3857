/*
 * Runs a program body through the frame under its lower-cased name while a BoxRecorder lives, and
 * copies the exit code, boxes and transcript into the result, since the recorder ends with the
 * function.
 */
#include "support/in_process.hpp"

#include <cctype>

#include "fortio/channels.hpp"
#include "support/box_recorder.hpp"
#include "support/run_main.hpp"

namespace support {

InProcessRun run_in_process(const frame::ProgramInfo& info, const std::vector<std::string>& args,
                            const std::function<void(frame::Run&)>& body,
                            const std::function<void(platform::ScriptedBackend&)>& script) {
    InProcessRun out;
    BoxRecorder boxes;
    if (script) script(boxes.script());
    std::string name = info.name;
    // The cast to unsigned char keeps std::tolower defined for characters of negative value.
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.rc = run_main(name, args, [&](int argc, char** argv) { return frame::run_program(argc, argv, info, body); });
    out.errors = boxes.errors();
    out.infos = boxes.infos();
    out.transcript = boxes.script().transcript();
    fortio::channels().close_all();
    return out;
}

}  // namespace support
