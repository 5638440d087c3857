/*
 * Formats the current time from clock() as short English texts. TIMEGET and DATEGET return their
 * parts at fixed columns, and pit_stamp cuts pieces out of both by position. A change to the
 * layout of either one therefore has to be matched there.
 */
#include "platform/timetext.hpp"

#include <algorithm>
#include <array>

#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "platform/clock.hpp"

namespace platform {

using fortio::fmt_i;

namespace {

const std::array<const char*, 12> kMonthCaps = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const std::array<const char*, 12> kMonth = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const char* month_of(const std::array<const char*, 12>& names, int month) {
    // A month out of range takes the nearest name, so 0 gives January and 13 December.
    return names[static_cast<std::size_t>(std::clamp(month, 1, 12) - 1)];
}

}  // namespace

std::string TIMEGET() {
    const DateTime t = clock().now();
    int hour = t.hour;
    const char* suffix = hour < 12 ? "AM" : "PM";
    if (hour > 12) hour -= 12;
    return fmt_i(hour, 2) + ":" + fmt_i(t.minute, 2, 2) + " " + suffix;
}

std::string DATEGET() {
    const DateTime t = clock().now();
    return fmt_i(t.day, 2) + "-" + month_of(kMonthCaps, t.month) + "-" + fmt_i(t.year, 4);
}

std::string QXTIME(std::size_t field) {
    const DateTime t = clock().now();
    // Two digits of the year: 2012 gives 12 and 1999 gives 99.
    const int year = t.year >= 2000 ? t.year - 2000 : t.year - 1900;
    int hour = t.hour;
    const char* suffix = hour < 12 ? "AM" : "PM";
    // On the 12-hour clock, midnight is 12 AM and 13 becomes 1 PM.
    if (hour == 0) hour = 12;
    else if (hour > 12) hour -= 12;
    return fortio::pad(" " + fmt_i(t.day, 2, 2) + "-" + month_of(kMonth, t.month) + "-" + fmt_i(year, 2, 2) + " " +
                           fmt_i(hour, 2, 2) + ":" + fmt_i(t.minute, 2, 2) + " " + suffix,
                       field);
}

std::string pit_stamp() {
    const std::string date = DATEGET();  // " 8-JUL-2012"
    const std::string time = TIMEGET();  // " 3:07 PM"
    // Drops the century and the M of the suffix: the samples above give " 8-JUL-12  3:07P".
    return date.substr(0, 7) + date.substr(9, 2) + " " + time.substr(0, 5) + time.substr(6, 1);
}

}  // namespace platform
