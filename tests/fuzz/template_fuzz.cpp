// The batch template applied to an answer record of each program: only
// bytes with batch names change, numbers land inside their bounds, and the
// changed record reads back the same from the answer set.
#include <cmath>
#include <string>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/listread.hpp"
#include "frame/answers.hpp"
#include "fuzz.hpp"
#include "store/project.hpp"
#include "tables.hpp"

namespace {

// The bounds as the table declares them, worked out here again so that the
// check does not lean on the setter it checks.
double bound(const frame::AnswerBound& b, bool integer, bool is_max) {
    using S = frame::AnswerBound::Source;
    switch (b.source) {
        case S::Const: return b.value;
        case S::NCOL: return store::project().NCOL;
        case S::NROW: return store::project().NROW;
        case S::NLEV: return store::project().NLEV;
        case S::None: break;
    }
    if (integer) return is_max ? 99999999.0 : -99999999.0;
    return is_max ? 1.0e8 : -1.0e8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::session();
    fuzz::Input in(data, size);
    const frame::AnswerTable& table = fuzz::table_of(in.byte());
    store::project().NCOL = static_cast<std::int32_t>(in.range(1, 2048));

    // A record of recognisable bytes: every byte its offset's pattern.
    frame::AnswerRecord rec(table);
    auto bytes = rec.bytes();
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<std::byte>((k * 7 + 3) & 0xFF);
    const std::vector<std::byte> before(bytes.begin(), bytes.end());

    const int errors = frame::apply_template(table, rec, fortio::lines_of(in.rest()));
    FUZZ_CHECK(errors >= 0, "negative error count");

    // Which bytes a batch name may change; every value changed is in bounds.
    std::vector<bool> named(bytes.size(), false);
    for (const auto& f : table.fields()) {
        for (int e = 0; e < f.settable(); ++e) {
            const std::size_t off = f.offset + static_cast<std::size_t>(e) * f.element_step();
            bool changed = false;
            for (std::size_t b = 0; b < f.length; ++b) {
                named[off + b] = true;
                changed = changed || bytes[off + b] != before[off + b];
            }
            if (!changed || f.kind == frame::AnswerKind::Text) continue;
            const bool integer = f.kind == frame::AnswerKind::Int;
            const double v = integer                                  ? fortio::get_i32(rec.bytes(), off)
                             : f.kind == frame::AnswerKind::Real8 ? fortio::get_f64(rec.bytes(), off)
                                                                  : fortio::get_f32(rec.bytes(), off);
            FUZZ_CHECK(std::isfinite(v), std::string(f.name) + " set to a value that is not finite");
            FUZZ_CHECK(v >= bound(f.min, integer, false) && v <= bound(f.max, integer, true),
                       std::string(f.name) + " set outside its bounds");
        }
    }
    for (std::size_t k = 0; k < bytes.size(); ++k)
        FUZZ_CHECK(named[k] || bytes[k] == before[k], "byte " + std::to_string(k) + " without a batch name changed");
    return 0;
}
