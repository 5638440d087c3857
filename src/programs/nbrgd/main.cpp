/*
 * Hands the command line to NBRGD and returns its status.
 */
#include "programs/nbrgd/nbrgd_run.hpp"

int main(int argc, char** argv) { return nbrgd::NBRGD(argc, argv); }
