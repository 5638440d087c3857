#include "textio/freefields.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

namespace textio {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool ends_field(char c) { return is_space(c) || c == ',' || c == '/'; }

}  // namespace

bool decode_free_number(std::string_view t, double& value) {
    // Checked here against the field grammar, then converted by from_chars
    // (which takes no D exponent and no leading plus).
    constexpr std::size_t kMax = 128;
    if (t.empty() || t.size() > kMax) return false;
    char buf[kMax];
    std::size_t i = 0, o = 0;
    if (t[i] == '+' || t[i] == '-') {
        if (t[i] == '-') buf[o++] = '-';
        ++i;
    }
    std::size_t digits = 0;
    while (i < t.size() && is_digit(t[i])) buf[o++] = t[i++], ++digits;
    if (i < t.size() && t[i] == '.') {
        buf[o++] = t[i++];
        while (i < t.size() && is_digit(t[i])) buf[o++] = t[i++], ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size()) {
        if (t[i] != 'E' && t[i] != 'e' && t[i] != 'D' && t[i] != 'd') return false;
        buf[o++] = 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) buf[o++] = t[i++];
        if (i == t.size()) return false;
        while (i < t.size() && is_digit(t[i])) buf[o++] = t[i++];
        if (i != t.size()) return false;
    }
    double v = 0;
    const auto r = std::from_chars(buf, buf + o, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small is a zero of the field's sign; too large is no number.
        // The magnitude: the exponent plus the digits before the point, less
        // the zeros after it when there are none before it.
        long e = 0, lead = 0;
        std::size_t q = buf[0] == '-' ? 1 : 0;
        while (q < o && buf[q] == '0') ++q;
        while (q < o && buf[q] >= '0' && buf[q] <= '9') ++q, ++lead;
        if (q < o && buf[q] == '.') {
            ++q;
            if (lead == 0)
                while (q < o && buf[q] == '0') ++q, --lead;
            while (q < o && buf[q] >= '0' && buf[q] <= '9') ++q;
        }
        if (q < o && buf[q] == 'e') {
            ++q;
            const bool neg = q < o && buf[q] == '-';
            if (q < o && (buf[q] == '-' || buf[q] == '+')) ++q;
            for (; q < o; ++q) e = std::min(e * 10 + (buf[q] - '0'), 100000L);
            if (neg) e = -e;
        }
        if (e + lead > 0) return false;
        value = buf[0] == '-' ? -0.0 : 0.0;
        return true;
    }
    if (r.ec != std::errc() || r.ptr != buf + o || std::isinf(v)) return false;
    value = v;
    return true;
}

int read_free_fields(std::string_view text, std::span<double> values) {
    const std::size_t n = text.size();
    std::size_t i = 0, k = 0;
    while (i < n && is_space(text[i])) ++i;
    bool after_comma = true;  // a comma first is an empty first field
    while (k < values.size() && i < n) {
        if (text[i] == '/') break;
        if (text[i] == ',') {
            if (after_comma) ++k;  // nothing between two commas
            after_comma = true;
            ++i;
            while (i < n && is_space(text[i])) ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && !ends_field(text[j])) ++j;
        std::string_view field = text.substr(i, j - i);
        std::size_t repeat = 1;
        const std::size_t star = field.find('*');
        if (star != std::string_view::npos) {
            std::size_t r = 0;
            for (std::size_t q = 0; q < star; ++q) {
                if (!is_digit(field[q]) || r > values.size()) return static_cast<int>(k);
                r = r * 10 + static_cast<std::size_t>(field[q] - '0');
            }
            if (star == 0 || r == 0) return static_cast<int>(k);
            repeat = r;
            field = field.substr(star + 1);
        }
        if (field.empty()) {
            k += repeat;  // r* : r empty fields
        } else {
            double v = 0;
            if (!decode_free_number(field, v)) return static_cast<int>(k);
            for (std::size_t q = 0; q < repeat && k < values.size(); ++q) values[k++] = v;
        }
        // The separator after the field: blanks, and at most one comma.
        i = j;
        while (i < n && is_space(text[i])) ++i;
        after_comma = false;
        if (i < n && text[i] == ',') {
            ++i;
            while (i < n && is_space(text[i])) ++i;
            after_comma = true;
        }
    }
    return static_cast<int>(std::min(k, values.size()));
}

}  // namespace textio
