/*
 * Starts the interval listing and returns its result as exit status.
 */
#include "programs/ltlist/ltlist_run.hpp"

int main(int argc, char** argv) { return ltlist::LTLIST(argc, argv); }
