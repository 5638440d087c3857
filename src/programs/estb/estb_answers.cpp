/*
 * Describes the ESTB answer record as a table of named fields and reads the current answers
 * through it. load_estb_answers is the whole path at the start of a run: it opens the answer set,
 * lets the batch override change it, reads the current record and closes the channel. The other
 * functions work on one step of that path or on the record it returns, from which variogram_model
 * takes the kriging model.
 */
#include "programs/estb/estb_answers.hpp"

#include "fortio/channels.hpp"
#include "kriging/model_answers.hpp"

namespace estb {

namespace ans = frame::ans;
using ans::lim;
using ans::NONE;

// The table is built at the first call and then shared by reference. The offsets form a chain up
// to the record's end: RESTEXT takes 1000 bytes from 544 to 1544, 100 reals reach 1944, and 97
// integers reach 2332, where ITSORT starts; INPUTLABEL at 2340 ends at 2344. A field that is moved
// or resized must not overlap its neighbours.
const frame::AnswerTable& estb_answers() {
    // Batch fields in the order the setter compares their names (the fields
    // both estimation records share first), then those the template cannot
    // set.
    static const frame::AnswerTable t{"ESTB", kAnswerRecordLength, kriging::estimation_answer_fields({
        ans::integer("UKLABNUM", 416, lim(1, "1"), lim(99, "99")).array(1),
        ans::integer("NUMUKLAB", 420, lim(1, "1"), lim(99, "99")),
        ans::integer("UKVINTRP", 424, lim(1, "1"), lim(99, "99")).array(1),
        ans::integer("NODETAIL", 436, lim(0, "0"), lim(1, "1")),
        ans::integer("IRESET", 336, lim(0, "0"), lim(1, "1")),
        ans::integer("UPDATE", 440, lim(0, "0"), lim(2, "2")),
        ans::integer("STOREPASS", 444, lim(0, "0"), lim(1, "1")),
        ans::integer("PASSLABEL", 448, lim(1, "1"), lim(99, "99")),
        ans::integer("PASSMODEL", 452, lim(1, "1"), lim(6, "6")),
        ans::integer("PASSNUMBER", 456, NONE, NONE),
        ans::integer("INITPASS", 460, lim(0, "0"), lim(1, "1")),
        ans::integer("INITPASSVALUE", 464, NONE, NONE),
        ans::integer("DEBUGROW", 468, lim(1, "1"), NONE),
        ans::integer("DEBUGCOLUMN", 472, lim(1, "1"), NONE),
        ans::integer("DEBUGLEVEL", 476, lim(1, "1"), NONE),
        ans::integer("ROT1LAB", 480, lim(0, "0"), lim(99, "99")),
        ans::integer("ROT2LAB", 484, lim(0, "0"), lim(99, "99")),
        ans::integer("ROT3LAB", 488, lim(0, "0"), lim(99, "99")),
        ans::integer("AR2LAB", 492, lim(0, "0"), lim(99, "99")),
        ans::integer("AR3LAB", 496, lim(0, "0"), lim(99, "99")),
        ans::integer("ROT1MOD", 500, lim(0, "0"), lim(99, "99")),
        ans::integer("ROT2MOD", 504, lim(0, "0"), lim(99, "99")),
        ans::integer("ROT3MOD", 508, lim(0, "0"), lim(99, "99")),
        ans::integer("AR2MOD", 512, lim(0, "0"), lim(6, "6")),
        ans::integer("AR3MOD", 516, lim(0, "0"), lim(6, "6")),
        ans::integer("DOONTHEFLY", 520, lim(0, "0"), lim(1, "1")),
        ans::integer("USE_ROT1", 524, lim(0, "0"), lim(1, "1")),
        ans::integer("USE_ROT2", 528, lim(0, "0"), lim(1, "1")),
        ans::integer("USE_ROT3", 532, lim(0, "0"), lim(1, "1")),
        ans::integer("USE_AR2", 536, lim(0, "0"), lim(1, "1")),
        ans::integer("USE_AR3", 540, lim(0, "0"), lim(1, "1")),
        ans::integer("ITSORT", 2332, lim(1, "1"), lim(4, "4")),
        ans::integer("INPUTLABEL", 2340, lim(0, "0"), lim(99, "99")),
        ans::integer("OUTPUTLABEL", 2336, lim(0, "0"), lim(99, "99")),

        ans::integer("RESINT", 68).no_batch(),
        ans::integer("SECONDOUT", 76).no_batch(),
        ans::integer("LOGFLAG", 84).no_batch(),
        ans::real("LOGCONST", 88).no_batch(),
        ans::integer("IACC", 340).no_batch(),
        ans::real("RESREAL", 344).no_batch(),
        ans::text("RUNTITLE", 348, 64).no_batch(),
        ans::text("RESTEXT", 544, 1000).no_batch(),
        ans::real("RESREALS", 1544).array(100).no_batch(),
        ans::integer("RESINTS", 1944).array(97).no_batch(),
    })};
    return t;
}

frame::AnswerRecord read_estb_answers(int channel) {
    std::int32_t current = 1;
    // current stays 1 unless the call changes it; set_pointer then puts that number into the
    // record.
    frame::AnswerRecord rec = frame::read_current_answers(estb_answers(), channel, &current);
    rec.set_pointer(current);
    return rec;
}

frame::AnswerRecord load_estb_answers() {
    const frame::AnswerTable& table = estb_answers();
    frame::open_answer_set(table, kAnswerChannel, "ESTB.ANS", "ERROR: Answerfile ESTB.ANS does not exist");
    // The override works on the open answer set, so it has to come before the read; later its
    // values would not reach rec.
    frame::apply_batch_override(table, kAnswerChannel);
    frame::AnswerRecord rec = read_estb_answers(kAnswerChannel);
    fortio::channels().close(kAnswerChannel);
    return rec;
}

kriging::VariogramModel variogram_model(const frame::AnswerRecord& rec) {
    return kriging::variogram_model_of(rec);
}

}  // namespace estb
