/*
 * Starts EDGPT and returns its result as the exit code.
 */
#include "programs/edgpt/edgpt_run.hpp"

int main(int argc, char** argv) { return edgpt::EDGPT(argc, argv); }
