/*
 * Passes the command line to LNPLAN and returns its result as the exit code.
 */
#include "programs/lnplan/lnplan_run.hpp"

int main(int argc, char** argv) { return lnplan::LNPLAN(argc, argv); }
