// The search answers of the two-dimensional presorts. NBRGD.ANS and
// ROWBN.ANS lay out their first 240 bytes alike: ANSNAME 4, IOPT 72,
// ISECTPT 76, RANGE 80, IC1 84, IC2 88, IR1 92, IR2 96, ISO 100, AX(3,5)
// 104, AROT(3) 164 and at 176 the 64 characters from which the output copy
// takes its second name. NBRGD gives them batch names, ROWBN none.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "frame/answers.hpp"

namespace search2d {

// The shared fields (with their batch names and bounds when `batch`), then
// the program's own.
inline std::vector<frame::AnswerField> grid_search_fields(bool batch, std::initializer_list<frame::AnswerField> own) {
    namespace ans = frame::ans;
    using ans::lim;
    using ans::NONE;
    std::vector<frame::AnswerField> fields{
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
    };
    if (!batch)
        for (frame::AnswerField& f : fields) f = f.no_batch();
    fields.push_back(ans::integer("RES68", 68).no_batch());
    fields.push_back(ans::text("IRUN", 176, 64).no_batch());
    fields.insert(fields.end(), own.begin(), own.end());
    return fields;
}

struct GridSearchAnswers {
    std::string ANSNAME = std::string(64, ' ');
    std::int32_t IOPT = 1;
    std::int32_t ISECTPT = 1;
    float RANGE = 0;
    std::int32_t IC1 = 1, IC2 = 1, IR1 = 1, IR2 = 1;
    std::int32_t ISO = 0;
    std::array<float, 3> AX{};  // AX(1..3, 1)
    std::array<float, 3> AROT{};
    std::string IRUN = std::string(64, ' ');
};

inline void decode_grid_search(const frame::AnswerRecord& r, GridSearchAnswers& a) {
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
    a.IRUN = r.get_text("IRUN");
}

}  // namespace search2d
