/*
 * Passes the command line on and returns the program's exit status.
 */
#include "frmtest.hpp"

int main(int argc, char** argv) { return frmtest::FRMTEST(argc, argv); }
