// fuzz_seeds FOLDER: writes the seed corpus of every fuzz target into
// FOLDER/<target>/, each seed laid out as its target splits its input.
// Files of the suite are made by the builders of tests/support and the
// suite's own writers, so the seeds follow the layouts as they change.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "store/sortstream.hpp"
#include "support/answers_builder.hpp"
#include "support/map_builder.hpp"
#include "support/presort_builder.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"
#include "support/polygon_builder.hpp"
#include "support/tonfile_builder.hpp"
#include "support/triangle_builder.hpp"
#include "reserves/pit_design.hpp"
#include "store/pitlist.hpp"
#include "tables.hpp"

namespace fs = std::filesystem;

namespace {

// Builds starting inputs by joining small encoded pieces into one string per case and writing it
// to a file under the folder kept here. main sets this path once, as an absolute path, before the
// seeders run, and seed() reads it on each call. A seeder joins the output of byte(), range() and
// raw() with plain text or with a file that a builder has just written and slurp() has read back.
// The pieces carry no names or types, so their order, widths and lower bounds must match the reads
// of the target that takes the seed.
fs::path g_out;

// Reads in binary, so CR LF pairs and zero bytes come through unchanged. A file that cannot be
// opened gives an empty string and no error; plotfile_seeds relies on this to choose its fallback.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The folder is made on first use and an existing one is left as it is. A file of the same name is
// replaced, so names must differ within one target.
void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(g_out / target);
    std::ofstream f(g_out / target / name, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The four bytes that fuzz::Input::range(lo, hi) reads as `v`.
std::string range(std::int64_t v, std::int64_t lo) {
    // The subtraction is done in 64 bits, so a low bound of INT32_MIN does not overflow: -77
    // becomes 2147483571. A value below lo would wrap to a large offset.
    const auto u = static_cast<std::uint32_t>(v - lo);
    // High byte first. range(8003, -20) is 8023, hex 1F57, written as 00 00 1F 57; a value equal
    // to its low bound gives four zero bytes.
    return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8), static_cast<char>(u)};
}
// The count of 1 keeps a zero byte as a real character, where a literal holding just a zero would
// be taken as an empty string.
std::string byte(unsigned b) { return std::string(1, static_cast<char>(b)); }
template <class T>
std::string raw(T v) {
    // Copies the value as it lies in memory, so the literal's type sets the width: raw(3.5) adds
    // eight bytes and raw(3.5f) four. The target must read the same type.
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

void format_seeds() {
    const char* formats[] = {"(1X,I5,2F10.3,' label ',A,T40,E12.4)", "(I5,4E15.5,I10,E15.5)",
                             "(1X,F15.5,'  -  ',5(F15.5,5X),I8)", "(A25,I4,1X,F15.3)", "(I6,3I5,1X,A24)",
                             "(I5,(I3))", "(2(I3,:,'x'),/,3HABC,TL2,TR3,D12.3)"};
    int n = 0;
    for (const char* f : formats) {
        std::string s = byte(0) + f + "\n";
        // The same values follow each format. A tag byte comes before each one: 0 before a
        // four-byte integer, 1 before an eight-byte real, 2 before text closed by a bar.
        s += byte(0) + range(1234, -2000000000) + byte(1) + raw(3.25) + byte(2) + "text|" + byte(1) + raw(-1.0e-7);
        seed("format", "format-" + std::to_string(++n), s);
    }
    // The first byte is 0 for the whole formats above, 1 for the three single fields and 2 for the
    // decode seed. Among the single fields the second byte, 0 to 2, tells I, F and E apart.
    seed("format", "field-i", byte(1) + byte(0) + range(8, 0) + range(3, -1) + range(-77, INT32_MIN) + range(5, -1));
    seed("format", "field-f", byte(1) + byte(1) + range(12, 0) + range(4, 0) + raw(1234.5));
    seed("format", "field-e", byte(1) + byte(2) + range(15, 0) + range(7, 0) + raw(-6.02e23));
    seed("format", "decode", byte(2) + range(4, 0) + "-12345D+2");
}

void listread_seeds() {
    // Puts a doubled quote inside quoted text, a repeat count, empty values between commas, a D
    // exponent and a closing slash into one input that runs over two lines.
    seed("listread", "values", byte(1) + "12, 2.5E3 'a ''quoted'' text'\n 3*7 , , 4.5D-2 /");
    seed("listread", "words", byte(1) + "-5 1.0 NAME 2*\n\n 9 8 7");
    // The reals here are four-byte floats, unlike the doubles in the format seeds. The second
    // byte, 0 or 1, is what separates the two written cases besides their values.
    seed("listread", "written-short", byte(0) + byte(0) + range(-42, INT32_MIN) + raw(3.5f) + range(7, INT32_MIN) +
                                          raw(-1.0e-30f));
    seed("listread", "written-listed", byte(0) + byte(1) + range(123456, INT32_MIN) + raw(0.15f) +
                                           range(-1, INT32_MIN) + raw(1.0e9f));
}

// A template setting every batch name of a table to a value inside its
// bounds (texts quoted), several numbers on the first line of each array.
std::string template_of(const frame::AnswerTable& t) {
    std::string s = "! every answer\r\n";
    for (const auto& f : t.fields()) {
        for (int e = 0; e < f.settable(); ++e) {
            std::string name(f.name);
            if (f.dim1 > 0) {
                // The first subscript runs fastest and starts at the field's own first index,
                // while the second starts at 1. With dim1 3, dim2 2 and first 1, element 4 becomes
                // (2,2).
                name += "(" + std::to_string(e % f.dim1 + f.first);
                if (f.dim2 > 0) name += "," + std::to_string(e / f.dim1 + 1);
                name += ")";
            }
            // Text gets the quoted string and Real gets 1.5; the other kinds, Real8 among them,
            // keep the plain 1.
            std::string v = f.kind == frame::AnswerKind::Text ? "\"Fuzz run &COPY&\"" : "1";
            if (f.kind == frame::AnswerKind::Real) v = "1.5";
            // The extra numbers go on element 0 of one-dimensional arrays, giving a line such as
            // NAME(1) = 1 1 1 ! more. The later elements still get lines of their own, so some are
            // set twice.
            s += name + " = " + v + (f.dim1 > 0 && f.dim2 == 0 && e == 0 ? " 1 1 ! more" : "") + "\r\n";
        }
    }
    return s;
}

void template_seeds() {
    const auto tables = fuzz::program_tables();
    // The leading byte is the table's index, which table_of() maps back to the same table because
    // k is below the table count. The next four bytes are read by the target as NCOL, here 40, and
    // the rest is the template.
    for (unsigned k = 0; k < tables.size(); ++k) seed("template", "table-" + std::to_string(k), byte(k) + range(40, 1) + template_of(*tables[k]));
    // Mixes a missing value, a malformed number, an unknown name, a quoted name and a 140-letter
    // line with no equals sign, applied to the first table with NCOL 10.
    seed("template", "errors", byte(0) + range(10, 1) +
                                   "ISO = 7\nRANGE =\nAX(1,1) = 1..2\nNOSUCH = 3\n\"x\" = 1\nANSNAME = 5\n" +
                                   std::string(140, 'A') + "\n");
}

void answerset_seeds() {
    const auto tables = fuzz::program_tables();
    for (unsigned k = 0; k < tables.size(); ++k) {
        support::ScratchDir dir;
        const frame::AnswerTable& t = *tables[k];
        std::vector<frame::AnswerRecord> recs(3, frame::AnswerRecord(t));
        for (int i = 0; i < 3; ++i) {
            auto& r = recs[static_cast<std::size_t>(i)];
            // Not all tables need have this field, so it is looked up before it is set.
            if (t.field("ANSNAME")) r.set_text("ANSNAME", "Set " + std::to_string(i + 1));
            // The four bytes at offset 68 end at byte 72, so shorter records are left alone.
            if (t.record_length() >= 72) fortio::put_i32(r.bytes(), 68, static_cast<std::int32_t>(t.record_length()));
        }
        support::write_answer_set("SET.ANS", recs, 2);
        const std::string file = slurp("SET.ANS");
        // The file goes last because it is binary and has no length before it; the text line ahead
        // of it ends at its newline. The second byte, 0 or 1, separates the read and pick cases.
        seed("answerset", "read-" + std::to_string(k), byte(k) + byte(0) + "New title\n" + file);
        seed("answerset", "pick-" + std::to_string(k), byte(k) + byte(1) + "Pick\n" + file);
    }
}

void project_seeds() {
    support::ScratchDir dir;
    // One project is written in both forms, so the text and binary seeds describe the same grid,
    // rotation, origin and labels. The values differ from plain defaults such as a zero rotation
    // or origin.
    store::Project p = support::grid_project(40, 30, 12, 10, 10, 5);
    p.rotation = 30;
    p.origin_east = 12500.25;
    p.origin_north = -300;
    support::set_labels(p.LABCNAM, p.n_composite_labels, {"CU", "AU"});
    p.INTYPE[0][5] = 1;
    support::write_project(p, ".");
    seed("project", "text", byte(0) + slurp("PROJINFO.DAT"));
    support::write_old_project(p, ".");
    seed("project", "binary", byte(1) + slurp("PROJINFO"));
}

void sortstream_seeds() {
    support::ScratchDir dir;
    support::SortEntries e;
    // Three empty blocks in a row and a run of 2000 unsearched ones give the stream long repeats
    // of its markers; the 600 blocks that follow hold two differing values each.
    e.level(1).not_searched(3).block({1, 2, 3}).block({}).block({}).block({}).level(2).not_searched(2000);
    for (int b = 0; b < 600; ++b) e.block({b + 1, b + 2});
    e.end();
    support::write_sort_stream("S.SRT", e.values);
    // The target tests the low bit of the first byte: 0 reads the rest as a file, 1 builds a
    // logical stream and reads it back.
    seed("sortstream", "stream", byte(0) + slurp("S.SRT"));
    // Traced through round_trip: byte 10 is below 48 and even, so it adds 3000 empty markers; 130
    // adds the point number 17; 100 adds -999; 11 is odd and adds two not-searched markers.
    seed("sortstream", "values", byte(1) + byte(10) + range(3000, 1) + byte(130) + range(17, 1) + byte(100) +
                                     range(-999, -1000) + byte(11) + range(2, 1));
}

void polygon_seeds() {
    // The point lines mix blanks, commas and both line endings, and the last point repeats the
    // first to close the ring.
    seed("polygon", "file", byte(1) + range(1000, -1000000) + range(-500, -1000000) + range(30, -720) +
                                "Pit limit\r\n 1000 -500\n 1100.5, -500\n1100 -400\n 1000.0 -400.0\n1000 -500\n");
    std::string v = byte(0);
    for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10.125, 0}, {10, 7.5}, {-3, 4}, {0, 0}})
        v += raw(x) + raw(y);
    // The vertices carry no count: after the first byte the input is pairs of doubles, 16 bytes a
    // vertex.
    seed("polygon", "vertices", v);
}

void mapfile_seeds() {
    support::ScratchDir dir;
    support::write_map_names(".", {"CONTOURS", "ROADS"});
    support::write_map(".", 1,
                       {support::trace("1250.0", {{1, 2}, {3, 4}, {5.5, -6.25}}), support::trace("ROAD", {{0, 0}}),
                        support::trace("1260.0", {{100000.5, 2000000.25}})});
    const std::string nms = slurp("TSRX0000.NMS"), tr1 = slurp("TSRX0001.TR1"), tr2 = slurp("TSRX0001.TR2");
    // Three files share one input. The first two are preceded by their lengths so that they can be
    // split again; the third runs to the end and needs none.
    const std::string tail = range(static_cast<std::int64_t>(nms.size()), 0) + nms +
                             range(static_cast<std::int64_t>(tr1.size()), 0) + tr1 + tr2;
    // The three seeds share the tail and differ in the leading byte and in the line before it,
    // which is empty here.
    seed("mapfile", "copy", byte(0) + "\n" + tail);
    seed("mapfile", "choose", byte(1) + "CONTOURS\n" + tail);
    seed("mapfile", "traces", byte(2) + "type\n" + tail);
}

void plotfile_seeds(const fs::path& golden) {
    const std::string opts = range(0, 0) + range(10, 1) + range(2, 0);
    for (const char* name : {"DEMO", "FRAME", "SECLBL", "PLAN1"}) {
        std::string scl = slurp(golden / (std::string(name) + ".SCL"));
        // A plot without a scale file of its own borrows the one of FRAME, since slurp() returns
        // an empty string for a missing file.
        if (scl.empty()) scl = slurp(golden / "FRAME.SCL");
        // A byte of value 1 ends the scale text, and the plot file comes last and runs to the end.
        seed("plotfile", name, scl + "\x01" + opts + byte(0) + slurp(golden / (std::string(name) + ".PLT")));
    }
    // The text after the last \x01 stands in a literal of its own: a hex escape takes as many hex
    // digits as follow, so joining them would swallow the 6.
    seed("plotfile", "palette", "0 100 0 100\n1.5\n\x01" + opts + byte(1) + "palette\n     1  255    0    0\n    -1\n\x01" +
                                    "6\n1\n3\n0 0\n1\n50 50\n16\n3\n0 0\n10 0\n5 5\n4\n10 10\n0\nTEXT\n9\n");
}

void cmsort_seeds() {
    seed("cmsort", "text-number", "/S=1,3 /N=5,6\n" + range(64, 64) + "abc  12.5\nabb   -3\nabc  1D2\nzz\n\nabc 12.50\n");
    // Uses CR LF line ends, leaves the last line without one, and repeats the number 10 with
    // different text after it.
    seed("cmsort", "crlf", "/N=1,4\n" + range(1 << 16, 64) + "  10 x\r\n   9 y\r\n1e3  z\r\n  10 w");
}

void textline_seeds() {
    // The first byte of the seeds in this function runs from 0 to 4 and separates their five
    // groups: delimiters, free reading, free writing, reading by format and writing by format.
    seed("textline", "delim-merge", byte(0) + byte(0x24) + byte(1) + " " + "P  Q R");
    seed("textline", "delim-comma", byte(0) + byte(0x02) + ";" + "P,,Q,");
    seed("textline", "delim-header", byte(0) + byte(0x1b) + "/" + "X\tY;Z,CU/AU  ,ROCK   ");
    seed("textline", "free", byte(1) + range(6, 1) + "  1.5, ,2*3 4*  -2.5D+2 / 9");
    seed("textline", "free-words", byte(1) + range(103, 1) + "1\t2 , 3 x 4");
    seed("textline", "free-written", byte(2) + byte(2) + byte(0x41) + raw(1234.5) + byte(1) + raw(-0.001) + byte(2) +
                                         raw(1e22) + byte(3) + raw(-7.0));
    // The number 6 equals the count of values in the format, three integers and three reals; the
    // next seed likewise pairs 4 with four real fields.
    seed("textline", "format-indices", byte(3) + byte(1) + range(6, 3) + "(3I4,3F10.2)\n" +
                                           "   1   2   3     12.50   -3.25      7.00");
    seed("textline", "format-reals", byte(3) + byte(0) + range(4, 1) + "(1X,2F10.2,E12.4,T40,F8.3)\n" +
                                         "   1000.50   2000.25  0.1234E+03         1.5");
    // The 3 is followed by three integers, 5, 17 and -2, and then by two doubles.
    seed("textline", "format-written", byte(4) + range(12, 8) + range(3, 0) + range(5, -9999) + range(17, -9999) +
                                           range(-2, -9999) + raw(1234.567) + raw(-0.25));
}

void rockintervals_seeds() {
    // Shared by the comma, free and tab seeds. The seams seed spells the same three numbers out
    // again to put 8003 in place of 2.
    const std::string head = range(45, -1) + range(20, -1) + range(2, -20);
    seed("rockintervals", "comma", byte(0) + head + byte(0) + range(1, 0) +
                                       "! intervals\nDH001,collar\n0,12.5,3\n12.5,30,4\n31,40.2,3\n***\n\"Q 7\"\n5,6,2.6\n*\n");
    seed("rockintervals", "free", byte(0) + head + byte(0) + range(0, 0) +
                                      "DH002\n 0 12.5\n 3\n\n12.5 , 30, 4 9 9\n! * comment\n30 31 10000\n *\nNOHOLE\n1 2 3\n*\n");
    seed("rockintervals", "tab-values", byte(0) + head + byte(1) + range(2, 0) +
                                            "DH001\tx\n0\t1.5\t0.25\n1\t2\t7\n*\nDH002\n2\t1\t3\n*\n");
    // The intervals 0 to 2 and 2 to 5 touch, while 6 to 9 leaves a gap after them; in DH002 all
    // three touch.
    seed("rockintervals", "seams", byte(0) + range(45, -1) + range(20, -1) + range(8003, -20) + byte(0) + range(1, 0) +
                                       "DH001\n0,2,3\n2,5,4\n6,9,10\n*\nDH002\n0,1,4\n1,2,3\n2,3,7\n*\n");
    // The byte 3 stands before three pairs of floats and the later byte 1 before a single pair.
    // The first three pairs are out of order, as 0 to 1 comes after 10 to 12.
    seed("rockintervals", "written", byte(1) + byte(0) + range(1, 0) + byte(0) + byte(3) + raw(2.5f) + raw(7.0f) +
                                         raw(10.0f) + raw(12.0f) + raw(0.0f) + raw(1.0f) + byte(2) + byte(1) + raw(4.0f) +
                                         raw(9.0f));
}

void polyfile_seeds() {
    support::PolygonText plan;
    // The last argument of polygon() equals the number of points added after it, here and in the
    // section below. The plan holds an open ring, a two-point line and a ring whose last point
    // repeats its first.
    plan.polygon(130, 110, 7, 4).point(1000, 2000).point(1030, 2000).point(1030, 2020).point(1000, 2020);
    plan.polygon(90, 120, 3.6, 2).point(0, 0).point(1, 1);
    plan.polygon(100, 80, 2, 5).point(1010, 1990).point(1040, 2005).point(1020, 2030).point(1005, 2010).point(1010, 1990);
    seed("polyfile", "plan", byte(0) + range(1000, -1000) + range(1990, -1000) + range(80, -100) + range(30, -360) +
                                 std::string(40, '\x11') + plan.text());
    // The header announces three points, but two lines follow and the second has a letter where
    // its other coordinate belongs.
    seed("polyfile", "plan-bad", byte(0) + range(0, -1000) + range(0, -1000) + range(0, -100) + range(0, -360) +
                                     std::string(40, '\x01') + "10 20 5 3\n1,1\n2 x\n");
    // After the bytes 7 and 4 come four corner pairs of a rectangle, 6400 by 3200.
    seed("polyfile", "plan-written", byte(1) + range(10, -50) + range(-5, -50) + byte(7) + byte(4) + range(0, -100000) +
                                         range(0, -100000) + range(6400, -100000) + range(0, -100000) + range(6400, -100000) +
                                         range(3200, -100000) + range(0, -100000) + range(3200, -100000));
    support::PolygonText sect;
    // Section points have three coordinates. The first ring runs out along the bottom at 102 and
    // comes back along the top at 125.
    sect.polygon(15, 0, 4, 6).point(1005, 2045, 102).point(1050, 2046, 102).point(1095, 2045, 102);
    sect.point(1095, 2045, 125).point(1050, 2046, 125).point(1005, 2045, 125);
    sect.polygon(8, 0, 9, 4).point(1045, 2005, 110).point(1046, 2090, 110).point(1046, 2090, 130).point(1045, 2005, 130);
    sect.polygon(5, 0, 2, 4).point(1000, 2000, 100).point(1080, 2060, 100).point(1080, 2060, 128).point(1000, 2000, 128);
    seed("polyfile", "section", byte(2) + range(10, 1) + range(10, 1) + range(6, 1) + range(1000, -1000) +
                                    range(2000, -1000) + range(100, -100) + range(0, -90) + byte(1) + range(2, 0) + sect.text());
    // The same polygons as the seed before, met by a grid of other size and origin and an angle of
    // 30 in place of 0.
    seed("polyfile", "section-rotated", byte(2) + range(12, 1) + range(9, 1) + range(8, 1) + range(990, -1000) +
                                            range(1980, -1000) + range(95, -100) + range(30, -90) + byte(0) + range(0, 0) +
                                            sect.text());
}

void contours_seeds() {
    support::PolygonText pit;
    for (int k = 0; k < 4; ++k) {
        // Gives diamonds around (200, 200) that widen as they rise: r is 40 at level 100 and 115
        // at level 130. The first corner is repeated to close each one.
        const double r = 40 + 25 * k;
        pit.contour(100 + 10 * k, {{200 - r, 200}, {200, 200 - r}, {200 + r, 200}, {200, 200 + r}, {200 - r, 200}});
    }
    // An open line that is almost level: its ends lie 0.0004 below and above 200, the height of
    // the diamonds' centre.
    pit.contour(95, {{150, 199.9996}, {250, 200.0004}});
    const std::string line = range(20, -4000) + range(800, -4000) + range(1580, -4000) + range(800, -4000);
    const std::string window = range(10, 0) + range(50, -200) + range(100, 0) + range(2, 1);
    seed("contours", "alone", line + window + byte(0) + range(0, 0) + byte(0) + pit.text());
    seed("contours", "toes", line + window + byte(3) + range(45, 1) + range(10, 0) + byte(0) + pit.text());
    // The byte 3 is followed by three numbers, 90, 20 and 95, as the byte 2 of the dump seed is
    // followed by two. A zero there means the contour text comes next.
    seed("contours", "merged", line + window + byte(9) + range(60, 1) + range(10, 0) + byte(3) + range(90, 0) +
                                   range(20, 0) + range(95, 0) + pit.text());
    seed("contours", "dump", line + window + byte(12) + range(10, 0) + byte(2) + range(40, 0) + range(40, 0) +
                                 pit.text());
    // The header announces three points; two lines follow and the second is not a pair of numbers.
    seed("contours", "cut", line + window + byte(0) + range(0, 0) + byte(0) + "100 0 0 3\n10,20\n30 x\n");
}

void triangles_seeds() {
    support::ScratchDir dir;
    // Seven numbers shared by the three seeds, read before either a triangle file (first byte 1)
    // or coded triangles (first byte 0).
    const std::string line = range(-800, -4000) + range(0, -4000) + range(4000, -4000) + range(100, -4000) +
                             range(-3200, -4000) + range(3200, -4000) + range(5, 0);
    support::write_triangles("BOX.TRI", support::box_solid(7, {0, -10, -20}, {60, 30, 40}));
    seed("triangles", "box", byte(1) + line + slurp("BOX.TRI"));
    // The fixed start value makes the generator give the same sequence on each run. Both solids
    // draw from it in turn, so swapping the two calls changes their shapes.
    std::mt19937 rng(5);
    auto solid = support::star_solid(3, {20, 0, 0}, 40, 6, 8, rng);
    const auto more = support::star_solid(4, {80, 20, 10}, 30, 5, 7, rng);
    solid.insert(solid.end(), more.begin(), more.end());
    support::write_triangles("STAR.TRI", solid);
    seed("triangles", "star", byte(1) + line + slurp("STAR.TRI"));
    std::string t = byte(0) + line;
    for (int k = 0; k < 4; ++k) {
        t += range(k, -5);
        // Nine coordinates make three corners. The remainder keeps each value from -4000 to 3999,
        // so none falls below the low bound: for v 8 and k 1, 8127 leaves 127 and gives -3873.
        for (int v = 0; v < 9; ++v) t += range((v * 977 + k * 311) % 8000 - 4000, -4000);
    }
    seed("triangles", "coded", t);
}

// The ton file seeds' counts, as tonfile_fuzz reads them.
std::string ton_counts(const reserves::ReserveCounts& c, int nlev) {
    // The low bound is 0 for the three counts that may be absent and 1 for the others; a changed
    // bound shifts the value read back.
    return range(c.NUMPROC, 1) + range(c.NMINSMAX, 0) + range(c.NCUTSMAX, 0) + range(c.VARDENS, 0) +
           range(c.NRCKS, 1) + range(nlev, 1);
}

void tonfile_seeds() {
    support::ScratchDir dir;
    const reserves::ReserveCounts c{2, 2, 3, 1, 4};
    support::TonFileBuilder ton(c);
    ton.rock(1, 1, 10).fill(2.5);
    ton.rock(1, 3, 30).set(2, 1, 4, 250.0);
    ton.rock(3, 2, 20).set(1, 1, 4, 12.0).set(1, 4, 1, 3.0);
    ton.rock(5, 4, 40).fill(-1.0);
    ton.write("KVR.TON");
    const std::string file = slurp("KVR.TON");
    seed("tonfile", "file", byte(0) + ton_counts(c, 5) + byte(0) + file);
    seed("tonfile", "file-any-order", byte(0) + ton_counts(c, 4) + byte(3) + file);
    // Drops the last nine bytes, so the file stops short of its end. The file must be longer than
    // that, or the unsigned subtraction would wrap and nothing would be cut.
    seed("tonfile", "file-cut", byte(0) + ton_counts(c, 5) + byte(0) + file.substr(0, file.size() - 9));
    const reserves::ReserveCounts one{1, 0, 0, 1, 1};
    // Pairs the first 40 bytes of the larger file with much smaller counts.
    seed("tonfile", "file-small", byte(0) + ton_counts(one, 2) + byte(0) + slurp("KVR.TON").substr(0, 40));
    seed("tonfile", "records", byte(1) + ton_counts(c, 6) + byte(1) + byte(2) + raw(10.5) + byte(3) + byte(1));

    frame::AnswerRecord kvr(reserves::pit_design_answers());
    kvr.set_text("TITLE", "Pit design");
    kvr.set_int("NMINS", 2);
    kvr.set_int("NCUTS", 3);
    kvr.set_int("NRCKS", 2);
    kvr.set_int("IRPT", 10, 1);
    kvr.set_int("IRPT", 20, 2);
    kvr.set_real("DENS", 2.7f, 1);
    kvr.set_int("IPROCS", 1);
    kvr.set_int("NUMPROC", 2);
    kvr.set_int("NMINS_PROC", 3, 1);
    // A copy made after the fields are set, so it differs from the first design in its title
    // alone.
    frame::AnswerRecord other = kvr;
    other.set_text("TITLE", "Second design");
    support::write_answer_set("KVR.ANS", {kvr});
    seed("tonfile", "design", byte(2) + slurp("KVR.ANS"));
    // Replaces the single-record file, so the seed above must have read it already; the two seeds
    // below take this three-record version.
    support::write_answer_set("KVR.ANS", {kvr, kvr, other}, 3);
    seed("tonfile", "design-pointer", byte(2) + slurp("KVR.ANS"));
    seed("tonfile", "design-written", byte(3) + range(2, 1) + range(2, 1) + slurp("KVR.ANS"));
}

std::string pit_fields(const store::PitEntry& e) {
    // The three strings go in without a length or an end mark, so they must already have their
    // full width; that is why the titles are padded to 64. A shorter one would shift the numbers
    // after it.
    return range(e.start, -1) + e.stamp + raw(e.rounding) + raw(e.min_profit) + e.text + e.title + raw(e.total_blocks) +
           raw(e.ore_blocks) + raw(e.avg_profit) + raw(e.strip_ratio);
}

void pitlist_seeds() {
    support::ScratchDir dir;
    store::PitEntry e;
    e.start = 0;
    e.stamp = " 8-JUL-12  3:07P";
    e.rounding = 0.5f;
    e.text = "  N/A ";
    e.title = fortio::pad("Final pit", 64);
    e.total_blocks = 1200, e.ore_blocks = 300, e.avg_profit = 12.5f, e.strip_ratio = 3;
    store::CONEPUT(7, e, 12);
    // Entry 12 starts from 7, the number of the entry just stored. The same struct is reused, so
    // the other fields carry over, and the seeds below hold this second state.
    e.start = 7;
    e.title = fortio::pad("Phase 2", 64);
    store::CONEPUT(12, e, 12);
    const std::string list = slurp(store::kPitListFile);
    seed("pitlist", "list", byte(1) + range(7, -3) + range(20, -1) + pit_fields(e) + list);
    // Keeps at most 20 slices of 320 bytes, 6400 in all; the cut seed stops 100 bytes into a
    // slice. substr() takes what there is when the list is shorter.
    seed("pitlist", "old-list", byte(1) + range(12, -3) + range(3, -1) + pit_fields(e) + list.substr(0, 20 * 320));
    seed("pitlist", "cut-list", byte(1) + range(99, -3) + range(99, -1) + pit_fields(e) + list.substr(0, 98 * 320 + 100));
    seed("pitlist", "none", byte(0) + range(5, -3) + range(0, -1) + pit_fields(e));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    // Made absolute first, so that seeds still land here if the working directory changes while a
    // seeder runs.
    g_out = fs::absolute(argv[1]);
    fs::create_directories(g_out);
    format_seeds();
    listread_seeds();
    template_seeds();
    answerset_seeds();
    project_seeds();
    sortstream_seeds();
    polygon_seeds();
    mapfile_seeds();
    // The other seeders make their inputs themselves; this one reads stored plots from the source
    // tree, which must be there when the program runs.
    plotfile_seeds(fs::path(STRATIVA_SOURCE_DIR) / "tests" / "plot" / "golden");
    cmsort_seeds();
    textline_seeds();
    rockintervals_seeds();
    polyfile_seeds();
    contours_seeds();
    triangles_seeds();
    tonfile_seeds();
    pitlist_seeds();
    return 0;
}
