// TALYCD: counts the rock codes of the block model R200 (or another model
// file of its shape), of the sample intervals or of the composite
// intervals, within a window, a polygon limit, a hole range and the active
// drill-hole classes, and writes the code table to TALYCD.PRN and, on
// request, the codes to a rock-code list file.
#pragma once

namespace talycd {

// The program: 0 when the count completed and every limit asked for was
// applied; 1 otherwise (a polygon limit that could not be read still gives
// the report and the flag file, but not 0).
int TALYCD(int argc, char** argv);

}  // namespace talycd
