/*
 * Process entry point: HOLMRK's return value becomes the exit status.
 */
#include "programs/holmrk/holmrk_run.hpp"

int main(int argc, char** argv) { return holmrk::HOLMRK(argc, argv); }
