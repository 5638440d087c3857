/*
 * Turns integers and reals into text and joins them with other texts into one output line. The
 * chained calls append to one string, and numbers pass through a common step that remembers
 * whether the last piece was a number, so that two short numbers do not run together.
 */
#include "fortio/freeline.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fortio/format.hpp"

namespace fortio {

std::string list_int(std::int64_t v) { return fmt_i(v, 12); }

std::string list_real(float v) {
    const double d = v;
    if (d == 0.0) return fmt_f(0.0, 11, 7) + "    ";
    if (std::isfinite(d)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.6e", std::fabs(d));
        // Decimal exponent of the value as rounded to seven digits: 0.1 <= v / 10^e < 1.
        const int e = std::atoi(std::strchr(buf, 'e') + 1) + 1;
        // For 45 the buffer holds 4.500000e+01, so e is 2 and 7 - 2 = 5 decimals remain: 45.00000
        // in 11 columns, then four blanks.
        if (e >= 0 && e <= 7) return fmt_f(d, 11, 7 - e) + "    ";
    }
    return fmt_e(d, 15, 7);
}

FreeLine::FreeLine(Numbers numbers) : numbers_(numbers), s_(numbers == Numbers::Short ? " " : "") {}

FreeLine& FreeLine::text(std::string_view t) {
    s_ += t;
    after_number_ = false;
    return *this;
}

FreeLine& FreeLine::num(std::int64_t v) {
    if (numbers_ == Numbers::Listed) return number(list_int(v));
    return number(std::to_string(v));
}

FreeLine& FreeLine::real(float v) {
    if (numbers_ == Numbers::Listed) return number(list_real(v));
    char b[32];
    const auto r = std::to_chars(b, b + sizeof b, v);
    return number(std::string(b, r.ptr));
}

FreeLine& FreeLine::real8(double v) {
    if (numbers_ == Numbers::Listed) return number(list_real(static_cast<float>(v)));
    char b[40];
    const auto r = std::to_chars(b, b + sizeof b, v);
    return number(std::string(b, r.ptr));
}

FreeLine& FreeLine::number(const std::string& n) {
    // Listed fields bring their own width, so the blank is for short numbers alone. A text clears
    // the flag and must carry its own spacing.
    if (numbers_ == Numbers::Short && after_number_) s_ += ' ';
    s_ += n;
    after_number_ = true;
    return *this;
}

}  // namespace fortio
