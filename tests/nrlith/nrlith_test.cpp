// NRLITH on generated rock projects and drill-hole databases: the model
// rules, the points collected and their work file, the nearest-sample
// search against a brute-force one, and the failures, which leave the
// model as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/clock.hpp"
#include "presort/grid.hpp"
#include "programs/nrlith/nrlith_run.hpp"
#include "rockmodel/nearest.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/dh_builder.hpp"
#include "support/model_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/refused_run.hpp"
#include "support/run_main.hpp"

namespace {

namespace fs = std::filesystem;
using store::kMissing;

// The model is 6 columns by 5 rows by 4 levels, or 120 blocks, which is small enough to compare
// whole after a run.
constexpr int NC = 6, NR = 5, NL = 4;
// Local coordinates run from 0 to 60 across the columns, 0 to 50 across the rows and 0 to 20 in
// height.
constexpr float CS = 10, RS = 10, LS = 5;
// The origin is far from zero on purpose: samples are written in project coordinates, while the
// work file must hold local ones, so a forgotten shift shows at once.
constexpr double E0 = 1000, N0 = 2000, Z0 = 100;

// Column 1's topography 10: level 3's bottom lies on it (kept), level 4's
// above it (air).
float topo(int c, int) { return c == 1 ? 10.0f : 40.0f; }
// Apart from the two special blocks, a value spells its own position, so a block written to the
// wrong place cannot match: (4, 3, 2) holds 234. The air block (2, 2, 1) would otherwise hold 122
// and the mined block (3, 2, 1) 123.
float old_model(int c, int r, int l) {
    if (c == 2 && r == 2 && l == 1) return 0.0f;   // air
    if (c == 3 && r == 2 && l == 1) return -4.0f;  // mined
    return static_cast<float>(100 * l + 10 * r + c);
}

// A vertical hole whose one interval has its middle at local (x, y, z).
void sample(support::DhDatabase& db, const std::string& name, double x, double y, double z, float rock,
            float value = 1) {
    // The collar stands 1 above the wanted height because the interval runs from 0 to 2 down the
    // hole. For z = 2.5 the collar is at 103.5 and the middle at 102.5, which is local 2.5.
    db.hole(name, E0 + x, N0 + y, Z0 + z + 1).interval(0, 2, rock, {value});
}

class NrlithTest : public ::testing::Test {
protected:
    // The samples are applied to the project before the folder is built from it, and the folder
    // comes before the sample, surface and model files, which are written under bare names. With
    // model false there is no R200, so the run has to create it.
    void make(const support::DhDatabase& db, bool model = true) {
        store::Project p = support::grid_project(NC, NR, NL, CS, RS, LS);
        p.origin_east = E0, p.origin_north = N0, p.origin_elev = Z0;
        // Type 3 passes the rock check; the failure cases set 5 to be refused.
        p.ITYPE = 3;
        db.apply_samples(p);
        folder_ = std::make_unique<support::ProjectFolder>(p);
        db.write_samples();
        support::write_surface("T200", NC, NR, topo);
        if (model) support::write_model("R200", NC, NR, NL, old_model);
    }
    // Two samples: code 5 at the centre of block (2, 2, 1), code 6 at the
    // centre of (5, 4, 3).
    static support::DhDatabase two_samples() {
        support::DhDatabase db({"AU"});
        sample(db, "A", 15, 15, 2.5, 5);
        sample(db, "B", 45, 35, 12.5, 6);
        return db;
    }
    // A valid set of answers that the tests then change. The window covers the whole model, and
    // the initial code 9 is neither a sample code nor a value of old_model, so its source is clear
    // in a result. CODELABEL is left unset here.
    frame::AnswerRecord answers(float range, bool init, float code = 9) {
        frame::AnswerRecord r(nrlith::nrlith_answers());
        r.set_text("ANSNAME", "Nearest samples");
        r.set_real("RANGE", range);
        r.set_real("INITCODE", code);
        // Equal axes make the search a sphere, which is why plain distances can serve as the
        // expected result.
        for (int i = 1; i <= 3; ++i) r.set_real("AXES", 100, i);
        r.set_int("IC1", 1), r.set_int("IC2", NC), r.set_int("IR1", 1), r.set_int("IR2", NR);
        r.set_int("IL1", 1), r.set_int("IL2", NL);
        r.set_int("INIT", init ? 1 : 0);
        r.set_int("TILTTYPE", 1);
        return r;
    }
    // Runs the program inside the test process. The answer file is written anew here, so a test
    // that has changed or removed that file must call NRLITH itself. The old N.FLG lets a test see
    // that a good run replaces the flag file and a failed one removes it.
    int nrlith(const frame::AnswerRecord& a, std::int32_t limit = presort::kMaxPoints) {
        support::write_answer_set("NRLITH.ANS", {a});
        std::ofstream("N.FLG") << "old";
        boxes_.clear();
        return support::run_main("nrlith", {"FL=N.FLG"},
                                 [limit](int argc, char** argv) { return nrlith::NRLITH(argc, argv, limit); });
    }
    std::vector<float> model() const { return support::read_model("R200", NC); }
    static std::vector<float> expected(const std::function<float(int, int, int)>& f) {
        return support::model_values(NC, NR, NL, f);
    }

    // Replaced by each call of make, so a loop over cases begins each one with new files.
    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    // A fake clock stands in for the real one as long as the fixture lives.
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

// Distance from block (c, r, l)'s centre to a local point.
float dist(int c, int r, int l, float x, float y, float z) {
    // A block's centre lies half a block below its upper edge: column 2 gives 2 x 10 - 5 = 15, and
    // level 3 gives 3 x 5 - 2.5 = 12.5.
    const float dx = c * CS - CS / 2 - x, dy = r * RS - RS / 2 - y, dz = l * LS - LS / 2 - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
// The code expected from the two samples. The range is inclusive and a tie goes to the first
// sample: block (3, 4, 1) is the square root of 500, about 22.4, from both and takes 5. If the
// first is in range but farther than the second, the second is in range too, so the second test
// needs no comparison with a.
float nearest_of_two(int c, int r, int l, float range, float otherwise) {
    const float a = dist(c, r, l, 15, 15, 2.5f), b = dist(c, r, l, 45, 35, 12.5f);
    if (a <= range && a <= b) return 5;
    if (b <= range) return 6;
    return otherwise;
}

TEST_F(NrlithTest, ModelRules) {
    // The wanted values are functions of the block, worked out without the program's search. In
    // the last case the window runs from level 3 to level 2, so no level is searched and what
    // initialization left stays: 9, or 0 for air.
    struct Case {
        const char* what;
        float range;
        bool init;
        std::function<void(frame::AnswerRecord&)> change;
        std::function<float(int, int, int)> want;
    } cases[] = {
        {"initialized, all in range", 1000, true, {},
         [](int c, int r, int l) { return c == 1 && l == 4 ? 0.0f : nearest_of_two(c, r, l, 1000, 9); }},
        {"initialized, short range keeps the initial code", 12, true, {},
         [](int c, int r, int l) { return c == 1 && l == 4 ? 0.0f : nearest_of_two(c, r, l, 12, 9); }},
        {"no initialization: air never searched, mined recoded", 12, false, {},
         [](int c, int r, int l) {
             // Air wins even at distance zero, since sample A is at the centre of air block (2, 2,
             // 1). The mined block (3, 2, 1) is 10 from A, inside the range of 12, and changes
             // from -4 to 5. The topography plays no part without initialization: column 1 of
             // level 4 is treated like other blocks.
             const float old = old_model(c, r, l);
             return old == 0.0f ? 0.0f : nearest_of_two(c, r, l, 12, old);
         }},
        {"outside the window kept", 1000, false,
         [](frame::AnswerRecord& a) { a.set_int("IC1", 2), a.set_int("IC2", 3), a.set_int("IL2", 2); },
         [](int c, int r, int l) {
             // The window is columns 2 to 3 and levels 1 to 2 over all rows. The range of 1000
             // reaches the whole model, so the window alone is what keeps the outer blocks at
             // their old values.
             const float old = old_model(c, r, l);
             return old == 0.0f || c < 2 || c > 3 || l > 2 ? old : nearest_of_two(c, r, l, 1000, old);
         }},
        {"a last level below the first", 1000, true, [](frame::AnswerRecord& a) { a.set_int("IL1", 3), a.set_int("IL2", 2); },
         [](int c, int, int l) { return c == 1 && l == 4 ? 0.0f : 9.0f; }},
    };
    for (const auto& k : cases) {
        make(two_samples());
        frame::AnswerRecord a = answers(k.range, k.init);
        // An empty function means the answers are used as they are; calling it would throw.
        if (k.change) k.change(a);
        ASSERT_EQ(nrlith(a), 0) << k.what << testing::PrintToString(boxes_.errors());
        // Exact comparison is right here, because codes are copied and never computed.
        EXPECT_EQ(model(), expected(k.want)) << k.what;
        // The flag file must now name the print file in place of the text "old" put there before
        // the run.
        EXPECT_EQ(fortio::read_all_text("N.FLG"), " NRLITH.PRN\r\n") << k.what;
        EXPECT_TRUE(boxes_.errors().empty()) << k.what;
    }
    // No model: created with the initial code everywhere, then searched.
    make(two_samples(), false);
    ASSERT_EQ(nrlith(answers(12, false)), 0);
    // INIT is 0, yet blocks out of range get 9 since there is no old value to keep. Column 1 of
    // level 4 is not set to air either, unlike in the initialized cases.
    EXPECT_EQ(model(), expected([](int c, int r, int l) { return nearest_of_two(c, r, l, 12, 9); }));
}

// The margin of 11 is the range 10 plus a tenth of the largest block side, 10. The box is
// therefore larger than the search sphere, and a point can be collected without being able to code
// the block.
TEST_F(NrlithTest, CollectionAndItsWorkFile) {
    // One block window (3, 3, 2) searched within 10: the box is local
    // 20 - 11 .. 30 + 11 across, 5 - 11 .. 10 + 11 in height.
    support::DhDatabase db({"AU"});
    // FACE is 16 from the block's centre at (25, 25, 7.5), so it goes into the work file but is
    // out of range for the search.
    sample(db, "FACE", 9, 25, 7.5, 1, kMissing);    // on the west face: collected
    sample(db, "OUT", 8.99, 25, 7.5, 2);           // just outside
    // At 3 above the centre this is the one collected point within the range, so it decides the
    // block's code.
    sample(db, "CODE", 25, 25, 7.5 + 3, 3, kMissing);  // its label is missing
    make(db);
    frame::AnswerRecord a = answers(10, false);
    a.set_int("IC1", 3), a.set_int("IC2", 3), a.set_int("IR1", 3), a.set_int("IR2", 3);
    a.set_int("IL1", 2), a.set_int("IL2", 2);
    // Codes now come from label 1, AU, and not from the rock code. Had the rock code been used,
    // the block would get 3.
    a.set_int("CODELABEL", 1);
    ASSERT_EQ(nrlith(a), 0) << testing::PrintToString(boxes_.errors());
    // The label's missing value passed on as the code.
    EXPECT_EQ(support::model_value("R200", NC, NR, 3, 3, 2), kMissing);
    const std::string w = fortio::read_all_text("NRLITH.TMP");
    // Two records of 28 bytes each: OUT was left out before writing, not merely passed over by the
    // search.
    ASSERT_EQ(w.size(), 2u * 28u);
    // A record has room for seven 4-byte values. The first four are filled below and the last 12
    // bytes must stay zero.
    std::vector<std::byte> want(56, std::byte{0});
    // Positions are local, in the order the holes were added, followed by the code. The second
    // height is 7.5 + 3 = 10.5.
    const float recs[2][4] = {{9, 25, 7.5f, kMissing}, {25, 25, 10.5f, kMissing}};
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 4; ++i) fortio::put_f32(fortio::Bytes(want.data(), want.size()), r * 28 + 4 * i, recs[r][i]);
    EXPECT_EQ(std::memcmp(w.data(), want.data(), 56), 0);
}

TEST_F(NrlithTest, FailuresLeaveTheModel) {
    // A change may edit the answers, the files around them or the project. In the case without
    // data, the range 1 gives a margin of 2, so the box starts at 48 across the columns and 13 in
    // height, which leaves out sample B at 45 and 12.5 as well as A.
    struct Case {
        const char* what;
        std::function<void(frame::AnswerRecord&)> change;
        std::string box;
        // Lowered to 1 in the last case, so that the two samples are already too many.
        std::int32_t limit = presort::kMaxPoints;
    } cases[] = {
        {"not a rock project", [](auto&) { store::Project p = store::project(); p.ITYPE = 5; support::write_project(p); },
         "ERROR: Itype must be Rock"},
        {"no answer set", [](auto&) { fs::remove("NRLITH.ANS"); }, "ERROR: The file NRLITH.ANS does not exist"},
        {"range 0", [](auto& a) { a.set_real("RANGE", 0); }, "ERROR: The search range is not above 0 in NRLITH.ANS"},
        {"axis 0", [](auto& a) { a.set_real("AXES", 0, 2); },
         "ERROR: The length of search axis 2 is not above 0 in NRLITH.ANS"},
        {"window", [](auto& a) { a.set_int("IL2", NL + 1); }, "ERROR: Last level 5 is outside 1 to 4 in NRLITH.ANS"},
        {"code label", [](auto& a) { a.set_int("CODELABEL", 2); },
         "ERROR: Code label 2 is not 0 or a label of the samples (1 to 1) in NRLITH.ANS"},
        {"model of another size", [](auto&) { support::write_bytes("R200", 120); }, ""},
        {"no T200", [](auto&) { fs::remove("T200"); }, "ERROR: Topo file T200 must exist before running this program"},
        {"T200 of another size", [](auto&) { support::write_bytes("T200", 8); }, ""},
        {"T200 unestimated",
         [](auto&) { support::write_surface("T200", NC, NR, [](int c, int) { return c == 2 ? kMissing : 40.0f; }); },
         "ERROR: Topography grid contains unestimated values"},
        {"no data in the box", [](auto& a) { a.set_real("RANGE", 1), a.set_int("IL1", 4), a.set_int("IC1", 6); },
         "ERROR: No data was found - check your sort parameters"},
        {"over the limit", [](auto&) {}, "ERROR: Number of samples exceeds maximum for thisprogram.", 1},
    };
    for (const auto& k : cases) {
        make(two_samples());
        frame::AnswerRecord a = answers(1000, true);
        // Written before the change so that the case without an answer set has a file to remove.
        support::write_answer_set("NRLITH.ANS", {a});
        k.change(a);
        // Saves the edited answers, but does not bring back a file that the change removed.
        if (fs::exists("NRLITH.ANS")) support::write_answer_set("NRLITH.ANS", {a});
        if (std::string(k.what) == "no answer set") fs::remove("NRLITH.ANS");
        // Read after the change because one case replaces R200 itself; the run must leave whatever
        // stood there just before it.
        const std::string before = fortio::read_all_text("R200");
        std::ofstream("N.FLG") << "old";
        boxes_.clear();
        const std::int32_t limit = k.limit;
        // NRLITH is started directly, since the fixture's nrlith() would write the answer set
        // again and undo a removal.
        const int rc = support::run_main(
            "nrlith", {"FL=N.FLG"}, [limit](int argc, char** argv) { return nrlith::NRLITH(argc, argv, limit); });
        support::expect_refused(rc, boxes_, "N.FLG", k.box, k.what);
        EXPECT_EQ(fortio::read_all_text("R200"), before) << k.what;
        // The second point is in the work file although the limit is 1, so going over the limit
        // does not cut the writing short.
        if (k.limit == 1) {
            EXPECT_EQ(fs::file_size("NRLITH.TMP"), 2u * 28u);  // every point written
        }
    }
    // No database: DBEXIST's information box.
    make(two_samples());
    fs::remove("SAMP");
    // This failure is told by an information box, so it is checked apart from the cases above,
    // which go through expect_refused. The old flag file must be gone here too.
    EXPECT_EQ(nrlith(answers(1000, true)), 1);
    EXPECT_EQ(boxes_.infos().size(), 1u);
    EXPECT_FALSE(fs::exists("N.FLG"));
}

TEST_F(NrlithTest, AbortAfterTheFirstLevel) {
    make(two_samples());
    // The script is set before nrlith() clears the recorder, so clearing must leave the scripted
    // replies in place.
    boxes_.script().press(2, 1);
    boxes_.script().answer(platform::kYes);
    EXPECT_EQ(nrlith(answers(1000, false)), 1);
    EXPECT_FALSE(fs::exists("N.FLG"));
    // An abort differs from a refusal: the level already searched stays in the model, and levels 2
    // to 4 keep their old values. Air in level 1 is still left alone.
    EXPECT_EQ(model(), expected([](int c, int r, int l) {
                  const float old = old_model(c, r, l);
                  return l == 1 && old != 0.0f ? nearest_of_two(c, r, l, 1000, old) : old;
              }));
}

TEST_F(NrlithTest, ProgramWithoutATerminal) {
    make(two_samples());
    // The fixture's nrlith() is not used here, so the answer set has to be in the folder before
    // the process starts there.
    support::write_answer_set("NRLITH.ANS", {answers(1000, true)});
    const auto r = support::run_process(support::bin("nrlith"), {"FL=N.FLG", "TF=X.TPL"}, fs::current_path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fortio::read_all_text("N.FLG"), " NRLITH.PRN\r\n");
    // This block was air in the old model. Getting 5 takes both steps: initialization replaces the
    // 0, then the search finds sample A at its centre.
    EXPECT_EQ(support::model_value("R200", NC, NR, 2, 2, 1), 5.0f);
}

// ---- the search machinery --------------------------------------------------

TEST(NearestSearch, SearchFrameAndBox) {
    store::Project p = support::grid_project(10, 10, 10, 10, 20, 5);
    rockmodel::SearchSpec spec;
    spec.range = 30;
    spec.axes = {100, 50, 25};
    spec.angles = {40, 30, 0};
    spec.tilt = 1;
    const geom::Mat3 tilt = rockmodel::search_frame(spec, 0);
    // Only the tilt type changes between the two frames. With the third angle 0 both types must
    // describe the same axes.
    spec.tilt = 2;
    const geom::Mat3 rake = rockmodel::search_frame(spec, 0);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(tilt[i], rake[i], 1e-6) << i;
    // 10 less a rotation of 30 is 340.
    spec.angles = {10, 30, 0};
    // The second argument is subtracted from the first angle: 10 - 30 = -20, which is brought
    // round to 340. The frames are compared exactly, without the tolerance used above.
    const geom::Mat3 turned = rockmodel::search_frame(spec, 30);
    spec.angles = {340, 30, 0};
    EXPECT_EQ(turned, rockmodel::search_frame(spec, 0));
    // The box of block (1, 1, 1) without a turn: widened by R + 0.1 x 20.
    spec.angles = {0, 0, 0};
    spec.axes = {1, 1, 1};
    // The largest block side, 20, sets the margin for all three directions: 30 + 2 = 32. The box
    // then runs from -32 to 42, 52 and 37, which are the block's sides 10, 20 and 5 plus 32.
    const presort::Window w = rockmodel::search_box(spec, rockmodel::search_frame(spec, 0), p);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(w.lo[a], -32.0f, 1e-4) << a;
    }
    EXPECT_NEAR(w.hi[0], 42.0f, 1e-4);
    EXPECT_NEAR(w.hi[1], 52.0f, 1e-4);
    EXPECT_NEAR(w.hi[2], 37.0f, 1e-4);
}

// Points straight into a context, as PREP3D keeps them.
void add(presort::Context& ctx, float x, float y, float z, float code) {
    ctx.add_point(presort::Point{x, y, z, 0, code, 1, z});
    // The window has to grow with the points, because the grid is laid over it and cell_range
    // reads it again during a search.
    for (int a = 0; a < 3; ++a) {
        const float c = a == 0 ? x : a == 1 ? y : z;
        ctx.window.lo[a] = std::min(ctx.window.lo[a], c);
        ctx.window.hi[a] = std::max(ctx.window.hi[a], c);
    }
}

TEST(NearestSearch, BucketsAndRange) {
    presort::Context ctx(100);
    add(ctx, 0, 0, 5, 1);
    add(ctx, 100, 0, 5, 2);
    add(ctx, 0, 80, 5, 3);
    presort::build_grid(ctx, 8);
    EXPECT_EQ(ctx.grid.size[2], 2.0f);  // one height: cells of R / 4, one of them
    EXPECT_EQ(ctx.grid.count[2], 1);
    // A quarter of the range would be 2 and need 50 cells for the span of 100; the grid holds 40
    // cells of 2.5 instead.
    EXPECT_EQ(ctx.grid.size[0], 2.5f);
    EXPECT_EQ(ctx.grid.count[0], 40);
    struct Case {
        float x, y, z, want;
    } cases[] = {
        {8, 0, 5, 1},        // exactly R from the first
        {8.01f, 0, 5, -1},   // beyond
        {50, 40, 5, -1},     // nothing near
        {500, 500, 5, -1},   // the search cube misses the grid
        {98, 0, 5, 2},
    };
    for (const auto& k : cases) {
        // Starts at -1, which is no point's code, so the check also shows that a search without a
        // result leaves the variable untouched.
        float code = -1;
        EXPECT_EQ(rockmodel::CLOSE_NL(ctx, k.x, k.y, k.z, 8, code), k.want != -1) << k.x;
        EXPECT_EQ(code, k.want) << k.x;
    }
}

// The search as specified: every point of every cell of the cell range, in
// the visiting order, an equal distance never displacing an earlier point.
float scan_every_cell(const presort::Context& ctx, float x, float y, float z, float range) {
    float best = presort::kHuge, code = -1;
    presort::for_each_candidate(ctx, presort::cell_range(ctx.grid, ctx.window, x, y, z, range), [&](std::int32_t j) {
        const auto k = static_cast<std::size_t>(j);
        // The arrays bx, by, bz and bv share one index, the candidate number handed over by the
        // grid.
        const float dx = ctx.bx[k] - x, dy = ctx.by[k] - y, dz = ctx.bz[k] - z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // A point exactly at the range counts, hence > there; an equal distance must not replace
        // the earlier point, hence >= here.
        if (d2 > range * range || d2 >= best) return;
        best = d2, code = ctx.bv[k];
    });
    return code;
}

TEST(NearestSearch, TiesAsTheFullScanBreaksThem) {
    // Points on a lattice of 2.5, many at equal distances from lattice
    // centres, each place held twice with different codes.
    presort::Context ctx(10000);
    // The 20 x 20 x 5 x 2 = 4000 points get different codes, so the code tells which of two points
    // in the same place was chosen.
    int code = 0;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            for (int k = 0; k < 5; ++k)
                for (int twice = 0; twice < 2; ++twice) add(ctx, 2.5f * i, 2.5f * j, 2.5f * k, float(code++));
    presort::build_grid(ctx, 4);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> at(-4, 80);
    for (int n = 0; n < 3000; ++n) {
        // Queries fall on quarters of the lattice spacing. Multiples of 0.625 are exact in binary,
        // so equal distances really compare equal: x = 1.25 is 1.25 from both 0 and 2.5. Some
        // queries lie just outside the lattice, down to -2.5.
        const float x = 0.625f * at(rng), y = 0.625f * at(rng), z = 0.625f * (at(rng) % 20);
        float got = -1;
        rockmodel::CLOSE_NL(ctx, x, y, z, 4, got);
        ASSERT_EQ(got, scan_every_cell(ctx, x, y, z, 4)) << x << " " << y << " " << z;
    }
}

TEST(NearestSearch, EqualsABruteForceSearch) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> at(0, 1000), height(0, 200);
    presort::Context ctx(20000);
    std::vector<std::array<float, 4>> pts;
    for (int i = 0; i < 20000; ++i) {
        // The code is the point's index; floats hold whole numbers up to 20000 exactly, so no two
        // points share a code.
        const std::array<float, 4> p{at(rng), at(rng), height(rng), static_cast<float>(i)};
        pts.push_back(p);
        add(ctx, p[0], p[1], p[2], p[3]);
    }
    // About 20000 / (1000 x 1000 x 200) points per unit of volume gives some 6.5 within 25 of an
    // inner query, so there is usually a choice to make.
    const float range = 25;
    presort::build_grid(ctx, range);
    // Queries reach 30 beyond the points, more than the range, so some of them find nothing.
    std::uniform_real_distribution<float> q(-30, 1030), qz(-30, 230);
    for (int n = 0; n < 5000; ++n) {
        const float x = q(rng), y = q(rng), z = qz(rng);
        float best = range * range, want = -1;
        bool any = false;
        for (const auto& p : pts) {
            const float dx = p[0] - x, dy = p[1] - y, dz = p[2] - z;
            const float d2 = dx * dx + dy * dy + dz * dz;
            // The flag lets a first point exactly at the range be taken, which d2 < best alone
            // would refuse because best starts at the squared range.
            if (d2 <= range * range && (!any || d2 < best)) best = d2, want = p[3], any = true;
        }
        float code = -1;
        EXPECT_EQ(rockmodel::CLOSE_NL(ctx, x, y, z, range, code), any);
        ASSERT_EQ(code, want) << n;
    }
}

}  // namespace
