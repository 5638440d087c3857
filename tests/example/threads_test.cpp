// The main job on the example project gives the same bytes in every file
// whatever the number of threads, and a run stopped at a row through the
// abort question leaves the same files as a run on one thread stopped
// there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "frame/run.hpp"
#include "platform/backends.hpp"
#include "programs/estb/estb_run.hpp"
#include "programs/nbrbl/nbrbl_driver.hpp"
#include "support/box_recorder.hpp"
#include "support/process.hpp"
#include "support/run_main.hpp"
#include "support/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

Files read_folder(const fs::path& dir) {
    Files out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) out[e.path().filename().string()] = fortio::read_all_text(e.path().string());
    return out;
}

void expect_same(const Files& want, const Files& got, const std::string& what) {
    std::vector<std::string> names, other;
    for (const auto& [n, _] : want) names.push_back(n);
    for (const auto& [n, _] : got) other.push_back(n);
    ASSERT_EQ(names, other) << what;
    for (const auto& [n, bytes] : want) EXPECT_TRUE(got.at(n) == bytes) << what << ": " << n << " differs";
}

class ThreadCounts : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("STRATIVA_THREADS"); }

    // The example project in dir/name, the main job run through with
    // STRATIVA_THREADS `threads` (0: the programs not run).
    fs::path project(const std::string& name, int threads) {
        const fs::path p = dir_.path() / name;
        auto r = support::run_process(support::bin("strativa-example"), {p.string()}, dir_.path());
        EXPECT_EQ(r.status, 0) << r.err;
        if (threads == 0) return p;
        setenv("STRATIVA_THREADS", std::to_string(threads).c_str(), 1);
        for (const char* program : {"nbrbl", "gamvr", "estb"}) {
            std::string upper = program;
            for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            r = support::run_process(support::bin(program),
                                     {"TF=" + upper + ".TPL", "BO=run.log", "FL=" + upper + ".FLG"}, p);
            EXPECT_EQ(r.status, 0) << program << " with " << threads << " threads: " << r.out << r.err;
        }
        unsetenv("STRATIVA_THREADS");
        return p;
    }

    support::ScratchDir dir_;
};

TEST_F(ThreadCounts, EveryOutputOfTheMainJobIsTheSame) {
    const Files serial = read_folder(project("t1", 1));
    ASSERT_TRUE(serial.count("G101") && serial.count("VARVAL.001") && serial.count("NBRBL401S.DAT"));
    for (int threads : {2, 7}) expect_same(serial, read_folder(project("t" + std::to_string(threads), threads)),
                                           std::to_string(threads) + " threads");
}

// One interactive run in this process, Cancel pressed before row `row` of
// the run (counting every row of every level) and the abort confirmed.
struct Stopped {
    int rc = -1;
    std::vector<std::string> transcript;
};

Stopped stop_at(const fs::path& dir, int row, const std::function<int(int, char**)>& program) {
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    Stopped out;
    {
        support::BoxRecorder boxes;
        boxes.script().press(2, row);
        boxes.script().answer(6);
        out.rc = support::run_main("program", {}, program);
        out.transcript = boxes.script().transcript();
    }
    fortio::channels().close_all();
    fs::current_path(old);
    return out;
}

int presort(int threads, int argc, char** argv) {
    frame::ProgramInfo info{"NBRBL"};
    info.hooks = true;
    nbrbl::Options opt;
    opt.threads = threads;
    return frame::run_program(argc, argv, info, [&](frame::Run& r) { nbrbl::run_presort(r, opt); });
}

int estimate(int threads, int argc, char** argv) {
    estb::Options opt;
    opt.threads = threads;
    return estb::ESTB(argc, argv, opt);
}

TEST_F(ThreadCounts, ARunStoppedAtARowEndsAsOnOneThread) {
    // The answers of the templates stored by a complete run; the runs below
    // start again from its outputs.
    const fs::path done = project("done", 1);
    const int rows[] = {1, 50 * 3 + 17, 50 * 19 + 49};  // the first, one inside, the last row
    for (int row : rows) {
        std::map<int, Files> nb, es;
        std::map<int, Stopped> nbs, ess;
        for (int threads : {1, 4}) {
            const fs::path p = dir_.path() / ("stop" + std::to_string(threads));
            fs::remove_all(p);
            fs::copy(done, p);
            nbs[threads] = stop_at(p, row, [threads](int c, char** v) { return presort(threads, c, v); });
            nb[threads] = read_folder(p);
            // The presort's complete outputs back for the estimation.
            for (const char* f : {"NBRBL401S.DAT", "NBRBL401.TMP", "NBRBL401_DH.TMP", "NBRBL.PRN", "PROJINFO.DAT"})
                fs::copy_file(done / f, p / f, fs::copy_options::overwrite_existing);
            ess[threads] = stop_at(p, row, [threads](int c, char** v) { return estimate(threads, c, v); });
            es[threads] = read_folder(p);
        }
        EXPECT_NE(nbs[1].rc, 0) << row;
        EXPECT_NE(ess[1].rc, 0) << row;
        EXPECT_FALSE(nb[1].count("NBRBL401S.DAT")) << row;
        EXPECT_NE(es[1].at("ESTB.PRN").find("*** Run cancelled at user request! ***"), std::string::npos) << row;
        EXPECT_EQ(nbs[4].rc, nbs[1].rc) << row;
        EXPECT_EQ(nbs[4].transcript, nbs[1].transcript) << row;
        expect_same(nb[1], nb[4], "presort stopped at row " + std::to_string(row));
        EXPECT_EQ(ess[4].rc, ess[1].rc) << row;
        EXPECT_EQ(ess[4].transcript, ess[1].transcript) << row;
        expect_same(es[1], es[4], "estimation stopped at row " + std::to_string(row));
    }
}

}  // namespace
