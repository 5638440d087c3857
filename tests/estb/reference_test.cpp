// ESTB against the independent 8-byte estimator, block by block: a random
// presort fixture of 200 points and 60 blocks estimated in this process,
// and a random 2,000-point project presorted by nbrbl and estimated by
// estb, both run as programs.
#include "estb_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "reference.hpp"
#include "support/dh_builder.hpp"
#include "support/process.hpp"
#ifdef ESTB_WITH_NBRBL
#include "programs/nbrbl/nbrbl_answers.hpp"
#endif

namespace fs = std::filesystem;
using estb_test::EstbRunTest;
using support::PresortPoint;
using support::SortEntries;

namespace {

constexpr float M = -999.99f;

// Both tolerances are relative for reference values above 1 in size and absolute below that.
struct Tolerance {
    double est, second;
};

// Compares the grade and second models with the reference results; every
// block the stream does not list (or the reference cannot estimate) is
// -999.99. Returns the number of estimated blocks.
int compare(const std::vector<estb_ref::Result>& ref, const std::vector<float>& grade,
            const std::vector<float>& second, int ncol, int nrow, Tolerance tol) {
    std::vector<bool> listed(grade.size(), false);
    int estimated = 0;
    for (const auto& r : ref) {
        // Models are stored with columns fastest, then rows, then levels. In the 5 x 4 project,
        // column 4 of row 3 on level 2 is ((1 * 4) + 2) * 5 + 3 = 33.
        const auto i = static_cast<std::size_t>(((r.level - 1) * nrow + (r.row - 1)) * ncol + (r.col - 1));
        // The block is marked before its estimate is looked at, so the last loop is left with the
        // blocks that the stream skips.
        listed[i] = true;
        SCOPED_TRACE("block " + std::to_string(r.col) + "," + std::to_string(r.row) + "," + std::to_string(r.level) +
                     " n " + std::to_string(r.n));
        // Exact comparison works because a computed estimate is never below 0, so it can't be
        // mistaken for the missing value.
        if (r.est == estb_ref::kMissing) {
            EXPECT_EQ(grade[i], M);
            EXPECT_EQ(second[i], M);
            continue;
        }
        ++estimated;
        // With a tolerance of 1e-5, a reference grade of 5 allows a difference of 5e-5 and a grade
        // of 0.2 allows 1e-5.
        EXPECT_NEAR(grade[i], r.est, tol.est * std::max(1.0, std::fabs(r.est)));
        EXPECT_NEAR(second[i], r.second, tol.second * std::max(1.0, std::fabs(r.second)));
    }
    for (std::size_t i = 0; i < grade.size(); ++i)
        if (!listed[i]) {
            EXPECT_EQ(grade[i], M) << "block " << i;
        }
    return estimated;
}

// 200 random points in the 5 x 4 x 3 project of 10 x 10 x 5 blocks; each
// block lists its 3 to 12 nearest points (missing values among them), a
// few blocks none or are not searched.
void random_presort(std::mt19937& rng) {
    std::uniform_real_distribution<float> ux(0, 50), uy(0, 40), uz(0, 15), uv(0.5f, 5.5f), u01(0, 1);
    std::vector<PresortPoint> pts;
    // The braces fix the order of the draws from left to right. A missing point uses no draw from
    // uv, so changing the 5% share shifts every later number.
    for (int i = 0; i < 200; ++i) pts.push_back({ux(rng), uy(rng), uz(rng), u01(rng) < 0.05f ? M : uv(rng)});
    SortEntries s;
    std::uniform_int_distribution<int> uk(3, 12);
    for (int L = 1; L <= 3; ++L) {
        s.level(L);
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 5; ++c) {
                // One draw decides the kind of entry: below 0.08 the block is not searched, from
                // 0.08 to 0.12 it is listed with no points, and otherwise it gets points. Of 60
                // blocks, about 5 are expected to be unsearched and 2 or 3 empty.
                const float u = u01(rng);
                if (u < 0.08f) {
                    s.not_searched();
                    continue;
                }
                if (u < 0.12f) {
                    s.block({});
                    continue;
                }
                // The centre follows the same rule as Reference::run, with the block sizes of this
                // project written in.
                const float x = (c - 0.5f) * 10, y = (r - 0.5f) * 10, z = (L - 0.5f) * 5;
                std::vector<std::int32_t> idx(pts.size());
                // The stream numbers points from 1, which is why d2 subtracts 1 again.
                for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<std::int32_t>(i + 1);
                auto d2 = [&](std::int32_t p) {
                    const auto& q = pts[static_cast<std::size_t>(p - 1)];
                    return (q.x - x) * (q.x - x) + (q.y - y) * (q.y - y) + (q.z - z) * (q.z - z);
                };
                // The numbers start in ascending order, so the stable sort leaves points at equal
                // distance in that order.
                std::stable_sort(idx.begin(), idx.end(), [&](auto a, auto b) { return d2(a) < d2(b); });
                // Missing values keep their places in the list. A block listing 3 points, one of
                // them missing, gathers 2 and falls below the minimum of 3, so both estimators
                // must leave it unestimated.
                idx.resize(static_cast<std::size_t>(uk(rng)));
                s.block(idx);
            }
    }
    s.end();
    support::write_presort(4, 1, pts, s.values);
}

}  // namespace

TEST_F(EstbRunTest, RandomFixtureAgreesWithTheReference) {
    project = estb_test::default_project(5, 4, 3);
    // The seed makes a run repeatable. The distributions' algorithms are left to the standard
    // library, so another library may give other points, and the checks below use lower limits
    // rather than exact counts.
    std::mt19937 rng(20120708);
    random_presort(rng);

    // Each case states its settings twice, as parameters for the reference and as changes to the
    // answers, and the two must be kept in step. The setter is a plain function pointer, so its
    // lambda can't capture anything.
    struct Case {
        const char* name;
        estb_ref::Params ref;
        void (*set)(frame::AnswerRecord&);
    };
    auto base = [] {
        estb_ref::Params p;
        p.structures = {{1, 0.7, 25}, {3, 0.3, 12}};
        // The loop below sets no NUGGET answer, so this value has to match the one in the default
        // answers.
        p.nugget = 0.1;
        p.minpt = 3;
        return p;
    };
    auto aniso = [](estb_ref::Params p) {
        p.anisotropic = true;
        // The ratios restate the axis lengths 40, 20 and 10 set in the loop: 20 / 40 = 0.5 and 10
        // / 40 = 0.25.
        p.azimuth = 30, p.dip = 20, p.tilt = 10, p.ratio2 = 0.5, p.ratio3 = 0.25;
        return p;
    };
    std::vector<Case> cases;
    cases.push_back({"point kriging", base(), [](frame::AnswerRecord&) {}});
    {
        estb_ref::Params p = aniso(base());
        p.iacc = 2;
        cases.push_back({"anisotropic block kriging", p, [](frame::AnswerRecord& a) { a.set_int("IACC", 2); }});
    }
    {
        estb_ref::Params p = aniso(base());
        p.kriging = false, p.iacc = 1, p.power = 2, p.secondout = 1;
        cases.push_back({"inverse distance with errors", p, [](frame::AnswerRecord& a) {
                             a.set_int("INTERPL", 0), a.set_int("IACC", 1), a.set_int("SECONDOUT", 1);
                         }});
    }
    {
        estb_ref::Params p = base();
        p.kriging = false, p.power = 1.5, p.secondout = 2;
        cases.push_back({"inverse distance with distances", p, [](frame::AnswerRecord& a) {
                             a.set_int("INTERPL", 0), a.set_real("POWER", 1.5f), a.set_int("SECONDOUT", 2);
                         }});
    }
    // Entry k belongs to cases[k], so a new case needs a new entry at the same place.
    const bool anisotropic[] = {false, true, true, false};
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        *answers = estb_test::default_answers();
        // The answers were just reset to the defaults, so nothing carries over from the previous
        // case. The last argument of the calls below is the structure number, counted from 1.
        answers->set_int("NUMVGMS", 2);
        answers->set_real("SILL", 0.7f, 1);
        answers->set_real("RANGE", 25, 1);
        answers->set_int("VMODEL", 3, 2);
        answers->set_real("SILL", 0.3f, 2);
        answers->set_real("RANGE", 12, 2);
        answers->set_int("MINPT", 3);
        if (anisotropic[k]) {
            answers->set_int("NUMANIS", 1);
            answers->set_real("AROT(1)", 30);
            answers->set_real("AROT(2)", 20);
            answers->set_real("AROT(3)", 10);
            // The two indexes are the axis and the anisotropy set.
            answers->set_real("AX", 40, 1, 1);
            answers->set_real("AX", 20, 2, 1);
            answers->set_real("AX", 10, 3, 1);
        }
        // The case's own changes come last, so they win over the common settings.
        c.set(*answers);
        // Kriging results are read from G101 and G201, inverse distance from G301 and G401.
        // Removing all four keeps a model from an earlier case from being compared.
        for (const char* f : {"G101", "G201", "G301", "G401"}) fs::remove(dir.file(f));
        ASSERT_EQ(run({"TF=NONE"}), 0) << report_text();
        estb_ref::Reference ref(c.ref);
        const auto results = ref.run("NBRBL401.TMP", "NBRBL401S.DAT", 5, 4, 5.0);
        ASSERT_GE(results.size(), 50u);  // blocks not searched are not listed
        const bool kr = c.ref.kriging;
        // The second value is the result of subtracting sums of similar size, which magnifies
        // 4-byte rounding, so its tolerance is five times wider.
        const int n = compare(results, model(kr ? "G101" : "G301"), model(kr ? "G201" : "G401"), 5, 4,
                              Tolerance{1e-5, 5e-5});
        // Blocks missing on both sides agree trivially; this limit makes sure that enough real
        // estimates were compared.
        EXPECT_GT(n, 40);
    }
}

#ifdef ESTB_WITH_NBRBL

namespace {

// 500 vertical holes of four 10-unit composites over a 10 x 10 x 4 project
// of 20 x 20 x 10 blocks, presorted by nbrbl (nearest 16 within 70).
void presorted_project(const support::ScratchDir& dir, store::Project& p) {
    std::mt19937 rng(1341760020);
    // Collars lie near the top of the model, which is four levels of 10 units or 40 high, so the
    // 40-unit holes run through its full height.
    std::uniform_real_distribution<float> uxy(0, 200), ue(38, 42), uv(0.2f, 8.0f);
    support::DhDatabase db({"AU", "ROCK"});
    for (int h = 0; h < 500; ++h) {
        auto& hole = db.hole("DH" + std::to_string(h + 1), uxy(rng), uxy(rng), ue(rng));
        for (int k = 0; k < 4; ++k) hole.interval(10.0f * k, 10.0f * (k + 1), 1, {uv(rng), 1});
    }
    p = support::grid_project(10, 10, 4);
    p.ITYPE = 5;
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"AU"});
    db.apply_composites(p);
    // The programs run as separate processes and see only files, so the project is written once
    // its type, labels and composites are in place.
    support::write_project(p, dir.path());
    db.write_composites(dir.path().string());
    support::write_constant(dir.file("R200"), 10, 10, 4, 1.0f);

    nbrbl::Answers a;
    a.ANSNAME = fortio::pad("Presort for ESTB", 64);
    a.RANGE = 70;
    a.ITSORT = 4;
    a.INPUTLABEL = 1;
    a.IOPT = 1;
    a.ISECTPT = 16;
    // The limits span all 10 columns, 10 rows and 4 levels, which is where the 400 results
    // expected by the test come from.
    a.IC1 = 1, a.IC2 = 10, a.IR1 = 1, a.IR2 = 10, a.IL1 = 1, a.IL2 = 4;
    a.MAXPTHOLE = 4;
    a.TILTTYPE = 1;
    frame::AnswerRecord r(nbrbl::answer_table());
    nbrbl::write_answers(a, r);
    support::write_answer_set(dir.path() / nbrbl::kAnswerFile, {r});
}

}  // namespace

TEST(EstbWithNbrbl, PresortedProjectAgreesWithTheReference) {
    ASSERT_TRUE(fs::exists(support::bin("nbrbl")) && fs::exists(support::bin("estb"))) << "programs not built";
    support::ScratchDir dir;
    store::Project p;
    presorted_project(dir, p);
    auto pr = support::run_process(support::bin("nbrbl"), {"TF=NONE", "FL=NBRBL.FLG"}, dir.path());
    ASSERT_EQ(pr.status, 0) << pr.err;
    // The size confirms that all 500 x 4 composites became points, and that records are 16 bytes
    // long, as the reference expects with nuk = 0.
    ASSERT_EQ(fs::file_size(dir.file("NBRBL401.TMP")), 2000u * 16u);

    struct Case {
        const char* name;
        estb_ref::Params ref;
    };
    estb_ref::Params ok;
    ok.structures = {{1, 1.0, 80}};
    ok.nugget = 0.2;
    ok.minpt = 3;
    // The reference never sees the project, so the block sizes have to be repeated here.
    ok.xs = ok.ys = 20, ok.zs = 10;
    estb_ref::Params idw = ok;
    idw.kriging = false, idw.iacc = 1, idw.power = 2, idw.secondout = 1;
    for (const Case& c : {Case{"ordinary kriging", ok}, Case{"inverse distance", idw}}) {
        SCOPED_TRACE(c.name);
        frame::AnswerRecord a = estb_test::default_answers();
        a.set_real("RANGE", 80, 1);
        a.set_real("NUGGET", 0.2f);
        a.set_int("MINPT", 3);
        if (!c.ref.kriging) {
            a.set_int("INTERPL", 0);
            a.set_int("IACC", 1);
            a.set_int("SECONDOUT", 1);
        }
        // The program reads its answers from the folder it is started in, so each case replaces
        // the file before the run.
        support::write_answer_set(dir.path() / "ESTB.ANS", {a});
        auto er = support::run_process(support::bin("estb"), {"TF=NONE", "FL=ESTB.FLG"}, dir.path());
        ASSERT_EQ(er.status, 0) << er.err;
        EXPECT_EQ(fortio::read_all_text(dir.file("ESTB.FLG")), " ESTB.PRN\r\n");
        estb_ref::Reference ref(c.ref);
        const auto results = ref.run(dir.file("NBRBL401.TMP"), dir.file("NBRBL401S.DAT"), 10, 10, 10.0);
        // Here the count is exact: every block must have an entry in the stream.
        ASSERT_EQ(results.size(), 400u);
        const bool kr = c.ref.kriging;
        const int n = compare(results, support::read_model(dir.file(kr ? "G101" : "G301"), 10),
                              support::read_model(dir.file(kr ? "G201" : "G401"), 10), 10, 10, Tolerance{1e-5, 5e-5});
        // At least 301 of the 400 blocks must have been estimated, so agreement can't rest on
        // missing values alone.
        EXPECT_GT(n, 300);
    }
}

#endif
