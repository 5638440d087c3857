// PLJOIN: up to twelve plot files and twelve annotation files laid onto one
// sheet at one scale, written as the merged plot PLJOIN.PLT and its scale
// file PLJOIN.SCL.
//
// The base plot (the first) is counted part by part first; part j of the
// merge then holds the base plot's corner record, part j of the base plot
// and of every overlay, each shifted by its own offset, and every
// annotation file, parts divided by code 7 and the file ended by code 9.
// The scale file gets the window of SCALENAME (or the one entered when
// OVERRIDE is set, or when no plot is merged) widened by the annotations,
// at every end that reaches the end sequence.
#pragma once

namespace pljoin {

// The program: 0 when the merge was completed, else 1 (or the stop code).
int PLJOIN(int argc, char** argv);

}  // namespace pljoin
