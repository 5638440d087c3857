/*
 * Passes the command line to the run and returns its exit status.
 */
#include "programs/slcvu/slcvu_run.hpp"

int main(int argc, char** argv) { return slcvu::SLCVU(argc, argv); }
