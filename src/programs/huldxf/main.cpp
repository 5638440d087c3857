/*
 * Hands the command line to HULDXF and returns its exit status.
 */
#include "programs/huldxf/huldxf_run.hpp"

int main(int argc, char** argv) { return huldxf::HULDXF(argc, argv); }
