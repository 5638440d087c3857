/*
 * Passes the command line to TINLOOP and returns its exit status.
 */
#include "programs/tinloop/tinloop_run.hpp"

int main(int argc, char** argv) { return tinloop::TINLOOP(argc, argv); }
