/*
 * Lays out the answer record of the grade display run and copies it into a plain structure. The
 * table gives each field's name, byte offset and shape; decoding fetches the values by those
 * names, so a name or index base changed in one place must be changed in the other.
 */
#include "programs/shadef/shadef_answers.hpp"

namespace shadef {

namespace ans = frame::ans;

const frame::AnswerTable& shadef_answers() {
    // Offsets count bytes from 0 and the fields join without gaps: DSP_SYMBOL holds 501 * 11
    // values of 4 bytes, 22044 bytes from 2160, so DSP_CUTOFF starts at 24204. RES68 and RES24544
    // are not decoded.
    static const frame::AnswerTable t{"SHADEF", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RES68", 68).no_batch(),
        ans::text("DSPTITLE", 72, 64).no_batch(),
        ans::integer("NSYMROCK", 136).no_batch(),
        ans::integer("ROCKS", 140).array(kMaxRocks).no_batch(),
        ans::integer("GLABEL", 2140).no_batch(),
        ans::integer("GMODTYPE", 2144).no_batch(),
        ans::integer("SYMMETHOD", 2148).no_batch(),
        ans::real("SYMSIZE", 2152).no_batch(),
        ans::integer("NCUTS", 2156).no_batch(),
        // DSP_SYMBOL(k, c): rock index k from 0 (fastest), class c + 1 for c = 0..10.
        ans::integer("DSP_SYMBOL", 2160).array(kMaxRocks + 1, kMaxCuts + 1).first_index(0).no_batch(),
        ans::real("DSP_CUTOFF", 24204).array(kMaxCuts).no_batch(),
        ans::integer("DSP_COLOR", 24244).array(kMaxCuts + 1).first_index(0).no_batch(),
        ans::text("TSMPDIRECTORY", 24288, 256).no_batch(),
        ans::text("RES24544", 24544, 500).no_batch(),
    }};
    return t;
}

Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.DSPTITLE = r.get_text("DSPTITLE");
    a.NSYMROCK = r.get_int("NSYMROCK");
    for (int k = 1; k <= kMaxRocks; ++k) a.ROCKS[static_cast<std::size_t>(k - 1)] = r.get_int("ROCKS", k);
    a.GLABEL = r.get_int("GLABEL");
    a.GMODTYPE = r.get_int("GMODTYPE");
    a.SYMMETHOD = r.get_int("SYMMETHOD");
    a.SYMSIZE = r.get_real("SYMSIZE");
    a.NCUTS = r.get_int("NCUTS");
    // The rock index starts at 0 in the record as in the array, but the class index starts at 1,
    // hence c + 1.
    for (int k = 0; k <= kMaxRocks; ++k)
        for (int c = 0; c <= kMaxCuts; ++c)
            a.DSP_SYMBOL[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)] = r.get_int("DSP_SYMBOL", k, c + 1);
    for (int s = 1; s <= kMaxCuts; ++s) a.DSP_CUTOFF[static_cast<std::size_t>(s - 1)] = r.get_real("DSP_CUTOFF", s);
    for (int c = 0; c <= kMaxCuts; ++c) a.DSP_COLOR[static_cast<std::size_t>(c)] = r.get_int("DSP_COLOR", c);
    a.TSMPDIRECTORY = r.get_text("TSMPDIRECTORY");
    return a;
}

}  // namespace shadef
