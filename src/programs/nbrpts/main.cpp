// NBRPTS: the point presort for cross-validation.
#include "programs/nbrpts/nbrpts_run.hpp"

int main(int argc, char** argv) { return nbrpts::NBRPTS(argc, argv); }
