/*
 * Passes the command line to NBRBL and returns its result.
 */
#include "nbrbl_driver.hpp"

int main(int argc, char** argv) { return nbrbl::NBRBL(argc, argv); }
