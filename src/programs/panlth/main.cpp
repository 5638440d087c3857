/*
 * Passes the command line to PANLTH and returns its status.
 */
#include "programs/panlth/panlth_run.hpp"

int main(int argc, char** argv) { return panlth::PANLTH(argc, argv); }
