// Blank-padded fixed-length text fields.
#pragma once

#include <string>
#include <string_view>

namespace fortio {

// Length without trailing blanks (LEN_TRIM).
std::size_t len_trim(std::string_view s);
// `s` without trailing blanks.
std::string_view rtrim(std::string_view s);
// `s` without leading and trailing blanks.
std::string_view trim(std::string_view s);
// `s` padded with blanks or cut to exactly `n` characters.
std::string pad(std::string_view s, std::size_t n);
// Letters a-z turned into A-Z; every other byte unchanged.
std::string upper_az(std::string_view s);
// Comparison that ignores trailing blanks (how fixed fields compare).
bool same_field(std::string_view a, std::string_view b);
// Left-adjusted copy (ADJUSTL) keeping the length.
std::string adjustl(std::string_view s);

}  // namespace fortio
