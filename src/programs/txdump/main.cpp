/*
 * Passes the command line to TXDUMP and returns its exit status.
 */
#include "programs/txdump/txdump_run.hpp"

int main(int argc, char** argv) { return txdump::TXDUMP(argc, argv); }
