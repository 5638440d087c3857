/*
 * Lays out the DRAPEVU answer record by name and byte position and copies it to and from Answers.
 * The numbers go through one shared list, each_answer, in both directions; the two texts are
 * copied separately.
 */
#include "programs/drapevu/drapevu_answers.hpp"

namespace drapevu {

namespace ans = frame::ans;

// Built on the first call and shared afterwards. The last field starts at 124 and takes 512 bytes,
// which ends exactly at the record length of 636.
const frame::AnswerTable& drapevu_answers() {
    static const frame::AnswerTable t{"DRAPEVU", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RES68", 68).no_batch(),
        ans::integer("RES72", 72).no_batch(),
        ans::integer("LEVEL", 76).no_batch(),
        ans::integer("IPROJ", 80).no_batch(),
        ans::real("AZIM", 84).no_batch(),
        ans::real("DIP", 88).no_batch(),
        ans::real("VEXAG", 92).no_batch(),
        ans::real("EYEDIST", 96).no_batch(),
        ans::real("RES100", 100).no_batch(),
        ans::integer("RES104", 104).no_batch(),
        ans::integer("IC1", 108).no_batch(),
        ans::integer("IC2", 112).no_batch(),
        ans::integer("IR1", 116).no_batch(),
        ans::integer("IR2", 120).no_batch(),
        ans::text("DIGFILE", 124, 512).no_batch(),
    }};
    return t;
}

namespace {

// One list of the named answers for both directions.
template <class Rec, class A, class F>
void each_answer(Rec& r, A& a, F&& f) {
    // Each name must match one in the table. The RES fields are not listed, so decoding ignores
    // them and encoding does not set them.
    f(r, "LEVEL", a.LEVEL);
    f(r, "IPROJ", a.IPROJ);
    f(r, "AZIM", a.AZIM);
    f(r, "DIP", a.DIP);
    f(r, "VEXAG", a.VEXAG);
    f(r, "EYEDIST", a.EYEDIST);
    f(r, "IC1", a.IC1);
    f(r, "IC2", a.IC2);
    f(r, "IR1", a.IR1);
    f(r, "IR2", a.IR2);
}

}  // namespace

Answers decode_answers(const frame::AnswerRecord& rec) {
    Answers a;
    a.ANSNAME = rec.get_text("ANSNAME");
    a.DIGFILE = rec.get_text("DIGFILE");
    each_answer(rec, a, frame::AnswerGet{});
    return a;
}

void encode_answers(const Answers& a, frame::AnswerRecord& rec) {
    rec.set_text("ANSNAME", a.ANSNAME);
    rec.set_text("DIGFILE", a.DIGFILE);
    each_answer(rec, a, frame::AnswerPut{});
}

}  // namespace drapevu
