/*
 * Lays out the EDGPT answer record and copies its fields to and from Answers by name. RECLEN is in
 * the table, but neither direction copies it.
 */
#include "programs/edgpt/edgpt_answers.hpp"

namespace edgpt {

namespace ans = frame::ans;

// The fields adjoin: LINEFILE runs from 72 to 584, XYZFILE to 1096, and the two integers end at
// the record length of 1104.
const frame::AnswerTable& edgpt_answers() {
    static const frame::AnswerTable t{"EDGPT", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RECLEN", 68).no_batch(),
        ans::text("LINEFILE", 72, 512).no_batch(),
        ans::text("XYZFILE", 584, 512).no_batch(),
        ans::integer("CODEMIN", 1096).no_batch(),
        ans::integer("CODEMAX", 1100).no_batch(),
    }};
    return t;
}

Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.LINEFILE = r.get_text("LINEFILE");
    a.XYZFILE = r.get_text("XYZFILE");
    a.CODEMIN = r.get_int("CODEMIN");
    a.CODEMAX = r.get_int("CODEMAX");
    return a;
}

void encode_answers(const Answers& a, frame::AnswerRecord& r) {
    r.set_text("ANSNAME", a.ANSNAME);
    r.set_text("LINEFILE", a.LINEFILE);
    r.set_text("XYZFILE", a.XYZFILE);
    r.set_int("CODEMIN", a.CODEMIN);
    r.set_int("CODEMAX", a.CODEMAX);
}

}  // namespace edgpt
