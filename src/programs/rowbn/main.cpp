/*
 * Starts the ROWBN run and returns its result as exit status.
 */
#include "programs/rowbn/rowbn_run.hpp"

int main(int argc, char** argv) { return rowbn::ROWBN(argc, argv); }
