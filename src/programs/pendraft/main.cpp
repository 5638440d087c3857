/*
 * Program entry: passes the arguments on and returns PENDRAFT's result.
 */
#include "programs/pendraft/pendraft.hpp"

int main(int argc, char** argv) { return pendraft::PENDRAFT(argc, argv); }
