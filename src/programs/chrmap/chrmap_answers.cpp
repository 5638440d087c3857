/*
 * Describes the answer record once, as a table of named fields at byte offsets, and converts
 * between such a record and the plain Answers struct. Both directions walk the same list in
 * each_answer with a functor that reads or stores, so a number added there is carried both ways.
 * The two texts are handled outside that list.
 */
#include "programs/chrmap/chrmap_answers.hpp"

namespace chrmap {

namespace ans = frame::ans;

const frame::AnswerTable& chrmap_answers() {
    // The fields lie end to end: the text at 4 takes 64 bytes and ends where 68 begins, and LABEL
    // at 180 fills the record to 184. Names must match those used in the conversions below.
    static const frame::AnswerTable t{"CHRMAP", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RES68", 68).no_batch(),
        ans::integer("IRANGE", 72).no_batch(),
        ans::real("RLOW", 76).no_batch(),
        ans::real("RHIGH", 80).no_batch(),
        ans::integer("NCLASS", 84).no_batch(),
        ans::integer("LEV1", 88).no_batch(),
        ans::integer("LEV2", 92).no_batch(),
        ans::integer("ICOL1", 96).no_batch(),
        ans::integer("ICOL2", 100).no_batch(),
        ans::integer("IROW1", 104).no_batch(),
        ans::integer("IROW2", 108).no_batch(),
        ans::text("RPTTITLE", 112, 64).no_batch(),
        ans::integer("KIND", 176).no_batch(),
        ans::integer("LABEL", 180).no_batch(),
    }};
    return t;
}

namespace {

// One list of the named answers for both directions.
template <class Rec, class A, class F>
void each_answer(Rec& r, A& a, F&& f) {
    // Rec and A are deduced, so reading pairs a const record with writable Answers, and writing
    // the reverse.
    f(r, "IRANGE", a.IRANGE);
    f(r, "RLOW", a.RLOW);
    f(r, "RHIGH", a.RHIGH);
    f(r, "NCLASS", a.NCLASS);
    f(r, "LEV1", a.LEV1);
    f(r, "LEV2", a.LEV2);
    f(r, "ICOL1", a.ICOL1);
    f(r, "ICOL2", a.ICOL2);
    f(r, "IROW1", a.IROW1);
    f(r, "IROW2", a.IROW2);
    f(r, "KIND", a.KIND);
    f(r, "LABEL", a.LABEL);
}

}  // namespace

Answers decode_answers(const frame::AnswerRecord& rec) {
    Answers a;
    a.ANSNAME = rec.get_text("ANSNAME");
    a.RPTTITLE = rec.get_text("RPTTITLE");
    each_answer(rec, a, frame::AnswerGet{});
    return a;
}

void encode_answers(const Answers& a, frame::AnswerRecord& rec) {
    // RES68 has no member in Answers, so neither conversion touches it.
    rec.set_text("ANSNAME", a.ANSNAME);
    rec.set_text("RPTTITLE", a.RPTTITLE);
    each_answer(rec, a, frame::AnswerPut{});
}

}  // namespace chrmap
