#include "plot/numtext.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "fortio/format.hpp"

namespace plot {

namespace {

// E notation of at most 15 characters with as many digits as fit (9
// significant digits for any 4-byte real), trailing mantissa zeros cut.
std::string e_text(double v) {
    for (int digits = 8; digits >= 0; --digits) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*E", digits, v);
        std::string s(buf);
        const std::size_t e = s.find('E');
        std::size_t end = e;
        while (end > 0 && s[end - 1] == '0') --end;
        s.erase(end, e - end);
        if (s.size() <= 15) return s;
    }
    return std::string(15, '*');
}

// Q / 10^D with the point and its decimals, trailing zeros cut.
template <int D>
char* put_scaled(char* out, std::uint64_t q) {
    constexpr std::uint64_t scale = D == 2 ? 100 : D == 3 ? 1000 : D == 4 ? 10000 : 1000000;
    out = std::to_chars(out, out + 16, q / scale).ptr;
    *out++ = '.';
    std::uint64_t frac = q % scale;
    if (frac == 0) return out;
    int k = D;
    while (frac % 10 == 0) frac /= 10, --k;
    for (int i = k - 1; i >= 0; --i, frac /= 10) out[i] = static_cast<char>('0' + frac % 10);
    return out + k;
}

}  // namespace

std::string fixed_field(double v, int w, int d) {
    if (w <= 0) return {};
    if (w > 500 || d < 0 || d > 500) return std::string(static_cast<std::size_t>(w), '*');
    return fortio::fmt_f(v, w, d);
}

std::string int_field(std::int64_t v, int w) {
    if (w <= 0) return {};
    if (w > 500) return std::string(static_cast<std::size_t>(w), '*');
    return fortio::fmt_i(v, w);
}

std::string trim_zeros(std::string s) {
    const std::size_t first = s.find_first_not_of(' ');
    s.erase(0, first == std::string::npos ? s.size() : first);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (s.find('.') != std::string::npos)
        while (!s.empty() && s.back() == '0') s.pop_back();
    return s;
}

std::string number_text(double v) {
    char buf[kNumberChars];
    return std::string(buf, put_number(buf, v));
}

char* put_number(char* out, double v) {
    if (!std::isfinite(v)) throw NotFinite{v};
    const double a = std::fabs(v);
    if (a == 0) {
        *out++ = '0';
        *out++ = '.';
        return out;
    }
    const int d = a >= 10000000.0 ? 2 : a >= 10000.0 ? 3 : a >= 10.0 ? 4 : 6;
    // Below 1e9 the field never overflows: the digits of the value scaled
    // by 10^d and rounded, the sign only when a digit other than 0 shows.
    std::uint64_t q = 0;
    if (a < 1.0e9 && fortio::scaled_round(a, d, q)) {
        if (q != 0 && std::signbit(v)) *out++ = '-';
        switch (d) {
            case 2: return put_scaled<2>(out, q);
            case 3: return put_scaled<3>(out, q);
            case 4: return put_scaled<4>(out, q);
            default: return put_scaled<6>(out, q);
        }
    }
    std::string s = fixed_field(v, 15, d);
    if (s[0] == '*') s = e_text(v);
    else s = trim_zeros(std::move(s));
    return std::copy(s.begin(), s.end(), out);
}

std::string PLTRSTR(float v) { return PLTDSTR(v); }

std::string PLTDSTR(double v) {
    std::string s = number_text(v);
    s.resize(15, ' ');
    return s;
}

std::string PLTISTR(std::int32_t i) {
    std::string s = std::to_string(i);
    s.resize(12, ' ');
    return s;
}

}  // namespace plot
