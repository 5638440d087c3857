/*
 * Fixes the byte layout of an NBRPTS answer record and copies answers between such a record and
 * the Answers struct. The table gives the record access its field names, byte offsets, limits and
 * batch counts. Reading and writing both walk the same list of names, with a get or a put action
 * passed in, so a field added to the struct needs an entry in the table and in that list. The name
 * of the answer set is text and is copied apart from the list.
 */
#include "nbrpts_answers.hpp"

namespace nbrpts {

namespace ans = frame::ans;

namespace {

// Each limit pairs a number with its own text, so the two must be changed together.
constexpr auto I0 = ans::lim(0, "0");
constexpr auto I1 = ans::lim(1, "1");
constexpr auto R0 = ans::lim(0, "0.");
constexpr auto I99 = ans::lim(99, "99");

}  // namespace

// Builds the table on the first call and returns the same object afterwards, so the reference
// stays valid to the end of the program. The number after a name is its byte offset from 0, and
// array sizes must fit the gaps: ICODE starts at 156 and holds 100 four-byte codes, which ends at
// 556, where MCODE begins. A batch count below the array size, as 20 of 100 codes, leaves the
// other elements to the record alone.
const frame::AnswerTable& answer_table() {
    // Batch fields in the order the setter compares their names, then the
    // fields the template cannot set.
    static const frame::AnswerTable t{"NBRPTS", kAnswerRecl, {
        ans::text("ANSNAME", 4, 64),
        ans::integer("IL1", 988, I1, ans::NLEV),
        ans::integer("IL2", 992, I1, ans::NLEV),
        ans::integer("IC1", 972, I1, ans::NCOL),
        ans::integer("IC2", 976, I1, ans::NCOL),
        ans::integer("IR1", 980, I1, ans::NROW),
        ans::integer("IR2", 984, I1, ans::NROW),
        ans::real("RANGE", 72, R0, ans::NONE),
        ans::integer("ISO", 76, I0, I1),
        // AX(3,5) stored column by column; only the axes of set 1 are used.
        ans::real("AX", 80, R0, ans::NONE).array(3, 5).batch(3),
        ans::real("AROT(1)", 140, R0, ans::lim(360, "360.")),
        ans::real("AROT(2)", 144, R0, ans::lim(90, "90.")),
        ans::real("AROT(3)", 148, ans::lim(-90, "-90."), ans::lim(90, "90.")),
        ans::integer("TILTTYPE", 1088, I1, ans::lim(2, "2")),
        ans::integer("NCODE", 152, I0, ans::lim(20, "20")),
        ans::integer("ICODE", 156, I1, ans::lim(9999, "9999")).array(kMaxCodes).batch(20),
        ans::integer("MCODE", 556, I0, ans::lim(20, "20")),
        ans::integer("JCODE", 560, I1, ans::lim(9999, "9999")).array(kMaxCodes).batch(20),
        ans::integer("ITSORT", 960, I1, ans::lim(4, "4")),
        ans::integer("IOPT", 964, I1, ans::lim(2, "2")),
        ans::integer("ISECTPT", 968, I1, ans::lim(32, "32")),
        ans::real("RANMIN", 1084, R0, ans::NONE),
        ans::integer("NOSAMEDH", 1096, I0, I1),
        ans::integer("HICUTRANGE", 1496, I0, I1),
        ans::real("HICUT", 1884, R0, ans::NONE),
        ans::real("HIRANGE", 1888, R0, ans::NONE).array(3),
        ans::integer("MAXPTHOLE", 1052, I0, I99),
        ans::integer("EXTEND", 1056, I0, I1),
        ans::integer("UKRIGE", 1060, I0, ans::lim(4, "4")),
        ans::integer("NUMUKLAB", 1064, I0, I99),
        ans::integer("UKLABNUM", 1068, I0, I99),
        ans::integer("UKSEARCH", 1072, I0, I99),
        ans::real("UKSLIM", 1076, R0, ans::NONE),
        ans::integer("INDHCLASS", 2412, I0, I99).array(kMaxClasses).batch(20),
        ans::integer("MODDHCLASS", 2532, I0, I99).array(kMaxClasses).batch(20),
        ans::integer("INUSECLASS", 2652, I0, I1),
        ans::integer("MODUSECLASS", 2656, I0, I1),
        ans::integer("INPUTLABEL", 1488, I1, I99),
        ans::integer("ROCKLABEL", 1500, I0, I99),
        ans::integer("ABOVE", 1492, I0, I1),

        ans::integer("RESINT68", 68).no_batch(),
        ans::text("RESTEXT996", 996, 56).no_batch(),
        ans::integer("UKMODLAB", 1080).no_batch(),
        ans::integer("RESINT1092", 1092).no_batch(),
        ans::integer("RESINTS1100", 1100).array(97).no_batch(),
        ans::real("RESREALS1504", 1504).array(95).no_batch(),
        ans::text("RESTEXT1900", 1900, 512).no_batch(),
    }};
    return t;
}

namespace {

// One list of the named answers, used in both directions so that reading
// and writing can never disagree.
template <class Rec, class A>
void each_answer(Rec& rec, A& a, auto&& f) {
    // Record subscripts count from 1 and the arrays of Answers from 0.
    auto at = [](int i) { return static_cast<std::size_t>(i - 1); };
    f(rec, "RANGE", a.RANGE, 1, 1);
    f(rec, "ISO", a.ISO, 1);
    // Only column 1 of AX(3,5) is visited, the values at offsets 80, 84 and 88; the other twelve
    // are not touched by a write.
    for (int i = 1; i <= 3; ++i) f(rec, "AX", a.AX[at(i)], i, 1);
    f(rec, "AROT(1)", a.AROT[0], 1, 1);
    f(rec, "AROT(2)", a.AROT[1], 1, 1);
    f(rec, "AROT(3)", a.AROT[2], 1, 1);
    f(rec, "NCODE", a.NCODE, 1);
    // All 100 elements are copied whatever NCODE says, so codes beyond the count survive a read
    // followed by a write.
    for (int i = 1; i <= kMaxCodes; ++i) f(rec, "ICODE", a.ICODE[at(i)], i);
    f(rec, "MCODE", a.MCODE, 1);
    for (int i = 1; i <= kMaxCodes; ++i) f(rec, "JCODE", a.JCODE[at(i)], i);
    f(rec, "ITSORT", a.ITSORT, 1);
    f(rec, "IOPT", a.IOPT, 1);
    f(rec, "ISECTPT", a.ISECTPT, 1);
    f(rec, "IC1", a.IC1, 1);
    f(rec, "IC2", a.IC2, 1);
    f(rec, "IR1", a.IR1, 1);
    f(rec, "IR2", a.IR2, 1);
    f(rec, "IL1", a.IL1, 1);
    f(rec, "IL2", a.IL2, 1);
    f(rec, "MAXPTHOLE", a.MAXPTHOLE, 1);
    f(rec, "EXTEND", a.EXTEND, 1);
    f(rec, "UKRIGE", a.UKRIGE, 1);
    f(rec, "NUMUKLAB", a.NUMUKLAB, 1);
    f(rec, "UKLABNUM", a.UKLABNUM, 1);
    f(rec, "UKSEARCH", a.UKSEARCH, 1);
    f(rec, "UKSLIM", a.UKSLIM, 1, 1);
    // UKMODLAB has no batch name, yet it is carried here because the run uses it; a write
    // therefore sets it from Answers.
    f(rec, "UKMODLAB", a.UKMODLAB, 1);
    f(rec, "RANMIN", a.RANMIN, 1, 1);
    f(rec, "TILTTYPE", a.TILTTYPE, 1);
    f(rec, "NOSAMEDH", a.NOSAMEDH, 1);
    f(rec, "INPUTLABEL", a.INPUTLABEL, 1);
    f(rec, "ABOVE", a.ABOVE, 1);
    f(rec, "HICUTRANGE", a.HICUTRANGE, 1);
    f(rec, "ROCKLABEL", a.ROCKLABEL, 1);
    f(rec, "HICUT", a.HICUT, 1, 1);
    for (int i = 1; i <= 3; ++i) f(rec, "HIRANGE", a.HIRANGE[at(i)], i, 1);
    for (int i = 1; i <= kMaxClasses; ++i) f(rec, "INDHCLASS", a.INDHCLASS[at(i)], i);
    for (int i = 1; i <= kMaxClasses; ++i) f(rec, "MODDHCLASS", a.MODDHCLASS[at(i)], i);
    f(rec, "INUSECLASS", a.INUSECLASS, 1);
    f(rec, "MODUSECLASS", a.MODUSECLASS, 1);
}

}  // namespace

// Starts from the defaults of Answers and replaces each member from the record. A member left out
// of each_answer would silently keep its default.
Answers read_answers(const frame::AnswerRecord& rec) {
    Answers a;
    a.ANSNAME = rec.get_text("ANSNAME");
    each_answer(rec, a, frame::AnswerGet{});
    return a;
}

// Changes only the listed fields, so the caller passes a record that already holds the bytes to be
// kept, not a blank one.
void write_answers(const Answers& a, frame::AnswerRecord& rec) {
    rec.set_text("ANSNAME", a.ANSNAME);
    each_answer(rec, a, frame::AnswerPut{});
}

}  // namespace nbrpts
