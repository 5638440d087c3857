/*
 * Passes the command line to VRTSUM and returns its result as exit status.
 */
#include "programs/vrtsum/vrtsum_run.hpp"

int main(int argc, char** argv) { return vrtsum::VRTSUM(argc, argv); }
