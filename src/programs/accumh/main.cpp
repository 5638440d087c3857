/*
 * Passes the command line to ACCUMH and returns its result as exit code.
 */
#include "programs/accumh/accumh_run.hpp"

int main(int argc, char** argv) { return accumh::ACCUMH(argc, argv); }
