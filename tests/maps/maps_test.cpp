/*
 * Checks how a map is found by name and copied to a text channel, and how map references are
 * built, split, shown and chosen. The copying tests lay out a scratch folder with a names file and
 * map data, call MAPCHOOSE or MAPCOPY on kUnit, and compare what lines_on reads back with the
 * lines polyline builds. The position of a name in the names file is the number of its map, which
 * ties write_map_names to write_map. istat carries the outcome: 1 for a copied map, 0 for an
 * ordinary file, -1 for a failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "platform/kit.hpp"
#include "plot/mapfiles.hpp"
#include "plot/maps.hpp"
#include "support/box_recorder.hpp"
#include "support/map_builder.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;
using support::trace;

namespace {

// The channel the copies go to. It has to stay clear of 2, where the names file remains open, and
// of 58 and 59, which MAPCOPY refuses as a target.
constexpr int kUnit = 9;

// Steps of 10.25 and -0.125 are exact in binary, so no rounding enters the expected text. Even the
// 100000th point of a line from x = 1, at 1 + 10.25 * 99999 = 1024990.75, fits a 4-byte real
// exactly.
std::vector<std::pair<double, double>> line_points(int n, double x0, double y0) {
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < n; ++i) p.push_back({x0 + 10.25 * i, y0 - 0.125 * i});
    return p;
}

// Every line left on the channel, from where it stands.
std::vector<std::string> lines_on(int unit) {
    // There is no rewind here, so a match with a whole expected file also shows that the routine
    // left the channel at its first line. A second call without a new copy in between finds
    // nothing.
    std::vector<std::string> out;
    std::string l;
    auto& f = fortio::channels().text(unit);
    while (f.read_line(l)) out.push_back(l);
    return out;
}

// Builds one expected trace: the header as the caller spells it, then a line " x y" for each
// point. It suits only coordinates with a short binary form; 0.1 would come out as
// 0.10000000000000001, while the copy writes 0.1.
std::vector<std::string> polyline(const std::string& header, const std::vector<std::pair<double, double>>& pts) {
    std::vector<std::string> out{header};
    // A %.17g number takes at most 24 characters, so two of them with their blanks and the closing
    // null fit easily.
    char buf[100];
    // The points of the tests are short binary fractions, written exactly.
    for (const auto& [x, y] : pts) {
        std::snprintf(buf, sizeof buf, " %.17g %.17g", x, y);
        out.push_back(buf);
    }
    return out;
}

// The map folder of the tests: names 1..4, map 3 "Topography" with every
// kind of trace, map 2 "Roads".
struct MapFolder {
    support::ScratchDir dir;
    fs::path maps;
    // The sizes 12 and 3 come back as the point counts in the headers of expected_map3, so they
    // have to be changed together.
    std::vector<std::pair<double, double>> first = line_points(12, 4500.5, 1200.25);
    std::vector<std::pair<double, double>> second = line_points(3, 10, 20);

    // The sub folder may have several levels or hold an "@"; some tests rely on that to make
    // awkward references. Maps 1 and 4 get a name but no data, which gives the failure cases a
    // name that is found and a map that is not.
    explicit MapFolder(const std::string& sub = "maps") {
        maps = dir.path() / sub;
        fs::create_directories(maps);
        support::write_map_names(maps, {"Pit outline", "Roads", "Topography", "TOPOGRAPHY 2"});
        // Only the first and last labels are numbers, so two of the six traces are expected in the
        // copy. The other four stand between them, which shows that a skipped trace does not stop
        // the copying.
        support::write_map(maps, 3,
                           {
                               trace("1250.0", first),
                               trace(std::string(16, '\\'), line_points(2, 0, 0)),
                               trace(std::string(16, '|'), line_points(2, 0, 0)),
                               trace(plot::empty_pattern(), line_points(2, 0, 0)),
                               trace("ROAD", line_points(2, 0, 0)),
                               trace("1.5E3", second),
                           });
        support::write_map(maps, 2, {trace("7", line_points(1, 5, 5))});
    }
    // The name goes in unchanged, so the caller has to give it in capitals for the search to
    // succeed.
    std::string ref(const std::string& name) const { return "@" + maps.string() + "@" + name; }
};

// Map 3's expected scratch file.
std::vector<std::string> expected_map3(const MapFolder& m) {
    // The label is expected as a number with one decimal, right-aligned in eight columns: "1250.0"
    // gives "  1250.0", and "1.5E3" gives "  1500.0".
    auto a = polyline("  1250.0 0.0  0.0     12", m.first);
    auto b = polyline("  1500.0 0.0  0.0      3", m.second);
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Mapchoose, ReferenceFindsTheMapAndCopiesItsTraces) {
    MapFolder m;
    // Starts at a value no outcome uses, so a call that left istat alone would be noticed.
    std::int32_t istat = -9;
    // The reference is filled with blanks to 512 characters, and those trailing blanks must not
    // count as part of the map name.
    plot::MAPCHOOSE(fortio::pad(m.ref("TOPOGRAPHY"), 512), kUnit, istat);
    ASSERT_EQ(istat, 1);
    EXPECT_EQ(lines_on(kUnit), expected_map3(m));
    // The data files are closed again; the names file stays open on 2.
    EXPECT_FALSE(fortio::channels().is_open(58));
    EXPECT_FALSE(fortio::channels().is_open(59));
    EXPECT_TRUE(fortio::channels().is_open(2));
}

TEST(Mapchoose, ReferenceNamesAreCapitals) {
    MapFolder m;
    std::int32_t istat = 0;
    // The names file spells this name just so, yet the search fails: stored names are compared as
    // capitals, while the reference is taken as it is given.
    plot::MAPCHOOSE(m.ref("Topography"), kUnit, istat);
    EXPECT_EQ(istat, -1);
    EXPECT_FALSE(fortio::channels().is_open(kUnit));
    plot::MAPCHOOSE(m.ref("TOPOGRAPHY 2"), kUnit, istat);  // a name of map 4, which has no files
    EXPECT_EQ(istat, -1);
    // The stored name is "Roads", found through its capitals; the label "7" is then written as
    // 7.0.
    plot::MAPCHOOSE(m.ref("ROADS"), kUnit, istat);
    ASSERT_EQ(istat, 1);
    EXPECT_EQ(lines_on(kUnit), polyline("     7.0 0.0  0.0      1", line_points(1, 5, 5)));
}

TEST(Mapchoose, OrdinaryFileOpensDirectly) {
    support::ScratchDir dir;
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before MAPCHOOSE opens it.
    std::ofstream("POLY.CNT") << "  100.0 0.0 0.0 2\r\n1 2\r\n3 4\r\n";
    std::int32_t istat = -9;
    // The file was created as POLY.CNT and is asked for in small letters, so opening must not
    // depend on case.
    plot::MAPCHOOSE(fortio::pad("poly.cnt", 512), kUnit, istat);
    ASSERT_EQ(istat, 0);
    // The lines come back as they were written, without the carriage returns and without being
    // rebuilt like a map's traces.
    EXPECT_EQ(lines_on(kUnit), (std::vector<std::string>{"  100.0 0.0 0.0 2", "1 2", "3 4"}));
    plot::MAPCHOOSE("MISSING.CNT", kUnit, istat);
    EXPECT_EQ(istat, -1);
}

// Splitting at the second "@" instead would give a folder ending in "some" and a map called
// "where@TOPOGRAPHY".
TEST(Mapchoose, FolderWithAnAtSignSplitsAtTheLast) {
    MapFolder m("some@where");
    std::int32_t istat = 0;
    plot::MAPCHOOSE(m.ref("TOPOGRAPHY"), kUnit, istat);
    ASSERT_EQ(istat, 1);
    EXPECT_EQ(lines_on(kUnit), expected_map3(m));
}

TEST(Mapchoose, BackslashesAndAnyCaseOfFileNames) {
    support::ScratchDir dir;
    fs::create_directories(dir.path() / "Maps");
    // The names file is written in small letters here, so it is found only if the search for it
    // ignores case.
    support::write_map_names(dir.path() / "Maps", {"A", "TOPO"}, "tsrx0000.nms");
    support::write_map(dir.path() / "Maps", 2, {trace("  12.5", line_points(2, 1, 1))}, true);
    std::string folder = (dir.path() / "Maps").string();
    // On a system whose separator is "/", this turns the path into one that must be translated
    // back before the folder can be found.
    for (char& c : folder)
        if (c == '/') c = '\\';
    std::int32_t istat = 0;
    plot::MAPCHOOSE("@" + folder + "@TOPO", kUnit, istat);
    ASSERT_EQ(istat, 1);
    EXPECT_EQ(lines_on(kUnit), polyline("    12.5 0.0  0.0      2", line_points(2, 1, 1)));
}

TEST(Mapchoose, FailuresTable) {
    MapFolder m;
    // The folder exists but is empty, so the failure comes from the absent names file and not from
    // an absent folder.
    fs::create_directories(m.dir.path() / "empty");
    const std::string cases[] = {
        "@",                                                  // no folder, no second "@"
        "@" + m.maps.string(),                               // no second "@"
        "@" + (m.dir.path() / "empty").string() + "@TOPOGRAPHY",  // no names file
        m.ref("NOT THERE"),                                   // not in the names file
        m.ref("PIT OUTLINE"),                                 // map 1 has no data files
    };
    for (const auto& c : cases) {
        // Starts at 0, which means success, so a failing call has to set -1 itself.
        std::int32_t istat = 0;
        plot::MAPCHOOSE(c, kUnit, istat);
        EXPECT_EQ(istat, -1) << c;
        EXPECT_FALSE(fortio::channels().is_open(kUnit)) << c;
    }
}

// The names file is searched up to its 5000th record, beyond the 2000 names
// the map list shows.
TEST(Mapchoose, SearchesTheFirst5000Names) {
    support::ScratchDir dir;
    std::vector<std::string> names;
    // Record i holds "MAP i", so the number in a name is also the number of its map.
    for (int i = 1; i <= 5001; ++i) names.push_back("MAP " + std::to_string(i));
    support::write_map_names(dir.path(), names);
    support::write_map(dir.path(), 5000, {trace("5", line_points(1, 1, 1))});
    // Map 2500 lies past the 2000 names of the list but within the 5000 that are searched.
    support::write_map(dir.path(), 2500, {trace("6", line_points(1, 2, 2))});
    const std::string at = "@" + dir.path().string() + "@";
    std::int32_t istat = 0;
    plot::MAPCHOOSE(at + "MAP 2500", kUnit, istat);
    ASSERT_EQ(istat, 1);
    EXPECT_EQ(lines_on(kUnit), polyline("     6.0 0.0  0.0      1", line_points(1, 2, 2)));
    // The channel still holds the copy of map 2500. Only the lines of map 5000 are expected below,
    // so a new copy has to replace the old one.
    plot::MAPCHOOSE(at + "MAP 5000", kUnit, istat);
    ASSERT_EQ(istat, 1);
    EXPECT_EQ(lines_on(kUnit), polyline("     5.0 0.0  0.0      1", line_points(1, 1, 1)));
    // The last successful call left the channel open. Closing it first makes the is_open check
    // below speak for the failing call alone.
    fortio::channels().close(kUnit);
    plot::MAPCHOOSE(at + "MAP 5001", kUnit, istat);
    EXPECT_EQ(istat, -1);
    EXPECT_FALSE(fortio::channels().is_open(kUnit));
}

TEST(Mapchoose, LongFolderPathsAreNotCut) {
    // The sub folder alone is 70 + 1 + 40 = 111 characters long, before the scratch path and the
    // map name are added.
    MapFolder m(std::string(70, 'd') + "/" + std::string(40, 'e'));
    std::int32_t istat = 0;
    plot::MAPCHOOSE(m.ref("TOPOGRAPHY"), kUnit, istat);
    ASSERT_EQ(istat, 1);
    EXPECT_EQ(lines_on(kUnit), expected_map3(m));
}

TEST(Mapcopy, DamagedTracesAndWideNumbers) {
    support::ScratchDir dir;
    // The two damaged traces come first and are expected to vanish whole, header included, while
    // the traces after them are still copied.
    auto bad_count = trace("10", line_points(4, 0, 0));
    bad_count.count_shift = 1;  // count disagrees with FIRST and LAST
    auto bad_last = trace("20", line_points(4, 0, 0));
    bad_last.last_shift = 2;  // LAST disagrees with the count
    // A count of six digits tests the width of the count in the header, along with the copying of
    // a long trace.
    std::vector<std::pair<double, double>> many = line_points(100000, 1, 2);
    support::write_map(dir.path(), 12,
                       {bad_count, bad_last, trace("123456789.0", line_points(1, 3, 3)), trace("-5", many),
                        trace("30", line_points(5, 7, 7))},
                       false, 2);  // the last trace lost its last two points
    std::int32_t istat = 0;
    plot::MAPCOPY(dir.path().string(), 12, kUnit, istat);
    ASSERT_EQ(istat, 1);
    auto got = lines_on(kUnit);
    // The label passes through a 4-byte real. Between 2^26 and 2^27 these lie 8 apart, so
    // 123456789 becomes 123456792. The text is also wider than eight columns and must run over
    // rather than be cut.
    std::vector<std::string> want = polyline("123456792.0 0.0  0.0      1", line_points(1, 3, 3));
    auto b = polyline("    -5.0 0.0  0.0  100000", many);
    want.insert(want.end(), b.begin(), b.end());
    // Five points were written and two were lost, so the header has to give the 3 points that are
    // really there.
    auto c = polyline("    30.0 0.0  0.0      3", line_points(3, 7, 7));
    want.insert(want.end(), c.begin(), c.end());
    // The sizes are compared first so that the loop cannot index past the end. It then stops at
    // the first difference, which is easier to read than a mismatch between two lists of 100007
    // lines.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << i;
    plot::MAPCOPY(dir.path().string(), 13, kUnit, istat);
    EXPECT_EQ(istat, -1);
}

// A trace with a coordinate no reader takes is skipped whole; the map is
// still copied. Points are 4-byte reals in the map's own terms: a larger
// coordinate counts as one that is not finite.
TEST(Mapcopy, TracesWithNonFiniteCoordinatesAreSkipped) {
    MapFolder m;
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // The largest finite 4-byte real, held as a double so that values just above it can be formed.
    const double big = std::numeric_limits<float>::max();
    // The bad value stands in x or y, and in a first or last point, since one is enough to drop
    // the trace. 1e300 is finite as a double but not as a 4-byte real. Trace 70 lies just past the
    // limit, far enough that rounding would not bring it back, and trace 80 lies exactly on it and
    // is kept.
    support::write_map(m.maps, 5,
                       {trace("10", {{1, 2}, {nan, 4}}), trace("20", line_points(2, 5, 5)),
                        trace("30", {{1, inf}}), trace("40", {{-inf, 0}, {1, 1}}), trace("50", {{1e300, 2}}),
                        trace("60", {{1, 2}, {3, -1e300}}), trace("70", {{big * 1.0000001, 0}}),
                        trace("80", {{big, -big}})});
    std::int32_t istat = 0;
    plot::MAPCOPY(m.maps.string(), 5, kUnit, istat);
    ASSERT_EQ(istat, 1);
    std::vector<std::string> want = polyline("    20.0 0.0  0.0      2", line_points(2, 5, 5));
    want.push_back("    80.0 0.0  0.0      1");
    want.push_back(" 3.4028234663852886e+38 -3.4028234663852886e+38");
    EXPECT_EQ(lines_on(kUnit), want);
    // MAPCHOOSE copies through the same steps.
    support::write_map(m.maps, 3, {trace("10", {{nan, nan}}), trace("1250.0", m.first)});
    // Map 3 has been rewritten with a trace of NaN ahead of the good one, so only the 1250.0 trace
    // may appear.
    plot::MAPCHOOSE(fortio::pad(m.ref("TOPOGRAPHY"), 512), kUnit, istat);
    ASSERT_EQ(istat, 1);
    EXPECT_EQ(lines_on(kUnit), polyline("  1250.0 0.0  0.0     12", m.first));
}

TEST(Mapcopy, PointsAreWrittenAtFullPrecision) {
    support::ScratchDir dir;
    // 123456.789012345678 would become 123456.7890625 as a 4-byte real, so the exact comparison
    // below fails if the copy narrows its points.
    support::write_map(dir.path(), 1, {trace("5", {{0.1, 1e21}, {123456.789012345678, -2.5e-7}})});
    std::int32_t istat = 0;
    plot::MAPCOPY(dir.path().string(), 1, kUnit, istat);
    ASSERT_EQ(istat, 1);
    auto got = lines_on(kUnit);
    // Guards the use of got[1] and got[2] below.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1], " 0.1 1e+21");
    double x = 0, y = 0;
    // The text is read back into numbers because the test fixes the value of the point, not the
    // digits used to write it.
    ASSERT_EQ(std::sscanf(got[2].c_str(), "%lf %lf", &x, &y), 2);
    EXPECT_EQ(x, 123456.789012345678);
    EXPECT_EQ(y, -2.5e-7);
}

// 58 and 59 hold the map's own files while it is copied.
TEST(Mapcopy, ScratchChannelOfTheMapFilesIsRefused) {
    support::ScratchDir dir;
    support::write_map(dir.path(), 1, {trace("5", line_points(2, 0, 0))});
    // Each unit is tried in turn, and after the refusal neither of the two channels may be left
    // open.
    for (std::int32_t unit : {58, 59}) {
        std::int32_t istat = 0;
        plot::MAPCOPY(dir.path().string(), 1, unit, istat);
        EXPECT_EQ(istat, -1) << unit;
        EXPECT_FALSE(fortio::channels().is_open(58));
        EXPECT_FALSE(fortio::channels().is_open(59));
    }
}

TEST(Mapcopy, MapWithoutCopyableTracesGivesAnEmptyFile) {
    support::ScratchDir dir;
    support::write_map(dir.path(), 1, {trace("ROAD", line_points(2, 0, 0))});
    std::int32_t istat = 0;
    plot::MAPCOPY(dir.path().string(), 1, kUnit, istat);
    // A map with nothing to copy still counts as copied; -1 is kept for a map that cannot be found
    // or read.
    ASSERT_EQ(istat, 1);
    EXPECT_TRUE(lines_on(kUnit).empty());
}

TEST(MapNames, SpecAndPathAreInverse) {
    // Filled with x so that any position MAPSPEC fails to blank shows up in the comparison.
    std::string name(512, 'x');
    plot::MAPSPEC("D:\\MAPS\\TSRX0000.NMS", fortio::pad("PIT", 64), name);
    EXPECT_EQ(name, fortio::pad("@D:\\MAPS@PIT", 512));
    std::string nms, map;
    // Only the folder is kept in a reference, so NMSPATH puts the fixed name TSRX0000.NMS back
    // behind it.
    plot::NMSPATH(name, nms, map);
    EXPECT_EQ(nms, "D:\\MAPS\\TSRX0000.NMS");
    EXPECT_EQ(map, fortio::pad("PIT", 64));
    // A name without a leading "@" is no reference: the names file is then given without a folder
    // and the map name is 64 blanks.
    plot::NMSPATH(fortio::pad("POLY.CNT", 512), nms, map);
    EXPECT_EQ(nms, "TSRX0000.NMS");
    EXPECT_EQ(map, std::string(64, ' '));
    plot::NMSPATH("@a@b@C", nms, map);
    EXPECT_EQ(nms, "a@b\\TSRX0000.NMS");
    EXPECT_EQ(fortio::rtrim(map), "C");
    // A names file of the current folder has no folder part.
    std::string short_name(20, ' ');
    // The result is padded to the length the caller's string already has, here 20, and the empty
    // folder leaves two "@" side by side.
    plot::MAPSPEC("TSRX0000.NMS", "TOPO", short_name);
    EXPECT_EQ(short_name, fortio::pad("@@TOPO", 20));
}

TEST(MapNames, LabelValues) {
    // A refused label has to give the value 0 along with ierr -1. Both results start at 99 in the
    // loop, so either one left unset is noticed.
    struct Case {
        std::string label;
        int ierr;
        float value;
    } cases[] = {
        {"1250.0", 0, 1250.0f},  {"  -3.5e2   ", 0, -350.0f}, {"1.5D1", 0, 15.0f},   {"+7", 0, 7.0f},
        {".5", 0, 0.5f},         {"5.", 0, 5.0f},            {"-.25", 0, -0.25f},   {"ROAD", -1, 0},
        {"", -1, 0},             {"1.2.3", -1, 0},            {"12 34", -1, 0},      {"1e", -1, 0},
        {".", -1, 0},            {"-", -1, 0},                {std::string(16, '\\'), -1, 0},
        {plot::field16_text(plot::empty_pattern()), -1, 0},
    };
    for (const auto& c : cases) {
        float v = 99;
        std::int32_t ierr = 99;
        // Short labels are padded to the 16 characters of the label field; a longer one keeps its
        // own length so that nothing is cut off.
        plot::LBLVAL(fortio::pad(c.label, std::max<std::size_t>(16, c.label.size())), v, ierr);
        EXPECT_EQ(ierr, c.ierr) << c.label;
        EXPECT_EQ(v, c.value) << c.label;
    }
}

TEST(MapNames, ShowInTwoFields) {
    support::BoxRecorder boxes;
    auto& k = platform::kit();
    // MAPSHOW writes into fields 1001 and 1003 of the dialog, so one has to be loaded and selected
    // before the calls.
    k.dialog_load(10107);
    k.dialog_select(10107);
    plot::MAPSHOW(fortio::pad("POLY.CNT", 512), 1001, 1003);
    EXPECT_EQ(k.get_string(1001), "Data will come from ASCII file:");
    EXPECT_EQ(k.get_string(1003), "POLY.CNT");
    plot::MAPSHOW(fortio::pad("@D:\\MAPS@TOPO", 512), 1001, 1003);
    EXPECT_EQ(k.get_string(1001), "Tessaro Directory: D:\\MAPS");
    EXPECT_EQ(k.get_string(1003), "Map Name: TOPO");
    // Of these 80 characters the last 64 are expected behind the dots: 14 of the a's and all 50
    // b's. The two letters show that the end of the path is kept and not its start.
    const std::string folder = std::string(30, 'a') + std::string(50, 'b');
    plot::MAPSHOW(fortio::pad("@" + folder + "@X", 512), 1001, 1003);
    EXPECT_EQ(k.get_string(1001), "Tessaro Directory: ..." + folder.substr(16));
    // An ordinary file name is shown whole, however long.
    const std::string file = std::string(150, 'f') + ".CNT";
    plot::MAPSHOW(fortio::pad(file, 512), 1001, 1003);
    EXPECT_EQ(k.get_string(1003), file);
    // The lines of a reference are cut at 128 characters.
    plot::MAPSHOW(fortio::pad("@D:\\MAPS@" + std::string(200, 'M'), 512), 1001, 1003);
    // "Map Name: " takes 10 of the 128 characters, which leaves 118 for the name.
    EXPECT_EQ(k.get_string(1003), "Map Name: " + std::string(118, 'M'));
    k.dialog_unload();
}

TEST(MapNames, ChooserListsSortedCapitalNames) {
    support::ScratchDir dir;
    support::write_map_names(dir.path(), {"roads", "Topography", "PIT", "Drill Plan"});
    support::BoxRecorder boxes;
    auto& k = platform::kit();
    k.dialog_load(10107);
    std::vector<std::string> listed;
    int preselected = 0;
    std::string caption;
    // The answer runs when MAPNMS shows its dialog. It uses EXPECT throughout, because an ASSERT
    // returns without a value and cannot stand in a function that returns the pressed button.
    boxes.script().answer([&](platform::Dialog& d) {
        caption = d.caption;
        // Dialog 10530 of the resource set, modal beside the main window,
        // the focus on its list.
        EXPECT_EQ(d.id, 10530);
        EXPECT_EQ(d.type, platform::ShowType::Modal);
        EXPECT_EQ(d.x, platform::kit().window().x + 50);
        EXPECT_EQ(d.y, platform::kit().window().y + 50);
        EXPECT_EQ(d.focus, plot::kMapListBox);
        const platform::Control* text = d.control(plot::kMapListText);
        EXPECT_TRUE(text && text->text == "Select Map" && text->align == platform::Align::Centre);
        const auto buttons = d.buttons();
        EXPECT_EQ(buttons.size(), 2u);
        // The failed EXPECT above does not stop the test, so the buttons are indexed only when
        // both are there.
        if (buttons.size() == 2) {
            EXPECT_EQ(buttons[0]->id, platform::kOK);
            EXPECT_EQ(buttons[0]->kind, platform::ControlKind::DefaultButton);
            EXPECT_EQ(buttons[0]->text, "&OK");
            EXPECT_EQ(buttons[1]->id, platform::kCancel);
            EXPECT_EQ(buttons[1]->text, "&Cancel");
        }
        auto* list = d.control(plot::kMapListBox);
        listed = list->items;
        preselected = list->selected;
        // Positions in the list count from 1: the second of the sorted names is PIT, which is what
        // map must hold afterwards.
        list->selected = 2;
        return platform::kOK;
    });
    std::string map = fortio::pad("ROADS", 64);
    plot::MAPNMS("TSRX0000.NMS", map, 10107);
    EXPECT_EQ(caption, "Choose Tessaro Map File");
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(fortio::rtrim(listed[0]), "DRILL PLAN");
    EXPECT_EQ(fortio::rtrim(listed[1]), "PIT");
    EXPECT_EQ(fortio::rtrim(listed[2]), "ROADS");
    EXPECT_EQ(fortio::rtrim(listed[3]), "TOPOGRAPHY");
    // ROADS was passed in and is third in sorted order, although it comes first in the names file.
    EXPECT_EQ(preselected, 3);
    EXPECT_EQ(map, fortio::pad("PIT", 64));
    // The dialog named in the call has to be current again once the chooser is gone.
    EXPECT_EQ(k.current_dialog(), 10107);
    EXPECT_FALSE(fortio::channels().is_open(15));

    // Cancel keeps the name; a name not in the list preselects the first.
    boxes.script().answer([&](platform::Dialog& d) {
        preselected = d.control(plot::kMapListBox)->selected;
        // Moves the selection before cancelling, so a chooser that ignored the button would return
        // TOPOGRAPHY.
        d.control(plot::kMapListBox)->selected = 4;
        return platform::kCancel;
    });
    map = fortio::pad("ELSEWHERE", 64);
    plot::MAPNMS("tsrx0000.nms", map, 10107);
    EXPECT_EQ(preselected, 1);
    EXPECT_EQ(map, fortio::pad("ELSEWHERE", 64));
}

TEST(MapNames, ChooserListsAtMost2000) {
    support::ScratchDir dir;
    std::vector<std::string> names;
    // All the numbers have five digits, so sorting the names as text keeps them in order of
    // number.
    for (int i = 0; i < 2100; ++i) names.push_back("MAP" + std::to_string(10000 + i));
    support::write_map_names(dir.path(), names);
    support::BoxRecorder boxes;
    std::size_t listed = 0;
    boxes.script().answer([&](platform::Dialog& d) {
        listed = d.control(plot::kMapListBox)->items.size();
        // The selection is left alone. With a blank name passed in, the first entry is
        // preselected, and OK returns it.
        return platform::kOK;
    });
    std::string map(64, ' ');
    plot::MAPNMS("TSRX0000.NMS", map, 0);
    EXPECT_EQ(listed, 2000u);
    EXPECT_EQ(fortio::rtrim(map), "MAP10000");
}

TEST(MapNames, ChooserWithoutNamesFile) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    std::string map = fortio::pad("KEEP", 64);
    // The message is expected to name only the file, without the folder it was looked for in.
    plot::MAPNMS("nowhere\\TSRX0000.NMS", map, 0);
    EXPECT_EQ(boxes.infos(), (std::vector<std::string>{" Cannot find/open Tessaro Map Names Data File TSRX0000.NMS"}));
    EXPECT_EQ(map, fortio::pad("KEEP", 64));
    // A names file that cannot be opened.
    fs::create_directory("TSRX0000.NMS");
    // A folder now bears the name of the names file, so something is found but cannot be opened as
    // text. That case gets a second line of advice, parted from the first by a carriage return.
    plot::MAPNMS("TSRX0000.NMS", map, 0);
    ASSERT_EQ(boxes.infos().size(), 2u);
    EXPECT_EQ(boxes.infos()[1], " Cannot find/open Tessaro Map Names Data File TSRX0000.NMS\r"
                                "Check to see that the Tessaro directory you chose is correct");
    EXPECT_EQ(map, fortio::pad("KEEP", 64));
}

}  // namespace
