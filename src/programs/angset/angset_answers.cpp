/*
 * Lays out the ANGSET.ANS record by byte offset and turns one such record into an Answers struct.
 * Small fields go through the named getters, while the large catch bench table is copied as a
 * single block, using the offset and element count held in the same table.
 */
#include "programs/angset/angset_answers.hpp"

#include <cstring>

namespace angset {

namespace ans = frame::ans;

const frame::AnswerTable& angset_answers() {
    // Fields follow one another without gaps, so resizing one moves every later offset: MYAZM at
    // 992 holds 40 reals of 4 bytes and ends at 1152, where MYSLOPE starts.
    static const frame::AnswerTable t{"ANGSET", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RES68", 68).no_batch(),
        ans::integer("NTEMPL", 72).no_batch(),
        ans::integer("ICATCH", 76).no_batch(),
        ans::text("TSMPDIRECTORY", 80, 512).no_batch(),
        ans::integer("IAZMODE", 592).no_batch(),
        ans::integer("NAZM", 596).no_batch(),
        ans::integer("RES600", 600).array(98).no_batch(),
        ans::real("MYAZM", 992).array(kMaxAzimuths).no_batch(),
        ans::real("MYSLOPE", 1152).array(kMaxAzimuths).no_batch(),
        ans::real("RES1312", 1312).array(20).no_batch(),
        ans::text("RES1392", 1392, 5120).no_batch(),
        ans::integer("RES6512", 6512).array(kMaxEntries + 1).no_batch(),
        ans::real("FACEANGLE", 8516).array(kMaxEntries + 1).first_index(0).no_batch(),
        // CATCH(level, k): subscripts level 1..2048 and k + 1 for k = 0..500.
        ans::real("CATCH", 10520).array(kMaxLevels, kMaxEntries + 1).no_batch(),
        ans::integer("RES4114712", 4114712).array(kMaxEntries + 1).no_batch(),
    }};
    return t;
}

Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.NTEMPL = r.get_int("NTEMPL");
    a.ICATCH = r.get_int("ICATCH");
    a.TSMPDIRECTORY = r.get_text("TSMPDIRECTORY");
    a.IAZMODE = r.get_int("IAZMODE");
    a.NAZM = r.get_int("NAZM");
    // The getters count from 1 here and the arrays from 0; FACEANGLE below counts from 0 on both
    // sides.
    for (int k = 1; k <= kMaxAzimuths; ++k) {
        a.MYAZM[static_cast<std::size_t>(k - 1)] = r.get_real("MYAZM", k);
        a.MYSLOPE[static_cast<std::size_t>(k - 1)] = r.get_real("MYSLOPE", k);
    }
    for (int k = 0; k <= kMaxEntries; ++k) a.FACEANGLE[static_cast<std::size_t>(k)] = r.get_real("FACEANGLE", k);
    // The table is read as one block: 1,026,048 little-endian reals.
    const frame::AnswerField& f = *angset_answers().field("CATCH");
    // The stored order, level fastest, is kept, so catch_width(3, 2) finds element 2 + 2048 x 2 =
    // 4098.
    a.CATCH.resize(static_cast<std::size_t>(f.elements()));
    std::memcpy(a.CATCH.data(), r.bytes().data() + f.offset, a.CATCH.size() * sizeof(float));
    return a;
}

}  // namespace angset
