/*
 * Holds the byte layout of a GAMVR answer record in one static table and unpacks a record into a
 * plain GamvrAnswers. The decoder finds its values by field name, so names must agree between the
 * two functions, while offsets are written in the table alone. Direction arrays have 32 slots in
 * the record, of which the batch names reach nine.
 */
#include "variogram/gamvr_answers.hpp"

#include "fortio/codec.hpp"

namespace variogram {

namespace ans = frame::ans;
using ans::lim;
using ans::NONE;

const frame::AnswerTable& gamvr_answers() {
    // The fields fill the record without a gap: ANSNAME follows the first word at byte 4 and
    // RESINTS ends at 4544 + 66 * 4 = 4808, the record length. No array can grow without moving
    // its neighbours: the 32 words of KLAG from 592 end at 720, where NCODE starts. The entries
    // are not in storage order, because the batch setter depends on their sequence.
    static const frame::AnswerTable t{"GAMVR", kGamvrRecordLength, {
        ans::text("ANSNAME", 4, 64),
        ans::real("ANG", 80, NONE, NONE).array(32).batch(9),
        ans::real("DIP", 208, lim(0, "0."), lim(90, "90.")).array(32).batch(9),
        ans::real("TILT", 336, lim(-90, "-90."), lim(90, "90.")).array(32).batch(9),
        ans::real("CLASS", 464, lim(0, "0."), NONE).array(32).batch(9),
        ans::integer("KLAG", 592, lim(1, "1"), lim(25, "25")).array(32).batch(9),
        ans::real("XWIN", 888, lim(0, "0."), lim(90, "90.")).array(32).batch(9),
        ans::real("XBAND", 1016, lim(0, "0."), NONE).array(32).batch(9),
        ans::real("ZWIN", 1144, lim(0, "0."), lim(90, "90.")).array(32).batch(9),
        ans::real("ZBAND", 1272, lim(0, "0."), NONE).array(32).batch(9),
        ans::text("VTITL", 1804, 64).array(32).batch(9),
        ans::integer("NCODE", 720, lim(0, "0"), lim(20, "20")),
        ans::integer("ICODE", 724, lim(1, "1"), lim(9999, "9999")).array(20),
        ans::integer("ILOG", 804, lim(0, "0"), lim(1, "1")),
        ans::real("THIRD", 808, NONE, NONE),
        ans::integer("ICOG", 812, lim(0, "0"), lim(1, "1")),
        ans::real("COGMIN", 816, NONE, NONE),
        ans::real("COGMAX", 820, NONE, NONE),
        ans::text("ITITL", 824, 64),
        ans::integer("TILTTYPE", 3856, lim(1, "1"), lim(2, "2")),
        ans::integer("NUMDIR", 76, lim(1, "1"), lim(9, "9")),

        ans::integer("RES68", 68).no_batch(),
        ans::integer("IDTYPE", 72).no_batch(),
        ans::logical("IMATCH", 1400),
        ans::logical("MATCH", 1404, 1).array(20, 20),
        ans::real("RES3852", 3852).no_batch(),
        ans::integer("IRKLAB", 3860).no_batch(),
        ans::integer("ILIMIT", 3864).no_batch(),
        ans::integer("IROW1", 3868).no_batch(),
        ans::integer("IROW2", 3872).no_batch(),
        ans::integer("ICOL1", 3876).no_batch(),
        ans::integer("ICOL2", 3880).no_batch(),
        ans::integer("ILEV1", 3884).no_batch(),
        ans::integer("ILEV2", 3888).no_batch(),
        ans::integer("IPOLY", 3892).no_batch(),
        ans::text("POLYNAM", 3896, 512).no_batch(),
        ans::integer("IVTYPE", 4408).no_batch(),
        ans::integer("IVALAB", 4412).no_batch(),
        ans::integer("DOWNHOLE", 4416).array(32).no_batch(),
        ans::integer("RESINTS", 4544).array(66).no_batch(),
    }};
    return t;
}

// No limits are applied here: NUMDIR and NCODE come out as stored, so a loop over them needs its
// own bound. RES68, RES3852 and RESINTS are not copied, so a record cannot be rebuilt from the
// result alone.
GamvrAnswers decode_gamvr_answers(const frame::AnswerRecord& r) {
    GamvrAnswers a;
    a.ISET = r.pointer();
    a.ANSNAME = r.get_text("ANSNAME");
    a.IDTYPE = r.get_int("IDTYPE");
    a.NUMDIR = r.get_int("NUMDIR");
    // Every slot is decoded whatever NUMDIR says. Record subscripts count from 1, the arrays from
    // 0.
    for (int i = 1; i <= kMaxDirections; ++i) {
        Direction& d = a.dir[static_cast<std::size_t>(i - 1)];
        d.ANG = r.get_real("ANG", i);
        d.DIP = r.get_real("DIP", i);
        d.TILT = r.get_real("TILT", i);
        d.CLASS = r.get_real("CLASS", i);
        d.KLAG = r.get_int("KLAG", i);
        d.XWIN = r.get_real("XWIN", i);
        d.XBAND = r.get_real("XBAND", i);
        d.ZWIN = r.get_real("ZWIN", i);
        d.ZBAND = r.get_real("ZBAND", i);
        d.DOWNHOLE = r.get_int("DOWNHOLE", i);
        a.VTITL[static_cast<std::size_t>(i - 1)] = r.get_text("VTITL", i);
    }
    a.NCODE = r.get_int("NCODE");
    for (int i = 1; i <= kMaxCodes; ++i) a.ICODE[static_cast<std::size_t>(i - 1)] = r.get_int("ICODE", i);
    a.ILOG = r.get_int("ILOG");
    a.THIRD = r.get_real("THIRD");
    a.ICOG = r.get_int("ICOG");
    a.COGMIN = r.get_real("COGMIN");
    a.COGMAX = r.get_real("COGMAX");
    a.ITITL = r.get_text("ITITL");
    a.IMATCH = r.get_bool("IMATCH");
    // get_bool leaves only a truth value, so the same word is read again as an integer to keep its
    // number. The table must keep a field named IMATCH, since the pointer is used without a test.
    a.IMATCH_word = fortio::get_i32(r.bytes(), gamvr_answers().field("IMATCH")->offset);
    // Copied element by element because the record runs through the first subscript fastest and
    // the C++ array through the last.
    for (int i = 1; i <= kMaxCodes; ++i)
        for (int j = 1; j <= kMaxCodes; ++j)
            a.MATCH[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] = r.get_bool("MATCH", i, j);
    a.TILTTYPE = r.get_int("TILTTYPE");
    a.IRKLAB = r.get_int("IRKLAB");
    a.ILIMIT = r.get_int("ILIMIT");
    a.IROW1 = r.get_int("IROW1");
    a.IROW2 = r.get_int("IROW2");
    a.ICOL1 = r.get_int("ICOL1");
    a.ICOL2 = r.get_int("ICOL2");
    a.ILEV1 = r.get_int("ILEV1");
    a.ILEV2 = r.get_int("ILEV2");
    a.IPOLY = r.get_int("IPOLY");
    a.POLYNAM = r.get_text("POLYNAM");
    a.IVTYPE = r.get_int("IVTYPE");
    a.IVALAB = r.get_int("IVALAB");
    return a;
}

}  // namespace variogram
