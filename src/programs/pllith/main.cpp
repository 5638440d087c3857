/*
 * Hands the command line to PLLITH and returns its result.
 */
#include "programs/pllith/pllith_run.hpp"

int main(int argc, char** argv) { return pllith::PLLITH(argc, argv); }
