/*
 * Holds the layout of the TXDUMP.ANS record and the step that turns a record into an Answers
 * struct. The table names the fields with their byte offsets, and decode_answers fetches them by
 * those names, so a field renamed in one place must be renamed in the other. RES68 and UNUSED2944
 * are in the table but are not decoded.
 */
#include "programs/txdump/txdump_answers.hpp"

namespace txdump {

namespace ans = frame::ans;

const frame::AnswerTable& txdump_answers() {
    // Built on the first call and shared by later ones. Offsets are written out, not computed:
    // MODEL at 624 holds 48 integers of 4 bytes, so LABEL starts at 816, and IROK at 2540 holds
    // 100, so IXYZ is at 2940. A change of kMaxItems or kMaxRockCodes therefore needs new offsets
    // for the fields behind the arrays.
    static const frame::AnswerTable t{"TXDUMP", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64),

        ans::integer("RES68", 68).no_batch(),
        ans::integer("NITEMS", 72).no_batch(),
        ans::text("TXTFILE", 76, 512).no_batch(),
        ans::integer("IDELIM", 588).no_batch(),
        ans::real8("XOFF", 592),
        ans::real8("YOFF", 600),
        ans::real8("ZOFF", 608),
        ans::integer("REVLEV", 616).no_batch(),
        ans::integer("REVROW", 620).no_batch(),
        ans::integer("MODEL", 624).array(kMaxItems).no_batch(),
        ans::integer("LABEL", 816).array(kMaxItems).no_batch(),
        ans::integer("NDIG", 1008).array(kMaxItems).no_batch(),
        ans::real("VMISS", 1200).array(kMaxItems).no_batch(),
        ans::integer("COLWIDTH", 1392).array(kMaxItems).no_batch(),
        ans::integer("ICOL1", 1584).no_batch(),
        ans::integer("ICOL2", 1588).no_batch(),
        ans::integer("IROW1", 1592).no_batch(),
        ans::integer("IROW2", 1596).no_batch(),
        ans::integer("ILEV1", 1600).no_batch(),
        ans::integer("ILEV2", 1604).no_batch(),
        ans::integer("SCANONLY", 1608).no_batch(),
        ans::integer("IHEAD", 1612).no_batch(),
        ans::integer("HEADTYPE", 1616).no_batch(),
        ans::integer("BLANKMISS", 1620).array(kMaxItems).no_batch(),
        ans::integer("IPOLY", 1812).no_batch(),
        ans::text("POLYFILE", 1816, 512).no_batch(),
        ans::integer("ISURF", 2328).no_batch(),
        ans::integer("NSURF1", 2332).no_batch(),
        ans::integer("NSURF2", 2336).no_batch(),
        ans::integer("NOWRITEMISS", 2340).array(kMaxItems).no_batch(),
        ans::integer("ROKFILTER", 2532).no_batch(),
        ans::integer("NROK", 2536).no_batch(),
        ans::integer("IROK", 2540).array(kMaxRockCodes).no_batch(),
        ans::integer("IXYZ", 2940).no_batch(),
        ans::text("UNUSED2944", 2944, 996).no_batch(),
    }};
    return t;
}

// Copies the values as stored, without range checks. TxdumpRun::start checks the item count,
// labels, model types, decimals and rock code count before they serve as bounds or indexes.
Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.NITEMS = r.get_int("NITEMS");
    a.TXTFILE = r.get_text("TXTFILE");
    a.IDELIM = r.get_int("IDELIM");
    a.XOFF = r.get_real8("XOFF");
    a.YOFF = r.get_real8("YOFF");
    a.ZOFF = r.get_real8("ZOFF");
    a.REVLEV = r.get_int("REVLEV");
    a.REVROW = r.get_int("REVROW");
    // The record counts array elements from 1, the struct from 0. The full 48 entries are copied
    // because NITEMS has not been checked yet.
    for (int i = 1; i <= kMaxItems; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        a.MODEL[k] = r.get_int("MODEL", i);
        a.LABEL[k] = r.get_int("LABEL", i);
        a.NDIG[k] = r.get_int("NDIG", i);
        a.VMISS[k] = r.get_real("VMISS", i);
        a.COLWIDTH[k] = r.get_int("COLWIDTH", i);
        a.BLANKMISS[k] = r.get_int("BLANKMISS", i);
        a.NOWRITEMISS[k] = r.get_int("NOWRITEMISS", i);
    }
    a.ICOL1 = r.get_int("ICOL1");
    a.ICOL2 = r.get_int("ICOL2");
    a.IROW1 = r.get_int("IROW1");
    a.IROW2 = r.get_int("IROW2");
    a.ILEV1 = r.get_int("ILEV1");
    a.ILEV2 = r.get_int("ILEV2");
    a.SCANONLY = r.get_int("SCANONLY");
    a.IHEAD = r.get_int("IHEAD");
    a.HEADTYPE = r.get_int("HEADTYPE");
    a.IPOLY = r.get_int("IPOLY");
    a.POLYFILE = r.get_text("POLYFILE");
    a.ISURF = r.get_int("ISURF");
    a.NSURF1 = r.get_int("NSURF1");
    a.NSURF2 = r.get_int("NSURF2");
    a.ROKFILTER = r.get_int("ROKFILTER");
    a.NROK = r.get_int("NROK");
    for (int i = 1; i <= kMaxRockCodes; ++i) a.IROK[static_cast<std::size_t>(i - 1)] = r.get_int("IROK", i);
    a.IXYZ = r.get_int("IXYZ");
    return a;
}

}  // namespace txdump
