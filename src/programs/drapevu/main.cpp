/*
 * Passes the command line to drapevu::DRAPEVU; its 0 or 1 becomes the exit code.
 */
#include "programs/drapevu/drapevu_run.hpp"

int main(int argc, char** argv) { return drapevu::DRAPEVU(argc, argv); }
