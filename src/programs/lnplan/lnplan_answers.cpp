/*
 * Maps the fields of a LNPLAN answer record to the members of Answers and back. The table gives
 * each name its byte offset, its item counts and its batch limits, and the two conversion
 * functions reach the record through those names. Numbers pass through one shared list,
 * each_answer, so that reading and writing cover the same fields, while texts are handled in each
 * direction separately. A new number answer therefore needs a table entry, a member and a line in
 * each_answer.
 */
#include "programs/lnplan/lnplan_answers.hpp"

namespace lnplan {

namespace ans = frame::ans;

// Built on the first call and shared by reference afterwards. The offsets must stay within the
// record: the last array ends exactly at its length, 8940 + 5 * 200 = 9940.
const frame::AnswerTable& lnplan_answers() {
    // The batch names first, in the order the setter tries them.
    static const frame::AnswerTable t{"LNPLAN", kAnswerRecordLength, {
        ans::integer("MINLEV", 640, ans::lim(1, "1"), ans::NLEV),
        ans::integer("MAXLEV", 644, ans::lim(1, "1"), ans::NLEV),
        ans::text("ANSNAME", 4, 64),
        ans::integer("IC1", 88, ans::lim(1, "1"), ans::NCOL),
        ans::integer("IC2", 92, ans::lim(1, "1"), ans::NCOL),
        ans::integer("IR1", 96, ans::lim(1, "1"), ans::NROW),
        ans::integer("IR2", 100, ans::lim(1, "1"), ans::NROW),
        ans::integer("CONTPEN", 648, ans::lim(0, "0"), ans::lim(99, "99")),
        ans::real("LDIST", 652, ans::lim(0, "0."), ans::NONE),
        // The answers of the screens only.
        ans::real("LSIZE", 72).no_batch(),
        ans::integer("IFRAME", 76).no_batch(),
        ans::integer("ICGRID", 80).no_batch(),
        ans::real("GRIDSP", 84).no_batch(),
        ans::integer("LABDEC", 104).no_batch(),
        ans::integer("FRPENS", 108).array(5).no_batch(),
        ans::text("DIGFILE", 128, 512).no_batch(),
        ans::integer("BYLEVEL", 656).no_batch(),
        ans::integer("LINEPEN", 660).array(kOffsets).no_batch(),
        ans::integer("ENABLE", 708).array(kOffsets).no_batch(),
        ans::real("OFFSET", 756).array(kOffsets).no_batch(),
        ans::real("ZTOL", 804).no_batch(),
        ans::real("ANNSIZE", 808).no_batch(),
        ans::integer("XYLIST", 812).no_batch(),
        ans::integer("SHOWOUTLINES", 816).array(kTriangleFiles).no_batch(),
        ans::integer("PLOTDIG", 836).no_batch(),
        ans::integer("ROCKCOLOR", 856).no_batch(),
        ans::integer("CLSPEN", 860).array(plot::kThresholds + 1, plot::kClassSets).no_batch(),
        ans::real("CUTS", 4900).array(plot::kThresholds, plot::kClassSets).no_batch(),
        ans::integer("NUMCUTS", 8900).array(plot::kClassSets).no_batch(),
        ans::text("TRIFILE", 8940, kTriangleNameLength).array(kTriangleFiles).no_batch(),
        // The record-length word and the stretch no answer uses.
        ans::integer("RES68", 68).no_batch(),
        ans::text("RES840", 840, 16).no_batch(),
    }};
    return t;
}

namespace {

// One list of the named number answers for both directions.
template <class Rec, class A, class F>
void each_answer(Rec& r, A& a, F&& f) {
    // The template arguments take up the const of the side that is only read: decoding passes a
    // const record and a writable Answers, encoding the reverse, so one body serves both.
    f(r, "LSIZE", a.LSIZE);
    f(r, "IFRAME", a.IFRAME);
    f(r, "ICGRID", a.ICGRID);
    f(r, "GRIDSP", a.GRIDSP);
    f(r, "IC1", a.IC1);
    f(r, "IC2", a.IC2);
    f(r, "IR1", a.IR1);
    f(r, "IR2", a.IR2);
    f(r, "LABDEC", a.LABDEC);
    // Item numbers count from 1 and array indexes from 0, so item 5 is FRPENS[4].
    for (int k = 1; k <= 5; ++k) f(r, "FRPENS", a.FRPENS[static_cast<std::size_t>(k - 1)], k);
    f(r, "MINLEV", a.MINLEV);
    f(r, "MAXLEV", a.MAXLEV);
    f(r, "CONTPEN", a.CONTPEN);
    f(r, "LDIST", a.LDIST);
    f(r, "BYLEVEL", a.BYLEVEL);
    for (int k = 1; k <= kOffsets; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        f(r, "LINEPEN", a.LINEPEN[i], k);
        f(r, "ENABLE", a.ENABLE[i], k);
        f(r, "OFFSET", a.OFFSET[i], k);
    }
    f(r, "ZTOL", a.ZTOL);
    f(r, "ANNSIZE", a.ANNSIZE);
    f(r, "XYLIST", a.XYLIST);
    for (int k = 1; k <= kTriangleFiles; ++k) f(r, "SHOWOUTLINES", a.SHOWOUTLINES[static_cast<std::size_t>(k - 1)], k);
    f(r, "PLOTDIG", a.PLOTDIG);
    f(r, "ROCKCOLOR", a.ROCKCOLOR);
    // The record takes the item first and the set second, but the arrays are indexed by set first:
    // CLSPEN item 2 of set 3 is pens[2][1].
    for (int set = 1; set <= plot::kClassSets; ++set) {
        const auto s = static_cast<std::size_t>(set - 1);
        for (int k = 1; k <= plot::kThresholds + 1; ++k)
            f(r, "CLSPEN", a.classes.pens[s][static_cast<std::size_t>(k - 1)], k, set);
        for (int k = 1; k <= plot::kThresholds; ++k)
            f(r, "CUTS", a.classes.thresholds[s][static_cast<std::size_t>(k - 1)], k, set);
        f(r, "NUMCUTS", a.NUMCUTS[s], set);
    }
}

}  // namespace

// RES68 and RES840 have no member in Answers, so their contents are not carried over into the
// result.
Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.DIGFILE = r.get_text("DIGFILE");
    for (int k = 1; k <= kTriangleFiles; ++k) a.TRIFILE[static_cast<std::size_t>(k - 1)] = r.get_text("TRIFILE", k);
    each_answer(r, a, frame::AnswerGet{});
    return a;
}

// Fills a record the caller supplies instead of making one. No value is set for RES68 and RES840,
// so they keep what the record held before.
void encode_answers(const Answers& a, frame::AnswerRecord& r) {
    r.set_text("ANSNAME", a.ANSNAME);
    r.set_text("DIGFILE", a.DIGFILE);
    for (int k = 1; k <= kTriangleFiles; ++k) r.set_text("TRIFILE", a.TRIFILE[static_cast<std::size_t>(k - 1)], k);
    each_answer(r, a, frame::AnswerPut{});
}

}  // namespace lnplan
