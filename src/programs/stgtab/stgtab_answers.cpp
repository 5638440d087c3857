/*
 * Describes the byte layout of the answer record in one static table and turns a record into an
 * Answers value. Plain fields are fetched by name and index, while the category matrix is declared
 * as one text block and read as 2-byte integers straight from the bytes. The element order in
 * category_offset must match the one in Answers::category, or a written element would be decoded
 * at another place.
 */
#include "programs/stgtab/stgtab_answers.hpp"

#include "fortio/codec.hpp"

namespace stgtab {

namespace ans = frame::ans;

namespace {
// Follows LAB2RPT directly: 243 plus five 4-byte integers is 263. The 2 x 5 x 500 x 20 = 100000
// matrix bytes then end at 100263, where NKVRFL starts.
constexpr std::size_t kMatrixOffset = 263;
constexpr std::size_t kMatrixBytes = 2u * kMatrixProcesses * kMatrixRocks * kMatrixClasses;
}  // namespace

const frame::AnswerTable& stgtab_answers() {
    static const frame::AnswerTable t{"STGTAB", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RES68", 68).no_batch(),
        ans::text("IRUN", 72, 64),
        ans::integer("NCAT", 136).no_batch(),
        ans::text("CATNAME", 140, 15).array(kMaxCategories).no_batch(),
        ans::integer("NOCUM", 215).no_batch(),
        ans::integer("LEVINC", 219).no_batch(),
        ans::integer("INCW2O", 223).array(kMaxCategories).no_batch(),
        ans::integer("LAB2RPT", 243).array(kMaxCategories).no_batch(),
        ans::text("NCRPT", kMatrixOffset, kMatrixBytes).no_batch(),
        ans::integer("NKVRFL", 100263, ans::lim(1, "1"), ans::lim(10, "10")),
        ans::text("KVRFLNAM", 100267, 512).array(kMaxTonFiles),
        ans::text("RES105387", 105387, 1).no_batch(),
        ans::integer("RES105388", 105388).array(5).no_batch(),
    }};
    return t;
}

// For example, p 2, i 3, k 1 gives 263 + 2 x (1 + 5 x 2) = 285. The indices are not checked here.
std::size_t category_offset(int p, int i, int k) {
    return kMatrixOffset +
           2u * static_cast<std::size_t>((p - 1) + kMatrixProcesses * ((i - 1) + kMatrixRocks * (k - 1)));
}

Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.IRUN = r.get_text("IRUN");
    a.NCAT = r.get_int("NCAT");
    a.NOCUM = r.get_int("NOCUM");
    a.LEVINC = r.get_int("LEVINC");
    for (int n = 1; n <= kMaxCategories; ++n) {
        const auto at = static_cast<std::size_t>(n - 1);
        a.CATNAME[at] = r.get_text("CATNAME", n);
        a.INCW2O[at] = r.get_int("INCW2O", n);
        a.LAB2RPT[at] = r.get_int("LAB2RPT", n);
    }
    a.NCRPT.resize(kMatrixBytes / 2);
    // Keeps the stored order, so that element e comes from byte 263 + 2e.
    for (std::size_t e = 0; e < a.NCRPT.size(); ++e) a.NCRPT[e] = fortio::get_i16(r.bytes(), kMatrixOffset + 2 * e);
    a.NKVRFL = r.get_int("NKVRFL");
    for (int f = 1; f <= kMaxTonFiles; ++f) a.KVRFLNAM[static_cast<std::size_t>(f - 1)] = r.get_text("KVRFLNAM", f);
    return a;
}

void set_category(frame::AnswerRecord& rec, int p, int i, int k, int n) {
    fortio::put_i16(rec.bytes(), category_offset(p, i, k), static_cast<std::int16_t>(n));
}

}  // namespace stgtab
