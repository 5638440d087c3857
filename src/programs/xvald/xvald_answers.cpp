/*
 * Lays out the cross-validation answer record and copies the answers a run needs out of it. The
 * table joins the fields given here to those supplied by estimation_answer_fields, and
 * read_answers then fetches values by name from a record of that layout. Names such as INTERPL,
 * POWER and MINPT are read here but are not in the local list, so the shared fields must go on
 * providing them.
 */
#include "programs/xvald/xvald_answers.hpp"

#include "kriging/model_answers.hpp"

namespace xvald {

namespace ans = frame::ans;
using ans::lim;
using ans::NONE;

// The last field, RESTEXT, takes 512 bytes from 1244 and so ends at 1756, the record length.
const frame::AnswerTable& answer_table() {
    // Batch fields in the order the setter compares their names (the fields
    // both estimation records share first), then those the template cannot
    // set.
    static const frame::AnswerTable t{"XVALD", kAnswerRecl, kriging::estimation_answer_fields({
        ans::integer("IACC", 436, lim(1, "1"), lim(5, "5")),
        ans::integer("NODETAIL", 440, lim(0, "0"), lim(2, "2")),

        ans::integer("RESINT", 68).no_batch(),
        ans::integer("IDPEXTRA", 76).no_batch(),
        ans::integer("LOGFLAG", 84).no_batch(),
        ans::real("LOGCONST", 88).no_batch(),
        ans::integer("KMEANFLAG", 336).no_batch(),
        ans::integer("LISTPTS", 340).no_batch(),
        ans::real("KMEAN", 344).no_batch(),
        ans::text("RUNTITLE", 348, 64).no_batch(),
        ans::integer("UKLABNUM", 416).array(1).no_batch(),
        ans::integer("NUMUKLAB", 420).no_batch(),
        ans::integer("UKVINTRP", 424).array(1).no_batch(),
        ans::integer("RESINTS", 444).array(98).no_batch(),
        ans::integer("INPUTLABEL", 836).no_batch(),
        ans::integer("DATATYPE", 840).no_batch(),
        ans::real("RESREALS", 844).array(100).no_batch(),
        ans::text("RESTEXT", 1244, 512).no_batch(),
    })};
    return t;
}

// Values are returned as stored, with no range test here. The one-element arrays still need their
// subscript 1, and the variogram model is taken from the same record as a whole.
Answers read_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.RUNTITLE = r.get_text("RUNTITLE");
    a.INTERPL = r.get_int("INTERPL");
    a.IDPEXTRA = r.get_int("IDPEXTRA");
    a.POWER = r.get_real("POWER");
    a.LOGFLAG = r.get_int("LOGFLAG");
    a.LOGCONST = r.get_real("LOGCONST");
    a.KMEANFLAG = r.get_int("KMEANFLAG");
    a.LISTPTS = r.get_int("LISTPTS");
    a.KMEAN = r.get_real("KMEAN");
    a.MINPT = r.get_int("MINPT");
    a.UKLABNUM = r.get_int("UKLABNUM", 1);
    a.NUMUKLAB = r.get_int("NUMUKLAB");
    a.UKVINTRP = r.get_int("UKVINTRP", 1);
    a.IACC = r.get_int("IACC");
    a.NODETAIL = r.get_int("NODETAIL");
    a.INPUTLABEL = r.get_int("INPUTLABEL");
    a.DATATYPE = r.get_int("DATATYPE");
    a.model = kriging::variogram_model_of(r);
    return a;
}

}  // namespace xvald
