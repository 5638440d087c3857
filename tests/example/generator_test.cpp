// The generated example project holds the deposit it promises: a grid and
// drill-hole database the frame reads, a drilling pattern with inclined and
// surveyed holes, rock codes that agree between data and model, and a
// lognormal copper grade with a spherical structure whose declustered data
// mean matches the true grade of the drilled volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "example_data.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "programs/estb/estb_answers.hpp"
#include "programs/nbrbl/nbrbl_answers.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/model_builder.hpp"
#include "support/process.hpp"
#include "support/scratch_dir.hpp"
#include "variogram/gamvr_answers.hpp"

namespace {

using namespace exampletest;

struct Size {
    bool small;
    int ncol, nrow, nlev;
    double spacing;  // drilling pattern (m)
    double range;    // variogram range of the field (m)
};
void PrintTo(const Size& s, std::ostream* os) { *os << (s.small ? "small" : "full"); }
const Size kSmall{true, 25, 25, 10, 25, 60};
const Size kFull{false, 50, 50, 20, 50, 120};

support::ProcessResult generate(const Size& s, const std::filesystem::path& dir) {
    std::vector<std::string> args;
    if (s.small) args.push_back("--small");
    args.push_back(dir.string());
    return support::run_process(support::bin("strativa-example"), args, dir.parent_path());
}

class GeneratedProject : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        const auto r = generate(GetParam(), dir_.path());
        ASSERT_EQ(r.status, 0) << r.err;
    }
    support::ScratchDir dir_;
};

TEST_P(GeneratedProject, ProjectFileDescribesTheGridAndTheDatabases) {
    const Size& s = GetParam();
    for (const char* f : {"PROJINFO.DAT", "CHED", "COMP", "SHED", "SAMP", "DBINFO", "R200", "TRUEGRADE.CSV"})
        EXPECT_TRUE(std::filesystem::exists(f)) << f;
    store::PROJLOAD();
    const store::Project& p = store::project();
    EXPECT_EQ(p.NCOL, s.ncol);
    EXPECT_EQ(p.NROW, s.nrow);
    EXPECT_EQ(p.NLEV, s.nlev);
    EXPECT_EQ(p.col_size, 10.0f);
    EXPECT_EQ(p.row_size, 10.0f);
    EXPECT_EQ(p.lev_size, 10.0f);
    EXPECT_EQ(p.unit, "METERS");
    EXPECT_EQ(p.ITYPE, 5);
    EXPECT_EQ(p.n_composite_labels, 1);
    EXPECT_EQ(p.LABCNAM[0], "CU    ");
    EXPECT_EQ(p.LABSNAM[0], "CU    ");
    EXPECT_EQ(p.LABGNAM[0], "CU    ");
    EXPECT_EQ(p.composite_holes, 100);
    EXPECT_EQ(p.sample_holes, 100);
    EXPECT_EQ(store::DBEXIST(4), 0);
    EXPECT_EQ(store::DBEXIST(1), 0);
    EXPECT_EQ(store::DBCHECK(5, 3, 2, 0, 0), 0);  // R200 has the grid's size

    const auto comps = read_holes(true);
    long n = 0;
    for (const auto& h : comps) n += static_cast<long>(h.intervals.size());
    EXPECT_EQ(p.composite_assays, n);
    const auto blocks = read_true_grades();
    ASSERT_EQ(blocks.size(), static_cast<std::size_t>(s.ncol * s.nrow * s.nlev));
    const auto rock = support::read_model("R200", s.ncol);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        ASSERT_EQ(rock[i], static_cast<float>(blocks[i].rock)) << "block " << i;
        if (blocks[i].rock == 0)
            EXPECT_EQ(static_cast<float>(blocks[i].grade), store::kMissing);
        else
            EXPECT_GT(blocks[i].grade, 0);
    }
}

TEST_P(GeneratedProject, DrillingIsAPatternOfVerticalInclinedAndSurveyedHoles) {
    const Size& s = GetParam();
    const store::Project p = read_project();
    const auto comps = read_holes(true);
    const auto samps = read_holes(false);
    ASSERT_EQ(comps.size(), 100u);
    ASSERT_EQ(samps.size(), 100u);
    int inclined = 0, surveyed = 0;
    std::set<std::string> names;
    double nearest_sum = 0;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const auto& h = comps[i].header;
        names.insert(h.name);
        if (h.dip < 90) {
            ++inclined;
            EXPECT_GE(h.dip, 60.0f);
            EXPECT_LE(h.dip, 70.0f);
        }
        if (h.n_surveys > 0) ++surveyed;
        double nearest = 1e30;
        for (std::size_t j = 0; j < comps.size(); ++j)
            if (j != i)
                nearest = std::min(nearest, std::hypot(comps[j].header.east - h.east, comps[j].header.north - h.north));
        nearest_sum += nearest;

        // The sample database holds the same hole in 2 m samples, five to a
        // composite; a composite's copper is the mean of its samples.
        const auto& sh = samps[i];
        EXPECT_EQ(sh.header.name, h.name);
        EXPECT_EQ(sh.header.n_surveys, h.n_surveys);
        ASSERT_EQ(sh.intervals.size(), comps[i].intervals.size() * 5) << h.name;
        ASSERT_FALSE(comps[i].intervals.empty()) << h.name;
        for (std::size_t k = 0; k < comps[i].intervals.size(); ++k) {
            const Interval& c = comps[i].intervals[k];
            EXPECT_EQ(c.from, 10.0f * static_cast<float>(k));
            EXPECT_EQ(c.to, c.from + 10);
            EXPECT_GE(c.x, 0);
            EXPECT_LE(c.x, s.ncol * 10.0);
            EXPECT_GE(c.y, 0);
            EXPECT_LE(c.y, s.nrow * 10.0);
            EXPECT_GE(c.z, 0);
            EXPECT_LE(c.z, s.nlev * 10.0);
            double sum = 0;
            int present = 0;
            for (std::size_t q = 5 * k; q < 5 * k + 5; ++q) {
                EXPECT_EQ(sh.intervals[q].to - sh.intervals[q].from, 2.0f);
                if (sh.intervals[q].value == store::kMissing) continue;
                sum += sh.intervals[q].value;
                ++present;
            }
            if (present)
                EXPECT_NEAR(c.value, sum / present, 1e-5);
            else
                EXPECT_EQ(c.value, store::kMissing);
        }
    }
    EXPECT_EQ(names.size(), 100u);
    EXPECT_GE(inclined, 15);
    EXPECT_LE(inclined, 35);
    EXPECT_GE(surveyed, 8);
    // Collars on the jittered pattern: the nearest collar is about one
    // spacing away (a hole of an inclined pair can be closer).
    EXPECT_GT(nearest_sum / 100, 0.75 * s.spacing);
    EXPECT_LT(nearest_sum / 100, 1.05 * s.spacing);
}

TEST_P(GeneratedProject, RockCodesOfDataAndModelAgreeAndCopperIsZoned) {
    const Size& s = GetParam();
    const auto comps = read_drillholes(true);
    const auto rock = support::read_model("R200", s.ncol);
    long agree = 0;
    double sum[4] = {0, 0, 0, 0};
    long count[4] = {0, 0, 0, 0};
    for (const auto& d : comps) {
        ASSERT_GE(d.rock, 1);
        ASSERT_LE(d.rock, 3);
        const int c = static_cast<int>(d.x / 10) + 1, r = static_cast<int>(d.y / 10) + 1,
                  l = static_cast<int>(d.z / 10) + 1;
        const float block = rock[static_cast<std::size_t>(store::model_record(l, r, s.nrow) - 1) *
                                     static_cast<std::size_t>(s.ncol) +
                                 static_cast<std::size_t>(c - 1)];
        if (static_cast<int>(block) == d.rock) ++agree;
        sum[d.rock] += d.value;
        ++count[d.rock];
    }
    // The rock model takes a block's code at its centre and a composite its
    // mid-depth's, so they differ only next to contacts.
    EXPECT_GT(static_cast<double>(agree) / static_cast<double>(comps.size()), 0.93);
    for (int k = 1; k <= 3; ++k) ASSERT_GT(count[k], 50) << "rock " << k;
    const double cap = sum[1] / count[1], host = sum[2] / count[2], intrusive = sum[3] / count[3];
    EXPECT_LT(cap, 0.5 * host);        // copper leached from the cap
    EXPECT_GT(intrusive, 1.5 * host);  // and richest in the stock
}

TEST_P(GeneratedProject, CopperIsLognormalWithASphericalStructure) {
    const Size& s = GetParam();
    const auto comps = read_drillholes(true);
    const Moments m = moments(comps);
    std::vector<double> v;
    for (const auto& d : comps) v.push_back(d.value);
    std::sort(v.begin(), v.end());
    EXPECT_GT(m.mean, 1.15 * v[v.size() / 2]);  // skewed to the right
    EXPECT_GT(m.mean, 0.3);                     // a copper porphyry's grade
    EXPECT_LT(m.mean, 0.6);

    // Lags of a twelfth of the range; lag 12 is the range.
    const auto g = exampletest::variogram(comps, s.range / 12, 18);
    const double first = g[1].gamma;  // 10 m: neighbouring composites
    const double half = g[5].gamma;
    double sill = 0;
    for (int k = 11; k < 18; ++k) sill += g[static_cast<std::size_t>(k)].gamma / 7;
    EXPECT_LT(first, 0.4 * m.variance);
    EXPECT_GT(half, 0.4 * m.variance);
    EXPECT_LT(half, 0.85 * m.variance);
    // Beyond the range the variogram levels off near the variance (a little
    // above it: pairs closer than the range lower the variance of a
    // bounded deposit, and the radial trend adds to long lags).
    EXPECT_GT(sill, 0.9 * m.variance);
    EXPECT_LT(sill, 1.35 * m.variance);
    for (int k = 0; k < 18; ++k) EXPECT_GT(g[static_cast<std::size_t>(k)].pairs, 20) << "lag " << k + 1;
}

TEST_P(GeneratedProject, DeclusteredDataMeanMatchesTheTrueGradeOfTheDrilledVolume) {
    const Size& s = GetParam();
    const auto comps = read_drillholes(true);
    const auto drilled = drilled_blocks(read_true_grades(), comps, 10, s.spacing);
    std::vector<double> truth;
    for (const auto& b : drilled) truth.push_back(b.grade);
    ASSERT_GT(truth.size(), static_cast<std::size_t>(0.9 * s.ncol * s.nrow * s.nlev));
    const double decl = declustered_mean(comps, s.spacing, 10);
    const double naive = moments(comps).mean;
    const double true_mean = moments(truth).mean;
    EXPECT_NEAR(decl / true_mean, 1.0, 0.06);
    // The inclined holes aim at the rich stock: declustering lowers the mean.
    EXPECT_LT(decl, naive);
}

INSTANTIATE_TEST_SUITE_P(Sizes, GeneratedProject, ::testing::Values(kSmall, kFull),
                         [](const auto& info) { return info.param.small ? "Small" : "Full"; });

TEST(ExampleGenerator, TemplatesRestateTheirAnswerSets) {
    support::ScratchDir dir;
    ASSERT_EQ(generate(kSmall, dir.path()).status, 0);
    support::BoxRecorder boxes;
    store::PROJLOAD();  // the bounds NCOL, NROW, NLEV of the templates
    const std::pair<const char*, const frame::AnswerTable*> programs[] = {
        {"NBRBL", &nbrbl::answer_table()}, {"GAMVR", &variogram::gamvr_answers()}, {"ESTB", &estb::estb_answers()}};
    for (const auto& [name, table] : programs) {
        SCOPED_TRACE(name);
        const std::string ans = std::string(name) + ".ANS", tpl = std::string(name) + ".TPL";
        ASSERT_EQ(std::filesystem::file_size(ans), table->record_length());
        const frame::AnswerRecord stored = support::read_answer_record(ans, *table, 1);
        EXPECT_EQ(stored.pointer(), 1);
        // The frame's template reader applies every line without an error
        // and finds the values already in the record.
        frame::AnswerRecord block = stored;
        fortio::TextFile in(tpl, fortio::Status::Old);
        int assignments = 0;
        const int errors = frame::apply_template(*table, block, [&](std::string& line) {
            if (!in.read_line(line)) return false;
            if (line.find(" = ") != std::string::npos && line[0] != '!') ++assignments;
            return true;
        });
        EXPECT_EQ(errors, 0);
        EXPECT_GE(assignments, 10);
        EXPECT_TRUE(std::equal(block.bytes().begin(), block.bytes().end(), stored.bytes().begin()));
    }
    EXPECT_TRUE(boxes.boxes().empty());

    // The kriging model is the one the composites show, and the presort
    // searches as far as it reaches.
    const auto estb = support::read_answer_record("ESTB.ANS", estb::estb_answers(), 1);
    const auto nbrbl = support::read_answer_record("NBRBL.ANS", nbrbl::answer_table(), 1);
    const double variance = moments(read_drillholes()).variance;
    EXPECT_EQ(estb.get_int("INTERPL"), 1);
    EXPECT_EQ(estb.get_int("VMODEL", 1), 1);
    EXPECT_GT(estb.get_real("NUGGET"), 0);
    EXPECT_LT(estb.get_real("NUGGET"), 0.3 * variance);
    EXPECT_GT(estb.get_real("NUGGET") + estb.get_real("SILL", 1), 0.9 * variance);
    EXPECT_LT(estb.get_real("NUGGET") + estb.get_real("SILL", 1), 1.4 * variance);
    EXPECT_GE(estb.get_real("RANGE", 1), 0.5 * kSmall.range);
    EXPECT_LE(estb.get_real("RANGE", 1), 1.5 * kSmall.range);
    EXPECT_GE(nbrbl.get_real("RANGE"), estb.get_real("RANGE", 1));
}

TEST(ExampleGenerator, WritesTheSameBytesEveryRun) {
    support::ScratchDir dir;
    ASSERT_EQ(generate(kSmall, dir.path() / "a").status, 0);
    ASSERT_EQ(generate(kSmall, dir.path() / "b").status, 0);
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path() / "a")) {
        if (e.is_directory()) continue;
        const auto name = std::filesystem::relative(e.path(), dir.path() / "a");
        EXPECT_EQ(fortio::read_all_bytes(e.path().string()), fortio::read_all_bytes((dir.path() / "b" / name).string()))
            << name;
        ++files;
    }
    EXPECT_GE(files, 8);
}

TEST(ExampleGenerator, RefusesArgumentsItDoesNotKnow) {
    support::ScratchDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"--big", "x"}, {"x", "y"}, {"--small"}}) {
        const auto r = support::run_process(support::bin("strativa-example"), args, dir.path());
        EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
        EXPECT_NE(r.err.find("usage"), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
