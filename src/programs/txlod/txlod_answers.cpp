/*
 * Ties the names of the TXLOD answers to byte positions in the answer record and turns such a
 * record into a plain Answers value. The table gives the layout, and decode_answers fetches each
 * member by the same names, so the two must agree on spelling and type; the names are strings,
 * which the compiler cannot check. A new answer therefore needs a table entry, a member of Answers
 * and a line in the decoder.
 */
#include "programs/txlod/txlod_answers.hpp"

namespace txlod {

namespace ans = frame::ans;

// The table is built at the first call and kept until the program ends, so the returned reference
// stays valid.
const frame::AnswerTable& txlod_answers() {
    // Each offset is the previous offset plus the previous size: INPUTFORMAT at 596 with 64
    // characters puts XOFFSET at 660, and MODEL at 692 with 100 values of 4 bytes puts LABEL at
    // 1092. WEIGHTING ends at 4880, the record length. Changing one size shifts everything after
    // it.
    static const frame::AnswerTable t{"TXLOD", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64),
        ans::integer("RES68", 68).no_batch(),
        ans::integer("NMODELS", 72, ans::lim(0, "0"), ans::lim(99, "99")),
        ans::text("IFILE", 76, 512),
        ans::integer("OTYPE", 588, ans::lim(1, "1"), ans::lim(2, "2")),
        ans::integer("DELIMITER", 592, ans::lim(0, "0"), ans::lim(3, "3")),
        ans::text("INPUTFORMAT", 596, 64),
        ans::real8("XOFFSET", 660, ans::lim(-1e8, "None"), ans::lim(1e8, "None")),
        ans::real8("YOFFSET", 668, ans::lim(-1e8, "None"), ans::lim(1e8, "None")),
        ans::real8("ZOFFSET", 676, ans::lim(-1e8, "None"), ans::lim(1e8, "None")),
        ans::integer("REVLEV", 684).no_batch(),
        ans::integer("REVROW", 688).no_batch(),
        ans::integer("MODEL", 692).array(kMaxEntries).no_batch(),
        ans::integer("LABEL", 1092).array(kMaxEntries).no_batch(),
        ans::integer("RES1492", 1492).array(kMaxEntries).no_batch(),
        ans::real("VMISS", 1892).array(kMaxEntries).no_batch(),
        ans::integer("INITIALIZE", 2292).array(kMaxEntries).no_batch(),
        ans::real("VINT", 2692).array(kMaxEntries).no_batch(),
        ans::integer("NLEVIN", 3092).no_batch(),
        ans::integer("NROWIN", 3096).no_batch(),
        ans::integer("HEADERLINE", 3100).no_batch(),
        ans::integer("COLINDEX", 3104).array(kMaxColumns).no_batch(),
        ans::text("RES3516", 3516, 104).no_batch(),
        ans::integer("ISDENSITY", 3620).array(kMaxEntries).no_batch(),
        ans::integer("MAJORITYCODE", 4020).array(kMaxEntries).no_batch(),
        ans::integer("VINTISMISSING", 4420).array(kMaxEntries).no_batch(),
        ans::integer("RES4820", 4820).no_batch(),
        ans::real8("RES4824", 4824),
        ans::real8("RES4832", 4832),
        ans::real8("RES4840", 4840),
        ans::real("XSUBSIZE", 4848).no_batch(),
        ans::real("YSUBSIZE", 4852).no_batch(),
        ans::real("ZSUBSIZE", 4856).no_batch(),
        ans::integer("SUBBLOCKED", 4860).no_batch(),
        ans::integer("VOLSTORE", 4864).no_batch(),
        ans::integer("VOLLABEL", 4868).no_batch(),
        ans::integer("VOLMODEL", 4872).no_batch(),
        ans::integer("WEIGHTING", 4876).no_batch(),
    }};
    return t;
}

// Overwrites every default of Answers with the value in the record. The RES entries of the table
// have no member and are not copied.
Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.NMODELS = r.get_int("NMODELS");
    a.IFILE = r.get_text("IFILE");
    a.OTYPE = r.get_int("OTYPE");
    a.DELIMITER = r.get_int("DELIMITER");
    a.INPUTFORMAT = r.get_text("INPUTFORMAT");
    a.XOFFSET = r.get_real8("XOFFSET");
    a.YOFFSET = r.get_real8("YOFFSET");
    a.ZOFFSET = r.get_real8("ZOFFSET");
    a.REVLEV = r.get_int("REVLEV");
    a.REVROW = r.get_int("REVROW");
    for (int i = 1; i <= kMaxEntries; ++i) {
        // The record counts array elements from 1 and the arrays of Answers from 0, so element 1
        // goes to index 0.
        const auto k = static_cast<std::size_t>(i - 1);
        a.MODEL[k] = r.get_int("MODEL", i);
        a.LABEL[k] = r.get_int("LABEL", i);
        a.VMISS[k] = r.get_real("VMISS", i);
        a.INITIALIZE[k] = r.get_int("INITIALIZE", i);
        a.VINT[k] = r.get_real("VINT", i);
        a.ISDENSITY[k] = r.get_int("ISDENSITY", i);
        a.MAJORITYCODE[k] = r.get_int("MAJORITYCODE", i);
        a.VINTISMISSING[k] = r.get_int("VINTISMISSING", i);
    }
    // COLINDEX has 103 elements against 100 for the other arrays, hence its own loop.
    for (int i = 1; i <= kMaxColumns; ++i) a.COLINDEX[static_cast<std::size_t>(i - 1)] = r.get_int("COLINDEX", i);
    a.NLEVIN = r.get_int("NLEVIN");
    a.NROWIN = r.get_int("NROWIN");
    a.HEADERLINE = r.get_int("HEADERLINE");
    a.XSUBSIZE = r.get_real("XSUBSIZE");
    a.YSUBSIZE = r.get_real("YSUBSIZE");
    a.ZSUBSIZE = r.get_real("ZSUBSIZE");
    a.SUBBLOCKED = r.get_int("SUBBLOCKED");
    a.VOLSTORE = r.get_int("VOLSTORE");
    a.VOLLABEL = r.get_int("VOLLABEL");
    a.VOLMODEL = r.get_int("VOLMODEL");
    a.WEIGHTING = r.get_int("WEIGHTING");
    return a;
}

}  // namespace txlod
