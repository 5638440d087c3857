/*
 * Describes the PRVCOD answer record by field name and byte offset, and copies a record into the
 * plain Answers struct that the run works on. The table and decode_answers are tied by the field
 * names alone, so a name changed in one must be changed in the other.
 */
#include "programs/prvcod/prvcod_answers.hpp"

namespace prvcod {

namespace ans = frame::ans;

const frame::AnswerTable& prvcod_answers() {
    // Offsets count from 0 and the fields adjoin: JCODE starts at 240 and holds 20 integers of 4
    // bytes, so LABEL follows at 320. RINT and REXT alternate, hence the stride of 8: RINT lies at
    // 428, 436 and 444, REXT at 432, 440 and 448.
    static const frame::AnswerTable t{"PRVCOD", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RECLEN", 68).no_batch(),
        ans::real("RANGE", 72).no_batch(),
        ans::integer("ISO", 76).no_batch(),
        ans::real("AX", 80).array(15).no_batch(),
        ans::real("ANGLES", 140).array(3).no_batch(),
        ans::integer("NCODE", 152).no_batch(),
        ans::integer("ICODE", 156).array(kMaxCodes).no_batch(),
        ans::integer("MCODE", 236).no_batch(),
        ans::integer("JCODE", 240).array(kMaxCodes).no_batch(),
        ans::integer("LABEL", 320).no_batch(),
        ans::integer("ISEARCH", 324).no_batch(),
        ans::integer("MAXPTS", 328).no_batch(),
        ans::integer("IC1", 332).no_batch(),
        ans::integer("IC2", 336).no_batch(),
        ans::integer("IR1", 340).no_batch(),
        ans::integer("IR2", 344).no_batch(),
        ans::integer("IL1", 348).no_batch(),
        ans::integer("IL2", 352).no_batch(),
        ans::text("TITLE", 356, 64).no_batch(),
        ans::real("RES420", 420).no_batch(),
        ans::real("RES424", 424).no_batch(),
        ans::real("RINT", 428).array(3).stride(8).no_batch(),
        ans::real("REXT", 432).array(3).stride(8).no_batch(),
        ans::integer("LABOUT", 452).no_batch(),
        ans::integer("MODTYPE", 456).no_batch(),
    }};
    return t;
}

// Values are copied as they stand, with no range checks; PrvcodRun::start checks those that later
// serve as counts or indexes. RECLEN, RES420 and RES424 are not carried over.
Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.RANGE = r.get_real("RANGE");
    a.ISO = r.get_int("ISO");
    // Record elements count from 1 and the arrays from 0. Only the first 3 of the 15 AX values are
    // taken.
    for (int k = 1; k <= 3; ++k) {
        const auto K = static_cast<std::size_t>(k - 1);
        a.AX[K] = r.get_real("AX", k);
        a.ANGLES[K] = r.get_real("ANGLES", k);
        a.limits.RINT[K] = r.get_real("RINT", k);
        a.limits.REXT[K] = r.get_real("REXT", k);
    }
    a.NCODE = r.get_int("NCODE");
    a.MCODE = r.get_int("MCODE");
    // All 20 places are copied whatever NCODE and MCODE say; the counts decide later how many are
    // used.
    for (int k = 1; k <= kMaxCodes; ++k) {
        a.ICODE[static_cast<std::size_t>(k - 1)] = r.get_int("ICODE", k);
        a.JCODE[static_cast<std::size_t>(k - 1)] = r.get_int("JCODE", k);
    }
    a.LABEL = r.get_int("LABEL");
    a.ISEARCH = r.get_int("ISEARCH");
    a.MAXPTS = r.get_int("MAXPTS");
    a.IC1 = r.get_int("IC1"), a.IC2 = r.get_int("IC2");
    a.IR1 = r.get_int("IR1"), a.IR2 = r.get_int("IR2");
    a.IL1 = r.get_int("IL1"), a.IL2 = r.get_int("IL2");
    a.TITLE = r.get_text("TITLE");
    a.LABOUT = r.get_int("LABOUT");
    a.MODTYPE = r.get_int("MODTYPE");
    return a;
}

}  // namespace prvcod
