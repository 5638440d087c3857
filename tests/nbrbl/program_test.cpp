// The nbrbl program run as a process: the golden report of the basic run
// and an unattended run with a batch template and a log.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>

#include "fortio/files.hpp"
#include "nbrbl_fixture.hpp"
#include "support/dh_builder.hpp"
#include "support/model_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"

namespace fs = std::filesystem;

namespace {

std::string golden(const std::string& name) {
    return fortio::read_all_text((fs::path(STRATIVA_SOURCE_DIR) / "tests/nbrbl/golden" / name).string());
}

// The basic project of the run tests, written into the working folder.
struct Basic {
    support::ProjectFolder folder{[] {
        store::Project p = nbrbl_test::block_project();
        db().apply_composites(p);
        return p;
    }()};
    static support::DhDatabase db() {
        support::DhDatabase d({"AU", "CU", "ROCK"});
        d.hole("DH1", 50, 30, 20).interval(0, 10, 1, {2.5f, 0.5f, 1});
        return d;
    }
    Basic() {
        db().write_composites();
        support::write_constant("R200", 5, 4, 3, 1.0f);
        nbrbl_test::write_answers(nbrbl_test::base_answers());
    }
};

TEST(Program, GoldenReportOfTheBasicRun) {
    Basic prj;
    const auto r = support::run_process(support::bin("nbrbl"), {"FL=DONE.FLG"}, prj.folder.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fortio::read_all_text("NBRBL.PRN"), golden("NBRBL.PRN"));
    EXPECT_EQ(nbrbl_test::stored_stream("NBRBL401S.DAT"),
              (std::vector<std::int32_t>{2, -1007, -1, 1, 1, -1012, -1, -2}));
    EXPECT_EQ(fortio::read_all_text("DONE.FLG"), " NBRBL.PRN\r\n");
    // Point record: the composite's grid position and grade; hole record:
    // name, FROM, TO, rock code.
    const auto pf = fortio::read_all_bytes("NBRBL401.TMP");
    const float want_p[4] = {50, 30, 15, 2.5f};
    ASSERT_EQ(pf.size(), 16u);
    EXPECT_EQ(std::memcmp(pf.data(), want_p, 16), 0);
    const auto hf = fortio::read_all_bytes("NBRBL401_DH.TMP");
    ASSERT_EQ(hf.size(), 24u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(hf.data()), 12), "DH1         ");
    const float want_h[3] = {0, 10, 1};
    EXPECT_EQ(std::memcmp(hf.data() + 12, want_h, 12), 0);
}

TEST(Program, UnattendedRunWithTemplateAndLog) {
    Basic prj;
    std::ofstream("RUN.TPL", std::ios::binary) << "! wider search\r\nRANGE = 60\r\nIC1 = 1\r\n";
    const auto r =
        support::run_process(support::bin("nbrbl"), {"TF=RUN.TPL", "BO=run.log", "FL=DONE.FLG"}, prj.folder.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const auto log = support::read_lines("run.log");
    auto has = [&](const std::string& want) {
        for (const auto& l : log)
            if (l == want) return true;
        return false;
    };
    EXPECT_TRUE(has(" Running program NBRBL"));
    EXPECT_TRUE(has(" Batch Override Successful"));
    EXPECT_TRUE(has(" RANGE set to    60.00000    ")) << fortio::read_all_text("run.log");
    EXPECT_TRUE(fs::exists("DONE.FLG"));
    // Columns 1 to 3 of row 2 are searched now.
    const auto v = nbrbl_test::read_stream("NBRBL401S.DAT");
    EXPECT_EQ(v, (std::vector<std::int32_t>{2, -1, -1, -1, -1, -1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                            -1, -1, -1, -2}));

    // A template with an error: the program stops at once.
    std::ofstream("BAD.TPL", std::ios::binary) << "ITSORT = 5\r\n";
    fs::remove("DONE.FLG");
    const auto bad =
        support::run_process(support::bin("nbrbl"), {"TF=BAD.TPL", "BO=bad.log", "FL=DONE.FLG"}, prj.folder.path());
    EXPECT_NE(bad.status, 0);
    EXPECT_EQ(support::read_lines("bad.log").back(), " Batch Override Found one or more Errors ");
    EXPECT_FALSE(fs::exists("DONE.FLG"));
    EXPECT_EQ(support::read_lines("NBRBL.PRN").size(), 0u);
}

}  // namespace
