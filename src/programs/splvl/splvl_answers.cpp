/*
 * Ties the answer record's byte layout to the Answers struct. Both conversions look fields up by
 * name in the table, so a renamed field must change in all three functions.
 */
#include "programs/splvl/splvl_answers.hpp"

namespace splvl {

namespace ans = frame::ans;

const frame::AnswerTable& splvl_answers() {
    // The last field ends the record exactly: DUMPLAB at 588 plus 4 bytes gives 592.
    static const frame::AnswerTable t{"SPLVL", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RECLEN", 68).no_batch(),
        ans::text("POLYFILE", 72, 512).no_batch(),
        ans::integer("STARTLAB", 584).no_batch(),
        ans::integer("DUMPLAB", 588).no_batch(),
    }};
    return t;
}

Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.POLYFILE = r.get_text("POLYFILE");
    a.STARTLAB = r.get_int("STARTLAB");
    a.DUMPLAB = r.get_int("DUMPLAB");
    return a;
}

// RECLEN is not set here, so the caller's record keeps its own length word.
void encode_answers(const Answers& a, frame::AnswerRecord& r) {
    r.set_text("ANSNAME", a.ANSNAME);
    r.set_text("POLYFILE", a.POLYFILE);
    r.set_int("STARTLAB", a.STARTLAB);
    r.set_int("DUMPLAB", a.DUMPLAB);
}

}  // namespace splvl
