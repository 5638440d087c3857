// The HULDXF program: block selection, the faces of the three passes and
// their order, output roots that end early, refusals at the start, and the
// built program in an unattended run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "face_files.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/clock.hpp"
#include "programs/huldxf/face_search.hpp"
#include "programs/huldxf/huldxf_answers.hpp"
#include "programs/huldxf/huldxf_run.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/model_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/refused_run.hpp"
#include "support/run_main.hpp"
#include "support/status_dialog.hpp"
#include "support/text_file_builder.hpp"

namespace fs = std::filesystem;

namespace {

using namespace huldxf_test;
using frame::AnswerRecord;

// The three counts differ from each other, and so do the three block sizes, so a swap of columns,
// rows and levels changes indices, face counts or volumes and shows up in the comparisons.
constexpr int NC = 12, NR = 10, NL = 8;
constexpr float DX = 10, DY = 8, DZ = 5;
// Negative on purpose for the rock test: its absolute value is 999.99, which must not match code
// 999. In the grade test it is compared like an ordinary number.
constexpr float kMissing = -999.99f;

// Side 1, 2 or 3 is a face across columns, rows or levels. On that axis the index is a boundary
// number from 0 to the block count, where boundary k lies between blocks k and k + 1; the other
// two indices are block numbers from 1. High means the selected block is the one above the
// boundary, so {1 2 2 1 high} is the face between columns 2 and 3 with column 3 selected.
struct Face {
    int side, col, row, lev;
    bool high;
    // Vectors of faces are compared whole with this, so order matters as much as content.
    bool operator==(const Face&) const = default;
};

// gtest prints the faces of a failed comparison through this operator; without it they would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& o, const Face& f) {
    return o << "{" << f.side << " " << f.col << " " << f.row << " " << f.lev << (f.high ? " high}" : " low}");
}

// The face a face record holds: the axis whose coordinate is constant, its
// boundary, the covered cells, and the side of the selected block from the
// corners' normal (pointing away from it).
Face face_of(const huldxf::FaceRecord& r) {
    // One row per corner, so that the loops below can address x, y and z by axis number.
    const double p[4][3] = {{r.x[0], r.y[0], r.z[0]}, {r.x[1], r.y[1], r.z[1]},
                            {r.x[2], r.y[2], r.z[2]}, {r.x[3], r.y[3], r.z[3]}};
    const double size[3] = {DX, DY, DZ};
    // The comparison is exact, so the four corners must carry the very same value on the face's
    // own axis. Were no axis constant, axis 0 would stand and the result would not match the
    // reference.
    int axis = 0;
    for (int a = 0; a < 3; ++a)
        if (p[0][a] == p[1][a] && p[0][a] == p[2][a] && p[0][a] == p[3][a]) axis = a;
    int idx[3];
    for (int a = 0; a < 3; ++a) {
        // The lowest corner divided by the block size counts the blocks before it. On the constant
        // axis that is the boundary number itself; on the other two the block starting there is
        // one higher. With x constant at 20 and y from 8 to 16, the result is boundary 2 and row 8
        // / 8 + 1 = 2. This holds for coordinates measured from the grid's corner along its own
        // axes, which is why rotated projects use the same decoding.
        const double lo = std::min({p[0][a], p[1][a], p[2][a], p[3][a]});
        idx[a] = static_cast<int>(std::lround(lo / size[a])) + (a == axis ? 0 : 1);
    }
    // The cross product of the first two edges gives the normal, so the order of the corners
    // decides the side. The normal points away from the selected block: a negative component on
    // the face's axis points to lower indices and puts the block on the high side.
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double v[3] = {p[2][0] - p[1][0], p[2][1] - p[1][1], p[2][2] - p[1][2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return {axis + 1, idx[0], idx[1], idx[2], n[axis] < 0};
}

// Keeps the order of the records in the file, which the order checks depend on.
std::vector<Face> faces_in(const std::string& file) {
    std::vector<Face> out;
    for (const auto& r : face_records(file)) out.push_back(face_of(r));
    return out;
}

// A selection of blocks of the grid.
struct Blocks {
    // Columns run fastest, then rows, then levels, the same layout as the random model arrays in
    // the tests.
    std::vector<char> on = std::vector<char>(NC * NR * NL, 0);
    // Takes indices outside the grid and answers false for them. The reference relies on this when
    // it asks for neighbours 0 and N + 1, so a selected block at the grid's edge gets a face
    // there.
    bool at(int c, int r, int l) const {
        return c >= 1 && c <= NC && r >= 1 && r <= NR && l >= 1 && l <= NL && on[((l - 1) * NR + r - 1) * NC + c - 1];
    }
    // Has no range check, unlike at(): the caller must stay within the grid.
    void set(int c, int r, int l) { on[((l - 1) * NR + r - 1) * NC + c - 1] = 1; }
    int count() const { return static_cast<int>(std::count(on.begin(), on.end(), 1)); }
};

// The faces of a selection between a selected block and an unselected or
// outside one, in the order of the passes: column faces by level, row and
// column; row faces by column, level and row; level faces by column, row
// and level.
std::vector<Face> reference_faces(const Blocks& b) {
    // Each selected block looks at its two neighbours along the axis of the pass, lower one first.
    // For columns 3 and 4 selected, block 3 gives boundary 2 as high, nothing comes between them,
    // and block 4 gives boundary 4 as low. The innermost loop is the axis of the pass, so the two
    // ends of a run follow each other directly.
    std::vector<Face> out;
    for (int l = 1; l <= NL; ++l)
        for (int r = 1; r <= NR; ++r)
            for (int c = 1; c <= NC; ++c) {
                // An unselected block adds nothing, since a face belongs to the selected side; two
                // unselected neighbours have no face, and a shared boundary is not written twice.
                if (!b.at(c, r, l)) continue;
                if (!b.at(c - 1, r, l)) out.push_back({1, c - 1, r, l, true});
                if (!b.at(c + 1, r, l)) out.push_back({1, c, r, l, false});
            }
    // Column is the outermost loop here and in the level pass. This nesting is the expected file
    // order, so changing it changes the expectation, not just the speed.
    for (int c = 1; c <= NC; ++c)
        for (int l = 1; l <= NL; ++l)
            for (int r = 1; r <= NR; ++r) {
                if (!b.at(c, r, l)) continue;
                if (!b.at(c, r - 1, l)) out.push_back({2, c, r - 1, l, true});
                if (!b.at(c, r + 1, l)) out.push_back({2, c, r, l, false});
            }
    for (int c = 1; c <= NC; ++c)
        for (int r = 1; r <= NR; ++r)
            for (int l = 1; l <= NL; ++l) {
                if (!b.at(c, r, l)) continue;
                if (!b.at(c, r, l - 1)) out.push_back({3, c, r, l - 1, true});
                if (!b.at(c, r, l + 1)) out.push_back({3, c, r, l, false});
            }
    return out;
}

// Sides 1 to 3 go to slots 0 to 2. Comparing these counts beside the full lists tells which pass
// went wrong when the lists are long.
std::array<int, 3> per_side(const std::vector<Face>& faces) {
    std::array<int, 3> n{};
    for (const Face& f : faces) ++n[static_cast<std::size_t>(f.side - 1)];
    return n;
}

class HuldxfRun : public ::testing::Test {
protected:
    void SetUp() override { use_project(0); }
    // The block sizes stay DX, DY and DZ whatever the grid's extent, because face_of divides by
    // these constants.
    void use_project(float rotation, int nc = NC, int nr = NR, int nl = NL) {
        store::Project p = support::grid_project(nc, nr, nl, DX, DY, DZ);
        // The same origin and rotation are handed to the drawing's read-back in the random test;
        // both places must change together.
        p.origin_east = 1000, p.origin_north = 5000, p.origin_elev = 200, p.rotation = rotation;
        // The old folder is destroyed before the new one is built. Assigning directly would run
        // the old destructor after the new constructor, with both folders alive in between.
        folder_.reset();
        folder_ = std::make_unique<support::ProjectFolder>(p);
    }
    // One root PIT on layer ORE, both files, the whole grid, every block.
    static AnswerRecord record(int nc = NC, int nr = NR, int nl = NL) {
        // Tests change single answers on this base. A grid of another size must pass its own
        // extents, or the window would not fit it.
        AnswerRecord r(huldxf::huldxf_answers());
        r.set_text("ANSNAME", "Faces");
        r.set_int("NUMFILES", 1);
        r.set_text("FILEROOT", "PIT", 1);
        r.set_text("ACADLAYER", "ORE", 1);
        r.set_int("WRITEFACEFILE", 1);
        r.set_int("WRITEDXFFILE", 1);
        // MODEL 3 takes every block of the window without reading a model file, so tests of the
        // faces need no model. MODEL 0 applies the rock test, 1 the grade test and 2 both.
        r.set_int("MODEL", 3);
        r.set_int("IC1", 1), r.set_int("IC2", nc);
        r.set_int("IR1", 1), r.set_int("IR2", nr);
        r.set_int("ISTARTL", 1), r.set_int("ISTOPL", nl);
        // GMOD 1 with GLAB 7 makes G107 the file of the grade test. The rock answers are left
        // unset, and the tests then supply R200.
        r.set_int("GMOD", 1), r.set_int("GLAB", 7);
        return r;
    }
    // Both ends are included and count from 1, so a window of 3, 3, 2, 2, 1, 1 is a single block.
    static void window(AnswerRecord& r, int c1, int c2, int r1, int r2, int l1, int l2) {
        r.set_int("IC1", c1), r.set_int("IC2", c2), r.set_int("IR1", r1), r.set_int("IR2", r2);
        r.set_int("ISTARTL", l1), r.set_int("ISTOPL", l2);
    }
    // The codes are stored from index 1 and NUMROK says how many of them count. An empty list sets
    // NUMROK to 0, so that no code can match.
    static void rocks(AnswerRecord& r, const std::vector<int>& codes) {
        r.set_int("NUMROK", static_cast<int>(codes.size()));
        for (std::size_t k = 0; k < codes.size(); ++k) r.set_int("ROCKS", codes[k], static_cast<int>(k + 1));
    }
    // Writes the answer set anew with this one record and runs the program inside the test
    // process, where the recorder and the fake clock can see it. The status is 0 when the output
    // roots named were completed, and 1 when one fell short.
    int run(const AnswerRecord& r, const std::vector<std::string>& args = {"FL=H.FLG"}) {
        support::write_answer_set("HULDXF.ANS", {r});
        return support::run_main("huldxf", args, huldxf::HULDXF);
    }
    static std::string flag() { return fs::exists("H.FLG") ? fortio::read_all_text("H.FLG") : "<none>"; }
    static bool work_files_left() { return fs::exists("HULDXF.TMP") || fs::exists("HULDXF2.TMP"); }

    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    // The raw pointer stays only for reading the count of sleeps; scoped_ owns the clock and
    // deletes it. Members are initialised in the order of declaration, so clock_ must stay above
    // scoped_.
    platform::FakeClock* clock_ = new platform::FakeClock();
    platform::ScopedClock scoped_{std::unique_ptr<platform::Clock>(clock_)};
};

// Random selections by both tests, and by each alone, in a window smaller
// than the grid: the faces are exactly those between a selected block and
// an unselected or outside one, in the passes' order; the drawing encloses
// the selected blocks' volume with every edge used an even number of times.
TEST_F(HuldxfRun, RandomSelectionsGiveTheOuterSurfaceInBothFiles) {
    struct Case {
        int model;
        float rotation;
        unsigned seed;
    };
    // Every MODEL value with a test of its own appears, and both rotations. The face file must
    // match the same reference at 0 and at 30 degrees, while the drawing is read back with the
    // rotation given.
    for (const Case& k : {Case{2, 0, 1}, Case{2, 30, 2}, Case{0, 30, 3}, Case{1, 0, 4}}) {
        const std::string what = "MODEL " + std::to_string(k.model) + " rotation " + std::to_string(k.rotation);
        use_project(k.rotation);
        // The seed is fixed and values are drawn with a plain remainder, since the output of
        // mt19937 is set by the standard and that of the library's distributions is not. The
        // selections are thus the same on every platform.
        std::mt19937 gen(k.seed);
        // Holds listed and unlisted codes, both signs, zero and the missing value. With the
        // answers below, two of the seven pass: -3 and 0.
        const std::array<float, 7> codes = {-3, -2, 0, 2, 3, 5, kMissing};
        std::vector<float> rock(NC * NR * NL), grade(NC * NR * NL);
        for (auto& v : rock) v = codes[gen() % codes.size()];
        for (auto& v : grade) v = static_cast<float>(gen() % 100) / 100.0f;
        auto at = [](const std::vector<float>& m, int c, int r, int l) {
            return m[static_cast<std::size_t>(((l - 1) * NR + r - 1) * NC + c - 1)];
        };
        support::write_model("R200", NC, NR, NL, [&](int c, int r, int l) { return at(rock, c, r, l); });
        support::write_model("G107", NC, NR, NL, [&](int c, int r, int l) { return at(grade, c, r, l); });

        AnswerRecord r = record();
        r.set_int("MODEL", k.model);
        // The window leaves blocks outside it in columns, rows and level 1 that may pass the tests
        // themselves. They must count as unselected, so faces are due on the window's edge. Levels
        // reach 8, the grid's last, so the outer boundary is covered too.
        window(r, 2, 11, 2, 9, 2, 8);
        rocks(r, {3, 0, 5});
        // MINED lets negative codes through and UNMINED positive ones, so here -3 is taken and 3
        // is not. Zero passes under either setting.
        r.set_int("MINED", 1), r.set_int("UNMINED", 0);
        r.set_real("MINVAL", 0.25f, 1), r.set_real("MAXVAL", 0.75f, 1);

        Blocks want;
        for (int l = 2; l <= 8; ++l)
            for (int rr = 2; rr <= 9; ++rr)
                for (int c = 2; c <= 11; ++c) {
                    const float v = at(rock, c, rr, l), g = at(grade, c, rr, l);
                    // The sign decides first, then the absolute value must equal a listed code
                    // exactly. The missing value is negative but 999.99 is not listed.
                    const bool rock_ok = v <= 0 && (std::fabs(v) == 3 || std::fabs(v) == 0 || std::fabs(v) == 5);
                    // The range includes its lower end and excludes its upper one. Both limits are
                    // exact in binary, so grades of 0.25 to 0.74 pass, half of the hundred
                    // possible values.
                    const bool grade_ok = g >= 0.25f && g < 0.75f;
                    if ((k.model == 1 || rock_ok) && (k.model == 0 || grade_ok)) want.set(c, rr, l);
                }
        // Guards against a comparison of nearly empty lists that would pass without proving much.
        // The window has 560 blocks, of which about 80 are expected when both tests apply.
        ASSERT_GT(want.count(), 20) << what;

        ASSERT_EQ(run(r), 0) << what << testing::PrintToString(boxes_.errors());
        EXPECT_EQ(flag(), " \r\n") << what;
        EXPECT_FALSE(work_files_left()) << what;
        const std::vector<Face> ref = reference_faces(want);
        const std::vector<Face> got = faces_in("PIT.DAT");
        EXPECT_EQ(per_side(got), per_side(ref)) << what;
        EXPECT_EQ(got, ref) << what;
        // Record 1 takes 12 bytes and each face 56, so six faces make 12 + 336 = 348 bytes. The
        // size also shows that nothing follows the last face.
        EXPECT_EQ(fs::file_size("PIT.DAT"), 12 + 56 * ref.size()) << what;

        // The checks of the drawing need the reader; without it the case ends here, with the face
        // file already compared.
        if (!have_reader()) continue;
        const Readback rb = read_back(*folder_, "PIT.DXF", huldxf::Grid{1000, 5000, 200, k.rotation, DX, DY, DZ});
        ASSERT_EQ(rb.status, 0) << what << (rb.lines.empty() ? "" : rb.lines[0]);
        EXPECT_EQ(rb.lines.front(), "entities " + std::to_string(ref.size())) << what;
        // Each block holds 10 x 8 x 5 = 400 units of volume. The tolerance is relative, a
        // millionth of the expected total.
        EXPECT_NEAR(rb.volume, want.count() * DX * DY * DZ, 1e-6 * want.count() * DX * DY * DZ) << what;
        // Counts how often each edge is used, keyed by the printed coordinates of its two ends, so
        // corners must agree to the last digit to count as the same point.
        std::map<std::pair<std::string, std::string>, int> edges;
        std::size_t faces = 0;
        for (const std::string& line : rb.lines) {
            // A search from position 0 alone is a test for the start of the line; it passes over
            // the line with the entity count.
            if (line.rfind("face ", 0) != 0) continue;
            ++faces;
            std::istringstream in(line.substr(5));
            std::string layer, x[12];
            in >> layer;
            EXPECT_EQ(layer, "[ORE]") << what;
            for (auto& v : x) in >> v;
            std::string corner[4];
            for (int c = 0; c < 4; ++c) corner[c] = x[3 * c] + " " + x[3 * c + 1] + " " + x[3 * c + 2];
            // The remainder joins corner 3 back to corner 0, and minmax puts the ends in a fixed
            // order, so two faces running along an edge in opposite directions add to one count.
            for (int c = 0; c < 4; ++c) ++edges[std::minmax(corner[c], corner[(c + 1) % 4])];
        }
        EXPECT_EQ(faces, ref.size()) << what << ": every entity a 3DFACE";
        // An edge of a closed surface is used twice, or four times where two selected blocks touch
        // along that edge alone. An odd count means a face is missing or extra.
        for (const auto& [edge, uses] : edges) EXPECT_EQ(uses % 2, 0) << what << " edge " << edge.first;
    }
}

// The passes' order and runs on small selections, by window or by rock code.
TEST_F(HuldxfRun, FacesComeByPassInRunOrder) {
    struct Case {
        const char* what;
        std::function<void(AnswerRecord&)> setup;
        std::vector<Face> want;  // all faces, or the first ones when `side_counts` is given
        std::array<int, 3> side_counts;
    };
    const std::vector<Case> cases = {
        {"one block on level 1",
         [](AnswerRecord& r) { window(r, 3, 3, 2, 2, 1, 1); },
         {{1, 2, 2, 1, true}, {1, 3, 2, 1, false}, {2, 3, 1, 1, true}, {2, 3, 2, 1, false},
          {3, 3, 2, 0, true}, {3, 3, 2, 1, false}},
         {2, 2, 2}},
        {"two neighbours along a row",
         [](AnswerRecord& r) { window(r, 5, 6, 4, 4, 2, 2); },
         {{1, 4, 4, 2, true}, {1, 6, 4, 2, false}, {2, 5, 3, 2, true}, {2, 5, 4, 2, false}},
         {2, 4, 4}},
        {"columns 1, 3 and 4 of a line",
         [](AnswerRecord& r) {
             // Code 7 stands in one line of blocks with a gap at column 2. That gives two runs,
             // columns 1 to 1 and 3 to 4, hence four column faces at boundaries 0, 1, 2 and 4, and
             // two row and two level faces for each of the three blocks.
             support::write_model("R200", NC, NR, NL, [](int c, int r, int l) {
                 return (r == 2 && l == 3 && (c == 1 || c == 3 || c == 4)) ? 7.0f : 1.0f;
             });
             r.set_int("MODEL", 0), r.set_int("UNMINED", 1);
             rocks(r, {7});
         },
         {{1, 0, 2, 3, true}, {1, 1, 2, 3, false}, {1, 2, 2, 3, true}, {1, 4, 2, 3, false}},
         {4, 6, 6}},
        {"a window from column 3: low faces on boundary 2 though column 2 would pass",
         [](AnswerRecord& r) { window(r, 3, 4, 1, 1, 1, 1); },
         {{1, 2, 1, 1, true}, {1, 4, 1, 1, false}},
         {2, 4, 4}},
    };
    for (const Case& c : cases) {
        AnswerRecord r = record();
        c.setup(r);
        ASSERT_EQ(run(r), 0) << c.what << testing::PrintToString(boxes_.errors());
        const std::vector<Face> got = faces_in("PIT.DAT");
        EXPECT_EQ(per_side(got), c.side_counts) << c.what;
        // Must come before the next check, which steps that many elements into the list and would
        // run past its end if it were shorter.
        ASSERT_GE(got.size(), c.want.size()) << c.what;
        EXPECT_EQ(std::vector<Face>(got.begin(), got.begin() + static_cast<long>(c.want.size())), c.want) << c.what;
    }
    EXPECT_EQ(clock_->sleeps(), 0) << "no pause around the sorts";
}

TEST_F(HuldxfRun, EmptySelectionsAndSwitchedOffFilesStillComplete) {
    // Nothing selected: the head and tail of the drawing, record 1 of the face file.
    AnswerRecord r = record();
    // With no rock code listed nothing can match, but the model is still read, so R200 has to be
    // there.
    r.set_int("MODEL", 0);
    rocks(r, {});
    support::write_constant("R200", NC, NR, NL, 1);
    ASSERT_EQ(run(r), 0) << testing::PrintToString(boxes_.errors());
    EXPECT_EQ(crlf_lines(fortio::read_all_text("PIT.DXF")),
              (std::vector<std::string>{"  0", "SECTION", "  2", "ENTITIES", "  0", "ENDSEC", "  0", "EOF"}));
    // Record 1 is written even without a face.
    EXPECT_EQ(fs::file_size("PIT.DAT"), 12u);
    EXPECT_EQ(flag(), " \r\n");

    // Both files off: both sorts and all three passes still run.
    fs::remove("PIT.DXF"), fs::remove("PIT.DAT");
    r = record();
    // One switch is 0 and the other 2: both count as off, since the files are written for 1.
    r.set_int("WRITEFACEFILE", 0), r.set_int("WRITEDXFFILE", 2);
    boxes_.clear();
    ASSERT_EQ(run(r), 0) << testing::PrintToString(boxes_.errors());
    EXPECT_FALSE(fs::exists("PIT.DXF") || fs::exists("PIT.DAT"));
    EXPECT_FALSE(work_files_left());
    EXPECT_EQ(flag(), " \r\n");
    // The column pass needs no sort because it comes first; each later pass is preceded by its
    // own. The list is compared whole, so an extra or missing message fails too.
    EXPECT_EQ(boxes_.counter_texts(),
              (std::vector<std::string>{" ", "Reading Model Values # 1  ", "Writing Column Values",
                                        "Sorting for Row Assignment", "Writing Row Values",
                                        "Sorting for Level Assignment", "Writing Level Values"}));
    EXPECT_EQ(clock_->sleeps(), 0);
}

// Which blocks the two tests take, on one block of the grid.
TEST_F(HuldxfRun, SelectionTable) {
    struct Case {
        const char* what;
        float rock, grade;
        std::function<void(AnswerRecord&)> setup;
        bool selected;
    };
    // The returned function captures by value, which it must: the arguments are gone by the time
    // the case's setup is called.
    auto rock_only = [](std::vector<int> codes, int mined, int unmined) {
        return [=](AnswerRecord& r) {
            r.set_int("MODEL", 0);
            rocks(r, codes);
            r.set_int("MINED", mined), r.set_int("UNMINED", unmined);
        };
    };
    auto grade_only = [](float lo, float hi) {
        return [=](AnswerRecord& r) {
            r.set_int("MODEL", 1);
            r.set_real("MINVAL", lo, 1), r.set_real("MAXVAL", hi, 1);
        };
    };
    // A comparison with NaN is false, so such a grade fails even the widest range below.
    const float nan = std::nanf("");
    // The cases sit on the borders of the rules. A fractional value such as 3.5 is not rounded to
    // 3 or 4, a code listed past NUMROK does not count, and the missing grade -999.99 passes a
    // range of -1000 to 0 like any number. A window whose end lies below its start, within the
    // grid, selects nothing and is not refused.
    const std::vector<Case> cases = {
        {"0 among the codes, MINED and UNMINED 0", 0, 0, rock_only({2, 0}, 0, 0), true},
        {"-3 against 3, MINED 1", -3, 0, rock_only({3}, 1, 0), true},
        {"-3 against 3, MINED 0", -3, 0, rock_only({3}, 0, 1), false},
        {"3 against 3, UNMINED 1", 3, 0, rock_only({3}, 0, 1), true},
        {"3 against 3, UNMINED 0", 3, 0, rock_only({3}, 1, 0), false},
        {"3.5 against 3", 3.5f, 0, rock_only({3, 4}, 1, 1), false},
        {"missing against 999", kMissing, 0, rock_only({999}, 1, 1), false},
        {"a code beyond the table", -12345, 0, rock_only({12345}, 1, 0), true},
        {"code 3 beyond NUMROK", 3, 0, [&](AnswerRecord& r) { rock_only({5}, 1, 1)(r); r.set_int("ROCKS", 3, 2); },
         false},
        {"grade at MINVAL", 0, 0.5f, grade_only(0.5f, 1), true},
        {"grade at MAXVAL", 0, 1, grade_only(0.5f, 1), false},
        {"MINVAL equal to MAXVAL", 0, 1, grade_only(1, 1), false},
        {"MINVAL above MAXVAL", 0, 1, grade_only(2, 0), false},
        {"a grade that is no number", 0, nan, grade_only(-1e8f, 1e8f), false},
        {"missing grade inside the range", 0, kMissing, grade_only(-1000, 0), true},
        {"MODEL 2: rock passes, grade does not", 3, 2,
         [&](AnswerRecord& r) { rock_only({3}, 0, 1)(r); r.set_int("MODEL", 2); r.set_real("MAXVAL", 1, 1); }, false},
        {"MODEL 2: both pass", 3, 0.5f,
         [&](AnswerRecord& r) { rock_only({3}, 0, 1)(r); r.set_int("MODEL", 2); r.set_real("MAXVAL", 1, 1); }, true},
        {"MODEL 3 reads no file", 0, 0,
         [](AnswerRecord& r) { fs::remove("R200"), fs::remove("G107"); r.set_int("MODEL", 3); }, true},
        {"ROCKLABEL 5 with ROCKMODEL 2 reads G205", 1, 0,
         [&](AnswerRecord& r) {
             // The value 4 exists only in G205 and R200 is removed, so the block can be selected
             // only if the file name is formed from the two answers. The rock test can thus read a
             // G file.
             support::write_constant("G205", NC, NR, NL, 4);
             fs::remove("R200");
             rock_only({4}, 0, 1)(r);
             r.set_int("ROCKLABEL", 5), r.set_int("ROCKMODEL", 2);
         },
         true},
        {"IC2 below IC1", 0, 0, [](AnswerRecord& r) { r.set_int("IC1", 5), r.set_int("IC2", 4); }, false},
    };
    for (const Case& c : cases) {
        // Written again for every case, because some setups remove these files and the values
        // differ.
        support::write_constant("R200", NC, NR, NL, c.rock);
        support::write_constant("G107", NC, NR, NL, c.grade);
        fs::remove("G205");
        AnswerRecord r = record();
        window(r, 4, 4, 3, 3, 2, 2);
        // Runs after the window is set, so a case can replace the window as well.
        c.setup(r);
        boxes_.clear();
        ASSERT_EQ(run(r), 0) << c.what << testing::PrintToString(boxes_.errors());
        // A lone selected block has six faces, 12 + 6 x 56 = 348 bytes; otherwise record 1 stands
        // alone.
        EXPECT_EQ(fs::file_size("PIT.DAT"), c.selected ? 12u + 6 * 56 : 12u) << c.what;
        EXPECT_EQ(flag(), " \r\n") << c.what;
    }
}

TEST_F(HuldxfRun, RootsThatEndEarlyLeaveTheOthersAndTheFlagFile) {
    // The second root fails at its DXF file, or the first does: the flag
    // file is there from the completed root on, and the run says it fell short.
    for (int failing : {2, 1}) {
        const std::string what = "root " + std::to_string(failing) + " failing";
        // Removed before each round, so that the flag and the log found afterwards come from this
        // run.
        fs::remove("H.FLG"), fs::remove("run.log");
        AnswerRecord r = record();
        r.set_int("NUMFILES", 2);
        // With the face file off, the drawing is the one output to open, so the missing folder
        // NODIR makes the root fail exactly there.
        r.set_int("WRITEFACEFILE", 0);
        r.set_text("FILEROOT", failing == 2 ? "PIT" : "NODIR/PIT", 1);
        r.set_text("FILEROOT", failing == 2 ? "NODIR/PIT" : "PIT", 2);
        boxes_.clear();
        // The status is 1 even though one root completed; the flag file alone does not mean full
        // success.
        EXPECT_EQ(run(r, {"FL=H.FLG", "BO=run.log"}), 1) << what;
        EXPECT_EQ(flag(), " \r\n") << what;
        ASSERT_EQ(boxes_.errors().size(), 1u) << what;
        // The name in the message is padded with blanks to 132 characters, so the expected text
        // must be padded too.
        EXPECT_EQ(boxes_.errors()[0], "ERROR: Cannot open File " + fortio::pad("NODIR/PIT.DXF", 132) + " for write.");
        // The completed root's drawing: the surface of the whole grid.
        EXPECT_EQ(crlf_lines(fortio::read_all_text("PIT.DXF")).size(), 8u + 28u * 2u * (NR * NL + NC * NL + NC * NR))
            << what;
        EXPECT_NE(fortio::read_all_text("run.log").find(" ERROR: HULDXF completed 1 of 2 output roots"),
                  std::string::npos)
            << what;
    }

    // A model file that is not there ends every root with its own box.
    fs::remove("H.FLG");
    // No R200 has been written in this test's folder so far. The failure of root 1 does not stop
    // root 2, so the same box comes twice and no flag file appears.
    AnswerRecord r = record();
    r.set_int("NUMFILES", 2);
    r.set_text("FILEROOT", "PIT2", 2);
    r.set_int("MODEL", 0);
    boxes_.clear();
    EXPECT_EQ(run(r), 1);
    EXPECT_EQ(flag(), "<none>");
    ASSERT_EQ(boxes_.errors().size(), 2u);
    EXPECT_EQ(boxes_.errors()[0], boxes_.errors()[1]);
    EXPECT_EQ(boxes_.errors()[0].rfind(" ERROR: The file size for R200", 0), 0u) << boxes_.errors()[0];

    // One file for both tests of MODEL 2: already open for the rock test.
    support::write_constant("R200", NC, NR, NL, 1);
    // Both tests are pointed at G205 through their separate answers. R200 exists as well, so a
    // missing file cannot be what ends the two roots.
    support::write_constant("G205", NC, NR, NL, 1);
    r.set_int("MODEL", 2), r.set_int("ROCKLABEL", 5), r.set_int("ROCKMODEL", 2);
    r.set_int("GLAB", 5), r.set_int("GMOD", 2);
    boxes_.clear();
    EXPECT_EQ(run(r), 1);
    EXPECT_EQ(flag(), "<none>");
    EXPECT_EQ(boxes_.errors().size(), 2u) << testing::PrintToString(boxes_.errors());
}

TEST_F(HuldxfRun, AFailedSortEndsTheRootAndLeavesItsOlderFiles) {
    ASSERT_EQ(run(record()), 0);
    const std::string dxf = fortio::read_all_text("PIT.DXF"), dat = fortio::read_all_text("PIT.DAT");
    // A folder under the name of the sort's output keeps the sort from writing there.
    fs::create_directory("HULDXF2.TMP");
    AnswerRecord r = record();
    // A smaller window would give other contents, so unchanged files prove that the failing run
    // did not rewrite them.
    window(r, 2, 3, 2, 3, 2, 3);
    EXPECT_EQ(run(r), 1);
    EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{"ERROR: Could Not run CMSort on Output"}));
    // The first run left its flag file, so this also shows that a new run clears an older flag
    // before it can fail.
    EXPECT_EQ(flag(), "<none>");
    EXPECT_EQ(fortio::read_all_text("PIT.DXF"), dxf);
    EXPECT_EQ(fortio::read_all_text("PIT.DAT"), dat);
    EXPECT_EQ(clock_->sleeps(), 0);
}

TEST_F(HuldxfRun, AnswersTheRunCannotFollowAreRefusedBeforeAnyRoot) {
    struct Case {
        const char* what;
        std::function<void(AnswerRecord&)> setup;
        const char* box;
    };
    // The texts are compared with the limits in them, so they follow the grid's 12, 10 and 8.
    // Levels 9 to 8 are refused although the end lies below the start, because 9 is beyond the
    // grid.
    const std::vector<Case> cases = {
        {"a column beyond the grid", [](AnswerRecord& r) { r.set_int("IC2", NC + 1); },
         "ERROR: Block window of HULDXF.ANS: Columns 1 to 13 are not within 1 to 12"},
        {"row 0", [](AnswerRecord& r) { r.set_int("IR1", 0); },
         "ERROR: Block window of HULDXF.ANS: Rows 0 to 10 are not within 1 to 10"},
        {"a level beyond the grid", [](AnswerRecord& r) { r.set_int("ISTARTL", 9); },
         "ERROR: Block window of HULDXF.ANS: Levels 9 to 8 are not within 1 to 8"},
        {"NUMROK 101", [](AnswerRecord& r) { r.set_int("NUMROK", 101); },
         "ERROR: Number of rock codes NUMROK 101 in HULDXF.ANS is above 100"},
        {"NUMFILES 101", [](AnswerRecord& r) { r.set_int("NUMFILES", 101); },
         "ERROR: Number of output roots NUMFILES 101 in HULDXF.ANS is above 100"},
    };
    for (const Case& c : cases) {
        AnswerRecord r = record();
        c.setup(r);
        boxes_.clear();
        support::expect_refused(run(r), boxes_, "H.FLG", c.box, c.what);
        // A refusal comes before output is opened, so not even an empty file may be left.
        EXPECT_FALSE(fs::exists("PIT.DXF") || fs::exists("PIT.DAT")) << c.what;
    }

    boxes_.clear();
    fs::remove("HULDXF.ANS");
    // Calls the program directly, because run() would write the answer set again.
    support::expect_refused(support::run_main("huldxf", {"FL=H.FLG"}, huldxf::HULDXF), boxes_, "H.FLG",
                            "ERROR: Answerfile HULDXF.ANS does not exist", "no answer set");

    // No root at all: nothing to flag, and no success.
    AnswerRecord r = record();
    // This case ends with status 1 but shows no box; the log is the only place that gives the
    // reason.
    r.set_int("NUMFILES", 0);
    boxes_.clear();
    EXPECT_EQ(run(r, {"FL=H.FLG", "BO=run.log"}), 1);
    EXPECT_EQ(flag(), "<none>");
    EXPECT_TRUE(boxes_.errors().empty());
    EXPECT_NE(fortio::read_all_text("run.log").find(" ERROR: HULDXF.ANS names no output root (NUMFILES 0)"),
              std::string::npos);
}

TEST_F(HuldxfRun, ATemplateWithAnErrorStopsWithTheDialogShown) {
    // 500 is above the limit of 100 for NUMROK. The error is expected from the template step,
    // before the run itself checks the answers.
    support::write_lines("H.TPL", {"NUMROK = 500"});
    EXPECT_NE(run(record(), {"TF=H.TPL", "BO=run.log", "FL=H.FLG"}), 0);
    EXPECT_EQ(flag(), "<none>");
    EXPECT_FALSE(fs::exists("PIT.DXF"));
    EXPECT_NE(fortio::read_all_text("run.log").find(" Batch Override Found one or more Errors "), std::string::npos);
    const support::StatusDialog s = support::status_dialog();
    EXPECT_EQ(s.hi, 4) << "the status dialog is still loaded";
}

// Lines of more than 2048 blocks, along rows here.
TEST_F(HuldxfRun, LongLinesAreSearchedWhole) {
    use_project(0, 1, 2100, 1);
    ASSERT_EQ(run(record(1, 2100, 1)), 0) << testing::PrintToString(boxes_.errors());
    const std::vector<huldxf::FaceRecord> recs = face_records("PIT.DAT");
    // One column and one level of 2100 rows: every block shows two column and two level faces, and
    // the line as a whole two row faces, 8402 in total. A line broken partway would add row faces
    // in the middle.
    ASSERT_EQ(recs.size(), 2u + 2 * 2100 + 2 * 2100);
    // The column pass comes first with 2 x 2100 records, so record 4200, counted from 0, is the
    // first row face, at boundary 0, and the next one closes the run at boundary 2100.
    EXPECT_EQ(face_of(recs[2 * 2100]), (Face{2, 1, 0, 1, true}));
    EXPECT_EQ(face_of(recs[2 * 2100 + 1]), (Face{2, 1, 2100, 1, false}));
}

TEST(HuldxfWorkLines, FieldsReadAsI4) {
    struct Case {
        const char* line;
        bool ok;
        int c, r, l;
    };
    // Each number has a field of four characters, and 9999 fills one completely. A line that ends
    // early gives 0 for the missing field, and text after the twelfth character is ignored. In the
    // last line the second field is "2  3", which is refused and not read as 23.
    for (const Case& k : {Case{"   1  12 123", true, 1, 12, 123}, Case{"9999   1   2", true, 9999, 1, 2},
                          Case{"   3   4", true, 3, 4, 0}, Case{"  -1  +2   3 tail", true, -1, 2, 3},
                          Case{"   1   x   3", false, 0, 0, 0}, Case{"  1 2  3   4", false, 0, 0, 0}}) {
        int c = 0, r = 0, l = 0;
        EXPECT_EQ(huldxf::read_work_line(k.line, c, r, l), k.ok) << k.line;
        // The outputs are compared only after success; nothing is demanded of them when a line is
        // refused.
        if (k.ok) {
            EXPECT_EQ(std::tie(c, r, l), std::tie(k.c, k.r, k.l)) << k.line;
        }
    }
}

// The built program, unattended and without a terminal, with the sort
// tool beside it or stand-ins for it.
class HuldxfProgram : public ::testing::Test {
protected:
    void SetUp() override {
        store::Project p = support::grid_project(NC, NR, NL, DX, DY, DZ);
        folder_ = std::make_unique<support::ProjectFolder>(p);
        AnswerRecord r(huldxf::huldxf_answers());
        r.set_int("NUMFILES", 1);
        r.set_text("FILEROOT", "PIT", 1);
        r.set_text("ACADLAYER", "ORE", 1);
        r.set_int("WRITEFACEFILE", 1), r.set_int("WRITEDXFFILE", 1);
        r.set_int("MODEL", 3);
        // MODEL 3 selects the whole window, a solid box of 4 x 3 x 2 blocks, so no model files are
        // needed.
        r.set_int("IC1", 2), r.set_int("IC2", 5), r.set_int("IR1", 1), r.set_int("IR2", 3);
        r.set_int("ISTARTL", 1), r.set_int("ISTOPL", 2);
        support::write_answer_set("HULDXF.ANS", {r});
    }
    std::unique_ptr<support::ProjectFolder> folder_;
};

TEST_F(HuldxfProgram, UnattendedRunWritesEveryRoot) {
    // The template overrides the stored answers and adds a second root, while HULDXF.ANS itself
    // still names one.
    support::write_lines("H.TPL", {"NUMFILES = 2", "FILEROOT(2) = \"WASTE\"", "ACADLAYER(2) = \"W\""});
    const auto p = support::run_process(support::bin("huldxf"), {"TF=H.TPL", "BO=run.log", "FL=H.FLG"},
                                        folder_->path());
    EXPECT_EQ(p.status, 0) << p.err;
    const std::string log = fortio::read_all_text("run.log");
    EXPECT_NE(log.find(" Running program HULDXF"), std::string::npos) << log;
    EXPECT_NE(log.find(" Batch Override Successful"), std::string::npos) << log;
    EXPECT_EQ(fortio::read_all_text("H.FLG"), " \r\n");
    for (const char* f : {"PIT.DXF", "PIT.DAT", "WASTE.DXF", "WASTE.DAT"}) EXPECT_TRUE(fs::exists(f)) << f;
    // Both roots share the window and differ in name and layer, so equal bytes show that the layer
    // does not enter the face file.
    EXPECT_EQ(fortio::read_all_text("PIT.DAT"), fortio::read_all_text("WASTE.DAT"));
    EXPECT_FALSE(fs::exists("HULDXF.TMP") || fs::exists("HULDXF2.TMP"));
}

TEST_F(HuldxfProgram, SortToolsThatFailEndTheRoot) {
    // The program copied beside each stand-in, which it starts from its own folder.
    const fs::path exe = folder_->path() / "bin" / "huldxf";
    fs::create_directories(exe.parent_path());
    fs::copy_file(support::bin("huldxf"), exe);
    // A run with the regular sort tool makes the drawing that the failing runs below must leave
    // untouched.
    ASSERT_EQ(support::run_process(support::bin("huldxf"), {"FL=H.FLG"}, folder_->path()).status, 0);
    const std::string dxf = fortio::read_all_text("PIT.DXF");
    struct Case {
        const char* what;
        const char* script;
        const char* message;
    };
    // The scripts take the file to sort as argument 4 and the sorted file as argument 5. The first
    // three leave a failing status, no output or too few lines. The last one sorts by copying and
    // then puts a folder in place of the input, so the failure comes when the result is copied
    // back.
    for (const Case& c :
         {Case{"a failing sort", "#!/bin/sh\nexit 3\n", "ERROR: Could Not run CMSort on Output"},
          Case{"a sort that writes nothing", "#!/bin/sh\nexit 0\n", "ERROR: Could Not run CMSort on Output"},
          Case{"a short sorted file", "#!/bin/sh\nhead -n 1 \"$4\" > \"$5\"\n",
               "ERROR: Could Not run CMSort on Output"},
          Case{"a sorted file that cannot be copied back",
               "#!/bin/sh\ncp \"$4\" \"$5\" && rm \"$4\" && mkdir \"$4\"\n",
               "ERROR: Cannot copy File HULDXF2.TMP over HULDXF.TMP"}}) {
        {
            // The temporary stream is closed at the end of this statement, so the script is
            // complete on disk before it is made executable and started.
            std::ofstream(exe.parent_path() / "cmsort") << c.script;
        }
        fs::permissions(exe.parent_path() / "cmsort", fs::perms::owner_all);
        // The last script leaves a folder named HULDXF.TMP, so these names are removed whether
        // file or folder. The flag must go as well, or an older one could be mistaken for this
        // run's.
        fs::remove_all("HULDXF.TMP"), fs::remove_all("HULDXF2.TMP"), fs::remove("H.FLG");
        const auto p = support::run_process(exe.string(), {"FL=H.FLG"}, folder_->path());
        EXPECT_EQ(p.status, 1) << c.what;
        // Without a terminal the message goes to standard error, where the built program is
        // checked in place of the recorded boxes.
        EXPECT_NE(p.err.find(c.message), std::string::npos) << c.what << ": " << p.err;
        EXPECT_FALSE(fs::exists("H.FLG")) << c.what;
        EXPECT_EQ(fortio::read_all_text("PIT.DXF"), dxf) << c.what;
    }
}

}  // namespace
