// List-directed reading: any text into a row of targets, and numbers
// written by the free-format line writer read back.
#include <cmath>
#include <string>
#include <vector>

#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/listread.hpp"
#include "fuzz.hpp"

namespace {

using fortio::FreeLine;
using fortio::ReadError;

// Any text: reading either fills the targets or is a read error; reals
// stay finite.
void any_text(std::string_view text) {
    std::int32_t i = 0;
    std::int64_t l = 0;
    float f = 0, g = 0;
    double d = 0;
    std::string s;
    try {
        fortio::list_read(text, {&i, &f, &s, &d, &l, &g});
    } catch (const ReadError&) {
    }
    FUZZ_CHECK(std::isfinite(f) && std::isfinite(g) && std::isfinite(d), "list read gave a real that is not finite");
}

// Integers and reals written by FreeLine read back: short numbers exactly,
// listed ones to their seven significant digits.
void written(fuzz::Input& in) {
    const bool listed = in.byte() & 1;
    std::vector<std::int32_t> ints;
    std::vector<float> reals;
    FreeLine line(listed ? FreeLine::Numbers::Listed : FreeLine::Numbers::Short);
    while (!in.empty() && ints.size() < 3) {
        const auto v = static_cast<std::int32_t>(in.range(INT32_MIN, INT32_MAX));
        float r = in.f32();
        if (!std::isfinite(r)) r = 0;
        ints.push_back(v);
        reals.push_back(r);
        line.num(v).real(r);
    }
    while (ints.size() < 3) {
        ints.push_back(0);
        reals.push_back(0);
        line.num(0).real(0);
    }
    std::int32_t i[3] = {};
    float r[3] = {};
    fortio::list_read(line.str(), {&i[0], &r[0], &i[1], &r[1], &i[2], &r[2]});
    for (int k = 0; k < 3; ++k) {
        FUZZ_CHECK(i[k] == ints[static_cast<std::size_t>(k)], "integer read back differs in \"" + line.str() + "\"");
        const double want = reals[static_cast<std::size_t>(k)], got = r[k];
        if (listed)
            FUZZ_CHECK(std::fabs(got - want) <= std::fabs(want) * 5.7e-7 + 1.5e-45,
                       "listed real read back differs in \"" + line.str() + "\"");
        else
            FUZZ_CHECK(got == want, "short real read back differs in \"" + line.str() + "\"");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    if (in.byte() % 4 == 0)
        written(in);
    else
        any_text(in.rest());
    return 0;
}
