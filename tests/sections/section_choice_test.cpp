// The choice of the sections a section program draws: end points, series
// along rows and columns, named sections, include sets, the block
// sections' modes, and the choices refused.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "fortio/text.hpp"
#include "geom/rotation.hpp"
#include "platform/stop.hpp"
#include "sections/section_choice.hpp"
#include "store/defs_layout.hpp"
#include "store/project.hpp"
#include "support/box_recorder.hpp"
#include "support/project_builder.hpp"

namespace {

using sections::ChoiceModes;
using sections::SectionAnswers;
using sections::SectionLine;

store::Project project(float rotation = 0) {
    store::Project p = support::grid_project(10, 10, 6, 10, 10, 10);
    p.origin_east = 500, p.origin_north = 2000, p.origin_elev = 1000, p.rotation = rotation;
    return p;
}

// A record whose coordinates all grow with `k`, so that its entry can be
// told from every other.
store::defs::SectionRec record(const std::string& name, double k, std::initializer_list<int> flags = {}) {
    store::defs::SectionRec r;
    r.name = fortio::pad(name, 64);
    r.start_north = 2000 + k, r.start_east = 500 + k, r.end_north = 2100 + k, r.end_east = 600 + k;
    r.z_low = 1000 + k, r.z_high = 1050 + k, r.strip_half = k;
    std::size_t j = 0;
    for (int f : flags) r.group[j++] = f;
    return r;
}

std::vector<double> start_norths(const std::vector<SectionLine>& l) {
    std::vector<double> v;
    for (const auto& s : l) v.push_back(s.start_north);
    return v;
}

SectionAnswers series(int irowcol, int first, int last, int step) {
    SectionAnswers a;
    a.ISECMODE = 2, a.IROWCOL = irowcol, a.ISTEP = step, a.TOL = 4;
    a.ICOL1 = a.IROW1 = first, a.ICOL2 = a.IROW2 = last;
    a.ILEV1 = 1, a.ILEV2 = 3;
    return a;
}

TEST(SectionChoice, NamedSectionsAndIncludeSets) {
    const std::vector<store::defs::SectionRec> defs = {record("North", 1, {1}), record("NORTH", 2, {2, 1}),
                                                      record("North  ", 3, {0}), record(" North", 4, {1}),
                                                      record("", 5, {})};
    struct Case {
        const char* what;
        int mode;
        std::string name;
        int set;
        std::vector<double> norths;
    } const cases[] = {
        // The later of two "North" (trailing blanks do not count); letter
        // case and a leading blank do.
        {"name in its letter case", 3, "North", 0, {2003}},
        {"name with trailing blanks", 3, "North     ", 0, {2003}},
        {"upper case", 3, "NORTH", 0, {2002}},
        {"all blank names are equal", 3, "   ", 0, {2005}},
        // Flags 1, 2, 0, 1 (and none) for set 1: the first and the fourth.
        {"include set in file order", 4, "", 1, {2001, 2004}},
        {"another set", 4, "", 2, {2002}},
    };
    for (const auto& c : cases) {
        SectionAnswers a;
        a.ISECMODE = c.mode, a.SECNAME = c.name, a.INCSET = c.set;
        a.ZBOT = 1, a.ZTOP = 2, a.TOL = 3;  // not used by these modes
        const std::vector<SectionLine> l = sections::choose_sections(a, project(), defs);
        EXPECT_EQ(start_norths(l), c.norths) << c.what;
        // Each record's own window and band.
        for (const auto& s : l) {
            const double k = s.start_north - 2000;
            EXPECT_EQ(s.start_east, 500 + k);
            EXPECT_EQ(s.end_north, 2100 + k);
            EXPECT_EQ(s.end_east, 600 + k);
            EXPECT_EQ(s.bottom, 1000 + k);
            EXPECT_EQ(s.top, 1050 + k);
            EXPECT_EQ(s.half_width, k);
        }
    }
}

TEST(SectionChoice, Series) {
    const store::Project p = project();
    struct Case {
        const char* what;
        SectionAnswers a;
        std::vector<double> norths;
    } const cases[] = {
        {"rows 1 to 10 every 2nd, on the row centres", series(0, 1, 10, 2), {2005, 2025, 2045, 2065, 2085}},
        {"rows 10 down to 1", series(0, 10, 1, -1), {2095, 2085, 2075, 2065, 2055, 2045, 2035, 2025, 2015, 2005}},
        {"rows 5 to 1 upward: none", series(0, 5, 1, 1), {}},
        // Columns 2, 5, 8 from the south edge of row 2 to the north edge of 8.
        {"columns", series(1, 2, 8, 3), {2010, 2010, 2010}},
    };
    for (auto c : cases) {
        const std::vector<SectionLine> l = sections::choose_sections(c.a, p, {});
        EXPECT_EQ(start_norths(l), c.norths) << c.what;
        // Levels 1 to 3 of 10 from the origin elevation 1000.
        EXPECT_EQ(c.a.ZBOT, 1000.0f) << c.what;
        EXPECT_EQ(c.a.ZTOP, 1030.0f) << c.what;
        for (const auto& s : l) {
            EXPECT_EQ(s.bottom, 1000.0);
            EXPECT_EQ(s.top, 1030.0);
            EXPECT_EQ(s.half_width, 4.0);
        }
    }
    SectionAnswers rows = series(0, 3, 3, 1);
    rows.ICOL1 = 2, rows.ICOL2 = 7;
    const SectionLine r = sections::choose_sections(rows, p, {}).at(0);
    EXPECT_EQ(r.start_east, 510.0);  // west edge of column 2
    EXPECT_EQ(r.end_east, 570.0);    // east edge of column 7
    EXPECT_EQ(r.end_north, 2025.0);
    SectionAnswers cols = series(1, 5, 5, 1);
    cols.IROW1 = 2, cols.IROW2 = 8;
    const SectionLine c = sections::choose_sections(cols, p, {}).at(0);
    EXPECT_EQ(c.start_east, 545.0);
    EXPECT_EQ(c.end_east, 545.0);
    EXPECT_EQ(c.start_north, 2010.0);
    EXPECT_EQ(c.end_north, 2080.0);

    // A rotated project: the ends of the local line turned about the origin.
    SectionAnswers turned = cols;
    const SectionLine t = sections::choose_sections(turned, project(30), {}).at(0);
    double x1 = 45, y1 = 10, z1 = 0, x2 = 45, y2 = 80, z2 = 0;
    geom::LOC2WLD(500, 2000, 0, 30, x1, y1, z1);
    geom::LOC2WLD(500, 2000, 0, 30, x2, y2, z2);
    EXPECT_EQ(t.start_east, x1);
    EXPECT_EQ(t.start_north, y1);
    EXPECT_EQ(t.end_east, x2);
    EXPECT_EQ(t.end_north, y2);
    EXPECT_GT(std::abs(t.end_east - t.start_east), 1.0);
}

TEST(SectionChoice, AnsweredEndPoints) {
    SectionAnswers a;
    a.ISECMODE = 1, a.PT1E = 501, a.PT1N = 2002, a.PT2E = 590, a.PT2N = 2080;
    a.ZBOT = 1005, a.ZTOP = 1044, a.TOL = 2.5f, a.ILEV1 = 3, a.ILEV2 = 5;
    const SectionLine s = sections::choose_sections(a, project(), {}).at(0);
    EXPECT_EQ(s.start_north, 2002.0);
    EXPECT_EQ(s.start_east, 501.0);
    EXPECT_EQ(s.end_north, 2080.0);
    EXPECT_EQ(s.end_east, 590.0);
    EXPECT_EQ(s.bottom, 1005.0);
    EXPECT_EQ(s.top, 1044.0);
    EXPECT_EQ(s.half_width, 2.5);
    // The block sections take the window from the levels 3 to 5, band 0.
    const SectionLine b = sections::choose_sections(a, project(), {}, ChoiceModes::Blocks).at(0);
    EXPECT_EQ(b.start_east, 501.0);
    EXPECT_EQ(b.end_north, 2080.0);
    EXPECT_EQ(b.bottom, 1020.0);
    EXPECT_EQ(b.top, 1050.0);
    EXPECT_EQ(b.half_width, 0.0);
    // The window stays in 8-byte reals, so that the levels come back from
    // it; a series keeps 4-byte window values.
    store::Project odd = project();
    odd.origin_elev = 1000.3;
    const SectionLine o = sections::choose_sections(a, odd, {}, ChoiceModes::Blocks).at(0);
    EXPECT_EQ(o.bottom, 20.0 + 1000.3);
    EXPECT_EQ(static_cast<int>((o.bottom - odd.origin_elev) / 10 + 1), 3);
    SectionAnswers one_row = series(0, 1, 1, 1);
    EXPECT_EQ(sections::choose_sections(one_row, odd, {}).at(0).bottom, static_cast<double>(1000.3f));
    // Their modes 2 and 3 are the named section and the include set.
    const std::vector<store::defs::SectionRec> defs = {record("A", 1, {0, 1}), record("B", 2, {0, 1})};
    a.ISECMODE = 2, a.SECNAME = "A";
    EXPECT_EQ(start_norths(sections::choose_sections(a, project(), defs, ChoiceModes::Blocks)),
              std::vector<double>{2001});
    a.ISECMODE = 3, a.INCSET = 2;
    EXPECT_EQ(start_norths(sections::choose_sections(a, project(), defs, ChoiceModes::Blocks)),
              (std::vector<double>{2001, 2002}));
}

TEST(SectionChoice, Refused) {
    const std::vector<store::defs::SectionRec> defs = {record("A", 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1})};
    struct Case {
        const char* what;
        int mode;
        ChoiceModes modes;
        std::string name;
        int set;
        int step;
        std::string message;
    } const cases[] = {
        {"leading blank", 3, ChoiceModes::Profiles, " A", 1, 1, "Cannot Match Single Section Name!"},
        {"no such name", 2, ChoiceModes::Blocks, "a", 1, 1, "Cannot Match Single Section Name!"},
        {"set 0", 4, ChoiceModes::Profiles, "", 0, 1, "Include Set Specified Contains no Sections!"},
        {"set 11", 3, ChoiceModes::Blocks, "", 11, 1, "Include Set Specified Contains no Sections!"},
        {"series step 0", 2, ChoiceModes::Profiles, "", 1, 0, "ERROR: Section step must not be 0"},
        {"mode 0", 0, ChoiceModes::Profiles, "", 1, 1, "ERROR: Illegal section choice mode"},
        {"mode 5", 5, ChoiceModes::Profiles, "", 1, 1, "ERROR: Illegal section choice mode"},
        {"no series of blocks", 4, ChoiceModes::Blocks, "", 1, 1, "ERROR: Illegal section choice mode"},
    };
    for (const auto& c : cases) {
        support::BoxRecorder boxes;
        SectionAnswers a;
        a.ISECMODE = c.mode, a.SECNAME = c.name, a.INCSET = c.set, a.ISTEP = c.step;
        EXPECT_THROW(sections::choose_sections(a, project(), defs, c.modes), platform::ProgramStop) << c.what;
        EXPECT_EQ(boxes.errors(), std::vector<std::string>{c.message}) << c.what;
    }
    // Without SCOORD.ANS the file's modes have nothing to choose from.
    support::BoxRecorder boxes;
    SectionAnswers a;
    a.ISECMODE = 4;
    EXPECT_THROW(sections::choose_sections(a, project(), {}), platform::ProgramStop);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"Include Set Specified Contains no Sections!"});
}

}  // namespace
