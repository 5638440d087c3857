/*
 * Describes the answer record once as a table of names and byte offsets, and moves its values
 * between that record and an Answers struct. Decoding and encoding both run through each_answer,
 * which pairs an answer's name with its struct member, so the two directions cannot drift apart.
 * The run title is the exception: it is text, and the two callers handle it themselves.
 */
#include "programs/uncovr/uncovr_answers.hpp"

namespace uncovr {

namespace ans = frame::ans;

// The table is built on the first call and shared afterwards. Offsets count from zero and the
// fields meet end to end: the ten 4-byte values of COGLOW at 220 end at 260, where COGUP starts,
// and NUMCUTS at 8888 ends at 8928, the record length. Changing one array size therefore moves
// what follows it.
const frame::AnswerTable& uncovr_answers() {
    // The batch names first, in the order the setter tries them.
    static const frame::AnswerTable t{"UNCOVR", kAnswerRecordLength, {
        ans::integer("ISTART", 212, ans::lim(1, "1"), ans::lim(99, "99")),
        ans::integer("ISTOP", 216, ans::lim(1, "1"), ans::lim(99, "99")),
        ans::text("ANSNAME", 4, 64),
        ans::integer("IC1", 368, ans::lim(1, "1"), ans::NCOL),
        ans::integer("IC2", 372, ans::lim(1, "1"), ans::NCOL),
        ans::integer("IR1", 376, ans::lim(1, "1"), ans::NROW),
        ans::integer("IR2", 380, ans::lim(1, "1"), ans::NROW),
        // The answers of the screens only.
        ans::integer("NITEMS", 72).no_batch(),
        ans::integer("IPLOTVAR", 76).array(kMaxItems).no_batch(),
        ans::integer("ICLAB", 116).array(kMaxItems).no_batch(),
        ans::integer("IBTOP", 156).array(kMaxItems).no_batch(),
        ans::real("LABHT", 196).no_batch(),
        ans::integer("IFRAME", 200).no_batch(),
        ans::integer("ICGRID", 204).no_batch(),
        ans::real("GRIDSP", 208).no_batch(),
        ans::real("COGLOW", 220).array(kMaxItems).no_batch(),
        ans::real("COGUP", 260).array(kMaxItems).no_batch(),
        ans::real("LABANG", 300).no_batch(),
        ans::integer("FRPENS", 384).array(5).no_batch(),
        ans::integer("LABPEN", 404).array(kMaxItems).no_batch(),
        ans::integer("COLORS", 444).array(100).no_batch(),
        ans::integer("CLSPEN", 844).array(plot::kThresholds + 1, plot::kClassSets).no_batch(),
        ans::real("CUTS", 4884).array(plot::kThresholds, plot::kClassSets).no_batch(),
        ans::integer("NUMCUTS", 8888).array(kMaxItems).no_batch(),
        // The record-length word and the stretches no answer uses.
        ans::integer("RES68", 68).no_batch(),
        ans::text("RES304", 304, 64).no_batch(),
        ans::integer("RES8884", 8884).no_batch(),
    }};
    return t;
}

namespace {

// One list of the named answers for both directions.
template <class Rec, class A, class F>
void each_answer(Rec& r, A& a, F&& f) {
    // The functor gets the record, the name, the member and then any subscripts, which count from
    // 1 in the record and from 0 in the struct.
    f(r, "NITEMS", a.NITEMS);
    for (int k = 1; k <= kMaxItems; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        f(r, "IPLOTVAR", a.IPLOTVAR[i], k);
        f(r, "ICLAB", a.ICLAB[i], k);
        f(r, "IBTOP", a.IBTOP[i], k);
        f(r, "COGLOW", a.COGLOW[i], k);
        f(r, "COGUP", a.COGUP[i], k);
        f(r, "LABPEN", a.LABPEN[i], k);
        f(r, "NUMCUTS", a.NUMCUTS[i], k);
    }
    f(r, "LABHT", a.LABHT);
    f(r, "IFRAME", a.IFRAME);
    f(r, "ICGRID", a.ICGRID);
    f(r, "GRIDSP", a.GRIDSP);
    f(r, "ISTART", a.ISTART);
    f(r, "ISTOP", a.ISTOP);
    f(r, "LABANG", a.LABANG);
    f(r, "IC1", a.IC1);
    f(r, "IC2", a.IC2);
    f(r, "IR1", a.IR1);
    f(r, "IR2", a.IR2);
    for (int k = 1; k <= 5; ++k) f(r, "FRPENS", a.FRPENS[static_cast<std::size_t>(k - 1)], k);
    for (int k = 1; k <= 100; ++k) f(r, "COLORS", a.COLORS[static_cast<std::size_t>(k - 1)], k);
    // The subscripts swap places here: the struct takes the set first, the record takes it last.
    // Threshold 3 of set 2 is thresholds[1][2] in the struct and CUTS (3, 2) in the record.
    for (int set = 1; set <= plot::kClassSets; ++set) {
        const auto s = static_cast<std::size_t>(set - 1);
        for (int k = 1; k <= plot::kThresholds + 1; ++k)
            f(r, "CLSPEN", a.classes.pens[s][static_cast<std::size_t>(k - 1)], k, set);
        for (int k = 1; k <= plot::kThresholds; ++k)
            f(r, "CUTS", a.classes.thresholds[s][static_cast<std::size_t>(k - 1)], k, set);
    }
}

}  // namespace

Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    each_answer(r, a, frame::AnswerGet{});
    return a;
}

// The RES stretches have no member in Answers and are not set here, so to preserve them the caller
// must pass a record that already holds them.
void encode_answers(const Answers& a, frame::AnswerRecord& r) {
    r.set_text("ANSNAME", a.ANSNAME);
    each_answer(r, a, frame::AnswerPut{});
}

}  // namespace uncovr
