// The process's command-line arguments (without the program name), as the
// kit hands them to GETOPTS and ISMINIM.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

void set_command_line(int argc, char** argv);  // argv[0] is the program
void set_arguments(std::vector<std::string> args);
const std::vector<std::string>& arguments();
// argv[0] as the program was started ("" before set_command_line).
const std::string& program_name();
// Folder of the running executable ("" when unknown).
std::string program_folder();

// PROGPATH: `command` (without its trailing blanks) behind the folder of
// the program's argument 0, that is argument 0 up to and including its last
// "\" or "/", into the blank-padded field `result` (its length kept; cut
// when too short). An argument 0 without either gives the command alone.
// The first form reads argument 0 from a process command line: its first
// token, a token in double quotes taken whole without the quotes; the
// second takes program_name() as it stands.
void PROGPATH(std::string_view command_line, std::string_view command, std::string& result);
void PROGPATH(std::string_view command, std::string& result);

}  // namespace platform
