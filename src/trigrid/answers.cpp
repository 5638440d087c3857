/*
 * Describes DELGRD's answer record once as a table and turns a record into an Answers struct by
 * looking fields up by name.
 */
#include "trigrid/answers.hpp"

namespace trigrid {

namespace ans = frame::ans;
using ans::lim;

const frame::AnswerTable& delgrd_answers() {
    // Built on the first call and kept, so the reference stays valid. Offsets must leave no
    // overlap: the last field, at 612, takes 4 bytes and ends exactly at the 616-byte record
    // length.
    static const frame::AnswerTable t{"DELGRD", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64),
        ans::integer("IC1", 72, lim(1, "1"), ans::NCOL),
        ans::integer("IC2", 76, lim(1, "1"), ans::NCOL),
        ans::integer("IR1", 80, lim(1, "1"), ans::NROW),
        ans::integer("IR2", 84, lim(1, "1"), ans::NROW),
        ans::text("OUTFILE", 88, 512),
        ans::integer("WRITEFILE", 600, lim(0, "0"), lim(1, "1")),
        ans::integer("MODTYPE", 604, lim(1, "1"), lim(5, "5")),
        ans::integer("MODLABEL", 608, lim(1, "1"), lim(99, "99")),
        ans::integer("LABOUT", 612, lim(1, "1"), lim(99, "99")),

        ans::integer("RES68", 68).no_batch(),
    }};
    return t;
}

// RES68 is not copied, so it cannot be restored from an Answers.
Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.IC1 = r.get_int("IC1");
    a.IC2 = r.get_int("IC2");
    a.IR1 = r.get_int("IR1");
    a.IR2 = r.get_int("IR2");
    a.OUTFILE = r.get_text("OUTFILE");
    a.WRITEFILE = r.get_int("WRITEFILE");
    a.MODTYPE = r.get_int("MODTYPE");
    a.MODLABEL = r.get_int("MODLABEL");
    a.LABOUT = r.get_int("LABOUT");
    return a;
}

}  // namespace trigrid
