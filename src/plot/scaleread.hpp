// Reading a scale file (NAME.SCL), the companion that Plot::SCLOUT writes
// beside a plot file: the extents of the plot, xmin, xmax, ymin, ymax in
// world units, as one list-directed read (the four values may spread over
// several lines), then the title-block allowance in inches as a second read.
// A merged plot's scale file holds the extents alone.
//
//   auto& in = fortio::channels().open_text(51, fortio::resolve_path(name), fortio::Status::Old);
//   plot::ScaleExtents e;
//   if (plot::read_scale_extents(in, e) != plot::PlotRead::ok) ... the wrong format
//   float allowance = 0;
//   plot::PlotRead a = plot::read_scale_allowance(in, allowance);  // end_of_file: none written
#pragma once

#include "fortio/files.hpp"
#include "plot/plotread.hpp"

namespace plot {

struct ScaleExtents {
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// The four extents, read from where the file stands; on anything but ok
// the extents are not all set.
PlotRead read_scale_extents(fortio::TextFile& in, ScaleExtents& e);
// The allowance record that follows the extents.
PlotRead read_scale_allowance(fortio::TextFile& in, float& allowance);

}  // namespace plot
