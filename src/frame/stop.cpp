/*
 * Ends a run by throwing ProgramStop, whose kind and exit code tell the catcher how to finish;
 * stop_with_error shows its message first.
 */
#include "frame/stop.hpp"

#include "frame/boxes.hpp"

namespace frame {

void stop_run(std::string reason) {
    throw ProgramStop{ProgramStop::Kind::EndSequence, 1, std::move(reason)};
}

void stop_with_error(const std::string& message) {
    ERRBOX(message);
    stop_run(message);
}

void stop_now(int exit_code, std::string reason) {
    throw ProgramStop{ProgramStop::Kind::Immediate, exit_code, std::move(reason)};
}

}  // namespace frame
