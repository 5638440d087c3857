/*
 * Hands the command line to GAMVR and exits with its status.
 */
#include "programs/gamvr/gamvr_run.hpp"

int main(int argc, char** argv) { return gamvr::GAMVR(argc, argv); }
