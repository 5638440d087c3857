/*
 * Hands its arguments unchanged to SORTWRT, so opening and pre-filling a model file has one
 * implementation.
 */
#include "store/dbprep.hpp"

#include "store/modelfile.hpp"

namespace store {

fortio::DirectFile& DBPREP(int channel, int itype, int isub, int label, int extra, int ncol, int nrow, int nlev,
                           float fill) {
    return SORTWRT(channel, itype, isub, label, extra, ncol, nrow, nlev, fill);
}

}  // namespace store
