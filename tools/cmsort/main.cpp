/*
 * Hands the arguments after the program name to cmsort::run and exits with its status.
 */
#include <string>
#include <vector>

#include "sorter.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return cmsort::run(args);
}
