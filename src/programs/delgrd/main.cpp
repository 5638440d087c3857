/*
 * Passes the command line to trigrid::DELGRD, whose return value becomes the exit code.
 */
#include "trigrid/run.hpp"

int main(int argc, char** argv) { return trigrid::DELGRD(argc, argv); }
