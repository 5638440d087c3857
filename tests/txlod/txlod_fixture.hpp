// A project folder for TXLOD runs: a 4 x 3 x 2 grid of 10 x 10 x 5 blocks
// at the origin (1000, 2000, 100), grade labels AU and CU, and helpers to
// run the program in the test process.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "platform/clock.hpp"
#include "programs/txlod/txlod_run.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/txlod_builder.hpp"

namespace txlod_test {

constexpr int NC = 4, NR = 3, NL = 2;
constexpr float XS = 10, YS = 10, ZS = 5;
constexpr double E0 = 1000, N0 = 2000, Z0 = 100;
constexpr int kCol = -3, kRow = -2, kLev = -1;
constexpr float kMissing = -999.99f;

inline store::Project import_project(int nc = NC, int nr = NR, int nl = NL, float rotation = 0) {
    store::Project p = support::grid_project(nc, nr, nl, XS, YS, ZS);
    p.origin_east = E0, p.origin_north = N0, p.origin_elev = Z0, p.rotation = rotation;
    p.title = fortio::pad("Import project", 64);
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"AU", "CU", "AG"});
    return p;
}

// The value a model file should hold in one block.
struct BlockValue {
    const char* file;
    int c, r, l;
    float v;
};

class TxlodTest : public ::testing::Test {
public:
    static std::string report() { return fortio::read_all_text("TXLOD.PRN"); }
    static std::vector<std::string> report_lines() { return support::read_lines("TXLOD.PRN"); }

protected:
    void SetUp() override { folder_ = std::make_unique<support::ProjectFolder>(import_project()); }
    void use_project(const store::Project& p) {
        folder_.reset();
        folder_ = std::make_unique<support::ProjectFolder>(p);
    }
    int run(const support::TxlodSetup& s, std::vector<std::string> args = {"FL=T.FLG"}) {
        support::write_answer_set("TXLOD.ANS", {s.record()});
        return rerun(args);
    }
    int rerun(std::vector<std::string> args = {"FL=T.FLG"}) {
        return support::run_main("txlod", args, txlod::TXLOD);
    }
    static bool flagged() { return std::filesystem::exists("T.FLG"); }
    static float value(const std::string& file, int c, int r, int l, int nc = NC, int nr = NR) {
        return support::model_value(file, nc, nr, c, r, l);
    }
    static void expect_values(const std::vector<BlockValue>& want, const std::string& what) {
        for (const BlockValue& b : want) EXPECT_EQ(value(b.file, b.c, b.r, b.l), b.v) << what << " " << b.file;
    }
    // The lines of the report from the first that begins with `from`.
    static std::vector<std::string> report_from(const std::string& from) {
        const auto all = report_lines();
        std::vector<std::string> out;
        bool on = false;
        for (const auto& l : all) {
            if (l.rfind(from, 0) == 0) on = true;
            if (on) out.push_back(l);
        }
        return out;
    }

    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

// The first three entries: column, row, level (OTYPE 1) or easting,
// northing, elevation (OTYPE 2) from input columns 1 to 3.
inline std::vector<support::TxlodEntry> located(std::vector<support::TxlodEntry> values) {
    std::vector<support::TxlodEntry> e = {{kCol, 1}, {kRow, 2}, {kLev, 3}};
    e.insert(e.end(), values.begin(), values.end());
    return e;
}

}  // namespace txlod_test
