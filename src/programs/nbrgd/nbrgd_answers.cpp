#include "programs/nbrgd/nbrgd_answers.hpp"

namespace nbrgd {

namespace ans = frame::ans;
using ans::lim;
using ans::NONE;

const frame::AnswerTable& nbrgd_answers() {
    static const frame::AnswerTable t{"NBRGD", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64),
        ans::integer("IOPT", 72, lim(1, "1"), lim(2, "2")),
        ans::integer("ISECTPT", 76, lim(1, "1"), lim(32, "32")),
        ans::real("RANGE", 80, lim(0, "0."), NONE),
        ans::integer("IC1", 84, lim(1, "1"), ans::NCOL),
        ans::integer("IC2", 88, lim(1, "1"), ans::NCOL),
        ans::integer("IR1", 92, lim(1, "1"), ans::NROW),
        ans::integer("IR2", 96, lim(1, "1"), ans::NROW),
        ans::integer("ISO", 100, lim(0, "0"), lim(1, "1")),
        ans::real("AX", 104, lim(0, "0."), NONE).array(3, 5).batch(2),
        ans::real("AROT", 164, lim(0, "0."), lim(360, "360.")).array(3).batch(1),
        ans::integer("MODTYPE", 240, lim(1, "1"), lim(3, "3")),
        ans::integer("MODLABEL", 244, lim(0, "0"), lim(99, "99")),
        ans::integer("USEFAULT", 248, lim(0, "0"), lim(1, "1")),
        ans::integer("FAULTZONE", 252, lim(1, "1"), lim(9999, "9999")).array(kFaultZones).batch(20),

        ans::integer("RES68", 68).no_batch(),
        ans::text("IRUN", 176, 64).no_batch(),
        ans::integer("RESINTS", 648).array(5).no_batch(),
        ans::real("RESREALS", 668).array(5).no_batch(),
    }};
    return t;
}

Answers decode_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.IOPT = r.get_int("IOPT");
    a.ISECTPT = r.get_int("ISECTPT");
    a.RANGE = r.get_real("RANGE");
    a.IC1 = r.get_int("IC1");
    a.IC2 = r.get_int("IC2");
    a.IR1 = r.get_int("IR1");
    a.IR2 = r.get_int("IR2");
    a.ISO = r.get_int("ISO");
    for (int i = 1; i <= 3; ++i) {
        a.AX[static_cast<std::size_t>(i - 1)] = r.get_real("AX", i, 1);
        a.AROT[static_cast<std::size_t>(i - 1)] = r.get_real("AROT", i);
    }
    a.MODTYPE = r.get_int("MODTYPE");
    a.MODLABEL = r.get_int("MODLABEL");
    a.USEFAULT = r.get_int("USEFAULT");
    for (int i = 1; i <= kFaultZones; ++i) a.FAULTZONE[static_cast<std::size_t>(i - 1)] = r.get_int("FAULTZONE", i);
    return a;
}

}  // namespace nbrgd
