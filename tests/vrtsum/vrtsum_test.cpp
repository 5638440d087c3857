// VRTSUM on generated block models: which blocks count and with what
// height, the report, and the checks that come before GT20 is replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/clock.hpp"
#include "programs/vrtsum/vrtsum_run.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"

namespace {

namespace fs = std::filesystem;
using store::kMissing;

// Line ends must come through unchanged, since the flag file is compared with its \r\n.
std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

// One column per case, in row 1; row 2 holds the same columns with the
// rock and grade of level 1 only.
struct Column {
    const char* what;
    float topo;
    float rock;   // every level
    float grade;  // every level
    // Grade times counted height, first with codes 3 and 5 listed, then with no code listed.
    float expected_rocks35, expected_all;
};

// Above the cutoffs of 1 and 0.25 used below, so a column with this grade drops out only for its
// rock code or its topography.
constexpr float G = 2.0f;
// Four benches of 10 reach up to 40. Topography at 25 takes two whole blocks and half of the
// third: 10 + 10 + 5 = 25, times 2 gives 50. A negative code counts as its positive one, and code
// 0 counts only when no codes are listed. Tests below address columns 1, 4 and 8 by number, so new
// cases belong at the end.
const std::vector<Column> kColumns{
    {"topography at 25", 25, 3, G, 25 * G, 25 * G},
    {"topography on a bench top", 20, -3, G, 20 * G, 20 * G},
    {"missing topography", kMissing, 5, G, 0, 0},
    {"missing grade", 40, 5, kMissing, 0, 0},
    {"mined code", 40, -5, G, 40 * G, 40 * G},
    {"air", 40, 0, G, 0, 40 * G},
    {"other code", 40, 4, G, 0, 40 * G},
    {"below the cutoff", 40, 3, 0.5f, 0, 0},
};

// Each test calls make() first, because the models and the answer set are written into the project
// folder it creates. run() then writes the answers and starts the program, and boxes_ holds the
// errors it showed.
class VrtsumTest : public ::testing::Test {
protected:
    const int NC = static_cast<int>(kColumns.size()), NR = 2, NL = 4;

    // Type 8 is accepted by the program; the checks below pass 5 to have the project refused.
    void make(std::int32_t type = 8) {
        store::Project p = support::grid_project(NC, NR, NL, 10, 10, 10);
        p.ITYPE = type;
        p.title = fortio::pad("Block model project", 64);
        support::set_labels(p.LABGNAM, p.n_grade_labels, {"AU", "CU"});
        folder_.reset();  // back to the starting folder before the next one is made
        folder_ = std::make_unique<support::ProjectFolder>(p);
        // Columns count from 1 in the model writers, the table from 0.
        auto col = [](int c) { return kColumns[static_cast<std::size_t>(c - 1)]; };
        support::write_surface("T200", NC, NR, [&](int c, int) { return col(c).topo; });
        support::write_model("R200", NC, NR, NL, [&](int c, int, int) { return col(c).rock; });
        support::write_model("G302", NC, NR, NL, [&](int c, int, int) { return col(c).grade; });
    }
    // An empty code list gives NROCK = 0, which selects every rock code, air included.
    frame::AnswerRecord answers(float cutoff, std::vector<std::int32_t> codes) {
        frame::AnswerRecord r(vrtsum::vrtsum_answers());
        r.set_pointer(1);
        // The name between the ampersands is a second output: the report is written to COPY.PRN as
        // well.
        r.set_text("ANSNAME", "Grade-thickness from the model &COPY.PRN&");
        r.set_real("CUTOFF", cutoff);
        r.set_int("NROCK", static_cast<std::int32_t>(codes.size()));
        // The places of IROK count from 1, hence the + 1.
        for (std::size_t i = 0; i < codes.size(); ++i) r.set_int("IROK", codes[i], static_cast<int>(i) + 1);
        r.set_int("IGRADE", 2);
        r.set_int("MODNUM", 3);
        return r;
    }
    int run(const frame::AnswerRecord& a) {
        support::write_answer_set("VRTSUM.ANS", {a});
        return run_only();
    }
    // Leaves the answer set alone, so that a run without VRTSUM.ANS can be tried.
    int run_only() { return support::run_main("vrtsum", {"FL=V.FLG"}, vrtsum::VRTSUM); }

    // Declared before the recorder and the clock, so it is destroyed after them.
    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

TEST_F(VrtsumTest, WhichBlocksCount) {
    make();
    support::write_constant("GT20", NC, NR, 1, 77);  // replaced, not added to
    struct Run {
        float cutoff;
        std::vector<std::int32_t> codes;
        bool rocks35;
    };
    // The second run starts from the grid of the first, so adding instead of replacing would show
    // here too: column 1 would hold 100, not 50.
    for (const Run& r : {Run{1, {3, 5}, true}, Run{1, {}, false}}) {
        SCOPED_TRACE(r.rocks35 ? "codes 3 and 5" : "all codes");
        ASSERT_EQ(run(answers(r.cutoff, r.codes)), 0) << testing::PrintToString(boxes_.errors());
        for (int c = 1; c <= NC; ++c) {
            const Column& k = kColumns[static_cast<std::size_t>(c - 1)];
            SCOPED_TRACE(k.what);
            const float want = r.rocks35 ? k.expected_rocks35 : k.expected_all;
            EXPECT_FLOAT_EQ(support::model_value("GT20", NC, NR, c, 1), want);
            EXPECT_FLOAT_EQ(support::model_value("GT20", NC, NR, c, 2), want);
        }
        // The flag file names the report, after one blank.
        EXPECT_EQ(slurp("V.FLG"), " VRTSUM.PRN\r\n");
    }
    // A cutoff below the missing value still never counts a missing grade.
    ASSERT_EQ(run(answers(-2000, {})), 0);
    EXPECT_FLOAT_EQ(support::model_value("GT20", NC, NR, 4, 1), 0);
    // With the cutoff this low the grade of 0.5 counts over the full 40, giving 20.
    EXPECT_FLOAT_EQ(support::model_value("GT20", NC, NR, 8, 1), 40 * 0.5f);
}

TEST_F(VrtsumTest, Report) {
    make();
    // A cutoff of 0.25 lets in the 0.5 grade that the runs above leave out.
    ASSERT_EQ(run(answers(0.25f, {3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23})), 0);
    // The heading shows the run title whole, its second output name included.
    support::expect_golden("VRTSUM.PRN", "vrtsum", "VRTSUM_codes.PRN");
    EXPECT_EQ(slurp("COPY.PRN"), slurp("VRTSUM.PRN"));
}

TEST_F(VrtsumTest, InputsAreCheckedBeforeTheGridGoes) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        bool answers;
        // Only the start of the message is compared, up to the length given here.
        std::string first_box;
        std::int32_t type = 8;
    };
    const std::vector<Case> cases{
        {"rock model missing", [] { fs::remove("R200"); }, true,
         " ERROR: The file size for R200 is zero, or not"},
        {"topography of the wrong size", [&] { support::write_bytes("T200", 12); }, true,
         " ERROR: The file size for T200 is zero, or not"},
        {"grade model missing", [] { fs::remove("G302"); }, true, " ERROR: The file size for G302 is zero, or not"},
        {"answer set missing", [] {}, false, "ERROR: Answerfile VRTSUM.ANS does not exist"},
        {"project type", [] {}, true, "ERROR: Itype must be Grade Thickness", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so no damage, answer set or flag file is carried over from
        // the one before.
        make(c.type);
        support::write_constant("GT20", NC, NR, 1, 77);
        // Taken before the run and compared whole afterwards: a refused run must leave the old
        // grid byte for byte.
        const std::string before = slurp("GT20");
        c.spoil();
        // Drops earlier boxes, so that errors()[0] is the first one of this case.
        boxes_.clear();
        EXPECT_EQ(c.answers ? run(answers(0, {})) : run_only(), 1);
        // Must stop the test when no box was shown, as the next line reads the first one.
        ASSERT_FALSE(boxes_.errors().empty());
        EXPECT_EQ(boxes_.errors()[0].substr(0, c.first_box.size()), c.first_box);
        EXPECT_EQ(slurp("GT20"), before);
        EXPECT_FALSE(fs::exists("V.FLG"));
    }
}

TEST_F(VrtsumTest, AbortKeepsFinishedRowsAndWritesNoFlag) {
    make();
    boxes_.script().press(2, 1);  // found at row 2
    boxes_.script().answer(6);
    EXPECT_EQ(run(answers(1, {})), 1);
    EXPECT_FLOAT_EQ(support::model_value("GT20", NC, NR, 1, 1), 25 * G);
    // A finished row 2 would hold 50 here, as row 1 does; 0 shows that the stop came before its
    // sums were stored.
    EXPECT_FLOAT_EQ(support::model_value("GT20", NC, NR, 1, 2), 0);
    // The flag file is left out after a stop, though GT20 already holds part of the result.
    EXPECT_FALSE(fs::exists("V.FLG"));
}

}  // namespace
