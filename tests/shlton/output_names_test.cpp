// The CSV files of the reserve statements never take the name of one of the
// project's files or of the run's polygon: the file is skipped, the
// statements are written, and the run does not count as a clean success.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "programs/shlton/resrpt.hpp"
#include "programs/shlton/shlton_pass.hpp"
#include "statements_fixture.hpp"
#include "store/modelfile.hpp"
#include "support/model_builder.hpp"
#include "support/run_main.hpp"

namespace fs = std::filesystem;
using shltontest::StatementsFixture;

namespace {

// Resets the run state, which is global, when a test ends, also when a failed assert leaves it
// early. Declared first in a test, it is destroyed last, after the fixture and its files.
struct ClearRun {
    ~ClearRun() { frame::run() = frame::Run{}; }
};

// Builds the full message expected for a refused CSV name. The name appears as entered, in its own
// case, but without trailing blanks.
std::string refused(const std::string& name, const std::string& why) {
    return "ERROR: Output file " + name + " refused: " + why;
}

TEST(ShltonOutputNames, CsvFilesNamedLikeTheProjectsFilesAreSkipped) {
    const ClearRun clear;
    const std::string data = "it names a data file of the project", input = "it names an input of the run";
    struct Case {
        std::string detail, bench;
        // kept lists the files whose content must not change, under their names on disk. boxes
        // lists the expected messages in order: those of the bench file come before those of the
        // detail file.
        std::vector<std::string> kept, boxes;
    } cases[] = {
        {"projinfo.dat", "Shlton.Ans",
         {"PROJINFO.DAT", "SHLTON.ANS"},
         {refused("Shlton.Ans", data), "ERROR: Cannot open Bench CSV file", refused("projinfo.dat", data),
          "ERROR: Cannot open Detail CSV file"}},
        {".\\KVR.ANS", "BENCH.CSV", {"KVR.ANS"}, {refused(".\\KVR.ANS", data), "ERROR: Cannot open Detail CSV file"}},
        {"DETAIL.CSV", "limit.pol  ", {"LIMIT.POL"}, {refused("limit.pol", input), "ERROR: Cannot open Bench CSV file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail + " " + c.bench);
        StatementsFixture fx;
        std::ofstream("LIMIT.POL", std::ios::binary) << "North wall\n0 0\n40 0\n40 30\n";
        // Each case starts with a fresh run state; otherwise completed_with_errors from the case
        // before would satisfy the last check.
        frame::run() = frame::Run{};
        // Being listed here is what makes LIMIT.POL an input of the run, so this is set before the
        // statements are written.
        frame::run().inputs = {"LIMIT.POL"};
        fx.shl.set_int("DETAILCDL", 1);
        fx.shl.set_text("FILEDETAILCDL", c.detail);
        fx.shl.set_int("BENCHCDL", 1);
        fx.shl.set_text("FILEBENCHCDL", c.bench);
        fx.build();
        fx.levels->material(5, 1, 1, 3, 100.0, {2.4});
        std::vector<std::string> before;
        // The contents are taken just before the call, since comparing them afterwards is the only
        // way to see that a refused name was not opened for writing.
        for (const std::string& k : c.kept) before.push_back(fortio::read_all_text(k));

        shlton::RESRPT(fx.pass, fx.levels->store());
        EXPECT_EQ(fx.boxes.errors(), c.boxes);
        for (std::size_t k = 0; k < c.kept.size(); ++k) EXPECT_EQ(fortio::read_all_text(c.kept[k]), before[k]) << c.kept[k];
        for (const char* f : {"KVRABR.PRN", "KVRSUM.PRN", "KVRDET.PRN"}) EXPECT_TRUE(fs::exists(f)) << f;
        // The statements exist, yet the run must remember that a file was left out.
        EXPECT_TRUE(frame::run().completed_with_errors);
    }
}

// The polygon that limits a pass is an input of the run: a bench CSV file
// of its name is refused, the rest of the run goes on to its statements.
TEST(ShltonOutputNames, TheLimitingPolygonIsAnInputOfTheRun) {
    const ClearRun clear;
    store::Project p = support::grid_project(4, 3, 10, 10, 10, 10);
    p.unit = "METERS";
    p.ITYPE = 5;
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"CU"});
    support::ProjectFolder folder(p);
    support::BoxRecorder boxes;
    support::write_constant(store::DBNAME(3, 2, 0, 0), 4, 3, 10, 3.0f);
    // Copper is 0.4 times the column number, so with the cut-off of 0.5 column 1 is below it and
    // columns 2 to 4 are ore.
    support::write_model(store::DBNAME(5, 1, 1, 0), 4, 3, 10, [](int c, int, int) { return 0.4f * static_cast<float>(c); });
    support::write_surface(store::DBNAME(2, 2, 0, 0), 4, 3, [](int, int) { return 95.0f; });
    support::write_surface(store::DBNAME(2, 2, 1, 0), 4, 3, [](int, int) { return 40.0f; });
    frame::AnswerRecord kvr{reserves::pit_design_answers()};
    kvr.set_int("NMINS", 1), kvr.set_int("IGRD", 1, 1), kvr.set_int("IDP", 1, 1), kvr.set_int("NDEC", 2, 1);
    kvr.set_int("IBASE", 1), kvr.set_int("NCUTS", 1), kvr.set_real("CUTOFF", 0.5f, 1);
    kvr.set_int("IORECUT", 1), kvr.set_int("ILOWCUT", 1), kvr.set_int("NRCKS", 1), kvr.set_int("IRPT", 3, 1);
    kvr.set_real("DENS", 2.5f, 1), kvr.set_int("IVOLMODE", 1);
    frame::AnswerRecord shl{shlton::shlton_answers()};
    shl.set_text("ANSNAME", "Pit one reserves");
    shl.set_int("ITOP", 0), shl.set_int("IBOTTOM", 1), shl.set_int("CATMODEL", 1);
    // USERSV switches the polygon limit on and FILERSV names its file. Here the run itself has to
    // register the polygon as an input; the test does not fill the list.
    shl.set_int("USERSV", 1);
    shl.set_text("FILERSV", "LIMIT.POL");
    shl.set_int("BENCHCDL", 1);
    // The same file as the polygon, written in another case.
    shl.set_text("FILEBENCHCDL", "Limit.Pol");
    support::write_answer_set("KVR.ANS", {kvr});
    support::write_answer_set("SHLTON.ANS", {shl});
    // The first line is the title. The corners lie 5 m outside the 40 by 30 m grid on each side,
    // so the polygon removes no block and the pass has reserves to report.
    const std::string polygon = "North wall\n-5 -5\n45 -5\n45 35\n-5 35\n";
    std::ofstream("LIMIT.POL", std::ios::binary) << polygon;

    // The status is 1 although the reports are written: a skipped output file is enough to deny
    // the run a clean end.
    EXPECT_EQ(support::run_main("shlton", {"FL=DONE.FLG"}, shlton::SHLTON), 1);
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{refused("Limit.Pol", "it names an input of the run"),
                                                        "ERROR: Cannot open Bench CSV file"}));
    EXPECT_EQ(fortio::read_all_text("LIMIT.POL"), polygon);
    EXPECT_TRUE(fs::exists("KVRABR.PRN"));
    // The flag file is still written and names the report, unlike after a pass that fails.
    EXPECT_EQ(fortio::read_all_text("DONE.FLG"), " KVRABR.PRN\r\n");
}

}  // namespace
