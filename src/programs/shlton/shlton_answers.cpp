/*
 * Describes the answer record as a table of names, byte offsets and bounds, and reads the current
 * answer set through it. Fields are reached by name, so the offsets must agree with the files on
 * disk.
 */
#include "programs/shlton/shlton_answers.hpp"

namespace shlton {

namespace ans = frame::ans;
using ans::lim;

// The table is built on the first call and shared afterwards. The three arrays close the record:
// SUBROCK at 1812 and USESUB at 2208 take 99 x 4 bytes each, NAMESUB at 2604 takes 99 x 32, ending
// at 5772, the record length.
const frame::AnswerTable& shlton_answers() {
    // Batch fields in the order the setter compares their names, then the
    // fields the template cannot set.
    static const frame::AnswerTable t{"SHLTON", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64),
        ans::integer("ITOP", 72, lim(0, "0"), lim(99, "99")),
        ans::integer("IBOTTOM", 76, lim(0, "0"), lim(99, "99")),
        ans::text("PREFIX", 600, 64),
        ans::integer("USERSV", 596, lim(0, "0"), lim(1, "1")),
        ans::text("FILERSV", 84, 512),
        ans::integer("DETAILCDL", 764, lim(0, "0"), lim(1, "1")),
        ans::text("FILEDETAILCDL", 768, 512),
        ans::integer("BENCHCDL", 1280, lim(0, "0"), lim(1, "1")),
        ans::text("FILEBENCHCDL", 1284, 512),
        ans::integer("SUBCATEGORY", 1796, lim(0, "0"), lim(1, "1")),
        ans::integer("LTYPE", 1800, lim(0, "0"), lim(1, "1")),
        ans::integer("CATLABEL", 1804, lim(0, "0"), lim(99, "99")),
        ans::integer("CATMODEL", 1808, lim(1, "1"), lim(6, "6")),
        ans::integer("SUBROCK", 1812, lim(1, "1"), lim(9999, "9999")).array(99).batch(10),
        ans::integer("USESUB", 2208, lim(0, "0"), lim(1, "1")).array(99).batch(10),
        ans::text("NAMESUB", 2604, 32).array(99).batch(10),

        ans::integer("RES68", 68).no_batch(),
        ans::real("ZROUND", 80).no_batch(),
        ans::text("RES664", 664, 32).no_batch(),
        ans::text("NETSHELROOT", 696, 64).no_batch(),
        ans::integer("USENETSHEL", 760).no_batch(),
    }};
    return t;
}

const char* answer_file(int project_type) { return project_type == 11 ? kIndicatorAnswerFile : kAnswerFile; }

frame::AnswerRecord read_shlton_answers(int channel) {
    // Starts at set 1; the number left here by the read is then stored in the returned record as
    // its pointer.
    std::int32_t current = 1;
    frame::AnswerRecord rec = frame::read_current_answers(shlton_answers(), channel, &current);
    rec.set_pointer(current);
    return rec;
}

}  // namespace shlton
