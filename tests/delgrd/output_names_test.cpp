// DELGRD's polyline file never takes the name of one of the project's files
// or of a point file that the run reads: the run ends before anything is
// written.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/clock.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/model_builder.hpp"
#include "support/points2d_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "trigrid/answers.hpp"
#include "trigrid/run.hpp"

namespace {

namespace fs = std::filesystem;

// Used on both sides of a run, so that a kept file can be compared with its own earlier content.
std::string slurp(const std::string& name) { return fortio::read_all_text(name); }

// Each case builds a new project folder, takes the content of the kept file and of the grid T200,
// and runs DELGRD. It expects a non-zero result, exactly one error box, both files unchanged, and
// no flag file, report or GT20.
TEST(DelgrdOutputNames, APolylineFileNamedLikeAnInputIsRefusedBeforeAnythingIsWritten) {
    support::BoxRecorder boxes;
    platform::ScopedClock clock{std::make_unique<platform::FakeClock>()};
    const char* data = "it names a data file of the project";
    const char* input = "it names an input of the run";
    struct Case {
        int itype, modtype, modlabel;
        std::string outfile, kept, why;
    } cases[] = {
        {2, 1, 0, "projinfo.dat", "PROJINFO.DAT", data},
        {2, 1, 0, "Delgrd.Ans", "DELGRD.ANS", data},
        {2, 1, 0, "t200  ", "T200", data},  // the grid the pass fills
        {2, 1, 0, "nbrgd.tmp", "NBRGD.TMP", input},
        {2, 1, 2, ".\\NBRGDT02.TMP", "NBRGDT02.TMP", input},
        {2, 2, 3, "nbrgdw03.tmp", "NBRGDW03.TMP", input},
        {8, 1, 0, "rowbn.tmp", "ROWBN.TMP", input},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outfile);
        store::Project p = support::grid_project(12, 9, 1, 10, 12.5f);
        p.ITYPE = c.itype;
        support::ProjectFolder folder(p);
        support::write_surface("T200", 12, 9, [](int col, int row) { return static_cast<float>(col + row); });
        const std::vector<support::Point2d> pts{{8, 6, 1}, {112, 6, 2}, {112, 101, 3}, {8, 101, 4}, {50, 50, 5}};
        // All four point files are laid down in each case, so a point file named in kept can be
        // read before the run whichever ITYPE, MODTYPE and MODLABEL the case uses.
        for (const char* f : {"NBRGD.TMP", "NBRGDT02.TMP", "NBRGDW03.TMP", "ROWBN.TMP"}) support::write_points2d(f, pts);

        frame::AnswerRecord r(trigrid::delgrd_answers());
        r.set_pointer(1);
        r.set_text("ANSNAME", "Triangles");
        r.set_int("IC1", 1), r.set_int("IC2", 12), r.set_int("IR1", 1), r.set_int("IR2", 9);
        r.set_text("OUTFILE", c.outfile);
        r.set_int("WRITEFILE", 1);
        r.set_int("MODTYPE", c.modtype);
        r.set_int("MODLABEL", c.modlabel);
        r.set_int("LABOUT", 1);
        support::write_answer_set(c.itype == 8 ? "DELGRDGT.ANS" : "DELGRD.ANS", {r});
        // Taken after the answer set is written, because one case protects DELGRD.ANS itself and
        // must compare with the file that the run finds.
        const std::string kept = slurp(c.kept), grid = slurp("T200");
        // One recorder serves the whole loop. Boxes of the case before are dropped here, as the
        // check below expects a single message.
        boxes.clear();

        EXPECT_NE(support::run_main("delgrd", {"FL=D.FLG"}, [](int argc, char** argv) { return trigrid::DELGRD(argc, argv); }),
                  0);
        EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR: Output file " +
                                                            std::string(fortio::trim(c.outfile)) + " refused: " + c.why}));
        EXPECT_EQ(slurp(c.kept), kept);
        EXPECT_EQ(slurp("T200"), grid);
        EXPECT_FALSE(fs::exists("D.FLG"));
        EXPECT_FALSE(fs::exists("DELGRD.PRN"));
        EXPECT_FALSE(fs::exists("GT20"));
    }
}

// The report's copy named by the run title is not written over the points.
TEST(DelgrdOutputNames, TheReportsCopyNeverReplacesThePoints) {
    support::BoxRecorder boxes;
    platform::ScopedClock clock{std::make_unique<platform::FakeClock>()};
    store::Project p = support::grid_project(12, 9, 1, 10, 12.5f);
    p.ITYPE = 2;
    support::ProjectFolder folder(p);
    support::write_points2d("NBRGDT02.TMP", {{8, 6, 1}, {112, 6, 2}, {112, 101, 3}, {8, 101, 4}, {50, 50, 5}});
    const std::string points = slurp("NBRGDT02.TMP");
    frame::AnswerRecord r(trigrid::delgrd_answers());
    r.set_pointer(1);
    // The text between the ampersands is a second output name. It differs from the point file's
    // name in case only.
    r.set_text("ANSNAME", "Triangles &nbrgdt02.tmp&");
    r.set_int("IC1", 1), r.set_int("IC2", 12), r.set_int("IR1", 1), r.set_int("IR2", 9);
    // MODTYPE 1 with MODLABEL 2 makes NBRGDT02.TMP an input of the run, as in the table of the
    // test above.
    r.set_int("MODTYPE", 1);
    r.set_int("MODLABEL", 2);
    support::write_answer_set("DELGRD.ANS", {r});
    // The result is not checked: the refusal is a warning here, looked for in run.log, the file
    // named by BO=.
    support::run_main("delgrd", {"FL=D.FLG", "BO=run.log"}, [](int argc, char** argv) { return trigrid::DELGRD(argc, argv); });
    EXPECT_EQ(slurp("NBRGDT02.TMP"), points);
    EXPECT_NE(slurp("run.log").find(" WARNING: Second output name nbrgdt02.tmp refused: it names an input of the run"),
              std::string::npos);
}

}  // namespace
