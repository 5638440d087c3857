/*
 * Hands the command line to CHRMAP and returns its result as the exit status.
 */
#include "programs/chrmap/chrmap_run.hpp"

int main(int argc, char** argv) { return chrmap::CHRMAP(argc, argv); }
