// Whole-program benchmark of the category matrix reserves.
//
//   bench_stgtab [folder]
//
// Writes into the folder (a temporary folder by default) a project of 200
// levels, KVR.ANS with 100 rocks and two processes of ten cut-offs and two
// grade items, ten ton files with every rock on every level, and
// STGTAB.ANS with three categories over them; then runs STGTAB unattended
// in this process, once by level and once by groups of five levels, and
// prints the times and the ton-file records per second.
#include <cstdio>
#include <filesystem>
#include <string>

#include "../common/timed_run.hpp"
#include "programs/stgtab/stgtab_answers.hpp"
#include "programs/stgtab/stgtab_run.hpp"
#include "reserves/pit_design.hpp"
#include "support/answers_builder.hpp"
#include "support/project_builder.hpp"
#include "support/tonfile_builder.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kLevels = 200, kRocks = 100, kCuts = 10, kFiles = 10;

void write_inputs() {
    store::Project p = support::grid_project(50, 50, kLevels, 10, 10, 10);
    p.unit = "METERS";
    support::write_project(p);

    frame::AnswerRecord kvr(reserves::pit_design_answers());
    kvr.set_int("IPROCS", 1);
    kvr.set_int("NUMPROC", 2);
    kvr.set_int("NMINS", 2);
    kvr.set_int("NCUTS", kCuts);
    kvr.set_int("NMINS_PROC", 2, 1);
    kvr.set_int("NCUTS_PROC", kCuts, 1);
    for (int j = 1; j <= kCuts; ++j) {
        kvr.set_real("CUTOFF", 0.2f * static_cast<float>(j), j);
        kvr.set_real("CUTOFF_PROC", 0.3f * static_cast<float>(j), 1, j);
    }
    kvr.set_int("NRCKS", kRocks);
    for (int r = 1; r <= kRocks; ++r) kvr.set_int("IRPT", r, r);
    support::write_answer_set("KVR.ANS", {kvr});

    const reserves::ReserveCounts counts{2, 2, kCuts, 0, kRocks};
    frame::AnswerRecord a(stgtab::stgtab_answers());
    a.set_text("ANSNAME", "Benchmark phases");
    a.set_text("IRUN", "Benchmark phases");
    a.set_int("NCAT", 3);
    a.set_text("CATNAME", "HIGH", 1);
    a.set_text("CATNAME", "MEDIUM", 2);
    a.set_text("CATNAME", "LOW", 3);
    for (int n = 1; n <= 3; ++n) a.set_int("LAB2RPT", 1 + n % 2, n);
    a.set_int("INCW2O", 1, 1);
    a.set_int("INCW2O", 1, 2);
    a.set_int("LEVINC", 1);
    for (int p = 1; p <= 2; ++p)
        for (int i = 1; i <= kRocks; ++i)
            for (int k = 1; k <= kCuts; ++k) stgtab::set_category(a, p, i, k, (k + i + p) % 4);
    a.set_int("NKVRFL", kFiles);
    for (int f = 1; f <= kFiles; ++f) {
        const std::string name = "PHASE" + std::to_string(f) + ".TON";
        a.set_text("KVRFLNAM", name, f);
        support::TonFileBuilder ton(counts);
        for (int l = 1; l <= kLevels; ++l)
            for (int i = 1; i <= kRocks; ++i) {
                auto& rock = ton.rock(l, i, i);
                for (int p = 1; p <= 2; ++p) {
                    const double all = 1000.0 + static_cast<double>((l * 7 + i * 3 + f + p) % 500);
                    for (int k = 1; k <= kCuts + 1; ++k) {
                        const double t = k > kCuts ? all : all * (1.0 - 0.09 * k);
                        rock.set(p, 1, k, t).set(p, 2, k, t * 0.5 * k).set(p, 3, k, t * 0.1 * k);
                    }
                }
            }
        ton.write(name);
    }
    support::write_answer_set("STGTAB.ANS", {a});
}

void set_levinc(int levinc) {
    frame::AnswerRecord a = support::read_answer_record("STGTAB.ANS", stgtab::stgtab_answers(), 1);
    a.set_int("LEVINC", levinc);
    support::write_answer_set("STGTAB.ANS", {a});
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "strativa-bench-stgtab";
    fs::create_directories(dir);
    fs::current_path(dir);
    std::printf("project folder %s\n", dir.c_str());
    write_inputs();
    const double records = static_cast<double>(kFiles) * kLevels * kRocks;
    for (int levinc : {1, 5}) {
        set_levinc(levinc);
        const double s = bench::timed(stgtab::STGTAB, "stgtab");
        std::printf("stgtab, LEVINC %d: %.3f s (%.0f ton-file records/s, %d files)\n", levinc, s, records / s,
                    kFiles);
    }
    return 0;
}
