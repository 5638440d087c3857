/*
 * Hands the command line to HZVU and returns its exit status.
 */
#include "programs/hzvu/hzvu_run.hpp"

int main(int argc, char** argv) { return hzvu::HZVU(argc, argv); }
