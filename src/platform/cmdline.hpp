// The process's command-line arguments (without the program name), as the
// kit hands them to GETOPTS and ISMINIM.
#pragma once

#include <string>
#include <vector>

namespace platform {

void set_command_line(int argc, char** argv);  // argv[0] is the program
void set_arguments(std::vector<std::string> args);
const std::vector<std::string>& arguments();
// argv[0] as the program was started ("" before set_command_line).
const std::string& program_name();
// Folder of the running executable ("" when unknown).
std::string program_folder();

}  // namespace platform
