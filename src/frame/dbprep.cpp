/*
 * Hands its nine arguments unchanged to SORTWRT and returns the direct file that call yields.
 */
#include "frame/dbprep.hpp"

#include "frame/modelfile.hpp"

namespace frame {

fortio::DirectFile& DBPREP(int channel, int itype, int isub, int label, int extra, int ncol, int nrow, int nlev,
                           float fill) {
    return SORTWRT(channel, itype, isub, label, extra, ncol, nrow, nlev, fill);
}

}  // namespace frame
