/*
 * Passes the destination addresses to a temporary PlotReader and returns its status; extents are
 * read before the allowance.
 */
#include "plot/scaleread.hpp"

namespace plot {

PlotRead read_scale_extents(fortio::TextFile& in, ScaleExtents& e) {
    return PlotReader(in).values({&e.xmin, &e.xmax, &e.ymin, &e.ymax});
}

PlotRead read_scale_allowance(fortio::TextFile& in, float& allowance) { return PlotReader(in).values({&allowance}); }

}  // namespace plot
