/*
 * Hands the command line to clplith::CLPLITH and returns its result as the exit code.
 */
#include "programs/clplith/clplith_run.hpp"

int main(int argc, char** argv) { return clplith::CLPLITH(argc, argv); }
