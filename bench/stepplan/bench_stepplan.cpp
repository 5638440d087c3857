// Replay of a whole journal, as each undo does it.
//
//   bench_stepplan [folder]
//
// Writes into the folder (a temporary folder by default) 32 phases of 100
// levels with 6 rocks each (two processes, five cut-offs), a cut-off matrix
// file, STEPPLAN.ANS with three ore types over 100 periods, and a journal of
// 15,000 commands (phase, type and amount commands, reclaims, every
// 150th an F); then runs STEPPLAN in this process, which replays the
// journal to its end, and prints the time and the commands per second.
#include <cstdio>
#include <filesystem>
#include <string>

#include "../common/timed_run.hpp"
#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "programs/stepplan/stepplan_run.hpp"
#include "support/stepplan_builder.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kPhases = 32, kLevels = 100, kRocks = 6, kCuts = 5, kLines = 15000;

void write_inputs() {
    support::StepplanSet s;
    s.rec.set_int("NPH", kPhases);
    s.rec.set_int("NPER", 100);
    s.rec.set_int("NORE", 3);
    s.rec.set_int("OTPROC", 1, 1);
    s.rec.set_int("OTPROC", 1, 2);
    s.rec.set_int("OTPROC", 2, 3);
    s.rec.set_int("IVOLRPT", 1);
    s.rec.set_text("ORENAME", "OXIDE", 3);
    for (int j = 1; j <= 100; ++j) {
        s.rec.set_text("PERNAME", "PERIOD " + std::to_string(j), j);
        for (int k = 0; k <= 3; ++k) s.rec.set_real("PERTARG", 20000.0f, k + 1, j);
    }
    std::vector<int> codes;
    for (int r = 1; r <= kRocks; ++r) codes.push_back(10 * r);
    std::vector<float> cuts;
    for (int c = 1; c <= kCuts; ++c) cuts.push_back(0.25f * static_cast<float>(c));
    const reserves::ReserveCounts counts{2, 2, kCuts, 0, kRocks};
    for (int p = 1; p <= kPhases; ++p) {
        const std::string name = "PH" + std::to_string(p) + ".TON";
        s.phase(p, name, "PHASE " + std::to_string(p), kLevels, codes);
        s.process(p, 1, 2, cuts);
        s.process(p, 2, 1, cuts);
        support::TonFileBuilder ton(counts);
        for (int l = 1; l <= kLevels; ++l)
            for (int r = 1; r <= kRocks; ++r) {
                auto& rock = ton.rock(l, r, codes[static_cast<std::size_t>(r - 1)]);
                for (int m = 1; m <= 2; ++m) {
                    const double all = 800.0 + static_cast<double>((l * 7 + r * 3 + p + m) % 400);
                    for (int k = 1; k <= kCuts + 1; ++k) {
                        const double t = k > kCuts ? all : all * (1.0 - 0.15 * k);
                        const double g = k > kCuts ? 0.0 : 0.02 * k;  // grades rise with the cut-off
                        rock.set(m, 1, k, t).set(m, 2, k, t * (0.3 + g)).set(m, 3, k, t * (0.1 + g));
                    }
                }
            }
        ton.write(name);
    }
    s.write();
    std::string cut;
    for (int r = 1; r <= kRocks; ++r) cut += std::to_string(10 * r) + " 0.25 0.75 0.5\n";
    support::write_text("CUTOFF.DAT", cut);
    std::string journal;
    for (int n = 1; n <= kLines; ++n) {
        const int p = 1 + (n * 7) % kPhases;
        switch (n % 150 == 0 ? 9 : n % 5) {
            case 0: journal += std::to_string(p) + " R\n"; break;
            case 1: journal += std::to_string(p) + " 0 900\n"; break;
            case 2: journal += std::to_string(p) + " 1 A\n"; break;
            case 3: journal += "S 2 300\n"; break;
            case 9: journal += "F\n"; break;
            default: journal += std::to_string(p) + " 3 250.5\n"; break;
        }
    }
    support::write_text("SCHEDULE.JOU", journal);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "bench_stepplan";
    fs::create_directories(dir);
    fs::current_path(dir);
    write_inputs();
    // Unattended: the journal question takes YES, and once the journal is
    // replayed the wait for the user ends the run as Exit does.
    platform::kit().set_backend(platform::make_unattended_backend());
    const double s = bench::timed(stepplan::STEPPLAN, "stepplan");  // TF= and BO= are ignored
    std::printf("replay of %d journal lines over %d phases of %d levels: %.3f s (%.0f commands/s)\n", kLines, kPhases,
                kLevels, s, kLines / s);
    return 0;
}
