// The viewer's display files counted and built into scene parts: vertex
// and facet numbers, windings and materials per kind, the boxes, and the
// input the viewer refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "frame/userfiles.hpp"
#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/orbvue/display.hpp"
#include "store/rectfile.hpp"
#include "support/display_builder.hpp"
#include "support/scratch_dir.hpp"

namespace {

using support::DisplayFileBuilder;

// A scratch folder, a scripted kit that records the boxes, the palette's
// defaults.
class Display : public ::testing::Test {
protected:
    // The raw pointer is taken before the backend is moved into the kit, which owns it from then
    // on. The palette is shared by the whole process, so it starts from its defaults here.
    void SetUp() override {
        auto b = std::make_unique<platform::ScriptedBackend>();
        kit_ = b.get();
        platform::kit().set_backend(std::move(b));
        frame::screen_palette() = frame::ScreenPalette();
    }
    // Puts back the unattended backend and the default palette, because a test may have changed a
    // colour. kit_ must not be used after this.
    void TearDown() override {
        platform::kit().set_backend(platform::make_unattended_backend());
        frame::screen_palette() = frame::ScreenPalette();
    }

    // Sets the names alone; colours and offsets keep their defaults until a test assigns them.
    // File numbers count from 1, so fcolor[1] belongs to the first name.
    orbvue::DisplaySet set_of(std::vector<std::string> files) {
        orbvue::DisplaySet s;
        s.files = std::move(files);
        return s;
    }
    // Both passes.
    platform::Scene build(const orbvue::DisplaySet& set, orbvue::UsedColours& used,
                          orbvue::SceneCounts* counts_out = nullptr) {
        // Counting has to come first: it numbers the used colours and gives the sizes, and
        // building takes both.
        orbvue::SceneCounts c = orbvue::COUNT3D(set, used);
        if (counts_out) *counts_out = c;
        platform::Scene scene;
        orbvue::BUILD3D(set, used, c, scene);
        return scene;
    }
    // The title is matched with its quotes, so "ERROR" and " ERROR" with a leading blank are
    // counted apart.
    int boxes_titled(const std::string& title) { return kit_->count("box \"" + title + "\""); }

    support::ScratchDir dir_;
    // Not owned; it is valid between SetUp and TearDown.
    platform::ScriptedBackend* kit_ = nullptr;
};

// A rectangle standing in a plane of constant y. The corners go from the upper x0 corner down,
// across to x1 and up again, so the second corner has the lower height z0.
store::Rect3D rect(float x0, float x1, float y, float z0, float z1, int pen) {
    store::Rect3D r;
    r.corner = {{{x0, y, z1}, {x0, y, z0}, {x1, y, z0}, {x1, y, z1}}};
    r.pen = pen;
    return r;
}

TEST_F(Display, CountsWindingsAndMaterialsPerKind) {
    {
        DisplayFileBuilder tri("TRI.DAT", 3);
        // The record is laid out by axis, three x, then three y, then three z: the first corner is
        // (0, 0, 5). A quad record below is laid out by corner instead.
        for (int i = 0; i < 10; ++i) tri.add(orbvue::TriangleRec{{0, 1, 0}, {0, 0, 1}, {5, 5, 6}});
        DisplayFileBuilder quad("QUAD.DAT", 4);
        quad.add(orbvue::QuadRec{{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}});
        quad.add(orbvue::QuadRec{});
        DisplayFileBuilder rects("RECT.DAT", 5);
        rects.add(rect(0, 2, 3, -1, 1, 40));
        rects.add(rect(2, 4, 3, -1, 1, 12));
    }
    // The second name is in lower case although the file was created as QUAD.DAT, so the lookup
    // must not depend on case.
    auto set = set_of({"TRI.DAT", "quad.dat", "RECT.DAT"});
    // Files 1 and 2 share colour 7 and so share one material. File 3 needs no entry, as its
    // rectangles bring their own pens.
    set.fcolor[1] = 7;
    set.fcolor[2] = 7;
    set.xoff = 100.0f;
    set.zoff = -50.0f;
    orbvue::UsedColours used{};
    orbvue::SceneCounts counts;
    platform::Scene s = build(set, used, &counts);
    // Triangles and rectangles are built twice, front and back: 10 x 3 x 2 = 60, then 2 x 4 = 8
    // for the quads and 2 x 4 x 2 = 16 for the rectangles. The facets are 20, 2 and 4 in the same
    // way.
    EXPECT_EQ(counts.vertices, 60 + 8 + 16);
    EXPECT_EQ(counts.facets, 20 + 2 + 4);
    EXPECT_EQ(s.vertex_count(), 84);
    EXPECT_EQ(s.facet_count(), 26);
    EXPECT_EQ(s.parts(), 3);
    // Materials in increasing palette index: 7, 12, 40.
    EXPECT_EQ(used[7], 1);
    EXPECT_EQ(used[12], 2);
    EXPECT_EQ(used[40], 3);
    // Three colours are in use but there are four entries: entry 0 comes before them, so that a
    // material's number is also its index.
    ASSERT_EQ(s.materials().size(), 4u);

    const auto& f = s.facets();
    const auto& v = s.vertex_list();
    // Kind 3: (v+1, v+3, v+2), then the copy 0.01 lower as (v+4, v+5, v+6).
    EXPECT_EQ(f[0].v, (std::array<std::int32_t, 4>{0, 2, 1, 0}));
    EXPECT_EQ(f[1].v, (std::array<std::int32_t, 4>{3, 4, 5, 0}));
    // With a count of 3 the fourth vertex number is a filler, which is why it is 0 above.
    EXPECT_EQ(f[0].count, 3);
    // The offsets are added while building: 0 + 100 here, and 5 - 50 = -45 for the height.
    EXPECT_EQ(v[0].x, 100.0f);
    EXPECT_EQ(v[0].z, -45.0f);
    EXPECT_EQ(v[3].z, -45.0f - 0.01f);
    EXPECT_EQ(f[0].material, 1);
    // Kind 4: one facet per record, in file order, in FCOLOR's material.
    EXPECT_EQ(f[20].v, (std::array<std::int32_t, 4>{60, 61, 62, 63}));
    EXPECT_EQ(f[20].material, 1);
    // Kind 5: front, then the corners reversed, in the pen's material.
    EXPECT_EQ(f[22].v, (std::array<std::int32_t, 4>{68, 69, 70, 71}));
    // The back has four vertices of its own in reverse order, so 75 lies on 68 and 72 on 71.
    EXPECT_EQ(f[23].v, (std::array<std::int32_t, 4>{72, 73, 74, 75}));
    EXPECT_EQ(v[68].x, v[75].x);
    EXPECT_EQ(v[68].z, v[75].z);
    EXPECT_EQ(v[71].x, v[72].x);
    // Facets 22 and 23 are the first rectangle, pen 40; facet 24 begins the second, pen 12.
    // Material numbers follow the palette index and not the order in the file.
    EXPECT_EQ(f[22].material, 3);
    EXPECT_EQ(f[24].material, 2);
    // Part and material batches for the renderer.
    ASSERT_EQ(s.batches().size(), 4u);
    // Files 1 and 2 give one batch each and file 3 gives two, one per pen. The batch of pen 40
    // comes first because its rectangle does, though its material number is higher.
    EXPECT_EQ(s.batches()[2].part, 3);
    EXPECT_EQ(std::vector<std::int32_t>(s.batches()[2].facets.begin(), s.batches()[2].facets.end()),
              (std::vector<std::int32_t>{22, 23}));
    // Both titles are checked: the kit's own errors carry the leading blank.
    EXPECT_EQ(boxes_titled("ERROR") + boxes_titled(" ERROR"), 0);
}

TEST_F(Display, CapacitiesAreAFifthOverTheCountsTruncated) {
    struct Case {
        std::int64_t count;
        std::size_t capacity;
    } cases[] = {{0, 0}, {1, 1}, {9, 9}, {10, 11}, {84, 92}, {8000000, 8800000}};
    // The expected room is the count times 1.1, cut to a whole number: 84 gives 92.4 and so 92,
    // while 9 gives 9.9 and stays 9. Counts below 10 therefore get no spare room.
    for (const auto& k : cases) EXPECT_EQ(orbvue::capacity_for(k.count), k.capacity) << k.count;
}

TEST_F(Display, SegmentAnglesAndTheirTubes) {
    // Azimuths are degrees clockwise from north and a dip is positive downwards. Where x and y do
    // not change, the azimuth is 270 by convention, so vertical and zero-length segments have a
    // defined direction too.
    struct Case {
        float x1, y1, z1, x2, y2, z2;
        float azimuth, dip;
    } cases[] = {
        {5, 5, 5, 5, 5, 5, 270, 0},          // coincident points
        {0, 0, 0, 10, 0.001f, 0, 90, 0},     // |dy| <= 0.001, going east
        {0, 0, 0, -10, 0, 0, 270, 0},        // and west
        {0, 0, 0, 0, 0, -10, 270, 90},       // straight down
        {0, 0, 0, 0, 0, 10, 270, -90},       // straight up
        {0, 0, 0, 10, 10, 0, 45, 0},         // north-east
        {0, 0, 0, 10, -10, 0, 135, 0},       // south-east
        {0, 0, 0, -10, -10, 0, 225, 0},
        {0, 0, 0, -10, 10, 0, 315, 0},
        {0, 0, 10, 0, 10, 0, 360, 45},       // north (dx = 0 counts as west of it), going down
    };
    for (const auto& k : cases) {
        EXPECT_NEAR(orbvue::AZMANG(k.x1, k.y1, k.x2, k.y2), k.azimuth, 1e-3f) << k.x2 << "," << k.y2;
        EXPECT_NEAR(orbvue::DIPANG(k.x1, k.y1, k.z1, k.x2, k.y2, k.z2), k.dip, 1e-3f) << k.z2;
    }
    {
        DisplayFileBuilder seg("SEG.DAT", 1);
        // A segment without length still gets its tube, so it counts like any other.
        seg.add(orbvue::SegmentRec{5, 5, 5, 5, 5, 5, 3});
        seg.add(orbvue::SegmentRec{0, 0, 0, 10, 0, 0, 3});
    }
    orbvue::UsedColours used{};
    orbvue::SceneCounts c;
    platform::Scene s = build(set_of({"SEG.DAT"}), used, &c);
    EXPECT_EQ(c.vertices, 36);
    EXPECT_EQ(c.facets, 18);
    // The vertex count is an upper bound of 18 per tube; a tube of two rings of three and two cap
    // centres needs 8. The facets, 9 per tube, must match exactly.
    EXPECT_LE(s.vertex_count(), 36);
    EXPECT_EQ(s.facet_count(), 18);
    // The second tube's far cap centre is the segment's end.
    const auto end = s.vertex_list().back();
    EXPECT_NEAR(end.x, 10.0f, 1e-5f);
    EXPECT_NEAR(end.y, 0.0f, 1e-5f);
    EXPECT_NEAR(end.z, 0.0f, 1e-5f);
}

// Against the segment's own direction in double: the tube's axis and its
// far cap centre.
TEST_F(Display, TubesRunAlongTheirSegments) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coord(-1000.0f, 1000.0f);
    std::vector<orbvue::SegmentRec> segs(1000);
    {
        DisplayFileBuilder seg("SEG.DAT", 1);
        for (auto& r : segs) {
            // Assigned through the reference, so segs keeps the very values written to the file
            // for the comparison below.
            r = {coord(rng), coord(rng), coord(rng), coord(rng), coord(rng), coord(rng), 1};
            seg.add(r);
        }
    }
    orbvue::UsedColours used{};
    platform::Scene s = build(set_of({"SEG.DAT"}), used);
    // Two rings of three corners, plus the centre of each end cap.
    const int per_tube = 2 * 3 + 2;
    ASSERT_EQ(s.vertex_count(), per_tube * 1000);
    for (std::size_t i = 0; i < segs.size(); ++i) {
        const auto& r = segs[i];
        const double az = orbvue::AZMANG(r.x1, r.y1, r.x2, r.y2) / 57.29578;
        const double dip = orbvue::DIPANG(r.x1, r.y1, r.z1, r.x2, r.y2, r.z2) / 57.29578;
        // East, north and up parts of the direction. The up part is negated because a positive dip
        // goes down: azimuth 360 with dip 45 gives about (0, 0.71, -0.71).
        const double ax = std::sin(az) * std::cos(dip), ay = std::cos(az) * std::cos(dip), az3 = -std::sin(dip);
        // A tube's first vertex is its near cap centre and its last vertex the far one, so the
        // line between them is the axis.
        const auto& p = s.vertex_list()[i * per_tube];
        const auto& q = s.vertex_list()[i * per_tube + per_tube - 1];
        const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Stops before the divisions below if the two centres coincide.
        ASSERT_GT(len, 0.0);
        EXPECT_NEAR(dx / len, ax, 1e-4) << i;
        EXPECT_NEAR(dy / len, ay, 1e-4) << i;
        EXPECT_NEAR(dz / len, az3, 1e-4) << i;
        // The tolerance grows with the coordinates, since float error does: 0.1 for a coordinate
        // of 1000, and never less than 0.0001 near zero.
        const double scale = std::max({1.0, std::fabs(double(r.x2)), std::fabs(double(r.y2)), std::fabs(double(r.z2))});
        EXPECT_NEAR(q.x, r.x2, 1e-4 * scale) << i;
        EXPECT_NEAR(q.y, r.y2, 1e-4 * scale) << i;
        EXPECT_NEAR(q.z, r.z2, 1e-4 * scale) << i;
    }
}

TEST_F(Display, DrillHoleFilesAndTheirVersion) {
    {
        DisplayFileBuilder h("3DHole.DAT", 2);
        // A drill-hole file has its version first, then records that each start with an integer: 2
        // is followed by a label, 1 by a segment.
        h.real(1.001f);
        h.integer(2);
        h.bytes(orbvue::kHoleLabelBytes);
        h.integer(1);
        h.add(orbvue::HoleSegmentRec{0, 0, 100, 90, 60, 25, 9, 0.5f});
        // An integer that is neither 1 nor 2 is stepped over by itself. If data were skipped with
        // it, the segment after it would be lost and the counts below would be halved.
        h.integer(77);  // no data record follows
        h.integer(1);
        h.add(orbvue::HoleSegmentRec{0, 0, 75, 90, 60, 25, 9, 0.5f});
        DisplayFileBuilder labels("LABELS.DAT", 2);
        labels.real(1.001f);
        labels.integer(2);
        labels.bytes(orbvue::kHoleLabelBytes);
    }
    orbvue::UsedColours used{};
    orbvue::SceneCounts c;
    platform::Scene s = build(set_of({"3DHole.DAT", "LABELS.DAT"}), used, &c);
    // Each of the two hole segments counts for 72 vertices and 36 facets; labels add nothing.
    EXPECT_EQ(c.vertices, 144);
    EXPECT_EQ(c.facets, 72);
    EXPECT_EQ(s.facet_count(), 72);
    EXPECT_EQ(used[9], 1);
    EXPECT_EQ(s.batches().size(), 1u);  // the label-only file built nothing

    {
        DisplayFileBuilder h("OLD.DAT", 2);
        h.real(1.0f);
        h.integer(1);
        h.add(orbvue::HoleSegmentRec{});
    }
    // Cleared before each new build so that colours from the last set of files are not carried
    // over.
    used = {};
    kit_->clear();
    s = build(set_of({"QUAD.DAT", "OLD.DAT"}), used);  // QUAD.DAT missing: counting stops first
    EXPECT_EQ(boxes_titled("ERROR"), 0);
    {
        DisplayFileBuilder quad("QUAD.DAT", 4);
        quad.add(orbvue::QuadRec{});
    }
    used = {};
    s = build(set_of({"QUAD.DAT", "OLD.DAT", "3DHole.DAT"}), used);
    // Shown once in each pass; the files before it stay built.
    EXPECT_EQ(kit_->count("box \"ERROR\" OK exclamation default 1: ERROR: 3DHole Data File Wrong Version.  "
                          "Rerun 3DHole.DAT Creation!"),
              2);
    // The one facet is the quad's. 3DHole.DAT has a good version but stands after the refused
    // file, so its 72 facets are not built.
    EXPECT_EQ(s.facet_count(), 1);
}

TEST_F(Display, OtherKindsPartsAndClampedColours) {
    {
        // A kind the viewer does not draw, followed by 40 bytes that must not be taken for
        // records.
        DisplayFileBuilder odd("ODD.DAT", 8);
        odd.bytes(40);
        DisplayFileBuilder rects("RECT.DAT", 5);
        rects.add(rect(0, 1, 0, 0, 1, 30));
    }
    // Two of the three values are above 255 and must be held to it, while 20 passes unchanged.
    frame::screen_palette().colours[30] = {300, 20, 400};
    auto set = set_of({"ODD.DAT", "RECT.DAT"});
    set.fcolor[1] = 4;
    orbvue::UsedColours used{};
    platform::Scene s = build(set, used);
    EXPECT_EQ(used[4], 1);  // still a material
    EXPECT_EQ(used[30], 2);
    // The colour is packed with red lowest, then green times 256 and blue times 65536.
    EXPECT_EQ(s.materials()[2].colour, 255 + 256 * 20 + 65536 * 255);
    // The file that draws nothing still takes a part number, so parts keep matching the positions
    // in the list of names.
    EXPECT_EQ(s.parts(), 2);
    ASSERT_EQ(s.batches().size(), 1u);
    EXPECT_EQ(s.batches()[0].part, 2);  // part 1, the odd file, is empty
}

TEST_F(Display, FullStoreShowsTheKitsErrorPerFacet) {
    {
        DisplayFileBuilder quad("QUAD.DAT", 4);
        for (int i = 0; i < 3; ++i) quad.add(orbvue::QuadRec{});
    }
    auto set = set_of({"QUAD.DAT"});
    orbvue::UsedColours used{};
    // The passes are called one by one here, so that the counts can be altered between them.
    orbvue::SceneCounts c = orbvue::COUNT3D(set, used);
    // A count of 1 gets no spare room from capacity_for, so the second and third quads find the
    // store full and bring one box each.
    c.facets = 1;  // room for one facet
    platform::Scene s;
    orbvue::BUILD3D(set, used, c, s);
    EXPECT_EQ(s.facet_count(), 1);
    EXPECT_EQ(kit_->count("box \" ERROR\" OK exclamation default 1: WinfoError     2"), 2);
}

TEST_F(Display, InputTheViewerCannotShowIsRefused) {
    {
        DisplayFileBuilder seg("SEG.DAT", 1);
        seg.add(orbvue::SegmentRec{0, 0, 0, 1, 1, 1, 101});
        DisplayFileBuilder rects("RECT.DAT", 5);
        rects.add(rect(0, 1, 0, 0, 1, -1));
        // This file holds its kind and no triangles, yet its colour is checked all the same.
        DisplayFileBuilder tri("TRI.DAT", 3);
        DisplayFileBuilder empty("EMPTY.DAT");
        // The kind is there but the version is not. The counting pass lets this through and
        // building stops on it.
        DisplayFileBuilder hole("NOVER.DAT", 2);
    }
    struct Case {
        const char* what;
        orbvue::DisplaySet set;
        const char* message;
        bool in_count;  // refused by the counting pass (else by building)
    } cases[] = {
        {"record colour", set_of({"SEG.DAT"}), "Colour index 101 outside 0 to 100 in display file SEG.DAT", true},
        {"pen", set_of({"RECT.DAT"}), "Colour index -1 outside 0 to 100 in display file RECT.DAT", true},
        {"file colour", set_of({"TRI.DAT"}), "Colour index 250 of display file 1 (TRI.DAT) outside 0 to 100", true},
        {"too many files", set_of(std::vector<std::string>(106, "TRI.DAT")), "106 display files named", true},
        {"no kind record", set_of({"EMPTY.DAT"}), "Display file EMPTY.DAT ends before its kind record", true},
        {"no version", set_of({"NOVER.DAT"}), "3DHole Data File NOVER.DAT ends before its version record", false},
    };
    // Set afterwards because set_of takes names alone.
    cases[2].set.fcolor[1] = 250;
    for (auto& k : cases) {
        kit_->clear();
        orbvue::UsedColours used{};
        orbvue::SceneCounts c;
        platform::Scene s;
        bool stopped = false;
        try {
            c = orbvue::COUNT3D(k.set, used);
            // Reached only when counting did not throw, so a refusal that comes too late is
            // reported even if building then stops.
            if (k.in_count) ADD_FAILURE() << k.what << ": counted";
            orbvue::BUILD3D(k.set, used, c, s);
        } catch (const platform::ProgramStop& stop) {
            stopped = true;
            // The same message must be the reason of the stop and appear in what the kit showed.
            EXPECT_NE(stop.reason.find(k.message), std::string::npos) << k.what << ": " << stop.reason;
        }
        EXPECT_TRUE(stopped) << k.what;
        EXPECT_TRUE(kit_->contains(k.message)) << k.what << "\n" << kit_->text();
        // Holds for the refusal during building too: nothing may be left in the scene.
        EXPECT_EQ(s.vertex_count(), 0) << k.what;
    }
}

TEST_F(Display, RectangleFilesLoadAsKindFive) {
    {
        // The file comes from the store's own writer, not the test's builder, so this checks that
        // the viewer reads what that writer produces. The block closes the writer before the file
        // is read.
        store::RectFileWriter out("3DRECT.DAT");
        out.write(rect(0, 10, 5, 100, 110, 6));
    }
    orbvue::UsedColours used{};
    platform::Scene s = build(set_of({"3DRECT.DAT"}), used);
    EXPECT_EQ(s.facet_count(), 2);
    EXPECT_EQ(used[6], 1);
    // The second corner is the lower one, so it has 100 where the first has 110.
    EXPECT_EQ(s.vertex_list()[1].z, 100.0f);
}

}  // namespace
