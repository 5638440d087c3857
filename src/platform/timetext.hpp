// Time and date texts of reports, logs and the pit list, from the one clock
// (platform/clock.hpp).
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// " 3:07 PM" (8 characters).
std::string TIMEGET();
// " 8-JUL-2012" (11 characters).
std::string DATEGET();
// " 08-Jul-12 03:07 PM" blank-padded (or cut) to `field` characters.
std::string QXTIME(std::size_t field = 64);
// The time stamp of a pit stored now, " 8-JUL-12  3:07P": the date of
// DATEGET with the year in two digits, the time of TIMEGET with A or P.
std::string pit_stamp();

}  // namespace platform
