// The calcst program over a data set: model, surface, seam and drill-hole
// runs compared with values worked out here, the test mode, the ends of a
// run whose formulas fail, and the refusals before a pass.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "programs/calcst/calcst_answers.hpp"
#include "programs/calcst/calcst_dataset.hpp"
#include "programs/calcst/calcst_report.hpp"
#include "store/definitions.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"
#include "store/pitlist.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/defs_builder.hpp"
#include "support/dh_builder.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/seam_project.hpp"
#include "support/text_file_builder.hpp"
#include "calcst_runs.hpp"

namespace {

namespace fs = std::filesystem;
using frame::AnswerRecord;

constexpr float kMissing = store::kMissing;
using calcst_test::answers;
using calcst_test::CalcstPass;
using calcst_test::figures;
using calcst_test::kErrorEnd;
using calcst_test::report;
using calcst_test::statistics_figures;

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    return lines;
}

// ---- block models ---------------------------------------------------------------

store::Project model_project(int ncol, int nrow, int nlev) {
    store::Project p = support::grid_project(ncol, nrow, nlev, 25, 20, 15);
    p.title = fortio::pad("Formula pass project", 64);
    p.origin_east = 5000, p.origin_north = 12000, p.origin_elev = 850;
    p.ITYPE = 5;
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"AU", "CU", "EQ"});
    return p;
}

float model_a(int c, int r, int l) { return (c + r + l) % 7 == 0 ? kMissing : c + 0.5f * r - 0.25f * l; }
float model_b(int c, int r, int l) { return 1 + 0.1f * c * r + l; }

class ModelPass : public CalcstPass {
protected:
    static constexpr int kCols = 20, kRows = 15, kLevs = 6;
    support::ProjectFolder folder_{model_project(kCols, kRows, kLevs)};
    void SetUp() override {
        support::write_model("G101", kCols, kRows, kLevs, model_a);
        support::write_model("G102", kCols, kRows, kLevs, model_b);
    }
};

// The output equals the formulas worked in 8-byte arithmetic and narrowed
// to 4 bytes, block by block, and the statistics are the sums of the
// values read and stored.
TEST_F(ModelPass, OutputAndStatisticsMatchTheFormulasWorkedHere) {
    AnswerRecord a = answers({{1, 1}, {2, 1}}, 3, 1, "T / (B + 3)");
    a.set_int("NUMINTVARS", 1);
    a.set_text("INTVARNAME", "T", 1), a.set_text("INTFORMULA", "A * 2 + B", 1);
    const auto r = run(a);
    ASSERT_EQ(r.status, 0) << r.err;
    support::expect_golden("CALCST.PRN", "calcst", "pass_model.PRN");
    expect_flag();

    const std::vector<float> out = support::read_model("G103", kCols);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(kCols * kRows * kLevs));
    calcst::Tally ta, tb, tout;
    std::size_t k = 0;
    for (int l = 1; l <= kLevs; ++l)
        for (int row = 1; row <= kRows; ++row)
            for (int c = 1; c <= kCols; ++c, ++k) {
                const float va = model_a(c, row, l), vb = model_b(c, row, l);
                ta.count(va), tb.count(vb);
                float want = kMissing;
                if (va != kMissing) {
                    const double t = static_cast<double>(va) * 2 + static_cast<double>(vb);
                    want = static_cast<float>(t / (static_cast<double>(vb) + 3));
                }
                tout.count(want);
                ASSERT_EQ(out[k], want) << c << "," << row << "," << l;
            }
    EXPECT_EQ(statistics_figures(), (std::vector<std::string>{figures(ta), figures(tb), figures(tout)}));
}

// INIT 1 replaces an output of its own (even one of another size) by a new
// one; INIT 0 opens it and refuses a size that does not fit; an output
// that is an input's file is used as it is.
TEST_F(ModelPass, InitReplacesOnlyAnOutputOfItsOwn) {
    support::write_bytes("G103", 1000);
    AnswerRecord a = answers({{2, 1}}, 3, 1, "A * 2");
    a.set_int("INIT", 0);
    EXPECT_NE(run(a).status, 0);
    EXPECT_EQ(report().back(), kErrorEnd);
    EXPECT_EQ(store::FILESIZE("G103"), 1000);

    a.set_int("INIT", 1);
    ASSERT_EQ(run(a).status, 0) << fortio::read_all_text("CALCST.PRN");
    EXPECT_EQ(support::model_value("G103", kCols, kRows, 4, 5, 2), model_b(4, 5, 2) * 2);

    AnswerRecord shared = answers({{2, 1}}, 2, 1, "A + 1");
    shared.set_int("INIT", 1);
    ASSERT_EQ(run(shared).status, 0);
    EXPECT_EQ(support::model_value("G102", kCols, kRows, 4, 5, 2), model_b(4, 5, 2) + 1);
}

// An input that is missing ends the run before an output of its own is
// replaced.
TEST_F(ModelPass, MissingInputKeepsTheOldOutput) {
    support::write_constant("G103", kCols, kRows, kLevs, 7.0f);
    const std::string before = fortio::read_all_text("G103");
    AnswerRecord a = answers({{1, 1}, {2, 2}}, 3, 1, "A + B");
    a.set_int("INIT", 1);
    EXPECT_NE(run(a).status, 0);
    EXPECT_EQ(report().back(), kErrorEnd);
    EXPECT_EQ(fortio::read_all_text("G103"), before);
    expect_flag();
}

// Block positions: the cell centre in model and world coordinates, the
// column, row and level; the drill-hole codes read 0.
TEST_F(ModelPass, BlockPositionsAreThoseOfTheCellCentre) {
    AnswerRecord a = answers({{2, 1}}, 3, 1, "P7 + 100 * P8 + 10000 * P9 + P12 + (P4 + P1) * 0");
    for (int k : {1, 4, 7, 8, 9, 12}) a.set_int("USEPOS", 1, k);
    ASSERT_EQ(run(a).status, 0);
    EXPECT_EQ(support::model_value("G103", kCols, kRows, 17, 12, 5), 17 + 1200 + 50000);
    a.set_text("MAINFORMULA", "P1 - P4 + P5 * 0");
    a.set_int("USEPOS", 1, 5);
    ASSERT_EQ(run(a).status, 0);
    EXPECT_EQ(support::model_value("G103", kCols, kRows, 17, 12, 5), 5000.0f);  // unrotated: east = origin + x
    a.set_text("MAINFORMULA", "P5");
    ASSERT_EQ(run(a).status, 0);
    EXPECT_EQ(support::model_value("G103", kCols, kRows, 17, 12, 5), 11.5f * 20);
}

// A missing result of a rock-model output is stored as 9999.
TEST_F(ModelPass, RockModelOutputStoresMissingAs9999) {
    const auto r = run(answers({{1, 1}}, 0, 1, "A * 10"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<float> rock = support::read_model("R200", kCols);
    for (int c = 1; c <= 7; ++c) {
        const float a = model_a(c, 1, 1);
        EXPECT_EQ(rock[static_cast<std::size_t>(c - 1)], a == kMissing ? 9999.0f : a * 10) << c;
    }
}

// A division by zero in row 3 writes rows 1 and 2, leaves row 3 on, and
// ends in error with the flag file; a rejected final formula writes only
// its parse line.
TEST_F(ModelPass, FailingFormulaStopsBeforeItsRowIsWritten) {
    support::write_model("G101", kCols, kRows, kLevs, [](int c, int r, int l) {
        return c == 3 && r == 3 && l == 1 ? 5.0f : 10.0f * r + c;
    });
    support::write_constant("G103", kCols, kRows, kLevs, 7.0f);
    const auto r = run(answers({{1, 1}}, 3, 1, "1 / (A - 5)"));
    EXPECT_NE(r.status, 0);
    expect_flag();
    const std::vector<std::string> rep = report();
    ASSERT_GE(rep.size(), 2u);
    EXPECT_EQ(rep[rep.size() - 2], " Formula Calculation Error  Division by Zero");
    EXPECT_EQ(rep.back(), kErrorEnd);
    EXPECT_EQ(support::model_value("G103", kCols, kRows, 4, 2, 1), 1.0f / (24.0f - 5.0f));
    EXPECT_EQ(support::model_value("G103", kCols, kRows, 1, 3, 1), 7.0f);
    EXPECT_EQ(support::model_value("G103", kCols, kRows, 1, 1, 2), 7.0f);

    const auto p = run(answers({{1, 1}}, 3, 1, "A * (2"));
    EXPECT_NE(p.status, 0);
    const std::vector<std::string> rep2 = report();
    ASSERT_GE(rep2.size(), 3u);
    EXPECT_EQ(rep2[rep2.size() - 2], " Formula Parse Error A * (2 Unbalanced paren");
    EXPECT_EQ(rep2[rep2.size() - 3], "           A * (2");
    EXPECT_EQ(rep2.back(), kErrorEnd);
}

// Values that are not finite are stored as missing and counted; the run
// completes.
TEST_F(ModelPass, NonFiniteValuesAreStoredMissingAndCounted) {
    const auto r = run(answers({{1, 1}}, 3, 1, "(A - 10) ^ 0.5"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<float> out = support::read_model("G103", kCols);
    std::int64_t negative = 0;
    std::size_t k = 0;
    for (int l = 1; l <= kLevs; ++l)
        for (int row = 1; row <= kRows; ++row)
            for (int c = 1; c <= kCols; ++c, ++k) {
                const float a = model_a(c, row, l);
                if (a == kMissing || a >= 10) continue;
                ++negative;
                EXPECT_EQ(out[k], kMissing);
            }
    ASSERT_GT(negative, 0);
    const fortio::Format line("(A,I10)");
    EXPECT_EQ(report().back(), line.line({" Non-finite formula results stored as missing:", negative}));
}

// Unattended without a terminal: the progress goes to stdout, every
// hundredth of the run records.
TEST_F(ModelPass, UnattendedRunWritesItsProgressToStdout) {
    const auto r = run(answers({{1, 1}}, 3, 1, "A"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = split_lines(r.out);
    ASSERT_EQ(lines.size(), 100u) << r.out;
    EXPECT_EQ(lines.front(), " Percent finished:            1");
    EXPECT_EQ(lines.back(), " Percent finished:          100");
}

// The test mode evaluates its three sets and touches no file.
TEST_F(ModelPass, TestModeTouchesNoFile) {
    AnswerRecord a = answers({{1, 1}, {2, 1}}, 3, 1, "A / B");
    a.set_int("TESTMODE", 1);
    const float sets[3][2] = {{1, 2}, {3, 0}, {kMissing, 4}};
    for (int t = 1; t <= 3; ++t)
        for (int i = 1; i <= 2; ++i) a.set_real("TESTVAL", sets[t - 1][i - 1], t, i);
    support::write_answer_set("CALCSTG.ANS", {a});
    support::write_lines("C.TPL", {"! formula pass"});
    store::PitEntry e;
    store::CONEPUT(0, e, 15);  // the pit list the listing reads
    std::map<std::string, std::string> before;
    for (const auto& f : fs::directory_iterator(fs::current_path()))
        before[f.path().filename().string()] = fortio::read_all_text(f.path().string());
    const auto r = support::run_process(support::bin("calcst"), {"TF=C.TPL", "FL=C.FLG"}, fs::current_path());
    ASSERT_EQ(r.status, 0) << r.err;
    support::expect_golden("CALCST.PRN", "calcst", "pass_test_mode.PRN");
    for (const auto& [name, bytes] : before)
        if (name != "CALCST.PRN" && name != "C.FLG") {
            EXPECT_EQ(fortio::read_all_text(name), bytes) << name;
        }
    EXPECT_FALSE(fs::exists("G103"));
}

// ---- surfaces -------------------------------------------------------------------

class SurfacePass : public CalcstPass {
protected:
    static store::Project surface_project() {
        store::Project p = model_project(6, 5, 1);
        p.ITYPE = 2;
        return p;
    }
    support::ProjectFolder folder_{surface_project()};
    static float height(int c, int r) { return c == 2 && r == 2 ? kMissing : 10.0f * c + r; }
    void SetUp() override { support::write_surface("T201", 6, 5, height); }
};

// Model type 1: the formula sees absolute elevations and the result is
// stored relative to the origin elevation; the output enters the pit list.
// Model type 2 enters THIKNESS.DAT.
TEST_F(SurfacePass, TopographySurfacesAreWorkedInAbsoluteElevations) {
    const auto r = run(answers({{1, 1}}, 4, 1, "A + 0.5"), "CALCSTT.ANS");
    ASSERT_EQ(r.status, 0) << r.err;
    support::expect_golden("CALCST.PRN", "calcst", "pass_surface.PRN");
    for (int c = 1; c <= 6; ++c)
        for (int row = 1; row <= 5; ++row) {
            const float h = height(c, row);
            const float want =
                h == kMissing ? kMissing
                              : static_cast<float>(static_cast<double>(static_cast<float>(h + 850.0) + 0.5f) - 850.0);
            EXPECT_EQ(support::model_value("T204", 6, 5, c, row), want) << c << "," << row;
        }
    store::PitEntry e;
    store::CONEGET(4, e, 15);
    EXPECT_EQ(e.start, 0);
    EXPECT_EQ(e.text, " N/A  ");
    EXPECT_EQ(fortio::rtrim(e.title), "Formula pass");

    ASSERT_EQ(run(answers({{1, 1}}, 3, 2, "A - 850"), "CALCSTT.ANS").status, 0);
    EXPECT_EQ(support::model_value("W203", 6, 5, 3, 4), height(3, 4));
    const std::string cat = fortio::read_all_text(calcst::kThicknessFile);
    ASSERT_EQ(cat.size(), 99u * 68u);
    EXPECT_EQ(cat.substr(2 * 68 + 4, 12), "Formula pass");
}

// A seam surface (model type 3) is the grid of the seam the label numbers
// in the hierarchy; no such seam, or a model type without surfaces, is
// refused.
TEST_F(SurfacePass, SeamSurfacesAreNamedByTheHierarchy) {
    support::write_defs("SEAMDEF.ANS", std::vector<store::defs::SeamDefRec>{
                                           support::seam_hierarchy({{11, 1, "UPPER"}, {12, 1, "LOWER"}})});
    support::write_surface("S0012", 6, 5, height);
    ASSERT_EQ(run(answers({{2, 3}}, 1, 2, "A - 850"), "CALCSTT.ANS").status, 0);
    EXPECT_EQ(support::model_value("W201", 6, 5, 5, 4), height(5, 4));

    for (const auto& [input, line] : std::vector<std::pair<std::pair<int, int>, std::string>>{
             {{3, 3}, "ERROR: No seam 3 in the seam hierarchy SEAMDEF.ANS for the Input Variable 1"},
             {{1, 4}, "ERROR: Model type 4 of the Input Variable 1 is not a surface model type (1 to 3)"}}) {
        fs::remove("W201");
        EXPECT_NE(run(answers({input}, 1, 2, "A"), "CALCSTT.ANS").status, 0);
        const std::vector<std::string> rep = report();
        ASSERT_GE(rep.size(), 2u);
        EXPECT_EQ(rep[rep.size() - 2], line);
        EXPECT_FALSE(fs::exists("W201"));
    }
}

// ---- seam projects --------------------------------------------------------------

// One pass per chosen seam over that seam's grids; the statistics sum over
// both passes.
TEST_F(CalcstPass, SeamProjectMakesOnePassPerChosenSeam) {
    support::SeamProject prj(support::seam_project(5, 4, 3, 10, 10, 10, {"AU", "CU"}),
                             {{11, 1, "UPPER"}, {12, 1, "LOWER"}});
    for (int code : {11, 12})
        support::write_surface(store::DBNAME(15, 1, 1, code), 5, 4,
                               [code](int c, int r) { return code + c * 0.5f + r; });
    AnswerRecord a = answers({{1, 1}}, 2, 1, "A * 2");
    a.set_int("NUMROK", 2), a.set_int("IROK", 11, 1), a.set_int("IROK", 12, 2);
    const auto r = run(a);
    ASSERT_EQ(r.status, 0) << r.err;
    calcst::Tally in, out;
    for (int code : {11, 12}) {
        const std::string name = store::DBNAME(15, 1, 2, code);
        ASSERT_EQ(store::FILESIZE(name), 5 * 4 * 4) << name;
        for (int row = 1; row <= 4; ++row)
            for (int c = 1; c <= 5; ++c) {
                const float v = code + c * 0.5f + row;
                in.count(v), out.count(v * 2);
                EXPECT_EQ(support::model_value(name, 5, 4, c, row), v * 2);
            }
    }
    EXPECT_EQ(statistics_figures(), (std::vector<std::string>{figures(in), figures(out)}));
}

// ---- drill holes ------------------------------------------------------------------

store::Project dh_project(const support::DhDatabase& db) {
    store::Project p = support::grid_project(10, 10, 10, 20, 20, 10);
    p.origin_east = 1000, p.origin_north = 2000, p.origin_elev = 200;
    p.ITYPE = 1;
    db.apply_samples(p);
    return p;
}

// Three holes: a vertical one, one without intervals, an inclined one
// with a survey station.
support::DhDatabase sample_db() {
    support::DhDatabase db({"AU", "CU", "OUT"});
    db.hole("DH1", 1050, 2050, 300).interval(0, 10, 2, {2.5f, 1, 5}).interval(10, 30, 4, {-3, 2, 6});
    db.hole("DH2", 1100, 2100, 300);
    db.hole("DH3", 1120, 2040, 290, 90, 60).survey(20, 90, 45).interval(5, 15, 7, {kMissing, 3, 7}).interval(
        15, 40, 8, {1.5f, 4, 8});
    return db;
}

class DrillPass : public CalcstPass {
protected:
    support::DhDatabase db_ = sample_db();
    support::ProjectFolder folder_{dh_project(db_)};
    void SetUp() override { db_.write_samples(); }
    std::vector<support::StoredInterval> intervals() { return support::read_intervals("SAMP", 3); }
};

// Positions 1 to 24 of every interval, each written into label 3 by a run
// of its own, equal the desurvey worked here: straight lines along the
// collar direction, and below DH3's station at depth 20 along its
// direction.
TEST_F(DrillPass, PositionsAreThoseOfTheDesurveyedInterval) {
    struct Point {
        double e, n, z;
    };
    auto along = [](Point p, double d, double az, double dip) {
        const double r = 3.14159265358979 / 180;
        return Point{p.e + d * std::cos(dip * r) * std::sin(az * r), p.n + d * std::cos(dip * r) * std::cos(az * r),
                     p.z - d * std::sin(dip * r)};
    };
    const Point c1{1050, 2050, 300}, c3{1120, 2040, 290};
    auto dh3 = [&](double d) { return d <= 20 ? along(c3, d, 90, 60) : along(along(c3, 20, 90, 60), d - 20, 90, 45); };
    struct Expected {
        Point collar;
        double hole, from, to;
        Point f, m, t;
    };
    const std::vector<Expected> want = {
        {c1, 1, 0, 10, along(c1, 0, 0, 90), along(c1, 5, 0, 90), along(c1, 10, 0, 90)},
        {c1, 1, 10, 30, along(c1, 10, 0, 90), along(c1, 20, 0, 90), along(c1, 30, 0, 90)},
        {c3, 5, 5, 15, dh3(5), dh3(10), dh3(15)},
        {c3, 5, 15, 40, dh3(15), dh3(27.5), dh3(40)},
    };
    auto position = [](const Expected& x, int code) {
        const double mx = x.m.e - 1000, my = x.m.n - 2000, mz = x.m.z - 200;
        switch (code) {
            case 1: return x.m.e;
            case 2: return x.m.n;
            case 3: return x.m.z;
            case 4: return mx;
            case 5: return my;
            case 6: return mz;
            case 7: return std::floor(mx / 20 + 1);
            case 8: return std::floor(my / 20 + 1);
            case 9: return std::floor(mz / 10 + 1);
            case 10: return x.from;
            case 11: return x.to;
            case 12: return x.hole;
            case 13: return x.collar.e;
            case 14: return x.collar.n;
            case 15: return x.collar.z;
            case 16: return x.collar.e - 1000;
            case 17: return x.collar.n - 2000;
            case 18: return x.collar.z - 200;
            case 19: return x.f.e;
            case 20: return x.f.n;
            case 21: return x.f.z;
            case 22: return x.t.e;
            case 23: return x.t.n;
            default: return x.t.z;
        }
    };
    db_.holes()[2].in_class(5);
    db_.write_samples();
    for (int code = 1; code <= 24; ++code) {
        AnswerRecord a = answers({{1, 1}}, 3, 1, "P" + std::to_string(code));
        a.set_int("CALCMISSING", 1, 1);
        a.set_int("USEPOS", 1, code);
        const auto r = run(a, "CALCSTS.ANS");
        ASSERT_EQ(r.status, 0) << fortio::read_all_text("CALCST.PRN");
        const auto got = intervals();
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k)
            EXPECT_NEAR(got[k].v[2], position(want[k], code), 2e-3) << "code " << code << " interval " << k;
    }
}

// A rock-code output is the nearest whole number of the result, 0 for a
// negative one and 9999 for a missing one; a label 0 input is the rock code.
TEST_F(DrillPass, RockCodesAndLabelZero) {
    ASSERT_EQ(run(answers({{1, 1}}, 0, 1, "A"), "CALCSTS.ANS").status, 0);
    support::expect_golden("CALCST.PRN", "calcst", "pass_drill.PRN");
    std::vector<float> rocks;
    for (const auto& i : intervals()) rocks.push_back(i.rock);
    EXPECT_EQ(rocks, (std::vector<float>{3, 0, 9999, 2}));

    ASSERT_EQ(run(answers({{0, 1}}, 3, 1, "A * 10"), "CALCSTS.ANS").status, 0);
    std::vector<float> out;
    for (const auto& i : intervals()) out.push_back(i.v[2]);
    EXPECT_EQ(out, (std::vector<float>{30, 0, 99990, 20}));
}

// INIT 1 resets the output label of every record before its inputs are
// read; INIT 0 leaves the stored values to the formulas.
TEST_F(DrillPass, InitResetsTheOutputLabelFirst) {
    AnswerRecord a = answers({{3, 1}}, 3, 1, "A + 1");
    a.set_int("CALCMISSING", 1, 1), a.set_real("VMISS", -50, 1);
    ASSERT_EQ(run(a, "CALCSTS.ANS").status, 0);
    std::vector<float> out;
    for (const auto& i : intervals()) out.push_back(i.v[2]);
    EXPECT_EQ(out, (std::vector<float>{6, 7, 8, 9}));
    a.set_int("INIT", 1);
    ASSERT_EQ(run(a, "CALCSTS.ANS").status, 0);
    for (const auto& i : intervals()) EXPECT_EQ(i.v[2], -49.0f);
    EXPECT_EQ(intervals()[0].v[0], 2.5f);
}

// Labels beyond the data base's records, and project types without a data
// set, are refused before anything is opened or changed.
TEST_F(DrillPass, RefusedBeforeThePass) {
    const std::string samp = fortio::read_all_text("SAMP");
    struct Case {
        std::string what;
        AnswerRecord a;
        std::string line;
    };
    AnswerRecord out_beyond = answers({{1, 1}}, 4, 1, "A");
    AnswerRecord in_beyond = answers({{1, 1}, {9, 1}}, 3, 1, "A");
    const std::vector<Case> cases = {
        {"output", out_beyond, "ERROR: OUTLAB = 4 is not a label of the data base (1 to 3)"},
        {"input", in_beyond, "ERROR: LAB(2) = 9 is not a label of the data base (1 to 3)"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(run(c.a, "CALCSTS.ANS").status, 0) << c.what;
        const std::vector<std::string> rep = report();
        ASSERT_GE(rep.size(), 2u);
        EXPECT_EQ(rep[rep.size() - 2], c.line) << c.what;
        EXPECT_EQ(rep.back(), kErrorEnd);
        EXPECT_EQ(fortio::read_all_text("SAMP"), samp) << c.what;
        expect_flag();
    }

    store::Project p = dh_project(db_);
    p.ITYPE = 6;
    support::write_project(p);
    AnswerRecord init = answers({{1, 1}}, 1, 1, "A");
    init.set_int("INIT", 1);
    EXPECT_NE(run(init, "CALCST.ANS").status, 0);
    const std::vector<std::string> rep = report();
    ASSERT_GE(rep.size(), 2u);
    EXPECT_EQ(rep[rep.size() - 2], "ERROR: Project type 6 has no data set to manipulate");
    EXPECT_FALSE(fs::exists("G101"));
    EXPECT_EQ(fortio::read_all_text("SAMP"), samp);
}

}  // namespace
