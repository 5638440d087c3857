/*
 * Lays out the PRISMGEN answer record as one static table and builds a new set on it, with RECLEN
 * holding the table's own record length. The two paths fill bytes 72 to 583 and 584 to 1095, which
 * ends the 1096-byte record exactly.
 */
#include "programs/prismgen/prismgen.hpp"

namespace prismgen {

namespace ans = frame::ans;

const frame::AnswerTable& prismgen_answers() {
    static const frame::AnswerTable t{"PRISMGEN", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RECLEN", 68).no_batch(),
        ans::text("OUTFILE", 72, 512).no_batch(),
        ans::text("PLTFILE", 584, 512).no_batch(),
    }};
    return t;
}

frame::AnswerRecord new_answers() {
    frame::AnswerRecord r(prismgen_answers());
    r.set_text("ANSNAME", "Plot to 3D Rectangles ");
    r.set_int("RECLEN", static_cast<std::int32_t>(kAnswerRecordLength));
    r.set_text("OUTFILE", "3DRECT.DAT");
    r.set_text("PLTFILE", "XSECT.PLT");
    return r;
}

}  // namespace prismgen
