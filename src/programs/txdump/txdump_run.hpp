// TXDUMP: writes chosen model labels and computed block values of the
// project's block model to a text file, one line per block, within a
// window, a polygon, a list of rock codes and two pit-list surfaces, and
// reports its settings and per-item statistics in TXDUMP.PRN.
#pragma once

namespace txdump {

// The program: 0 when every block was exported with every limit asked for;
// 1 otherwise. The flag file is written at every end but a refused report.
int TXDUMP(int argc, char** argv);

}  // namespace txdump
