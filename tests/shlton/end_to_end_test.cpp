// SHLTON on the small example project after the block presort and the
// estimation: the reserves between the topography and a pit of the pit
// list, against a calculation of the same blocks made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "programs/shlton/shlton_answers.hpp"
#include "reserves/pit_design.hpp"
#include "reserves/tonfile.hpp"
#include "store/modelfile.hpp"
#include "store/pitlist.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/process.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;

// Runs the programs as separate processes in a generated project, then repeats the reserve
// calculation block by block and compares it with the totals of KVR.TON. The sums here follow the
// same rules for rounding codes, cutting blocks and missing grades, so a change to one of those
// rules has to be made in both places.
TEST(ShltonEndToEnd, ReservesOfAnEstimatedModelBetweenTwoPits) {
    support::ScratchDir dir;
    const fs::path project = dir.path() / "project";
    auto r = support::run_process(support::bin("strativa-example"), {"--small", project.string()}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* program : {"nbrbl", "estb"}) {
        std::string upper = program;
        // toupper is undefined for negative values other than EOF, so the character goes through
        // unsigned char first.
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        r = support::run_process(support::bin(program), {"TF=" + upper + ".TPL", "BO=run.log", "FL=" + upper + ".FLG"},
                                 project);
        ASSERT_EQ(r.status, 0) << program << ": " << r.out << r.err;
    }
    // From here on the bare file names, and those that DBNAME gives, refer to the project folder.
    fs::current_path(project);
    store::Project p;
    store::read_project_file("PROJINFO.DAT", p);
    const int nc = p.NCOL, nr = p.NROW, nl = p.NLEV;
    const float zs = p.lev_size;
    // The two surfaces: a flat top inside the model and a cone-shaped pit,
    // both off the level boundaries so that blocks are cut.
    auto top = [&](int, int) { return static_cast<float>(nl) * zs - 13.3f; };
    // The cone is lowest at column 13, row 13 with 31.7 and rises by 0.625 level heights per block
    // of distance. The minimum with top keeps it from rising above the start surface; outside the
    // cone both surfaces are equal and hold nothing.
    auto bottom = [&](int c, int rr) {
        const float dx = static_cast<float>(c) - 13.0f, dy = static_cast<float>(rr) - 13.0f;
        return std::min(top(c, rr), 31.7f + 2.5f * zs * std::sqrt(dx * dx + dy * dy) / 4.0f);
    };
    support::write_surface(store::DBNAME(2, 2, 0, 0), nc, nr, top);
    support::write_surface(store::DBNAME(2, 2, 1, 0), nc, nr, bottom);
    store::PitEntry e;
    e.start = 0;
    e.title = fortio::pad("Test pit", 64);
    ASSERT_EQ(store::CONEPUT(1, e, 15), 0);

    frame::AnswerRecord kvr(reserves::pit_design_answers());
    kvr.set_int("NMINS", 1);
    kvr.set_int("IGRD", 1, 1);  // CU, kriged (G101)
    kvr.set_int("IDP", 1, 1);
    kvr.set_int("NDEC", 3, 1);
    kvr.set_int("IBASE", 1);
    kvr.set_int("NCUTS", 3);
    const float cuts[] = {0.2f, 0.4f, 0.8f};
    for (int j = 1; j <= 3; ++j) kvr.set_real("CUTOFF", cuts[j - 1], j);
    // Ore begins at the second cut-off, 0.4, which is cuts[1] in the count below.
    kvr.set_int("IORECUT", 2);
    kvr.set_int("ILOWCUT", 1);
    kvr.set_int("NRCKS", 3);
    const float dens[] = {2.2f, 2.6f, 2.7f};
    for (int k = 1; k <= 3; ++k) {
        // Code and list position are the same number, so the rock index of the ton file can be
        // compared directly with tonnage[code].
        kvr.set_int("IRPT", k, k);
        kvr.set_real("DENS", dens[k - 1], k);
    }
    kvr.set_int("IVOLMODE", 1);
    support::write_answer_set("KVR.ANS", {kvr});
    frame::AnswerRecord shl(shlton::shlton_answers());
    // The name between the ampersands is expected as a further output file, TESTPIT.PRN.
    shl.set_text("ANSNAME", "Test pit reserves &TESTPIT.PRN&");
    shl.set_int("ITOP", 0);
    shl.set_int("IBOTTOM", 1);
    shl.set_text("PREFIX", "E2E");
    shl.set_int("CATMODEL", 1);
    support::write_answer_set("SHLTON.ANS", {shl});

    r = support::run_process(support::bin("shlton"), {"TF=NONE", "BO=run.log", "FL=SHLTON.FLG"}, project);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(fortio::read_all_text("SHLTON.FLG"), " KVRABR.PRN\r\n");
    for (const char* f : {"KVR.TON", "E2E.TON", "KVRDET.PRN", "KVRSUM.PRN", "KVRABR.PRN", "E2E.ABR", "E2E.SUM",
                          "E2E.DET", "TESTPIT.PRN"})
        EXPECT_TRUE(fs::exists(f)) << f;

    // The same blocks, counted here: rock codes 1..3 of R200, the part of
    // each block between the surfaces by height, tonnage and metal.
    const auto rock = support::read_model(store::DBNAME(3, 2, 0, 0), nc);
    const auto cu = support::read_model(store::DBNAME(5, 1, 1, 0), nc);
    const float block = p.col_size * p.row_size * zs;
    double tonnage[4] = {0, 0, 0, 0}, metal = 0, ore = 0;
    for (int l = 1; l <= nl; ++l)
        for (int rr = 1; rr <= nr; ++rr)
            for (int c = 1; c <= nc; ++c) {
                // Columns run fastest, then rows, then levels. With nc = 10 and nr = 5, column 3
                // of row 2 on level 2 is at (5 + 1) * 10 + 2 = 62.
                const std::size_t at = static_cast<std::size_t>((l - 1) * nr + (rr - 1)) * nc + (c - 1);
                // The sign is dropped and the value rounded, so -3.4 counts as rock 3 and 0.3 as
                // code 0, which is skipped.
                const int code = static_cast<int>(std::fabs(rock[at]) + 0.5f);
                if (code < 1 || code > 3) continue;
                const float t0 = top(c, rr), b0 = bottom(c, rr);
                const float lo = static_cast<float>(l - 1) * zs, hi = lo + zs;
                if (b0 >= t0 || t0 <= lo || b0 >= hi - 0.001f) continue;
                // The share of the level's height between the surfaces. In a level from 20 to 30
                // with the top at 95 and the pit at 24 it is (30 - 24) / 10 = 0.6.
                const float f = std::min((std::min(t0, hi) - std::max(b0, lo)) / zs, 1.0f);
                const float t = f * (dens[code - 1] * block);
                const float g = cu[at] == store::kMissing ? 0.0f : cu[at];
                tonnage[code] += t;
                // Multiplied in float and summed in double; the tolerance of 1e-9 leaves little
                // room for another rounding of the blocks.
                metal += static_cast<double>(t * g);
                if (g >= cuts[1]) ore += t;
            }
    // With empty totals the comparisons below would prove nothing.
    ASSERT_GT(tonnage[2] + tonnage[3], 0.0);

    const reserves::ReserveCounts counts{1, 1, 3, 0, 3};
    reserves::TonFileReader ton(30, "KVR.TON", counts, nl);
    double got[4] = {0, 0, 0, 0}, got_metal = 0, got_ore = 0;
    std::vector<double> b(counts.block_values());
    for (const auto& entry : ton.entries()) {
        ton.read_block(entry, b);
        // Class 4, one past the three cut-offs, holds all material. Item 1 is tonnage and item 2
        // metal.
        got[entry.head.rock] += b[counts.index(1, 1, 4, 1)];
        got_metal += b[counts.index(1, 2, 4, 1)];
        // Classes are cumulative: class 2 also contains the blocks that reach the third cut-off.
        got_ore += b[counts.index(1, 1, 2, 1)];
    }
    // The 1 added to the tonnage keeps the tolerance above zero for a rock that does not occur.
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(got[k], tonnage[k], 1e-9 * (1 + tonnage[k])) << "rock " << k;
    EXPECT_NEAR(got_metal, metal, 1e-9 * metal);
    EXPECT_NEAR(got_ore, ore, 1e-9 * ore);
    fs::current_path(dir.path());
}
