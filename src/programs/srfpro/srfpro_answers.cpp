/*
 * Describes the whole answer record in one table and copies the answers the run needs into a plain
 * struct. The table fixes each field's kind, offset, limits and batch name, and decoding asks for
 * fields by those names, so a field must be spelled alike in both. Nothing is checked or converted
 * while copying.
 */
#include "programs/srfpro/srfpro_answers.hpp"

namespace srfpro {

namespace ans = frame::ans;

// Table order and byte order differ: PENELEV at 548 stands before PENTOPO at 544 because the batch
// names follow the setter. Moving an entry among the batch fields therefore changes what a batch
// name reaches, though not where its value lies. The table is built on the first call and shared
// afterwards.
const frame::AnswerTable& srfpro_answers() {
    // The batch names first, in the order the setter holds them; the offsets
    // place the fields. End points keep a template's digits in 8-byte
    // precision.
    static const frame::AnswerTable t{"SRFPRO", kAnswerRecordLength, {
        ans::real8("PT1E", 72, ans::NONE, ans::NONE).keep_exact(),
        ans::real8("PT1N", 80, ans::NONE, ans::NONE).keep_exact(),
        ans::real8("PT2E", 88, ans::NONE, ans::NONE).keep_exact(),
        ans::real8("PT2N", 96, ans::NONE, ans::NONE).keep_exact(),
        ans::real("TOL", 104, ans::lim(0, "0."), ans::NONE),
        ans::real("ZBOT", 532),
        ans::real("ZTOP", 536),
        ans::integer("PENELEV", 548, ans::lim(0, "0"), ans::lim(99, "99")),
        ans::integer("PENTOPO", 544, ans::lim(0, "0"), ans::lim(99, "99")),
        ans::text("ANSNAME", 4, 64),
        ans::integer("ITOPO", 132, ans::lim(1, "1"), ans::lim(99, "99")).array(kSurfaces).first_index(0),
        // The answers of the screens only.
        ans::real("CHRSIZ", 108).no_batch(),
        ans::integer("IPLNGRD", 112).no_batch(),
        ans::real("PLNGRD", 116).no_batch(),
        ans::integer("IELEV", 120).no_batch(),
        ans::real("ELEVINT", 124).no_batch(),
        ans::integer("IPLAN", 128).no_batch(),
        ans::real("VEXAG", 540).no_batch(),
        ans::integer("PENCOORD", 552).no_batch(),
        ans::integer("PENTITLE", 556).no_batch(),
        ans::integer("IRAWSEAM", 560).no_batch(),
        ans::integer("PENSECL", 564).no_batch(),
        ans::integer("PENGRID", 568).no_batch(),
        ans::integer("PENFRAME", 572).no_batch(),
        ans::real("OVERTOL", 576).no_batch(),
        ans::integer("ICOL1", 580).no_batch(),
        ans::integer("ICOL2", 584).no_batch(),
        ans::integer("IROW1", 588).no_batch(),
        ans::integer("IROW2", 592).no_batch(),
        ans::integer("ILEV1", 596).no_batch(),
        ans::integer("ILEV2", 600).no_batch(),
        ans::integer("ISECMODE", 604).no_batch(),
        ans::integer("IROWCOL", 608).no_batch(),
        ans::integer("ISTEP", 612).no_batch(),
        ans::integer("INCSET", 616).no_batch(),
        ans::text("SECNAME", 620, 64).no_batch(),
        // The record-length word and the stretch no answer uses.
        ans::integer("RES68", 68).no_batch(),
        ans::text("RES684", 684, 1000).no_batch(),
    }};
    return t;
}

// Each member is assigned, so the defaults in Answers, such as VEXAG 1, do not survive decoding.
// The two RES fields stay in the record only.
Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    // Eight bytes matter for world coordinates: as a 4-byte real, 2234567.3 would become
    // 2234567.25.
    a.PT1E = r.get_real8("PT1E"), a.PT1N = r.get_real8("PT1N");
    a.PT2E = r.get_real8("PT2E"), a.PT2N = r.get_real8("PT2N");
    a.TOL = r.get_real("TOL");
    a.CHRSIZ = r.get_real("CHRSIZ");
    a.IPLNGRD = r.get_int("IPLNGRD");
    a.PLNGRD = r.get_real("PLNGRD");
    a.IELEV = r.get_int("IELEV");
    a.ELEVINT = r.get_real("ELEVINT");
    a.IPLAN = r.get_int("IPLAN");
    // The index is the surface number itself, with 0 the topography. The 100 words from offset 132
    // end at 532, where ZBOT begins.
    for (int s = 0; s < kSurfaces; ++s) a.ITOPO[static_cast<std::size_t>(s)] = r.get_int("ITOPO", s);
    a.ZBOT = r.get_real("ZBOT"), a.ZTOP = r.get_real("ZTOP"), a.VEXAG = r.get_real("VEXAG");
    a.PENTOPO = r.get_int("PENTOPO"), a.PENELEV = r.get_int("PENELEV"), a.PENCOORD = r.get_int("PENCOORD");
    a.PENTITLE = r.get_int("PENTITLE"), a.IRAWSEAM = r.get_int("IRAWSEAM"), a.PENSECL = r.get_int("PENSECL");
    a.PENGRID = r.get_int("PENGRID"), a.PENFRAME = r.get_int("PENFRAME");
    a.OVERTOL = r.get_real("OVERTOL");
    a.ICOL1 = r.get_int("ICOL1"), a.ICOL2 = r.get_int("ICOL2");
    a.IROW1 = r.get_int("IROW1"), a.IROW2 = r.get_int("IROW2");
    a.ILEV1 = r.get_int("ILEV1"), a.ILEV2 = r.get_int("ILEV2");
    a.ISECMODE = r.get_int("ISECMODE"), a.IROWCOL = r.get_int("IROWCOL");
    a.ISTEP = r.get_int("ISTEP"), a.INCSET = r.get_int("INCSET");
    // The 64 characters from 620 end at 684, and the 1000 reserved bytes there complete the 1684.
    a.SECNAME = r.get_text("SECNAME");
    return a;
}

}  // namespace srfpro
