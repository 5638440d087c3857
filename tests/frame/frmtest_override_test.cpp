// The answer set and the batch override as a program uses them: frmtest
// run as a process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fortio/files.hpp"
#include "frame/answers.hpp"
#include "frmtest.hpp"
#include "support/answers_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Checks how stored answers and a batch template combine, by running frmtest as a process in a
// scratch folder and reading back the files it leaves. The tests with an answer set write a
// project and a two-record FRMTEST.ANS first, then name a template or NONE in TF. Report, log,
// flag file and answer file are then compared with goldens or with expected text. A template that
// is accepted changes the current record on disk as well as the report, while one with an error
// leaves no trace but the log.
std::string golden(const std::string& name) {
    return fortio::read_all_text(fs::path(STRATIVA_SOURCE_DIR) / "tests/frame/golden" / name);
}

// FRMTEST.ANS with two records; record 2 is current.
void write_answers(const fs::path& dir) {
    const auto& t = frmtest::frmtest_answers();
    frame::AnswerRecord r1(t), r2(t);
    r1.set_text("ANSNAME", "First set");
    r1.set_int("NLEVS", 1);
    r2.set_text("ANSNAME", "Override test");
    r2.set_int("NLEVS", 2);
    r2.set_real("FACTOR", 1.5f);
    // Each element holds its own index, so a value written to the wrong place shows up in the byte
    // comparison and in the report.
    for (int i = 1; i <= 20; ++i) r2.set_int("JCODE", i, i);
    support::write_answer_set(dir / "FRMTEST.ANS", {r1, r2}, 2);
}

// Covers a quoted text, single values, a list that runs on from a start index, and a name in lower
// case. The last line gives one value too many: 99 goes to element 20, the last one, and 98 has no
// element to go to.
const char* kT1 =
    "! frmtest override\r\n"
    "ANSNAME = \"Batch run  &COPY.PRN&\"\r\n"
    "NLEVS = 4\r\n"
    "FACTOR = 2.25\r\n"
    "JCODE(2) = 7 8\r\n"
    "jcode(20) = 99 98\r\n";

TEST(FrmtestOverride, TemplateChangesTheCurrentRecord) {
    support::ScratchDir dir;
    support::write_project(support::grid_project(10, 10, 5), dir.path());
    write_answers(dir.path());
    std::ofstream(dir.file("T1.TPL"), std::ios::binary) << kT1;
    const std::string before = fortio::read_all_text(dir.file("FRMTEST.ANS"));

    auto r = support::run_process(support::bin("frmtest"), {"TF=T1.TPL", "BO=run.log", "FL=F.FLG"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fortio::read_all_text(dir.file("run.log")), golden("frmtest_T1.log"));
    EXPECT_EQ(fortio::read_all_text(dir.file("F.FLG")), " FRMTEST.PRN\r\n");

    // Exactly the expected bytes of record 2 changed.
    const std::string after = fortio::read_all_text(dir.file("FRMTEST.ANS"));
    ASSERT_EQ(after.size(), before.size());
    frame::AnswerRecord want = support::read_answer_record(dir.file("FRMTEST.ANS"), frmtest::frmtest_answers(), 2);
    std::string expected = before;
    // Records are 160 bytes, so record 2 starts at byte 160 and offsets count from there. The name
    // takes 64 bytes from offset 4, NLEVS is at 68, FACTOR at 72, and JCODE(i) at 76 + 4 * (i -
    // 1), which gives 80 for JCODE(2) and 152 for JCODE(20).
    auto put = [&](std::size_t off, const std::string& bytes) { expected.replace(160 + off, bytes.size(), bytes); };
    put(4, "Batch run  &COPY.PRN&" + std::string(64 - 21, ' '));
    // Takes the 4 bytes of a value as they lie in memory, so the file is expected in the byte
    // order of the host.
    auto word = [](auto v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    put(68, word(std::int32_t{4}));
    put(72, word(2.25f));
    put(76 + 4, word(std::int32_t{7}));
    put(76 + 8, word(std::int32_t{8}));
    put(76 + 76, word(std::int32_t{99}));
    EXPECT_TRUE(after == expected);
    EXPECT_EQ(want.get_int("JCODE", 20), 99);

    const std::string report = fortio::read_all_text(dir.file("FRMTEST.PRN"));
    // The line ends on both sides make each text match a whole line. JCODE(1) is not in the
    // template and must still show its stored value.
    for (const char* line : {"\r\n NLEVS = 4\r\n", "\r\n FACTOR = 2.2500\r\n", "\r\n JCODE(1) = 1\r\n",
                             "\r\n JCODE(2) = 7\r\n", "\r\n JCODE(3) = 8\r\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << report;
    EXPECT_EQ(fortio::read_all_text(dir.file("COPY.PRN")), report);
}

TEST(FrmtestOverride, TemplateWithAnErrorStopsWithoutOutputs) {
    support::ScratchDir dir;
    support::write_project(support::grid_project(10, 10, 5), dir.path());
    write_answers(dir.path());
    // NLEVS = 3 is within bounds and 6 is above the 5 levels of the project. The good lines must
    // not be stored either: one error rejects the whole template, and the answer file stays as it
    // was.
    std::ofstream(dir.file("BAD.TPL"), std::ios::binary) << "NLEVS = 3\r\nNLEVS = 6\r\nFACTOR = 1\r\n";
    const std::string before = fortio::read_all_text(dir.file("FRMTEST.ANS"));
    auto r = support::run_process(support::bin("frmtest"), {"TF=BAD.TPL", "BO=run.log", "FL=F.FLG"}, dir.path());
    EXPECT_NE(r.status, 0);
    const std::string log = fortio::read_all_text(dir.file("run.log"));
    EXPECT_NE(log.find("  Bounds error for NLEVS\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  Maximum Value = NLEV           \r\n"), std::string::npos) << log;
    EXPECT_TRUE(log.ends_with(" Batch Override Found one or more Errors \r\n")) << log;
    EXPECT_EQ(fortio::read_all_text(dir.file("FRMTEST.ANS")), before);
    EXPECT_FALSE(fs::exists(dir.file("FRMTEST.PRN")));
    EXPECT_FALSE(fs::exists(dir.file("F.FLG")));
}

TEST(FrmtestOverride, EmptyFolderGetsTheDefaultProjectThenMissesItsAnswers) {
    support::ScratchDir dir;
    auto r = support::run_process(support::bin("frmtest"), {"TF=NONE", "BO=run.log", "FL=F.FLG"}, dir.path());
    EXPECT_NE(r.status, 0);
    // The project file is created before the answer file is looked for, so it is there although
    // the run fails.
    EXPECT_EQ(fortio::read_all_text(dir.file("PROJINFO.DAT")),
              fortio::read_all_text(fs::path(STRATIVA_SOURCE_DIR) / "tests/store/golden/PROJINFO_default.DAT"));
    EXPECT_NE(fortio::read_all_text(dir.file("run.log")).find(" ERROR: Answerfile FRMTEST.ANS does not exist\r\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir.file("F.FLG")));
}

TEST(FrmtestOverride, StoredAnswersAndTheProjectReachTheReport) {
    support::ScratchDir dir;
    store::Project p = support::grid_project(12, 8, 6, 25, 25, 12.5f);
    p.title = "Pit project";
    p.unit = "METRES";
    support::write_project(p, dir.path());
    write_answers(dir.path());
    auto r = support::run_process(support::bin("frmtest"), {"TF=NONE", "FL=F.FLG"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string report = fortio::read_all_text(dir.file("FRMTEST.PRN"));
    EXPECT_NE(report.find(" GRID    : 12 x 8 x 6 BLOCKS OF 25.00 x 25.00 x 12.50 METRES\r\n"), std::string::npos)
        << report;
    // With no template the values come from record 2, the current one, and not from record 1,
    // whose title is First set.
    EXPECT_NE(report.find(" RUNTIME TITLE : Override test"), std::string::npos);
    EXPECT_NE(report.find(" NLEVS = 2\r\n FACTOR = 1.5000\r\n JCODE(1) = 1\r\n"), std::string::npos) << report;
}

}  // namespace
