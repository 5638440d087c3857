// DBPREP: opening a labelled model file that a program fills record by
// record, created pre-filled when it does not exist yet.
#pragma once

#include "fortio/files.hpp"

namespace store {

// Names the file with DBNAME and opens it on `channel` with records of
// NCOL x 4 bytes; a file that did not exist gets records 1 to NLEV x NROW,
// each of NCOL copies of `fill`. This is SORTWRT (store/modelfile.hpp): an
// existing file of another size than NCOL x NROW x NLEV x 4 bytes is
// refused and a failing write stops the run, both after an error box.
fortio::DirectFile& DBPREP(int channel, int itype, int isub, int label, int extra, int ncol, int nrow, int nlev,
                           float fill);

}  // namespace store
