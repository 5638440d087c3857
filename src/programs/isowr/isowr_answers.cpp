/*
 * Describes the contour export's answer record as named fields with limits, and copies a loaded
 * record into Answers. decode_answers finds its values by the names in the table, so the two have
 * to change together.
 */
#include "programs/isowr/isowr_answers.hpp"

namespace isowr {

namespace ans = frame::ans;
using ans::lim;

// Offsets follow on without gaps: CONELEV takes 100 x 4 bytes from 108 to 508, and DIGFILE's 320
// bytes end at 828, the record length.
const frame::AnswerTable& isowr_answers() {
    static constexpr frame::AnswerBound kZero = lim(0, "0."), kOne = lim(1, "1");
    static const frame::AnswerTable t{"ISOWR", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64),
        ans::integer("ISPARE", 68).no_batch(),
        ans::integer("ILABEL", 72).no_batch(),
        ans::real("CONTINT", 76, kZero, ans::NONE),
        ans::integer("IC1", 80, kOne, ans::NCOL),
        ans::integer("IC2", 84, kOne, ans::NCOL),
        ans::integer("IR1", 88, kOne, ans::NROW),
        ans::integer("IR2", 92, kOne, ans::NROW),
        ans::integer("ILEV", 96, kOne, ans::NLEV),
        ans::real("ZOFF", 100, kZero, ans::NONE),
        ans::integer("NCONT", 104, kOne, lim(100, "100")),
        ans::real("CONELEV", 108, kZero, ans::NONE).array(kMaxListed).batch(5),
        ans::text("DIGFILE", 508, 320),
    }};
    return t;
}

// ISPARE and ILABEL are not passed on. CONELEV is copied in full, whatever NCONT says.
Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.CONTINT = r.get_real("CONTINT");
    a.IC1 = r.get_int("IC1");
    a.IC2 = r.get_int("IC2");
    a.IR1 = r.get_int("IR1");
    a.IR2 = r.get_int("IR2");
    a.ILEV = r.get_int("ILEV");
    a.ZOFF = r.get_real("ZOFF");
    a.NCONT = r.get_int("NCONT");
    for (int k = 1; k <= kMaxListed; ++k) a.CONELEV[static_cast<std::size_t>(k - 1)] = r.get_real("CONELEV", k);
    a.DIGFILE = r.get_text("DIGFILE");
    return a;
}

}  // namespace isowr
