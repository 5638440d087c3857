/*
 * Hands the command line to talycd::TALYCD and returns its result as the exit status.
 */
#include "programs/talycd/talycd_run.hpp"

int main(int argc, char** argv) { return talycd::TALYCD(argc, argv); }
