// Whole-program benchmark of the cross-validation.
//
//   bench_xvald [folder]
//   bench_xvald --gstat-answers       (in an example project folder)
//
// Writes a project of 100 x 100 x 50 blocks of 20 x 20 x 10 into the folder
// (a fresh temporary folder by default): 4,000 vertical holes of 50
// composites (200,000 points), NBRPTS.ANS for the nearest 24 composites of
// every point and XVALD.ANS for ordinary point kriging. Then runs the
// presort and the cross-validation unattended in this process and prints
// the time of each and the points per second.
//
// --gstat-answers writes NBRPTS.ANS and XVALD.ANS into the working folder
// for the comparison with R gstat (gstat_compare.sh): composites of label
// 1, the nearest 12 within 200, RANMIN 0, ordinary point kriging with
// nugget 0.02 and one spherical structure of sill 0.15 and range 85.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "programs/nbrpts/nbrpts_answers.hpp"
#include "programs/nbrpts/nbrpts_run.hpp"
#include "programs/xvald/xvald_answers.hpp"
#include "programs/xvald/xvald_run.hpp"
#include "../common/model_answers.hpp"
#include "../common/timed_run.hpp"
#include "support/answers_builder.hpp"
#include "support/dh_builder.hpp"
#include "support/project_builder.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kCols = 100, kRows = 100, kLevels = 50;
constexpr int kHolesX = 80, kHolesY = 50, kPerHole = 50;

void write_project() {
    std::mt19937 rng(8072012);
    std::uniform_real_distribution<float> jitter(-6, 6), collar(499, 501);
    std::lognormal_distribution<float> grade(0.0f, 0.8f);
    support::DhDatabase db({"CU", "ROCK"});
    int n = 0;
    for (int i = 0; i < kHolesX; ++i)
        for (int j = 0; j < kHolesY; ++j) {
            auto& h = db.hole("DH" + std::to_string(++n), 12.5 + 25 * i + jitter(rng), 20.0 + 40 * j + jitter(rng),
                              collar(rng));
            for (int k = 0; k < kPerHole; ++k) h.interval(10.0f * k, 10.0f * (k + 1), 1, {grade(rng), 1});
        }
    store::Project p = support::grid_project(kCols, kRows, kLevels);
    p.ITYPE = 5;
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"CU"});
    db.apply_composites(p);
    support::write_project(p);
    db.write_composites();

    nbrpts::Answers a;
    a.ANSNAME = fortio::pad("Benchmark presort", 64);
    a.RANGE = 120;
    a.ITSORT = 4;
    a.INPUTLABEL = 1;
    a.IOPT = 1;
    a.ISECTPT = 24;
    a.IC1 = 1, a.IC2 = kCols, a.IR1 = 1, a.IR2 = kRows, a.IL1 = 1, a.IL2 = kLevels;
    a.MAXPTHOLE = 8;
    a.TILTTYPE = 1;
    frame::AnswerRecord nr(nbrpts::answer_table());
    nbrpts::write_answers(a, nr);
    support::write_answer_set(nbrpts::kAnswerFile, {nr});

    frame::AnswerRecord r(xvald::answer_table());
    r.set_text("ANSNAME", "Benchmark cross-validation");
    r.set_text("RUNTITLE", "Benchmark cross-validation");
    bench::set_benchmark_model(r);
    r.set_int("IACC", 0);
    r.set_int("MINPT", 3);
    r.set_int("DATATYPE", 4);
    r.set_int("INPUTLABEL", 1);
    support::write_answer_set(xvald::kAnswerFile, {r});
}

void write_gstat_answers() {
    nbrpts::Answers a;
    a.ANSNAME = fortio::pad("Presort for the gstat comparison", 64);
    a.RANGE = 200;
    a.ITSORT = 4;
    a.INPUTLABEL = 1;
    a.IOPT = 1;
    a.ISECTPT = 12;
    a.IC1 = 1, a.IC2 = 999, a.IR1 = 1, a.IR2 = 999, a.IL1 = 1, a.IL2 = 999;
    a.EXTEND = 1;
    a.MAXPTHOLE = 99;
    a.TILTTYPE = 1;
    frame::AnswerRecord nr(nbrpts::answer_table());
    nbrpts::write_answers(a, nr);
    support::write_answer_set(nbrpts::kAnswerFile, {nr});

    frame::AnswerRecord r(xvald::answer_table());
    r.set_text("ANSNAME", "Cross-validation for the gstat comparison");
    r.set_int("INTERPL", 1);
    r.set_int("NUMVGMS", 1);
    r.set_int("VMODEL", 1, 1);
    r.set_int("ANISO", 1, 1);
    r.set_real("SILL", 0.15f, 1);
    r.set_real("RANGE", 85, 1);
    r.set_real("NUGGET", 0.02f);
    r.set_int("IACC", 0);
    r.set_int("MINPT", 1);
    r.set_int("TILTTYPE", 1);
    r.set_int("DATATYPE", 4);
    r.set_int("INPUTLABEL", 1);
    support::write_answer_set(xvald::kAnswerFile, {r});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--gstat-answers") {
        write_gstat_answers();
        return 0;
    }
    fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "strativa-bench-xvald";
    fs::create_directories(dir);
    fs::current_path(dir);
    std::printf("project folder %s\n", dir.c_str());
    write_project();
    const double presort = bench::timed(nbrpts::NBRPTS, "nbrpts");
    const double validate = bench::timed(xvald::XVALD, "xvald");
    const double points = static_cast<double>(kHolesX) * kHolesY * kPerHole;
    std::printf("nbrpts: %.2f s (%.0f points/s, nearest 24)\n", presort, points / presort);
    std::printf("xvald:  %.2f s (%.0f points/s, ordinary point kriging)\n", validate, points / validate);
    std::printf("total:  %.2f s (%.0f points/s)\n", presort + validate, points / (presort + validate));
    return 0;
}
