// PLLITH on generated rock and seam projects: the initialization choices,
// the level range and the order of the polygons, the point-in-polygon rule
// at block centres, and every failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/boxes.hpp"
#include "platform/clock.hpp"
#include "platform/kit.hpp"
#include "programs/pllith/pllith_run.hpp"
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

// Runs the pllith program on small generated projects and compares the resulting model with values
// computed from the same column, row and level formulas. The fixture's make() lays down the
// project, its topography and a starting model; a test then writes a polygon file, and pllith()
// stores the answers, runs the program in-process and returns its status. Call make() first,
// because the later files are written by bare name into the project it sets up. Refused and
// aborted runs are judged by status, message box, the absence of P.FLG and what is left in the
// model.
constexpr int NC = 6, NR = 5, NL = 4;
constexpr float CS = 10, RS = 10, LS = 5;
// Block centres lie at E0 + 10c - 5, N0 + 10r - 5 and Z0 + 5l - 2.5, so column 2 is at 1015 and
// level 1 at 102.5. The polygon coordinates in the tests are chosen against these centres.
constexpr double E0 = 1000, N0 = 2000, Z0 = 100;

// Column 1's topography 10 makes levels 3 and 4 air (bottoms 10 and 15);
// elsewhere 20 lies above every bottom.
float topo(int c, int) { return c == 1 ? 10.0f : 20.0f; }
// Gives each block its own non-zero value, so a value written to the wrong block shows up: column
// 4, row 3, level 2 holds 234. Non-zero matters because 0 stands for air.
float old_model(int c, int r, int l) { return static_cast<float>(100 * l + 10 * r + c); }
// A block whose bottom equals the topography already counts as air: level 3 of column 1 has its
// bottom at 10 and the topography is 10.
float initialized(int c, int l, float code) { return c == 1 && l >= 3 ? 0.0f : code; }
// Columns 2-3, rows 2-3 (centres 15 and 25).
bool in_square(int c, int r) { return c >= 2 && c <= 3 && r >= 2 && r <= 3; }

class PllithTest : public ::testing::Test {
protected:
    // A seam project gets one surface Z200 and no topography; a rock project gets T200 and the
    // four-level R200. With model false the model file is left out, so the program has to start
    // without one. Calling it again replaces the project, which the looping tests rely on for a
    // fresh start.
    void make(bool seam = false, bool model = true) {
        store::Project p = support::grid_project(NC, NR, NL, CS, RS, LS);
        p.origin_east = E0, p.origin_north = N0, p.origin_elev = Z0;
        p.ITYPE = 3;
        p.seam_mode = seam ? 1 : 0;
        folder_ = std::make_unique<support::ProjectFolder>(p);
        if (seam) {
            if (model) support::write_surface("Z200", NC, NR, [](int c, int r) { return old_model(c, r, 1); });
        } else {
            support::write_surface("T200", NC, NR, topo);
            if (model) support::write_model("R200", NC, NR, NL, old_model);
        }
    }
    // Starts from the program's own answer definitions and overrides just what the tests vary. The
    // file need not exist, which the choice 2 and missing-file cases use.
    frame::AnswerRecord answers(int choice, float background, const std::string& file = "ROCK.PLY") {
        frame::AnswerRecord r(pllith::pllith_answers());
        r.set_text("ANSNAME", "Plan polygons");
        r.set_int("INIT", choice);
        r.set_real("BACKGROUND", background);
        r.set_text("POLYFILE", file);
        return r;
    }
    int pllith(const frame::AnswerRecord& a, std::vector<std::string> args = {"FL=P.FLG"}) {
        support::write_answer_set("PLLITH.ANS", {a});
        // Removed before the run so that a P.FLG found afterwards can only come from this run; the
        // boxes are cleared for the same reason.
        fs::remove("P.FLG");
        boxes_.clear();
        return support::run_main("pllith", args, pllith::PLLITH);
    }
    // The square of columns 2-3 and rows 2-3 over levels 2 and 3 (centres
    // 107.5 and 112.5), elevations given top first.
    static support::PolygonText square(float code, double z1 = 115, double z2 = 105) {
        // The fifth point repeats the first. Other polygons in these tests leave that out, so both
        // the closed and the open form are exercised.
        support::PolygonText t;
        t.polygon(z1, z2, code, 5).point(E0 + 10, N0 + 10).point(E0 + 30, N0 + 10).point(E0 + 30, N0 + 30);
        t.point(E0 + 10, N0 + 30).point(E0 + 10, N0 + 10);
        return t;
    }
    std::vector<float> model(const char* name = "R200") const { return support::read_model(name, NC); }
    // Passing nlev 1 gives the single surface of a seam project.
    static std::vector<float> expected(const std::function<float(int, int, int)>& f, int nlev = NL) {
        return support::model_values(NC, NR, nlev, f);
    }

    // Held by pointer so that make() can replace the project in the middle of a test.
    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

// The square does not touch column 1, so the air blocks there must stay 0 whenever the model is
// initialized. A background of 0 is filled in as 9999, as the two cases without a model show.
TEST_F(PllithTest, InitializationChoices) {
    struct Case {
        const char* what;
        bool model;
        int choice;
        float background;
        std::function<float(int, int, int)> want;
    } cases[] = {
        {"0, model kept", true, 0, 5,
         [](int c, int r, int l) { return in_square(c, r) && (l == 2 || l == 3) ? 7.0f : old_model(c, r, l); }},
        {"0 without a model becomes 1, 9999", false, 0, 0,
         [](int c, int r, int l) { return in_square(c, r) && (l == 2 || l == 3) ? 7.0f : initialized(c, l, 9999); }},
        {"1, model initialized", true, 1, 5,
         [](int c, int r, int l) { return in_square(c, r) && (l == 2 || l == 3) ? 7.0f : initialized(c, l, 5); }},
        {"2, no polygons", true, 2, 5, [](int c, int, int l) { return initialized(c, l, 5); }},
        {"2 without a model stays 2", false, 2, 0, [](int c, int, int l) { return initialized(c, l, 9999); }},
    };
    for (const auto& k : cases) {
        make(false, k.model);
        square(7).write("ROCK.PLY");
        ASSERT_EQ(pllith(answers(k.choice, k.background)), 0) << k.what << testing::PrintToString(boxes_.errors());
        EXPECT_EQ(model(), expected(k.want)) << k.what;
        EXPECT_EQ(fortio::read_all_text("P.FLG"), " PLLITH.PRN\r\n") << k.what;
        EXPECT_TRUE(boxes_.errors().empty()) << k.what;
    }
    // Choice 2 needs no polygon file.
    make();
    // The model exists and NONE.PLY was never written, so status 0 shows that the missing file is
    // not held against this choice.
    ASSERT_EQ(pllith(answers(2, 5, "NONE.PLY")), 0);
    EXPECT_EQ(model(), expected([](int c, int, int l) { return initialized(c, l, 5); }));
}

TEST_F(PllithTest, PolygonsInFileOrderAndTheirLevels) {
    make();
    support::PolygonText t = square(7);  // levels 2 and 3
    // Columns 3-4, all rows; bottom 102.5 on level 1's centre (included),
    // top 107.5 on level 2's (excluded): level 1 only.
    t.polygon(107.5, 102.5, 8, 4).point(E0 + 20, N0).point(E0 + 40, N0).point(E0 + 40, N0 + 50).point(E0 + 20, N0 + 50);
    // Over the first square on levels 2-4 (Z1 below Z2: either order); wins the overlap.
    t.polygon(105, 130, 9, 4).point(E0 + 20, N0 + 20).point(E0 + 60, N0 + 20).point(E0 + 60, N0 + 30).point(E0 + 20, N0 + 30);
    // Top and bottom are equal at 110, between the centres 107.5 and 112.5, so no level falls in
    // the range.
    t.polygon(110, 110, 10, 4).point(E0, N0).point(E0 + 60, N0).point(E0 + 60, N0 + 50).point(E0, N0 + 50);  // no level
    // If the two point lines were not read past, the next header would be taken from them and the
    // later polygons would be misread.
    t.polygon(90, 140, 11, 2).point(E0, N0).point(E0 + 60, N0);  // two points: skipped, lines consumed
    t.polygon(90, 140, 12, 3).point(E0 + 100, N0).point(E0 + 200, N0).point(E0 + 200, N0 + 50);  // east of the grid
    t.polygon(125, 150, 13, 3).point(E0, N0).point(E0 + 60, N0).point(E0 + 60, N0 + 50);  // above the model
    t.polygon(60, 95, 14, 3).point(E0, N0).point(E0 + 60, N0).point(E0 + 60, N0 + 50);    // below it
    t.write("ROCK.PLY");
    ASSERT_EQ(pllith(answers(0, 5)), 0) << testing::PrintToString(boxes_.errors());
    // The conditions run in file order, so the last match wins as in the program: column 3, row 3,
    // level 2 goes from 233 to 7 and then to 9.
    EXPECT_EQ(model(), expected([](int c, int r, int l) {
                  float v = old_model(c, r, l);
                  if (in_square(c, r) && (l == 2 || l == 3)) v = 7;
                  if (c >= 3 && c <= 4 && l == 1) v = 8;
                  if (c >= 3 && r == 3 && l >= 2) v = 9;
                  return v;
              }));
}

TEST_F(PllithTest, CentresOnVerticesAndEdges) {
    // Local square with its vertices on the centres (15, 15) and (35, 35):
    // its left and bottom edges leave the centres on them out, its right
    // and top edges take theirs in.
    make();
    support::PolygonText t;
    // The range 90 to 130 holds the four level centres, 102.5 to 117.5, so only the plan rule
    // decides which blocks change.
    t.polygon(130, 90, 6, 4).point(E0 + 15, N0 + 15).point(E0 + 35, N0 + 15).point(E0 + 35, N0 + 35).point(E0 + 15, N0 + 35);
    t.write("ROCK.PLY");
    ASSERT_EQ(pllith(answers(0, 5)), 0);
    EXPECT_EQ(model(), expected([](int c, int r, int l) {
                  return c >= 3 && c <= 4 && r >= 3 && r <= 4 ? 6.0f : old_model(c, r, l);
              }));
}

TEST_F(PllithTest, AirStaysAirUnlessTheBackgroundIsZero) {
    make();
    support::write_model("R200", NC, NR, NL, [](int c, int r, int l) { return c == 2 ? 0.0f : old_model(c, r, l); });
    // The order matters, since the model is not rewritten between the runs. Background 5 must
    // leave column 2 at 0 so that background 0 still finds air to overwrite; the other way round,
    // column 2 would already hold 7.
    for (const float background : {5.0f, 0.0f}) {
        square(7).write("ROCK.PLY");
        ASSERT_EQ(pllith(answers(0, background)), 0);
        EXPECT_EQ(support::model_value("R200", NC, NR, 2, 2, 2), background == 0 ? 7.0f : 0.0f) << background;
        EXPECT_EQ(support::model_value("R200", NC, NR, 3, 2, 2), 7.0f);
    }
}

TEST_F(PllithTest, PointLimit) {
    make();
    // A ring of 20,000 points round the square of columns 2-3, rows 2-3.
    auto ring = [](int n) {
        support::PolygonText t;
        t.polygon(115, 105, 7, n);
        for (int i = 0; i < n; ++i) {
            const double a = 6.283185307179586 * i / n;
            // The radius 9.9 about (20, 20) takes in the four centres, each about 7.07 away, and
            // stays clear of the neighbouring ones at 5 and 35.
            t.point(E0 + 20 + 9.9 * std::cos(a), N0 + 20 + 9.9 * std::sin(a));
        }
        return t;
    };
    ring(20000).write("ROCK.PLY");
    ASSERT_EQ(pllith(answers(0, 5)), 0);
    EXPECT_EQ(support::model_value("R200", NC, NR, 2, 2, 2), 7.0f);
    EXPECT_EQ(support::model_value("R200", NC, NR, 3, 3, 3), 7.0f);
    // The accepted ring has written 7s into the model, so it is put back before checking that the
    // refused run changes nothing.
    support::write_model("R200", NC, NR, NL, old_model);
    ring(20001).write("ROCK.PLY");
    EXPECT_EQ(pllith(answers(0, 5)), 1);
    EXPECT_EQ(boxes_.errors(), std::vector<std::string>{"ERROR: Maximum points per polygon exceeded"});
    EXPECT_FALSE(fs::exists("P.FLG"));
    EXPECT_EQ(model(), expected(old_model));
}

// Unlike in a rock project, choice 2 still applies the polygons here, and a background of 0 fills
// the surface with 99 instead of 9999.
TEST_F(PllithTest, SeamProjectFaultZones) {
    make(true, false);
    square(7, 500, 400).write("ROCK.PLY");  // the vertical range plays no part
    std::string text;
    boxes_.script().press(2, 0);
    // Reads the status text while the question is open. If dialog 10107 is not up, text stays
    // empty and the comparison below fails. Answering no lets the run carry on to status 0.
    boxes_.script().answer([&](platform::Dialog&) {
        if (const platform::Dialog* d = platform::kit().dialog(10107))
            for (const auto& c : d->controls)
                if (c.id == platform::kStatusText) text = c.text;
        return platform::kNo;
    });
    ASSERT_EQ(pllith(answers(2, 0)), 0) << testing::PrintToString(boxes_.errors());
    EXPECT_EQ(text, "Initialize Fault Zone Model");
    EXPECT_EQ(model("Z200"), expected([](int c, int r, int) { return in_square(c, r) ? 7.0f : 99.0f; }, 1));
}

TEST_F(PllithTest, FailuresLeaveTheModel) {
    struct Case {
        const char* what;
        // Spoils one thing in an otherwise valid project, so the refusal can be put down to that
        // one change.
        std::function<void()> setup;
        std::string box;
        // The cases that set 1 ask for initialization, so an unchanged model there proves the
        // check comes before the first level is written.
        int choice = 0;
    } cases[] = {
        {"not a rock project", [] { store::Project p = store::project(); p.ITYPE = 5; support::write_project(p); },
         "ERROR: Itype must be Rock"},
        {"no answer set", [] { fs::remove("PLLITH.ANS"); }, "ERROR: The file PLLITH.ANS does not exist"},
        {"no T200", [] { fs::remove("T200"); }, "ERROR: Topo file T200 must exist beforerunning this program"},
        {"T200 of another size", [] { support::write_bytes("T200", 12); }, ""},
        {"T200 unestimated",
         [] { support::write_surface("T200", NC, NR, [](int c, int r) { return c == 4 && r == 5 ? store::kMissing : 20.0f; }); },
         "ERROR: Topography grid contains unestimated values", 1},
        {"model of another size", [] { support::write_bytes("R200", 120); }, ""},
        {"no polygon file", [] { fs::remove("ROCK.PLY"); }, "WARNING: Rock Polygon File does not exist", 1},
        {"unreadable header", [] {
             // The first polygon has one point and is skipped, yet it still counts: the message
             // names polygon 2.
             support::PolygonText t;
             t.polygon(115, 105, 7, 1).point(E0, N0).line("115 105 x 4");
             t.write("ROCK.PLY");
         },
         "ERROR: Cannot read polygon 2 in ROCK.PLY"},
        {"unreadable point", [] { support::PolygonText t; t.polygon(115, 105, 7, 3).point(E0, N0).line("1000 2000y").point(E0, N0); t.write("ROCK.PLY"); },
         "ERROR: Cannot read polygon 1 in ROCK.PLY"},
        {"points cut short", [] { support::PolygonText t; t.polygon(115, 105, 7, 4).point(E0, N0).point(E0 + 9, N0); t.write("ROCK.PLY"); },
         "ERROR: Cannot read polygon 1 in ROCK.PLY"},
        {"skipped points cut short", [] { support::PolygonText t; t.polygon(115, 105, 7, 2).point(E0, N0); t.write("ROCK.PLY"); },
         "ERROR: Cannot read polygon 1 in ROCK.PLY"},
    };
    for (const auto& k : cases) {
        make();
        square(7).write("ROCK.PLY");
        // Written here and not through pllith(), which would store the answer set again after
        // setup had removed it.
        support::write_answer_set("PLLITH.ANS", {answers(k.choice, 5)});
        k.setup();
        // Read after setup, because one case replaces R200 itself.
        const std::vector<float> before = model();
        fs::remove("P.FLG");
        boxes_.clear();
        support::expect_refused(support::run_main("pllith", {"FL=P.FLG"}, pllith::PLLITH), boxes_, "P.FLG", k.box, k.what);
        // Refused before the model is touched, or, for a cut polygon file,
        // after no row was written.
        EXPECT_EQ(model(), before) << k.what;
    }
}

TEST_F(PllithTest, AbortDuringTheInitializationKeepsTheLevelsDone) {
    make();
    boxes_.script().press(2, 1);  // seen by the check before level 2
    boxes_.script().answer(platform::kYes);
    square(7).write("ROCK.PLY");
    EXPECT_EQ(pllith(answers(1, 5)), 1);
    EXPECT_FALSE(fs::exists("P.FLG"));
    // Level 1 holds the background 5, levels 2 to 4 keep their old values, and no polygon was
    // applied: column 2, row 2, level 2 is still 222.
    EXPECT_EQ(model(), expected([](int c, int r, int l) { return l == 1 ? initialized(c, l, 5) : old_model(c, r, l); }));
}

TEST_F(PllithTest, ProgramWithoutATerminal) {
    make();
    square(7).write("ROCK.PLY");
    support::write_answer_set("PLLITH.ANS", {answers(0, 5)});
    // Starts the built program as a separate process in the current folder, where the project's
    // files are found by bare name. BATCH.TPL, named by TF, must not be there afterwards.
    const auto r = support::run_process(support::bin("pllith"), {"FL=P.FLG", "TF=BATCH.TPL"}, fs::current_path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fortio::read_all_text("P.FLG"), " PLLITH.PRN\r\n");
    EXPECT_EQ(support::model_value("R200", NC, NR, 2, 2, 2), 7.0f);
    EXPECT_FALSE(fs::exists("BATCH.TPL"));
}

}  // namespace
