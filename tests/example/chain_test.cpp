// The main job on the small example project, as scripts/example runs it on
// the full one: NBRBL, GAMVR and ESTB, each unattended with its batch
// template, a log and a flag file. The checks are those a geologist makes
// on a kriged block model: the drilled volume is estimated, the estimates
// keep the declustered data mean, follow the true grades, and the
// experimental variogram levels off near the data variance.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "example_data.hpp"
#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "frame/anspick.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"
#include "programs/accumh/accumh_run.hpp"
#include "programs/angset/angset_answers.hpp"
#include "programs/aramrk/aramrk_run.hpp"
#include "programs/calcst/calcst_answers.hpp"
#include "programs/chrmap/chrmap_answers.hpp"
#include "programs/envlop/envlop_run.hpp"
#include "programs/splvl/splvl_answers.hpp"
#include "programs/estb/estb_answers.hpp"
#include "programs/drapevu/drapevu_answers.hpp"
#include "programs/edgpt/edgpt_answers.hpp"
#include "programs/floatlim/floatlim_answers.hpp"
#include "programs/holith/holith_run.hpp"
#include "programs/holmrk/holmrk_run.hpp"
#include "programs/huldxf/huldxf_answers.hpp"
#include "programs/hzvu/hzvu_answers.hpp"
#include "programs/isopl/isopl_answers.hpp"
#include "programs/isowr/isowr_answers.hpp"
#include "programs/lnplan/lnplan_answers.hpp"
#include "programs/ltlist/ltlist_run.hpp"
#include "programs/nbrbl/nbrbl_answers.hpp"
#include "programs/nbrgd/nbrgd_answers.hpp"
#include "programs/nbrpts/nbrpts_answers.hpp"
#include "programs/nrlith/nrlith_run.hpp"
#include "programs/panlth/panlth_run.hpp"
#include "programs/orbvue/orbvue.hpp"
#include "programs/pendraft/pendraft.hpp"
#include "programs/pljoin/pljoin_answers.hpp"
#include "programs/pllith/pllith_run.hpp"
#include "programs/prvcod/prvcod_answers.hpp"
#include "programs/reloct/reloct_run.hpp"
#include "programs/shadef/shadef_answers.hpp"
#include "programs/shlcut/shlcut_answers.hpp"
#include "programs/shlton/shlton_answers.hpp"
#include "programs/slcvu/slcvu_answers.hpp"
#include "programs/srfpro/srfpro_answers.hpp"
#include "programs/stepplan/stepplan_answers.hpp"
#include "programs/stgmap/stgmap_answers.hpp"
#include "programs/stgtab/stgtab_answers.hpp"
#include "programs/rowbn/rowbn_run.hpp"
#include "programs/talycd/talycd_answers.hpp"
#include "programs/tincut/tincut_answers.hpp"
#include "programs/thkkr/thkkr_run.hpp"
#include "programs/tinloop/tinloop_answers.hpp"
#include "programs/txdump/txdump_answers.hpp"
#include "programs/txlod/txlod_answers.hpp"
#include "programs/prismgen/prismgen.hpp"
#include "programs/uncovr/uncovr_answers.hpp"
#include "programs/vrtsum/vrtsum_run.hpp"
#include "programs/xvald/xvald_answers.hpp"
#include "reserves/pit_design.hpp"
#include "store/modelfile.hpp"
#include "support/box_recorder.hpp"
#include "support/model_builder.hpp"
#include "support/process.hpp"
#include "support/scratch_dir.hpp"
#include "trigrid/answers.hpp"
#include "variogram/gamvr_answers.hpp"
#include "variogram/plot_answers.hpp"

namespace {

using namespace exampletest;

constexpr double kSpacing = 25;  // drilling pattern of the small project (m)
constexpr double kRange = 60;    // variogram range of its copper field (m)

class ExampleChain : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new support::ScratchDir;
        const auto project = dir_->path() / "project";
        auto r = support::run_process(support::bin("strativa-example"), {"--small", project.string()}, dir_->path());
        if (r.status != 0) {
            why_ = "strativa-example: " + r.err;
            return;
        }
        for (const char* program : {"nbrbl", "gamvr", "estb"}) {
            std::string upper = program;
            for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            r = support::run_process(support::bin(program),
                                     {"TF=" + upper + ".TPL", "BO=run.log", "FL=" + upper + ".FLG"}, project);
            runs_.push_back(r);
            if (r.status != 0) {
                why_ = std::string(program) + ": " + r.out + r.err;
                return;
            }
        }
        std::filesystem::current_path(project);
    }
    static void TearDownTestSuite() {
        // Back in the scratch folder itself, which hands the working
        // directory back as it goes.
        std::filesystem::current_path(dir_->path());
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        // A chain that did not run through fails every test (a failure in
        // the suite set-up would only mark them skipped).
        if (!why_.empty() || runs_.size() < 3) FAIL() << "the chain did not run through: " << why_;
    }

    // Blocks of the drilled volume with their estimates (G101).
    struct Estimated {
        std::vector<TrueBlock> blocks;
        std::vector<double> estimate, truth;
    };
    static Estimated drilled_estimates() {
        const store::Project p = read_project();
        const auto g101 = support::read_model("G101", p.NCOL);
        Estimated e;
        e.blocks = drilled_blocks(read_true_grades(), read_drillholes(), 10, kSpacing);
        for (const auto& b : e.blocks) {
            const auto i = static_cast<std::size_t>(store::model_record(b.lev, b.row, p.NROW) - 1) *
                               static_cast<std::size_t>(p.NCOL) +
                           static_cast<std::size_t>(b.col - 1);
            e.estimate.push_back(g101.at(i));
            e.truth.push_back(b.grade);
        }
        return e;
    }

    static support::ScratchDir* dir_;
    static std::vector<support::ProcessResult> runs_;
    static std::string why_;
};

support::ScratchDir* ExampleChain::dir_ = nullptr;
std::vector<support::ProcessResult> ExampleChain::runs_;
std::string ExampleChain::why_;

TEST_F(ExampleChain, EveryProgramAppliesItsTemplateAndCompletes) {
    const std::string log = fortio::read_all_text("run.log");
    std::size_t ok = 0;
    for (auto at = log.find("Batch Override Successful"); at != std::string::npos;
         at = log.find("Batch Override Successful", at + 1))
        ++ok;
    EXPECT_EQ(ok, 3u) << log;
    EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
    for (const auto& [flag, output] : {std::pair{"NBRBL.FLG", "NBRBL.PRN"}, std::pair{"GAMVR.FLG", "VAROUT.PRN"},
                                       std::pair{"ESTB.FLG", "ESTB.PRN"}})
        EXPECT_NE(fortio::read_all_text(flag).find(output), std::string::npos) << flag;
    for (const char* f : {"NBRBL401S.DAT", "NBRBL401.TMP", "NBRBL401_DH.TMP", "VARVAL.001", "G101", "G201"})
        EXPECT_TRUE(std::filesystem::exists(f)) << f;
}

// Every answer set the project family holds after the chain, the ones the
// programs wrote back included, opens in the answer-set chooser without a
// complaint: each record states the length its program reads.
TEST_F(ExampleChain, EveryAnswerSetOpensInTheChooser) {
    const std::map<std::string, const frame::AnswerTable*> tables{
        {"NBRBL.ANS", &nbrbl::answer_table()}, {"GAMVR.ANS", &variogram::gamvr_answers()},
        {"ESTB.ANS", &estb::estb_answers()}, {"NBRPTS.ANS", &nbrpts::answer_table()},
        {"XVALD.ANS", &xvald::answer_table()}, {"PRVCOD.ANS", &prvcod::prvcod_answers()},
        {"TXDUMP.ANS", &txdump::txdump_answers()}, {"TXLOD.ANS", &txlod::txlod_answers()},
        {"TALYCD.ANS", &talycd::talycd_answers()}, {"GAMDRW.ANS", &variogram::gamdrw_answers()},
        {"GAMPRT.ANS", &variogram::gamprt_answers()}, {"RELOCT.ANS", &reloct::reloct_answers()},
        {"NBRGD.ANS", &nbrgd::nbrgd_answers()}, {"DELGRD.ANS", &trigrid::delgrd_answers()},
        {"GAMVRT.ANS", &variogram::gamvr_answers()}, {"HOLITH.ANS", &holith::holith_answers()},
        {"LTLIST.ANS", &ltlist::ltlist_answers()}, {"NRLITH.ANS", &nrlith::nrlith_answers()},
        {"PLLITH.ANS", &pllith::pllith_answers()}, {"PANLTH.ANS", &panlth::panlth_answers()},
        {"TINLOOP.ANS", &tinloop::tinloop_answers()}, {"TINCUT.ANS", &tincut::tincut_answers()},
        {"HOLMRK.ANS", &holmrk::holmrk_answers()}, {"ARAMRK.ANS", &aramrk::aramrk_answers()},
        {"RELOCTT.ANS", &reloct::reloct_answers()}, {"RELOCTR.ANS", &reloct::reloct_answers()},
        {"RELOCTG.ANS", &reloct::reloct_answers()}, {"ACCUMH.ANS", &accumh::accumh_answers()},
        {"ROWBN.ANS", &rowbn::rowbn_answers()}, {"THKKR.ANS", &thkkr::thkkr_answers()},
        {"VRTSUM.ANS", &vrtsum::vrtsum_answers()}, {"DELGRDGT.ANS", &trigrid::delgrd_answers()},
        {"KVR.ANS", &reserves::pit_design_answers()}, {"SHLTON.ANS", &shlton::shlton_answers()},
        {"STGTAB.ANS", &stgtab::stgtab_answers()}, {"STEPPLAN.ANS", &stepplan::stepplan_answers()},
        {"STGMAP.ANS", &stgmap::stgmap_answers()}, {"ENVLOP.ANS", &envlop::envlop_answers()},
        {"CONE.ANS", &floatlim::cone_answers()}, {"HULDXF.ANS", &huldxf::huldxf_answers()}, {"HZVU.ANS", &hzvu::hzvu_answers()},
        {"CALCSTG.ANS", &calcst::calcst_answers()}, {"ISOWR.ANS", &isowr::isowr_answers()},
        {"SLCVU.ANS", &slcvu::slcvu_answers()}, {"CHRMAP.ANS", &chrmap::chrmap_answers()},
        {"SEAMPRO.ANS", &srfpro::srfpro_answers()}, {"LNPLAN.ANS", &lnplan::lnplan_answers()},
        {"DRAPEVU.ANS", &drapevu::drapevu_answers()}, {"ISOPL.ANS", &isopl::isopl_answers()},
        {"SHLCUT.ANS", &shlcut::shlcut_answers()}, {"UNCOVR.ANS", &uncovr::uncovr_answers()},
        {"SPLVL.ANS", &splvl::splvl_answers()}, {"EDGPT.ANS", &edgpt::edgpt_answers()},
        {"PRISMGEN.ANS", &prismgen::prismgen_answers()}, {"ORBVUE.ANS", &orbvue::orbvue_answers()},
        {"ANGSET.ANS", &angset::angset_answers()},
        {"SHADEF.ANS", &shadef::shadef_answers()}, {"PLJOIN.ANS", &pljoin::pljoin_answers()},
        {"PENDRAFT.ANS", &pendraft::pendraft_answers()}};
    // Definition files that no chooser opens: the sections, the title block
    // and the seam hierarchy.
    const std::set<std::string> definitions{"SCOORD.ANS", "TITBLOCK.ANS", "SEAMDEF.ANS"};
    const std::filesystem::path top = std::filesystem::current_path();
    std::set<std::string> seen;
    for (const auto& e : std::filesystem::recursive_directory_iterator(top)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() != ".ANS" || definitions.count(name)) continue;
        SCOPED_TRACE(std::filesystem::relative(e.path(), top).string());
        const auto t = tables.find(name);
        ASSERT_NE(t, tables.end()) << "an answer set without its program's table here";
        std::filesystem::current_path(e.path().parent_path());
        platform::kit().reset();
        support::BoxRecorder boxes;
        boxes.script().answer(platform::kOK);
        int chosen = -1;
        bool existing = false;
        frame::ANSPICK(-4, name, static_cast<int>(t->second->record_length()), chosen, existing, name);
        fortio::channels().close(4);
        std::filesystem::current_path(top);
        EXPECT_EQ(chosen, 1);
        // The chooser itself and nothing else: no size complaint, no box.
        ASSERT_EQ(boxes.boxes().size(), 1u) << boxes.boxes().back().text;
        EXPECT_EQ(boxes.boxes()[0].dialog, platform::kDlgAnswerSet);
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), tables.size());
}

TEST_F(ExampleChain, EveryBlockOfTheDrilledVolumeIsEstimatedAndNoAirBlock) {
    const store::Project p = read_project();
    const auto g101 = support::read_model("G101", p.NCOL);
    const auto rock = support::read_model("R200", p.NCOL);
    ASSERT_EQ(g101.size(), rock.size());
    long air = 0;
    for (std::size_t i = 0; i < rock.size(); ++i)
        if (rock[i] == 0) {
            ++air;
            EXPECT_EQ(g101[i], store::kMissing) << "air block " << i;
        }
    EXPECT_GT(air, 0);
    const Estimated e = drilled_estimates();
    ASSERT_GT(e.blocks.size(), 5000u);  // of 5940 blocks below the surface
    for (std::size_t i = 0; i < e.blocks.size(); ++i) {
        EXPECT_NE(e.estimate[i], store::kMissing)
            << "block " << e.blocks[i].col << "," << e.blocks[i].row << "," << e.blocks[i].lev;
        EXPECT_GE(e.estimate[i], 0);
    }
}

TEST_F(ExampleChain, EstimatesKeepTheDeclusteredDataMean) {
    const Estimated e = drilled_estimates();
    const double estimate_mean = moments(e.estimate).mean;
    const double decl = declustered_mean(read_drillholes(), kSpacing, 10);
    // Measured: 0.3755 against 0.3809 (-1.4 %).
    EXPECT_NEAR(estimate_mean / decl, 1.0, 0.04) << estimate_mean << " vs " << decl;
}

TEST_F(ExampleChain, EstimatesFollowTheTrueBlockGrades) {
    const Estimated e = drilled_estimates();
    // The polygonal estimate, the grade of the nearest composite, as the
    // baseline that kriging has to beat.
    const auto comps = read_drillholes();
    std::vector<double> nearest;
    for (const auto& b : e.blocks) {
        const double x = (b.col - 0.5) * 10, y = (b.row - 0.5) * 10, z = (b.lev - 0.5) * 10;
        double best = 1e30, v = 0;
        for (const auto& d : comps) {
            const double d2 = (d.x - x) * (d.x - x) + (d.y - y) * (d.y - y) + (d.z - z) * (d.z - z);
            if (d2 < best) {
                best = d2;
                v = d.value;
            }
        }
        nearest.push_back(v);
    }
    const double kriged = correlation(e.estimate, e.truth);
    const double polygonal = correlation(nearest, e.truth);
    // Measured on this project: 0.918 for the kriged blocks, 0.839 for the
    // nearest composite (0.916 and 0.845 on the full project). Holes a
    // third of the range apart with a small nugget make the true grades
    // well predictable; 0.88 leaves room for small changes of the fit or the
    // search while estimates at shifted or swapped block positions, from
    // the wrong points or with wrong weights fall below it, and kriging
    // must clearly beat the nearest composite.
    EXPECT_GT(kriged, 0.88);
    EXPECT_GT(kriged, polygonal + 0.03);
    // Kriging smooths: the estimates vary less than the true grades.
    EXPECT_LT(moments(e.estimate).variance, moments(e.truth).variance);
}

TEST_F(ExampleChain, VariogramLevelsOffNearTheDataVariance) {
    const auto results = read_results("VARVAL.001");
    ASSERT_EQ(results.size(), 3u);
    const ResultBlock& omni = results[0];
    const auto comps = read_drillholes();
    const Moments m = moments(comps);
    EXPECT_EQ(omni.n, m.n);
    EXPECT_NEAR(omni.mean, m.mean, 1e-5);
    EXPECT_NEAR(omni.variance, m.variance * m.n / (m.n - 1), 1e-5);  // sample variance
    ASSERT_EQ(omni.lags.size(), 15u);
    double sill = 0;
    int n = 0;
    for (const Lag& l : omni.lags)
        if (l.distance >= kRange && l.distance <= 1.5 * kRange) {
            sill += l.gamma;
            ++n;
        }
    ASSERT_GE(n, 3);
    sill /= n;
    EXPECT_GT(sill, 0.9 * omni.variance);
    EXPECT_LT(sill, 1.35 * omni.variance);
    // A clear structure below the range: neighbouring composites (10 m)
    // differ far less than the variance.
    EXPECT_LT(omni.lags[1].gamma, 0.4 * omni.variance);
}

}  // namespace
