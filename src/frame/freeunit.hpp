// Free channel finder for files opened for a moment.
#pragma once

namespace frame {

// The first channel from `start` (at least 1) to 99 on which no file is
// open. The answer holds until the caller opens its file. When every such
// channel is in use, or `start` is above 99, the run ends after an error box.
int FREEUNIT(int start);

}  // namespace frame
