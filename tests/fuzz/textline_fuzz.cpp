// Lines of the text import: the delimiter finder on any line and style
// gives the positions a plain reading of the style gives; data lines read
// in free form store only finite values, and values written in full read
// back exactly; data lines read with a read format either read (finite
// values) or are refused by a read or format error.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fuzz.hpp"
#include "textio/delimiter.hpp"
#include "textio/freefields.hpp"

namespace {

constexpr double kUnset = static_cast<double>(-999.99f);
constexpr int kMaxFields = 103;  // fields of one import line

// The delimiters of `line` under `style`, found position by position.
std::vector<std::int32_t> plain_delimiters(const textio::DelimiterStyle& st, std::string_view line) {
    line = line.substr(0, textio::kLineLength);
    std::size_t L = line.size();
    while (L > 0 && line[L - 1] == ' ') --L;
    std::vector<char> mark(L, 0);
    for (std::size_t p = 0; p < L; ++p) {
        const char c = line[p];
        mark[p] = (c == '\t' && st.tab == 1) || (c == ',' && st.comma == 1) || (c == ' ' && st.blank == 1) ||
                  (c == ';' && st.semicolon == 1) || (c == st.other_char && st.other == 1);
    }
    std::vector<std::int32_t> at;
    for (std::size_t p = 0; p < L; ++p) {
        if (!mark[p]) continue;
        if (st.merge != 0 && (p + 1 >= L || mark[p + 1])) continue;
        at.push_back(static_cast<std::int32_t>(p + 1));
    }
    return at;
}

void delimiters(fuzz::Input& in) {
    textio::DelimiterStyle st;
    const unsigned flags = in.byte();
    st.tab = flags & 1, st.comma = (flags >> 1) & 1, st.blank = (flags >> 2) & 1, st.semicolon = (flags >> 3) & 1;
    st.other = (flags >> 4) & 1, st.merge = (flags >> 5) & 1 ? static_cast<std::int32_t>(in.byte()) : 0;
    st.other_char = static_cast<char>(in.byte());
    const std::string_view line = in.rest();
    textio::DelimiterTable at;
    at.fill(-7);
    std::string marked;
    const int n = textio::FINDDELIM(st, line, marked, at);
    const std::vector<std::int32_t> want = plain_delimiters(st, line);
    FUZZ_CHECK(n == static_cast<int>(want.size()), "delimiter count differs");
    FUZZ_CHECK(at[0] == -7, "element 0 of the table was changed");
    FUZZ_CHECK(marked.size() == static_cast<std::size_t>(textio::kLineLength), "marked line of the wrong length");
    for (int k = 1; k <= textio::kMaxDelimiters; ++k) {
        const std::int32_t w = k <= n ? want[static_cast<std::size_t>(k - 1)] : 0;
        FUZZ_CHECK(at[static_cast<std::size_t>(k)] == w, "delimiter " + std::to_string(k) + " differs");
    }
    for (std::int32_t p : want) FUZZ_CHECK(marked[static_cast<std::size_t>(p - 1)] == '|', "delimiter not marked");
    const auto fields = textio::delimited_fields(line, at, n);
    FUZZ_CHECK(fields.size() <= static_cast<std::size_t>(std::min(n, textio::kMaxDelimiters)) + 1, "too many fields");
    for (std::string_view f : fields)
        FUZZ_CHECK(f.empty() || (f.data() >= line.data() && f.data() + f.size() <= line.data() + line.size()),
                   "a field lies outside its line");
}

// Any free-form line: values not given stay unset, the others are finite.
void free_any(fuzz::Input& in) {
    const auto ncol = static_cast<std::size_t>(in.range(1, kMaxFields));
    std::array<double, kMaxFields> v;
    v.fill(kUnset);
    const int taken = textio::read_free_fields(in.rest(), std::span<double>(v.data(), ncol));
    FUZZ_CHECK(taken >= 0, "negative field count");
    for (double x : v) FUZZ_CHECK(std::isfinite(x), "a free-form field stored a value that is not finite");
    for (std::size_t k = ncol; k < v.size(); ++k) FUZZ_CHECK(v[k] == kUnset, "a field beyond the count was set");
}

// Values written as the suite writes 8-byte reals, apart by commas, blanks
// or tabs, some as repeats r*x: read back exactly.
void free_written(fuzz::Input& in) {
    std::vector<double> want;
    std::string line = std::string(in.byte() % 4, ' ');
    while (in.size() >= 9 && want.size() < kMaxFields) {
        const unsigned how = in.byte();
        double x = in.f64();
        if (!std::isfinite(x)) x = 0.5;
        const std::size_t repeat = how & 0x40 ? 1 + how % 3 : 1;
        if (want.size() + repeat > kMaxFields) break;
        std::string num = fortio::FreeLine().real8(x).str();
        num.erase(0, num.find_first_not_of(' '));
        if (!want.empty()) line += (how & 3) == 0 ? ", " : (how & 3) == 1 ? " " : (how & 3) == 2 ? "\t" : " ,";
        line += repeat > 1 ? std::to_string(repeat) + "*" + num : num;
        want.insert(want.end(), repeat, x);
    }
    std::array<double, kMaxFields> v;
    v.fill(kUnset);
    const int taken = textio::read_free_fields(line, v);
    FUZZ_CHECK(taken == static_cast<int>(want.size()), "fields taken differ from those written: " + line);
    for (std::size_t k = 0; k < want.size(); ++k)
        FUZZ_CHECK(v[k] == want[k], "field " + std::to_string(k + 1) + " reads back differently: " + line);
    for (std::size_t k = want.size(); k < v.size(); ++k) FUZZ_CHECK(v[k] == kUnset, "a field not written was set");
}

// A read format of the import on any line: three integers first for column,
// row and level input, then reals; a read either sets finite values or fails
// with a read or format error.
void formatted(fuzz::Input& in) {
    const bool indices = in.byte() & 1;
    const auto ncol = static_cast<std::size_t>(in.range(indices ? 3 : 1, 12));
    const std::string spec(in.until('\n'));
    const std::string_view line = in.rest();
    std::array<std::int32_t, 3> ints{};
    std::vector<double> v(ncol, kUnset);
    std::vector<fortio::Target> targets;
    if (indices)
        for (auto& i : ints) targets.emplace_back(&i);
    for (std::size_t f = indices ? 3 : 0; f < ncol; ++f) targets.emplace_back(&v[f]);
    try {
        const fortio::Format format(spec);
        format.read(line, targets);
    } catch (const fortio::FormatError&) {
        return;
    } catch (const fortio::ReadError&) {
        return;
    }
    for (double x : v) FUZZ_CHECK(std::isfinite(x), "a formatted read stored a value that is not finite");
}

// Values written with a format of the import read back with it: integers
// exactly, reals within half a unit of the last decimal.
void formatted_written(fuzz::Input& in) {
    const int w = static_cast<int>(in.range(8, 24));
    const int d = static_cast<int>(in.range(0, 5));
    std::array<std::int32_t, 3> ints{};
    for (auto& i : ints) i = static_cast<std::int32_t>(in.range(-9999, 99999));
    std::vector<double> reals;
    while (in.size() >= 8 && reals.size() < 9) {
        const double x = in.f64();
        reals.push_back(std::isfinite(x) ? std::fmod(x, std::pow(10.0, w - d - 3)) : 1.25);
    }
    const std::string spec = "(3I6," + std::to_string(reals.size() + 1) + "F" + std::to_string(w) + "." +
                             std::to_string(d) + ")";
    const fortio::Format format(spec);
    std::vector<fortio::Value> values;
    for (std::int32_t i : ints) values.emplace_back(static_cast<long long>(i));
    for (double x : reals) values.emplace_back(x);
    const std::vector<std::string> lines = format.write(values);
    FUZZ_CHECK(lines.size() == 1, "one line written as several");
    std::array<std::int32_t, 3> back_ints{};
    std::vector<double> back(reals.size(), kUnset);
    std::vector<fortio::Target> targets;
    for (auto& i : back_ints) targets.emplace_back(&i);
    for (double& x : back) targets.emplace_back(&x);
    format.read(lines.front(), targets);
    FUZZ_CHECK(back_ints == ints, "column, row or level reads back differently: " + lines.front());
    const double unit = 0.5 * std::pow(10.0, -d);
    for (std::size_t k = 0; k < reals.size(); ++k)
        FUZZ_CHECK(std::fabs(back[k] - reals[k]) <= unit * (1 + 1e-9) + std::fabs(reals[k]) * 4e-16,
                   "real " + std::to_string(k + 1) + " reads back differently: " + lines.front());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    switch (in.byte() % 5) {
        case 0: delimiters(in); break;
        case 1: free_any(in); break;
        case 2: free_written(in); break;
        case 3: formatted(in); break;
        default: formatted_written(in); break;
    }
    return 0;
}
