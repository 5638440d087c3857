// TINCUT in generated project folders: the section lists of every mode, the
// colour table, a two-section plot against golden files and its picture,
// and the ends of a run that does not complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "geom/rotation.hpp"
#include "platform/stop.hpp"
#include "programs/tincut/tincut_answers.hpp"
#include "programs/tincut/tincut_run.hpp"
#include "render.hpp"
#include "store/defs_layout.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/defs_builder.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/titblock_builder.hpp"
#include "support/triangle_builder.hpp"

namespace {

namespace fs = std::filesystem;
using tincut::SectionLine;

std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

store::Project project(float rotation = 0) {
    store::Project p = support::grid_project(10, 10, 6, 10, 10, 10);
    p.origin_east = 1000, p.origin_north = 2000, p.origin_elev = 100, p.rotation = rotation;
    return p;
}

store::defs::SectionRec section(const std::string& name, double sn, double se, double en, double ee,
                                std::initializer_list<int> sets = {}) {
    store::defs::SectionRec r;
    r.name = fortio::pad(name, 64);
    r.start_north = sn, r.start_east = se, r.end_north = en, r.end_east = ee;
    r.z_low = 100, r.z_high = 160, r.strip_half = 5;
    for (int s : sets) r.group[static_cast<std::size_t>(s - 1)] = 1;
    return r;
}

tincut::Answers series(int idir, int first, int last, int step) {
    tincut::Answers a;
    a.SECMODE = 2, a.IDIR = idir, a.ISTEP = step, a.HALFW = 3;
    a.IC1 = a.IR1 = first, a.IC2 = a.IR2 = last;
    a.IL1 = 2, a.IL2 = 5;
    return a;
}

TEST(TincutSections, ListOfEveryMode) {
    const store::Project p = project();
    const std::vector<store::defs::SectionRec> defs = {
        section("A", 2000, 1000, 2000, 1100, {2}), section("B  ", 2010, 1000, 2010, 1100, {1, 2}),
        section("b", 2020, 1000, 2020, 1100, {2}), section("B", 2030, 1000, 2030, 1100, {2}),
        section(" B", 2040, 1000, 2040, 1100, {1})};
    struct Case {
        const char* what;
        tincut::Answers a;
        std::vector<double> start_north;
    };
    tincut::Answers one;
    one.SECMODE = 1, one.PT1N = 2005, one.PT1E = 1001, one.PT2N = 2006, one.PT2E = 1090;
    tincut::Answers named;
    named.SECMODE = 3, named.SECNAME = fortio::pad("B", 64);
    tincut::Answers set1;
    set1.SECMODE = 4, set1.INCSET = 1;
    tincut::Answers set2 = set1;
    set2.INCSET = 2;
    const Case cases[] = {
        {"one line", one, {2005}},
        // Rows 1, 5, 9 along their centres.
        {"series of rows", series(0, 1, 10, 4), {2005, 2045, 2085}},
        {"series ending before it starts", series(0, 5, 4, 1), {}},
        // The later of two records of one name; "B  " matches, "b" and " B" do not.
        {"named section", named, {2030}},
        {"include set in file order", set1, {2010, 2040}},
        {"another include set", set2, {2000, 2010, 2020, 2030}},
    };
    for (const auto& c : cases) {
        const std::vector<SectionLine> l = tincut::section_list(c.a, p, defs);
        std::vector<double> north;
        for (const auto& s : l) north.push_back(s.start_north);
        EXPECT_EQ(north, c.start_north) << c.what;
    }

    // Columns 1, 5, 9 (count (10 - 1 + 4) / 4): from the south edge of the
    // first row to the north edge of the last, elevations of the levels.
    const std::vector<SectionLine> cols = tincut::section_list(series(1, 1, 10, 4), p, defs);
    ASSERT_EQ(cols.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(cols[k].start_east, 1005.0 + 40.0 * static_cast<double>(k));
        EXPECT_DOUBLE_EQ(cols[k].end_east, cols[k].start_east);
        EXPECT_DOUBLE_EQ(cols[k].start_north, 2000.0);
        EXPECT_DOUBLE_EQ(cols[k].end_north, 2100.0);
        EXPECT_DOUBLE_EQ(cols[k].bottom, 110.0);
        EXPECT_DOUBLE_EQ(cols[k].top, 150.0);
        EXPECT_DOUBLE_EQ(cols[k].half_width, 3.0);
    }
    // Rows run from the west edge of the first column to the east edge of the last.
    const std::vector<SectionLine> rows = tincut::section_list(series(0, 2, 2, 1), p, defs);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].start_east, 1010.0);
    EXPECT_DOUBLE_EQ(rows[0].end_east, 1020.0);
    // A rotated project turns the series about its origin.
    const std::vector<SectionLine> turned = tincut::section_list(series(1, 1, 1, 1), project(30), defs);
    ASSERT_EQ(turned.size(), 1u);
    double x1 = 5, y1 = 0, z1 = 0, x2 = 5, y2 = 10, z2 = 0;
    geom::LOC2WLD(1000, 2000, 0, 30, x1, y1, z1);
    geom::LOC2WLD(1000, 2000, 0, 30, x2, y2, z2);
    EXPECT_DOUBLE_EQ(turned[0].start_east, x1);
    EXPECT_DOUBLE_EQ(turned[0].start_north, y1);
    EXPECT_DOUBLE_EQ(turned[0].end_east, x2);
    EXPECT_DOUBLE_EQ(turned[0].end_north, y2);
    EXPECT_GT(std::abs(turned[0].end_east - turned[0].start_east), 1.0);
}

TEST(TincutSections, RefusedLists) {
    const store::Project p = project();
    const std::vector<store::defs::SectionRec> defs = {section("A", 2000, 1000, 2000, 1100, {1})};
    tincut::Answers named;
    named.SECMODE = 3, named.SECNAME = fortio::pad("a", 64);
    tincut::Answers empty_set;
    empty_set.SECMODE = 4, empty_set.INCSET = 3;
    tincut::Answers mode;
    mode.SECMODE = 5;
    struct Case {
        tincut::Answers a;
        std::string message;
    } const cases[] = {
        {named, "Cannot Match Single Section Name!"},
        {empty_set, "Include Set Specified Contains no Sections!"},
        {mode, "ERROR: Section mode 5 in TINCUT.ANS must be 1 to 4"},
        {series(1, 1, 10, 0), "ERROR: Section step 0 in TINCUT.ANS must be 1 or more"},
    };
    for (const auto& c : cases) {
        support::BoxRecorder boxes;
        EXPECT_THROW(tincut::section_list(c.a, p, defs), platform::ProgramStop) << c.message;
        EXPECT_EQ(boxes.errors(), std::vector<std::string>{c.message});
    }
}

TEST(TincutSections, ColourClassesAndStatus) {
    plot::ColourClasses c;
    c.thresholds[0][3] = 7;
    tincut::close_colour_classes(c, 3);
    EXPECT_EQ(c.thresholds[0][3], 999999.0f);
    plot::ColourClasses all;
    all.thresholds[0][99] = 7;
    tincut::close_colour_classes(all, 100);
    EXPECT_EQ(all.thresholds[0][99], 7.0f);
    EXPECT_EQ(tincut::status_text(7, 12), "Process Section   7 of   12");
}

// ---- whole runs -------------------------------------------------------

// Two sections of SCOORD.ANS (include set 1): one running east through the
// middle of the grid, one running north; the topography rises to the east;
// a rock polygon lies in the plane of the first, and a box-shaped solid of
// a triangle file stands across it (east 1060-1080, elevation 110-150).
class TincutRun : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.reset();  // the folder of an earlier set-up goes first
        a_ = frame::AnswerRecord(tincut::tincut_answers());
        folder_ = std::make_unique<support::ProjectFolder>(project());
        support::write_surface("T200", 10, 10, [](int c, int) { return 20.0f + static_cast<float>(c); });
        support::write_defs(store::defs::kSectionFile,
                            std::vector<store::defs::SectionRec>{section("EW 2050", 2050, 1000, 2050, 1100, {1}),
                                                                 section("SKIP", 2000, 1000, 2100, 1000, {2}),
                                                                 section("NS 1050", 2000, 1050, 2100, 1050, {1})});
        support::write_titblock({support::sample_titblock()});
        std::ofstream(std::string("ROCK.POL"), std::ios::binary)
            << "15 0 0 4\r\n1020 2050 120\r\n1040 2050 120\r\n1040 2050 140\r\n1020 2050 140\r\n"
            << "25 0 0 3\r\n1050 2060 105\r\n1050 2090 105\r\n1050 2075 150\r\n";
        a_.set_pointer(1);
        a_.set_text("ANSNAME", "Two sections &COPY&");
        a_.set_real("HALFW", 5), a_.set_real("PTOL", 0.5f), a_.set_real("CHARFAC", 0.5f);
        a_.set_int("IELEV", 1), a_.set_real("ELEVINT", 20);
        a_.set_int("IPLAN", 1), a_.set_int("IPROF", profile_);
        a_.set_real("VEXAG", 1);
        const char* pens[] = {"PENTOPO", "PENELEV", "PENCOORD", "PENTITLE", "PENPLAN", "PENLINE", "PENGRID", "PENBOX"};
        for (int k = 0; k < 8; ++k) a_.set_int(pens[k], k + 1);
        a_.set_text("ROCKFILE", "ROCK.POL");
        a_.set_int("IPOLY", 1);
        a_.set_int("NUMCUTS", 2, 1);
        a_.set_real("CUTS", 10, 1, 1), a_.set_real("CUTS", 20, 2, 1);
        for (int k = 1; k <= 101; ++k) a_.set_int("CUTPENS", k + 1, k, 1);
        a_.set_int("SECMODE", 4), a_.set_int("INCSET", 1);
        support::write_triangles("ORE.TRI", support::box_solid(25, {1060, 2040, 110}, {1080, 2060, 150}));
        a_.set_int("SHOWOUTLINES", 1, 2);
        a_.set_text("TRIFILE", "ORE.TRI", 2);
    }
    int run(std::vector<std::string> args = {"FL=TINCUT.FLG"}) {
        support::write_answer_set("TINCUT.ANS", {a_});
        return support::run_main("tincut", args, tincut::TINCUT);
    }
    // Old outputs that a refused run must leave alone.
    void old_outputs() {
        std::ofstream("TINCUT.PLT") << "old plot\r\n";
        std::ofstream("TINCUT.SCL") << "old scale\r\n";
    }
    bool old_outputs_kept() const {
        return slurp("TINCUT.PLT") == "old plot\r\n" && slurp("TINCUT.SCL") == "old scale\r\n";
    }

    // The topography profile has 10,241 points a section: off for the
    // golden files, looked at in a test of its own.
    int profile_ = 1;
    std::unique_ptr<support::ProjectFolder> folder_;
    frame::AnswerRecord a_{tincut::tincut_answers()};
};

class TincutGolden : public TincutRun {
protected:
    void SetUp() override {
        profile_ = 0;
        TincutRun::SetUp();
    }
};

TEST_F(TincutGolden, TwoSectionsAgainstGoldenFiles) {
    ASSERT_EQ(run(), 0);
    support::expect_golden("TINCUT.PLT", "tincut", "TINCUT.PLT");
    support::expect_golden("TINCUT.SCL", "tincut", "TINCUT.SCL");
    EXPECT_EQ(slurp("TINCUT.FLG"), " TINCUT.PLT\r\n");
    EXPECT_EQ(slurp("COPY.PLT"), slurp("TINCUT.PLT"));
    EXPECT_EQ(slurp("COPY.SCL"), slurp("TINCUT.SCL"));

    const std::vector<std::string> lines = support::read_lines("TINCUT.PLT");
    int sevens = 0, corners = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        sevens += lines[k] == "7";
        corners += lines[k] == "39" && k + 1 < lines.size() && lines[k + 1].find(',') != std::string::npos;
    }
    EXPECT_EQ(sevens, 1);
    EXPECT_EQ(corners, 2);
    EXPECT_EQ(lines.back(), "9");

    // The pictures: the section box of the first one holds the rock
    // polygon's outline but is blank inside it.
    plt2png::ScaleFile scl;
    std::string error;
    ASSERT_TRUE(plt2png::parse_scale(slurp("TINCUT.SCL"), scl, error)) << error;
    plt2png::Options opt;
    opt.dpi = 100;
    const plt2png::Geometry g = plt2png::geometry(scl, opt);
    std::vector<plt2png::Image> pics;
    ASSERT_TRUE(plt2png::render(slurp("TINCUT.PLT"), g, opt, pics, error)) << error;
    ASSERT_EQ(pics.size(), 2u);
    for (std::size_t k = 0; k < pics.size(); ++k) {
        std::string png = "TINCUT" + std::to_string(k + 1) + ".png";
        ASSERT_TRUE(plt2png::write_png(png, pics[k], error)) << error;
        if (const char* keep = std::getenv("STRATIVA_KEEP_PNG"))
            fs::copy_file(png, std::string(keep) + "/" + png, fs::copy_options::overwrite_existing);
    }
    const float base = 8 * 5 + 10;  // 8 characters of 5 and the plan strip
    const auto inked = [&](const plt2png::Image& img, double x, double y) {
        const int px = static_cast<int>(g.px(x) + 0.5), py = static_cast<int>(g.py(y) + 0.5);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (img.at(px + dx, py + dy) != plt2png::kWhite) return true;
        return false;
    };
    EXPECT_TRUE(inked(pics[0], 30, base + 20));    // bottom edge of the polygon, 120
    EXPECT_FALSE(inked(pics[0], 30, base + 30));   // inside it
    EXPECT_TRUE(inked(pics[0], 0, base + 30));     // the left side of the section box
    EXPECT_FALSE(inked(pics[0], 50, base + 45));   // inside the box, above the ground
    EXPECT_TRUE(inked(pics[0], 70, base + 10));    // the solid's cut: its bottom at 110
    EXPECT_FALSE(inked(pics[0], 70, base + 30));   // inside the cut
    EXPECT_FALSE(inked(pics[1], 70, base + 10));   // the second section misses the solid
}

TEST_F(TincutRun, TopographyProfileOfEverySection) {
    a_.set_int("PENTOPO", 9);
    ASSERT_EQ(run(), 0);
    // After the topography pen: one pen-up move and 10,240 draws, the
    // east-west section starting at the first cell centre, 5 along it.
    const std::vector<std::string> l = support::read_lines("TINCUT.PLT");
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k + 3 < l.size(); ++k)
        if (l[k] == "6" && l[k + 1] == "9" && l[k + 2] == "3") starts.push_back(k + 2);
    ASSERT_EQ(starts.size(), 2u);
    for (std::size_t s : starts) {
        std::size_t k = s + 2, draws = 0;
        while (k < l.size() && l[k] == "1") ++draws, k += 2;
        EXPECT_EQ(draws, 10240u);
    }
    EXPECT_EQ(l[starts[0] + 1], "5.,71.");  // 121 - bottom 100 + BASE 50
}

TEST_F(TincutRun, RunsWithoutATerminal) {
    // The process without a terminal: the unattended backend, nothing asked.
    ASSERT_EQ(run({"FL=TINCUT.FLG", "TF=ANY.TPL"}), 0);
    EXPECT_EQ(slurp("TINCUT.FLG"), " TINCUT.PLT\r\n");
}

TEST_F(TincutRun, InputsCheckedBeforeTheOldPlotGoes) {
    struct Case {
        const char* what;
        std::function<void(frame::AnswerRecord&)> change;
        std::string message;
    } const cases[] = {
        {"rock polygons", [](frame::AnswerRecord& a) { a.set_text("ROCKFILE", "NONE.POL"); },
         "ERROR: Rock Polygon File does not exist"},
        {"named section", [](frame::AnswerRecord& a) {
             a.set_int("SECMODE", 3);
             a.set_text("SECNAME", "ew 2050");
         }, "Cannot Match Single Section Name!"},
        {"empty include set", [](frame::AnswerRecord& a) { a.set_int("INCSET", 5); },
         "Include Set Specified Contains no Sections!"},
        {"section mode", [](frame::AnswerRecord& a) { a.set_int("SECMODE", 0); },
         "ERROR: Section mode 0 in TINCUT.ANS must be 1 to 4"},
        {"triangle file", [](frame::AnswerRecord& a) { a.set_text("TRIFILE", "NONE.TRI", 2); },
         "ERROR: Cannot open triangle file NONE.TRI"},
        // Every plot ends with its frame: without the title block answers
        // the run would stop after the first section.
        {"title block", [](frame::AnswerRecord&) { fs::remove(plot::kTitBlockFile); },
         "Plot Frame Answerfile does not exist"},
    };
    for (const auto& c : cases) {
        SetUp();
        c.change(a_);
        old_outputs();
        support::BoxRecorder boxes;
        EXPECT_EQ(run(), 1) << c.what;
        EXPECT_EQ(boxes.errors(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_TRUE(old_outputs_kept()) << c.what;
        EXPECT_FALSE(fs::exists("TINCUT.FLG")) << c.what;
    }
    // The topography: its check's own message.
    SetUp();
    fs::remove("T200");
    old_outputs();
    {
        support::BoxRecorder boxes;
        EXPECT_EQ(run(), 1);
        EXPECT_EQ(boxes.errors().size(), 1u);
        EXPECT_TRUE(old_outputs_kept());
    }
    // Without the profile the grid is not needed, and without polygons the
    // polygon file is not looked at.
    a_.set_int("IPROF", 0);
    a_.set_int("IPOLY", 0);
    a_.set_text("ROCKFILE", "NONE.POL");
    a_.set_int("SHOWOUTLINES", 0, 2);
    a_.set_text("TRIFILE", "NONE.TRI", 2);
    EXPECT_EQ(run(), 0);
}

TEST_F(TincutRun, MissingAnswerSet) {
    support::BoxRecorder boxes;
    EXPECT_EQ(support::run_main("tincut", {"FL=TINCUT.FLG"}, tincut::TINCUT), 1);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: The file TINCUT.ANS does not exist"});
}

TEST_F(TincutRun, EmptySeriesIsAPlotOfNothing) {
    a_.set_int("SECMODE", 2), a_.set_int("IDIR", 1), a_.set_int("ISTEP", 1);
    a_.set_int("IC1", 5), a_.set_int("IC2", 4);
    fs::remove(plot::kTitBlockFile);  // no plot, no frame: not needed
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(slurp("TINCUT.PLT"), "9\r\n");
    EXPECT_EQ(slurp("TINCUT.FLG"), " TINCUT.PLT\r\n");
}

TEST_F(TincutRun, AbortBetweenSections) {
    support::BoxRecorder boxes;
    // Retry for the first section's check, Abort and Yes for the second.
    boxes.script().press(2, 1);
    boxes.script().answer(6);
    EXPECT_EQ(run(), 1);
    const std::vector<std::string> lines = support::read_lines("TINCUT.PLT");
    EXPECT_NE(lines.back(), "9");
    EXPECT_EQ(slurp("TINCUT.SCL"), "");
    EXPECT_FALSE(fs::exists("TINCUT.FLG"));
}

}  // namespace
