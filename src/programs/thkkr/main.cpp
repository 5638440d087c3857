/*
 * Passes the command line to THKKR and returns its exit status.
 */
#include "programs/thkkr/thkkr_run.hpp"

int main(int argc, char** argv) { return thkkr::THKKR(argc, argv); }
