/*
 * Hands the command line to STGMAP and returns its exit code.
 */
#include "programs/stgmap/stgmap_run.hpp"

int main(int argc, char** argv) { return stgmap::STGMAP(argc, argv); }
