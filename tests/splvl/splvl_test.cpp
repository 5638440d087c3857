// SPLVL in generated surface projects: the fill of every kind of cell, the
// toe of a bench, the volumes and the report, the pit entry, contours from
// a map and from the contour export, and the refusals and aborts that must
// leave an earlier dump surface and pit list as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "geom/polygon.hpp"
#include "platform/clock.hpp"
#include "programs/isowr/isowr_answers.hpp"
#include "programs/isowr/isowr_run.hpp"
#include "programs/splvl/splvl_answers.hpp"
#include "programs/splvl/splvl_run.hpp"
#include "store/modelfile.hpp"
#include "store/pitlist.hpp"
#include "store/polygon_file.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/map_builder.hpp"
#include "support/model_builder.hpp"
#include "support/polygon_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/status_dialog.hpp"
#include "support/text_file_builder.hpp"

namespace {

namespace fs = std::filesystem;
using store::kMissing;

// The origin is non-zero on purpose: contours are given in world coordinates, while a surface file
// holds values relative to the project. A stored ground value of 24 is therefore elevation 1024,
// and a dump top of 1030 is stored as 30.
constexpr double E0 = 5000, N0 = 8000, Z0 = 1000;
// Every expected volume rests on these sizes. A 10 by 10 cell filled one unit deep holds 100 cubic
// units, or 0.1 in the report's thousands, and a full bench of 10 gives 1.000 per cell.
constexpr float kCell = 10, kLev = 10;

std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

using Ring = std::vector<std::array<double, 2>>;

// A square ring around the cells c1..c2, r1..r2 (1-based), one unit inside
// their outer edges, in world coordinates of an unrotated project.
Ring cells(int c1, int r1, int c2, int r2) {
    // Staying one unit inside the outer edges keeps each cell centre clearly inside or outside the
    // ring, so no test hangs on how a point on the boundary is treated. For cells 2 to 11, x runs
    // from 5000 + 10 + 1 = 5011 to 5000 + 110 - 1 = 5109.
    const double x1 = E0 + (c1 - 1) * kCell + 1, x2 = E0 + c2 * kCell - 1;
    const double y1 = N0 + (r1 - 1) * kCell + 1, y2 = N0 + r2 * kCell - 1;
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

// Fixture that runs the program inside the test process. A test calls make() first, because the
// helpers after it use relative file names and the grid size stored there; then it writes the
// surface, the contour source and the answers, calls run(), and reads the results back from the
// same folder.
class SplvlTest : public ::testing::Test {
protected:
    // May be called repeatedly in one test, and each call gives a fresh folder, so no file of an
    // earlier round can influence the next one.
    void make(int ncol, int nrow, const std::string& unit = "METERS") {
        store::Project p = support::grid_project(ncol, nrow, 5, kCell, kCell, kLev);
        p.origin_east = E0, p.origin_north = N0, p.origin_elev = Z0;
        p.unit = fortio::pad(unit, 6);
        p.ITYPE = 2;
        ncol_ = ncol, nrow_ = nrow;
        // The reset has to come before the assignment below: assigning alone would build the new
        // folder while the old one still existed, and only then destroy the old one.
        folder_.reset();  // a new folder starts from where the tests run
        folder_ = std::make_unique<support::ProjectFolder>(p);
    }
    // Writes the whole grid from a function of 1-based column and row. The default T200 is the
    // surface for starting label 0; label n is the file T200 + n, so label 7 is T207.
    void ground(const std::function<float(int, int)>& f, const std::string& name = "T200") {
        support::write_surface(name, ncol_, nrow_, f);
    }
    // Writes a complete answer set and replaces any earlier one, so a case can call it again to
    // override the answers of the common setup.
    void answers(const std::string& title, std::int32_t start, std::int32_t dump,
                 const std::string& source = "POLY.CNT") {
        splvl::Answers a;
        a.ANSNAME = title, a.POLYFILE = source, a.STARTLAB = start, a.DUMPLAB = dump;
        frame::AnswerRecord r(splvl::splvl_answers());
        splvl::encode_answers(a, r);
        support::write_answer_set("SPLVL.ANS", {r});
    }
    // Returns the program's exit status: 0 for a completed run, 1 for a refused, failed or aborted
    // one. The TF= argument names a file that no test here creates, so a run that tried to read it
    // would show up.
    int run() { return support::run_main("splvl", {"FL=SPLVL.FLG", "TF=IGNORED.TPL"}, splvl::SPLVL); }
    std::vector<float> surface(const std::string& name) const { return support::read_model(name, ncol_); }
    // Surfaces are stored row by row with the column running fastest. In a grid 12 wide, column 2
    // of row 3 is element 2 * 12 + 1 = 25.
    float at(const std::vector<float>& s, int c, int r) const {
        return s[static_cast<std::size_t>((r - 1) * ncol_ + (c - 1))];
    }
    // The report's lines from the first contour line on.
    static std::vector<std::string> volume_lines() {
        std::vector<std::string> lines = support::read_lines("SPLVL.PRN");
        // A source without contours has no POLYGON line, so the total line also counts as a start.
        // If neither is present the result is empty, and callers using at(0) then fail with an
        // exception instead of reading past the end.
        const auto first = std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& l) { return l.starts_with(" POLYGON #") || l.starts_with(" TOTAL"); });
        std::vector<std::string> out(first, lines.end());
        // Blank lines are dropped, so the expected lists need only the lines that carry text.
        std::erase(out, std::string());
        return out;
    }
    // Files of the folder with their contents.
    std::vector<std::pair<std::string, std::string>> folder_files() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : fs::directory_iterator("."))
            if (e.is_regular_file()) out.emplace_back(e.path().filename().string(), slurp(e.path()));
        // Directory iteration has no guaranteed order. Sorting by name makes two snapshots
        // comparable with a plain equality test.
        std::sort(out.begin(), out.end());
        return out;
    }

    int ncol_ = 0, nrow_ = 0;
    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    // The fake clock stays in place for the life of the fixture, so that nothing a run takes from
    // this clock can make the comparison with the stored report depend on when the test runs.
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

// The min keeps the unsigned subtraction from wrapping round when the text is longer than the
// width; such a text is returned whole, without padding.
std::string right(const std::string& s, std::size_t w) { return std::string(w - std::min(w, s.size()), ' ') + s; }
// Builds a contour line of the report in its exact column layout: number 3 wide, toe 10, volume 12
// and the unit padded to 12. Trailing blanks matter, since lines are compared as whole strings.
std::string line(int k, const std::string& toe, const std::string& volume, const std::string& unit = "K-Cu-Meters") {
    return " POLYGON # " + fortio::fmt_i(k, 3) + "  TOE ELEV " + right(toe, 10) + "  VOLUME = " + right(volume, 12) +
           " " + fortio::pad(unit, 12);
}

// Level 1023 lies in the bench from 1020 to 1030. Over ground at 1024 each cell gets 6 units of
// fill, or 0.600, and the 100 enclosed cells add up to 60.000.
TEST_F(SplvlTest, SquareContourOverFlatGround) {
    make(12, 12);
    ground([](int, int) { return 24.0f; });
    support::PolygonText().contour(1023, cells(2, 2, 11, 11)).write("POLY.CNT");
    answers("Waste dump north &DUMP.PRN&", 0, 7);
    ASSERT_EQ(run(), 0) << testing::PrintToString(boxes_.errors());

    const std::vector<float> dump = surface("T207");
    for (int r = 1; r <= 12; ++r)
        for (int c = 1; c <= 12; ++c) {
            const bool inside = c >= 2 && c <= 11 && r >= 2 && r <= 11;
            EXPECT_EQ(at(dump, c, r), inside ? 30.0f : 24.0f) << c << "," << r;
        }
    // The starting surface must come out of the run unchanged; 144 is the 12 by 12 grid.
    EXPECT_EQ(surface("T200"), std::vector<float>(144, 24.0f));
    EXPECT_EQ(volume_lines(), (std::vector<std::string>{
                                  line(1, "1020.00", "60.000"),
                                  " TOTAL VOLUME IS       60.000 K-Cu-Meters ",
                                  " NEW SURFACE STORED IN CONE NUMBER  7",
                                  " TITLE: " + fortio::pad("Waste dump north", 64),
                              }));
    support::expect_golden("SPLVL.PRN", "splvl", "SPLVL_square.PRN");
    // The name between the ampersands in the title asks for a second copy of the report, which
    // must match the first byte for byte.
    EXPECT_EQ(slurp("DUMP.PRN"), slurp("SPLVL.PRN"));
    EXPECT_EQ(slurp("SPLVL.FLG"), " SPLVL.PRN\r\n");

    // The pit entry: the label as pit number, the title without its "&" part.
    const std::string list = slurp(store::kPitListFile);
    // The list has a fixed size, 99 records of 320 bytes, even when a single pit has been
    // registered.
    ASSERT_EQ(list.size(), 99u * 320u);
    // Starting from zero bytes means that whatever is not filled in below, such as bytes 20 to 27
    // and everything after the title, is expected to be zero in the file as well.
    std::string rec(320, '\0');
    const std::int32_t pit = 7;
    std::memcpy(rec.data(), &pit, 4);
    std::memcpy(rec.data() + 4, std::string(16, ' ').data(), 16);
    std::memcpy(rec.data() + 28, std::string(6, ' ').data(), 6);
    std::memcpy(rec.data() + 34, fortio::pad("Waste dump north", 64).data(), 64);
    // Records are in label order from 1, so pit 7 starts after six records, at byte 1920.
    EXPECT_EQ(list.substr(6 * 320, 320), rec);
    // Both neighbours and both ends of the list are checked: an entry not in use begins with -1,
    // and writing pit 7 must not spill into 6 or 8.
    for (int other : {1, 6, 8, 99}) {
        std::int32_t status = 0;
        std::memcpy(&status, list.data() + (other - 1) * 320, 4);
        EXPECT_EQ(status, -1) << other;
    }
    // The work file holds the last contour at full precision; no dump work
    // file is left.
    EXPECT_EQ(support::read_lines("SPLVL.TMP"),
              (std::vector<std::string>{"  SPLVL WORK FILE ", " 5011 8011", " 5109 8011", " 5109 8109", " 5011 8109"}));
    for (const auto& [name, bytes] : folder_files()) EXPECT_FALSE(name.starts_with("SPLVL_Temporary")) << name;
}

TEST_F(SplvlTest, LengthUnitInFeetGivesThousandsOfCubicYards) {
    // The spellings differ in case and even in the word, yet all must select cubic yards; what
    // they share is an initial F.
    for (const std::string unit : {"FEET", "feet", "Fathom"}) {
        make(12, 12, unit);
        ground([](int, int) { return 24.0f; });
        support::PolygonText().contour(1023, cells(2, 2, 11, 11)).write("POLY.CNT");
        answers("Dump", 0, 1);
        ASSERT_EQ(run(), 0);
        // The same 60 thousand cubic units as in the metric run, divided by the 27 cubic feet of a
        // cubic yard, give 2.222.
        const std::string v = fortio::fmt_f(60.0f / 27.0f, 12, 3);
        EXPECT_EQ(volume_lines().at(0), line(1, "1020.00", "2.222", "K-Cu-Yards")) << unit;
        EXPECT_EQ(volume_lines().at(1), " TOTAL VOLUME IS " + v + " " + fortio::pad("K-Cu-Yards", 12)) << unit;
    }
}

// Cells of every kind, each under its own contours, in one run.
TEST_F(SplvlTest, EveryKindOfCellAndContour) {
    // One entry sets up a single cell and the contours drawn over it. The toes and volumes hold
    // one text per contour, in the same order, and are indexed together below.
    struct Case {
        std::string what;
        int col;     // the cell's column in row 2 (ground value below)
        float ground;
        std::vector<std::pair<float, Ring>> contours;
        float dump;  // expected dump value of the cell
        std::vector<std::string> toes, volumes;
    };
    // Fill runs from the higher of toe and ground up to the top, and ground above the top stays.
    // Level 1020 is its own toe, while 995, below the origin, gets toe 1000 and not 990. Missing
    // ground counts as a full bench. Two contours on one bench are each measured from the original
    // ground, so both report 0.600. The last four entries share column 8, whose result comes from
    // the first of them; the other three must add nothing.
    const std::vector<Case> cases = {
        {"on a bench boundary", 1, 24, {{1020, cells(1, 2, 1, 2)}}, 30, {"1020.00"}, {"0.600"}},
        {"ground above the top", 2, 31, {{1023, cells(2, 2, 2, 2)}}, 31, {"1020.00"}, {"0.000"}},
        {"ground below the toe", 3, 5, {{1023, cells(3, 2, 3, 2)}}, 30, {"1020.00"}, {"1.000"}},
        {"missing ground", 4, kMissing, {{1023, cells(4, 2, 4, 2)}}, 30, {"1020.00"}, {"1.000"}},
        {"two contours of one bench", 5, 24, {{1021, cells(5, 2, 5, 2)}, {1029.5f, cells(5, 2, 5, 2)}}, 30,
         {"1020.00", "1020.00"}, {"0.600", "0.600"}},
        {"repeated last point", 6, 24,
         {{1043, [] { Ring r = cells(6, 2, 6, 2); r.push_back(r.front()); return r; }()}}, 50, {"1040.00"}, {"1.000"}},
        {"below the project origin", 7, -15, {{995, cells(7, 2, 7, 2)}}, 10, {"1000.00"}, {"1.000"}},
        {"reaching beyond the grid", 8, 24,
         {{1023, {{E0 + 71, N0 + 11}, {E0 + 500, N0 + 11}, {E0 + 500, N0 + 19}, {E0 + 71, N0 + 19}}}}, 30,
         {"1020.00"}, {"0.600"}},
        {"wholly beyond the grid", 8, 24,
         {{1023, {{E0 + 100, N0 - 500}, {E0 + 200, N0 - 500}, {E0 + 200, N0 - 400}}}}, 30, {"1020.00"}, {"0.000"}},
        {"two points", 8, 24, {{1023, {{E0 + 1, N0 + 1}, {E0 + 79, N0 + 39}}}}, 30, {"1020.00"}, {"0.000"}},
        {"no points", 8, 24, {{1023, {}}}, 30, {"1020.00"}, {"0.000"}},
    };
    make(8, 4);
    ground([&](int c, int r) {
        // The first entry with a matching column decides the ground, so entries that share a
        // column must state the same ground and dump values.
        for (const Case& k : cases)
            if (r == 2 && c == k.col) return k.ground;
        return 0.0f;
    });
    support::PolygonText src;
    std::vector<std::string> expected;
    int n = 0;
    for (const Case& k : cases)
        for (std::size_t i = 0; i < k.contours.size(); ++i) {
            // The report numbers contours in source order across all cases, so the expected lines
            // are built in the same loop that writes the source.
            src.contour(k.contours[i].first, k.contours[i].second);
            expected.push_back(line(++n, k.toes[i], k.volumes[i]));
        }
    src.write("POLY.CNT");
    answers("Every cell", 0, 2);
    ASSERT_EQ(run(), 0) << testing::PrintToString(boxes_.errors());
    const std::vector<std::string> lines = volume_lines();
    // The three extra lines are the total, the number of the stored surface and the title.
    ASSERT_EQ(lines.size(), expected.size() + 3);
    std::size_t next = 0;
    for (const Case& k : cases)
        for (std::size_t i = 0; i < k.contours.size(); ++i, ++next) EXPECT_EQ(lines[next], expected[next]) << k.what;
    // Sum of the contour volumes: 0.6 + 0 + 1 + 1 + 0.6 + 0.6 + 1 + 1 + 0.6, with nothing from the
    // last three, makes 6.400. The doubly covered cell counts twice.
    EXPECT_EQ(lines[next], " TOTAL VOLUME IS        6.400 K-Cu-Meters ");

    const std::vector<float> dump = surface("T202");
    for (const Case& k : cases) EXPECT_EQ(at(dump, k.col, 2), k.dump) << k.what;
    // Every other cell keeps its ground.
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 8; ++c)
            if (r != 2) {
                EXPECT_EQ(at(dump, c, r), 0.0f) << c << "," << r;
            }
}

// With no contours the dump surface is a plain copy of the starting one, and it is still
// registered in the pit list.
TEST_F(SplvlTest, SourceWithoutContoursRegistersTheCopy) {
    make(3, 2);
    // Every cell gets its own value, 21 at column 2, row 1 and 12 at column 1, row 2, so swapped
    // rows and columns would be noticed.
    ground([](int c, int r) { return static_cast<float>(c * 10 + r); }, "T204");
    support::write_lines("POLY.CNT", {});
    answers("Nothing dumped", 4, 5);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(surface("T205"), surface("T204"));
    EXPECT_EQ(volume_lines().at(0), " TOTAL VOLUME IS        0.000 K-Cu-Meters ");
    store::PitEntry e;
    store::CONEGET(5, e, 9);
    EXPECT_EQ(e.start, 5);
    EXPECT_EQ(e.title, fortio::pad("Nothing dumped", 64));
}

// A map of the sibling mapping product and the contour export's own output
// as sources: every contour is measured, each as the point-by-point
// polygon test over the cells finds it.
TEST_F(SplvlTest, MapAndContourExportSources) {
    make(12, 10);
    // A round hill with its centre between cells: about 54.6 at the four middle cells and about
    // 9.6 in the corners, so several levels at an interval of 10 cross the grid.
    const auto hill = [](int c, int r) {
        const float d = (static_cast<float>(c) - 6.5f) * (static_cast<float>(c) - 6.5f) +
                        (static_cast<float>(r) - 5.5f) * (static_cast<float>(r) - 5.5f);
        return 55.0f - 0.9f * d;
    };
    ground(hill);
    // The contours of the hill, written by the contour export.
    frame::AnswerRecord iso(isowr::isowr_answers());
    iso.set_text("ANSNAME", "Contours");
    iso.set_real("CONTINT", 10);
    iso.set_int("IC1", 1), iso.set_int("IC2", 12), iso.set_int("IR1", 1), iso.set_int("IR2", 10);
    iso.set_text("DIGFILE", "HILL.CNT");
    support::write_answer_set("ISOWR.ANS", {iso});
    ASSERT_EQ(support::run_main("isowr", {}, [](int argc, char** argv) { return isowr::ISOWR(argc, argv); }), 0);
    store::PolylineSet set;
    {
        fortio::TextFile f("HILL.CNT", fortio::Status::Old);
        ASSERT_EQ(store::read_polylines(f, "HILL.CNT", set).end, store::PolylineEnd::End);
    }
    ASSERT_GE(set.size(), 3u);

    // The expected volume of each contour, cell by cell.
    const auto expected_lines = [&](const store::PolylineSet& s, std::vector<float>& dump) {
        // Works out the report independently of the run and raises the caller's surface as it
        // goes. The thickness is always taken from the original hill, not from that surface, so
        // nested contours are each measured in full and overlap in the total.
        std::vector<std::string> out;
        float total = 0;
        for (std::size_t k = 0; k < s.size(); ++k) {
            geom::Polygon poly;
            // Points are moved from world to project coordinates, to match the cell centres tested
            // below.
            for (std::size_t i = 0; i < s.count(k); ++i) poly.add(s.xs(k)[i] - E0, s.ys(k)[i] - N0);
            std::array<double, 4> box{};
            const float toe = splvl::bench_toe(s.headers[k].first, Z0, kLev);
            float volume = 0;
            // Points that form no polygon skip the cells but still get their report line, with
            // volume zero.
            if (poly.close(box))
                for (int r = 1; r <= 10; ++r)
                    for (int c = 1; c <= 12; ++c) {
                        // A cell belongs to a contour when its centre lies inside: column 3 is
                        // tested at x = 25.
                        if (!poly.INPOLY((static_cast<float>(c) - 0.5f) * kCell, (static_cast<float>(r) - 0.5f) * kCell))
                            continue;
                        const auto g = static_cast<float>(static_cast<double>(hill(c, r)) + Z0);
                        const float top = toe + kLev;
                        const float t = g < top ? top - std::max(toe, g) : 0.0f;
                        // The total is summed cell by cell in single precision, not from the
                        // finished contour volumes. Single-precision sums depend on their order,
                        // so regrouping them could change the last printed digit.
                        volume += t * 0.1f, total += t * 0.1f;
                        float& d = dump[static_cast<std::size_t>((r - 1) * 12 + c - 1)];
                        // Where contours overlap, the highest top wins whatever their order in the
                        // source; a cell already above this top is left alone.
                        if (g < top) d = std::max(d, static_cast<float>(static_cast<double>(top) - Z0));
                    }
            out.push_back(line(static_cast<int>(k + 1), fortio::fmt_f(toe, 10, 2), fortio::fmt_f(volume, 12, 3)));
        }
        out.push_back(" TOTAL VOLUME IS " + fortio::fmt_f(total, 12, 3) + " " + fortio::pad("K-Cu-Meters", 12));
        return out;
    };
    std::vector<float> dump = surface("T200");
    std::vector<std::string> want = expected_lines(set, dump);
    answers("From the contour export", 0, 3, "HILL.CNT");
    ASSERT_EQ(run(), 0) << testing::PrintToString(boxes_.errors());
    std::vector<std::string> got = volume_lines();
    // Cuts off the surface number and title lines, which differ between the two runs.
    got.resize(want.size());
    EXPECT_EQ(got, want);
    EXPECT_EQ(surface("T203"), dump);

    // The same rings in a map: its scratch copy is gone after the run.
    fs::create_directory("maps");
    support::write_map_names("maps", {"Dump design"});
    std::vector<support::MapTrace> traces;
    for (std::size_t k = 0; k < set.size(); ++k) {
        std::vector<std::pair<double, double>> pts;
        for (std::size_t i = 0; i < set.count(k); ++i) pts.emplace_back(set.xs(k)[i], set.ys(k)[i]);
        traces.push_back(support::trace(std::string(fortio::trim(fortio::fmt_f(set.headers[k].first, 10, 1))), pts));
    }
    support::write_map("maps", 1, traces);
    // A map source is written as the folder between two @ signs followed by the map name. The name
    // is given in capitals here although the map list has it in mixed case, so the lookup must
    // ignore case.
    answers("From a map", 0, 4, "@" + (folder_->path() / "maps").string() + "@DUMP DESIGN");
    ASSERT_EQ(run(), 0) << testing::PrintToString(boxes_.errors());
    got = volume_lines();
    got.resize(want.size());
    EXPECT_EQ(got, want);
    EXPECT_EQ(surface("T204"), dump);
    // The program runs inside this process, so scratch files carrying its process number would
    // carry the test's own number.
    const std::string ours = "-" + std::to_string(::getpid()) + "-";
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_EQ(e.path().filename().string().find(ours), std::string::npos) << e.path();
}

// Every refusal, failure and the abort keep an earlier dump surface and the
// pit list byte for byte, and write no flag file.
TEST_F(SplvlTest, RefusedFailedAndAbortedRunsLeaveTheEarlierDump) {
    const auto many = [](int n) {
        support::PolygonText t;
        for (int i = 0; i < n; ++i) t.contour(1023, cells(1, 1, 2, 2));
        return t;
    };
    struct Case {
        std::string name;
        std::function<void()> setup;
        std::string box;  // expected error box; "-" DBCHECK's own, "" the abort question
    };
    // Each setup changes one thing in an otherwise valid project, so the expected box can only
    // come from that change. The line numbers in the messages count from 1 and include the
    // headers.
    const std::vector<Case> cases = {
        {"same label", [&] { answers("Dump", 3, 3); }, "ERROR: Output grid cannot equal input grid"},
        {"label 0", [&] { answers("Dump", 3, 0); }, "ERROR: Output grid DUMPLAB must be a pit surface 1 to 99, not 0"},
        {"no answer set", [&] { fs::remove("SPLVL.ANS"); }, "ERROR: The file SPLVL.ANS does not exist"},
        {"no starting surface", [&] { fs::remove("T200"); }, "-"},
        {"no source", [&] { fs::remove("POLY.CNT"); }, "ERROR: Could not open Polyline file POLY.CNT"},
        {"no map", [&] { answers("Dump", 0, 1, "@nomaps@Dump"); }, "ERROR: Could not open Polyline file @nomaps@Dump"},
        {"unreadable header",
         [&] { support::write_lines("POLY.CNT", {"1023 0 0 4", "1 1", "2 1", "2 2", "1 2", "high 0 0 4"}); },
         "ERROR: Unreadable contour header in POLY.CNT, line 6"},
        {"unreadable point", [&] { support::write_lines("POLY.CNT", {"1023 0 0 3", "1 1", "2 x", "2 2"}); },
         "ERROR: Unreadable contour point in POLY.CNT, line 3"},
        {"source ending inside a contour", [&] { support::write_lines("POLY.CNT", {"1023 0 0 3", "1 1", "2 1"}); },
         "ERROR: The contour source ends inside a contour in POLY.CNT, line 3"},
        {"501 contours", [&] { many(501).write("POLY.CNT"); }, "ERROR: More than 500 contours in POLY.CNT, line 2501"},
        {"1001 points",
         [&] {
             support::PolygonText t;
             t.contour(1023, cells(1, 1, 2, 2));
             Ring r;
             for (int i = 0; i < 1001; ++i) r.push_back({E0 + i * 0.01, N0 + (i % 2)});
             t.contour(1023, r).write("POLY.CNT");
         },
         "ERROR: More than 1000 points in contour 2 in POLY.CNT, line 6"},
        {"report held by a folder", [&] { fs::create_directory("SPLVL.PRN"); }, "ERROR: Cannot overwrite File SPLVL.PRN"},
        {"abort at the second contour", [&] { boxes_.script().press(2, 1), boxes_.script().answer(6); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(4, 3);
        ground([](int, int) { return 24.0f; });
        // Gives starting label 3 a surface, so the label cases are refused for the dump label and
        // not for a missing starting surface.
        ground([](int, int) { return 4.0f; }, "T203");
        many(3).write("POLY.CNT");
        answers("Dump", 0, 1);
        // An earlier, larger dump surface 1 and the pit list holding it.
        support::write_bytes("T201", 4 * 3 * 4 + 400);
        store::PitEntry old;
        old.start = 1;
        old.title = fortio::pad("Earlier dump", 64);
        ASSERT_EQ(store::CONEPUT(1, old, 9), 0);
        // Channel 9 was used for the pit list; closing it means the entry is in the file before
        // the snapshot, and the run starts with the channel free.
        fortio::channels().close(9);
        c.setup();
        boxes_.clear();
        // Taken after the setup, so files that a case removes or rewrites itself do not count as
        // changes made by the run.
        const auto before = folder_files();
        EXPECT_EQ(run(), 1);
        if (c.box.empty()) {
            EXPECT_TRUE(boxes_.script().contains("Abort Run?")) << boxes_.script().text();
            EXPECT_TRUE(boxes_.errors().empty());
            // The first contour was processed and the second announced before the question came,
            // so the abort arrives with work already done.
            EXPECT_EQ(boxes_.counter_texts().size(), 2u);  // asked at the second contour
        } else if (c.box == "-") {
            // Just the number of boxes is checked here, as the wording is not SPLVL's.
            EXPECT_EQ(boxes_.errors().size(), 1u);
        } else {
            EXPECT_EQ(boxes_.errors(), std::vector<std::string>{c.box});
        }
        // The report, the contour work file and the scratch map copies may
        // differ; everything else is as it was.
        auto after = folder_files();
        for (auto* files : {&after, const_cast<std::vector<std::pair<std::string, std::string>>*>(&before)})
            std::erase_if(*files, [](const auto& f) { return f.first == "SPLVL.PRN" || f.first == "SPLVL.TMP"; });
        EXPECT_EQ(after, before);
        EXPECT_FALSE(fs::exists("SPLVL.FLG"));
    }
}

// The level is shown 12 wide with one decimal. 1023.25 becomes 1023.3, so a half rounds away from
// zero, and the long negative level must still fit without losing digits.
TEST_F(SplvlTest, StatusDialogShowsEachContour) {
    make(4, 3);
    ground([](int, int) { return 24.0f; });
    support::PolygonText().contour(1023.25, cells(1, 1, 2, 2)).contour(-12345678, cells(1, 1, 2, 2)).write("POLY.CNT");
    answers("Dump", 0, 1);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(boxes_.counter_texts(),
              (std::vector<std::string>{"Process       1023.3", "Process  -12345678.0"}));
}

// A completed run after an earlier, larger grid leaves none of its bytes.
TEST_F(SplvlTest, CompletedRunReplacesALargerEarlierGrid) {
    make(4, 3);
    ground([](int, int) { return 24.0f; });
    support::write_bytes("T201", 1000);
    support::PolygonText().contour(1023, cells(1, 1, 2, 2)).write("POLY.CNT");
    answers("Dump", 0, 1);
    ASSERT_EQ(run(), 0);
    // Four bytes for each of the 12 cells, 48 in all: the old 1000-byte file must be replaced, not
    // overwritten in place.
    EXPECT_EQ(fs::file_size("T201"), 4u * 3u * 4u);
}

}  // namespace

namespace {

// The program itself, started without a terminal: TF= is taken and ignored,
// nothing waits, and the flag file is written.
TEST(SplvlProgram, RunsWithTheTemplateIgnored) {
    support::ScratchDir dir;
    store::Project p = support::grid_project(4, 3, 2, 10, 10, 10);
    p.origin_elev = 1000;
    p.ITYPE = 2;
    support::write_project(p, dir.path());
    support::write_surface((dir.path() / "T200").string(), 4, 3, [](int, int) { return 24.0f; });
    // The ring is in plain grid coordinates, unlike the fixture's, and covers the first two
    // columns of the first two rows. Paths are spelled out in full because only the started
    // program works inside the folder.
    support::PolygonText().contour(1023, {{1, 1}, {19, 1}, {19, 19}, {1, 19}}).write((dir.path() / "POLY.CNT").string());
    frame::AnswerRecord r(splvl::splvl_answers());
    r.set_text("ANSNAME", "Program run");
    r.set_text("POLYFILE", "POLY.CNT");
    // No starting label is set, so the run relies on the default, which must lead to T200.
    r.set_int("DUMPLAB", 2);
    support::write_answer_set(dir.path() / "SPLVL.ANS", {r});
    // If the template were applied, the dump would go to label 5 and T202 would not hold the
    // expected surface.
    support::write_lines((dir.path() / "X.TPL").string(), {"DUMPLAB = 5"});
    const auto pr = support::run_process(support::bin("splvl"), {"TF=X.TPL", "FL=SPLVL.FLG"}, dir.path());
    EXPECT_EQ(pr.status, 0) << pr.out << pr.err;
    // The list reads row by row, four columns each: the two covered cells of rows 1 and 2 rise to
    // the top at 1030, and row 3 keeps its ground.
    EXPECT_EQ(support::read_model((dir.path() / "T202").string(), 4),
              (std::vector<float>{30, 30, 24, 24, 30, 30, 24, 24, 24, 24, 24, 24}));
    EXPECT_EQ(slurp(dir.path() / "SPLVL.FLG"), " SPLVL.PRN\r\n");
}

}  // namespace
