/*
 * Ties the byte layout of an STGMAP.ANS record to named fields and copies such a record into a
 * plain struct. The table gives each field its type, byte offset and element count; the decoder
 * then fetches values by the same names, so a name changed in one must be changed in the other.
 * RES68 has a place in the table but is not decoded.
 */
#include "programs/stgmap/stgmap_answers.hpp"

namespace stgmap {

namespace ans = frame::ans;

const frame::AnswerTable& stgmap_answers() {
    // Fields must not overlap or pass the record length: PHS takes 20 integers of 4 bytes, from
    // 132 to 212, and GCODES 100 reals, from 316 to 716.
    static const frame::AnswerTable t{"STGMAP", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RES68", 68).no_batch(),
        ans::integer("ICOL1", 72).no_batch(),
        ans::integer("ICOL2", 76).no_batch(),
        ans::integer("IROW1", 80).no_batch(),
        ans::integer("IROW2", 84).no_batch(),
        ans::integer("ILEV1", 88).no_batch(),
        ans::integer("ILEV2", 92).no_batch(),
        ans::integer("ICHOICE", 96).no_batch(),
        ans::integer("MODTYP", 100).no_batch(),
        ans::integer("LABGRD", 104).no_batch(),
        ans::real("ORECUT", 108).no_batch(),
        ans::integer("IDIR", 112).no_batch(),
        ans::integer("LEVSTEP", 116).no_batch(),
        ans::integer("COLSTEP", 120).no_batch(),
        ans::integer("ROWSTEP", 124).no_batch(),
        ans::integer("NPHASE", 128).no_batch(),
        ans::integer("PHS", 132).array(kMaxPits).no_batch(),
        ans::integer("NCODES", 212).no_batch(),
        ans::text("PCODES", 216, 1).array(kMaxCodes).no_batch(),
        ans::real("GCODES", 316).array(kMaxCodes).no_batch(),
    }};
    return t;
}

Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.ICOL1 = r.get_int("ICOL1");
    a.ICOL2 = r.get_int("ICOL2");
    a.IROW1 = r.get_int("IROW1");
    a.IROW2 = r.get_int("IROW2");
    a.ILEV1 = r.get_int("ILEV1");
    a.ILEV2 = r.get_int("ILEV2");
    a.ICHOICE = r.get_int("ICHOICE");
    a.MODTYP = r.get_int("MODTYP");
    a.LABGRD = r.get_int("LABGRD");
    a.ORECUT = r.get_real("ORECUT");
    a.IDIR = r.get_int("IDIR");
    a.LEVSTEP = r.get_int("LEVSTEP");
    a.COLSTEP = r.get_int("COLSTEP");
    a.ROWSTEP = r.get_int("ROWSTEP");
    a.NPHASE = r.get_int("NPHASE");
    for (int i = 0; i < kMaxPits; ++i) a.PHS[static_cast<std::size_t>(i)] = r.get_int("PHS", i + 1);
    a.NCODES = r.get_int("NCODES");
    // Elements are fetched by numbers from 1 but stored from index 0; an empty code text becomes a
    // blank.
    for (int j = 0; j < kMaxCodes; ++j) {
        const std::string c = r.get_text("PCODES", j + 1);
        a.PCODES[static_cast<std::size_t>(j)] = c.empty() ? ' ' : c[0];
        a.GCODES[static_cast<std::size_t>(j)] = r.get_real("GCODES", j + 1);
    }
    return a;
}

}  // namespace stgmap
