/*
 * Describes the layout of HULDXF's answer record and unpacks such a record into an Answers
 * structure. The table gives each field a name, a byte offset, limits and, for arrays, a length;
 * decode_answers() then fetches the values by those same names. A field that is renamed or added
 * therefore has to be changed in both places, and an offset must agree with the records already
 * stored.
 */
#include "programs/huldxf/huldxf_answers.hpp"

namespace huldxf {

namespace ans = frame::ans;

// Built once, on the first call. List order is not byte order: MAXVAL stands before MINVAL here
// but lies after it, at 488 against 88. Neighbouring offsets must leave room for whole arrays: 488
// - 88 = 400 bytes is 100 four-byte reals, and FILEROOT's 17720 - 4920 = 12800 bytes is 100 texts
// of 128.
const frame::AnswerTable& huldxf_answers() {
    // In the order the setter holds the names; the offsets place the fields.
    static const frame::AnswerTable t{"HULDXF", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64),
        ans::integer("NUMROK", 72, ans::lim(1, "1"), ans::lim(100, "100")),
        ans::integer("NUMFILES", 20928, ans::lim(1, "1"), ans::lim(100, "100")),
        ans::integer("MODEL", 76, ans::lim(0, "0"), ans::lim(2, "2")),
        ans::integer("GLAB", 80, ans::lim(1, "1"), ans::lim(99, "99")),
        ans::integer("GMOD", 84, ans::lim(1, "1"), ans::lim(6, "6")),
        ans::integer("ROCKLABEL", 20932, ans::lim(1, "1"), ans::lim(99, "99")),
        ans::integer("ROCKMODEL", 20936, ans::lim(0, "0"), ans::lim(6, "6")),
        ans::integer("IC1", 888, ans::lim(1, "1"), ans::NCOL),
        ans::integer("IC2", 892, ans::lim(1, "1"), ans::NCOL),
        ans::integer("IR1", 896, ans::lim(1, "1"), ans::NROW),
        ans::integer("IR2", 900, ans::lim(1, "1"), ans::NROW),
        ans::integer("ISTARTL", 904, ans::lim(1, "1"), ans::NLEV),
        ans::integer("ISTOPL", 908, ans::lim(1, "1"), ans::NLEV),
        ans::integer("MINED", 912, ans::lim(0, "0"), ans::lim(1, "1")),
        ans::integer("UNMINED", 916, ans::lim(0, "0"), ans::lim(1, "1")),
        ans::integer("WRITEFACEFILE", 20920, ans::lim(0, "0"), ans::lim(1, "1")),
        ans::integer("WRITEDXFFILE", 20924, ans::lim(0, "0"), ans::lim(1, "1")),
        ans::integer("ROCKS", 920, ans::lim(0, "0"), ans::lim(9999, "9999")).array(kMaxRocks),
        ans::real("MAXVAL", 488).array(kMaxRoots),
        ans::real("MINVAL", 88).array(kMaxRoots),
        ans::text("FILEROOT", 4920, kRootLength).array(kMaxRoots),
        ans::text("ACADLAYER", 17720, kLayerLength).array(kMaxRoots),
        // The record-length word and the stretches no answer uses.
        ans::integer("RES68", 68).no_batch(),
        ans::integer("RES1320", 1320).array(900).no_batch(),
        ans::integer("RES20940", 20940).array(98).no_batch(),
        ans::real("RES21332", 21332).array(100).no_batch(),
        ans::text("RES21732", 21732, 480).no_batch(),
    }};
    return t;
}

// The RES fields are not carried over, and no limits are checked here.
Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.NUMROK = r.get_int("NUMROK");
    a.MODEL = r.get_int("MODEL");
    a.GLAB = r.get_int("GLAB");
    a.GMOD = r.get_int("GMOD");
    a.IC1 = r.get_int("IC1");
    a.IC2 = r.get_int("IC2");
    a.IR1 = r.get_int("IR1");
    a.IR2 = r.get_int("IR2");
    a.ISTARTL = r.get_int("ISTARTL");
    a.ISTOPL = r.get_int("ISTOPL");
    a.MINED = r.get_int("MINED");
    a.UNMINED = r.get_int("UNMINED");
    // Record elements are numbered from 1, the C++ arrays from 0. The whole array is copied
    // whatever NUMROK says, so users of ROCKS have to apply the count themselves.
    for (int i = 1; i <= kMaxRocks; ++i) a.ROCKS[static_cast<std::size_t>(i - 1)] = r.get_int("ROCKS", i);
    // The four arrays run in parallel: index k holds the value range, file root and layer of the
    // same root.
    for (int i = 1; i <= kMaxRoots; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        a.MINVAL[k] = r.get_real("MINVAL", i);
        a.MAXVAL[k] = r.get_real("MAXVAL", i);
        a.FILEROOT[k] = r.get_text("FILEROOT", i);
        a.ACADLAYER[k] = r.get_text("ACADLAYER", i);
    }
    a.WRITEFACEFILE = r.get_int("WRITEFACEFILE");
    a.WRITEDXFFILE = r.get_int("WRITEDXFFILE");
    a.NUMFILES = r.get_int("NUMFILES");
    a.ROCKLABEL = r.get_int("ROCKLABEL");
    a.ROCKMODEL = r.get_int("ROCKMODEL");
    return a;
}

}  // namespace huldxf
