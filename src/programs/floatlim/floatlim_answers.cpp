/*
 * Defines the byte layout of the cone answer record and turns one such record into a plain
 * ConeAnswers. The table from cone_answers gives the names by which decode_answers looks up its
 * values, so a renamed field must change in both. Range checks are left to the caller.
 */
#include "programs/floatlim/floatlim_answers.hpp"

#include <algorithm>

namespace floatlim {

namespace ans = frame::ans;

const frame::AnswerTable& cone_answers() {
    // Numbers after the names are byte offsets and must stay contiguous: AZIMUTHS starts at 616
    // and holds 21 four-byte reals, so SLOPES starts at 616 + 84 = 700 and MONLAB at 784.
    static const frame::AnswerTable t{"FLOATLIM", 896, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("UNUSED68", 68).no_batch(),
        ans::integer("IPITST", 72).no_batch(),
        ans::integer("IPITEN", 76).no_batch(),
        ans::text("APXFIL", 80, 512).no_batch(),
        ans::real("TOPRND", 592).no_batch(),
        ans::real("MINPRF", 596).no_batch(),
        ans::real("BOTRAD", 600).no_batch(),
        ans::integer("LOWLEV", 604).no_batch(),
        ans::integer("NPAIRS", 608).no_batch(),
        ans::integer("ISLOPE", 612).no_batch(),
        ans::real("AZIMUTHS", 616).array(pitlimits::kMaxPairs).no_batch(),
        ans::real("SLOPES", 700).array(pitlimits::kMaxPairs).no_batch(),
        ans::integer("MONLAB", 784).no_batch(),
        ans::integer("MAXSCR", 788).no_batch(),
        ans::integer("IAPXLM", 792).no_batch(),
        ans::text("UNUSED796", 796, 100).no_batch(),
    }};
    return t;
}

ConeAnswers decode_answers(const frame::AnswerRecord& rec) {
    ConeAnswers a;
    a.ANSNAME = rec.get_text("ANSNAME");
    a.IPITST = rec.get_int("IPITST");
    a.IPITEN = rec.get_int("IPITEN");
    a.APXFIL = rec.get_text("APXFIL");
    a.TOPRND = rec.get_real("TOPRND");
    a.MINPRF = rec.get_real("MINPRF");
    a.BOTRAD = rec.get_real("BOTRAD");
    a.LOWLEV = rec.get_int("LOWLEV");
    a.NPAIRS = rec.get_int("NPAIRS");
    a.ISLOPE = rec.get_int("ISLOPE");
    // Only the loop bound is clamped: an NPAIRS of 30 reads 21 pairs and a negative one reads
    // none, while a.NPAIRS keeps the raw value for later checking.
    const int n = std::clamp(a.NPAIRS, 0, pitlimits::kMaxPairs);
    for (int i = 1; i <= n; ++i) {
        a.AZIMUTHS.push_back(rec.get_real("AZIMUTHS", i));
        a.SLOPES.push_back(rec.get_real("SLOPES", i));
    }
    a.MONLAB = rec.get_int("MONLAB");
    a.MAXSCR = rec.get_int("MAXSCR");
    a.IAPXLM = rec.get_int("IAPXLM");
    return a;
}

}  // namespace floatlim
