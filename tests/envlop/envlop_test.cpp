// ENVLOP in generated pit-design projects: the surface of every kind of
// column, the warnings of unmined blocks above mined ones, the pit entry's
// bytes, the report, and the refusals and aborts that must leave an
// existing pit as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "platform/clock.hpp"
#include "programs/envlop/envlop_run.hpp"
#include "store/modelfile.hpp"
#include "store/pitlist.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/model_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"

namespace {

namespace fs = std::filesystem;
using store::kMissing;

constexpr int NC = 3, NR = 2, NL = 4;
constexpr float LS = 10;

std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

// One column: its topography and its codes from level 1 up.
struct Column {
    float topo;
    std::vector<float> codes;
    float surface;  // expected
};
// (col, row) = (i % NC + 1, i / NC + 1).
const std::vector<Column> kColumns = {
    {100.0f, {5, 5, 0, 0}, 20.0f},       // base of the first mined level
    {15.0f, {5, 5, 0, 0}, 15.0f},        // clipped to the topography
    {20.0f, {5, 5, 5, 5}, 20.0f},        // not mined: the topography
    {kMissing, {5, 5, 0, 0}, kMissing},  // mined under a missing topography
    {100.0f, {5, -5, 5, -5}, 10.0f},     // warns at level 3 only
    {100.0f, {0, 5, 5, 0}, 0.0f},        // warns at level 2 only
};

class EnvlopTest : public ::testing::Test {
protected:
    void make(int ncol = NC, int nrow = NR, int nlev = NL, float lev_size = LS, std::int32_t type = 6) {
        project_ = support::grid_project(ncol, nrow, nlev, 20, 20, lev_size);
        project_.ITYPE = type;
        project_.origin_elev = 1000;
        folder_.reset();  // a new folder starts from where the tests run
        folder_ = std::make_unique<support::ProjectFolder>(project_);
    }
    void make_columns(const std::vector<Column>& cols) {
        make();
        support::write_surface("T200", NC, NR, [&](int c, int r) { return cols[at(c, r)].topo; });
        support::write_model("R200", NC, NR, NL,
                             [&](int c, int r, int l) { return cols[at(c, r)].codes[static_cast<std::size_t>(l - 1)]; });
    }
    static std::size_t at(int c, int r) { return static_cast<std::size_t>((r - 1) * NC + (c - 1)); }
    void answers(const std::string& title, std::int32_t pit) {
        frame::AnswerRecord r(envlop::envlop_answers());
        r.set_text("PIT_TITLE", title);
        r.set_int("ICONE", pit);
        support::write_answer_set("ENVLOP.ANS", {r});
    }
    int run() { return support::run_main("envlop", {"FL=ENVLOP.FLG", "TF=IGNORED.TPL"}, envlop::ENVLOP); }
    // Files of the folder with their contents.
    std::vector<std::pair<std::string, std::string>> folder_files() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : fs::directory_iterator("."))
            if (e.is_regular_file()) out.emplace_back(e.path().filename().string(), slurp(e.path()));
        std::sort(out.begin(), out.end());
        return out;
    }

    store::Project project_;
    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

TEST_F(EnvlopTest, SurfaceOfEveryKindOfColumnAndOneWarningPerColumn) {
    make_columns(kColumns);
    answers("Designed pit &COPY.PRN&", 7);
    ASSERT_EQ(run(), 0);
    const std::vector<float> surface = support::read_model("T207", NC);
    ASSERT_EQ(surface.size(), kColumns.size());
    for (std::size_t i = 0; i < kColumns.size(); ++i) EXPECT_EQ(surface[i], kColumns[i].surface) << "column " << i;

    EXPECT_EQ(slurp("ENVLOP.PRN"),
              " KVR to CONE Conversion:\r\n"
              " Warning: Unmined block at row/column/level =     2    2    3 toe =    1020.\r\n"
              " Warning: Unmined block at row/column/level =     2    3    2 toe =    1010.\r\n"
              "\r\n"
              " Error: You have Mined Blocks directly beneath Unmined Blocks.\r\n"
              "\r\n"
              " Likely causes:\r\n"
              "\r\n"
              "   Missing Bench.\r\n"
              "   Bench which mines an area smaller than the bench below.\r\n"
              "     (Therefore, you have an overhang on the pit wall.)\r\n"
              "   Bench that does not mine outside the topography.\r\n"
              "     (Therefore, you have an overhang on the pit wall.)\r\n"
              " Check POLY.PIT.\r\n"
              "\r\n"
              " The Cone just created should not be used.\r\n"
              "\r\n"
              "\r\n");
    EXPECT_EQ(boxes_.errors(), std::vector<std::string>{"ERROR: Mined Blocks exist Directly under Unmined Blocks"});
    // The run completed: flag file and the copy of the report.
    EXPECT_EQ(slurp("ENVLOP.FLG"), " ENVLOP.PRN\r\n");
    EXPECT_EQ(slurp("COPY.PRN"), slurp("ENVLOP.PRN"));
    // No work file is left.
    for (const auto& [name, bytes] : folder_files()) EXPECT_EQ(name.find(".TMP"), std::string::npos) << name;
}

TEST_F(EnvlopTest, AirBlockJustAboveTheTopographyGivesItsBaseAndAMinedColumnReportsSuccess) {
    make(1, 1, 12);
    support::write_surface("T200", 1, 1, [](int, int) { return 103.0f; });
    support::write_model("R200", 1, 1, 12, [](int, int, int l) { return l >= 11 ? 0.0f : 3.0f; });
    answers("Air pit", 1);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(support::read_model("T201", 1), std::vector<float>{100.0f});
    EXPECT_EQ(slurp("ENVLOP.PRN"), " KVR to CONE Conversion:\r\n Program Finished Sucessfully without Errors\r\n");
    EXPECT_TRUE(boxes_.errors().empty());
    EXPECT_TRUE(fs::exists("ENVLOP.FLG"));
}

// The 320-byte record of the pit as the readers of the pit list find it.
std::string expected_record(const std::string& title, std::uint32_t scale_bits) {
    std::string rec(320, '\0');
    auto put = [&](std::size_t at, const void* p, std::size_t n) { std::memcpy(rec.data() + at, p, n); };
    const std::int32_t status = 0;
    const float ratio = 99.9f;
    put(0, &status, 4);
    put(4, " 8-JUL-12  3:07P", 16);
    put(20, &scale_bits, 4);
    put(28, "  N/A ", 6);
    put(34, fortio::pad(title, 64).data(), 64);
    put(110, &ratio, 4);
    return rec;
}

TEST_F(EnvlopTest, PitEntryBytesAndEmptySlotsAroundIt) {
    make_columns(kColumns);
    answers("Designed pit", 12);
    ASSERT_EQ(run(), 0);
    const std::string list = slurp(store::kPitListFile);
    ASSERT_EQ(list.size(), 99u * 320u);
    EXPECT_EQ(list.substr(11 * 320, 320), expected_record("Designed pit", std::bit_cast<std::uint32_t>(0.01f)));
    for (int pit : {1, 11, 13, 99}) {
        std::int32_t status = 0;
        std::memcpy(&status, list.data() + (pit - 1) * 320, 4);
        EXPECT_EQ(status, -1) << "pit " << pit;
    }
}

TEST_F(EnvlopTest, ElevationScaleGrowsByTenInSinglePrecision) {
    struct Case {
        std::int32_t nlev;
        float lev_size;
        std::uint32_t bits;
    };
    for (const Case& c : {Case{4, 10, std::bit_cast<std::uint32_t>(0.01f)},
                          Case{32, 10.2f, std::bit_cast<std::uint32_t>(0.01f)},  // 326.4 / 0.01 = 32640
                          Case{30, 15, 0x3DCCCCCCu},                            // 0.01 x 10, not 0.1
                          Case{100, 400, std::bit_cast<std::uint32_t>(0.01f * 10.0f * 10.0f * 10.0f)}}) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(envlop::elevation_scale(c.nlev, c.lev_size)), c.bits)
            << c.nlev << " x " << c.lev_size;
    }
    // The same scale reaches the pit entry.
    make(1, 1, 30, 15);
    support::write_surface("T200", 1, 1, [](int, int) { return 400.0f; });
    support::write_constant("R200", 1, 1, 30, 1.0f);
    answers("Deep pit", 2);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(slurp(store::kPitListFile).substr(320, 320), expected_record("Deep pit", 0x3DCCCCCCu));
}

// Every refusal and the abort keep the folder as it was: the old pit's
// grid and entry, the other files, and no new file.
TEST_F(EnvlopTest, RefusedOrAbortedRunsLeaveTheOldPitAndWriteNothing) {
    struct Case {
        std::string name;
        std::function<void()> setup;
        std::string box;  // expected error box; empty: the abort question
    };
    const std::vector<Case> cases = {
        {"other project type", [&] { project_.ITYPE = 5, support::write_project(project_); },
         "ERROR: Itype must be KVR"},
        {"pit 0", [&] { answers("Pit", 0); }, "ERROR: Pit number must be 1 to 99"},
        {"pit 100", [&] { answers("Pit", 100); }, "ERROR: Pit number must be 1 to 99"},
        {"no answer set", [&] { fs::remove("ENVLOP.ANS"); }, "ERROR: Answerfile ENVLOP.ANS does not exist"},
        {"no topography", [&] { fs::remove("T200"); }, ""},
        {"short rock model", [&] { support::write_bytes("R200", NC * NR * NL * 4 - 4); }, ""},
        {"report held by a folder", [&] { fs::create_directory("ENVLOP.PRN"); },
         "ERROR: Cannot overwrite File ENVLOP.PRN"},
        {"abort", [&] { boxes_.script().press(2, 1), boxes_.script().answer(6); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_columns(kColumns);
        answers("Designed pit", 1);
        // An earlier pit 1 and the pit list holding it.
        support::write_surface("T201", NC, NR, [](int c, int r) { return static_cast<float>(c * 10 + r); });
        store::PitEntry old;
        old.start = 0;
        old.title = fortio::pad("Earlier pit", 64);
        ASSERT_EQ(store::CONEPUT(1, old, 9), 0);
        fortio::channels().close(9);
        c.setup();
        boxes_.clear();
        const auto before = folder_files();
        EXPECT_EQ(run(), 1);
        if (c.name == "abort") {
            EXPECT_TRUE(boxes_.script().contains("Abort Run?")) << boxes_.script().text();
            EXPECT_TRUE(boxes_.errors().empty());
        } else if (!c.box.empty()) {
            EXPECT_EQ(boxes_.errors(), std::vector<std::string>{c.box});
        } else {
            ASSERT_EQ(boxes_.errors().size(), 1u);  // DBCHECK's own text
        }
        auto after = folder_files();
        // The abort leaves the report it had begun; nothing else changes.
        if (c.name == "abort")
            std::erase_if(after, [](const auto& f) { return f.first == "ENVLOP.PRN"; });
        EXPECT_EQ(after, before);
        EXPECT_FALSE(fs::exists("ENVLOP.FLG"));
    }
}

}  // namespace

namespace {

// The program itself, started without a terminal: TF= is taken and the
// run completes as an interactive one without anybody to ask.
TEST(EnvlopProgram, RunsWithTheTemplateIgnored) {
    support::ScratchDir dir;
    store::Project p = support::grid_project(2, 1, 3);
    p.ITYPE = 6;
    support::write_project(p, dir.path());
    support::write_surface((dir.path() / "T200").string(), 2, 1, [](int, int) { return 25.0f; });
    support::write_model((dir.path() / "R200").string(), 2, 1, 3, [](int c, int, int l) { return l > c ? 0.0f : 1.0f; });
    frame::AnswerRecord r(envlop::envlop_answers());
    r.set_text("PIT_TITLE", "Program run");
    r.set_int("ICONE", 3);
    support::write_answer_set(dir.path() / "ENVLOP.ANS", {r});
    const auto pr = support::run_process(support::bin("envlop"), {"TF=NONE", "BO=run.log", "FL=ENVLOP.FLG"}, dir.path());
    EXPECT_EQ(pr.status, 0) << pr.out << pr.err;
    EXPECT_EQ(support::read_model((dir.path() / "T203").string(), 2), std::vector<float>({10.0f, 20.0f}));
    EXPECT_TRUE(fs::exists(dir.path() / "ENVLOP.FLG"));
    EXPECT_EQ(slurp(dir.path() / "run.log"), "");  // nothing goes to the log
}

}  // namespace
