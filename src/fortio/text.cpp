/*
 * Trims, pads and compares text fields in which the blank is the sole padding character; tabs and
 * NUL bytes count as content. The trimming functions return views into the caller's text, which
 * must outlive them, while the others that yield text return new strings.
 */
#include "fortio/text.hpp"

namespace fortio {

std::size_t len_trim(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return n;
}

std::string_view rtrim(std::string_view s) { return s.substr(0, len_trim(s)); }

std::string_view trim(std::string_view s) {
    s = rtrim(s);
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

std::string pad(std::string_view s, std::size_t n) {
    std::string r(s.substr(0, n));
    r.resize(n, ' ');
    return r;
}

std::string upper_az(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

bool same_field(std::string_view a, std::string_view b) { return rtrim(a) == rtrim(b); }

std::string adjustl(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    // Padding back to the old size moves the leading blanks to the end: "  AB" becomes "AB  ".
    return pad(s.substr(i), s.size());
}

}  // namespace fortio
