/*
 * Describes the answer record as one field table and unpacks a record into Answers by the same
 * field names.
 */
#include "programs/nbrgd/nbrgd_answers.hpp"

namespace nbrgd {

namespace ans = frame::ans;
using ans::lim;
using ans::NONE;

const frame::AnswerTable& nbrgd_answers() {
    // The fields join without gaps: 99 zones of 4 bytes from 252 end at 648, and five reals from
    // 668 end at 688, the record length.
    static const frame::AnswerTable t{"NBRGD", kAnswerRecordLength, search2d::grid_search_fields(true, {
        ans::integer("MODTYPE", 240, lim(1, "1"), lim(3, "3")),
        ans::integer("MODLABEL", 244, lim(0, "0"), lim(99, "99")),
        ans::integer("USEFAULT", 248, lim(0, "0"), lim(1, "1")),
        ans::integer("FAULTZONE", 252, lim(1, "1"), lim(9999, "9999")).array(kFaultZones).batch(20),

        ans::integer("RESINTS", 648).array(5).no_batch(),
        ans::real("RESREALS", 668).array(5).no_batch(),
    })};
    return t;
}

Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    search2d::decode_grid_search(r, a);
    a.MODTYPE = r.get_int("MODTYPE");
    a.MODLABEL = r.get_int("MODLABEL");
    a.USEFAULT = r.get_int("USEFAULT");
    // Array elements count from 1 in the record and from 0 in FAULTZONE.
    for (int i = 1; i <= kFaultZones; ++i) a.FAULTZONE[static_cast<std::size_t>(i - 1)] = r.get_int("FAULTZONE", i);
    return a;
}

}  // namespace nbrgd
