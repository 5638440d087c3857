// The point presort on drill-hole databases built by the test builders:
// the point and hole files of the loader, and whole runs with the searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/record_layout.hpp"
#include "fortio/text.hpp"
#include "nbrpts_fixture.hpp"
#include "platform/backends.hpp"
#include "presort/point_files.hpp"
#include "presort/point_presort.hpp"
#include "store/project.hpp"
#include "support/box_recorder.hpp"
#include "support/dh_builder.hpp"
#include "support/presort_builder.hpp"
#include "support/project_builder.hpp"

namespace fs = std::filesystem;

namespace {

using V = std::vector<std::int32_t>;
// Marks a missing value. An interval whose grade is missing must yield no point.
constexpr float M = -999.99f;

// Builds the expected bytes of one record with a single extra label: five 4-byte reals and the
// value u, 24 bytes. The fixed layout does not cover u, so it is stored separately at its own
// offset.
std::vector<std::byte> point_record(float x, float y, float z, float v, float rock, float u) {
    std::vector<std::byte> b(presort::validation_point_recl(1));
    fortio::layout::encode(presort::ValidationPointRec{x, y, z, v, rock}, b);
    fortio::put_f32(b, presort::ValidationPointRec::kUkOffset, u);
    return b;
}

std::vector<std::byte> hole_record(const std::string& name, float from, float to, float rock, double e, double n,
                                   double z) {
    // The vector starts as zeros, so the bytes after the encoded fields stay zero. Name, three
    // reals and three doubles fill 12 + 12 + 24 = 48 of the 56 bytes, and the test below checks
    // that the last eight are zero in the file as well.
    std::vector<std::byte> b(presort::ValidationHoleRec::kSize);
    presort::ValidationHoleRec r;
    r.hole.name = fortio::pad(name, 12);
    r.hole.from = from;
    r.hole.to = to;
    r.hole.rock = rock;
    r.east = e;
    r.north = n;
    r.elev = z;
    fortio::layout::encode(r, b);
    return b;
}

// Records count from 0 here: record 2 of length 24 covers bytes 48 to 71. The caller must know
// that the file is long enough, so the tests assert its size first.
std::vector<std::byte> slice(const std::vector<std::byte>& all, std::size_t rec, std::size_t len) {
    return std::vector<std::byte>(all.begin() + static_cast<std::ptrdiff_t>(rec * len),
                                  all.begin() + static_cast<std::ptrdiff_t>((rec + 1) * len));
}

}  // namespace

// Vertical, inclined surveyed, class-2 and empty holes; a missing grade and
// an interval above the window; the rock code from a label (2.4).
TEST(PointLoad, PointAndHoleFiles) {
    store::Project p = nbrpts_test::point_project(10, 10, 10);
    // Positions in the point file are relative to this origin, while the hole file keeps the full
    // coordinates. DH1 at 1050, 2060 becomes 50, 60 in the first and stays 1050, 2060 in the
    // second.
    p.origin_east = 1000;
    p.origin_north = 2000;
    support::DhDatabase db{{"AU", "ROCK", "UK"}};
    // A point sits at the middle of its interval. From the collar at 95, the interval 0 to 10
    // gives z = 90 and 20 to 30 gives z = 70. The middle interval has no grade and is left out.
    db.hole("DH1", 1050, 2060, 95).interval(0, 10, 7, {1.5f, 2.4f, 0.1f}).interval(10, 20, 7, {M, 2, 0.2f})
        .interval(20, 30, 7, {2.5f, 3, 0.3f});
    // East at the collar, straight down from 50 m.
    db.hole("DH2", 1100, 2100, 90, 90, 0).survey(50, 0, 90).interval(60, 80, 7, {3.0f, 1, 0.5f});
    // Only class 1 is admitted below, so this hole gives no point although its grade is valid.
    db.hole("DH3", 1150, 2050, 95).in_class(2).interval(0, 10, 7, {9, 1, 0.9f});
    db.hole("DH4", 1120, 2050, 95);
    // The middle is 15 m below the collar at 150, so z = 135: above the model's top of 100 but
    // inside the wider extents, which reach 250.
    db.hole("DH5", 1080, 2080, 150).interval(10, 20, 7, {4.0f, 5, 0.7f});
    // The composite settings must be in p before the folder is made from it, and the composite
    // files are written once that folder exists.
    db.apply_composites(p);
    support::ProjectFolder folder(p);
    db.write_composites();

    std::array<std::int32_t, 30> in_class{}, target_class{};
    in_class[0] = 1;
    target_class[0] = 1;
    presort::PointLoadInput in;
    in.ITSORT = 4;
    in.nlabels = 3;
    in.EXTEND = 1;
    // Labels are numbered from 1 in the order the database names them: AU is 1, ROCK is 2 and UK
    // is 3.
    in.INPUTLABEL = 1;
    in.ROCKLABEL = 2;
    in.UKRIGE = 1;
    in.NUMUKLAB = 1;
    in.UKLABNUM = 3;
    in.INUSECLASS = in.MODUSECLASS = 1;
    in.INDHCLASS = in_class;
    in.MODDHCLASS = target_class;
    in.hole_count = p.composite_holes;
    in.origin_east = 1000;
    in.origin_north = 2000;
    in.model.lo = {0, 0, 0};
    in.model.hi = {200, 200, 100};
    in.extents.lo = {-50, -50, -50};
    in.extents.hi = {250, 250, 250};
    auto& ch = fortio::channels();
    // The loader writes through these two channels, so both must be open, with the right record
    // lengths, before the call.
    ch.open_direct(7, "P.TMP", fortio::Status::New, presort::validation_point_recl(1));
    ch.open_direct(13, "P_DH.TMP", fortio::Status::New, presort::ValidationHoleRec::kSize);
    presort::PointStore st(100, p.composite_holes);
    const presort::PointLoadResult r = presort::PREP3D_NBP(st, in);
    // Closes the files before they are read back as whole byte arrays, so that everything written
    // has reached them.
    ch.close_all();
    ASSERT_FALSE(r.failed);
    // DH1 gives two points, DH2 one and DH5 one.
    ASSERT_EQ(r.count, 4);

    const auto pf = fortio::read_all_bytes("P.TMP");
    const auto hf = fortio::read_all_bytes("P_DH.TMP");
    ASSERT_EQ(pf.size(), 4u * 24u);
    ASSERT_EQ(hf.size(), 4u * 56u);
    EXPECT_EQ(slice(pf, 0, 24), point_record(50, 60, 90, 1.5f, 2.4f, 0.1f));
    EXPECT_EQ(slice(pf, 1, 24), point_record(50, 60, 70, 2.5f, 3, 0.3f));
    EXPECT_EQ(slice(pf, 3, 24), point_record(80, 80, 135, 4.0f, 5, 0.7f));
    EXPECT_EQ(slice(hf, 0, 56), hole_record("DH1", 0, 10, 2.4f, 1050, 2060, 90));
    EXPECT_EQ(slice(hf, 1, 56), hole_record("DH1", 20, 30, 3, 1050, 2060, 70));
    EXPECT_EQ(slice(hf, 3, 56), hole_record("DH5", 10, 20, 5, 1080, 2080, 135));
    // The surveyed hole: 50 m east, then 20 m down.
    const float x = fortio::get_f32(std::span(pf).subspan(48, 24), 0);
    // Offset 48 is the third record, the point of DH2, and z is the third real in it. The
    // interval's middle is at 70 m: 50 m east from x = 100 gives 150, and the other 20 m down from
    // 90 give 70.
    const float z = fortio::get_f32(std::span(pf).subspan(48, 24), 8);
    // The position comes from angles, so it is compared with a tolerance, whereas the vertical
    // holes match exactly.
    EXPECT_NEAR(x, 150.0f, 1e-3f);
    EXPECT_NEAR(z, 70.0f, 1e-3f);
    EXPECT_EQ(fortio::get_f32(std::span(pf).subspan(48, 24), 12), 3.0f);
    for (std::size_t rec = 0; rec < 4; ++rec)
        for (std::size_t b = 48; b < 56; ++b) EXPECT_EQ(hf[rec * 56 + b], std::byte{0});

    // The store: search-frame positions, classes and the window flag.
    ASSERT_EQ(st.stored(), 4);
    EXPECT_EQ(st.rock[0], 2.4f);
    // The fourth point belongs to hole 5. Holes that gave no point, such as DH3 and DH4, still
    // keep their numbers.
    EXPECT_EQ(st.ctx.point(4).hole, 5);
    EXPECT_EQ(st.above, (std::vector<std::uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(st.hole_class, (std::vector<std::int16_t>{1, 1, 1, 1}));
}

namespace {

// Two vertical holes 20 m apart: A with one point (code 1), B with a point
// of code 2 above one of code 1.
void three_point_project(int extra_points = 0) {
    store::Project p = nbrpts_test::point_project(10, 10, 10);
    p.origin_east = 1000;
    p.origin_north = 2000;
    support::DhDatabase db{{"AU", "CU", "ROCK"}};
    db.hole("A", 1010, 2010, 100).interval(0, 10, 1, {1, 1, 1});
    auto& b = db.hole("B", 1030, 2010, 100).interval(0, 10, 2, {2, 1, 1}).interval(10, 20, 1, {3, 1, 1});
    // Lengthens hole B by intervals of 2 m from depth 20: 20 to 22, 22 to 24 and so on. All have
    // code 1, and each adds one point to the three.
    for (int k = 0; k < extra_points; ++k)
        b.interval(20.0f + 2.0f * static_cast<float>(k), 22.0f + 2.0f * static_cast<float>(k), 1, {4, 1, 1});
    db.apply_composites(p);
    support::write_project(p);
    // The project is loaded from the file just written, so the program's global state and the
    // folder agree before the composites are added.
    store::PROJLOAD();
    db.write_composites();
}

// Points of code 1 alone are targets, and a target takes no neighbour from its own hole. Points of
// other codes can still be neighbours.
nbrpts::Answers three_point_answers() {
    nbrpts::Answers a = nbrpts_test::base_answers();
    a.NOSAMEDH = 1;
    a.MCODE = 1;
    a.JCODE[0] = 1;
    return a;
}

}  // namespace

TEST(PointPresort, ThreePointExample) {
    support::ScratchDir dir;
    three_point_project();
    nbrpts_test::write_answers(three_point_answers());
    const auto r = nbrpts_test::run_nbrpts({"FL=DONE.FLG"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(r.errors.empty());
    // Each point gives a count and then its neighbours, nearest first or empty, and -2 ends the
    // stream. Point 1 in hole A finds points 2 and 3. Point 2 has code 2, is no target and gets 0.
    // Point 3 finds only point 1, since point 2 shares its hole.
    EXPECT_EQ(support::read_stream("NBRPTS401S.DAT"), (V{2, 2, 3, 0, 1, 1, -2}));
    EXPECT_TRUE(fs::exists("DONE.FLG"));

    // The sector search finds the same points: B's two lie in sector 1.
    nbrpts::Answers a = three_point_answers();
    a.IOPT = 2;
    a.ISECTPT = 9;  // lowered to 5
    nbrpts_test::write_answers(a);
    EXPECT_EQ(nbrpts_test::run_nbrpts().rc, 0);
    EXPECT_EQ(support::read_stream("NBRPTS401S.DAT"), (V{2, 2, 3, 0, 1, 1, -2}));
    const auto rep = support::read_lines("NBRPTS.PRN");
    // The report shows the 9 as entered, and the warning on the following line gives the 5 in use.
    const auto at = std::find(rep.begin(), rep.end(), " Search type:  Sector search, maximum of   9 points per sector.");
    ASSERT_NE(at, rep.end());
    ASSERT_NE(at + 1, rep.end());
    EXPECT_EQ(at[1], " WARNING: The sector search holds at most 5 points per sector; 5 are used.");
}

TEST(PointPresort, EmptyEntriesAreCodedAsOneRun) {
    support::ScratchDir dir;
    three_point_project(2);
    nbrpts::Answers a = three_point_answers();
    a.JCODE[0] = 9;  // no point is a target
    nbrpts_test::write_answers(a);
    // A run without targets has its own return code, yet it still writes the report and a complete
    // stream.
    ASSERT_EQ(nbrpts_test::run_nbrpts().rc, nbrpts::kNoNeighbours);
    const auto rep = support::read_lines("NBRPTS.PRN");
    ASSERT_GE(rep.size(), 3u);
    EXPECT_EQ(rep[rep.size() - 3], " WARNING: NBRPTS wrote no neighbour lists: no point is a target");
    const auto bytes = fortio::read_all_bytes("NBRPTS401S.DAT");
    // One 4096-byte block between two 4-byte record lengths, so the first word of data is at byte
    // 4.
    ASSERT_EQ(bytes.size(), 4104u);
    const std::span<const std::byte> b(bytes);
    // Five points, three plus two extra, have empty lists. They are packed into one word, -(1000 +
    // 5), where separate zeros would take five.
    EXPECT_EQ(fortio::get_i32(b, 4), -1005);
    EXPECT_EQ(fortio::get_i32(b, 8), 0);
    EXPECT_EQ(fortio::get_i32(b, 12), -2);
}

TEST(PointPresort, AbortAtPointTen) {
    support::ScratchDir dir;
    three_point_project(9);  // 12 points
    nbrpts_test::write_answers(three_point_answers());
    // Kept from before the run, to show that an abort leaves the project file unchanged.
    const std::string project = fortio::read_all_text("PROJINFO.DAT");
    const auto r = nbrpts_test::run_nbrpts({"FL=DONE.FLG"}, {}, [](platform::ScriptedBackend& s) {
        s.press(2, 9);
        s.answer(6);
    });
    EXPECT_NE(r.rc, 0);
    fortio::SeqFile targets("NBRPTS401.REC", fortio::Status::Old);
    std::vector<std::byte> rec;
    int n = 0;
    while (targets.read_record(rec)) ++n;
    // The abort comes at the tenth point, so the records of the nine points before it are already
    // in the file.
    EXPECT_EQ(n, 9);
    const V stream = support::read_stream("NBRPTS401S.DAT");
    // A stream cut short must not end in -2, or a later reader would take it for a complete one.
    EXPECT_TRUE(stream.empty() || stream.back() != -2);
    EXPECT_EQ(fortio::read_all_text("PROJINFO.DAT"), project);
    EXPECT_FALSE(fs::exists("DONE.FLG"));
}
