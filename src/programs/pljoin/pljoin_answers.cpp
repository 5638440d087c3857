/*
 * Ties each answer to a byte position in the PLJOIN.ANS record and converts that record to and
 * from the Answers struct. Both directions look fields up by name in one table; numbers and
 * integer flags pass through a shared list, while texts and SHOWITEM are moved separately on each
 * side.
 */
#include "programs/pljoin/pljoin_answers.hpp"

namespace pljoin {

namespace ans = frame::ans;

// The batch names in the order they are tried; the fields without one
// follow.
const frame::AnswerTable& pljoin_answers() {
    static const auto one = ans::lim(1, "1");
    static const auto twelve = ans::lim(12, "12");
    // Built once, at the first call. The second argument is the byte offset, and array elements
    // follow each other without gaps: PLOTNAME starts at 80 and takes 12 * 512 = 6144 bytes, so
    // PLOTXOFF starts at 6224. SPARE closes the record at 13212 + 996 = 14208. Moving an offset
    // makes existing answer files read wrongly.
    static const frame::AnswerTable t{"PLJOIN", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64),
        ans::integer("NUMPLOTS", 76, one, twelve),
        ans::integer("NUMANNOT", 6368, one, twelve),
        ans::text("SCALENAME", 12612, 512),
        ans::real("PXMIN", 13128),
        ans::real("PYMIN", 13136),
        ans::real("PXMAX", 13132),
        ans::real("PYMAX", 13140),
        ans::real("PSCALE", 72, ans::lim(0, "0."), ans::NONE),
        ans::text("PLOTNAME", 80, 512).array(kMaxPlots),
        ans::real("PLOTXOFF", 6224).array(kMaxPlots),
        ans::real("PLOTYOFF", 6272).array(kMaxPlots),
        ans::text("ANNOTNAME", 6372, 512).array(kMaxPlots),
        ans::real("ANNOTXOFF", 12516).array(kMaxPlots),
        ans::real("ANNOTYOFF", 12564).array(kMaxPlots),
        ans::integer("ANSRECL", 68).no_batch(),
        ans::integer("SHOWGRID", 6320).array(kMaxPlots).no_batch(),
        ans::integer("OVERRIDE", 13124).no_batch(),
        ans::logical("SHOWITEM", 13144).array(4),
        ans::integer("AUTOOFFSET", 13160).array(kMaxPlots).no_batch(),
        ans::integer("MAINPLOT", 13208).no_batch(),
        ans::text("SPARE", 13212, 996).no_batch(),
    }};
    return t;
}

namespace {

// One list of the numbers and flags for both directions.
template <class Rec, class A, class F>
void each_answer(Rec& r, A& a, F&& f) {
    // F is AnswerGet for decoding and AnswerPut for encoding, so a field added here travels both
    // ways; its name must also stand in the table.
    f(r, "PSCALE", a.PSCALE);
    f(r, "NUMPLOTS", a.NUMPLOTS);
    f(r, "NUMANNOT", a.NUMANNOT);
    f(r, "OVERRIDE", a.OVERRIDE);
    f(r, "PXMIN", a.PXMIN);
    f(r, "PXMAX", a.PXMAX);
    f(r, "PYMIN", a.PYMIN);
    f(r, "PYMAX", a.PYMAX);
    f(r, "MAINPLOT", a.MAINPLOT);
    for (int i = 1; i <= kMaxPlots; ++i) {
        // The record counts elements from 1 and the arrays from 0, so element 12 goes with k = 11.
        const std::size_t k = static_cast<std::size_t>(i - 1);
        f(r, "PLOTXOFF", a.PLOTXOFF[k], i);
        f(r, "PLOTYOFF", a.PLOTYOFF[k], i);
        f(r, "SHOWGRID", a.SHOWGRID[k], i);
        f(r, "ANNOTXOFF", a.ANNOTXOFF[k], i);
        f(r, "ANNOTYOFF", a.ANNOTYOFF[k], i);
        f(r, "AUTOOFFSET", a.AUTOOFFSET[k], i);
    }
}

}  // namespace

Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.SCALENAME = r.get_text("SCALENAME");
    for (int i = 1; i <= kMaxPlots; ++i) {
        const std::size_t k = static_cast<std::size_t>(i - 1);
        a.PLOTNAME[k] = r.get_text("PLOTNAME", i);
        a.ANNOTNAME[k] = r.get_text("ANNOTNAME", i);
    }
    for (int i = 1; i <= 4; ++i) a.SHOWITEM[static_cast<std::size_t>(i - 1)] = r.get_bool("SHOWITEM", i);
    each_answer(r, a, frame::AnswerGet{});
    return a;
}

// ANSRECL and SPARE have no counterpart in Answers and are not set here; R must already hold what
// they should contain.
void encode_answers(const Answers& a, frame::AnswerRecord& r) {
    r.set_text("ANSNAME", a.ANSNAME);
    r.set_text("SCALENAME", a.SCALENAME);
    for (int i = 1; i <= kMaxPlots; ++i) {
        const std::size_t k = static_cast<std::size_t>(i - 1);
        r.set_text("PLOTNAME", a.PLOTNAME[k], i);
        r.set_text("ANNOTNAME", a.ANNOTNAME[k], i);
    }
    for (int i = 1; i <= 4; ++i) r.set_bool("SHOWITEM", a.SHOWITEM[static_cast<std::size_t>(i - 1)], i);
    each_answer(r, a, frame::AnswerPut{});
}

}  // namespace pljoin
