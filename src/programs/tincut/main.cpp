/*
 * Passes the command line to TINCUT and returns its exit status.
 */
#include "programs/tincut/tincut_run.hpp"

int main(int argc, char** argv) { return tincut::TINCUT(argc, argv); }
