/*
 * Describes the SLCVU.ANS record once, as a table of named fields, and turns a loaded record into
 * a plain struct. The run loads the record by the table from slcvu_answers(), and decode_answers()
 * then reads the fields back by the same names, so a name or an array size changed in the table
 * must change there too. Values are copied as they stand: the run tests the range of NITEMS later,
 * before using it as a loop bound.
 */
#include "programs/slcvu/slcvu_answers.hpp"

namespace slcvu {

namespace ans = frame::ans;

// Built on the first call and kept until the program ends, so a caller may hold the reference.
// Offsets are in bytes and the fields must not overlap: IPLOTVAR starts at 76 with ten 4-byte
// integers, so ICLAB starts at 76 + 40 = 116. The last stretch ends at 9456 + 1000 = 10456, the
// record length.
const frame::AnswerTable& slcvu_answers() {
    // The batch names first, in the order the setter holds them; the offsets
    // place the fields. End points keep a template's digits in 8-byte
    // precision (a northing near 7e6 would move by up to 0.25 otherwise).
    static const frame::AnswerTable t{"SLCVU", kAnswerRecordLength, {
        ans::real8("EASTMIN", 300, ans::NONE, ans::NONE).keep_exact(),
        ans::real8("NORTHMIN", 316, ans::NONE, ans::NONE).keep_exact(),
        ans::real8("EASTMAX", 308, ans::NONE, ans::NONE).keep_exact(),
        ans::real8("NORTHMAX", 324, ans::NONE, ans::NONE).keep_exact(),
        ans::integer("ISTART", 332, ans::NONE, ans::NLEV),
        ans::integer("ISTOP", 336, ans::NONE, ans::NLEV),
        ans::integer("PENELEV", 448, ans::lim(0, "0"), ans::lim(99, "99")),
        ans::integer("PENTOPO", 444, ans::lim(0, "0"), ans::lim(99, "99")),
        ans::text("ANSNAME", 4, 64),
        // The answers of the screens only.
        ans::integer("NITEMS", 72).no_batch(),
        ans::integer("IPLOTVAR", 76).array(kMaxItems).no_batch(),
        ans::integer("ICLAB", 116).array(kMaxItems).no_batch(),
        ans::integer("IBTOP", 156).array(kMaxItems).no_batch(),
        ans::real("LABHT", 196).no_batch(),
        ans::real("ELEVINT", 200).no_batch(),
        ans::integer("ITOPOPLT", 204).no_batch(),
        ans::real("COGLOW", 208).array(kMaxItems).no_batch(),
        ans::real("COGUP", 248).array(kMaxItems).no_batch(),
        ans::real("LABANG", 288).no_batch(),
        ans::integer("IDIR", 292).no_batch(),
        ans::integer("LABPEN", 404).array(kMaxItems).no_batch(),
        ans::integer("FRPENS", 452).array(5).no_batch(),
        ans::integer("COLORS", 472).array(100).no_batch(),
        ans::integer("CLSPEN", 872).array(plot::kThresholds + 1, plot::kClassSets).no_batch(),
        ans::real("CUTS", 4912).array(plot::kThresholds, plot::kClassSets).no_batch(),
        ans::integer("NUMCUTS", 8916).array(kMaxItems).no_batch(),
        ans::integer("IFRAME", 8956).no_batch(),
        ans::real("VSCALE", 8960).no_batch(),
        ans::real("ZTOP", 8964).no_batch(),
        ans::real("ZBOT", 8968).no_batch(),
        ans::integer("PLOTSEAM", 8972).array(kMaxSeams).no_batch(),
        ans::integer("IFIXTHK", 9372).no_batch(),
        ans::real("FIXTHK", 9376).no_batch(),
        ans::real("ELEVHT", 9380).no_batch(),
        ans::integer("ISECMODE", 9384).no_batch(),
        ans::integer("INCSET", 9388).no_batch(),
        ans::text("SECNAME", 9392, 64).no_batch(),
        // The record-length word and the stretches no answer uses.
        ans::integer("RES68", 68).no_batch(),
        ans::integer("RES296", 296).no_batch(),
        ans::text("RES340", 340, 64).no_batch(),
        ans::integer("RES8912", 8912).no_batch(),
        ans::text("RES9456", 9456, 1000).no_batch(),
    }};
    return t;
}

Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.NITEMS = r.get_int("NITEMS");
    for (int i = 1; i <= kMaxItems; ++i) {
        // The record numbers array elements from 1 and the std::array members from 0: item 3 is
        // read as element 3 and stored at index 2.
        const auto k = static_cast<std::size_t>(i - 1);
        a.IPLOTVAR[k] = r.get_int("IPLOTVAR", i);
        a.ICLAB[k] = r.get_int("ICLAB", i);
        a.IBTOP[k] = r.get_int("IBTOP", i);
        a.COGLOW[k] = r.get_real("COGLOW", i);
        a.COGUP[k] = r.get_real("COGUP", i);
        a.LABPEN[k] = r.get_int("LABPEN", i);
        a.NUMCUTS[k] = r.get_int("NUMCUTS", i);
    }
    a.LABHT = r.get_real("LABHT");
    a.ELEVINT = r.get_real("ELEVINT");
    a.ITOPOPLT = r.get_int("ITOPOPLT");
    a.LABANG = r.get_real("LABANG");
    a.IDIR = r.get_int("IDIR");
    a.RES296 = r.get_int("RES296");
    a.EASTMIN = r.get_real8("EASTMIN");
    a.EASTMAX = r.get_real8("EASTMAX");
    a.NORTHMIN = r.get_real8("NORTHMIN");
    a.NORTHMAX = r.get_real8("NORTHMAX");
    // Both levels serve the choice of sections; the run then works them out again from the bottom
    // and top of the section it draws.
    a.ISTART = r.get_int("ISTART");
    a.ISTOP = r.get_int("ISTOP");
    a.PENTOPO = r.get_int("PENTOPO");
    a.PENELEV = r.get_int("PENELEV");
    for (int i = 1; i <= 5; ++i) a.FRPENS[static_cast<std::size_t>(i - 1)] = r.get_int("FRPENS", i);
    for (int i = 1; i <= 100; ++i) a.COLORS[static_cast<std::size_t>(i - 1)] = r.get_int("COLORS", i);
    // Not a field of the record. Sets are numbered from 1, and the run points this at an item's
    // set before it fills or colours by class.
    a.classes.current = 1;
    for (int set = 1; set <= plot::kClassSets; ++set) {
        const auto s = static_cast<std::size_t>(set - 1);
        // A set has one pen more than it has thresholds, since n cuts part the values into n + 1
        // classes: two cuts give below, between and above. Hence the different bounds of the two
        // loops.
        for (int c = 1; c <= plot::kThresholds + 1; ++c)
            a.classes.pens[s][static_cast<std::size_t>(c - 1)] = r.get_int("CLSPEN", c, set);
        for (int c = 1; c <= plot::kThresholds; ++c)
            a.classes.thresholds[s][static_cast<std::size_t>(c - 1)] = r.get_real("CUTS", c, set);
    }
    a.IFRAME = r.get_int("IFRAME");
    a.VSCALE = r.get_real("VSCALE");
    a.ZTOP = r.get_real("ZTOP");
    a.ZBOT = r.get_real("ZBOT");
    for (int k = 1; k <= kMaxSeams; ++k) a.PLOTSEAM[static_cast<std::size_t>(k - 1)] = r.get_int("PLOTSEAM", k);
    a.IFIXTHK = r.get_int("IFIXTHK");
    a.FIXTHK = r.get_real("FIXTHK");
    a.ELEVHT = r.get_real("ELEVHT");
    a.ISECMODE = r.get_int("ISECMODE");
    a.INCSET = r.get_int("INCSET");
    a.SECNAME = r.get_text("SECNAME");
    return a;
}

}  // namespace slcvu
