/*
 * Passes the command line to UNCOVR and returns its result as exit status.
 */
#include "programs/uncovr/uncovr_run.hpp"

int main(int argc, char** argv) { return uncovr::UNCOVR(argc, argv); }
