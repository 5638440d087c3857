/*
 * Describes the byte layout of an answer record and unpacks one record into an Answers value. The
 * table and the decoder are tied together by field names, which are plain strings that the
 * compiler cannot compare, so a renamed field must be changed in both. The decoder copies values
 * as they stand; modes, steps and file names are checked later by the run.
 */
#include "programs/tincut/tincut_answers.hpp"

namespace tincut {

namespace ans = frame::ans;

// Offsets must follow from the sizes before them. CUTPENS at 696 takes 101 x 10 x 4 = 4040 bytes
// and so ends at 4736, where CUTS begins; CUTS takes 4000 and ends at 8736. TRIFILE at 10708 takes
// 5 x 512 = 2560 bytes and ends at 13268, the record length. A field inserted or resized without
// moving its successors would make them read the wrong bytes.
const frame::AnswerTable& tincut_answers() {
    static const frame::AnswerTable t{"TINCUT", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RES68", 68).no_batch(),
        ans::real8("PT1E", 72),
        ans::real8("PT1N", 80),
        ans::real8("PT2E", 88),
        ans::real8("PT2N", 96),
        ans::real("HALFW", 104).no_batch(),
        ans::real("PTOL", 108).no_batch(),
        ans::real("CHARFAC", 112).no_batch(),
        ans::integer("IPGRID", 116).no_batch(),
        ans::real("GRIDINT", 120).no_batch(),
        ans::integer("IELEV", 124).no_batch(),
        ans::real("ELEVINT", 128).no_batch(),
        ans::integer("IPLAN", 132).no_batch(),
        ans::integer("IPROF", 136).no_batch(),
        ans::real("ZBOT", 140).no_batch(),
        ans::real("ZTOP", 144).no_batch(),
        ans::real("VEXAG", 148).no_batch(),
        ans::integer("PENTOPO", 152).no_batch(),
        ans::integer("PENELEV", 156).no_batch(),
        ans::integer("PENCOORD", 160).no_batch(),
        ans::integer("PENTITLE", 164).no_batch(),
        ans::integer("PENPLAN", 168).no_batch(),
        ans::integer("PENLINE", 172).no_batch(),
        ans::integer("PENGRID", 176).no_batch(),
        ans::integer("PENBOX", 180).no_batch(),
        ans::text("ROCKFILE", 184, 512).no_batch(),
        ans::integer("CUTPENS", 696).array(plot::kThresholds + 1, plot::kClassSets).no_batch(),
        ans::real("CUTS", 4736).array(plot::kThresholds, plot::kClassSets).no_batch(),
        ans::integer("RES8736", 8736).no_batch(),
        ans::integer("NUMCUTS", 8740).array(plot::kClassSets).no_batch(),
        ans::integer("IC1", 8780).no_batch(),
        ans::integer("IC2", 8784).no_batch(),
        ans::integer("IR1", 8788).no_batch(),
        ans::integer("IR2", 8792).no_batch(),
        ans::integer("IL1", 8796).no_batch(),
        ans::integer("IL2", 8800).no_batch(),
        ans::integer("SECMODE", 8804).no_batch(),
        ans::integer("IDIR", 8808).no_batch(),
        ans::integer("ISTEP", 8812).no_batch(),
        ans::integer("INCSET", 8816).no_batch(),
        ans::text("SECNAME", 8820, 64).no_batch(),
        ans::text("RES8884", 8884, 1000).no_batch(),
        ans::integer("RES9884", 9884).array(100).no_batch(),
        ans::real("RES10284", 10284).array(100).no_batch(),
        ans::integer("IPOLY", 10684).no_batch(),
        ans::integer("SHOWOUTLINES", 10688).array(kTriangleFiles).no_batch(),
        ans::text("TRIFILE", 10708, 512).array(kTriangleFiles).no_batch(),
    }};
    return t;
}

// The RES fields are left out on purpose of the table: they hold space in the record and have no
// member in Answers.
Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.PT1E = r.get_real8("PT1E");
    a.PT1N = r.get_real8("PT1N");
    a.PT2E = r.get_real8("PT2E");
    a.PT2N = r.get_real8("PT2N");
    a.HALFW = r.get_real("HALFW");
    a.PTOL = r.get_real("PTOL");
    a.CHARFAC = r.get_real("CHARFAC");
    a.IPGRID = r.get_int("IPGRID");
    a.GRIDINT = r.get_real("GRIDINT");
    a.IELEV = r.get_int("IELEV");
    a.ELEVINT = r.get_real("ELEVINT");
    a.IPLAN = r.get_int("IPLAN");
    a.IPROF = r.get_int("IPROF");
    a.ZBOT = r.get_real("ZBOT");
    a.ZTOP = r.get_real("ZTOP");
    a.VEXAG = r.get_real("VEXAG");
    a.PENTOPO = r.get_int("PENTOPO");
    a.PENELEV = r.get_int("PENELEV");
    a.PENCOORD = r.get_int("PENCOORD");
    a.PENTITLE = r.get_int("PENTITLE");
    a.PENPLAN = r.get_int("PENPLAN");
    a.PENLINE = r.get_int("PENLINE");
    a.PENGRID = r.get_int("PENGRID");
    a.PENBOX = r.get_int("PENBOX");
    a.ROCKFILE = r.get_text("ROCKFILE");
    // Set numbers count from 1; this selects the set whose count of thresholds is NUMCUTS[0].
    a.colours.current = 1;
    // The record subscripts by class and then set, the arrays by set and then class: CUTPENS(3,2)
    // goes to pens[1][2]. There is one pen more than there are thresholds, because 100 limits
    // bound 101 classes.
    for (int set = 1; set <= plot::kClassSets; ++set) {
        const auto s = static_cast<std::size_t>(set - 1);
        for (int k = 1; k <= plot::kThresholds + 1; ++k)
            a.colours.pens[s][static_cast<std::size_t>(k - 1)] = r.get_int("CUTPENS", k, set);
        for (int k = 1; k <= plot::kThresholds; ++k)
            a.colours.thresholds[s][static_cast<std::size_t>(k - 1)] = r.get_real("CUTS", k, set);
        a.NUMCUTS[s] = r.get_int("NUMCUTS", set);
    }
    a.IC1 = r.get_int("IC1");
    a.IC2 = r.get_int("IC2");
    a.IR1 = r.get_int("IR1");
    a.IR2 = r.get_int("IR2");
    a.IL1 = r.get_int("IL1");
    a.IL2 = r.get_int("IL2");
    a.SECMODE = r.get_int("SECMODE");
    a.IDIR = r.get_int("IDIR");
    a.ISTEP = r.get_int("ISTEP");
    a.INCSET = r.get_int("INCSET");
    a.SECNAME = r.get_text("SECNAME");
    a.IPOLY = r.get_int("IPOLY");
    // A name is taken even when its outline is switched off; SHOWOUTLINES decides later whether
    // the file is looked at.
    for (int k = 1; k <= kTriangleFiles; ++k) {
        a.SHOWOUTLINES[static_cast<std::size_t>(k - 1)] = r.get_int("SHOWOUTLINES", k);
        a.TRIFILE[static_cast<std::size_t>(k - 1)] = r.get_text("TRIFILE", k);
    }
    return a;
}

}  // namespace tincut
