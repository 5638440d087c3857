/*
 * Passes the command line to SRFPRO and returns its result as the exit code.
 */
#include "programs/srfpro/srfpro_run.hpp"

int main(int argc, char** argv) { return srfpro::SRFPRO(argc, argv); }
