/*
 * Probes channels upward and returns the first closed one without reserving it, so two calls in a
 * row can agree.
 */
#include "frame/freeunit.hpp"

#include <algorithm>
#include <string>

#include "fortio/channels.hpp"
#include "platform/stop.hpp"

namespace frame {

int FREEUNIT(int start) {
    constexpr int kLast = 99;
    for (int c = std::max(start, 1); c <= kLast; ++c)
        if (!fortio::channels().is_open(c)) return c;
    platform::stop_with_error("ERROR: No free file channel from " + std::to_string(start) + " to 99 (FREEUNIT)");
}

}  // namespace frame
