/*
 * Passes the command line to SHLCUT, whose result becomes the exit status.
 */
#include "programs/shlcut/shlcut_run.hpp"

int main(int argc, char** argv) { return shlcut::SHLCUT(argc, argv); }
