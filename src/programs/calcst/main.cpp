/*
 * Hands the command line to CALCST and returns its result as the exit status.
 */
#include "programs/calcst/calcst_run.hpp"

int main(int argc, char** argv) { return calcst::CALCST(argc, argv); }
