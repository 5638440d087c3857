/*
 * Rounds heights to level indexes, scales money to packed units and writes the paged report; out
 * leaves the line count alone, so callers keep it themselves.
 */
#include "pitlimits/params.hpp"

#include <algorithm>
#include <cmath>

#include "fortio/channels.hpp"
#include "frame/report.hpp"

namespace pitlimits {

std::int32_t level_index(float height, float toprnd) {
    return static_cast<std::int32_t>(std::lround(height / toprnd));
}

float money_scale(float minimum, float maximum) {
    // The added 1 keeps the scale above zero when both limits are 0.
    return (std::max(std::fabs(minimum), maximum) + 1.0f) / 32760.0f;
}

void ConeReport::out(std::string_view line) const { fortio::channels().text(channel).write_line(line); }

void ConeReport::new_page() { frame::PRTHEAD(channel, page); }

void ConeReport::make_room(int more) {
    // make_room(3) keeps the page up to a count of 55.
    if (lines <= kPageLines - more) return;
    new_page();
    lines = 3;
}

}  // namespace pitlimits
