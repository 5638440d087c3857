/*
 * Defines the layout of SHLCUT's answer record and copies a record into a plain Answers structure.
 * The table gives each field a name, a type and a byte position; decode_answers then fetches the
 * values by those same names. The two lists have to be changed together, since the names are
 * strings that the compiler cannot check against each other.
 */
#include "programs/shlcut/shlcut_answers.hpp"

namespace shlcut {

namespace ans = frame::ans;

// Built on the first call and kept for the rest of the run, so the returned reference stays valid
// and later calls cost nothing.
const frame::AnswerTable& shlcut_answers() {
    // The fields lie end to end from byte 4: each position is the previous one plus that field's
    // size, 4 for integers and reals, 8 for real8. PT2N at 96 is thus followed by TOL at 104.
    // CONTFILE has the 512 bytes from 204 up to ICOL1 at 716, so a longer kContourFileLength would
    // run into the fields behind it.
    static const frame::AnswerTable t{"SHLCUT", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RES68", 68).no_batch(),
        ans::real8("PT1E", 72).no_batch(),
        ans::real8("PT1N", 80).no_batch(),
        ans::real8("PT2E", 88).no_batch(),
        ans::real8("PT2N", 96).no_batch(),
        ans::real("TOL", 104).no_batch(),
        ans::real("CHRSIZ", 108).no_batch(),
        ans::integer("IPLNGRD", 112).no_batch(),
        ans::real("PLNGRD", 116).no_batch(),
        ans::integer("IELEV", 120).no_batch(),
        ans::real("ELEVINT", 124).no_batch(),
        ans::integer("IPLAN", 128).no_batch(),
        ans::integer("ITOPOLN", 132).no_batch(),
        ans::real("ZBOT", 136).no_batch(),
        ans::real("ZTOP", 140).no_batch(),
        ans::real("VEXAG", 144).no_batch(),
        ans::integer("PENTOPO", 148).no_batch(),
        ans::integer("PENELEV", 152).no_batch(),
        ans::integer("PENCOORD", 156).no_batch(),
        ans::integer("PENTITLE", 160).no_batch(),
        ans::integer("PENPLAN", 164).no_batch(),
        ans::integer("PENSECL", 168).no_batch(),
        ans::integer("PENGRID", 172).no_batch(),
        ans::integer("PENFRAME", 176).no_batch(),
        ans::integer("PENPIT", 180).no_batch(),
        ans::real("FACEANG", 184).no_batch(),
        ans::real("BENCHHT", 188).no_batch(),
        ans::integer("IDUMP", 192).no_batch(),
        ans::integer("ITOES", 196).no_batch(),
        ans::integer("IMRGSURF", 200).no_batch(),
        ans::text("CONTFILE", 204, kContourFileLength).no_batch(),
        ans::integer("ICOL1", 716).no_batch(),
        ans::integer("ICOL2", 720).no_batch(),
        ans::integer("IROW1", 724).no_batch(),
        ans::integer("IROW2", 728).no_batch(),
        ans::integer("ILEV1", 732).no_batch(),
        ans::integer("ILEV2", 736).no_batch(),
        ans::integer("ISECMODE", 740).no_batch(),
        ans::integer("IROWCOL", 744).no_batch(),
        ans::integer("ISTEP", 748).no_batch(),
        ans::integer("INCSET", 752).no_batch(),
        ans::text("SECNAME", 756, 64).no_batch(),
        ans::text("RES820", 820, 1000).no_batch(),
    }};
    return t;
}

// Values are copied as the record gives them, with no range check or default applied here, so
// callers have to judge them. RES68 and RES820 are the two table fields not carried over.
Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    // The end points are real8 in the table and need the matching getter; the other real fields
    // are 4-byte and use get_real.
    a.PT1E = r.get_real8("PT1E"), a.PT1N = r.get_real8("PT1N");
    a.PT2E = r.get_real8("PT2E"), a.PT2N = r.get_real8("PT2N");
    a.TOL = r.get_real("TOL"), a.CHRSIZ = r.get_real("CHRSIZ");
    a.IPLNGRD = r.get_int("IPLNGRD"), a.PLNGRD = r.get_real("PLNGRD");
    a.IELEV = r.get_int("IELEV"), a.ELEVINT = r.get_real("ELEVINT");
    a.IPLAN = r.get_int("IPLAN"), a.ITOPOLN = r.get_int("ITOPOLN");
    a.ZBOT = r.get_real("ZBOT"), a.ZTOP = r.get_real("ZTOP"), a.VEXAG = r.get_real("VEXAG");
    a.PENTOPO = r.get_int("PENTOPO"), a.PENELEV = r.get_int("PENELEV"), a.PENCOORD = r.get_int("PENCOORD");
    a.PENTITLE = r.get_int("PENTITLE"), a.PENPLAN = r.get_int("PENPLAN"), a.PENSECL = r.get_int("PENSECL");
    a.PENGRID = r.get_int("PENGRID"), a.PENFRAME = r.get_int("PENFRAME"), a.PENPIT = r.get_int("PENPIT");
    a.FACEANG = r.get_real("FACEANG"), a.BENCHHT = r.get_real("BENCHHT");
    // These values steer PitOutline: a negative IMRGSURF draws the outline alone, and ITOES counts
    // as toes only when exactly 1.
    a.IDUMP = r.get_int("IDUMP"), a.ITOES = r.get_int("ITOES"), a.IMRGSURF = r.get_int("IMRGSURF");
    a.CONTFILE = r.get_text("CONTFILE");
    a.ICOL1 = r.get_int("ICOL1"), a.ICOL2 = r.get_int("ICOL2");
    a.IROW1 = r.get_int("IROW1"), a.IROW2 = r.get_int("IROW2");
    a.ILEV1 = r.get_int("ILEV1"), a.ILEV2 = r.get_int("ILEV2");
    a.ISECMODE = r.get_int("ISECMODE"), a.IROWCOL = r.get_int("IROWCOL");
    a.ISTEP = r.get_int("ISTEP"), a.INCSET = r.get_int("INCSET");
    a.SECNAME = r.get_text("SECNAME");
    return a;
}

}  // namespace shlcut
