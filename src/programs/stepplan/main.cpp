/*
 * Hands the command line to STEPPLAN and returns its result as the exit status.
 */
#include "programs/stepplan/stepplan_run.hpp"

int main(int argc, char** argv) { return stepplan::STEPPLAN(argc, argv); }
