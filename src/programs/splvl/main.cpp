/*
 * Passes the command line to SPLVL and returns its result as the exit code.
 */
#include "programs/splvl/splvl_run.hpp"

int main(int argc, char** argv) { return splvl::SPLVL(argc, argv); }
