// LNPLAN's polyline source: the rock-outline work file cut from triangle
// files (levels, codes, copies, rotation, missing files), the level middle,
// and the polylines of a digitized file, a point list or a map, loaded once
// with their failures.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/stop.hpp"
#include "programs/lnplan/polyline_source.hpp"
#include "store/polygon_file.hpp"
#include "support/box_recorder.hpp"
#include "support/map_builder.hpp"
#include "support/polygon_builder.hpp"
#include "support/project_builder.hpp"
#include "support/status_dialog.hpp"
#include "support/text_file_builder.hpp"
#include "support/triangle_builder.hpp"

namespace {

namespace fs = std::filesystem;
using lnplan::kInputChannel;
using lnplan::kWorkChannel;

// Ten columns and eight rows of 20 and five levels of 10 put the model at 5000 to 5200 east, 2000
// to 2160 north and 1000 to 1050 in elevation, so the level middles are 1005, 1015, 1025, 1035 and
// 1045.
constexpr int kCols = 10, kRows = 8, kLevels = 5;
constexpr double kEast = 5000, kNorth = 2000, kBase = 1000;

// ITYPE 3 is the type for which LNPLAN cuts triangle outlines, and its default polyline file is
// POLY.RKP. The rotation is in degrees.
store::Project rock_project(float rotation = 0) {
    store::Project p = support::grid_project(kCols, kRows, kLevels, 20, 20, 10);
    p.ITYPE = 3;
    p.origin_east = kEast, p.origin_north = kNorth, p.origin_elev = kBase;
    p.rotation = rotation;
    return p;
}

// The polylines of the work file on channel `unit`, read from its start.
store::PolylineSet work_polylines(int unit) {
    // Reading begins where the channel stands, so a test that has already read the file must
    // rewind it first. A bad end is reported but does not stop the test, and the polylines read up
    // to there are still returned.
    store::PolylineSet set;
    const store::PolylineLoad got = store::read_polylines(fortio::channels().text(unit), "work", set);
    EXPECT_EQ(got.end, store::PolylineEnd::End) << got.where();
    return set;
}

// Tests set files and shown, then hand cut() to MAKEANRKP, which leaves its result on the work
// channel. folder_ is declared first, so the project exists before the other members are built and
// outlives them.
class OutlineCut : public ::testing::Test {
protected:
    // Builds fresh answers from the five slots on each call, so a change to files or shown takes
    // effect at the next cut. Names are padded to the 200 characters of a TRIFILE entry, and an
    // unused slot becomes all blanks.
    lnplan::OutlineCut cut(std::int32_t first, std::int32_t last) {
        lnplan::Answers a;
        a.SHOWOUTLINES = shown;
        for (std::size_t i = 0; i < files.size(); ++i) a.TRIFILE[i] = fortio::pad(files[i], 200);
        return lnplan::outline_cut(a, store::project(), first, last);
    }
    support::ProjectFolder folder_{rock_project()};
    support::BoxRecorder boxes_;
    // One switch for each triangle file; 1 turns the file on, and the first test uses 2 and 0 to
    // show that other values leave it off.
    std::array<std::int32_t, 5> shown{};
    std::array<std::string, 5> files;
};

// The box runs from 1012 to 1041, so the middles of level 1 (1005) and level 5 (1045) miss it
// although all five levels are asked for.
TEST_F(OutlineCut, ABoxSpanningLevelsTwoToFourGivesOneClosedOutlineOnEach) {
    // Plan 20..100 x 40..120 in the model's frame, elevations 1012 to 1041:
    // the middles of levels 2, 3 and 4 (1015, 1025, 1035) cut it.
    auto tris = support::box_solid(7, {kEast + 20, kNorth + 40, 1012}, {kEast + 100, kNorth + 120, 1041});
    // A triangle of another code lying in the plane of level 2 adds nothing.
    tris.push_back(support::triangle(9, {kEast + 10, kNorth + 10, 1015}, {kEast + 150, kNorth + 10, 1015},
                                     {kEast + 10, kNorth + 150, 1015}));
    support::write_triangles("ORE.TRI", tris);
    files[1] = "ORE.TRI", shown[1] = 1;
    files[0] = "MISSING.TRI", shown[0] = 2;  // not switched on: neither tried nor cut
    files[3] = "ORE.TRI", shown[3] = 0;

    // Opens the progress display under the program's title; the text it ends with is checked after
    // the cut.
    platform::PROGOPEN(' ', "Plot Digitized Data in Plan View");
    // Copy flag 0 means POLY.RKP is not needed; the test neither writes it nor opens the input
    // channel.
    lnplan::MAKEANRKP(kInputChannel, "POLY.RKP", cut(1, kLevels), kWorkChannel, 0);
    EXPECT_TRUE(boxes_.errors().empty());
    // The file is numbered by its slot counted from 1, so files[1] shows as 2 although it is the
    // only one cut. Progress runs to level 5 even though the box gives no outline there.
    EXPECT_EQ(support::status_dialog().text, " Process triangle file  2 Level    5 of    5");

    const store::PolylineSet set = work_polylines(kWorkChannel);
    ASSERT_EQ(set.size(), 3u);
    for (std::size_t k = 0; k < set.size(); ++k) {
        // Outlines follow each other in rising level order and the first is on level 2, so k = 0
        // must carry 1015, k = 1 1025 and k = 2 1035. An outline lies at one elevation, so both
        // header values are that middle.
        const float z = lnplan::level_middle(kBase, 10, static_cast<std::int32_t>(k + 2));
        EXPECT_EQ(set.headers[k].first, z) << k;
        EXPECT_EQ(set.headers[k].second, z) << k;
        EXPECT_EQ(set.headers[k].code, 7) << k;
        const auto xs = set.xs(k), ys = set.ys(k);
        // A closed rectangle needs four corners and the first one repeated. More points are
        // allowed because the sides are made of triangles, and the plane also crosses the edges
        // between them.
        ASSERT_GE(xs.size(), 5u);
        EXPECT_NEAR(xs.front(), xs.back(), 1e-9) << "closed";
        EXPECT_NEAR(ys.front(), ys.back(), 1e-9) << "closed";
        for (std::size_t j = 0; j < xs.size(); ++j) {
            const double x = xs[j] - kEast, y = ys[j] - kNorth;
            // Lying on one of the four side lines is not enough, since a point such as 20, 500
            // would pass. The range check below also keeps it within the box's plan.
            const bool on_side = std::fabs(x - 20) < 1e-9 || std::fabs(x - 100) < 1e-9 ||
                                 std::fabs(y - 40) < 1e-9 || std::fabs(y - 120) < 1e-9;
            EXPECT_TRUE(on_side && x > 19.99 && x < 100.01 && y > 39.99 && y < 120.01) << x << " " << y;
        }
    }
}

// The copied polylines are compared as raw text, then the same file is read again as polylines to
// find the outline behind them.
TEST_F(OutlineCut, CopiesTheInputFirstWithOneDecimalHeadersAndStopsAtItsFaults) {
    // The box spans 1000 to 1010, which holds only the middle of level 1, so one outline at 1005
    // is added to whatever was copied.
    support::write_triangles("ORE.TRI",
                             support::box_solid(3, {kEast + 20, kNorth + 20, 1000}, {kEast + 60, kNorth + 60, 1010}));
    files[4] = "ORE.TRI", shown[4] = 1;
    struct Case {
        const char* what;
        support::PolygonText input;
        std::vector<std::string> copied;
    };
    // Header values pass through 4-byte reals: 1250.27 becomes 1250.3, and 1e12 becomes
    // 999999995904.0, which is wider than ten characters and is written in full, not as asterisks.
    // A polyline is copied only when all its points are there, so the one with two of three points
    // loses its header as well.
    const std::vector<Case> cases = {
        {"headers as F10.1 and I10, points at full precision",
         support::PolygonText().polygon(1250.27, 1240, 12, 2).point(5000.125, 2000.5).point(5010, 2010.25)
             .polygon(1e12, -1234567.8, 3, 1).point(1, 2),
         {"    1250.3    1240.0      12.0         2", " 5000.125 2000.5", " 5010 2010.25",
          " 999999995904.0 -1234567.8       3.0         1", " 1 2"}},
        {"the file ends inside the second polyline",
         support::PolygonText().polygon(1, 2, 3, 1).point(7, 8).polygon(4, 5, 6, 3).point(1, 1).point(2, 2),
         {"       1.0       2.0       3.0         1", " 7 8"}},
        {"a header that cannot be read ends the copy",
         support::PolygonText().polygon(1, 2, 3, 0).line("POLYGON 2").polygon(4, 5, 6, 0),
         {"       1.0       2.0       3.0         0"}},
    };
    for (const Case& c : cases) {
        c.input.write("POLY.RKP");
        // With copy flag 1 the caller has to open the input channel first; MAKEANRKP reads from it
        // and closes it when the copy ends, whether at the end of the file or at a bad header.
        fortio::channels().open_text(kInputChannel, "POLY.RKP", fortio::Status::Old);
        lnplan::MAKEANRKP(kInputChannel, "POLY.RKP", cut(1, 1), kWorkChannel, 1);
        EXPECT_FALSE(fortio::channels().is_open(kInputChannel)) << c.what;
        std::vector<std::string> lines;
        std::string l;
        // The first line read here is already the first copied header, because MAKEANRKP leaves
        // the work file at its start.
        for (auto& f = fortio::channels().text(kWorkChannel); f.read_line(l);) lines.push_back(l);
        // Strictly more lines than were copied, so the range taken below stays within the vector
        // and something is left for the outline.
        ASSERT_GT(lines.size(), c.copied.size()) << c.what << ": the outline follows";
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(c.copied.size())),
                  c.copied)
            << c.what;
        // The loop above ran to the end of the file, and without the rewind no polyline would be
        // found.
        fortio::channels().text(kWorkChannel).rewind();
        const store::PolylineSet set = work_polylines(kWorkChannel);
        EXPECT_EQ(set.headers.back().code, 3) << c.what << ": the outline of level 1 comes last";
        EXPECT_EQ(set.headers.back().first, 1005.0f) << c.what;
    }

    // Copy flag 0: the input stays open where it stood; outlines only.
    support::PolygonText().polygon(1, 2, 3, 0).write("POLY.RKP");
    // Opened but not read, so a line number still at 0 after the call shows that the input was
    // left alone.
    fortio::TextFile& in = fortio::channels().open_text(kInputChannel, "POLY.RKP", fortio::Status::Old);
    lnplan::MAKEANRKP(kInputChannel, "POLY.RKP", cut(1, 1), kWorkChannel, 0);
    EXPECT_TRUE(fortio::channels().is_open(kInputChannel));
    EXPECT_EQ(in.line_number(), 0);
    const store::PolylineSet set = work_polylines(kWorkChannel);
    // The polygon with code 3 in POLY.RKP has no points while the outline has code 3 too, so it is
    // the count of one that shows nothing was copied.
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set.headers[0].code, 3);
}

// A point that cannot be read stops the program, unlike a bad header or an early end of file,
// which only end the copy.
TEST_F(OutlineCut, FaultsOfTheInputAndOfTheTriangleFiles) {
    support::write_triangles("ORE.TRI",
                             support::box_solid(3, {kEast + 20, kNorth + 20, 1000}, {kEast + 60, kNorth + 60, 1010}));
    files[0] = "ORE.TRI", shown[0] = 1;
    support::PolygonText().polygon(1, 2, 3, 2).point(1, 2).line("1 x").write("POLY.RKP");
    fortio::channels().open_text(kInputChannel, "POLY.RKP", fortio::Status::Old);
    EXPECT_THROW(lnplan::MAKEANRKP(kInputChannel, "POLY.RKP", cut(1, 1), kWorkChannel, 1), platform::ProgramStop);
    EXPECT_EQ(boxes_.errors(), std::vector<std::string>{"ERROR: Cannot read a point of POLY.RKP, line 3"});

    // Every file switched on is tried before the work file is opened.
    boxes_.clear();
    // The stop above may leave channels open. Closing them makes the check of the work channel at
    // the end of this test speak for the second run alone.
    fortio::channels().close_all();
    // ORE.TRI in slot 1 is still switched on and can be opened, so the run gets past a good file
    // before it meets the missing one.
    files[2] = "GONE.TRI", shown[2] = 1;
    EXPECT_THROW(lnplan::MAKEANRKP(kInputChannel, "POLY.RKP", cut(1, 3), kWorkChannel, 0), platform::ProgramStop);
    EXPECT_EQ(boxes_.errors(), std::vector<std::string>{"ERROR: Cannot open triangle file GONE.TRI"});
    EXPECT_FALSE(fortio::channels().is_open(kWorkChannel));
}

// The expected ends of the cut are worked out from the turned corners of the model and compared
// with the one polyline in the work file.
TEST(OutlineCutRotated, CutsTheRotatedModelRectangle) {
    support::ProjectFolder folder(rock_project(30));
    // A vertical wall along east = kEast + 50, far beyond the model both
    // ways: its cut is the part inside the turned rectangle.
    const double e = kEast + 50;
    // Two triangles share a diagonal and make a wall from 1000 to 3000 north and 900 to 1100 in
    // elevation. Level 1's middle at 1005 crosses both, and their pieces have to come out joined
    // as one polyline.
    support::write_triangles("WALL.TRI", {support::triangle(4, {e, kNorth - 1000, 900}, {e, kNorth + 1000, 900},
                                                            {e, kNorth + 1000, 1100}),
                                          support::triangle(4, {e, kNorth - 1000, 900}, {e, kNorth + 1000, 1100},
                                                            {e, kNorth - 1000, 1100})});
    lnplan::Answers a;
    a.SHOWOUTLINES[0] = 1, a.TRIFILE[0] = fortio::pad("WALL.TRI", 200);
    lnplan::MAKEANRKP(kInputChannel, "", lnplan::outline_cut(a, store::project(), 1, 1), kWorkChannel, 0);

    // The rectangle's corners in world coordinates, and where the wall
    // crosses its sides.
    std::vector<std::array<double, 2>> corner;
    // The corners are listed in order round the 200 by 160 rectangle, so each one and the next,
    // with the last back to the first, form a side.
    for (const auto& [x, y] : std::vector<std::array<double, 2>>{{0, 0}, {0, 160}, {200, 160}, {200, 0}}) {
        double cx = x, cy = y, cz = 0;
        // Turns the local corner into world coordinates in place, so cx, cy and cz are copies that
        // may be overwritten.
        geom::LOC2WLD(kEast, kNorth, 0, 30, cx, cy, cz);
        corner.push_back({cx, cy});
    }
    // Starting values beyond any real coordinate; if no side met the wall, lo would stay above hi
    // and the assertion after the loop would fail.
    double lo = 1e30, hi = -1e30;
    for (std::size_t k = 0; k < 4; ++k) {
        const auto& p = corner[k];
        const auto& q = corner[(k + 1) % 4];
        // A positive product means both ends lie on the same side of the wall, so this side is
        // passed over. At 30 degrees no side runs due north, so the division below has no zero
        // divisor.
        if ((p[0] - e) * (q[0] - e) > 0) continue;
        const double y = p[1] + (e - p[0]) / (q[0] - p[0]) * (q[1] - p[1]);
        lo = std::min(lo, y), hi = std::max(hi, y);
    }
    ASSERT_LT(lo, hi);
    ASSERT_GT(hi - lo, 1) << "the wall crosses the rectangle";

    const store::PolylineSet set = work_polylines(kWorkChannel);
    ASSERT_EQ(set.size(), 1u);
    double got_lo = 1e30, got_hi = -1e30;
    // The order in which the cut runs is not fixed, so only its lowest and highest north are
    // compared.
    for (std::size_t j = 0; j < set.count(0); ++j) {
        EXPECT_NEAR(set.xs(0)[j], e, 1e-6);
        got_lo = std::min(got_lo, set.ys(0)[j]), got_hi = std::max(got_hi, set.ys(0)[j]);
    }
    EXPECT_NEAR(got_lo, lo, 1e-6);
    EXPECT_NEAR(got_hi, hi, 1e-6);
}

// Comparing bits leaves no room for a last-digit difference. Level 7 gives 6.5 x 12.5 = 81.25,
// added to 1000.1 in 8 bytes and rounded once to 4; level 0 gives -6.25, half a level below the
// base.
TEST(LevelMiddle, IsTheFourByteProductAddedInEightBytes) {
    for (std::int32_t level : {0, 1, 2, 7, 40, 355}) {
        const float above = (static_cast<float>(level) - 0.5f) * 12.5f;
        const auto want = static_cast<float>(1000.1 + static_cast<double>(above));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(lnplan::level_middle(1000.1, 12.5f, level)),
                  std::bit_cast<std::uint32_t>(want))
            << level;
    }
    // The outline's header carries that value exactly.
    support::ProjectFolder folder([] {
        // 400 levels of 12.5 reach 6000.1, so levels 355 and 356 exist. Their middles, 5431.35 and
        // 5443.85, both lie inside the box that ends at 6000.
        store::Project p = rock_project();
        p.origin_elev = 1000.1, p.lev_size = 12.5f, p.NLEV = 400;
        return p;
    }());
    support::write_triangles("ORE.TRI",
                             support::box_solid(1, {kEast + 20, kNorth + 20, 900}, {kEast + 60, kNorth + 60, 6000}));
    lnplan::Answers a;
    a.SHOWOUTLINES[0] = 1, a.TRIFILE[0] = fortio::pad("ORE.TRI", 200);
    lnplan::MAKEANRKP(kInputChannel, "", lnplan::outline_cut(a, store::project(), 355, 356), kWorkChannel, 0);
    const store::PolylineSet set = work_polylines(kWorkChannel);
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set.headers[0].first, lnplan::level_middle(1000.1, 12.5f, 355));
    EXPECT_EQ(set.headers[1].second, lnplan::level_middle(1000.1, 12.5f, 356));
}

// ---------------------------------------------------------------------------
// The source as LNPLAN loads it.

class Source : public ::testing::Test {
protected:
    // Tests change answers and the files in the folder, then load; the levels matter only where
    // outlines are cut.
    lnplan::PolylineSource load(std::int32_t first = 1, std::int32_t last = 1) {
        return lnplan::load_polyline_source(answers, store::project(), first, last);
    }
    // The error box of a source that fails; no channel is left open on a
    // scratch file.
    std::vector<std::string> refused() {
        // Boxes of an earlier failure are cleared first, so the returned list belongs to this load
        // alone and may be compared whole.
        boxes_.clear();
        EXPECT_THROW(load(), platform::ProgramStop);
        fortio::channels().close_all();
        return boxes_.errors();
    }
    support::ProjectFolder folder_{rock_project()};
    support::BoxRecorder boxes_;
    // PLOTDIG 1 asks for the digitized file; DIGFILE is left as Answers sets it, which the first
    // test relies on as the blank name.
    lnplan::Answers answers = [] {
        lnplan::Answers a;
        a.PLOTDIG = 1;
        return a;
    }();
};

TEST_F(Source, BlankNameReadsTheDefaultOfTheProjectType) {
    struct Case {
        std::int32_t type;
        const char* file;
    } const cases[] = {{2, "POLY.CNT"}, {3, "POLY.RKP"}, {6, "POLY.PIT"}};
    // Files of earlier rounds stay in the folder, so each one gets its own elevation: 102, 103 and
    // 106. The header then tells which file was really read.
    for (const Case& c : cases) {
        store::Project p = rock_project();
        p.ITYPE = c.type;
        support::PolygonText().contour(100 + c.type, {{1, 2}, {3, 4}}).write(c.file);
        const lnplan::PolylineSource src = lnplan::load_polyline_source(answers, p, 1, 1);
        // The source gives back the name it settled on, with trailing blanks that have to be cut
        // before comparing.
        EXPECT_EQ(fortio::rtrim(src.DIGFILE), c.file);
        ASSERT_EQ(src.lines.size(), 1u) << c.file;
        EXPECT_EQ(src.lines.headers[0].first, 100 + c.type);
        EXPECT_EQ(src.lines.count(0), 2u);
        EXPECT_FALSE(src.bad_header);
        EXPECT_FALSE(fortio::channels().is_open(kInputChannel));
    }
}

// The first line is skipped as a heading, and the pairs after it become one polyline even when
// there are none.
TEST_F(Source, PointListsOfAnyLengthAreOnePolylineAtZero) {
    answers.XYLIST = 1;
    answers.DIGFILE = fortio::pad("POINTS.XY", 512);
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::array<double, 2>> points;
    };
    // The heading makes 25,001 lines of 25,000 points; the loop below recognises this case by that
    // number.
    std::vector<std::string> long_list{"X Y"};
    for (int i = 0; i < 25'000; ++i) long_list.push_back(std::to_string(i) + " " + std::to_string(i) + ".5");
    // In the second case "5 x" ends the list without an error, and the good pair 6 7 after it is
    // not taken.
    const std::vector<Case> cases = {
        {"a header line only", {"EAST NORTH"}, {}},
        {"to the first pair that cannot be read", {"E N", "1.25 2", "3,4", "5 x", "6 7"}, {{1.25, 2}, {3, 4}}},
        {"a point may continue on the next line", {"E N", "1.5", "2.5"}, {{1.5, 2.5}}},
        {"25,000 points", long_list, {}},
    };
    for (const Case& c : cases) {
        support::write_lines("POINTS.XY", c.lines);
        const lnplan::PolylineSource src = load();
        ASSERT_EQ(src.lines.size(), 1u) << c.what;
        const store::PolygonHeader& h = src.lines.headers[0];
        EXPECT_EQ(h.first, 0) << c.what;
        EXPECT_EQ(h.second, 0) << c.what;
        EXPECT_EQ(h.code, 0) << c.what;
        // The expected points of the long list are left empty, so only its count and last point
        // are checked and the general comparison is skipped.
        if (c.lines.size() == 25'001) {
            ASSERT_EQ(src.lines.count(0), 25'000u);
            EXPECT_EQ(src.lines.xs(0)[24'999], 24'999);
            EXPECT_EQ(src.lines.ys(0)[24'999], 24'999.5);
            continue;
        }
        ASSERT_EQ(src.lines.count(0), c.points.size()) << c.what;
        for (std::size_t j = 0; j < c.points.size(); ++j) {
            EXPECT_EQ(src.lines.xs(0)[j], c.points[j][0]) << c.what;
            EXPECT_EQ(src.lines.ys(0)[j], c.points[j][1]) << c.what;
        }
    }

    // A file without even its heading line is refused with the same box as a missing file, whereas
    // a heading alone gives a polyline of no points.
    support::write_lines("EMPTY.XY", {});
    answers.DIGFILE = fortio::pad("EMPTY.XY", 512);
    EXPECT_EQ(refused(), std::vector<std::string>{"ERROR opening digitized input file"});
    answers.DIGFILE = fortio::pad("NONE.XY", 512);
    EXPECT_EQ(refused(), std::vector<std::string>{"ERROR opening digitized input file"});
}

TEST_F(Source, MapReferenceReadsTheTracesAndLeavesNoScratchFile) {
    const fs::path maps = folder_.path() / "maps";
    fs::create_directories(maps);
    support::write_map_names(maps, {"Rock outlines"});
    // The text of a trace becomes the elevation in the header, so "1260.0" is read back as 1260.
    support::write_map(maps, 1, {support::trace("1250.0", {{1, 2}, {3, 4}}), support::trace("1260.0", {{5, 6}})});
    // The reference is a folder and a map name, each after an @. The name is given in capitals to
    // show that case does not matter.
    answers.DIGFILE = fortio::pad("@" + maps.string() + "@ROCK OUTLINES", 512);
    const lnplan::PolylineSource src = load();
    ASSERT_EQ(src.lines.size(), 2u);
    EXPECT_EQ(src.lines.headers[1].first, 1260);
    EXPECT_EQ(src.lines.xs(1)[0], 5);
    EXPECT_FALSE(fortio::channels().is_open(kInputChannel));
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_EQ(e.path().filename().string().rfind("strativa-map-" + std::to_string(::getpid()) + "-", 0),
                  std::string::npos)
            << e.path();

    // No map is called Roads. The box quotes the whole reference without its padding.
    answers.DIGFILE = fortio::pad("@" + maps.string() + "@Roads", 512);
    EXPECT_EQ(refused(), std::vector<std::string>{"Error: Could not open @" + maps.string() + "@Roads"});
    answers.DIGFILE = fortio::pad("MISSING.RKP", 512);
    EXPECT_EQ(refused(), std::vector<std::string>{"Error: Could not open MISSING.RKP"});
}

// Three outcomes are told apart: a bad header sets a flag and keeps what came before, an early end
// only drops the unfinished polyline, and a bad point stops the program.
TEST_F(Source, FaultsOfAPolylineFile) {
    answers.DIGFILE = fortio::pad("ROCK.RKP", 512);
    // A header that cannot be read stays as the mark where each plot ends.
    support::PolygonText().polygon(1010, 1020, 4, 1).point(5, 6).polygon(1010, 1020, 5, 0).line("*** end ***")
        .polygon(1, 1, 1, 0).write("ROCK.RKP");
    lnplan::PolylineSource src = load();
    // The second polyline has no points but still counts; the one after the unreadable line is not
    // read.
    EXPECT_EQ(src.lines.size(), 2u);
    EXPECT_TRUE(src.bad_header);

    // A file that ends within a polyline keeps the polylines before it.
    support::PolygonText().polygon(1010, 1020, 4, 1).point(5, 6).polygon(1010, 1020, 5, 3).point(1, 1)
        .write("ROCK.RKP");
    src = load();
    EXPECT_EQ(src.lines.size(), 1u);
    EXPECT_FALSE(src.bad_header);

    support::PolygonText().polygon(1010, 1020, 4, 2).point(5, 6).line("7 seven").write("ROCK.RKP");
    EXPECT_EQ(refused(), std::vector<std::string>{"ERROR: Cannot read a point of ROCK.RKP, line 3"});
    // 1e300 is a well-formed number, yet it is refused, and this box names the polyline and the
    // point where the case above names the line.
    support::PolygonText().polygon(1010, 1020, 4, 2).point(5, 6).point(7, 1e300).write("ROCK.RKP");
    EXPECT_EQ(refused(), std::vector<std::string>{"ERROR: Cannot read a point of ROCK.RKP, polyline 1, point 2"});

    // PLOTDIG not 1 and no outlines: nothing is opened, nothing drawn.
    answers.PLOTDIG = 0;
    // The file does not exist, so a load without an error shows that it was not looked for.
    answers.DIGFILE = fortio::pad("ABSENT.RKP", 512);
    src = load();
    EXPECT_EQ(src.lines.size(), 0u);
    EXPECT_FALSE(src.bad_header);
}

// The copied polyline comes first and one outline for each level follows, so levels 2 and 3 give
// three polylines in all.
TEST_F(Source, RockProjectWithOutlinesDrawsTheWorkFile) {
    support::write_triangles("ORE.TRI",
                             support::box_solid(3, {kEast + 20, kNorth + 20, 1000}, {kEast + 60, kNorth + 60, 1030}));
    answers.SHOWOUTLINES[1] = 1, answers.TRIFILE[1] = fortio::pad("ORE.TRI", 200);
    support::PolygonText().polygon(1012.34, 1020, 4, 1).point(5, 6).line("not a header").write("POLY.RKP");
    lnplan::PolylineSource src = load(2, 3);
    ASSERT_EQ(src.lines.size(), 3u);
    EXPECT_FALSE(src.bad_header) << "the copy stopped at the bad header";
    EXPECT_EQ(src.lines.headers[0].first, 1012.3f) << "copied with one decimal";
    EXPECT_EQ(src.lines.headers[1].first, 1015.0f);
    EXPECT_EQ(src.lines.headers[2].first, 1025.0f);
    EXPECT_EQ(src.lines.headers[2].code, 3);
    EXPECT_FALSE(fortio::channels().is_open(kInputChannel));
    EXPECT_FALSE(fortio::channels().is_open(kWorkChannel));
    for (int unit : {kInputChannel, kWorkChannel})
        EXPECT_FALSE(fs::exists(fs::temp_directory_path() / ("strativa-lnplan-" + std::to_string(::getpid()) + "-" +
                                                             std::to_string(unit) + ".tmp")))
            << "no scratch file left on " << unit;

    // Outlines alone: PLOTDIG 0 opens no polyline file.
    answers.PLOTDIG = 0;
    // With POLY.RKP gone, a load that still succeeds shows that outlines do not depend on it when
    // PLOTDIG is 0.
    fs::remove("POLY.RKP");
    src = load(1, 1);
    ASSERT_EQ(src.lines.size(), 1u);
    EXPECT_EQ(src.lines.headers[0].first, 1005.0f);

    // The outlines are a rock project's only: elsewhere the file alone.
    answers.PLOTDIG = 1;
    support::PolygonText().contour(1250, {{1, 2}}).write("POLY.CNT");
    // The outline switch and ORE.TRI are still set, so a count of one shows that a type 2 project
    // ignores them.
    store::Project topo = rock_project();
    topo.ITYPE = 2;
    src = lnplan::load_polyline_source(answers, topo, 1, 1);
    EXPECT_EQ(src.lines.size(), 1u);

    // The file was removed above; it has to exist again so that the missing triangle file is the
    // only fault.
    support::PolygonText().polygon(1010, 1020, 4, 0).write("POLY.RKP");
    answers.TRIFILE[1] = fortio::pad("GONE.TRI", 200);
    EXPECT_EQ(refused(), std::vector<std::string>{"ERROR: Cannot open triangle file GONE.TRI"});
}

}  // namespace
