/*
 * Process entry point; the program's result becomes the exit code.
 */
#include "programs/isopl/isopl_run.hpp"

int main(int argc, char** argv) { return isopl::ISOPL(argc, argv); }
