// Runs of the point presort inside the test process with a stand-in for the
// loader and the searches: the start-up checks and their errors, the files
// of a run, the target loop's filters and the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/record_layout.hpp"
#include "fortio/text.hpp"
#include "nbrpts_fixture.hpp"
#include "presort/point_files.hpp"
#include "store/definitions.hpp"
#include "store/defs_layout.hpp"
#include "support/defs_builder.hpp"
#include "support/presort_builder.hpp"
#include "support/project_builder.hpp"

namespace fs = std::filesystem;

namespace {

using nbrpts_test::base_answers;
using nbrpts_test::point_project;
using nbrpts_test::run_nbrpts;
using nbrpts_test::write_answers;
using V = std::vector<std::int32_t>;

// A loader of fixed points and searches with fixed entries.
struct FakePoint {
    nbrpts::Target t;
    V entry;  // what a search of this point writes
};
// The run owns the Fake that Options::work makes for it, so what a test wants to see afterwards
// goes out through pointers to the test's own variables. A null pointer means that the value is
// not wanted.
struct Fake : nbrpts::PointWork {
    std::vector<FakePoint> points;
    V* searched = nullptr;          // point numbers searched, in order
    nbrpts::PointSetup* setup = nullptr;
    std::int32_t* isectpt = nullptr;  // the points per sector the searches get
    // Does the loader's part on disk as well: the point at index i becomes record i + 1 in both
    // the point file and the hole file. The run must have opened both units before this call, as
    // the record lengths are taken from them.
    nbrpts::LoadOutcome load(const nbrpts::PointSetup& s) override {
        if (setup) *setup = s;
        // Copying the setup leaves answers a pointer, so ISECTPT is read here while the run is
        // still going.
        if (isectpt) *isectpt = s.answers->ISECTPT;
        auto& ch = fortio::channels();
        auto& pf = ch.direct(nbrpts::kPointUnit);
        auto& hf = ch.direct(nbrpts::kHoleUnit);
        std::vector<std::byte> prec(pf.recl()), hrec(hf.recl());
        for (std::size_t i = 0; i < points.size(); ++i) {
            presort::ValidationPointRec p{points[i].t.x, points[i].t.y, points[i].t.z, 1.0f, points[i].t.rock};
            fortio::layout::encode(p, prec);
            pf.write(static_cast<std::int64_t>(i + 1), prec);
            presort::ValidationHoleRec h;
            fortio::layout::encode(h, hrec);
            hf.write(static_cast<std::int64_t>(i + 1), hrec);
        }
        return {static_cast<std::int64_t>(points.size()), points.empty()};
    }
    void build_grid() override {}
    nbrpts::Target target(std::int32_t n) const override { return points[static_cast<std::size_t>(n - 1)].t; }
    // Notes each number, so searched holds just the targets that the loop let through its filters.
    // An empty entry is passed to the sink too; it becomes a count of 0 in the stream.
    bool search(std::int32_t n, const nbrpts::Target&, presort::EntrySink& sink) override {
        if (searched) searched->push_back(n);
        sink.entry(points[static_cast<std::size_t>(n - 1)].entry);
        return true;
    }
};

nbrpts::Options fake_options(const std::vector<FakePoint>& pts, V* searched = nullptr,
                             nbrpts::PointSetup* setup = nullptr) {
    nbrpts::Options o;
    // Capturing by value copies pts, which may be a temporary that is gone when the run calls
    // work. searched and setup are copied as bare pointers, so the variables behind them must
    // outlive the run.
    o.work = [=] {
        auto f = std::make_unique<Fake>();
        f->points = pts;
        f->searched = searched;
        f->setup = setup;
        return f;
    };
    return o;
}

// Three points on a line; the first lists the second.
std::vector<FakePoint> three_points() {
    return {{{10, 10, 10, 1}, {2}}, {{30, 10, 10, 1}, {}}, {{50, 10, 10, 1}, {}}};
}

// Target list records: the framed integers.
V target_list(const std::string& name) {
    fortio::SeqFile f(name, fortio::Status::Old);
    V v;
    std::vector<std::byte> rec;
    while (f.read_record(rec)) {
        EXPECT_EQ(rec.size(), 4u);
        v.push_back(fortio::get_i32(rec, 0));
    }
    return v;
}

std::string golden(const std::string& name) {
    return fortio::read_all_text((fs::path(STRATIVA_SOURCE_DIR) / "tests/nbrpts/golden" / name).string());
}

}  // namespace

TEST(NbrptsRun, StartUpErrors) {
    {
        store::Project p = point_project();
        p.ITYPE = 11;
        support::ProjectFolder folder(p);
        write_answers(base_answers());
        std::ofstream("NBRPTS.PRN") << "old report\n";
        const auto r = run_nbrpts({}, fake_options(three_points()));
        EXPECT_NE(r.rc, 0);
        EXPECT_EQ(r.errors, (std::vector<std::string>{"ERROR: Itype must be Grade"}));
        // The old report is intact, so the project type is checked before the report is opened. A
        // refused template, in the next test, stops the run later, when the report has already
        // been emptied.
        EXPECT_EQ(fortio::read_all_text("NBRPTS.PRN"), "old report\n");
    }
    {
        support::ProjectFolder folder(point_project());
        const auto r = run_nbrpts({}, fake_options(three_points()));
        EXPECT_EQ(r.errors, (std::vector<std::string>{"ERROR: Answerfile NBRPTS.ANS does not exist"}));
    }
    // Answers that cannot be run are refused before any presort file is made.
    struct Case {
        const char* what;
        std::function<void(nbrpts::Answers&)> set;
        std::string error;
    };
    // Each case changes base_answers just enough to hit one check. Labels 1 to 3 are the AU, CU
    // and ROCK of point_project.
    const Case cases[] = {
        {"data set 2", [](nbrpts::Answers& a) { a.ITSORT = 2; },
         "ERROR: ITSORT = 2 in NBRPTS.ANS names no data set (1 samples, 4 composites)"},
        {"zero axis", [](nbrpts::Answers& a) {
             a.ISO = 1;
             a.AX = {100, 0, 50};
         }, "ERROR: Anisotropic search needs axis lengths above 0 in AX(1,1) to AX(3,1)"},
        {"two U.K. labels", [](nbrpts::Answers& a) {
             a.UKRIGE = 1;
             a.NUMUKLAB = 2;
             // Label 2 would do by itself, as it lies in 1 to 3 and differs from INPUTLABEL 1; it
             // is the count of 2 that is refused.
             a.UKLABNUM = 2;
         }, "ERROR: NUMUKLAB = 2: only one universal kriging label can be used"},
        {"U.K. label 0", [](nbrpts::Answers& a) {
             a.UKRIGE = 1;
             a.NUMUKLAB = 1;
             a.UKLABNUM = 0;
         }, "ERROR: UKLABNUM = 0 is not a label of the data base (1 to 3)"},
        {"input label beyond the data", [](nbrpts::Answers& a) { a.INPUTLABEL = 7; },
         "ERROR: INPUTLABEL = 7 is not a label of the data base (1 to 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::ProjectFolder folder(point_project());
        nbrpts::Answers a = base_answers();
        c.set(a);
        write_answers(a);
        const auto r = run_nbrpts({}, fake_options(three_points()));
        EXPECT_NE(r.rc, 0);
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0], c.error);
        // The names are made of ITSORT and a two-digit INPUTLABEL: 4 and 1 give 401, and data set
        // 2 with label 1 would give 201.
        for (const char* f : {"NBRPTS401.TMP", "NBRPTS401_DH.TMP", "NBRPTS401S.DAT", "NBRPTS201.TMP"})
            EXPECT_FALSE(fs::exists(f)) << f;
    }
}

// When the template is refused the old report is lost, but the old presort files must stay usable.
// The template therefore has to be settled before any of those files is opened for writing.
TEST(NbrptsRun, FailedTemplateStopsWithoutTouchingTheOldPresort) {
    support::ProjectFolder folder(point_project());
    write_answers(base_answers());
    std::ofstream("NBRPTS.PRN") << "old report\n";
    // Each file holds its own name, so a file emptied, overwritten or exchanged for another is
    // noticed.
    for (const char* f : {"NBRPTS401.TMP", "NBRPTS401_DH.TMP", "NBRPTS401S.DAT", "NBRPTS401.REC"})
        std::ofstream(f) << "old " << f;
    std::ofstream("BAD.TPL") << "IOPT = 7\r\n";
    const auto r = run_nbrpts({"TF=BAD.TPL", "BO=RUN.LOG", "FL=DONE.FLG"}, fake_options(three_points()));
    EXPECT_NE(r.rc, 0);
    const auto log = support::read_lines("RUN.LOG");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), " Batch Override Found one or more Errors ");
    EXPECT_EQ(fortio::read_all_text("NBRPTS.PRN"), "");
    for (const char* f : {"NBRPTS401.TMP", "NBRPTS401_DH.TMP", "NBRPTS401S.DAT", "NBRPTS401.REC"})
        EXPECT_EQ(fortio::read_all_text(f), std::string("old ") + f);
    // The flag file marks a run that came to its end; a run without neighbours still writes it, a
    // stopped one does not.
    EXPECT_FALSE(fs::exists("DONE.FLG"));
}

TEST(NbrptsRun, FilesOfACompletedRun) {
    support::ProjectFolder folder(point_project());
    nbrpts::Answers a = base_answers();
    a.INPUTLABEL = 3;
    write_answers(a);
    const auto r = run_nbrpts({"FL=DONE.FLG"}, fake_options(three_points()));
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(r.errors.empty());
    // Read as entries: 1, 2 is a count of one and its source, point 2; the two zeros are the empty
    // entries of points 2 and 3; -2 closes the stream.
    EXPECT_EQ(support::read_stream("NBRPTS403S.DAT"), (V{1, 2, 0, 0, -2}));
    // The stream has no target numbers of its own; this list gives them in the same order.
    EXPECT_EQ(target_list("NBRPTS403.REC"), (V{1, 2, 3}));
    EXPECT_EQ(fs::file_size("NBRPTS403.TMP"), 3u * 20u);
    EXPECT_EQ(fs::file_size("NBRPTS403_DH.TMP"), 3u * 56u);
    EXPECT_TRUE(fs::exists("DONE.FLG"));
    store::PROJLOAD();
    // The first index is the label less one, so label 3 is 2. ITSORT 4 leaves 1 here, while the
    // ITSORT 1 run of GoldenReports leaves 0.
    EXPECT_EQ(store::project().INTYPE[2][5], 1);  // composites
}

// A completed run in which no target found a source ends with its own exit
// status, the flag file, and a line in the report and the log that says why.
TEST(NbrptsRun, NoSourceForAnyTarget) {
    struct Case {
        const char* what;
        std::function<void(nbrpts::Answers&)> set;
        std::string why;
    };
    const Case cases[] = {
        {"nothing in range", [](nbrpts::Answers&) {},
         "no target has a source within the range that passes the source selections"},
        {"U.K. window of 0", [](nbrpts::Answers& a) {
             a.UKRIGE = 1;
             a.NUMUKLAB = 1;
             a.UKLABNUM = 2;
             a.UKSLIM = 0;
         }, "no source lies within UKSLIM = 0 of a target's U.K. value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::ProjectFolder folder(point_project());
        nbrpts::Answers a = base_answers();
        c.set(a);
        write_answers(a);
        std::vector<FakePoint> pts = three_points();
        // Point 1 is the one that has a source in three_points; without it all three entries are
        // empty.
        pts[0].entry.clear();
        V searched;
        const auto r = run_nbrpts({"FL=DONE.FLG", "BO=RUN.LOG"}, fake_options(pts, &searched));
        EXPECT_EQ(r.rc, nbrpts::kNoNeighbours);
        EXPECT_TRUE(r.errors.empty());
        EXPECT_EQ(searched, (V{1, 2, 3}));
        EXPECT_TRUE(fs::exists("DONE.FLG"));
        EXPECT_EQ(support::read_stream("NBRPTS401S.DAT"), (V{0, 0, 0, -2}));
        const std::string warning = "WARNING: NBRPTS wrote no neighbour lists: " + c.why;
        const auto rep = support::read_lines("NBRPTS.PRN");
        ASSERT_GE(rep.size(), 3u);
        EXPECT_EQ(rep[rep.size() - 3], " " + warning);
        EXPECT_EQ(rep.back().rfind(" Date and time completed : ", 0), 0u);
        const auto log = support::read_lines("RUN.LOG");
        EXPECT_NE(std::find(log.begin(), log.end(), " " + warning), log.end());
    }
}

// The filters decide which targets are searched, not which get an entry: a target they drop still
// takes its place in the stream with a count of 0.
TEST(NbrptsRun, TargetFilters) {
    // Point 1 of class 2 (not a target class), point 2 with rock code 3
    // (not a target code), point 3 above the window with code 3 (searched),
    // point 4 with the negative code -3 (searched), point 5 with 2.5, which
    // rounds to the target code 3 (searched).
    std::vector<FakePoint> pts(5);
    for (auto& p : pts) p.t.hole_class = 1;
    pts[0].t.hole_class = 2;
    pts[0].t.rock = 4;
    // JCODE holds just 3, so a rock of 5 fails the code test.
    pts[1].t.rock = 5;
    pts[2].t.rock = 5;
    // The same rock as point 2; the flag alone gets this target past the code test.
    pts[2].t.above_window = true;
    // Passes although 5 is not in JCODE: a negative rock is not held against the list.
    pts[3].t.rock = -5;
    // The half goes up to 3; rounding to the even number would give 2 and drop the target.
    pts[4].t.rock = 2.5f;
    pts[4].entry = {1, 2};
    support::ProjectFolder folder(point_project());
    store::defs::SetClassRec sel;
    sel.flag[0] = sel.flag[1] = 1;
    support::write_defs(store::defs::kSetClassFile, std::vector<store::defs::SetClassRec>{sel});
    store::defs::DhClassRec def;
    def.n_classes = 2;
    def.name[0] = "North";
    def.name[1] = "South";
    support::write_defs(store::defs::kDhClassFile, std::vector<store::defs::DhClassRec>{def});
    nbrpts::Answers a = base_answers();
    a.MODUSECLASS = 1;
    a.MODDHCLASS[0] = 1;
    a.MCODE = 1;
    a.JCODE[0] = 3;
    write_answers(a);
    V searched;
    const auto r = run_nbrpts({}, fake_options(pts, &searched));
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(searched, (V{3, 4, 5}));
    // Points 1 and 2 were dropped, 3 and 4 searched without a source, which makes four zeros. Then
    // 2, 1, 2 is the entry of point 5 with its sources 1 and 2, and -2 is the end.
    EXPECT_EQ(support::read_stream("NBRPTS401S.DAT"), (V{0, 0, 0, 0, 2, 1, 2, -2}));
}

// The U.K. label must differ from the input label, which base_answers sets to 1: label 2 runs,
// label 1 is refused.
TEST(NbrptsRun, UniversalKrigingLabel) {
    {
        support::ProjectFolder folder(point_project());
        nbrpts::Answers a = base_answers();
        a.UKRIGE = 1;
        a.NUMUKLAB = 1;
        a.UKLABNUM = 2;
        write_answers(a);
        const auto r = run_nbrpts({}, fake_options(three_points()));
        EXPECT_EQ(r.rc, 0);
        // One 4-byte value more than the 20 bytes of a point without a U.K. label.
        EXPECT_EQ(fs::file_size("NBRPTS401.TMP"), 3u * 24u);
    }
    {
        support::ProjectFolder folder(point_project());
        nbrpts::Answers a = base_answers();
        a.UKRIGE = 1;
        a.NUMUKLAB = 1;
        a.UKLABNUM = 1;
        write_answers(a);
        const auto r = run_nbrpts({"FL=DONE.FLG"}, fake_options(three_points()));
        EXPECT_NE(r.rc, 0);
        EXPECT_EQ(r.errors, (std::vector<std::string>{"Current label is same as U.K. label"}));
        // The clash is found before the point file is made but after the report is opened, as the
        // report gives the reason.
        EXPECT_FALSE(fs::exists("NBRPTS401.TMP"));
        EXPECT_FALSE(fs::exists("DONE.FLG"));
        const auto rep = support::read_lines("NBRPTS.PRN");
        ASSERT_GE(rep.size(), 4u);
        EXPECT_EQ(rep[rep.size() - 4], " Current label same as universal kriging label 1");
    }
}

TEST(NbrptsRun, NoDataAndTooManyPoints) {
    {
        support::ProjectFolder folder(point_project());
        write_answers(base_answers());
        const auto r = run_nbrpts({"FL=DONE.FLG"}, fake_options({}));
        EXPECT_NE(r.rc, 0);
        EXPECT_EQ(support::read_lines("NBRPTS.PRN").back(), " *** NO DATA FOUND.  CHECK YOUR INPUT PARAMETERS ***");
        EXPECT_FALSE(fs::exists("DONE.FLG"));
    }
    {
        support::ProjectFolder folder(point_project());
        write_answers(base_answers());
        nbrpts::Options o = fake_options(three_points());
        o.max_points = 2;
        const auto r = run_nbrpts({}, o);
        EXPECT_NE(r.rc, 0);
        EXPECT_EQ(r.errors, (std::vector<std::string>{"ERROR: Maximum samples exceeded"}));
        const auto rep = support::read_lines("NBRPTS.PRN");
        // The count in the report is what was loaded, 3, and not the limit of 2, and it is written
        // even though the run fails.
        EXPECT_NE(std::find(rep.begin(), rep.end(), " YOUR SEARCH PARAMETERS SELECT          3 SAMPLES."), rep.end());
    }
}

// The sector search takes at most 5 points per sector (six sectors stay
// within the 32 sources of an estimate); the report shows the number asked
// for and says when fewer are used.
TEST(NbrptsRun, PointsPerSectorCap) {
    const std::string warning = " WARNING: The sector search holds at most 5 points per sector; 5 are used.";
    struct Case {
        std::int32_t IOPT, ISECTPT;
        const char* search_line;  // "" for none
        bool warned;
        std::int32_t used;
    };
    // 5 is the last value without a warning and 6 the first with one: six sectors of 5 make 30, of
    // 6 would make 36, past the 32 sources. IOPT 3 gets the cap and the warning but no search type
    // line; IOPT 1 is not capped and keeps its 12.
    const Case cases[] = {
        {2, 5, " Search type:  Sector search, maximum of   5 points per sector.", false, 5},
        {2, 6, " Search type:  Sector search, maximum of   6 points per sector.", true, 5},
        {2, 32, " Search type:  Sector search, maximum of  32 points per sector.", true, 5},
        {3, 8, "", true, 5},
        {1, 12, " Search type:  Nearest  12 points.", false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.IOPT) + " / " + std::to_string(c.ISECTPT));
        support::ProjectFolder folder(point_project());
        nbrpts::Answers a = base_answers();
        a.IOPT = c.IOPT;
        a.ISECTPT = c.ISECTPT;
        write_answers(a);
        std::int32_t used = 0;
        nbrpts::Options o;
        // The work is built here because fake_options does not set isectpt. Capturing by reference
        // is enough, as used outlives the run.
        o.work = [&] {
            auto f = std::make_unique<Fake>();
            f->points = three_points();
            f->isectpt = &used;
            return f;
        };
        EXPECT_EQ(run_nbrpts({}, o).rc, 0);
        EXPECT_EQ(used, c.used);
        const auto rep = support::read_lines("NBRPTS.PRN");
        const auto at = std::find_if(rep.begin(), rep.end(),
                                     [](const std::string& l) { return l.rfind(" Search type:", 0) == 0; });
        if (*c.search_line) {
            ASSERT_NE(at, rep.end());
            EXPECT_EQ(*at, c.search_line);
        } else {
            EXPECT_EQ(at, rep.end());
        }
        const auto w = std::find(rep.begin(), rep.end(), warning);
        EXPECT_EQ(w != rep.end(), c.warned);
        // In the place of NBRGD's: right after the search type, or where it
        // would stand.
        if (c.warned && at != rep.end()) {
            EXPECT_EQ(w - rep.begin(), at - rep.begin() + 1);
        }
    }
}

// The search frame and the grid extents handed to the loader.
TEST(NbrptsRun, WindowAndExtents) {
    support::ProjectFolder folder(point_project(10, 8, 5));
    nbrpts::Answers a = base_answers();
    a.IC1 = 2;
    a.IC2 = 500;  // the project has 10 columns
    a.IR1 = 1;
    a.IR2 = 4;
    a.IL1 = 1;
    a.IL2 = 5;
    a.RANGE = 30;
    write_answers(a);
    nbrpts::PointSetup setup;
    run_nbrpts({}, fake_options(three_points(), nullptr, &setup));
    // Column 2 starts at (2 - 1) x 20 = 20, and IC2 = 500 is cut to column 10, which ends at 10 x
    // 20 = 200. Rows 1 to 4 give 0 to 80, and levels 1 to 5 of height 10 give 0 to 50.
    EXPECT_EQ(setup.model.lo, (std::array<float, 3>{20, 0, 0}));
    EXPECT_EQ(setup.model.hi, (std::array<float, 3>{200, 80, 50}));
    // Widened by RANGE and a tenth of the largest block size (20).
    EXPECT_EQ(setup.extents.lo[0], -12.0f);
    // The tenth is 2 on the level axis as well, though levels are 10 high: 20 - 30 - 2 = -12, 80 +
    // 30 + 2 = 112 and 50 + 30 + 2 = 82.
    EXPECT_EQ(setup.extents.hi[1], 112.0f);
    EXPECT_EQ(setup.extents.hi[2], 82.0f);
}

// The report of two runs against golden files (fixed clock).
TEST(NbrptsRun, GoldenReports) {
    {
        store::Project p = point_project(120, 80, 30);
        support::ProjectFolder folder(p);
        store::defs::SetClassRec sel;
        sel.title = "Selected holes";
        for (int k = 0; k < 3; ++k) sel.flag[static_cast<std::size_t>(k)] = 1;
        support::write_defs(store::defs::kSetClassFile, std::vector<store::defs::SetClassRec>{sel});
        store::defs::DhClassRec def;
        def.n_classes = 3;
        def.name[0] = "Diamond holes";
        def.name[1] = "Reverse circulation";
        def.name[2] = "Percussion";
        support::write_defs(store::defs::kDhClassFile, std::vector<store::defs::DhClassRec>{def});
        nbrpts::Answers a = base_answers();
        // The name between the two & signs is a second file for the report; ANISO.PRN is compared
        // with NBRPTS.PRN below.
        a.ANSNAME = fortio::pad("Anisotropic validation &ANISO.PRN&", 64);
        a.ISO = 1;
        a.AX = {120, 60, 30};
        a.AROT = {45, 10, -5};
        a.TILTTYPE = 2;
        a.IOPT = 2;
        a.ISECTPT = 4;
        a.RANMIN = 0.5f;
        a.MODUSECLASS = 1;
        a.MODDHCLASS[0] = 1;
        a.MODDHCLASS[2] = 1;
        a.INUSECLASS = 1;
        a.INDHCLASS[1] = 1;
        a.MCODE = 23;
        for (int k = 0; k < 23; ++k) a.JCODE[static_cast<std::size_t>(k)] = 100 + k;
        a.NCODE = 2;
        a.ICODE[0] = 7;
        a.ICODE[1] = 9;
        a.UKRIGE = 1;
        a.NUMUKLAB = 1;
        a.UKLABNUM = 2;
        a.UKSEARCH = 1;
        a.UKMODLAB = 3;
        a.UKSLIM = 2.5f;
        a.IC1 = 10;
        a.IC2 = 60;
        a.IR1 = 5;
        a.IR2 = 40;
        a.IL1 = 2;
        a.IL2 = 20;
        write_answers(a);
        const auto r = run_nbrpts({}, fake_options(three_points()));
        // None of the points is of a target class and code.
        EXPECT_EQ(r.rc, nbrpts::kNoNeighbours);
        // The text must match to the character, so a change in the wording or spacing of the
        // report needs a new golden file.
        EXPECT_EQ(fortio::read_all_text("NBRPTS.PRN"), golden("anisotropic_NBRPTS.PRN"));
        EXPECT_EQ(fortio::read_all_text("ANISO.PRN"), fortio::read_all_text("NBRPTS.PRN"));
    }
    {
        support::ProjectFolder folder(point_project(120, 80, 30));
        nbrpts::Answers a = base_answers();
        a.ITSORT = 1;
        a.ANSNAME = fortio::pad("Isotropic validation", 64);
        a.HICUTRANGE = 1;
        a.HICUT = 12.5f;
        a.HIRANGE = {40, 0, 20};
        a.ABOVE = 5;
        // Neither a MAXPTHOLE of 0 nor the columns 0 to 500 of a project with 120 stop the run,
        // which ends with 0; the golden file holds how the report shows them.
        a.MAXPTHOLE = 0;
        a.IC1 = 0;
        a.IC2 = 500;
        a.IR1 = 1;
        a.IR2 = 80;
        a.IL1 = 1;
        a.IL2 = 30;
        write_answers(a);
        const auto r = run_nbrpts({}, fake_options(three_points()));
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(fortio::read_all_text("NBRPTS.PRN"), golden("isotropic_NBRPTS.PRN"));
        store::PROJLOAD();
        EXPECT_EQ(store::project().INTYPE[0][5], 0);  // samples
    }
}
