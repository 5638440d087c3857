/*
 * Hands the command line to isowr::ISOWR and returns its result as the exit code.
 */
#include "programs/isowr/isowr_run.hpp"

int main(int argc, char** argv) { return isowr::ISOWR(argc, argv); }
