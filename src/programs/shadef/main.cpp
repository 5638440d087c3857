/*
 * Starts the SHADEF run and returns its result as exit status.
 */
#include "programs/shadef/shadef_run.hpp"

int main(int argc, char** argv) { return shadef::SHADEF(argc, argv); }
