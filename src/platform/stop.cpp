#include "platform/stop.hpp"

#include "platform/boxes.hpp"

namespace platform {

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

}  // namespace platform
