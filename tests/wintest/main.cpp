/*
 * Passes the command line on and returns wintest's exit status.
 */
#include "wintest.hpp"

int main(int argc, char** argv) { return wintest::WINTEST(argc, argv); }
