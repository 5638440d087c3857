/*
 * Starts ENVLOP and returns its result as the exit code.
 */
#include "programs/envlop/envlop_run.hpp"

int main(int argc, char** argv) { return envlop::ENVLOP(argc, argv); }
