/*
 * Passes the command line to TXLOD and makes its result the exit status.
 */
#include "programs/txlod/txlod_run.hpp"

int main(int argc, char** argv) { return txlod::TXLOD(argc, argv); }
