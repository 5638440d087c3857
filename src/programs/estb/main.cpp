// ESTB: block estimation.
#include "programs/estb/estb_run.hpp"

int main(int argc, char** argv) { return estb::ESTB(argc, argv); }
