/*
 * Passes the command line to the GAMPRT program and returns its exit status.
 */
#include "programs/gamprt/gamprt_run.hpp"

int main(int argc, char** argv) { return gamprt::GAMPRT(argc, argv); }
