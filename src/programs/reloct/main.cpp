/*
 * Starts the RELOCT run and returns its result as exit status.
 */
#include "programs/reloct/reloct_run.hpp"

int main(int argc, char** argv) { return reloct::RELOCT(argc, argv); }
