// STEPPLAN answer sets, ton files and cut-off matrix files for tests and
// benchmarks:
//
//   support::StepplanSet s;                 // one phase, two ore types, two periods
//   s.rec.set_int("NPER", 3);
//   s.phase(2, "P2.TON", "EAST", 3, {10, 20});
//   s.process(2, 1, 1, {0.2f, 0.5f, 1.0f});
//   s.write();                              // STEPPLAN.ANS, record 1 current
//   support::write_sample_ton("P1.TON");    // the sample phase below
//   support::write_text("CUTOFF.DAT", support::kSampleCutoffs);
//
// The sample phase (one process, one grade item, cut-offs 0.2, 0.5, 1.0,
// rocks 10 and 20, three levels from 100 with benches of 10):
//   level 3, rock 10: 1000 t, at or above the cut-offs 600, 300, 100 t;
//                     metal 420, 380, 290, 150 (class grades 0.1 .. 1.5)
//   level 3, rock 20: 500 t, 200, 100, 0 t; metal 120, 90, 60, 0
//   level 2:          no records
//   level 1, rock 10: 200 t of waste (grade 0)
// With the sample cut-offs (rock 10: type 1 from 0.2, type 2 from 0.5;
// rock 20: type 1 from 0.5, type 2 absent) level 3 offers 800 t of waste,
// 400 t of type 1 (grade 0.375) and 300 t of type 2 (grade 290 / 300).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/answers.hpp"
#include "programs/stepplan/stepplan_answers.hpp"
#include "reserves/pit_design.hpp"
#include "support/answers_builder.hpp"
#include "support/tonfile_builder.hpp"

namespace support {

inline constexpr const char* kSampleCutoffs = "10 0.2 0.5\n20 0.5 999\n";

inline void write_text(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

struct StepplanSet {
    frame::AnswerRecord rec{stepplan::stepplan_answers()};

    StepplanSet() {
        rec.set_text("ANSNAME", "Schedule test");
        rec.set_text("BENFILE", "SCHEDBEN.PRN");
        rec.set_text("RCKFILE", "SCHEDRCK.PRN");
        rec.set_text("BENVFILE", "SCHEDBEN_VOL.PRN");
        rec.set_text("RCKVFILE", "SCHEDRCK_VOL.PRN");
        rec.set_text("JOUFILE", "SCHEDULE.JOU");
        rec.set_int("NPH", 1);
        rec.set_int("NPER", 2);
        rec.set_int("NORE", 2);
        rec.set_int("OTPROC", 1, 1);
        rec.set_int("OTPROC", 1, 2);
        rec.set_text("ORENAME", "  HIGH GRADE", 1);
        rec.set_text("ORENAME", "LOW GRADE", 2);
        rec.set_text("PERNAME", "YEAR 1", 1);
        rec.set_text("PERNAME", "YEAR 2", 2);
        rec.set_text("PERNAME", "YEAR 3", 3);
        rec.set_text("CUTFILE", "CUTOFF.DAT", 1);
        rec.set_int("CUTLAST", 100, 1);
        rec.set_int("NDIGTON", 1);
        for (int m = 1; m <= 5; ++m)
            for (int i = 1; i <= 7; ++i) {
                rec.set_int("NDIGGRD", 3, m, i);
                rec.set_text("GRDNAME", "G" + std::to_string(m) + std::to_string(i), m, i);
            }
        for (int j = 1; j <= 3; ++j) {
            rec.set_real("PERTARG", 500.0f, 1, j);  // waste
            rec.set_real("PERTARG", 300.0f, 2, j);
            rec.set_real("PERTARG", 200.0f, 3, j);
        }
        phase(1, "P1.TON", "WEST", 3, {10, 20});
        process(1, 1, 1, {0.2f, 0.5f, 1.0f});
    }

    // Phase p with one process until process() adds more.
    void phase(int p, const std::string& ton, const std::string& name, int nbench, const std::vector<int>& codes,
               float factor = 2.0f) {
        rec.set_text("TONFILE", ton, p);
        rec.set_text("PHNAME", name, p);
        rec.set_int("NBENCH", nbench, p);
        rec.set_real("TOEELEV", 100.0f, p);
        rec.set_real("BENCHHT", 10.0f, p);
        rec.set_int("NRCKS", static_cast<int>(codes.size()), p);
        rec.set_int("NUMPROC", 1, p);
        for (std::size_t r = 0; r < codes.size(); ++r) {
            rec.set_int("RCODE", codes[r], p, static_cast<int>(r) + 1);
            rec.set_real("ROCKFACT", factor, p, static_cast<int>(r) + 1);
        }
    }
    void process(int p, int m, int nmins, const std::vector<float>& cutoffs) {
        if (rec.get_int("NUMPROC", p) < m) rec.set_int("NUMPROC", m, p);
        rec.set_int("NMINS_PROC", nmins, m, p);
        rec.set_int("NCUTS_PROC", static_cast<int>(cutoffs.size()), m, p);
        for (std::size_t c = 0; c < cutoffs.size(); ++c)
            rec.set_real("CUTOFF_PROC", cutoffs[c], m, p + 32 * static_cast<int>(c));
    }
    void write(const std::filesystem::path& file = "STEPPLAN.ANS") const { write_answer_set(file, {rec}); }
};

// The sample phase's ton file (see the top).
inline void write_sample_ton(const std::filesystem::path& file, int code1 = 10, int code2 = 20) {
    const reserves::ReserveCounts c{1, 1, 3, 0, 2};
    TonFileBuilder ton(c);
    auto& a = ton.rock(3, 1, code1);
    const double tons[4] = {600, 300, 100, 1000}, metal[4] = {380, 290, 150, 420};
    for (int s = 1; s <= 4; ++s) a.set(1, 1, s, tons[s - 1]).set(1, 2, s, metal[s - 1]);
    auto& b = ton.rock(3, 2, code2);
    const double tons2[4] = {200, 100, 0, 500}, metal2[4] = {90, 60, 0, 120};
    for (int s = 1; s <= 4; ++s) b.set(1, 1, s, tons2[s - 1]).set(1, 2, s, metal2[s - 1]);
    ton.rock(1, 1, code1).set(1, 1, 4, 200.0);
    ton.write(file);
}

}  // namespace support
