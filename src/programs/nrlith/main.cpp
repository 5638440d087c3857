/*
 * Hands the command line to NRLITH and returns its exit status.
 */
#include "programs/nrlith/nrlith_run.hpp"

int main(int argc, char** argv) { return nrlith::NRLITH(argc, argv); }
