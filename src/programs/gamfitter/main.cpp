/*
 * Hands the command line to GAMFITTER and exits with its result.
 */
#include "programs/gamfitter/gamfitter.hpp"

int main(int argc, char** argv) { return gamfitter::GAMFITTER(argc, argv); }
