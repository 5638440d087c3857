/*
 * Hands the command line to HOLITH and exits with its status.
 */
#include "programs/holith/holith_run.hpp"

int main(int argc, char** argv) { return holith::HOLITH(argc, argv); }
