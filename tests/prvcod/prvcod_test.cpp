// PRVCOD end to end in generated project folders: codes against the
// search and rules written out plainly over the work file's points, the
// work file against hand-derived records, the report against a golden file,
// the selection and block rules, seam projects, failures and the abort.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "confcode/rules.hpp"
#include "confcode/select.hpp"
#include "fortio/files.hpp"
#include "fortio/record_layout.hpp"
#include "fortio/text.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/clock.hpp"
#include "programs/prvcod/prvcod_answers.hpp"
#include "programs/prvcod/prvcod_run.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/confcode_reference.hpp"
#include "support/dh_builder.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/seam_project.hpp"
#include "support/status_dialog.hpp"

namespace {

namespace fs = std::filesystem;

constexpr float kMissing = -999.99f;
// The grid spans 80 x 60 x 20 in local units. Model arrays run columns first, then rows, then
// levels, so block (1, 2, 1) is value 8 and block (1, 1, 2) is value 48, counted from 0.
constexpr int NC = 8, NR = 6, NL = 4;
constexpr float XS = 10, YS = 10, ZS = 5;

// Decodes the work file in record order. The loop needs a full record's bytes for each step, so a
// shorter tail is dropped without notice.
std::vector<confcode::WorkRec> read_work_file() {
    const std::string bytes = fortio::read_all_text(confcode::kWorkFile);
    std::vector<confcode::WorkRec> out;
    for (std::size_t off = 0; off + confcode::WorkRec::kSize <= bytes.size(); off += confcode::WorkRec::kSize) {
        confcode::WorkRec r;
        fortio::layout::decode(std::as_bytes(std::span(bytes.data() + off, confcode::WorkRec::kSize)), r);
        out.push_back(r);
    }
    return out;
}

// Exact float comparison without a tolerance, which suits expected records made of values that
// floats hold exactly.
bool same(const confcode::WorkRec& a, const confcode::WorkRec& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.value == b.value;
}

// Values 0..1 that repeat nowhere.
float wobble(int k) { return std::fmod(static_cast<float>(k) * 0.6180339f, 1.0f); }

// Codes run 0 to 3: block (1, 1, 1) gives 15 % 4 = 3. With 1 and 2 listed in the scenario's
// answers, the blocks of 0 and 3 exercise the two ways a block is skipped.
float rock_of(int c, int r, int l) { return static_cast<float>((c * 3 + r * 5 + l * 7) % 4); }

// Composites of vertical, inclined and surveyed holes over the model of a
// project turned by 30 degrees.
support::DhDatabase scenario_database(const store::Project& p) {
    // The order of the names sets the label numbers: the scenario's LABEL 2 reads CU, the one that
    // carries missing values.
    support::DhDatabase db({"AU", "CU"});
    // k runs on across the holes instead of restarting, so the 19 x 11 = 209 intervals draw from
    // one sequence.
    int k = 0;
    for (int h = 0; h < 19; ++h) {
        // wobble lies in 0..1, so holes start between 5% and 95% of the model's width: x from 4 to
        // 76 of 80. The collar is 2 above the model's top of 20.
        double x = (0.05 + 0.9 * wobble(h * 3 + 1)) * NC * XS, y = (0.05 + 0.9 * wobble(h * 7 + 2)) * NR * YS,
               z = NL * ZS + 2.0;
        // Overwrites x, y and z with world coordinates, so it must come before the holes are
        // added. It takes the origin and rotation from p, so both have to be set before this
        // function is called.
        geom::LOC2WLD(p.origin_east, p.origin_north, p.origin_elev, p.rotation, x, y, z);
        const std::string name = "H" + std::to_string(h + 1);
        support::DhHole& hole = h < 12   ? db.hole(name, x, y, z)
                                : h < 16 ? db.hole(name, x, y, z, 75.0f, 60.0f)
                                         : db.hole(name, x, y, z, 10.0f, 80.0f).survey(8, 80, 70).survey(16, 100, 50);
        for (int i = 0; i < 11; ++i, ++k) {
            // k = 4, 13, 22 and so on have no CU value: 23 of the 209. The rest lie between 0.1
            // and 3.1.
            const float cu = k % 9 == 4 ? kMissing : 0.1f + wobble(k) * 3.0f;
            hole.interval(static_cast<float>(i) * 2.0f, static_cast<float>(i) * 2.0f + 2.0f,
                          static_cast<float>(1 + k % 3), {wobble(k + 100), cu});
        }
    }
    return db;
}

// PRVCOD.ANS's record with the answers of the main scenario.
frame::AnswerRecord scenario_answers() {
    frame::AnswerRecord r(prvcod::prvcod_answers());
    r.set_pointer(1);
    // The file name between the ampersands receives a copy of the report; the golden-file test
    // compares the two.
    r.set_text("ANSNAME", "Confidence set &CONFCOPY.PRN&");
    r.set_int("RECLEN", 460);
    r.set_real("RANGE", 30.0f);
    r.set_int("ISO", 1);
    // Unequal axes make the search direction matter. Tests that want a plain distance set ISO to 0
    // and make the axes equal.
    const float ax[3] = {40, 30, 20}, ang[3] = {30, 10, 5};
    for (int i = 1; i <= 3; ++i) r.set_real("AX", ax[i - 1], i), r.set_real("ANGLES", ang[i - 1], i);
    r.set_int("NCODE", 2);
    r.set_int("ICODE", 1, 1), r.set_int("ICODE", 2, 2);
    r.set_int("MCODE", 0);
    r.set_int("LABEL", 2);
    r.set_int("ISEARCH", 1);
    r.set_int("MAXPTS", 12);
    // Columns 2 to 7 and rows 1 to 5 leave a margin of unexamined blocks, which must come out as
    // 0.
    r.set_int("IC1", 2), r.set_int("IC2", 7);
    r.set_int("IR1", 1), r.set_int("IR2", 5);
    r.set_int("IL1", 1), r.set_int("IL2", NL);
    r.set_text("TITLE", "Confidence codes test run");
    const float ri[3] = {12, 20, 40}, re[3] = {3, 6, 12};
    for (int i = 1; i <= 3; ++i) r.set_real("RINT", ri[i - 1], i), r.set_real("REXT", re[i - 1], i);
    // Picks the output model: 3 writes G103, and the tests that set 1 read G101 instead.
    r.set_int("LABOUT", 3);
    r.set_int("MODTYPE", 1);
    return r;
}

// The codes the search and rules as stated give over the work file's
// points: every point a candidate in record order, the answers' filters.
std::vector<float> reference_codes(const prvcod::Answers& a, const std::vector<float>& rock) {
    // Reads the points the last run left behind, so call this after a run and with the same
    // answers; otherwise the points do not belong to them.
    const std::vector<confcode::WorkRec> pts = read_work_file();
    geom::Mat3 M, back;
    // Axis lengths go in relative to the first: 40, 30, 20 become 1, 0.75 and 0.5. AX[0] must
    // therefore not be 0.
    geom::ROTMAT(a.ANGLES[0], a.ANGLES[1], a.ANGLES[2], 1.0f, a.AX[1] / a.AX[0], a.AX[2] / a.AX[0], M, back);
    std::vector<float> u, v, w;
    std::vector<std::int32_t> order;
    for (const auto& p : pts) {
        // ROTATE3 works in place, hence the copies; pts keeps the unrotated coordinates, which the
        // offsets below need.
        float pu = p.x, pv = p.y, pw = p.z;
        geom::ROTATE3(M, pu, pv, pw);
        u.push_back(pu), v.push_back(pv), w.push_back(pw);
        // Point numbers start at 1, as the size is taken before the push. Whoever indexes pts with
        // one must subtract 1.
        order.push_back(static_cast<std::int32_t>(order.size() + 1));
    }
    // Blocks that are skipped, lie outside the window or find no point keep this 0.
    std::vector<float> codes(static_cast<std::size_t>(NC * NR * NL), 0.0f);
    for (int l = a.IL1; l <= a.IL2; ++l)
        for (int r = a.IR1; r <= a.IR2; ++r)
            for (int c = a.IC1; c <= a.IC2; ++c) {
                const std::size_t at = static_cast<std::size_t>(((l - 1) * NR + (r - 1)) * NC + (c - 1));
                const float rk = rock[at];
                // Code 0 is dropped before the list is looked at, so even a run that takes all
                // codes leaves these blocks at 0.
                if (rk == 0.0f) continue;
                bool listed = a.NCODE < 1;
                // Adding 0.5 and truncating rounds positive codes to the nearest but moves
                // negative whole codes up by one: -3 becomes trunc(-2.5) = -2 and so matches a
                // listed -2, while -2 becomes -1.
                for (int k = 0; k < a.NCODE; ++k)
                    listed = listed || static_cast<int>(std::trunc(rk + 0.5f)) == a.ICODE[static_cast<std::size_t>(k)];
                if (!listed) continue;
                // Block centre: column 2 gives 2 x 10 - 5 = 15. lx and ly stay unrotated because X
                // and Y are overwritten for the search, while the code rules work on offsets along
                // the model's own axes.
                const float lx = static_cast<float>(c) * XS - 0.5f * XS, ly = static_cast<float>(r) * YS - 0.5f * YS;
                float X = lx, Y = ly, Z = static_cast<float>(l) * ZS - 0.5f * ZS;
                geom::ROTATE3(M, X, Y, Z);
                const support::RefKept kept = support::ref_keep(u, v, w, order, X, Y, Z, a.MAXPTS, a.RANGE);
                if (kept.point.empty()) continue;
                std::vector<float> xc, yc;
                for (const std::int32_t p : kept.point) {
                    // Offsets from the block centre, in the order the search kept the points. Only
                    // x and y go into the rules; height counts in the search alone.
                    xc.push_back(pts[static_cast<std::size_t>(p - 1)].x - lx);
                    yc.push_back(pts[static_cast<std::size_t>(p - 1)].y - ly);
                }
                int code = 0;
                confcode::assigncat_literal(xc, yc, static_cast<int>(xc.size()), a.limits, code);
                codes[at] = static_cast<float>(code);
            }
    return codes;
}

// Fixture for one project folder per test. A test may change project_ first, then calls make() to
// write the inputs, then run() as often as it likes; the outputs are read back by bare file name.
// Answers are rewritten by each run(), while models, report and flag carry over from one run to
// the next unless the program or the test replaces them.
class PrvcodTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The origin set below is far from zero, so world and local coordinates cannot be mistaken
        // for each other: world x 1005 is local x 5.
        project_ = support::grid_project(NC, NR, NL, XS, YS, ZS);
        project_.origin_east = 1000;
        project_.origin_north = 2000;
        project_.origin_elev = 100;
        project_.title = fortio::pad("Confidence project", 64);
    }
    // The project folder with the composites and R200.
    void make(const support::DhDatabase& db, const support::ModelFn& rock = rock_of) {
        // The database first enters its composites in project_, and the folder is then built from
        // that project. The data files come last because they are written by bare name and need
        // the folder in place.
        db.apply_composites(project_);
        folder_ = std::make_unique<support::ProjectFolder>(project_);
        db.write_composites();
        support::write_model("R200", NC, NR, NL, rock);
    }
    // Writes the single answer record and then runs the program in this process. Returns its exit
    // code, 0 for a completed run. Without FL= in args no flag file is asked for.
    int run(const frame::AnswerRecord& rec, std::vector<std::string> args = {"FL=PRVCOD.FLG"},
            prvcod::Options opt = {}) {
        support::write_answer_set("PRVCOD.ANS", {rec});
        return support::run_main("prvcod", args, [&](int argc, char** argv) { return prvcod::PRVCOD(argc, argv, opt); });
    }
    std::string report() const { return fortio::read_all_text("PRVCOD.PRN"); }
    bool flagged() const { return fs::exists("PRVCOD.FLG"); }
    std::vector<std::string> errors() const { return boxes_.errors(); }

    store::Project project_;
    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    // The report prints the date and time, so comparing it with a golden file, or with the report
    // of a second run, needs a clock under the test's control.
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

// Runs the program and then recomputes the codes from the work file it wrote. This checks the
// search and the rules, not the selection of composites, which has its own test with records
// derived by hand.
TEST_F(PrvcodTest, CodesEqualThePlainSearchAndRulesOverTheSelectedPoints) {
    project_.rotation = 30.0f;
    make(scenario_database(project_));
    const frame::AnswerRecord rec = scenario_answers();
    ASSERT_EQ(run(rec), 0) << testing::PrintToString(errors());
    EXPECT_TRUE(errors().empty()) << testing::PrintToString(errors());
    EXPECT_EQ(fortio::read_all_text("PRVCOD.FLG"), " PRVCOD.PRN\r\n");

    const std::vector<float> codes = support::read_model("G103", NC);
    const std::vector<float> expect =
        reference_codes(prvcod::decode_answers(rec), support::read_model("R200", NC));
    ASSERT_EQ(codes.size(), expect.size());
    // Tallies the expected codes 0 to 3. Without the check that each occurs, a scenario that coded
    // nothing could agree with the reference and prove little.
    std::array<int, 4> seen{};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // The message turns the index back into a block: i = 57 gives column 57 % 8 + 1 = 2, row 7
        // % 6 + 1 = 2 and level 57 / 48 + 1 = 2.
        EXPECT_EQ(codes[i], expect[i]) << "block " << i % NC + 1 << ", " << i / NC % NR + 1 << ", " << i / (NC * NR) + 1;
        ++seen[static_cast<std::size_t>(expect[i])];
    }
    for (int c = 0; c < 4; ++c) EXPECT_GT(seen[static_cast<std::size_t>(c)], 0) << "no block of code " << c;
    // Intervals with the missing value are left out of the work file.
    for (const auto& p : read_work_file()) EXPECT_NE(p.value, kMissing);

    // The same codes and work file on one thread and on four.
    const std::string model = fortio::read_all_text("G103"), work = fortio::read_all_text(confcode::kWorkFile);
    // Both outputs must match byte for byte, so the result may not depend on the order in which
    // threads finish.
    for (int threads : {1, 4}) {
        ASSERT_EQ(run(rec, {"FL=PRVCOD.FLG"}, prvcod::Options{threads}), 0);
        EXPECT_EQ(fortio::read_all_text("G103"), model) << threads << " threads";
        EXPECT_EQ(fortio::read_all_text(confcode::kWorkFile), work) << threads << " threads";
    }

    // A negative rock-code count takes every code, as the report's
    // "( ALL )" says.
    frame::AnswerRecord all = rec;
    all.set_int("NCODE", -1);
    all.set_int("MCODE", -1);
    ASSERT_EQ(run(all), 0);
    prvcod::Answers a = prvcod::decode_answers(all);
    // The reference treats a count below 1 as no list at all; 0 states that directly, whatever the
    // decoded answers hold.
    a.NCODE = 0;
    const std::vector<float> every = reference_codes(a, support::read_model("R200", NC));
    EXPECT_EQ(support::read_model("G103", NC), every);
    // Guards the check above: if lifting the rock-code list changed nothing, the two runs could
    // not tell a list from none.
    EXPECT_NE(support::read_model("G103", NC), codes);
    EXPECT_NE(report().find(" Block rock codes to interpolate into: \r\n     ( ALL )\r\n"), std::string::npos);
}

TEST_F(PrvcodTest, ReportEqualsTheGoldenFileAndATemplateChangesNothing) {
    make(scenario_database(project_));
    ASSERT_EQ(run(scenario_answers()), 0);
    support::expect_golden("PRVCOD.PRN", "prvcod", "PRVCOD_scenario.PRN");
    EXPECT_EQ(fortio::read_all_text("CONFCOPY.PRN"), report());
    // Kept in memory because the second run writes the same files again.
    const std::string prn = report(), model = fortio::read_all_text("G103"),
                      work = fortio::read_all_text(confcode::kWorkFile);

    // TF= names a template PRVCOD does not apply: the same outputs, no log line.
    {
        // The scenario allows 12 points per block, so a template that took effect would cut this
        // to 1 and could show in the report and codes. The inner scope closes the file before the
        // run.
        std::ofstream tpl("P.TPL");
        tpl << "MAXPTS = 1\n";
    }
    ASSERT_EQ(run(scenario_answers(), {"TF=P.TPL", "BO=run.log", "FL=PRVCOD.FLG"}), 0);
    EXPECT_EQ(report(), prn);
    EXPECT_EQ(fortio::read_all_text("G103"), model);
    EXPECT_EQ(fortio::read_all_text(confcode::kWorkFile), work);
    EXPECT_EQ(fortio::read_all_text("run.log"), "");
    EXPECT_TRUE(flagged());
}

// One hole at a time: the work file's records derived by hand, and which
// composites the value, the rock-code list and the box let through.
TEST_F(PrvcodTest, WorkFileRecordsAndTheSelectionRules) {
    support::DhDatabase db({"AU"});
    // World (1005, 2003, 130) is local (5, 3, 30). The hole goes straight down, so z is 30 less
    // the interval's centre depth: 12 to 14 gives 30 - 13 = 17, and 18 to 20 gives 11.
    db.hole("H1", 1005, 2003, 130)
        .interval(0, 10, 2.5f, {1.5f})        // code 3: depth 5, local (5, 3, 25)
        .interval(10, 12, -2.5f, {kMissing})  // the missing value: never
        .interval(12, 14, -2.5f, {1e30f})     // code -3, any other value: local z 17
        .interval(14, 16, 2.49f, {2})         // code 2: not listed
        .interval(16, 18, -2.49f, {3})        // code -2: not listed
        .interval(18, 20, 3, {-1e30f});       // local z 11
    db.hole("H2", 979, 2010, 130).interval(0, 2, 3, {7});      // x on the box's low end, -20 - 1
    db.hole("H3", 978.99, 2010, 130).interval(0, 2, 3, {8});   // just beyond it
    // The centre lies 1 along the hole, so local x is 30 + 1 = 31 and z stays 30. That is above
    // the model's top of 20 but still within the search box.
    db.hole("H4", 1030, 2020, 130, 90, 0).interval(0, 2, 3, {4});  // horizontal, east
    make(db);
    frame::AnswerRecord rec = scenario_answers();
    rec.set_int("ISO", 0);
    for (int i = 1; i <= 3; ++i) rec.set_real("AX", 10, i), rec.set_real("ANGLES", 0, i);
    // The box reaches the range plus 1 beyond the model: its low end in x is 0 - 20 - 1 = -21. H2
    // at 979 - 1000 = -21 is kept and H3 at -21.01 is not.
    rec.set_real("RANGE", 20);
    rec.set_int("LABEL", 1);
    rec.set_int("MCODE", 2);
    // Composite codes round halves away from zero: 2.5 counts as 3 and -2.5 as -3, while 2.49 and
    // -2.49 fall to 2 and -2. Block codes follow a different rule for negatives.
    rec.set_int("JCODE", 3, 1), rec.set_int("JCODE", -3, 2);
    rec.set_int("IC1", 1), rec.set_int("IC2", NC);
    rec.set_int("IR1", 1), rec.set_int("IR2", NR);
    ASSERT_EQ(run(rec), 0) << testing::PrintToString(errors());
    const std::vector<confcode::WorkRec> want = {
        {5, 3, 25, 1.5f}, {5, 3, 17, 1e30f}, {5, 3, 11, -1e30f}, {-21, 10, 29, 7}, {31, 20, 30, 4}};
    const std::vector<confcode::WorkRec> got = read_work_file();
    // Stops here on a wrong count, since the loop indexes got by the size of want. The order is
    // also checked: hole by hole, then down the hole.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(same(got[i], want[i])) << "record " << i + 1 << ": " << got[i].x << " " << got[i].y << " "
                                           << got[i].z << " " << got[i].value;
    EXPECT_NE(report().find(" Data rock codes to use: \r\n        3  -3\r\n"), std::string::npos);
}

// Which blocks are examined: one composite at the centre of every column
// of the second level, found by the blocks of its column only.
TEST_F(PrvcodTest, BlockRulesWindowsAndLevels) {
    support::DhDatabase db({"AU"});
    for (int r = 1; r <= NR; ++r)
        for (int c = 1; c <= NC; ++c)
            db.hole("C" + std::to_string(c) + "R" + std::to_string(r), 1000 + (c - 0.5) * XS, 2000 + (r - 0.5) * YS,
                    120)
                .interval(10, 15, 1, {1});  // centre depth 12.5: level 2's centre
    make(db, [](int c, int r, int) -> float {
        if (r != 2) return 1;
        const float v[] = {1, 0, -3, -2, 7, 1, 1, 1};  // air, -3 as -2, -2 as -1, unlisted 7
        return v[c - 1];
    });
    support::write_constant("G101", NC, NR, NL, 9.0f);  // an older model: every value goes
    frame::AnswerRecord rec = scenario_answers();
    rec.set_int("ISO", 0);
    for (int i = 1; i <= 3; ++i) rec.set_real("AX", 1, i), rec.set_real("ANGLES", 0, i);
    // With these limits a lone point on the block's vertical centre line earns code 1, so in this
    // test a 1 simply marks an examined block.
    for (int i = 1; i <= 3; ++i) rec.set_real("RINT", 0, i), rec.set_real("REXT", 1, i);
    // The composites sit at local z 20 - 12.5 = 7.5. Range 6 reaches the level centres 2.5, 7.5
    // and 12.5 but not the next column, 10 away. Level 1 is thus in reach and is 0 only because
    // the level window starts at 2.
    rec.set_real("RANGE", 6);
    rec.set_int("LABEL", 1);
    rec.set_int("NCODE", 2);
    rec.set_int("ICODE", 1, 1), rec.set_int("ICODE", -2, 2);
    rec.set_int("IC1", 1), rec.set_int("IC2", NC - 1);
    rec.set_int("IR1", 1), rec.set_int("IR2", NR - 1);
    rec.set_int("IL1", 2), rec.set_int("IL2", 3);
    rec.set_int("ISEARCH", 3);
    rec.set_int("LABOUT", 1);
    ASSERT_EQ(run(rec), 0) << testing::PrintToString(errors());
    const std::vector<float> g = support::read_model("G101", NC);
    for (int l = 1; l <= NL; ++l)
        for (int r = 1; r <= NR; ++r)
            for (int c = 1; c <= NC; ++c) {
                bool examined = l >= 2 && l <= 3 && c <= NC - 1 && r <= NR - 1;
                // Row 2 has code 0 in column 2, -2 read as -1 in column 4 and the unlisted 7 in
                // column 5. Column 3 stays in, as its -3 is read as the listed -2.
                if (r == 2 && (c == 2 || c == 4 || c == 5)) examined = false;
                EXPECT_EQ(g[static_cast<std::size_t>(((l - 1) * NR + (r - 1)) * NC + (c - 1))], examined ? 1.0f : 0.0f)
                    << "block " << c << ", " << r << ", " << l;
            }
    EXPECT_EQ(report().find("Search type"), std::string::npos);
    EXPECT_NE(report().find(" Search specified is ISOTROPIC"), std::string::npos);

    // A first level above the last: zeros only, and the run completes.
    rec.set_int("IL1", 3), rec.set_int("IL2", 2);
    // Filled with 9 again, so that the zeros found afterwards must come from this run and not from
    // the one before.
    support::write_constant("G101", NC, NR, NL, 9.0f);
    ASSERT_EQ(run(rec), 0);
    for (float v : support::read_model("G101", NC)) ASSERT_EQ(v, 0.0f);
    EXPECT_NE(report().find(" Date and time completed : "), std::string::npos);
    EXPECT_TRUE(flagged());
}

// Each case spoils one answer or option and expects a nonzero exit code, exactly one error box, no
// flag file and an unchanged model from the earlier run.
TEST_F(PrvcodTest, FailuresEndTheRunWithTheirBox) {
    make(scenario_database(project_));
    // The codes of a completed run, which no failed run may touch.
    ASSERT_EQ(run(scenario_answers()), 0);
    const std::string model = fortio::read_all_text("G103");
    // A model of zero bytes only would hide a failed run that cleared it, so the saved one must
    // hold some code.
    ASSERT_NE(model.find_first_not_of('\0'), std::string::npos);
    // Left in place, the completed run's flag could be taken for one written by a failing case.
    fs::remove("PRVCOD.FLG");
    struct Case {
        const char* what;
        std::function<void(frame::AnswerRecord&)> change;
        prvcod::Options opt;
        std::string box;
        const char* report_part;
    };
    // The second option limits the number of points, here to 40. The scenario has 186 intervals
    // with a value, well over that; the other cases leave the options at their defaults.
    const std::vector<Case> cases = {
        {"more points than the tables hold", [](frame::AnswerRecord&) {}, prvcod::Options{0, 40},
         "ERROR: Maximum samples exceeded.  See print file",
         " FOR THIS PROGRAM IS       40\r\n\r\n YOUR SEARCH PARAMETERS SELECT "},
        {"no composite selected", [](frame::AnswerRecord& r) { r.set_int("MCODE", 1), r.set_int("JCODE", 99, 1); },
         {}, "ERROR: No data was found - check your sort parameters", nullptr},
        {"more than 20 rock codes", [](frame::AnswerRecord& r) { r.set_int("NCODE", 21); }, {},
         "ERROR: PRVCOD.ANS lists more than 20 rock codes", nullptr},
        {"a maximum number of points of 0", [](frame::AnswerRecord& r) { r.set_int("MAXPTS", 0); }, {},
         "ERROR: The maximum number of points in PRVCOD.ANS must be 1 to 64, not 0", nullptr},
        {"a maximum number of points of 65", [](frame::AnswerRecord& r) { r.set_int("MAXPTS", 65); }, {},
         "ERROR: The maximum number of points in PRVCOD.ANS must be 1 to 64, not 65", nullptr},
        {"a label beyond the composite labels", [](frame::AnswerRecord& r) { r.set_int("LABEL", 3); }, {},
         "ERROR: Label 3 in PRVCOD.ANS is not a composite label (1 to 2)", nullptr},
    };
    for (const Case& c : cases) {
        frame::AnswerRecord rec = scenario_answers();
        c.change(rec);
        // Restored before each case, so a case that damages the model fails alone and does not
        // drag the later ones with it.
        std::ofstream("G103", std::ios::binary) << model;
        boxes_.clear();
        EXPECT_NE(run(rec, {"FL=PRVCOD.FLG"}, c.opt), 0) << c.what;
        EXPECT_EQ(errors(), std::vector<std::string>{c.box}) << c.what;
        EXPECT_FALSE(flagged()) << c.what;
        // Compared inside EXPECT_TRUE so that a mismatch does not print two binary files.
        EXPECT_TRUE(fortio::read_all_text("G103") == model) << c.what << ": the earlier model was changed";
        if (c.report_part) {
            EXPECT_NE(report().find(c.report_part), std::string::npos) << c.what;
        }
    }
    // No composite database: the earlier model stays, and where there was
    // none, none is made.
    fs::rename("COMP", "COMP.KEEP");
    std::ofstream("G103", std::ios::binary) << model;
    // The pass with an earlier model has to come first, because the second one deletes G103 to see
    // that none is created.
    for (bool earlier : {true, false}) {
        if (!earlier) fs::remove("G103");
        boxes_.clear();
        EXPECT_NE(run(scenario_answers()), 0);
        // This failure is reported in an information box, not an error box, so errors() would not
        // show it. The rfind at position 0 compares only the start of the text.
        ASSERT_EQ(boxes_.infos().size(), 1u);
        EXPECT_EQ(boxes_.infos()[0].rfind("One of the composite data base files (COMP,CHED,DBINFO) is", 0), 0u);
        EXPECT_FALSE(flagged());
        if (earlier) {
            EXPECT_TRUE(fortio::read_all_text("G103") == model) << "the earlier model was changed";
        } else {
            EXPECT_FALSE(fs::exists("G103"));
        }
    }
    // Put back so that the next run gets as far as selecting composites.
    fs::rename("COMP.KEEP", "COMP");
    // No composite selected: the work file is gone.
    frame::AnswerRecord rec = scenario_answers();
    rec.set_int("MCODE", 1), rec.set_int("JCODE", 99, 1);
    run(rec);
    EXPECT_FALSE(fs::exists(confcode::kWorkFile));

    // No answer set: the box, and an older report stays.
    fs::remove("PRVCOD.ANS");
    { std::ofstream("PRVCOD.PRN") << "old"; }
    boxes_.clear();
    // Calls the program directly because run() would write PRVCOD.ANS anew and undo the removal
    // above.
    EXPECT_NE(support::run_main("prvcod", {"FL=PRVCOD.FLG"}, [](int argc, char** argv) { return prvcod::PRVCOD(argc, argv); }), 0);
    EXPECT_EQ(errors(), std::vector<std::string>{"ERROR: The file PRVCOD.ANS does not exist"});
    EXPECT_EQ(report(), "old");
}

// A complete run supplies the codes to compare with; the second run is cancelled during level 1
// and must leave a model of full size with only the finished rows filled.
TEST_F(PrvcodTest, CancelThenYesEndsWithoutTheFlagAndKeepsTheRowsWritten) {
    make(scenario_database(project_));
    const frame::AnswerRecord rec = scenario_answers();
    ASSERT_EQ(run(rec), 0);
    const std::vector<float> full = support::read_model("G103", NC);

    boxes_.script().press(2, 4);  // seen when the fifth row begins
    support::StatusDialog seen;  // as the abort question finds it
    // Called while the program waits for the reply, which is the moment to capture the status
    // dialog. The lambda writes to seen by reference, so seen must outlive the run.
    boxes_.script().answer([&](platform::Dialog&) {
        seen = support::status_dialog();
        return platform::kYes;
    });
    EXPECT_NE(run(rec), 0);
    EXPECT_TRUE(boxes_.script().contains("Abort Run?"));
    EXPECT_TRUE(boxes_.script().contains("title 10107 \"Assign Confidence Codes\""));
    EXPECT_EQ(seen.phase, "Process Level");
    EXPECT_EQ(seen.text, "Performing Fast Sort");
    EXPECT_EQ(seen.counter, "   1 of    4");
    EXPECT_EQ(seen.lo, 1);
    EXPECT_EQ(seen.hi, NL);
    EXPECT_EQ(seen.pos, 1);
    // The first run left a flag and the test does not delete it, so this also requires the
    // cancelled run to do away with the old one.
    EXPECT_FALSE(flagged());
    const std::vector<float> part = support::read_model("G103", NC);
    ASSERT_EQ(part.size(), full.size());
    // Rows 1 to 4 of level 1 are written, everything after is zero.
    for (std::size_t i = 0; i < part.size(); ++i)
        EXPECT_EQ(part[i], i < static_cast<std::size_t>(4 * NC) ? full[i] : 0.0f) << "value " << i;
}

// Covers grids per seam, a project without a hierarchy and a composite with an undefined seam
// code. The last two alter the project's files, so they follow the good run.
TEST_F(PrvcodTest, SeamProjectWritesOneGridPerSeam) {
    // Three seams over a model of two levels: the top seam's composites are
    // searched too.
    store::Project p = support::seam_project(NC, NR, 2, XS, YS, ZS);
    p.origin_east = 1000, p.origin_north = 2000, p.origin_elev = 100;
    support::DhDatabase db({"AU"});
    const int seam_code[3] = {11, 12, 13};
    // The first hole is at local (15, 25), the centre of column 2, row 3. The fraction 0.7 must be
    // cut off, not rounded: 11.7 belongs to seam 11, and rounding 13.7 would give 14, which is not
    // defined.
    for (int s = 0; s < 3; ++s)  // seam slot s + 1 at column s + 2, row 3; any surveyed height
        db.hole("S" + std::to_string(s + 1), 1000 + (s + 1.5) * XS, 2000 + 2.5 * YS, 180)
            .interval(0, 4, static_cast<float>(seam_code[s]) + 0.7f, {1});
    db.apply_composites(p);
    // Held until the test ends, as the runs below work on its files.
    auto folder = std::make_unique<support::SeamProject>(
        p, std::vector<support::SeamSpec>{{11, 1, "UPPER"}, {12, 1, "MIDDLE"}, {13, 1, "LOWER"}});
    db.write_composites();
    frame::AnswerRecord rec = scenario_answers();
    rec.set_int("ISO", 0);
    for (int i = 1; i <= 3; ++i) rec.set_real("AX", 1, i), rec.set_real("ANGLES", 0, i);
    for (int i = 1; i <= 3; ++i) rec.set_real("RINT", 0, i), rec.set_real("REXT", 1, i);
    rec.set_real("RANGE", 4);  // less than a seam apart
    rec.set_int("LABEL", 1);
    rec.set_int("IC1", 1), rec.set_int("IC2", NC), rec.set_int("IR1", 1), rec.set_int("IR2", NR);
    rec.set_int("LABOUT", 1);
    ASSERT_EQ(run(rec), 0) << testing::PrintToString(errors());
    for (int s = 0; s < 3; ++s) {
        // The grid's name ends in the seam code, so seam 11 is read from Q1010011. Each holds a
        // single layer of 8 x 6 values.
        const std::string name = "Q10100" + std::to_string(seam_code[s]);
        const std::vector<float> g = support::read_model(name, NC);
        ASSERT_EQ(g.size(), static_cast<std::size_t>(NC * NR)) << name;
        for (int r = 1; r <= NR; ++r)
            for (int c = 1; c <= NC; ++c)
                EXPECT_EQ(g[static_cast<std::size_t>((r - 1) * NC + c - 1)], c == s + 2 && r == 3 ? 1.0f : 0.0f)
                    << name << " " << c << ", " << r;
    }
    // The search saw each seam's composite at (s - 0.5) x ZSIZE; the work
    // file keeps the surveyed height.
    for (const auto& w : read_work_file()) EXPECT_EQ(w.z, 78.0f);
    // The answers still ask for levels 1 to 4; the report shows the range cut to the three seams,
    // not to the model's two levels.
    EXPECT_NE(report().find(" Interpolate levels     1 to    3"), std::string::npos);

    // Without a seam hierarchy there is nothing to code.
    fs::rename("SEAMDEF.ANS", "SEAMDEF.OFF");
    boxes_.clear();
    EXPECT_NE(run(rec), 0);
    EXPECT_EQ(errors(), std::vector<std::string>{"ERROR: You must Define Seam Hierarchy"});
    EXPECT_FALSE(flagged());
    // Needed again, or the next run would stop at the missing hierarchy before it looked at the
    // composites.
    fs::rename("SEAMDEF.OFF", "SEAMDEF.ANS");

    // A composite of a seam the hierarchy does not define.
    db.hole("X", 1005, 2005, 180).interval(0, 4, 14, {1});
    // The new hole changes both the project's composite data and the composite files, so both are
    // written again before the run.
    db.apply_composites(p);
    support::write_project(p);
    db.write_composites();
    boxes_.clear();
    EXPECT_NE(run(rec), 0);
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "ERROR: Composited data base contains seam code\rthat is not a defined seam:   14"});
    EXPECT_FALSE(flagged());
}

}  // namespace
