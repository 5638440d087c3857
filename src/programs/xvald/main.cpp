// XVALD: point cross-validation.
#include "programs/xvald/xvald_run.hpp"

int main(int argc, char** argv) { return xvald::XVALD(argc, argv); }
