/*
 * Hands the command line to PRISMGEN and returns its result.
 */
#include "programs/prismgen/prismgen.hpp"

int main(int argc, char** argv) { return prismgen::PRISMGEN(argc, argv); }
