// SHLTON: pit shell reserves.
#include "programs/shlton/shlton_pass.hpp"

int main(int argc, char** argv) { return shlton::SHLTON(argc, argv); }
