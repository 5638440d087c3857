/*
 * Hands the arguments after the program name to deltri::run.
 */
#include <string>
#include <vector>

#include "deltri.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return deltri::run(args);
}
