/*
 * Hands the command line to ARAMRK and returns its exit status.
 */
#include "programs/aramrk/aramrk_run.hpp"

int main(int argc, char** argv) { return aramrk::ARAMRK(argc, argv); }
