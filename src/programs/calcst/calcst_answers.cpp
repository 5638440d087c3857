/*
 * Describes the byte layout and the accepted ranges of CALCST's answer record, and picks the
 * answer file for a project type. The table is built once and shared by reference, so whatever
 * reads or writes an answer through it uses the same offsets, widths and limits. Array fields are
 * addressed by 1-based subscripts, as rock_list does with VALIDROCK. The file name is chosen
 * separately, from the project type alone, and every set has this one record layout.
 */
#include "programs/calcst/calcst_answers.hpp"

namespace calcst {

namespace ans = frame::ans;

namespace {

// A bound carries its number twice, as a value and as text, so both must be changed together.
constexpr frame::AnswerBound lo0 = ans::lim(0, "0"), lo1 = ans::lim(1, "1");
constexpr frame::AnswerBound hi1 = ans::lim(1, "1"), hi99 = ans::lim(99, "99");
constexpr frame::AnswerBound model_min = lo1, model_max = ans::lim(6, "6");  // the six model types
constexpr frame::AnswerBound code_max = ans::lim(9999, "9999");

}  // namespace

// Built on the first call and kept for the life of the program, so callers may hold on to the
// reference.
const frame::AnswerTable& calcst_answers() {
    // The second argument is a byte offset, and the fields follow each other without gaps: ICODE
    // starts at 104 and holds 8 words of 4 bytes, so OUTLAB starts at 136. The last field ends at
    // 6332 + 1020 = 7352, the record length. Widening or inserting a field would shift all later
    // offsets and break answer sets already on disk; the reserved fields hold their places for the
    // same reason.
    static const frame::AnswerTable t{"CALCST", kAnswerRecordLength, {
        ans::integer("CURRENTSET", 0).no_batch(),
        ans::text("ANSNAME", 4, 64),
        // Reserved: the editor writes no record length here; the word is
        // carried as read.
        ans::integer("RESERVED68", 68).no_batch(),
        ans::integer("LAB", 72, lo0, hi99).array(8),
        ans::integer("ICODE", 104, model_min, model_max).array(8),
        ans::integer("OUTLAB", 136, lo0, hi99),
        ans::integer("OUTICODE", 140, model_min, model_max),
        ans::text("VARNAME", 144, 6).array(8),
        ans::text("INTVARNAME", 192, 6).array(2),
        ans::text("NAMEMISSING", 204, 6),
        ans::text("VARFORMULA", 210, 256).array(8),
        ans::text("INTFORMULA", 2258, 256).array(2),
        ans::text("MAINFORMULA", 2770, 512),
        ans::integer("USEVARFORMULA", 3282, lo0, hi1).array(8),
        ans::integer("NUMROK", 3314, lo1, ans::lim(100, "100")),
        ans::integer("IROK", 3318, lo1, code_max).array(100).batch(20),
        ans::integer("NUMVARS", 3718, lo1, ans::lim(8, "8")),
        ans::integer("NUMINTVARS", 3722, lo1, ans::lim(2, "2")),
        ans::text("RESERVED3726", 3726, 2).no_batch(),
        ans::real("VMISS", 3728).array(8),
        ans::integer("CALCMISSING", 3760, lo0, hi1).array(8),
        ans::integer("USEOUTMISS", 3792, lo0, hi1),
        ans::real("OUTMISS", 3796),
        ans::integer("TESTMODE", 3800).no_batch(),
        // TESTVAL(t, i): test set t of input i, the test set varying fastest.
        ans::real("TESTVAL", 3804).array(3, 8).no_batch(),
        ans::text("RESERVED3900", 3900, 640).no_batch(),
        ans::integer("USEROCKLIMIT", 4540).no_batch(),
        ans::integer("NROCKS", 4544, lo0, ans::lim(100, "100")),
        ans::integer("VALIDROCK", 4548, lo0, code_max).array(99),
        ans::integer("ALTROCKLABEL", 4944).no_batch(),
        ans::integer("ALTROCKMODEL", 4948).no_batch(),
        ans::integer("SUBCATEGORY", 4952, lo0, hi1),
        ans::integer("SUBCATLABEL", 4956, lo0, hi99),
        ans::integer("SUBCATMODEL", 4960, model_min, model_max),
        ans::integer("KVRPITLIMIT", 4964, lo0, hi1),
        ans::integer("USEMODLIMIT", 4968, lo0, hi1),
        ans::integer("IR1", 4972, lo1, ans::NROW),
        ans::integer("IR2", 4976, lo1, ans::NROW),
        ans::integer("IC1", 4980, lo1, ans::NCOL),
        ans::integer("IC2", 4984, lo1, ans::NCOL),
        ans::integer("IL1", 4988, lo1, ans::NLEV),
        ans::integer("IL2", 4992, lo1, ans::NLEV),
        ans::integer("USEPOLYLIMIT", 4996, lo0, hi1),
        ans::text("POLYFILENAME", 5000, 512),
        ans::integer("SUBROCK", 5512, lo0, code_max).array(10),
        ans::integer("USESUB", 5552, lo0, hi1).array(10),
        ans::text("NAMESUB", 5592, 32).array(10),
        ans::integer("NCAT", 5912, lo1, ans::lim(10, "10")),
        ans::integer("USESURFACELIMIT", 5916, lo0, hi1),
        ans::integer("TOPSURFACE", 5920, lo0, hi99),
        ans::integer("BOTTOMSURFACE", 5924, lo0, hi99),
        ans::integer("USEPOS", 5928).array(24).no_batch(),
        ans::text("RESERVED6024", 6024, 24).no_batch(),
        ans::text("POSNAME", 6048, 6).array(24).no_batch(),
        ans::text("RESERVED6192", 6192, 136).no_batch(),
        ans::integer("INIT", 6328, lo0, hi1),
        ans::text("RESERVED6332", 6332, 1020).no_batch(),
    }};
    return t;
}

// Types 3 and 5 share one set. A type outside 1 to 5 gets the general set, although kind_of treats
// it as grade and rock models just like 3 and 5.
std::string answer_set_name(int project_type) {
    switch (project_type) {
        case 1: return "CALCSTS.ANS";
        case 2: return "CALCSTT.ANS";
        case 3:
        case 5: return "CALCSTG.ANS";
        case 4: return "CALCSTC.ANS";
        default: return "CALCST.ANS";
    }
}

}  // namespace calcst
