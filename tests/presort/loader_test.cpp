// The point loader on small drill-hole databases written by the builders.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "platform/stop.hpp"
#include "presort/loader.hpp"
#include "presort/point_files.hpp"
#include "store/project.hpp"
#include "support/box_recorder.hpp"
#include "support/dh_builder.hpp"
#include "support/project_builder.hpp"

namespace {

using presort::Context;
using presort::LoadInput;

constexpr float M = -999.99f;

// Reads a 4-byte real at a byte offset of a file image.
float f32(const std::vector<std::byte>& b, std::size_t off) {
    float v;
    std::memcpy(&v, b.data() + off, 4);
    return v;
}

// The fixture of the loader tests: a 10 x 10 x 10 grid of 20 x 20 x 10
// blocks at origin (1000, 2000, 0); composites with labels AU, CU, ROCK.
struct LoaderFixture : ::testing::Test {
    support::ProjectFolder folder{support::grid_project(10, 10, 10)};
    support::DhDatabase db{{"AU", "CU", "ROCK"}};
    LoadInput in;
    Context ctx{1000, 0};
    presort::Window window;  // the search window of every load

    void SetUp() override {
        store::project().origin_east = 1000;
        store::project().origin_north = 2000;
        // Vertical hole at local (50, 60), collar elevation 95.
        db.hole("DH1", 1050, 2060, 95)
            .interval(0, 10, 1, {1.5f, 0.1f, 1})
            .interval(10, 20, 2, {M, 0.2f, 2})
            .interval(20, 30, 3, {2.5f, M, 3});
        // Horizontal to the east at the collar; straight down from 50; north
        // from 120.
        db.hole("DH2", 1100, 2100, 90, 90, 0)
            .survey(50, 0, 90)
            .survey(120, 0, 0)
            .interval(20, 40, 1, {3.0f, 1.0f, 1})
            .interval(70, 90, 2, {4.0f, 2.0f, 2})
            .interval(190, 210, 3, {5.0f, 3.0f, 3});
        // Only missing grades, and the name of hole 1.
        db.hole("DH1", 1060, 2060, 95).interval(0, 10, 1, {M, 1, 1});
        db.write_composites();
        in.ITSORT = 4;
        in.nlabels = 3;
        in.hole_count = 3;
        in.origin_east = 1000;
        in.origin_north = 2000;
        in.IL2 = 10;
        window.lo = {-1e6f, -1e6f, -1e6f};
        window.hi = {1e6f, 1e6f, 1e6f};
    }

    presort::LoadResult load(int ukrige = 0) {
        auto& ch = fortio::channels();
        ch.open_direct(7, "NBRBL401.TMP", fortio::Status::Replace, presort::point_recl(ukrige == 1 ? 1 : 0));
        ch.open_direct(13, "NBRBL401_DH.TMP", fortio::Status::Replace, 24);
        ch.open_text(8, "NBRBL.PRN", fortio::Status::Replace);
        in.report = &ch.text(8);
        in.UKRIGE = ukrige;
        ctx.window = window;
        auto r = presort::PREP3D_NB(ctx, in);
        ch.close(7);
        ch.close(13);
        ch.close(8);
        return r;
    }
};

TEST_F(LoaderFixture, PointAndHoleFilesByteExact) {
    const auto r = load();
    EXPECT_EQ(r.error, 0);
    ASSERT_EQ(r.NPTS, 5);
    const auto pf = fortio::read_all_bytes("NBRBL401.TMP");
    const auto hf = fortio::read_all_bytes("NBRBL401_DH.TMP");
    ASSERT_EQ(pf.size(), 5u * 16);
    ASSERT_EQ(hf.size(), 5u * 24);

    // Hole 1: mid-depths 5 and 25; hole 2: 30 (east), 80 (50 east, 30
    // down), 200 (50 east, 70 down, 80 north).
    const float want[5][4] = {
        {50, 60, 90, 1.5f}, {50, 60, 70, 2.5f}, {130, 100, 90, 3.0f}, {150, 100, 60, 4.0f}, {150, 180, 20, 5.0f},
    };
    for (int n = 0; n < 5; ++n)
        for (int f = 0; f < 4; ++f)
            EXPECT_NEAR(f32(pf, 16 * n + 4 * f), want[n][f], 2e-4f) << "point " << n + 1 << " field " << f;
    // Vertical hole: the record is exact to the byte.
    const float exact[4] = {50, 60, 90, 1.5f};
    EXPECT_EQ(std::memcmp(pf.data(), exact, 16), 0);

    const struct {
        const char* name;
        float from, to, rock;
    } holes[5] = {{"DH1         ", 0, 10, 1}, {"DH1         ", 20, 30, 3}, {"DH2         ", 20, 40, 1},
                  {"DH2         ", 70, 90, 2}, {"DH2         ", 190, 210, 3}};
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(hf.data()) + 24 * n, 12), holes[n].name);
        EXPECT_EQ(f32(hf, 24 * n + 12), holes[n].from);
        EXPECT_EQ(f32(hf, 24 * n + 16), holes[n].to);
        EXPECT_EQ(f32(hf, 24 * n + 20), holes[n].rock);
    }

    // The table: hole numbers by database position, the window narrowed to
    // the points, INDEXPTS the identity.
    ASSERT_EQ(ctx.stored(), 5);
    EXPECT_EQ(ctx.point(1).hole, 1);
    EXPECT_EQ(ctx.point(3).hole, 2);
    EXPECT_EQ(ctx.point(2).v, 2.5f);
    EXPECT_NEAR(ctx.window.lo[0], 50, 1e-3);
    EXPECT_NEAR(ctx.window.hi[1], 180, 1e-3);
    EXPECT_NEAR(ctx.window.lo[2], 20, 1e-3);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(ctx.INDEXPTS[static_cast<std::size_t>(n - 1)], n);
}

TEST_F(LoaderFixture, SearchRotationReachesThePointTableOnly) {
    geom::Mat3 b;
    geom::ROTMAT(90.0f, 0, 0, 1, 0.5f, 1, in.FROT, b);  // minor axis halved
    load();
    const auto pf = fortio::read_all_bytes("NBRBL401.TMP");
    EXPECT_EQ(f32(pf, 0), 50.0f);  // the file keeps grid coordinates
    const auto p = ctx.point(1);
    float x = 50, y = 60, z = 90;
    geom::ROTATE3(in.FROT, x, y, z);
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.file_z, 90.0f);
    // On the fly the points stay in the grid frame.
    ctx.clear_points();
    in.DOONTHEFLY = 1;
    load();
    EXPECT_EQ(ctx.point(1).x, 50.0f);
    EXPECT_EQ(ctx.point(1).y, 60.0f);
}

TEST_F(LoaderFixture, WindowFacesAreInside) {
    window.lo = {50, 60, 70};  // hole 1's two points lie on faces
    window.hi = {50, 60, 90};
    const auto r = load();
    EXPECT_EQ(r.NPTS, 2);
    ctx.clear_points();
    window.lo = {50.001f, 60, 70};
    window.hi = {50.001f, 60, 90};
    EXPECT_EQ(load().NPTS, 0);
}

TEST_F(LoaderFixture, ExternalValueAndAxisReplacement) {
    in.UKLABNUM = 2;  // CU; DH1's third interval has none
    auto r = load(1);
    EXPECT_EQ(r.NPTS, 4);
    auto pf = fortio::read_all_bytes("NBRBL401.TMP");
    ASSERT_EQ(pf.size(), 4u * 20);
    EXPECT_EQ(f32(pf, 16), 0.1f);
    EXPECT_EQ(f32(pf, 20 + 16), 1.0f);
    EXPECT_EQ(ctx.point(2).u, 1.0f);

    in.AX = {1.0f, 0.5f, 0.25f};
    for (int uk : {2, 3, 4}) {
        ctx.clear_points();
        r = load(uk);
        EXPECT_EQ(r.NPTS, 4) << uk;  // a missing U still rejects the interval
        pf = fortio::read_all_bytes("NBRBL401.TMP");
        EXPECT_EQ(pf.size(), 4u * 16) << uk;
        EXPECT_EQ(f32(pf, 0), 50.0f);  // never in the file
        const auto p = ctx.point(1);   // U = 0.1
        const float replaced = uk == 2 ? p.x : uk == 3 ? p.y : p.z;
        const float want = uk == 2 ? 0.1f / 0.5f : uk == 3 ? 0.1f / 1.0f : 0.1f / 0.25f;
        EXPECT_EQ(replaced, want) << uk;
    }
}

TEST_F(LoaderFixture, RockCodeFilterRoundsAndRockLabelReplacesTheCode) {
    in.MCODE = 1;
    in.JCODE[0] = 2;
    EXPECT_EQ(load().NPTS, 1);  // only DH2's rock 2
    ctx.clear_points();
    in.MCODE = -1;  // accepts nothing
    EXPECT_EQ(load().NPTS, 0);
    ctx.clear_points();
    in.MCODE = 1;
    in.JCODE[0] = 3;
    in.INPUTROCKLABEL = 3;  // the ROCK label, same values here
    EXPECT_EQ(load().NPTS, 2);
}

TEST(Loader, HalfCodesRoundForTheFilterButTruncateForSeams) {
    support::ProjectFolder folder{support::grid_project(10, 10, 3)};
    support::DhDatabase db{{"AU"}};
    db.hole("A", 50, 50, 100)
        .interval(0, 10, 2.5f, {1.0f})
        .interval(10, 20, 3.0f, {2.0f})
        .interval(20, 30, 1.0f, {3.0f});
    db.write_composites();
    LoadInput in;
    in.nlabels = 1;
    in.hole_count = 1;
    in.IL1 = 1;
    in.IL2 = 3;
    in.MCODE = 1;
    in.JCODE[0] = 3;
    auto& ch = fortio::channels();
    auto run = [&](Context& ctx) {
        ch.open_direct(7, "P.TMP", fortio::Status::Replace, 16);
        ch.open_direct(13, "H.TMP", fortio::Status::Replace, 24);
        auto r = presort::PREP3D_NB(ctx, in);
        ch.close(7);
        ch.close(13);
        return r;
    };
    Context ctx(100, 1);
    ctx.window.lo = {-1e6f, -1e6f, -1e6f};
    ctx.window.hi = {1e6f, 1e6f, 1e6f};
    EXPECT_EQ(run(ctx).NPTS, 2);  // 2.5 rounds to 3, and 3 itself

    // Seams with codes 1, 2, 3: the 2.5 interval lies on seam 2.
    const std::int32_t codes[] = {1, 2, 3};
    in.seam = 1;
    in.SCODES = codes;
    in.MCODE = 0;
    in.lev_size = 10;
    in.IL1 = 2;
    in.IL2 = 3;
    Context seam(100, 1);
    seam.window.lo = {-1e6f, -1e6f, 0};
    seam.window.hi = {1e6f, 1e6f, 30};
    auto r = run(seam);
    EXPECT_EQ(r.NPTS, 2);  // seam 1 lies outside IL1..IL2
    EXPECT_EQ(seam.point(1).z, 15.0f);  // (2 - 0.5) x 10
    EXPECT_EQ(seam.point(1).file_z, 15.0f);
    EXPECT_EQ(seam.point(2).z, 25.0f);
    const auto pf = fortio::read_all_bytes("P.TMP");
    EXPECT_EQ(f32(pf, 8), 15.0f);
    EXPECT_EQ(f32(pf, 16 + 8), 25.0f);

    // A code that is no seam ends the load; what was written stays.
    const std::int32_t two[] = {1, 3};
    in.SCODES = two;
    in.IL1 = 1;
    support::BoxRecorder boxes;
    Context bad(100, 1);
    bad.window = seam.window;
    r = run(bad);
    EXPECT_EQ(r.error, 1);
    EXPECT_EQ(r.NPTS, 0);
    ASSERT_FALSE(boxes.errors().empty());
    EXPECT_EQ(boxes.errors().back(),
              "ERROR: Composited data base contains seam code\rthat is not a defined seam:    2");
}

TEST_F(LoaderFixture, HolesNamedAlikeShareTheSmallerNumber) {
    // Give the third hole grades, so that its points exist.
    db.holes()[2].intervals[0].values = {7.0f, 1, 1};
    db.write_composites();
    load();
    ASSERT_EQ(ctx.stored(), 6);
    EXPECT_EQ(ctx.point(6).hole, 3);
    ctx.clear_points();
    in.DHBYNAME = 1;
    load();
    EXPECT_EQ(ctx.point(6).hole, 1);
    EXPECT_EQ(ctx.point(3).hole, 2);
}

TEST_F(LoaderFixture, ClassesRejectHolesAndReportErrors) {
    int calls = 0;
    in.class_test = [&calls](std::int32_t, bool& error) {
        ++calls;
        error = calls == 2;  // the second hole's class is beyond the classes
        return true;
    };
    const auto r = load();
    EXPECT_EQ(r.NPTS, 2);
    const auto lines = support::read_lines("NBRBL.PRN");
    EXPECT_EQ(lines, std::vector<std::string>{" DH CLASS ERROR"});
}

TEST_F(LoaderFixture, NoDataLeavesTheWindowInverted) {
    in.INPUTLABEL = 2;
    in.MCODE = 1;
    in.JCODE[0] = 9;
    const auto r = load();
    EXPECT_EQ(r.NPTS, 0);
    EXPECT_EQ(r.error, 1);
    EXPECT_EQ(ctx.window.lo[0], 3.4028235e38f);
    EXPECT_EQ(support::read_lines("NBRBL.PRN"),
              std::vector<std::string>{"  ERROR: No data was found - check your sort parameters"});
}

// A non-finite grade or external value is missing: the interval is left
// out, and the report counts such values.
TEST_F(LoaderFixture, NonFiniteValuesAreMissingAndCounted) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    support::DhDatabase d{{"AU", "CU", "ROCK"}};
    d.hole("DH1", 1050, 2060, 95)
        .interval(0, 10, 1, {nan, 0.1f, 1})
        .interval(10, 20, 2, {1.0f, inf, 2})
        .interval(20, 30, 3, {-inf, 0.3f, 3})
        .interval(30, 40, 4, {2.0f, 0.4f, 4});
    d.write_composites();
    in.hole_count = 1;
    in.UKLABNUM = 2;
    const auto r = load(1);
    EXPECT_EQ(r.error, 0);
    ASSERT_EQ(r.NPTS, 1);
    EXPECT_EQ(ctx.point(1).v, 2.0f);
    EXPECT_EQ(support::read_lines("NBRBL.PRN"),
              std::vector<std::string>{
                  " WARNING: 3 non-finite values (NaN or infinity) of the drill-hole data were read as missing"});
}

TEST_F(LoaderFixture, PointsBeyondTheTableAreWrittenAndCountedOnly) {
    Context small(3, 0);
    std::swap(ctx, small);
    const auto r = load();
    EXPECT_EQ(r.NPTS, 5);
    EXPECT_EQ(ctx.stored(), 3);
    EXPECT_EQ(fortio::read_all_bytes("NBRBL401.TMP").size(), 5u * 16);
    EXPECT_EQ(fortio::read_all_bytes("NBRBL401_DH.TMP").size(), 5u * 24);
}

TEST_F(LoaderFixture, LabelNumbersOutsideTheDataEndTheRun) {
    support::BoxRecorder boxes;
    struct Case {
        int input, rock, uk, uklab;
    } cases[] = {{4, 0, 0, 0}, {0, 0, 0, 0}, {1, 150, 0, 0}, {1, 0, 1, 5}, {1, 0, 3, 0}};
    for (const auto& c : cases) {
        in.INPUTLABEL = c.input;
        in.INPUTROCKLABEL = c.rock;
        in.UKLABNUM = c.uklab;
        EXPECT_THROW(load(c.uk), platform::ProgramStop);
        fortio::channels().close_all();
    }
    EXPECT_EQ(boxes.errors().size(), 5u);
}

TEST_F(LoaderFixture, MissingDatabase) {
    support::BoxRecorder boxes;
    std::filesystem::remove("COMP");
    const auto r = load();
    EXPECT_EQ(r.error, 1);
    EXPECT_EQ(r.NPTS, 0);
    EXPECT_EQ(boxes.infos().size(), 1u);
}

}  // namespace
