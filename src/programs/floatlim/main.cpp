/*
 * Runs FLOATLIM with default options and returns its exit status.
 */
#include "programs/floatlim/floatlim_run.hpp"

int main(int argc, char** argv) { return floatlim::MAIN__(argc, argv); }
