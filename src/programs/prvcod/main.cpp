/*
 * Hands the command line to PRVCOD and returns its result as the exit status.
 */
#include "programs/prvcod/prvcod_run.hpp"

int main(int argc, char** argv) { return prvcod::PRVCOD(argc, argv); }
