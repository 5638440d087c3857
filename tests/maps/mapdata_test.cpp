/*
 * Exercises the map trace files end to end: building their names, opening a pair, writing traces,
 * checking the raw bytes on disk, and reading them back. Each map is a TR1 file of 64-byte index
 * records, one per trace, and a TR2 file of 16-byte records, where a trace takes six leading
 * records plus one per point. Points are local in memory and mostly global on disk. A typical test
 * opens with OPNFIL, sets ITRACE, NPT and the points, calls TRXPUT, closes the channels, then
 * reads with TRXGET followed by TRXREAD. File names are relative, so these tests run inside a
 * scratch directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "platform/clock.hpp"
#include "platform/stop.hpp"
#include "plot/mapdata.hpp"
#include "plot/mapfiles.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;
using plot::Field16;
using plot::MapState;

namespace {

// A map state writing and reading slot 1 on channels 50 and 51.
MapState slot_state(int mapt, double xoff = 1000, double yoff = 5000) {
    MapState m;
    // The arrays are indexed by slot number, and the tests use index 1 throughout. Every state
    // built here shares channels 50 and 51, so one state's files are closed before another opens
    // its own.
    m.TR1CH[1] = 50;
    m.TR2CH[1] = 51;
    m.MAPT[1] = mapt;
    m.XOFF = xoff;
    m.YOFF = yoff;
    // TRXATTR hands DEFATTR back when it cannot read the stored attribute.
    m.DEFATTR = plot::empty_pattern();
    return m;
}

// Cuts one fixed-length record out of a file, counting from 1: recl 16 and rec 8 give bytes 112 to
// 127. It reads the file by name, not through the channels, so callers close those first. The file
// must hold at least rec full records, as the range is not checked.
std::vector<std::byte> record(const std::string& file, std::size_t recl, int rec) {
    auto b = fortio::read_all_bytes(file);
    return std::vector<std::byte>(b.begin() + static_cast<long>(recl) * (rec - 1),
                                  b.begin() + static_cast<long>(recl) * rec);
}

TEST(MapData, NamesOfDataFiles) {
    std::string n;
    plot::TRXNAME(7, n);
    EXPECT_EQ(n, "TSRX0007");
    plot::TRXNAME(1234, n);
    EXPECT_EQ(n, "TSRX1234");
    // An extension already present is replaced, and the result is blank-filled to 16 characters.
    plot::TRXEXT("MAP.DAT", n, 'T', 'R', '3');
    EXPECT_EQ(n, fortio::pad("MAP.TR3", 16));
    // Trailing blanks in the input do not count as part of the name, so the extension follows the
    // last digit.
    plot::TRXTMP("TSRX0002        ", n);
    EXPECT_EQ(n, fortio::pad("TSRX0002.TMP", 16));
    // Eleven characters is the longest bare name accepted; with the dot and extension it makes 15.
    // One more character stops the program.
    plot::TRXEXT("ABCDEFGHIJK", n, 'A', 'B', 'C');
    EXPECT_EQ(n, fortio::pad("ABCDEFGHIJK.ABC", 16));
    EXPECT_THROW(plot::TRXEXT("ABCDEFGHIJKL", n, 'A', 'B', 'C'), platform::ProgramStop);
    n = "unchanged";
    // With 1 as third argument the output string is left as it was; with 2 it is built.
    plot::TRXFNAME("ABC", "XYZ", 1, n);
    EXPECT_EQ(n, "unchanged");
    plot::TRXFNAME("ABC", "XYZ", 2, n);
    EXPECT_EQ(n, "T0000ABC.XYZ");
}

TEST(MapData, ExistAndDelete) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    MapState m = slot_state(6);
    m.OPNFIL("TSRX0007", 1, "  ");
    EXPECT_TRUE(fs::exists("TSRX0007.TR1"));
    EXPECT_TRUE(fs::exists("TSRX0007.TR2"));
    fortio::channels().close_all();
    // Mode 0 creates a missing pair, as mode 1 does, and the extension DAT gives way to TR1 and
    // TR2.
    m.OPNFIL("MAP.DAT", 0, "");
    EXPECT_TRUE(fs::exists("MAP.TR1"));
    EXPECT_TRUE(fs::exists("MAP.TR2"));
    fortio::channels().close_all();
    std::int32_t istat = 0;
    // The lower-case name still finds the file created in upper case. Status 1 means present and 2
    // absent.
    plot::TRXEXIST("tsrx0007.tr1", istat);
    EXPECT_EQ(istat, 1);
    plot::TRXDEL("TSRX0007.TR1    ");
    plot::TRXEXIST("TSRX0007.TR1", istat);
    EXPECT_EQ(istat, 2);
    EXPECT_THROW(m.OPNFIL("ABCDEFGHIJKL", 1, ""), platform::ProgramStop);
}

TEST(MapData, CoordinatesByMapType) {
    const MapState m = slot_state(1, 1000, 5000);
    struct Case {
        int type;
        // Type 1 shifts x by XOFF and y by YOFF. Types 2 and 3 shift x by YOFF, types 4 and 5
        // shift x by XOFF, and all four leave y alone. Type 6 shifts nothing.
        double gx, gy;  // of local (10, 20)
    } cases[] = {{1, 1010, 5020}, {2, 5010, 20}, {3, 5010, 20}, {4, 1010, 20}, {5, 1010, 20}, {6, 10, 20}};
    for (const auto& c : cases) {
        EXPECT_EQ(m.XTOGLOBAL(10.0f, c.type), c.gx) << c.type;
        EXPECT_EQ(m.YTOGLOBAL(20.0f, c.type), c.gy) << c.type;
        EXPECT_EQ(m.XTOLOCAL(c.gx, c.type), 10.0f) << c.type;
        // XYLOCGLOB is the inverse of YTOGLOBAL, taking a global y back to local.
        EXPECT_EQ(m.XYLOCGLOB(c.gy, c.type), 20.0f) << c.type;
    }
    // These are the values just outside the valid range 1 to 6. The exception is caught by hand
    // because both its kind and its text are checked.
    for (int bad : {0, 7}) {
        support::BoxRecorder boxes;
        try {
            m.XTOGLOBAL(1.0f, bad);
            ADD_FAILURE() << bad;
        } catch (const platform::ProgramStop& e) {
            EXPECT_EQ(e.kind, platform::ProgramStop::Kind::Immediate);
            EXPECT_EQ(e.reason, " X/Y LOCAL/GLOBAL FUNCTION ERROR.  ILLEGAL MAPTYPE           " + std::to_string(bad));
        }
        EXPECT_TRUE(boxes.script().contains("box \"SYSTEM Error\""));
        EXPECT_TRUE(boxes.script().contains(" X/Y LOCAL/GLOBAL FUNCTION ERROR.  ILLEGAL MAPTYPE           " +
                                            std::to_string(bad)));
    }
}

TEST(MapData, PolylinesRoundTrip) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    MapState w = slot_state(1);
    w.OPNFIL("TSRX0004", 1, "");
    // Trace 1: three points; trace 2: two points, one of them null.
    w.LABEL = plot::to_field16("1250.0");
    w.NPT = 3;
    w.X[0] = 1, w.Y[0] = 2, w.X[1] = 3.5f, w.Y[1] = -4, w.X[2] = 0.25f, w.Y[2] = 8;
    w.ITRACE[1] = 1;
    w.TRXPUT();
    w.LABEL = plot::to_field16("1260.0");
    w.NPT = 2;
    // A point whose x equals XNULL is still stored and counted, but it does not widen the trace's
    // window.
    w.XNULL = -999.0f;
    w.X[0] = -999.0f, w.Y[0] = 100, w.X[1] = 7, w.Y[1] = 9;
    w.ITRACE[1] = 2;
    w.TRXPUT();
    EXPECT_EQ(w.NTRACE[1], 2);
    // Trace 1 takes 6 + 3 records and trace 2 takes 6 + 2, so NREC2 ends at 17, the last record in
    // use.
    EXPECT_EQ(w.NREC2[1], 9 + 8);
    fortio::channels().close_all();

    // The stored records: global coordinates, count and blanks, attributes.
    auto t1 = plot::TraceRecord::decode(record("TSRX0004.TR1", 64, 1));
    EXPECT_EQ(plot::field16_text(t1.label), fortio::pad("1250.0", 16));
    // The window comes from the smallest and largest values, not the first and last points: 0.25 +
    // 1000 and 3.5 + 1000 in x, -4 + 5000 and 8 + 5000 in y.
    EXPECT_EQ(t1.xmin, 1000.25);
    EXPECT_EQ(t1.xmax, 1003.5);
    EXPECT_EQ(t1.ymin, 4996.0);
    EXPECT_EQ(t1.ymax, 5008.0);
    EXPECT_EQ(t1.first, 1);
    EXPECT_EQ(t1.last, 9);
    EXPECT_EQ(t1.orig_first, 1);
    EXPECT_EQ(t1.orig_last, 9);
    auto t2 = plot::TraceRecord::decode(record("TSRX0004.TR1", 64, 2));
    EXPECT_EQ(t2.xmin, 1007.0);  // the null point is not in the window
    EXPECT_EQ(t2.ymin, 5009.0);
    EXPECT_EQ((std::pair{t2.first, t2.last}), (std::pair{10, 17}));
    // Record 2 of a trace holds the point count as a 4-byte integer, then 12 blanks.
    auto count = record("TSRX0004.TR2", 16, 2);
    EXPECT_EQ(fortio::get_i32(count, 0), 3);
    EXPECT_EQ(fortio::get_text(count, 4, 12), std::string(12, ' '));
    auto attr = record("TSRX0004.TR2", 16, 3);
    EXPECT_TRUE(std::equal(attr.begin(), attr.end(), plot::empty_pattern().begin()));
    // Points start at the seventh record, so record 8 is the second point: x and y as two 8-byte
    // reals.
    auto p2 = record("TSRX0004.TR2", 16, 8);
    EXPECT_EQ(fortio::get_f64(p2, 0), 1003.5);
    EXPECT_EQ(fortio::get_f64(p2, 8), 4996.0);

    // Read back through a waiting open.
    MapState r = slot_state(1);
    r.OPNFIL("TSRX0004", 2, "TR");
    EXPECT_EQ(r.NTRACE[1], 2);
    // A fresh state learns the trace and record counts from the existing files on opening, which
    // is what lets later writes append.
    EXPECT_EQ(r.NREC2[1], 17);
    r.RDSLOT = 1;
    r.ITRACE[1] = 1;
    float xmin, xmax, ymin, ymax;
    // TRXGET looks up the trace chosen by RDSLOT and ITRACE and returns its window in local
    // coordinates. It gives 0 when found and 1 when the number is past the last trace, as with 3
    // below.
    ASSERT_EQ(r.TRXGET(xmin, xmax, ymin, ymax), 0);
    EXPECT_EQ((std::vector<float>{xmin, xmax, ymin, ymax}), (std::vector<float>{0.25f, 3.5f, -4, 8}));
    Field16 header{};
    r.TRXREAD(header);
    EXPECT_EQ(plot::field16_text(header), fortio::pad("1250.0", 16));
    EXPECT_EQ(r.NPT, 3);
    EXPECT_EQ((std::vector<float>{r.X[0], r.X[1], r.X[2]}), (std::vector<float>{1, 3.5f, 0.25f}));
    EXPECT_EQ((std::vector<float>{r.Y[0], r.Y[1], r.Y[2]}), (std::vector<float>{2, -4, 8}));
    r.ITRACE[1] = 3;
    EXPECT_EQ(r.TRXGET(xmin, xmax, ymin, ymax), 1);
    EXPECT_TRUE(boxes.script().transcript().empty());
}

TEST(MapData, EmptyPolylineAndAttributes) {
    support::ScratchDir dir;
    MapState m = slot_state(6);
    m.OPNFIL("EMPTY", 1, "");
    m.ITRACE[1] = 1;
    m.NPT = 0;
    m.TRXPUT();
    EXPECT_EQ(m.NREC2[1], 6);
    Field16 a = plot::to_field16("ATTRIBUTE TWO");
    m.TRXATTW(1, a, 2);
    // Attributes are numbered 1 to 4. Writing number 5 changes nothing, so the file stays at six
    // records.
    m.TRXATTW(1, plot::to_field16("IGNORED"), 5);
    fortio::channels().close_all();
    auto t = plot::TraceRecord::decode(record("EMPTY.TR1", 64, 1));
    // With no points the window keeps its starting limits, minimum above maximum. They are the
    // double form of a float, so comparing with a plain 1.0e36 would fail.
    EXPECT_EQ(t.xmin, static_cast<double>(1.0e36f));
    EXPECT_EQ(t.xmax, static_cast<double>(-1.0e36f));
    EXPECT_EQ(t.ymin, static_cast<double>(1.0e36f));
    EXPECT_EQ(t.ymax, static_cast<double>(-1.0e36f));
    EXPECT_EQ(fortio::read_all_bytes("EMPTY.TR2").size(), 6u * 16u);

    MapState r = slot_state(6);
    r.OPNFIL("EMPTY", 0, "");
    r.RDSLOT = 1;
    Field16 got{};
    EXPECT_EQ(r.TRXATTR(1, got, 2), 0);
    EXPECT_EQ(got, a);
    EXPECT_EQ(r.TRXATTR(1, got, 1), 0);
    EXPECT_EQ(got, plot::empty_pattern());
    EXPECT_EQ(r.TRXATTR(1, got, 7), 7);
    // The default is changed only now, so that it can be told apart from the pattern stored in the
    // file.
    r.DEFATTR = plot::to_field16("DEFAULT");
    EXPECT_NE(r.TRXATTR(5, got, 4), 0);  // beyond the file
    EXPECT_EQ(got, plot::to_field16("DEFAULT"));
}

TEST(MapData, AnnotationKeepsItsTextPoints) {
    support::ScratchDir dir;
    MapState w = slot_state(1);
    w.RESLBL = plot::to_field16("NOTE");
    w.OPNFIL("NOTES", 1, "");
    w.ITRACE[1] = 1;
    // A label equal to RESLBL marks the trace as an annotation, whose second and third points are
    // not coordinates to be shifted.
    w.LABEL = w.RESLBL;
    w.BTRACE = plot::to_field16("HELLO WORLD");
    w.NPT = 3;
    w.X[0] = 10, w.Y[0] = 5, w.X[1] = 20, w.Y[1] = 6, w.X[2] = 0, w.Y[2] = 7;
    w.TRXPUTA();
    // TRXPUTA overwrites the caller's X[2], here 0, with the length of "HELLO WORLD" without its
    // padding.
    EXPECT_EQ(w.X[2], 11.0f);  // the length of the header text
    fortio::channels().close_all();
    auto t = plot::TraceRecord::decode(record("NOTES.TR1", 64, 1));
    EXPECT_EQ(t.label, plot::to_field16("NOTE"));
    EXPECT_EQ(t.xmin, 1010.0);  // X(1) .. X(2) as they stand, turned global
    EXPECT_EQ(t.xmax, 1020.0);
    EXPECT_EQ(fortio::get_text(record("NOTES.TR2", 16, 1), 0, 16), fortio::pad("HELLO WORLD", 16));
    auto p1 = record("NOTES.TR2", 16, 7), p2 = record("NOTES.TR2", 16, 8), p3 = record("NOTES.TR2", 16, 9);
    EXPECT_EQ(fortio::get_f64(p1, 0), 1010.0);
    EXPECT_EQ(fortio::get_f64(p1, 8), 5005.0);
    // Only the first point is stored as global; the second keeps 20 and 6, although the window
    // above counts its x as 1020.
    EXPECT_EQ(fortio::get_f64(p2, 0), 20.0);
    EXPECT_EQ(fortio::get_f64(p2, 8), 6.0);
    EXPECT_EQ(fortio::get_f64(p3, 0), 11.0);

    MapState r = slot_state(1);
    // The reader needs the same RESLBL. Treated as an ordinary polyline, the second x would come
    // back as 20 - 1000 = -980.
    r.RESLBL = plot::to_field16("NOTE");
    r.OPNFIL("NOTES", 2, "");
    r.RDSLOT = 1;
    r.ITRACE[1] = 1;
    float a, b, c, d;
    ASSERT_EQ(r.TRXGET(a, b, c, d), 0);
    Field16 h{};
    r.TRXREAD(h);
    EXPECT_EQ((std::vector<float>{r.X[0], r.Y[0], r.X[1], r.Y[1], r.X[2]}), (std::vector<float>{10, 5, 20, 6, 11}));
}

TEST(MapData, RewrittenTraceKeepsItsOldRecords) {
    support::ScratchDir dir;
    MapState m = slot_state(6);
    m.OPNFIL("RW", 1, "");
    m.RDSLOT = 1;
    for (int t = 1; t <= 2; ++t) {
        m.ITRACE[1] = t;
        m.LABEL = plot::to_field16(std::to_string(t));
        m.NPT = 2;
        m.X[0] = 1, m.X[1] = 2, m.Y[0] = 3, m.Y[1] = 4;
        m.TRXPUT();
    }
    m.ITRACE[1] = 1;
    float a, b, c, d;
    ASSERT_EQ(m.TRXGET(a, b, c, d), 0);
    m.NPT = 1;
    m.TRXPUT();  // trace 1 again, appended at the end
    fortio::channels().close_all();
    auto t = plot::TraceRecord::decode(record("RW.TR1", 64, 1));
    // The two traces first fill records 1 to 8 and 9 to 16. The one-point rewrite needs 7 records
    // and lands at 17 to 23, while the original range stays noted as 1 to 8.
    EXPECT_EQ((std::vector<int>{t.first, t.last, t.orig_first, t.orig_last}), (std::vector<int>{17, 23, 1, 8}));
}

TEST(MapData, OpenWaitsGoThroughTheClock) {
    auto fake = std::make_unique<platform::FakeClock>();
    // The plain pointer is taken before ownership moves into the scoped clock, so that the sleeps
    // can still be counted.
    platform::FakeClock* clock = fake.get();
    platform::ScopedClock scoped(std::move(fake));
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    {
        // A map that is not there: quiet, no waiting.
        MapState m = slot_state(6);
        m.OPNFIL("NONE", 2, "");
        EXPECT_EQ(clock->sleeps(), 0);
        EXPECT_TRUE(boxes.script().transcript().empty());
        EXPECT_FALSE(fortio::channels().is_open(50));
    }
    {
        // A map that cannot be created: 100 attempts 100 ms apart, one box.
        fs::create_directory("GONE");
        fs::current_path("GONE");
        // With the working directory itself removed, no relative file name can be created. The
        // full path is needed because the process now stands inside GONE.
        fs::remove(dir.path() / "GONE");
        MapState m = slot_state(6);
        m.OPNFIL("MAP", 1, "");
        EXPECT_EQ(clock->sleeps(), 100);
        EXPECT_NEAR(clock->slept(), 10.0, 1e-9);
        EXPECT_EQ(boxes.script().count("box \"OPNFIL ERROR AT 4300.1\""), 1);
        EXPECT_EQ(boxes.script().count("OPNFIL ERROR AT 4300.2"), 0);
        // The working directory must be valid again before the next block creates its files by
        // relative name.
        fs::current_path(dir.path());
    }
    {
        // A trace file that exists but cannot be opened as a file: every
        // pass waits and shows its box, then gives up after 21 passes.
        boxes.script().clear();
        fs::create_directory("BAD.TR1");
        MapState m = slot_state(6);
        m.OPNFIL("BAD", 2, "");
        EXPECT_EQ(boxes.script().count("OPNFIL ERROR AT 7000.1"), 21);
        // The clock is never reset, so the 100 sleeps of the previous block are added to 21 passes
        // of 100 each.
        EXPECT_EQ(clock->sleeps(), 100 + 21 * 100);
    }
}

TEST(MapData, ReadFailuresShowTheirBox) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    MapState m = slot_state(6);
    m.OPNFIL("SHORT", 1, "");
    m.RDSLOT = 1;
    m.ITRACE[1] = 1;
    m.LABEL = plot::to_field16("100");  // not the reserved label (16 zero bytes)
    m.NPT = 3;
    m.TRXPUT();
    fortio::channels().close_all();
    // Seven records leave the six leading ones and the first point, while the stored count still
    // says 3. The index file is intact, so TRXGET succeeds and only TRXREAD fails.
    fs::resize_file("SHORT.TR2", 16 * 7);  // two of the three points lost
    MapState r = slot_state(6);
    r.OPNFIL("SHORT", 2, "");
    r.RDSLOT = 1;
    r.ITRACE[1] = 1;
    float a, b, c, d;
    ASSERT_EQ(r.TRXGET(a, b, c, d), 0);
    Field16 h{};
    r.TRXREAD(h);
    EXPECT_TRUE(boxes.script().contains(" TR1/TR2 FILE READ ERROR 602: Read X/Y Trace"));
    // TRXREAD begins at the record in ITSTR. Record 40 is past the end, so its very first read
    // fails and a different box appears.
    r.ITSTR = 40;
    r.TRXREAD(h);
    EXPECT_TRUE(boxes.script().contains(" TR1/TR2 FILE READ ERROR 600: Read BTRACE Itstr=      40"));
}

}  // namespace
