/*
 * Hands the command line to stgtab::STGTAB and returns its result as the exit status.
 */
#include "programs/stgtab/stgtab_run.hpp"

int main(int argc, char** argv) { return stgtab::STGTAB(argc, argv); }
