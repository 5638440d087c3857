// Runs of the block presort inside the test process: block windows and
// filters, search kinds, answer normalisation, external values, count
// models, per-block rotation, seam projects, and every error of a run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "nbrbl_fixture.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "programs/nbrbl/nbrbl_driver.hpp"
#include "store/definitions.hpp"
#include "store/defs_layout.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/defs_builder.hpp"
#include "support/dh_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/seam_project.hpp"
#include "support/status_dialog.hpp"

namespace fs = std::filesystem;

namespace {

using nbrbl_test::base_answers;
using nbrbl_test::block_project;
using nbrbl_test::parse_stream;
using nbrbl_test::read_stream;
using nbrbl_test::run_nbrbl;
using nbrbl_test::stored_stream;
using nbrbl_test::write_answers;
using V = std::vector<std::int32_t>;
using Blocks = std::vector<V>;

constexpr float M = -999.99f;
const V X{-1};  // a block not searched

// A project folder with a composite database, built in this order: the
// project record (with the database's counts), the folder, the files.
struct Folder {
    store::Project p;
    support::DhDatabase db{{"AU", "CU", "ROCK"}};
    std::unique_ptr<support::ProjectFolder> folder;

    explicit Folder(store::Project proj = block_project()) : p(std::move(proj)) {}
    void make() {
        db.apply_composites(p);
        folder = std::make_unique<support::ProjectFolder>(p);
        db.write_composites();
    }
    int blocks() const { return p.NCOL * p.NROW; }
};

// One composite at the centre of block (3, 2, 2); rock code 1 everywhere.
struct Basic : Folder {
    Basic() {
        db.hole("DH1", 50, 30, 20).interval(0, 10, 1, {2.5f, 0.5f, 1});
        make();
        support::write_constant("R200", 5, 4, 3, 1.0f);
    }
};

std::vector<std::string> report() { return support::read_lines("NBRBL.PRN"); }

bool has_line(const std::vector<std::string>& lines, const std::string& want) {
    for (const auto& l : lines)
        if (l == want) return true;
    return false;
}

// The row of a level (1-based) as its block entries.
Blocks row_of(const nbrbl_test::Level& l, int row, int ncol) {
    return Blocks(l.blocks.begin() + (row - 1) * ncol, l.blocks.begin() + row * ncol);
}

TEST(Run, OneBlockInTheMiddleOfItsLevel) {
    Basic prj;
    write_answers(base_answers());
    const auto r = run_nbrbl({"FL=DONE.FLG"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(stored_stream("NBRBL401S.DAT"), (V{2, -1007, -1, 1, 1, -1012, -1, -2}));
    EXPECT_EQ(fs::file_size("NBRBL401S.DAT"), 4104u);
    EXPECT_EQ(fortio::read_all_text("DONE.FLG"), " NBRBL.PRN\r\n");
    EXPECT_EQ(fs::file_size("NBRBL401.TMP"), 16u);
    EXPECT_EQ(fs::file_size("NBRBL401_DH.TMP"), 24u);
    EXPECT_FALSE(fs::exists("NBRBLUK.FLG"));
    store::Project saved;
    store::read_project_file("PROJINFO.DAT", saved);
    EXPECT_EQ(saved.INTYPE[0][5], 1);
    EXPECT_EQ(report().back(), " Date and time completed :  8-JUL-2012   3:07 PM");
}

TEST(Run, OutputNames) {
    const auto n = nbrbl::output_names(4, 7);
    EXPECT_EQ(n.stream, "NBRBL407S.DAT");
    EXPECT_EQ(n.points, "NBRBL407.TMP");
    EXPECT_EQ(n.holes, "NBRBL407_DH.TMP");
    EXPECT_EQ(nbrbl::output_names(1, 12).stream, "NBRBL112S.DAT");
}

TEST(Run, SamplesSetTheLabelTypeToZero) {
    Folder f;
    f.db.hole("DH1", 50, 30, 20).interval(0, 10, 1, {2.5f, 0.5f, 1});
    f.db.apply_samples(f.p);
    f.make();
    f.db.write_samples();
    support::write_constant("R200", 5, 4, 3, 1.0f);
    auto a = base_answers();
    a.ITSORT = 1;
    a.INPUTLABEL = 2;
    write_answers(a);
    EXPECT_EQ(run_nbrbl().rc, 0);
    EXPECT_EQ(stored_stream("NBRBL102S.DAT"), (V{2, -1007, -1, 1, 1, -1012, -1, -2}));
    store::Project saved;
    store::read_project_file("PROJINFO.DAT", saved);
    EXPECT_EQ(saved.INTYPE[1][5], 0);
    EXPECT_TRUE(has_line(report(), " Presort is for SAMPLES"));

    // ITSORT 2 names no data type of its own: composites are read, and the
    // report says nothing about the data type.
    a.ITSORT = 2;
    write_answers(a);
    EXPECT_EQ(run_nbrbl().rc, 0);
    for (const auto& l : report()) EXPECT_EQ(l.find("Presort is for"), std::string::npos) << l;
    EXPECT_EQ(stored_stream("NBRBL202S.DAT"), (V{2, -1007, -1, 1, 1, -1012, -1, -2}));
}

TEST(Run, RockCodesAndTheBlockWindow) {
    Basic prj;
    // Column 1 air, then 2.4, 2.6, 3 and a mined -3.
    const float rock[5] = {0, 2.4f, 2.6f, 3, -3};
    support::write_model("R200", 5, 4, 3, [&](int c, int, int) { return rock[c - 1]; });
    auto a = base_answers();
    a.IC1 = 1;
    a.IC2 = 9;  // lowered to NCOL
    a.IL1 = 1;
    a.IL2 = 7;  // lowered to NLEV
    a.NCODE = 1;
    a.ICODE[0] = 3;
    write_answers(a);
    ASSERT_EQ(run_nbrbl().rc, 0);
    auto s = parse_stream(read_stream("NBRBL401S.DAT"), 20);
    ASSERT_TRUE(s.ended);
    ASSERT_EQ(s.levels.size(), 3u);
    for (int L = 1; L <= 3; ++L) {
        const auto& l = s.levels[static_cast<std::size_t>(L - 1)];
        EXPECT_EQ(l.level, L);
        EXPECT_EQ(row_of(l, 1, 5), Blocks(5, X));
        EXPECT_EQ(row_of(l, 2, 5), (Blocks{X, X, {1, 1}, {1, 1}, X})) << "level " << L;
        EXPECT_EQ(row_of(l, 4, 5), Blocks(5, X));
    }

    // All codes: only air is skipped; the mined block is searched.
    a.NCODE = 0;
    write_answers(a);
    ASSERT_EQ(run_nbrbl().rc, 0);
    s = parse_stream(read_stream("NBRBL401S.DAT"), 20);
    EXPECT_EQ(row_of(s.levels[1], 2, 5), (Blocks{X, {1, 1}, {1, 1}, {1, 1}, {1, 1}}));

    // A negative NCODE fails every block; so does an empty column window.
    a.NCODE = -1;
    write_answers(a);
    ASSERT_EQ(run_nbrbl().rc, 0);
    s = parse_stream(read_stream("NBRBL401S.DAT"), 20);
    for (const auto& l : s.levels) EXPECT_EQ(l.blocks, Blocks(20, X));
    a.NCODE = 0;
    a.IC1 = 4;
    a.IC2 = 2;
    write_answers(a);
    ASSERT_EQ(run_nbrbl().rc, 0);
    EXPECT_EQ(stored_stream("NBRBL401S.DAT"), (V{1, -1020, -1, 2, -1020, -1, 3, -1020, -1, -2}));
}

TEST(Run, DrillHoleClassesSelectTheHoles) {
    Folder f;
    f.db.hole("C1", 50, 30, 20).in_class(1).interval(0, 10, 1, {1, 1, 1});
    f.db.hole("C2", 50, 30, 20).in_class(2).interval(0, 10, 1, {2, 1, 1});
    f.db.hole("C9", 50, 30, 20).in_class(9).interval(0, 10, 1, {3, 1, 1});
    f.make();
    support::write_constant("R200", 5, 4, 3, 1.0f);
    store::defs::SetClassRec sel;
    sel.title = fortio::pad("First class only", 64);
    sel.flag[0] = 1;
    support::write_defs(store::defs::kSetClassFile, std::vector{sel});
    store::defs::DhClassRec cls;
    cls.n_classes = 2;
    cls.name[0] = fortio::pad("North", 50);
    cls.name[1] = fortio::pad("South", 50);
    support::write_defs(store::defs::kDhClassFile, std::vector{cls});
    write_answers(base_answers());
    const auto r = run_nbrbl();
    EXPECT_EQ(r.rc, 0);
    // Only class 1 takes part; class 9 lies beyond the defined classes.
    EXPECT_EQ(stored_stream("NBRBL401S.DAT"), (V{2, -1007, -1, 1, 1, -1012, -1, -2}));
    const auto lines = report();
    EXPECT_TRUE(has_line(lines, " NOTE: DH CLASS LIMITED BY "));
    EXPECT_TRUE(has_line(lines, " DH CLASS ERROR"));
    // The class count of the report head stops at hole C9 with its two
    // boxes; the load then meets C9 again.
    EXPECT_EQ(r.errors, (std::vector<std::string>{"ERROR: DH Class exceeds number of classes", "DH CLASS ERROR",
                                                  "ERROR: DH Class exceeds number of classes"}));
}

TEST(Run, SectorSearchIsCappedAtFivePerSector) {
    Basic prj;
    auto a = base_answers();
    a.IOPT = 2;
    a.ISECTPT = 8;
    write_answers(a);
    ASSERT_EQ(run_nbrbl().rc, 0);
    const auto lines = report();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "  **************************************");
    EXPECT_EQ(lines[1], "  WARNING: ISECTPT on input capped at 5!");
    EXPECT_EQ(lines[2], "  Check your batch file parameters!");
    EXPECT_EQ(lines[3], "  **************************************");
    EXPECT_TRUE(has_line(lines, " Search type:  Sector search, maximum of   5 points per sector."));
    EXPECT_EQ(stored_stream("NBRBL401S.DAT"), (V{2, -1007, -1, 1, 1, -1012, -1, -2}));

    // Any IOPT but 1 is a sector search and is capped as well.
    a.IOPT = 0;
    write_answers(a);
    ASSERT_EQ(run_nbrbl().rc, 0);
    EXPECT_EQ(report()[1], "  WARNING: ISECTPT on input capped at 5!");
}

TEST(Run, InsideBlockSearchAndNormalisedAnswers) {
    Basic prj;
    auto a = base_answers();
    a.IC1 = 2;
    a.IC2 = 4;
    a.SQUARECHECK = 3;
    a.ISO = 1;
    a.AX = {100, 50, 10};
    a.AROT = {45, 10, 0};
    a.RANGE = 500;
    write_answers(a);
    ASSERT_EQ(run_nbrbl().rc, 0);
    auto lines = report();
    EXPECT_TRUE(has_line(lines, "    Note: Optional Inside current 3-D block Search was Used"));
    EXPECT_TRUE(has_line(lines, " Range specified  :      14.14"));
    EXPECT_TRUE(has_line(lines, " Search specified is ISOTROPIC"));
    // Only the block that holds the point finds it.
    auto s = parse_stream(read_stream("NBRBL401S.DAT"), 20);
    EXPECT_EQ(row_of(s.levels[0], 2, 5), (Blocks{X, {0}, {1, 1}, {0}, X}));
    // Lengths that an anisotropic search could not use do not matter here.
    a.AX = {0, 0, 0};
    write_answers(a);
    ASSERT_EQ(run_nbrbl().rc, 0);
    s = parse_stream(read_stream("NBRBL401S.DAT"), 20);
    EXPECT_EQ(row_of(s.levels[0], 2, 5), (Blocks{X, {0}, {1, 1}, {0}, X}));

    // Out-of-range variants fall back: SQUARECHECK 7 is the sphere, ABOVE 5
    // is 0; a huge range fills its field with asterisks.
    a = base_answers();
    a.SQUARECHECK = 7;
    a.HICUTRANGE = 1;
    a.ABOVE = 5;
    a.HICUT = 3;
    a.HIRANGE = {10, 10, 10};
    a.RANGE = 1.0e7f;
    write_answers(a);
    ASSERT_EQ(run_nbrbl().rc, 0);
    lines = report();
    EXPECT_TRUE(has_line(lines, " Range specified  : **********"));
    bool above = false, note = false;
    for (const auto& l : lines) {
        above = above || l.find("for input grades >=      3.000 Ranges") != std::string::npos;
        note = note || l.find("Optional") != std::string::npos;
    }
    EXPECT_TRUE(above);
    EXPECT_FALSE(note);
}

TEST(Run, HighGradeRangeOfZeroIsReported) {
    Basic prj;
    auto a = base_answers();
    a.HICUTRANGE = 1;
    a.HICUT = 1;
    a.HIRANGE = {20, 0, 5};
    write_answers(a);
    EXPECT_EQ(run_nbrbl().rc, 0);
    const auto lines = report();
    EXPECT_TRUE(has_line(lines, "  ERROR: HIGH GRADE RANGE VALUE(S) = ZERO"));
    EXPECT_TRUE(has_line(lines, "   Primary:      20.00"));
    EXPECT_TRUE(has_line(lines, " Secondary:       0.00"));
}

TEST(Run, ExternalValueLabelSameAsTheGradeLabel) {
    Basic prj;
    auto a = base_answers();
    a.UKRIGE = 1;
    a.UKLABNUM = 1;
    write_answers(a);
    const auto r = run_nbrbl({"FL=DONE.FLG"});
    EXPECT_EQ(r.rc, 1);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "ERROR: Current label same as U.K. label");
    const auto lines = report();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 4], " Current label same as universal kriging label 1");
    EXPECT_EQ(lines[lines.size() - 3], " Cannot continue.  Please reset current label.");
    EXPECT_EQ(lines[lines.size() - 2], " Cannot use same label for grade and U.K.");
    EXPECT_EQ(lines[lines.size() - 1], "");
    EXPECT_FALSE(fs::exists("DONE.FLG"));
    EXPECT_FALSE(fs::exists("NBRBL401.TMP"));
    EXPECT_FALSE(fs::exists("NBRBLUK.FLG"));
}

TEST(Run, ExternalValueCarriedWithThePoints) {
    Basic prj;
    // Block external values: 0.7 at column 3, none at column 4, 9 elsewhere.
    support::write_model("G101", 5, 4, 3, [](int c, int, int) { return c == 3 ? 0.7f : c == 4 ? M : 9.0f; });
    auto a = base_answers();
    a.IC1 = 2;
    a.IC2 = 4;
    a.UKRIGE = 1;
    a.UKLABNUM = 2;  // CU = 0.5
    a.UKMODTYPE = 1;
    a.UKMODLAB = 1;
    a.UKSLIM = 0.25f;
    a.UKSEARCH = 1;
    write_answers(a);
    ASSERT_EQ(run_nbrbl().rc, 0);
    EXPECT_EQ(fortio::read_all_text("NBRBLUK.FLG"), "  UK FLAG for ESTB\r\n");
    EXPECT_EQ(fs::file_size("NBRBL401.TMP"), 20u);
    auto s = parse_stream(read_stream("NBRBL401S.DAT"), 20);
    // Column 2 is too far in value, column 4 has none and is not searched.
    EXPECT_EQ(row_of(s.levels[0], 2, 5), (Blocks{X, {0}, {1, 1}, X, X}));
    const auto lines = report();
    EXPECT_TRUE(has_line(lines, " Samples selected were limited to those with CU    "));
    EXPECT_TRUE(has_line(lines, " UK 3-D grade model was AU     Kriged"));

    // A run without the external value removes the flag file.
    write_answers(base_answers());
    ASSERT_EQ(run_nbrbl().rc, 0);
    EXPECT_FALSE(fs::exists("NBRBLUK.FLG"));
    EXPECT_EQ(fs::file_size("NBRBL401.TMP"), 16u);
}

TEST(Run, ExternalValueReplacesTheXCoordinate) {
    Basic prj;
    // CU = 0.5 at the composite; with AX(2) = 0.5 its X becomes 1.
    support::write_model("G101", 5, 4, 3, [](int c, int, int) { return c == 3 ? 0.5f : c == 4 ? 3.0f : 100.0f; });
    auto a = base_answers();
    a.IC1 = 2;
    a.IC2 = 4;
    a.UKRIGE = 2;
    a.UKLABNUM = 2;
    a.UKMODTYPE = 1;
    a.UKMODLAB = 1;
    a.UKSEARCH = 1;  // forced to 0 for a coordinate replacement
    a.ISO = 1;
    a.AX = {10, 5, 10};
    a.RANGE = 3;
    write_answers(a);
    ASSERT_EQ(run_nbrbl().rc, 0);
    EXPECT_FALSE(fs::exists("NBRBLUK.FLG"));
    EXPECT_EQ(fs::file_size("NBRBL401.TMP"), 16u);
    const auto pf = fortio::read_all_bytes("NBRBL401.TMP");
    float x;
    std::memcpy(&x, pf.data(), 4);
    EXPECT_EQ(x, 50.0f);  // the file keeps the grid X
    // Column 3: X = 0.5 / 0.5 = 1, the point's; column 4: X = 6, 5 away;
    // column 2: 200 away.
    auto s = parse_stream(read_stream("NBRBL401S.DAT"), 20);
    EXPECT_EQ(row_of(s.levels[0], 2, 5), (Blocks{X, {0}, {1, 1}, {0}, X}));
    a.RANGE = 6;
    write_answers(a);
    ASSERT_EQ(run_nbrbl().rc, 0);
    s = parse_stream(read_stream("NBRBL401S.DAT"), 20);
    EXPECT_EQ(row_of(s.levels[0], 2, 5), (Blocks{X, {0}, {1, 1}, {1, 1}, X}));
    EXPECT_TRUE(has_line(report(), " USING X Axis Replacement"));
}

TEST(Run, CountModels) {
    Basic prj;
    auto a = base_answers();
    a.IC1 = 1;
    a.IC2 = 5;
    a.RANGE = 30;
    a.CHECKSTORENUMDH = 1;
    a.MODELNUMDH = 1;
    a.LABELNUMDH = 5;
    a.CHECKSTORENUMSAMP = 1;
    a.MODELNUMSAMP = 1;
    a.LABELNUMSAMP = 6;
    write_answers(a);
    // New models: -999.99 everywhere but the searched blocks.
    ASSERT_EQ(run_nbrbl().rc, 0);
    auto dh = [](int c, int r, int l) { return support::model_value("G105", 5, 4, c, r, l); };
    EXPECT_EQ(dh(3, 2, 2), 1.0f);
    EXPECT_EQ(dh(1, 2, 2), 0.0f);  // searched, nothing within 30
    EXPECT_EQ(dh(3, 1, 2), M);
    EXPECT_EQ(dh(3, 2, 1), M);
    EXPECT_EQ(support::model_value("G106", 5, 4, 2, 2, 2), 1.0f);
    EXPECT_EQ(fs::file_size("G105"), 5u * 4 * 3 * 4);

    // Existing models keep their other values...
    support::write_constant("G105", 5, 4, 3, 7.0f);
    ASSERT_EQ(run_nbrbl().rc, 0);
    EXPECT_EQ(dh(3, 2, 2), 1.0f);
    EXPECT_EQ(dh(3, 1, 2), 7.0f);
    // ...unless they are initialised first.
    support::write_constant("G105", 5, 4, 3, 7.0f);
    a.INITNUMDH = 1;
    write_answers(a);
    ASSERT_EQ(run_nbrbl().rc, 0);
    EXPECT_EQ(dh(3, 1, 2), M);
    EXPECT_TRUE(has_line(report(), "  Unique Drillhole count stored in " + fortio::pad("Kriged Grade", 30)));
}

TEST(Run, CountModelsNeverOverwriteInputsOrAnotherSize) {
    Basic prj;
    auto a = base_answers();
    a.CHECKSTORENUMDH = 1;
    a.MODELNUMDH = 1;
    a.LABELNUMDH = 5;
    struct Case {
        const char* what;
        std::function<void(nbrbl::Answers&)> set;
        std::function<void()> files;
    } cases[] = {
        {"another size", [](nbrbl::Answers&) {}, [] { support::write_bytes("G105", 100); }},
        {"the block rock model",
         [](nbrbl::Answers& b) {
             b.MODELROCKLABEL = 5;
             b.MODELROCKTYPE = 1;
         },
         [] { support::write_constant("G105", 5, 4, 3, 1.0f); }},
        {"the other count model",
         [](nbrbl::Answers& b) {
             b.CHECKSTORENUMSAMP = 1;
             b.MODELNUMSAMP = 1;
             b.LABELNUMSAMP = 5;
         },
         [] {}},
    };
    for (const auto& c : cases) {
        nbrbl::Answers b = a;
        c.set(b);
        write_answers(b);
        fs::remove("G105");
        c.files();
        const auto before = fortio::read_all_bytes("G105");
        const auto r = run_nbrbl({"FL=DONE.FLG"});
        EXPECT_EQ(r.rc, 1) << c.what;
        EXPECT_EQ(r.errors.size(), 1u) << c.what;
        EXPECT_EQ(fortio::read_all_bytes("G105"), before) << c.what;
        // The run ended after the stream was opened: no stream without its
        // end mark is left behind.
        EXPECT_FALSE(fs::exists("NBRBL401S.DAT")) << c.what;
        EXPECT_FALSE(fs::exists("DONE.FLG")) << c.what;
    }
}

TEST(Run, NoDataIsACompletedRunWithoutNeighbours) {
    Folder f;
    f.db.hole("DH1", 50, 30, 20).interval(0, 10, 1, {M, 0.5f, 1});
    f.make();
    support::write_constant("R200", 5, 4, 3, 1.0f);
    write_answers(base_answers());
    const auto r = run_nbrbl({"FL=DONE.FLG", "TF=NONE", "BO=run.log"});
    EXPECT_EQ(r.rc, nbrbl::kNoNeighbours);
    EXPECT_EQ(fortio::read_all_text("DONE.FLG"), " NBRBL.PRN\r\n");
    EXPECT_EQ(stored_stream("NBRBL401S.DAT"), V{-2});
    const auto lines = report();
    EXPECT_TRUE(has_line(lines, "  ERROR: No data was found - check your sort parameters"));
    EXPECT_EQ(lines.back(), " Date and time completed :  8-JUL-2012   3:07 PM");
    EXPECT_TRUE(
        has_line(support::read_lines("run.log"), " WARNING: NBRBL wrote no neighbour lists: no data was loaded"));
}

TEST(Run, MorePointsThanTheRunHolds) {
    Folder f;
    f.db.hole("DH1", 50, 30, 30)
        .interval(0, 10, 1, {1, 1, 1})
        .interval(10, 20, 1, {2, 1, 1})
        .interval(20, 30, 1, {3, 1, 1});
    f.make();
    support::write_constant("R200", 5, 4, 3, 1.0f);
    write_answers(base_answers());
    nbrbl::Options opt;
    opt.max_points = 2;
    const auto r = run_nbrbl({"FL=DONE.FLG"}, opt);
    EXPECT_EQ(r.rc, nbrbl::kNoNeighbours);
    EXPECT_EQ(r.errors, std::vector<std::string>{"ERROR: Maximum sample limit exceeded"});
    EXPECT_TRUE(fs::exists("DONE.FLG"));
    EXPECT_EQ(stored_stream("NBRBL401S.DAT"), V{-2});
    EXPECT_EQ(fs::file_size("NBRBL401.TMP"), 3u * 16);
    const auto lines = report();
    EXPECT_TRUE(has_line(lines, " MAXIMUM NUMBER OF SAMPLES THAT CAN BE PROCESSED AT ONCE "));
    EXPECT_TRUE(has_line(lines, " FOR THIS PROGRAM IS        2"));
    EXPECT_TRUE(has_line(lines, " YOUR SEARCH PARAMETERS SELECT          3 SAMPLES."));
    EXPECT_TRUE(has_line(lines, "        BY USING ROW/COLUMN/LEVEL LIMITS."));
}

TEST(Run, StartErrors) {
    {
        store::Project p = block_project();
        p.ITYPE = 2;
        support::ProjectFolder folder(p);
        write_answers(base_answers());
        const auto r = run_nbrbl({"FL=DONE.FLG"});
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.errors, std::vector<std::string>{"ERROR: Itype must be Grade"});
        EXPECT_FALSE(fs::exists("DONE.FLG"));
    }
    {
        support::ProjectFolder folder(block_project());
        const auto r = run_nbrbl();
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.errors, std::vector<std::string>{"ERROR: Answerfile NBRBL.ANS does not exist"});
    }
    {
        support::ProjectFolder folder(block_project());
        support::write_bytes("NBRBL.ANS", 2328 + 100);
        const auto r = run_nbrbl();
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.errors.size(), 1u);
    }
    {
        // Record 1 names a current record that the file does not hold.
        support::ProjectFolder folder(block_project());
        frame::AnswerRecord rec(nbrbl::answer_table());
        nbrbl::write_answers(base_answers(), rec);
        support::write_answer_set(nbrbl::kAnswerFile, {rec}, 5);
        const auto r = run_nbrbl();
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.errors.size(), 1u);
    }
    {
        support::ProjectFolder folder(block_project());
        auto a = base_answers();
        a.IL1 = 0;
        write_answers(a);
        const auto r = run_nbrbl();
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.errors, std::vector<std::string>{"ERROR: Answer IL1 = 0 in NBRBL.ANS is out of range"});
    }
#if !defined(__SANITIZE_ADDRESS__)
    // (Left out under the sanitizers: their vptr check needs a pipe of two
    // descriptors and reports valid objects as broken when none is left.)
    {
        // The stream cannot be created: no file descriptor is left for it
        // once the report, point and hole files are open.
        Basic prj;
        write_answers(base_answers());
        rlimit old{};
        ::getrlimit(RLIMIT_NOFILE, &old);
        std::vector<int> open_fds;
        for (const auto& e : fs::directory_iterator("/proc/self/fd"))
            open_fds.push_back(std::stoi(e.path().filename()));
        // The listing's own descriptor is closed by now.
        std::erase_if(open_fds, [](int fd) { return ::fcntl(fd, F_GETFD) == -1; });
        // New descriptors take the lowest free numbers; the fourth one of
        // the run (after the report, point and hole files) is the stream's.
        int free_seen = 0, fourth = 0;
        for (int fd = 0; free_seen < 4; ++fd)
            if (std::find(open_fds.begin(), open_fds.end(), fd) == open_fds.end()) {
                ++free_seen;
                fourth = fd;
            }
        rlimit low = old;
        low.rlim_cur = static_cast<rlim_t>(fourth);
        ::setrlimit(RLIMIT_NOFILE, &low);
        const auto r = run_nbrbl({"FL=DONE.FLG"});
        ::setrlimit(RLIMIT_NOFILE, &old);
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.errors, std::vector<std::string>{"ERROR: Could not open sort file - NBRBL program."});
        EXPECT_FALSE(fs::exists("DONE.FLG"));
    }
#endif
}

TEST(Run, InteractiveRunAndItsAbort) {
    Basic prj;
    auto a = base_answers();
    a.IL1 = 1;
    a.IL2 = 3;
    write_answers(a);
    auto r = run_nbrbl({"FL=DONE.FLG"});
    EXPECT_EQ(r.rc, 0);
    bool titled = false;
    for (const auto& l : r.transcript) titled = titled || l == "title 10107 \"Grade Modeling Presort\"";
    EXPECT_TRUE(titled);

    // Cancel in the second row, then yes: the run ends without its flag
    // file, and the unfinished stream is not left behind.
    fs::remove("DONE.FLG");
    r = run_nbrbl({"FL=DONE.FLG"}, {}, [](platform::ScriptedBackend& s) {
        s.press(2, 1);
        s.answer(6);
    });
    EXPECT_EQ(r.rc, 1);
    EXPECT_FALSE(fs::exists("NBRBL401S.DAT"));
    EXPECT_FALSE(fs::exists("DONE.FLG"));
    EXPECT_NE(report().back(), " Date and time completed :  8-JUL-2012   3:07 PM");
}

// SIGTERM (or SIGINT) in an unattended run ends it as an abort does: no
// flag file, a log line, no unfinished stream; the point and hole files
// are closed whole.
TEST(Run, StopSignalEndsAnUnattendedRunAsAnAbort) {
    Basic prj;
    auto a = base_answers();
    a.IL1 = 1;
    a.IL2 = 3;
    write_answers(a);
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        support::BoxRecorder boxes;
        char a0[] = "nbrbl", a1[] = "FL=DONE.FLG", a2[] = "TF=NONE", a3[] = "BO=run.log";
        char* argv[] = {a0, a1, a2, a3};
        frame::ProgramInfo info{"NBRBL"};
        info.hooks = true;
        // The signal comes while the run works; the handler only notes it.
        const int rc = frame::run_program(4, argv, info, [sig](frame::Run& r) {
            std::raise(sig);
            nbrbl::run_presort(r, {});
        });
        fortio::channels().close_all();
        EXPECT_EQ(rc, 1);
        EXPECT_FALSE(fs::exists("DONE.FLG"));
        EXPECT_FALSE(fs::exists("NBRBL401S.DAT"));
        EXPECT_EQ(fs::file_size("NBRBL401.TMP"), 16u);
        EXPECT_EQ(fs::file_size("NBRBL401_DH.TMP"), 24u);
        const auto log = support::read_lines("run.log");
        EXPECT_EQ(log.back(), std::string(" WARNING: Run stopped by signal ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT") +
                                  "; it did not complete");
        fs::remove("run.log");
    }
    // The handlers live only as long as the run.
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// The texts of the status dialog while the level loop runs, as the abort
// question finds them; answering No lets the run go on to its end.
TEST(Run, StatusDialogShowsTheLevel) {
    Basic prj;
    auto a = base_answers();
    a.IL1 = 1;
    a.IL2 = 3;
    write_answers(a);
    support::StatusDialog seen;
    const auto r = run_nbrbl({"FL=DONE.FLG"}, {}, [&](platform::ScriptedBackend& s) {
        s.press(2, 4);  // found by the check before row 1 of level 2
        s.answer([&](platform::Dialog&) {
            seen = support::status_dialog();
            return platform::kNo;
        });
    });
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(seen.phase, "Process Level");
    EXPECT_EQ(seen.text, "Performing Fast Sort");
    EXPECT_EQ(seen.counter, "   2");
    EXPECT_EQ(seen.lo, 1);
    EXPECT_EQ(seen.hi, 3);
    EXPECT_EQ(seen.pos, 2);
    EXPECT_TRUE(fs::exists("DONE.FLG"));
    EXPECT_EQ(parse_stream(read_stream("NBRBL401S.DAT"), 20).levels.size(), 3u);
}

// Record 1 names the current set; the run takes its answers from there.
TEST(Run, CurrentSetNamedByRecordOne) {
    Basic prj;
    frame::AnswerRecord first(nbrbl::answer_table()), current(nbrbl::answer_table());
    nbrbl::write_answers(base_answers(), first);
    auto a = base_answers();
    a.INPUTLABEL = 2;
    nbrbl::write_answers(a, current);
    support::write_answer_set(nbrbl::kAnswerFile, {first, current}, 2);
    ASSERT_EQ(run_nbrbl().rc, 0);
    EXPECT_EQ(stored_stream("NBRBL402S.DAT"), (V{2, -1007, -1, 1, 1, -1012, -1, -2}));
    EXPECT_FALSE(fs::exists("NBRBL401S.DAT"));
}

// A model the run reads that fails its check ends the run before anything
// is searched; the missing model is not created by the attempt.
TEST(Run, ModelsThatFailTheirCheckEndTheRun) {
    Basic prj;
    struct Case {
        const char* model;
        std::function<void(nbrbl::Answers&)> set;
    } cases[] = {
        {"R200", [](nbrbl::Answers&) {}},
        {"G104",
         [](nbrbl::Answers& a) {
             a.MODELROCKLABEL = 4;
             a.MODELROCKTYPE = 1;
         }},
        {"G102",  // the external values
         [](nbrbl::Answers& a) {
             a.UKRIGE = 1;
             a.UKLABNUM = 2;
             a.UKMODTYPE = 1;
             a.UKMODLAB = 2;
         }},
        {"G108",  // a per-block ratio
         [](nbrbl::Answers& a) {
             a.DOONTHEFLY = 1;
             a.RANGEISOMAX = 50;
             a.USE_AR2 = 1;
             a.AR2MOD = 1;
             a.AR2LAB = 8;
         }},
    };
    fs::rename("R200", "R200.KEEP");
    for (const auto& c : cases) {
        if (std::string(c.model) != "R200") fs::copy_file("R200.KEEP", "R200", fs::copy_options::overwrite_existing);
        auto a = base_answers();
        c.set(a);
        write_answers(a);
        const auto r = run_nbrbl({"FL=DONE.FLG"});
        EXPECT_EQ(r.rc, 1) << c.model;
        EXPECT_EQ(r.errors.size(), 1u) << c.model;
        EXPECT_FALSE(fs::exists(c.model)) << c.model;
        EXPECT_FALSE(fs::exists("NBRBL401S.DAT")) << c.model;
        EXPECT_FALSE(fs::exists("DONE.FLG")) << c.model;
        EXPECT_NE(report().back(), " Date and time completed :  8-JUL-2012   3:07 PM") << c.model;
    }
}

// An old output that cannot be removed (here a folder of that name) ends
// the run where its removal is due: the outputs before it exist, those
// after it do not.
TEST(Run, OldOutputsThatCannotBeRemoved) {
    Basic prj;
    write_answers(base_answers());
    const std::vector<std::string> order = {"NBRBL.PRN", "NBRBL401S.DAT", "NBRBLUK.FLG", "NBRBL401.TMP",
                                            "NBRBL401_DH.TMP"};
    for (std::size_t k = 0; k < order.size(); ++k) {
        for (const auto& n : order) fs::remove_all(n);
        if (order[k] != "NBRBL401S.DAT") support::write_bytes("NBRBL401S.DAT", 4104);  // an older stream
        fs::create_directory(order[k]);
        support::write_bytes((fs::path(order[k]) / "KEEP").string(), 4);
        const auto r = run_nbrbl({"FL=DONE.FLG"});
        EXPECT_EQ(r.rc, 1) << order[k];
        EXPECT_EQ(r.errors, std::vector<std::string>{"ERROR: Cannot overwrite File " + order[k]});
        EXPECT_FALSE(fs::exists("DONE.FLG")) << order[k];
        EXPECT_EQ(fs::is_regular_file("NBRBL.PRN"), k > 0) << order[k];
        // The older stream goes once the report is in place.
        EXPECT_EQ(fs::exists("NBRBL401S.DAT"), k <= 1) << order[k];
        EXPECT_EQ(fs::is_regular_file("NBRBL401.TMP"), k == 4) << order[k];
        EXPECT_FALSE(fs::is_regular_file("NBRBL401_DH.TMP")) << order[k];
        EXPECT_FALSE(fs::is_regular_file("NBRBLUK.FLG")) << order[k];
    }
    for (const auto& n : order) fs::remove_all(n);
}

// Z replaced by the external value: the block Z is its value / AX(3), and
// the UKSEARCH answer is switched off, so a block without a value is still
// searched (and finds nothing there).
TEST(Run, ExternalValueReplacesTheZCoordinate) {
    Basic prj;
    support::write_model("G101", 5, 4, 3, [](int c, int, int) { return c == 2 ? M : 0.5f; });
    auto a = base_answers();
    a.IC1 = 2;
    a.IC2 = 4;
    a.UKRIGE = 4;
    a.UKLABNUM = 2;  // CU = 0.5 at the composite
    a.UKMODTYPE = 1;
    a.UKMODLAB = 1;
    a.UKSEARCH = 1;
    a.RANGE = 25;
    write_answers(a);
    ASSERT_EQ(run_nbrbl().rc, 0);
    auto s = parse_stream(read_stream("NBRBL401S.DAT"), 20);
    // Columns 3 and 4 lie at Z 0.5 like the point (0 and 20 away in X); the
    // levels the blocks belong to no longer matter.
    EXPECT_EQ(row_of(s.levels[0], 2, 5), (Blocks{X, {0}, {1, 1}, {1, 1}, X}));
    const auto lines = report();
    EXPECT_TRUE(has_line(lines, " USING Z Axis Replacement"));
    for (const auto& l : lines) EXPECT_EQ(l.find("Samples selected"), std::string::npos) << l;
}

TEST(BlockRotation, ChangedBlocksRebuildUnchangedReuseTheDefault) {
    nbrbl::BlockRotation br;
    br.AROT = {20, 10, 0};
    br.AX = {1, 0.5f, 0.25f};
    br.use = {1, 1, 0, 1, 1};
    br.project_rotation = 30;
    br.DEFAULTROT = {9, 9, 9, 9, 9, 9, 9, 9, 9};  // marks the default
    geom::Mat3 rot;
    // Missing values and values equal to the answers: the default.
    EXPECT_FALSE(nbrbl::block_rotation(br, {M, M, M, M, M}, rot));
    EXPECT_EQ(rot, br.DEFAULTROT);
    EXPECT_FALSE(nbrbl::block_rotation(br, {50, 10, 77, 0.5f, 0.25f}, rot));  // 50 - 30 = 20; ROT3 unused
    EXPECT_EQ(rot, br.DEFAULTROT);
    // Azimuth 10 world is 340 in the grid frame.
    std::array<float, 3> ratios{};
    EXPECT_TRUE(nbrbl::block_rotation(br, {10, M, M, 2.0f, M}, rot, &ratios));
    geom::Mat3 want, back;
    geom::ROTMAT(340, 10, 0, 1, 2.0f, 0.25f, want, back);
    EXPECT_EQ(rot, want);
    EXPECT_EQ(ratios, (std::array<float, 3>{1, 2.0f, 0.25f}));
    br.TILTTYPE = 2;
    EXPECT_TRUE(nbrbl::block_rotation(br, {M, 15, M, M, M}, rot));
    float a1 = 20;
    geom::ROTMAT2(a1, 15, 0, 1, 0.5f, 0.25f, want, back);
    EXPECT_EQ(rot, want);
}

TEST(BlockRotation, EachModelReplacesItsOwnAngleOrRatio) {
    nbrbl::BlockRotation br;
    br.AROT = {20, 10, 5};
    br.AX = {1, 0.5f, 0.25f};
    br.use = {1, 1, 1, 1, 1};
    br.DEFAULTROT = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    const struct {
        std::array<float, 5> values;
        bool changed;
        std::array<float, 3> arot, ax;
    } cases[] = {
        {{40, M, M, M, M}, true, {40, 10, 5}, {1, 0.5f, 0.25f}},
        {{M, 30, M, M, M}, true, {20, 30, 5}, {1, 0.5f, 0.25f}},
        {{M, M, 60, M, M}, true, {20, 10, 60}, {1, 0.5f, 0.25f}},
        {{M, M, M, 0.8f, M}, true, {20, 10, 5}, {1, 0.8f, 0.25f}},
        {{M, M, M, M, 0.6f}, true, {20, 10, 5}, {1, 0.5f, 0.6f}},
        // ratios of 0 or less are no value
        {{M, M, M, 0.0f, -1.0f}, false, {20, 10, 5}, {1, 0.5f, 0.25f}},
        {{M, M, 60, 0.0f, M}, true, {20, 10, 60}, {1, 0.5f, 0.25f}},
    };
    for (const auto& c : cases) {
        geom::Mat3 rot, want, back;
        std::array<float, 3> ratios{};
        EXPECT_EQ(nbrbl::block_rotation(br, c.values, rot, &ratios), c.changed);
        EXPECT_EQ(ratios, c.ax);
        if (c.changed) {
            geom::ROTMAT(c.arot[0], c.arot[1], c.arot[2], 1, c.ax[1], c.ax[2], want, back);
            EXPECT_EQ(rot, want);
        } else {
            EXPECT_EQ(rot, br.DEFAULTROT);
        }
    }
}

TEST(Run, PerBlockRotation) {
    Folder f;
    // A 40 north of block (3, 2), B 40 east of it.
    f.db.hole("A", 50, 70, 20).interval(0, 10, 1, {1, 1, 1});
    f.db.hole("B", 90, 30, 20).interval(0, 10, 1, {2, 1, 1});
    f.make();
    support::write_constant("R200", 5, 4, 3, 1.0f);
    // The azimuth model turns level 3 east; level 2 keeps the answer.
    support::write_model("G107", 5, 4, 3, [](int, int, int l) { return l == 3 ? 90.0f : M; });
    auto a = base_answers();
    a.IL1 = 2;
    a.IL2 = 3;
    a.ISO = 1;
    a.AX = {100, 10, 100};  // long along the azimuth
    a.DOONTHEFLY = 1;
    a.USE_ROT1 = 1;
    a.ROT1MOD = 1;
    a.ROT1LAB = 7;
    a.RANGEISOMAX = 50;
    write_answers(a);
    ASSERT_EQ(run_nbrbl().rc, 0);
    auto s = parse_stream(read_stream("NBRBL401S.DAT"), 20);
    ASSERT_EQ(s.levels.size(), 2u);
    EXPECT_EQ(s.levels[0].blocks[7], (V{1, 1}));  // north: A
    EXPECT_EQ(s.levels[1].blocks[7], (V{1, 2}));  // east: B
    const auto lines = report();
    EXPECT_TRUE(has_line(lines, " On-the-Fly Adjustment was Used for One or More Parameters:"));
    EXPECT_TRUE(has_line(lines, "  Isotropic Presearch Maximum Range:      50.00"));

    // A presearch range below the search range is widened (and reported):
    // B at 41 is still found.
    a.RANGEISOMAX = 5;
    write_answers(a);
    ASSERT_EQ(run_nbrbl().rc, 0);
    s = parse_stream(read_stream("NBRBL401S.DAT"), 20);
    EXPECT_EQ(s.levels[1].blocks[7], (V{1, 2}));
    EXPECT_TRUE(has_line(report(),
                         "  WARNING: Isotropic presearch range is below the search range; the search range is used"));
}

// Two seams, codes 11 (top: the topography at 30) and 12 (top: grid A0012
// at 15; bottom of the last seam: 0). At (1, 1) the seam grid has no value;
// at (2, 1) it lies above the topography.
struct Seams : Folder {
    Seams() : Folder([] {
                  store::Project p = block_project(5, 4, 2);
                  p.seam_mode = 1;
                  return p;
              }()) {
        db.hole("P1", 50, 30, 30).interval(0, 5, 11, {1, 1, 11}).interval(5, 10, 12, {2, 1, 12});
        db.hole("P2", 70, 30, 30).interval(0, 5, 11.5f, {3, 1, 11});
        db.apply_composites(p);
        auto prj = std::make_unique<support::SeamProject>(p, std::vector<support::SeamSpec>{
                                                                 {11, 1, "UPPER"}, {12, 0, "LOWER"}});
        const support::SeamProject& seams = *prj;
        folder = std::move(prj);
        db.write_composites();
        seams.topography([](int, int) { return 30.0f; });
        seams.seam_top(12, [](int c, int r) { return r == 1 && c == 1 ? M : r == 1 && c == 2 ? 40.0f : 15.0f; });
    }
};

// Every block of both seams, within 30.
nbrbl::Answers seam_answers() {
    auto a = base_answers();
    a.IC1 = 1;
    a.IC2 = 5;
    a.IR1 = 1;
    a.IR2 = 4;
    a.IL1 = 1;
    a.IL2 = 2;
    a.RANGE = 30;
    return a;
}

TEST(Run, SeamProject) {
    Seams prj;
    auto a = seam_answers();
    a.AROT = {0, 30, 20};  // dip and third angle forced to 0
    a.NCODE = 1;           // code filters are off in a seam project
    a.ICODE[0] = 99;
    a.MCODE = 1;
    a.JCODE[0] = 99;
    write_answers(a);
    const auto r = run_nbrbl();
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors.front());
    auto s = parse_stream(read_stream("NBRBL401S.DAT"), 20);
    ASSERT_EQ(s.levels.size(), 2u);
    const auto& upper = s.levels[0];
    const auto& lower = s.levels[1];
    EXPECT_EQ(upper.blocks[0], X);  // no seam grid value
    EXPECT_EQ(upper.blocks[1], X);  // seam grid above the topography
    EXPECT_EQ(lower.blocks[0], X);  // no top
    EXPECT_EQ(lower.blocks[1], (V{1, 2}));  // top 40 above the last seam's bottom 0
    // Block (3, 2): the seam's own points only, nearest first.
    EXPECT_EQ(upper.blocks[7], (V{2, 1, 3}));
    EXPECT_EQ(lower.blocks[7], (V{1, 2}));
    const auto pf = fortio::read_all_bytes("NBRBL401.TMP");
    ASSERT_EQ(pf.size(), 3u * 16);
    float z[3];
    for (int k = 0; k < 3; ++k) std::memcpy(&z[k], pf.data() + 16 * k + 8, 4);
    EXPECT_EQ(z[0], 5.0f);
    EXPECT_EQ(z[1], 15.0f);
    EXPECT_EQ(z[2], 5.0f);
    const auto lines = report();
    EXPECT_TRUE(has_line(lines, " Interpolate seams  "));
    EXPECT_TRUE(has_line(lines, " " + store::seam_display_name(11, 1, "UPPER")));
    EXPECT_TRUE(has_line(lines, "           to "));
    for (const auto& l : lines) {
        EXPECT_EQ(l.find("rock codes"), std::string::npos) << l;
        EXPECT_EQ(l.find("Rotation parameters"), std::string::npos) << l;
    }
}

// Per-block rotation in a seam project: a block keeps its seam's points.
// The dip, the third angle and the Z/X ratio would lift the block off its
// seam; they are left out (with a warning), the azimuth is applied.
TEST(Run, SeamProjectWithPerBlockRotation) {
    Seams prj;
    support::write_constant("G107", 5, 4, 2, 2.0f);   // Z/X ratio
    support::write_constant("G108", 5, 4, 2, 30.0f);  // dip
    support::write_constant("G109", 5, 4, 2, 40.0f);  // third angle
    support::write_constant("G110", 5, 4, 2, 90.0f);  // azimuth
    const char* const warning =
        "  WARNING: A seam project applies no per-block dip, third angle or Z/X ratio";
    struct Case {
        const char* what;
        std::function<void(nbrbl::Answers&)> set;
        bool warned;
    };
    const Case cases[] = {
        {"Z/X ratio", [](nbrbl::Answers& a) { a.USE_AR3 = 1, a.AR3MOD = 1, a.AR3LAB = 7; }, true},
        {"dip", [](nbrbl::Answers& a) { a.USE_ROT2 = 1, a.ROT2MOD = 1, a.ROT2LAB = 8; }, true},
        {"third angle", [](nbrbl::Answers& a) { a.USE_ROT3 = 1, a.ROT3MOD = 1, a.ROT3LAB = 9; }, true},
        {"azimuth", [](nbrbl::Answers& a) { a.USE_ROT1 = 1, a.ROT1MOD = 1, a.ROT1LAB = 10; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = seam_answers();
        a.DOONTHEFLY = 1;
        a.RANGEISOMAX = 30;
        c.set(a);
        for (int iopt : {1, 2}) {
            a.IOPT = iopt;
            write_answers(a);
            const auto r = run_nbrbl();
            ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors.front());
            auto s = parse_stream(read_stream("NBRBL401S.DAT"), 20);
            ASSERT_EQ(s.levels.size(), 2u);
            EXPECT_EQ(s.levels[0].blocks[7], (V{2, 1, 3})) << iopt;
            EXPECT_EQ(s.levels[1].blocks[7], (V{1, 2})) << iopt;
            EXPECT_EQ(has_line(report(), warning), c.warned);
        }
    }
}

// Count models of a seam project: one model per seam, named with the
// seam's code, of NROW records.
TEST(Run, SeamProjectCountModelsPerSeam) {
    Seams prj;
    auto a = seam_answers();
    a.CHECKSTORENUMDH = 1;
    a.MODELNUMDH = 1;
    a.LABELNUMDH = 4;
    a.CHECKSTORENUMSAMP = 1;
    a.MODELNUMSAMP = 1;
    a.LABELNUMSAMP = 5;
    write_answers(a);
    const auto r = run_nbrbl();
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors.front());
    auto name = [](int label, int code) { return std::string(fortio::rtrim(store::DBNAME(15, 1, label, code))); };
    for (int code : {11, 12}) {
        EXPECT_EQ(fs::file_size(name(4, code)), 5u * 4 * 4) << code;
        EXPECT_EQ(fs::file_size(name(5, code)), 5u * 4 * 4) << code;
    }
    auto value = [&](int label, int code, int c, int row) {
        return support::model_value(name(label, code), 5, 4, c, row);
    };
    // Block (3, 2): two points of two holes on the upper seam, one on the
    // lower; (1, 1) has no surface on either seam.
    EXPECT_EQ(value(5, 11, 3, 2), 2.0f);
    EXPECT_EQ(value(4, 11, 3, 2), 2.0f);
    EXPECT_EQ(value(5, 12, 3, 2), 1.0f);
    EXPECT_EQ(value(4, 12, 3, 2), 1.0f);
    EXPECT_EQ(value(5, 11, 1, 1), M);
    EXPECT_EQ(value(5, 12, 1, 1), M);
    EXPECT_EQ(value(5, 11, 2, 1), M);    // seam grid above the topography
    EXPECT_EQ(value(5, 12, 2, 1), 1.0f);
}

TEST(Run, SeamProjectWithoutItsSeamGrids) {
    Seams prj;
    fs::remove("A0012");
    write_answers(base_answers());
    const auto r = run_nbrbl({"FL=DONE.FLG"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.errors.size(), 1u);
    EXPECT_FALSE(fs::exists("DONE.FLG"));
}

}  // namespace
