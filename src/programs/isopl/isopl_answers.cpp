/*
 * Lays out the answer record as named fields at fixed byte offsets and copies a loaded record into
 * an Answers struct. The two functions meet through the field names: decode_answers asks for a
 * value by the name and kind the table gives it, so a rename or a change of type has to be made in
 * both. Fields whose names begin with RES hold their place in the record and are not decoded.
 */
#include "programs/isopl/isopl_answers.hpp"

namespace isopl {

namespace ans = frame::ans;

// The offsets leave no gap from byte 4 to the end, so a field cannot be resized without moving
// those after it. USERC, for instance, starts at 232 and takes 100 x 4 bytes, which puts RES632 at
// 632; the last text runs from 1464 for 2048 bytes to 3512, the record length.
const frame::AnswerTable& isopl_answers() {
    static const frame::AnswerTable t{"ISOPL", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RES68", 68).no_batch(),
        ans::integer("RES72", 72).no_batch(),
        ans::real("CONTINT", 76).no_batch(),
        ans::text("RES80", 80, 64).no_batch(),
        ans::real("TEXTHT", 144).no_batch(),
        ans::integer("LABDENS", 148).no_batch(),
        ans::integer("NDEC", 152).no_batch(),
        ans::integer("IFRAME", 156).no_batch(),
        ans::integer("IANNOT", 160).no_batch(),
        ans::real("ANNINT", 164).no_batch(),
        ans::integer("IC1", 168).no_batch(),
        ans::integer("IC2", 172).no_batch(),
        ans::integer("IR1", 176).no_batch(),
        ans::integer("IR2", 180).no_batch(),
        ans::integer("ILEV", 184).no_batch(),
        ans::real("ZOFF", 188).no_batch(),
        ans::integer("PENMODE", 192).no_batch(),
        ans::integer("CPEN", 196).array(2).no_batch(),
        ans::integer("LABEVERY", 204).no_batch(),
        ans::integer("FRPEN", 208).array(5).no_batch(),
        ans::integer("NCONT", 228).no_batch(),
        ans::real("USERC", 232).array(kMaxUserLevels).no_batch(),
        ans::integer("RES632", 632).no_batch(),
        ans::integer("RES636", 636).no_batch(),
        ans::integer("RES640", 640).no_batch(),
        ans::real("RES644", 644).no_batch(),
        ans::real("RES648", 648).no_batch(),
        ans::integer("RES652", 652).no_batch(),
        ans::integer("RES656", 656).no_batch(),
        ans::integer("RES660", 660).no_batch(),
        ans::integer("RES664", 664).array(100).no_batch(),
        ans::real("RES1064", 1064).array(100).no_batch(),
        ans::text("RES1464", 1464, 2048).no_batch(),
    }};
    return t;
}

// Values are taken over without a check; run_isopl tests them before use. Array elements are
// numbered from 1 in the record and from 0 in Answers, hence the k - 1.
Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.CONTINT = r.get_real("CONTINT");
    a.TEXTHT = r.get_real("TEXTHT");
    a.LABDENS = r.get_int("LABDENS");
    a.NDEC = r.get_int("NDEC");
    a.IFRAME = r.get_int("IFRAME");
    a.IANNOT = r.get_int("IANNOT");
    a.ANNINT = r.get_real("ANNINT");
    a.IC1 = r.get_int("IC1");
    a.IC2 = r.get_int("IC2");
    a.IR1 = r.get_int("IR1");
    a.IR2 = r.get_int("IR2");
    a.ILEV = r.get_int("ILEV");
    a.ZOFF = r.get_real("ZOFF");
    a.PENMODE = r.get_int("PENMODE");
    for (int k = 1; k <= 2; ++k) a.CPEN[static_cast<std::size_t>(k - 1)] = r.get_int("CPEN", k);
    a.LABEVERY = r.get_int("LABEVERY");
    for (int k = 1; k <= 5; ++k) a.FRPEN[static_cast<std::size_t>(k - 1)] = r.get_int("FRPEN", k);
    a.NCONT = r.get_int("NCONT");
    for (int k = 1; k <= kMaxUserLevels; ++k) a.USERC[static_cast<std::size_t>(k - 1)] = r.get_real("USERC", k);
    return a;
}

}  // namespace isopl
