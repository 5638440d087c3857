// The project of the whole-program benchmarks of the presort and the
// estimation, written into the current folder: 100 x 100 x 20 blocks of
// 20 x 20 x 10, 400 vertical holes 100 apart of 20 composites each
// (8,000), a constant rock model R200 and NBRBL.ANS for the nearest 24
// composites of every block within 120, at most 6 from a hole.
#pragma once

#include <random>
#include <string>

#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "programs/nbrbl/nbrbl_answers.hpp"
#include "support/answers_builder.hpp"
#include "support/dh_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace bench {

constexpr int kCols = 100, kRows = 100, kLevels = 20;
constexpr double kProjectBlocks = static_cast<double>(kCols) * kRows * kLevels;

inline void write_presort_project() {
    std::mt19937 rng(8072012);
    std::uniform_real_distribution<float> jitter(-8, 8), grade(0.1f, 3.0f), collar(199, 201);
    support::DhDatabase db({"CU", "ROCK"});
    int n = 0;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            auto& h = db.hole("DH" + std::to_string(++n), 50.0 + 100 * i + jitter(rng), 50.0 + 100 * j + jitter(rng),
                              collar(rng));
            for (int k = 0; k < kLevels; ++k) h.interval(10.0f * k, 10.0f * (k + 1), 1, {grade(rng), 1});
        }
    store::Project p = support::grid_project(kCols, kRows, kLevels);
    p.ITYPE = 5;
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"CU"});
    db.apply_composites(p);
    support::write_project(p);
    db.write_composites();
    support::write_constant("R200", kCols, kRows, kLevels, 1.0f);

    nbrbl::Answers a;
    a.ANSNAME = fortio::pad("Benchmark presort", 64);
    a.RANGE = 120;
    a.ITSORT = 4;
    a.INPUTLABEL = 1;
    a.IOPT = 1;
    a.ISECTPT = 24;
    a.IC1 = 1, a.IC2 = kCols, a.IR1 = 1, a.IR2 = kRows, a.IL1 = 1, a.IL2 = kLevels;
    a.MAXPTHOLE = 6;
    a.TILTTYPE = 1;
    frame::AnswerRecord nr(nbrbl::answer_table());
    nbrbl::write_answers(a, nr);
    support::write_answer_set(nbrbl::kAnswerFile, {nr});
}

}  // namespace bench
