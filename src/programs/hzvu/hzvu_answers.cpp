/*
 * Maps the bytes of an HZVU.ANS record to the Answers structure and back. The table gives the
 * name, kind and offset of the fields, and each_answer pairs the names with the members, so
 * decode_answers and encode_answers share one list and differ only in the functor they pass.
 */
#include "programs/hzvu/hzvu_answers.hpp"

namespace hzvu {

namespace ans = frame::ans;

const frame::AnswerTable& hzvu_answers() {
    // Built on the first call and shared afterwards. Each offset is the previous one plus the
    // field's width: ANSNAME at 4 with 64 characters leads to 68. The last field ends at 208,
    // which is kAnswersRead, so the part read covers the whole table.
    static const frame::AnswerTable t{"HZVU", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RES68", 68).no_batch(),
        ans::integer("MODTYPE", 72).no_batch(),
        ans::integer("LEVEL", 76).no_batch(),
        ans::integer("IPROJ", 80).no_batch(),
        ans::real("AZIM", 84).no_batch(),
        ans::real("DIP", 88).no_batch(),
        ans::real("VEXAG", 92).no_batch(),
        ans::real("EYEDIST", 96).no_batch(),
        ans::real("PENINT", 100).no_batch(),
        ans::integer("IHIDE", 104).no_batch(),
        ans::text("RES108", 108, 64).no_batch(),
        ans::integer("IC1", 172).no_batch(),
        ans::integer("IC2", 176).no_batch(),
        ans::integer("IR1", 180).no_batch(),
        ans::integer("IR2", 184).no_batch(),
        ans::integer("SRFLABEL", 188).no_batch(),
        ans::integer("MDLLABEL", 192).no_batch(),
        ans::integer("RES196", 196).no_batch(),
        ans::real("RES200", 200).no_batch(),
        ans::real("RES204", 204).no_batch(),
    }};
    return t;
}

namespace {

// One list of the named answers for both directions.
template <class Rec, class A, class F>
void each_answer(Rec& r, A& a, F&& f) {
    // The names must match the table. The RES fields have no member and are left out.
    f(r, "MODTYPE", a.MODTYPE);
    f(r, "LEVEL", a.LEVEL);
    f(r, "IPROJ", a.IPROJ);
    f(r, "AZIM", a.AZIM);
    f(r, "DIP", a.DIP);
    f(r, "VEXAG", a.VEXAG);
    f(r, "EYEDIST", a.EYEDIST);
    f(r, "PENINT", a.PENINT);
    f(r, "IHIDE", a.IHIDE);
    f(r, "IC1", a.IC1);
    f(r, "IC2", a.IC2);
    f(r, "IR1", a.IR1);
    f(r, "IR2", a.IR2);
    f(r, "SRFLABEL", a.SRFLABEL);
    f(r, "MDLLABEL", a.MDLLABEL);
}

}  // namespace

Answers decode_answers(const frame::AnswerRecord& rec) {
    Answers a;
    // Text has its own accessor, so the title stays outside the shared list.
    a.ANSNAME = rec.get_text("ANSNAME");
    each_answer(rec, a, frame::AnswerGet{});
    return a;
}

void encode_answers(const Answers& a, frame::AnswerRecord& rec) {
    rec.set_text("ANSNAME", a.ANSNAME);
    each_answer(rec, a, frame::AnswerPut{});
}

}  // namespace hzvu
