// The format interpreter: any format applied to any values within the
// limits of one operation; single fields written and read back; numbers
// decoded from any text.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fortio/format.hpp"
#include "fuzz.hpp"

namespace {

using fortio::Format;
using fortio::FormatError;
using fortio::ReadError;
using fortio::Value;

// A whole format and its values: the records stay inside the limits, and
// reading the first record back with the same format does not fail in
// any other way than a read or format error.
void any_format(fuzz::Input& in) {
    const std::string spec(in.until('\n'));
    std::vector<Value> values;
    std::vector<std::string> texts;
    texts.reserve(64);
    while (!in.empty() && values.size() < 64) {
        switch (in.byte() % 3) {
            case 0: values.emplace_back(static_cast<long long>(in.range(-2000000000, 2000000000))); break;
            case 1: values.emplace_back(in.f64()); break;
            default: texts.emplace_back(in.until('|')); values.emplace_back(texts.back()); break;
        }
    }
    try {
        const Format f(spec);
        std::vector<std::string> recs;
        try {
            recs = f.write(values);
        } catch (const FormatError&) {
            return;
        }
        FUZZ_CHECK(!recs.empty(), "a write gave no record");
        std::size_t total = 0;
        for (const auto& r : recs) total += r.size();
        FUZZ_CHECK(recs.size() <= (std::size_t(1) << 20) + 1 && total <= (std::size_t(1) << 26),
                   "a write went beyond its limits");
        std::int32_t i1 = 0;
        float r1 = 0;
        double d1 = 0;
        std::string s1;
        try {
            f.read(recs.front(), {&i1, &r1, &d1, &s1});
        } catch (const FormatError&) {
        } catch (const ReadError&) {
        }
        FUZZ_CHECK(std::isfinite(r1) && std::isfinite(d1), "a read gave a real that is not finite");
    } catch (const FormatError&) {
    }
}

// One field written and read back: an integer exactly, a real within half a
// unit of its last digit.
void one_field(fuzz::Input& in) {
    const unsigned kind = in.byte() % 3;
    const int w = static_cast<int>(in.range(0, 60));
    const int d = static_cast<int>(in.range(kind == 0 ? -1 : 0, 25));
    if (kind == 0) {
        const std::int64_t v = static_cast<std::int64_t>(in.range(INT32_MIN, INT32_MAX)) * in.range(-1, 1000000);
        const std::string s = fortio::fmt_i(v, w, d);
        FUZZ_CHECK(w == 0 || static_cast<int>(s.size()) == w, "I field of the wrong width");
        if (s.find('*') != std::string::npos) return;
        std::int64_t back = -1;
        Format("(I" + std::to_string(s.size()) + ")").read(s, {&back});
        FUZZ_CHECK(back == v, "I field \"" + s + "\" reads back as " + std::to_string(back));
        return;
    }
    const double v = in.f64();
    const std::string s = kind == 1 ? fortio::fmt_f(v, w, d) : fortio::fmt_e(v, w, d);
    FUZZ_CHECK(w == 0 || static_cast<int>(s.size()) == w, "real field of the wrong width: \"" + s + "\"");
    // Near the top of the 8-byte range a rounded-up E field lies beyond it.
    if (s.find('*') != std::string::npos || !(std::fabs(v) <= 1e300)) return;
    double back = 0;
    Format(std::string(kind == 1 ? "(F" : "(E") + std::to_string(s.size()) + "." + std::to_string(d) + ")")
        .read(s, {&back});
    const double unit = kind == 1 ? 0.5 * std::pow(10.0, -d) : 5.0 * std::pow(10.0, -d) * std::fabs(v);
    const double err = std::fabs(back - v);
    FUZZ_CHECK(err <= unit * (1 + 1e-9) + std::fabs(v) * 4e-16 + 1e-320,
               "real field \"" + s + "\" of " + std::to_string(v) + " reads back as " + std::to_string(back));
}

// Numbers decoded from any text: what decodes is finite, and an integer
// decodes as the C library reads it.
void decode(fuzz::Input& in) {
    const int implied = static_cast<int>(in.range(0, 9));
    const std::string t(in.rest().substr(0, 600));
    double d = 0;
    float f = 0;
    if (fortio::decode_real(t, implied, &d, &f))
        FUZZ_CHECK(std::isfinite(d) && std::isfinite(f), "decoded real is not finite: " + t);
    std::int64_t v = 0;
    const bool ok = fortio::decode_integer(t, v);
    bool digits = !t.empty();
    for (std::size_t k = 0; k < t.size(); ++k)
        digits = digits && ((t[k] >= '0' && t[k] <= '9') || (k == 0 && (t[k] == '+' || t[k] == '-') && t.size() > 1));
    errno = 0;
    const long long c = digits ? std::strtoll(t.c_str(), nullptr, 10) : 0;
    const bool fits = digits && errno == 0 && !(c == INT64_MIN);
    FUZZ_CHECK(ok == fits || (digits && c == INT64_MIN && ok), "integer \"" + t + "\" decoded differently");
    if (ok) FUZZ_CHECK(v == c, "integer \"" + t + "\" decoded as another value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    switch (in.byte() % 3) {
        case 0: any_format(in); break;
        case 1: one_field(in); break;
        default: decode(in); break;
    }
    return 0;
}
