/*
 * Hands the command line to GAMDRW and returns its status.
 */
#include "programs/gamdrw/gamdrw_run.hpp"

int main(int argc, char** argv) { return gamdrw::GAMDRW(argc, argv); }
