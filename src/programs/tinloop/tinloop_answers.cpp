/*
 * Describes the TINLOOP.ANS record by name, type and byte offset, and copies the fields the run
 * uses into an Answers struct.
 */
#include "programs/tinloop/tinloop_answers.hpp"

namespace tinloop {

namespace ans = frame::ans;

const frame::AnswerTable& tinloop_answers() {
    static const frame::AnswerTable t{"TINLOOP", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RECLEN", 68).no_batch(),
        ans::text("TRIFILE", 72, 512).no_batch(),
        ans::text("OUTFILE", 584, 512).no_batch(),
        ans::integer("ILEV1", 1096).no_batch(),
        ans::integer("ILEV2", 1100).no_batch(),
        ans::integer("UNUSED", 1104).array(4).no_batch(),
    }};
    return t;
}

// RECLEN and UNUSED are not copied. ILEV1 and ILEV2 arrive unchecked; a first level above the last
// makes an empty loop.
Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.TRIFILE = r.get_text("TRIFILE");
    a.OUTFILE = r.get_text("OUTFILE");
    a.ILEV1 = r.get_int("ILEV1");
    a.ILEV2 = r.get_int("ILEV2");
    return a;
}

}  // namespace tinloop
