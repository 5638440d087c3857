/*
 * Describes the byte layout of the TALYCD answer record and copies the fields the program uses
 * into an Answers value. The table is built on the first call and shared afterwards.
 * decode_answers looks fields up by name, so a name changed in the table must change there too.
 */
#include "programs/talycd/talycd_answers.hpp"

namespace talycd {

namespace ans = frame::ans;

// The offsets follow on without gaps from byte 4: POLYNAM at 116 plus 512 gives ALTNAM at 628, and
// RESINTS at 2172 plus 98 x 4 gives RESREALS at 2564. Its 100 values end at 2964, the record
// length.
const frame::AnswerTable& talycd_answers() {
    static const frame::AnswerTable t{"TALYCD", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RES68", 68).no_batch(),
        ans::integer("ISOURCE", 72).no_batch(),
        ans::integer("ICOL1", 76).no_batch(),
        ans::integer("ICOL2", 80).no_batch(),
        ans::integer("IROW1", 84).no_batch(),
        ans::integer("IROW2", 88).no_batch(),
        ans::integer("ILEV1", 92).no_batch(),
        ans::integer("ILEV2", 96).no_batch(),
        ans::integer("IHOLE1", 100).no_batch(),
        ans::integer("IHOLE2", 104).no_batch(),
        ans::integer("IPOLY", 108).no_batch(),
        ans::integer("IALTFILE", 112).no_batch(),
        ans::text("POLYNAM", 116, 512).no_batch(),
        ans::text("ALTNAM", 628, 512).no_batch(),
        ans::text("LISTNAM", 1140, 512).no_batch(),
        ans::text("SPARENAM", 1652, 512).no_batch(),
        ans::integer("ILIST", 2164).no_batch(),
        ans::integer("IALTLAB", 2168).no_batch(),
        ans::integer("RESINTS", 2172).array(98).no_batch(),
        ans::real("RESREALS", 2564).array(100).no_batch(),
    }};
    return t;
}

// The spare fields are not copied. Values are taken as stored; their ranges are checked later, in
// TalycdRun::read_answers.
Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.ISOURCE = r.get_int("ISOURCE");
    a.ICOL1 = r.get_int("ICOL1");
    a.ICOL2 = r.get_int("ICOL2");
    a.IROW1 = r.get_int("IROW1");
    a.IROW2 = r.get_int("IROW2");
    a.ILEV1 = r.get_int("ILEV1");
    a.ILEV2 = r.get_int("ILEV2");
    a.IHOLE1 = r.get_int("IHOLE1");
    a.IHOLE2 = r.get_int("IHOLE2");
    a.IPOLY = r.get_int("IPOLY");
    a.IALTFILE = r.get_int("IALTFILE");
    a.POLYNAM = r.get_text("POLYNAM");
    a.ALTNAM = r.get_text("ALTNAM");
    a.LISTNAM = r.get_text("LISTNAM");
    a.ILIST = r.get_int("ILIST");
    a.IALTLAB = r.get_int("IALTLAB");
    return a;
}

}  // namespace talycd
