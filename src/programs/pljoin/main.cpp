/*
 * Hands the command line to PLJOIN and returns its result as exit status.
 */
#include "programs/pljoin/pljoin_run.hpp"

int main(int argc, char** argv) { return pljoin::PLJOIN(argc, argv); }
