/*
 * Lays out the PENDRAFT answer record and builds a new one with its starting values. The setters
 * name their fields as the table does, so a renamed field must change in both places.
 */
#include "frame/userfiles.hpp"
#include "programs/pendraft/pendraft.hpp"

namespace pendraft {

namespace ans = frame::ans;

const frame::AnswerTable& pendraft_answers() {
    // Each field begins where the one before it ends: 72 + 64 = 136, 136 + 64 = 200, and YOFF at
    // 220 takes the last four bytes of the 224.
    static const frame::AnswerTable t{"PENDRAFT", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RECLEN", 68).no_batch(),
        ans::text("OUTFILE", 72, kPathLength).no_batch(),
        ans::text("PALFILE", 136, kPathLength).no_batch(),
        ans::integer("PLTYPE", 200).no_batch(),
        ans::integer("IROTATE", 204).no_batch(),
        ans::integer("IOFFSET", 208).no_batch(),
        ans::real("PSCALE", 212).no_batch(),
        ans::real("XOFF", 216).no_batch(),
        ans::real("YOFF", 220).no_batch(),
    }};
    return t;
}

std::string default_palette() {
    std::string path;
    frame::PAppData(kDefaultPalette, path, "GEN");
    // A path of 70 characters loses its last six here.
    if (path.size() > kPathLength) path.resize(kPathLength);
    return path;
}

frame::AnswerRecord new_answers() {
    frame::AnswerRecord r(pendraft_answers());
    r.set_text("ANSNAME", "Plot to HP750C.OUT");
    r.set_int("RECLEN", static_cast<std::int32_t>(kAnswerRecordLength));
    r.set_text("OUTFILE", "HP750C.OUT");
    r.set_text("PALFILE", default_palette());
    r.set_int("PLTYPE", kScaled);
    r.set_int("IROTATE", 0);
    r.set_int("IOFFSET", 0);
    r.set_real("PSCALE", 100.0f);
    r.set_real("XOFF", 0.0f);
    r.set_real("YOFF", 0.0f);
    return r;
}

}  // namespace pendraft
