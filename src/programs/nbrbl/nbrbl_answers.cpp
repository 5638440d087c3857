/*
 * Describes the NBRBL answer record and moves it to and from the Answers structure. answer_table
 * gives each answer a name, a place in the record and, for most, its limits. each_answer pairs
 * those names with the members of Answers, and read_answers and write_answers run it with a getter
 * or a setter. check_answers then tests the values of a filled structure and hands back a message
 * instead of stopping the run. The names link the parts, so a renamed answer must change in the
 * table and in each_answer together.
 */
#include "nbrbl_answers.hpp"

namespace nbrbl {

namespace ans = frame::ans;

namespace {

// A limit carries both a number and its text. I0 and R0 are the same number, but the text for real
// answers has a decimal point.
constexpr auto I0 = ans::lim(0, "0");
constexpr auto I1 = ans::lim(1, "1");
constexpr auto R0 = ans::lim(0, "0.");
constexpr auto I99 = ans::lim(99, "99");

}  // namespace

// The offsets leave no gaps, with 4 bytes for each number: AX at 80 holds 3 x 5 reals and ends at
// 140, where AROT(1) starts, and ICODE at 156 holds 20 integers and ends at 236, where MCODE
// starts. Entries named after their offset, such as TEXT396 or INTS1940, fill the space between
// answers; each_answer does not carry them. The column, row and level limits are symbolic instead
// of fixed numbers.
const frame::AnswerTable& answer_table() {
    static const frame::AnswerTable t{"NBRBL", kAnswerRecl, {
        ans::text("ANSNAME", 4, 64),
        ans::integer("IRECL", 68).no_batch(),
        ans::real("RANGE", 72, R0, ans::NONE),
        ans::integer("ISO", 76, I0, I1),
        ans::real("AX", 80, R0, ans::NONE).array(3, 5).batch(3),
        ans::real("AROT(1)", 140, R0, ans::lim(360, "360.")),
        ans::real("AROT(2)", 144, R0, ans::lim(90, "90.")),
        ans::real("AROT(3)", 148, ans::lim(-90, "-90."), ans::lim(90, "90.")),
        ans::integer("NCODE", 152, I0, ans::lim(20, "20")),
        ans::integer("ICODE", 156, I1, ans::lim(9999, "9999")).array(20),
        ans::integer("MCODE", 236, I0, ans::lim(20, "20")),
        ans::integer("JCODE", 240, I1, ans::lim(9999, "9999")).array(20),
        ans::integer("ITSORT", 320, I1, ans::lim(4, "4")),
        ans::integer("IOPT", 324, I1, ans::lim(2, "2")),
        ans::integer("ISECTPT", 328, I1, ans::lim(32, "32")),
        ans::integer("IC1", 332, I1, ans::NCOL),
        ans::integer("IC2", 336, I1, ans::NCOL),
        ans::integer("IR1", 340, I1, ans::NROW),
        ans::integer("IR2", 344, I1, ans::NROW),
        ans::integer("IL1", 348, I1, ans::NLEV),
        ans::integer("IL2", 352, I1, ans::NLEV),
        ans::integer("MAXPTHOLE", 356, I1, I99),
        ans::integer("CHECKSTORENUMDH", 360, I0, I1),
        ans::integer("LABELNUMDH", 364, I1, I99),
        ans::integer("MODELNUMDH", 368, I1, I99),
        ans::integer("INITNUMDH", 372, I0, I1),
        ans::integer("CHECKSTORENUMSAMP", 376, I0, I1),
        ans::integer("LABELNUMSAMP", 380, I1, I99),
        ans::integer("MODELNUMSAMP", 384, I1, I99),
        ans::integer("INITNUMSAMP", 388, I0, I1),
        ans::integer("SQUARECHECK", 392, I0, ans::lim(3, "3")),
        ans::text("TEXT396", 396, 20).no_batch(),
        ans::integer("UKMODTYPE", 416, I1, ans::lim(5, "5")),
        ans::integer("UKRIGE", 420, I0, ans::lim(4, "4")),
        ans::integer("NUMUKLAB", 424, I0, I99),
        ans::integer("UKLABNUM", 428, I0, I99),
        ans::integer("UKSEARCH", 432, I0, I99),
        ans::real("UKSLIM", 436, R0, ans::NONE),
        ans::integer("UKMODLAB", 440, I1, I99),
        ans::integer("TILTTYPE", 444, I1, ans::lim(2, "2")),
        ans::integer("INTS448", 448).array(3).no_batch(),
        ans::integer("ROT1LAB", 460, I1, I99),
        ans::integer("ROT2LAB", 464, I1, I99),
        ans::integer("ROT3LAB", 468, I1, I99),
        ans::integer("AR2LAB", 472, I1, I99),
        ans::integer("AR3LAB", 476, I1, I99),
        ans::integer("ROT1MOD", 480, I1, I99),
        ans::integer("ROT2MOD", 484, I1, I99),
        ans::integer("ROT3MOD", 488, I1, I99),
        ans::integer("AR2MOD", 492, I1, I99),
        ans::integer("AR3MOD", 496, I1, I99),
        ans::integer("DOONTHEFLY", 500, I0, I1),
        ans::integer("USE_ROT1", 504, I0, I1),
        ans::integer("USE_ROT2", 508, I0, I1),
        ans::integer("USE_ROT3", 512, I0, I1),
        ans::integer("USE_AR2", 516, I0, I1),
        ans::integer("USE_AR3", 520, I0, I1),
        ans::real("RANGEISOMAX", 524, R0, ans::NONE),
        ans::text("TEXT528", 528, 1000).no_batch(),
        ans::real("REALS1528", 1528).array(96).no_batch(),
        ans::real("HICUT", 1912, R0, ans::NONE),
        ans::real("HIRANGE", 1916, R0, ans::NONE).array(3),
        ans::integer("INPUTROCKLABEL", 1928, I0, ans::NONE),
        ans::integer("MODELROCKLABEL", 1932, I0, ans::NONE),
        ans::integer("MODELROCKTYPE", 1936, I0, ans::NONE),
        ans::integer("INTS1940", 1940).array(93).no_batch(),
        ans::integer("INPUTLABEL", 2312, I1, I99),
        ans::integer("ABOVE", 2316, I0, I1),
        ans::integer("HICUTRANGE", 2320, I0, I1),
        ans::integer("DHBYNAME", 2324, I0, I1),
    }};
    return t;
}

namespace {

// One list of the named answers, used in both directions so that reading
// and writing can never disagree.
template <class Rec, class A>
void each_answer(Rec& rec, A& a, auto&& f) {
    // Real answers are addressed by two indices and integers by one, all counted from 1, and the
    // form used has to suit the type of the member. An answer that is in the table but has no line
    // here is neither read nor written by the functions below.
    f(rec, "RANGE", a.RANGE, 1, 1);
    f(rec, "ISO", a.ISO, 1);
    // The table gives AX three rows and five columns, but only the first column is moved; the
    // other twelve values never reach Answers.
    for (int i = 1; i <= 3; ++i) f(rec, "AX", a.AX[static_cast<std::size_t>(i - 1)], i, 1);
    // The three angles are separate table entries because their limits differ: 0 to 360, 0 to 90
    // and -90 to 90. The number in brackets is part of the name, so the index stays 1, 1.
    f(rec, "AROT(1)", a.AROT[0], 1, 1);
    f(rec, "AROT(2)", a.AROT[1], 1, 1);
    f(rec, "AROT(3)", a.AROT[2], 1, 1);
    f(rec, "NCODE", a.NCODE, 1);
    // All 20 slots are moved whatever NCODE says, so codes beyond the count survive a read
    // followed by a write. JCODE is treated the same way.
    for (int i = 1; i <= 20; ++i) f(rec, "ICODE", a.ICODE[static_cast<std::size_t>(i - 1)], i);
    f(rec, "MCODE", a.MCODE, 1);
    for (int i = 1; i <= 20; ++i) f(rec, "JCODE", a.JCODE[static_cast<std::size_t>(i - 1)], i);
    f(rec, "ITSORT", a.ITSORT, 1);
    f(rec, "IOPT", a.IOPT, 1);
    f(rec, "ISECTPT", a.ISECTPT, 1);
    f(rec, "IC1", a.IC1, 1);
    f(rec, "IC2", a.IC2, 1);
    f(rec, "IR1", a.IR1, 1);
    f(rec, "IR2", a.IR2, 1);
    f(rec, "IL1", a.IL1, 1);
    f(rec, "IL2", a.IL2, 1);
    f(rec, "MAXPTHOLE", a.MAXPTHOLE, 1);
    f(rec, "CHECKSTORENUMDH", a.CHECKSTORENUMDH, 1);
    f(rec, "LABELNUMDH", a.LABELNUMDH, 1);
    f(rec, "MODELNUMDH", a.MODELNUMDH, 1);
    f(rec, "INITNUMDH", a.INITNUMDH, 1);
    f(rec, "CHECKSTORENUMSAMP", a.CHECKSTORENUMSAMP, 1);
    f(rec, "LABELNUMSAMP", a.LABELNUMSAMP, 1);
    f(rec, "MODELNUMSAMP", a.MODELNUMSAMP, 1);
    f(rec, "INITNUMSAMP", a.INITNUMSAMP, 1);
    f(rec, "SQUARECHECK", a.SQUARECHECK, 1);
    f(rec, "UKMODTYPE", a.UKMODTYPE, 1);
    f(rec, "UKRIGE", a.UKRIGE, 1);
    f(rec, "NUMUKLAB", a.NUMUKLAB, 1);
    f(rec, "UKLABNUM", a.UKLABNUM, 1);
    f(rec, "UKSEARCH", a.UKSEARCH, 1);
    f(rec, "UKSLIM", a.UKSLIM, 1, 1);
    f(rec, "UKMODLAB", a.UKMODLAB, 1);
    f(rec, "TILTTYPE", a.TILTTYPE, 1);
    f(rec, "ROT1LAB", a.ROT1LAB, 1);
    f(rec, "ROT2LAB", a.ROT2LAB, 1);
    f(rec, "ROT3LAB", a.ROT3LAB, 1);
    f(rec, "AR2LAB", a.AR2LAB, 1);
    f(rec, "AR3LAB", a.AR3LAB, 1);
    f(rec, "ROT1MOD", a.ROT1MOD, 1);
    f(rec, "ROT2MOD", a.ROT2MOD, 1);
    f(rec, "ROT3MOD", a.ROT3MOD, 1);
    f(rec, "AR2MOD", a.AR2MOD, 1);
    f(rec, "AR3MOD", a.AR3MOD, 1);
    f(rec, "DOONTHEFLY", a.DOONTHEFLY, 1);
    f(rec, "USE_ROT1", a.USE_ROT1, 1);
    f(rec, "USE_ROT2", a.USE_ROT2, 1);
    f(rec, "USE_ROT3", a.USE_ROT3, 1);
    f(rec, "USE_AR2", a.USE_AR2, 1);
    f(rec, "USE_AR3", a.USE_AR3, 1);
    f(rec, "RANGEISOMAX", a.RANGEISOMAX, 1, 1);
    f(rec, "HICUT", a.HICUT, 1, 1);
    // Indices in the record start at 1 and those of the array at 0, hence the i - 1.
    for (int i = 1; i <= 3; ++i) f(rec, "HIRANGE", a.HIRANGE[static_cast<std::size_t>(i - 1)], i, 1);
    f(rec, "INPUTROCKLABEL", a.INPUTROCKLABEL, 1);
    f(rec, "MODELROCKLABEL", a.MODELROCKLABEL, 1);
    f(rec, "MODELROCKTYPE", a.MODELROCKTYPE, 1);
    f(rec, "INPUTLABEL", a.INPUTLABEL, 1);
    f(rec, "ABOVE", a.ABOVE, 1);
    f(rec, "HICUTRANGE", a.HICUTRANGE, 1);
    f(rec, "DHBYNAME", a.DHBYNAME, 1);
}

}  // namespace

Answers read_answers(const frame::AnswerRecord& rec) {
    Answers a;
    // The name is handled apart because each_answer carries numbers only.
    a.ANSNAME = rec.get_text("ANSNAME");
    each_answer(rec, a, frame::AnswerGet{});
    return a;
}

// Sets only the answers that each_answer lists, plus the name. IRECL, the filler entries and the
// further columns of AX keep what the record already held, so the caller should pass a record
// whose other contents are to be kept.
void write_answers(const Answers& a, frame::AnswerRecord& rec) {
    rec.set_text("ANSNAME", a.ANSNAME);
    each_answer(rec, a, frame::AnswerPut{});
}

// Returns the message for the first answer that fails, or an empty string when all pass. The order
// of the tests therefore decides which of several bad answers is reported.
std::string check_answers(const Answers& a) {
    auto bad = [](const char* name, long v) {
        return std::string("ERROR: Answer ") + name + " = " + std::to_string(v) + " in NBRBL.ANS is out of range";
    };
    if (a.ITSORT < 1 || a.ITSORT > 4) return bad("ITSORT", a.ITSORT);
    if (a.INPUTLABEL < 1 || a.INPUTLABEL > 99) return bad("INPUTLABEL", a.INPUTLABEL);
    if (a.ISECTPT < 1 || a.ISECTPT > 32) return bad("ISECTPT", a.ISECTPT);
    // For the first column, row and level only the lower end is tested here; the upper limits
    // appear in the answer table.
    if (a.IC1 < 1) return bad("IC1", a.IC1);
    if (a.IR1 < 1) return bad("IR1", a.IR1);
    if (a.IL1 < 1) return bad("IL1", a.IL1);
    // ICODE and JCODE have 20 slots each, so a larger count would reach past their end.
    if (a.NCODE > 20) return bad("NCODE", a.NCODE);
    if (a.MCODE > 20) return bad("MCODE", a.MCODE);
    if (a.UKRIGE < 0 || a.UKRIGE > 4) return bad("UKRIGE", a.UKRIGE);
    // The search inside the block is isotropic whatever ISO says (the run
    // sets it so): its lengths are not used.
    const bool inside_block = a.IOPT == 1 && a.SQUARECHECK == 3;
    // ISO 0 needs no lengths and skips the test. The comparison is written as not above 0 so that
    // a NaN is refused too. With ISO 1 and lengths 50, 0 and 20, the message names AX(2,1).
    if (a.ISO != 0 && !inside_block)
        for (int i = 0; i < 3; ++i)
            if (!(a.AX[static_cast<std::size_t>(i)] > 0.0f))
                return std::string("ERROR: Answer AX(") + std::to_string(i + 1) +
                       ",1) in NBRBL.ANS must be above 0 for an anisotropic search";
    // Models the run names: a model type outside 1..10 or a label outside
    // 0..99 names no file.
    struct Model {
        // When this is false the type and label are not looked at, so leftover values of a feature
        // that is switched off do no harm.
        bool used;
        // The names go along with the values so that the message can point to the very answer that
        // is wrong.
        const char* type_name;
        std::int32_t type;
        const char* label_name;
        std::int32_t label;
    };
    // The rotation and AR models count only when DOONTHEFLY is 1; with 0, a USE_ROT1 of 1 does not
    // bring ROT1MOD and ROT1LAB into the test.
    const bool fly = a.DOONTHEFLY == 1;
    const Model models[] = {
        {a.CHECKSTORENUMDH == 1, "MODELNUMDH", a.MODELNUMDH, "LABELNUMDH", a.LABELNUMDH},
        {a.CHECKSTORENUMSAMP == 1, "MODELNUMSAMP", a.MODELNUMSAMP, "LABELNUMSAMP", a.LABELNUMSAMP},
        {a.MODELROCKLABEL != 0, "MODELROCKTYPE", a.MODELROCKTYPE, "MODELROCKLABEL", a.MODELROCKLABEL},
        {a.UKRIGE >= 1, "UKMODTYPE", a.UKMODTYPE, "UKMODLAB", a.UKMODLAB},
        {fly && a.USE_ROT1 == 1, "ROT1MOD", a.ROT1MOD, "ROT1LAB", a.ROT1LAB},
        {fly && a.USE_ROT2 == 1, "ROT2MOD", a.ROT2MOD, "ROT2LAB", a.ROT2LAB},
        {fly && a.USE_ROT3 == 1, "ROT3MOD", a.ROT3MOD, "ROT3LAB", a.ROT3LAB},
        {fly && a.USE_AR2 == 1, "AR2MOD", a.AR2MOD, "AR2LAB", a.AR2LAB},
        {fly && a.USE_AR3 == 1, "AR3MOD", a.AR3MOD, "AR3LAB", a.AR3LAB},
    };
    // With CHECKSTORENUMDH 1 and MODELNUMDH 11 the result names MODELNUMDH = 11; with
    // CHECKSTORENUMDH 0 the same 11 passes. The type is tested before the label, so a model with
    // both out of range is reported by its type.
    for (const Model& m : models) {
        if (!m.used) continue;
        if (m.type < 1 || m.type > 10) return bad(m.type_name, m.type);
        if (m.label < 0 || m.label > 99) return bad(m.label_name, m.label);
    }
    return {};
}

}  // namespace nbrbl
