/*
 * Passes the command line to ANGSET and returns its result as exit code.
 */
#include "programs/angset/angset_run.hpp"

int main(int argc, char** argv) { return angset::ANGSET(argc, argv); }
