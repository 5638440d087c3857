// PANLTH on a generated rock project: the section geometry at block
// centres, the closest-section rule, the scratch distances R999, the fast
// fill against the literal one, and the failures.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/clock.hpp"
#include "programs/panlth/panlth_run.hpp"
#include "rockmodel/section_fill.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/model_builder.hpp"
#include "support/polygon_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/refused_run.hpp"
#include "support/run_main.hpp"

namespace {

namespace fs = std::filesystem;

// Runs PANLTH on a 10 by 10 by 6 rock project, once as the built program and otherwise in process,
// and compares the model R200, whole or by single blocks, with values worked out by hand. The
// fixture tests write SECT.PLY and mostly go through panlth(), which writes the answers, clears
// the traces of the run before and starts the program. R200 is changed in place, so a test with a
// table of cases writes it anew for each. The SectionFill tests drive rockmodel::SectionPolygon
// directly: the fast fill against the literal one, and the line fitted through the points.
constexpr int NC = 10, NR = 10, NL = 6;
// Centres lie at 10c - 5, 10r - 5 and 5l - 2.5 from the origin: row 5 is at y 45, column 2 at x
// 15, level 4 at height 17.5. The expected values below rest on these numbers.
constexpr float CS = 10, RS = 10, LS = 5;
// The origin is not zero, so a fill that mixed up absolute and local coordinates would miss its
// blocks. Polygon points are absolute; the tests give local values and the origin is added to
// them.
constexpr double E0 = 1000, N0 = 2000, Z0 = 100;

// Each block gets its own value, from 111 at (1, 1, 1) to 710 at (10, 10, 6), so a shifted row or
// level shows up. The codes 3, 7 and 8 and the value 9999 lie outside that range and cannot be
// taken for an old value.
float old_model(int c, int r, int l) { return static_cast<float>(100 * l + 10 * r + c); }
// Column 1's topography 10: levels 3 and up are air there.
float topo(int c, int) { return c == 1 ? 10.0f : 40.0f; }

// A rectangle on an east-west section at local y, from x1 to x2 and z1 to
// z2, with its middle points `wobble` off the line. (The frame of an
// east-west section is exact; the turn of other lines leaves residues of
// about 1e-8 in its entries.)
support::PolygonText& ew_section(support::PolygonText& t, double d, double code, double y, double x1, double x2,
                                 double z1, double z2, double wobble = 0, double spare = 0) {
    // The six points go round the rectangle, along z1 and back along z2. Only the two middle ones
    // move with `wobble`, so the corners still mark the true line.
    const double xm = (x1 + x2) / 2;
    t.polygon(d, spare, code, 6).point(E0 + x1, N0 + y, Z0 + z1).point(E0 + xm, N0 + y + wobble, Z0 + z1);
    t.point(E0 + x2, N0 + y, Z0 + z1).point(E0 + x2, N0 + y, Z0 + z2).point(E0 + xm, N0 + y + wobble, Z0 + z2);
    t.point(E0 + x1, N0 + y, Z0 + z2);
    return t;
}

// Gives each test a fresh project folder, a message recorder and a fake clock, with helpers to
// fill in the answers, run the program and read the model back.
class PanlthTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder comes first, because the surface and the model are then written by bare file
        // name.
        store::Project p = support::grid_project(NC, NR, NL, CS, RS, LS);
        p.origin_east = E0, p.origin_north = N0, p.origin_elev = Z0;
        // PANLTH takes 3 as a rock project; FailuresAndTheirMessages sets 2 and expects a refusal.
        p.ITYPE = 3;
        folder_ = std::make_unique<support::ProjectFolder>(p);
        support::write_surface("T200", NC, NR, topo);
        support::write_model("R200", NC, NR, NL, old_model);
    }
    // With `choice` 0 a model that exists keeps its values outside the sections. The
    // closest-section switch is off unless a test asks for it, and the tolerance matters only with
    // it on.
    frame::AnswerRecord answers(int choice, float background, bool closest = false, float tolerance = 0) {
        frame::AnswerRecord r(panlth::panlth_answers());
        r.set_text("ANSNAME", "Section polygons");
        r.set_int("INIT", choice);
        r.set_real("BACKGROUND", background);
        r.set_text("POLYFILE", "SECT.PLY");
        r.set_int("CLOSEST", closest ? 1 : 0);
        r.set_real("TOLERANCE", tolerance);
        return r;
    }
    // Removes the flag file and the recorded boxes before the run, so that what a test finds
    // afterwards comes from this run. It rewrites PANLTH.ANS each time, so a test of a missing
    // answer set cannot use it.
    int panlth(const frame::AnswerRecord& a) {
        support::write_answer_set("PANLTH.ANS", {a});
        fs::remove("P.FLG");
        boxes_.clear();
        return support::run_main("panlth", {"FL=P.FLG"}, panlth::PANLTH);
    }
    static std::vector<float> expected(const std::function<float(int, int, int)>& f) {
        return support::model_values(NC, NR, NL, f);
    }
    std::vector<float> model() const { return support::read_model("R200", NC); }

    // Held by pointer because SetUp makes the folder, and makes it again for each case of
    // FailuresAndTheirMessages. Declared first, it is destroyed after the recorder and the clock.
    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

TEST_F(PanlthTest, SectionGeometryAtBlockCentres) {
    // The section at y 45 from x 15 (the centres of column 2: u = 0, on the
    // polygon's left edge, not counted) to x 55 (column 6: u = LEN,
    // inside); heights 0 to 30 cover every level.
    const auto band = [](float d) {
        // band(10) covers rows 4 to 6, whose centres 35, 45 and 55 are at most 10 from the
        // section; band(0) leaves row 5 alone.
        return [d](int c, int r, int l) {
            const float off = std::fabs(r * RS - RS / 2 - 45);
            return off <= d && c >= 3 && c <= 6 ? 7.0f : old_model(c, r, l);
        };
    };
    // `want` describes the whole model, so a block changed outside the section fails a case as
    // surely as one missed inside it. With the polygon's top at 20, level 4 (centre 17.5) is
    // filled and level 5 (centre 22.5) is not.
    struct Case {
        const char* what;
        std::function<void(support::PolygonText&)> polygons;
        std::function<float(int, int, int)> want;
    } cases[] = {
        {"D 10 reaches the next centres exactly", [](auto& t) { ew_section(t, 10, 7, 45, 15, 55, 0, 30); }, band(10)},
        {"D below 10 does not", [](auto& t) { ew_section(t, 9.99, 7, 45, 15, 55, 0, 30); }, band(0)},
        {"points off the line are snapped", [](auto& t) { ew_section(t, 10, 7, 45, 15, 55, 0, 30, 0.5); }, band(10)},
        {"the second value plays no part", [](auto& t) { ew_section(t, 10, 7, 45, 15, 55, 0, 30, 0, 777); }, band(10)},
        {"cut to the model's levels", [](auto& t) { ew_section(t, 0, 7, 45, 15, 55, -20, 50); }, band(0)},
        {"levels above the polygon's top",
         [](auto& t) { ew_section(t, 0, 7, 45, 15, 55, 0, 20); },
         [](int c, int r, int l) { return r == 5 && c >= 3 && c <= 6 && l <= 4 ? 7.0f : old_model(c, r, l); }},
        {"two-point polygons skipped, the later section wins",
         [](auto& t) {
             // Two points enclose no area. Were this polygon not skipped, its code 3 would turn up
             // in the model.
             t.polygon(5, 0, 3, 2).point(E0, N0, Z0).point(E0 + 1, N0, Z0);
             ew_section(t, 0, 7, 45, 15, 55, 0, 30);
             ew_section(t, 0, 8, 45, 35, 95, 0, 30);
         },
         [](int c, int r, int l) {
             // Asked before the first section's range: columns 5 and 6 lie in both sections and
             // must show the later code 8, which leaves 7 only in columns 3 and 4.
             if (r == 5 && c >= 5) return 8.0f;  // u = 0 at x 35: column 4 not counted
             return r == 5 && c >= 3 && c <= 6 ? 7.0f : old_model(c, r, l);
         }},
    };
    for (const auto& k : cases) {
        // The run before wrote its codes into R200, and without a fresh model they would be
        // counted in this case.
        support::write_model("R200", NC, NR, NL, old_model);
        support::PolygonText t;
        k.polygons(t);
        t.write("SECT.PLY");
        ASSERT_EQ(panlth(answers(0, 5)), 0) << k.what << testing::PrintToString(boxes_.errors());
        EXPECT_EQ(model(), expected(k.want)) << k.what;
        EXPECT_EQ(fortio::read_all_text("P.FLG"), " PANLTH.PRN\r\n");
        EXPECT_FALSE(fs::exists("R999"));
    }
}

TEST_F(PanlthTest, InitializationAndAir) {
    support::PolygonText t;
    // The farthest row centre, row 10 at y 95, is 50 from the section, well within 100. Column 2's
    // centre at x 15 lies west of the polygon and keeps the initial value.
    ew_section(t, 100, 7, 45, 20, 100, 0, 30);  // columns 3-10, every row
    t.write("SECT.PLY");
    // SetUp wrote a model, which must go before the run can create one.
    fs::remove("R200");
    ASSERT_EQ(panlth(answers(0, 0)), 0);  // no model: created and initialized with 9999
    EXPECT_EQ(model(), expected([](int c, int, int l) {
                  // Column 1's ground ends at 10, the top of level 2, so level 3, with its centre
                  // at 12.5, is the first in air.
                  if (c == 1 && l >= 3) return 0.0f;  // air
                  return c <= 2 ? 9999.0f : 7.0f;
              }));
    // An air block inside the band and the polygon stays air.
    support::write_model("R200", NC, NR, NL, [](int c, int r, int l) { return c == 5 ? 0.0f : old_model(c, r, l); });
    ASSERT_EQ(panlth(answers(0, 5)), 0);
    // Column 5 was 0 before the run and must stay so, while its neighbour in column 6, equally
    // within the section, takes the code.
    EXPECT_EQ(support::model_value("R200", NC, NR, 5, 4, 2), 0.0f);
    EXPECT_EQ(support::model_value("R200", NC, NR, 6, 4, 2), 7.0f);
}

TEST_F(PanlthTest, ClosestSectionRule) {
    // Sections at y 44 (distance 1 from the centres of row 5) and 47
    // (distance 2), or both at 44: which code row 5 keeps. Row 4 (9 from
    // y 44, 12 from y 47) is reached by the first only.
    struct Case {
        const char* what;
        double second_y;
        bool closest;
        float tolerance, want;
    } cases[] = {
        {"equal distance, tolerance 0: the first", 44, true, 0, 7},
        {"farther within the tolerance: the later", 47, true, 1.5f, 8},
        {"farther beyond the tolerance: the first", 47, true, 0.5f, 7},
        {"switch off: the later", 47, false, 0, 8},
    };
    // Row 5 is 1 from the first section and 2 from one at y 47. The later section is 1 farther
    // away, so it wins with a tolerance of 1.5 and loses with 0.5. At equal distance and tolerance
    // 0 the first stays.
    for (const auto& k : cases) {
        support::write_model("R200", NC, NR, NL, old_model);
        support::PolygonText t;
        // A reach of 9.5 takes in row 4 from y 44 (distance 9) but not from y 47 (distance 12).
        ew_section(t, 9.5, 7, 44, 15, 55, 0, 30);
        ew_section(t, 9.5, 8, k.second_y, 15, 55, 0, 30);
        t.write("SECT.PLY");
        ASSERT_EQ(panlth(answers(0, 5, k.closest, k.tolerance)), 0) << k.what;
        EXPECT_EQ(support::model_value("R200", NC, NR, 4, 5, 2), k.want) << k.what;
        // In the three cases with the second section at 47, row 4 shows that a section out of
        // reach changes nothing, whatever the switch says.
        EXPECT_EQ(support::model_value("R200", NC, NR, 4, 4, 2), k.second_y == 44 && !k.closest ? 8.0f : 7.0f)
            << k.what;
        EXPECT_FALSE(fs::exists("R999")) << k.what;
    }
}

TEST_F(PanlthTest, ScratchDistancesGoAtEveryEnd) {
    support::PolygonText t;
    ew_section(t, 5, 7, 44, 15, 55, 0, 30);
    t.write("SECT.PLY");
    // The stale file must go even when the run itself has no use for distances.
    support::write_constant("R999", NC, NR, NL, 1);  // stale, switch off
    ASSERT_EQ(panlth(answers(0, 5)), 0);
    EXPECT_FALSE(fs::exists("R999"));
    support::write_constant("R999", NC, NR, NL, 1);  // stale, and a failing run
    // Without the topography the run fails, and the scratch file must be gone all the same.
    fs::remove("T200");
    EXPECT_EQ(panlth(answers(0, 5, true)), 1);
    EXPECT_FALSE(fs::exists("R999"));
    // Put back so that the next run can fail only over R999.
    support::write_surface("T200", NC, NR, topo);
    // One that cannot be deleted.
    fs::create_directory("R999");
    // The file inside keeps the directory from being removed by a plain delete, which fails on a
    // directory that is not empty.
    std::ofstream("R999/keep") << "x";
    // Taken just before the refused run, to show that the model is not touched when the scratch
    // file cannot be made.
    const std::vector<float> before = model();
    EXPECT_EQ(panlth(answers(0, 5, true)), 1);
    ASSERT_FALSE(boxes_.errors().empty());
    EXPECT_EQ(boxes_.errors()[0], "ERROR: Cannot overwrite File R999");
    EXPECT_EQ(model(), before);
    EXPECT_FALSE(fs::exists("P.FLG"));
}

TEST_F(PanlthTest, FailuresAndTheirMessages) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::string box;
        int choice = 0;
    } cases[] = {
        {"not a rock project", [] { store::Project p = store::project(); p.ITYPE = 2; support::write_project(p); },
         "ERROR: Itype must be Rock"},
        {"no answer set", [] { fs::remove("PANLTH.ANS"); }, "ERROR: The file PANLTH.ANS does not exist"},
        {"no polygon file", [] { fs::remove("SECT.PLY"); }, "WARNING: Rock Polygon File does not exist", 1},
        {"no T200", [] { fs::remove("T200"); }, "ERROR: Topo file T200 must exist beforerunning this program", 1},
        {"T200 unestimated",
         [] { support::write_surface("T200", NC, NR, [](int c, int) { return c == 3 ? store::kMissing : 40.0f; }); },
         "ERROR: Topography grid contains unestimated values", 1},
        {"model of another size", [] { support::write_bytes("R200", 40); }, ""},
        {"too many points",
         [] {
             support::PolygonText t;
             // The header announces 20001 points and none follow. The expected message is about
             // the number, so the count has to be refused before the points are read.
             t.polygon(5, 0, 7, 20001);
             t.write("SECT.PLY");
         },
         "ERROR: Maximum points per polygon exceeded"},
        {"points cut short",
         [] {
             support::PolygonText t;
             // Three points are announced and two given; the message names the polygon by its
             // place in the file.
             t.polygon(5, 0, 7, 3).point(E0, N0, Z0).point(E0, N0 + 5, Z0);
             t.write("SECT.PLY");
         },
         "ERROR: Cannot read polygon 1 in SECT.PLY"},
    };
    for (const auto& k : cases) {
        // Starts each case from a complete project. Everything is valid until k.setup() spoils one
        // thing, so the refusal can come only from that.
        SetUp();
        support::PolygonText t;
        ew_section(t, 5, 7, 44, 15, 55, 0, 30);
        t.write("SECT.PLY");
        support::write_answer_set("PANLTH.ANS", {answers(k.choice, 5)});
        k.setup();
        // Read after k.setup(), since one case replaces R200 itself.
        const std::vector<float> before = model();
        fs::remove("P.FLG");
        boxes_.clear();
        // Runs the program directly, as panlth() would write the answer set again and undo the
        // case where it is missing.
        support::expect_refused(support::run_main("panlth", {"FL=P.FLG"}, panlth::PANLTH), boxes_, "P.FLG", k.box, k.what);
        EXPECT_EQ(model(), before) << k.what;
    }
}

TEST_F(PanlthTest, ProgramWithoutATerminal) {
    support::PolygonText t;
    ew_section(t, 5, 7, 44, 15, 55, 0, 30);
    t.write("SECT.PLY");
    support::write_answer_set("PANLTH.ANS", {answers(0, 5, true)});
    // The built program runs as its own process in the project folder, so neither the recorder nor
    // the fake clock reaches it; status, flag file and model are what is left to check.
    const auto r = support::run_process(support::bin("panlth"), {"FL=P.FLG", "TF=X.TPL"}, fs::current_path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fortio::read_all_text("P.FLG"), " PANLTH.PRN\r\n");
    EXPECT_EQ(support::model_value("R200", NC, NR, 4, 5, 2), 7.0f);
    EXPECT_FALSE(fs::exists("R999"));
}

// The fast fill against the literal test of every centre, on random
// north-south, east-west and oblique section polygons.
TEST(SectionFill, EqualsTheLiteralFill) {
    store::Project p = support::grid_project(100, 100, 40, 5, 5, 2.5f);
    // A fixed seed makes a failure repeatable.
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> at(-20, 520), len(30, 400), dz(-10, 110), jitter(-0.3, 0.3);
    std::uniform_real_distribution<double> turn(0, 6.283185307179586);
    rockmodel::SectionPolygon section;
    for (int k = 0; k < 9; ++k) {
        const int n = 500;
        const double x0 = at(rng), y0 = at(rng), l = len(rng);
        // k % 3 picks the direction and k % 2 the rule's switch below, so the nine rounds meet
        // each of the six pairs.
        const double a = k % 3 == 0 ? 1.5707963267948966 : k % 3 == 1 ? 0 : turn(rng);
        std::vector<double> xp, yp, zp;
        for (int i = 0; i < n; ++i) {
            // The points run round a long ellipse, `s` along the section and height across it, and
            // the jitter roughens the outline and moves points up to 0.3 off the line.
            const double t = 6.283185307179586 * i / n, s = l * (0.5 + 0.45 * std::cos(t) + 0.05 * jitter(rng));
            xp.push_back(x0 + s * std::cos(a) + jitter(rng)), yp.push_back(y0 + s * std::sin(a) + jitter(rng));
            zp.push_back(50 + 40 * std::sin(t) * (1 + 0.2 * jitter(rng)) + (i % 7 == 0 ? dz(rng) * 0.01 : 0));
        }
        section.setup(xp, yp, zp, static_cast<float>(k + 1) * 3.0f, p);
        const rockmodel::BlockWindow& w = section.window();
        const rockmodel::SectionRule rule{9, k % 2 == 0, 0.5f};
        for (int lev = section.ltop(); lev >= section.lbot(); --lev) {
            rockmodel::WindowRows fast, literal, dfast, dliteral;
            fast.hold(p.NCOL, w.r1, w.r2, 1);
            // Zeros are strewn among the values because a zero block is air, and both fills must
            // treat it alike.
            for (std::size_t i = 0; i < fast.values().size(); i += 13) fast.values()[i] = 0;
            literal = fast;
            dfast.hold(p.NCOL, w.r1, w.r2, 4);
            dliteral = dfast;
            section.apply(lev, fast, &dfast, rule, p);
            section.apply_literal(lev, literal, &dliteral, rule, p);
            // Compares the bytes, so even a difference in the last bit of a float fails.
            ASSERT_EQ(std::memcmp(fast.values().data(), literal.values().data(), fast.values().size_bytes()), 0)
                << k << " " << lev;
            ASSERT_EQ(std::memcmp(dfast.values().data(), dliteral.values().data(), dfast.values().size_bytes()), 0)
                << k << " " << lev;
        }
    }
}

TEST(SectionFill, SectionLines) {
    store::Project p = support::grid_project(100, 100, 10, 5, 5, 5);
    rockmodel::SectionPolygon s;
    // North-south within 50:1, then the same turned by 45 degrees.
    std::vector<double> x{100, 100.5, 100.2, 100}, y{10, 30, 60, 60}, z{0, 0, 20, 20};
    s.setup(x, y, z, 5, p);
    // Two points share the greatest y, 60, and the first of them, x 100.2, is used: the line lies
    // at about 100.1. The sum is done in float, as the exact comparison needs.
    EXPECT_EQ(s.p1x(), static_cast<double>((100.0f + 100.2f) * 0.5f));  // x at YMIN and at YMAX
    EXPECT_EQ(s.p1y(), 10);
    EXPECT_EQ(s.p2y(), 60);
    // For a line this close to north-south, setup() writes the snapped x back into the caller's
    // points.
    EXPECT_EQ(x, std::vector<double>(4, s.p1x()));
    EXPECT_DOUBLE_EQ(s.angle(), 270);
    std::vector<double> xr(4), yr(4);
    const double c = std::sqrt(0.5);
    const double xs[] = {100, 100.5, 100.2, 100}, ys[] = {10, 30, 60, 60};
    for (int i = 0; i < 4; ++i) xr[i] = c * xs[i] - c * ys[i] + 200, yr[i] = c * xs[i] + c * ys[i];
    // Copied before setup(), which may change the points it is given.
    const std::vector<double> x0 = xr, y0 = yr;
    s.setup(xr, yr, z, 5, p);
    EXPECT_EQ(xr, x0);  // oblique: the points stay
    const auto west = std::min_element(x0.begin(), x0.end()) - x0.begin();
    const auto east = std::max_element(x0.begin(), x0.end()) - x0.begin();
    // An oblique line runs from the westmost point to the eastmost one. Its x is kept in full,
    // while the y of the first end has gone through a float.
    EXPECT_EQ(s.p1x(), x0[west]);
    EXPECT_EQ(s.p1y(), static_cast<double>(static_cast<float>(y0[west])));
    EXPECT_EQ(s.p2x(), x0[east]);
}

}  // namespace
