// Rock polygons and triangle cuts drawn onto a section: the plane
// tolerance, short polylines, clipping to the window, pens by value and an
// unreadable file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "sections/overlays.hpp"
#include "sections/section_frame.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/scratch_dir.hpp"
#include "../plot/plot_test_util.hpp"

namespace {

// A section running east from (1000, 2000), 100 long, elevations 200 to
// 260, exaggeration 2, drawn from BASE 16, plane tolerance 0.1.
sections::SectionWindow east_section() {
    sections::SectionWindow w;
    w.x1 = 1000, w.y1 = 2000, w.bottom = 200;
    double ang = 0;
    sections::Matrix rinv{};
    sections::GETANG_TINCUT(ang, 1000, 2000, 1100, 2000);
    sections::ROTINITDP_TINCUT(ang, w.r, rinv);
    w.length = 100, w.top = 260, w.exaggeration = 2, w.base = 16, w.ptol = 0.1f;
    return w;
}

// A polyline of section points (u along, v off the plane, w up from the
// bottom) as world lines of the file.
struct Line {
    float value;
    std::vector<std::array<double, 3>> uvw;
};
void write_file(const std::string& name, const std::vector<Line>& lines, sections::OverlayKind kind,
                const std::string& tail = "") {
    std::ofstream f(name, std::ios::binary);
    for (const auto& l : lines) {
        if (kind == sections::OverlayKind::RockPolygons)
            f << l.value << " 0 0 " << l.uvw.size() << "\r\n";
        else
            f << "1 0 " << l.value << " " << l.uvw.size() << "\r\n";
        // Along an eastward section u is east and v, left of it, north.
        for (const auto& p : l.uvw) f << 1000 + p[0] << ", " << 2000 + p[1] << ", " << 200 + p[2] << "\r\n";
    }
    f << tail;
}

struct Drawn {
    std::vector<std::string> moves;  // "code@x,y" of codes 1 and 3
    std::vector<int> pens;           // pen of each drawn edge
    int codes = 0;
};
Drawn draw(const std::vector<Line>& lines, sections::OverlayKind kind = sections::OverlayKind::RockPolygons,
           const std::string& tail = "", sections::Overlays* keep = nullptr) {
    write_file("ROCK.POL", lines, kind, tail);
    sections::Overlays own;
    sections::Overlays& ov = keep ? *keep : own;
    plot::Plot p;
    p.classes.thresholds[0][0] = 10, p.classes.thresholds[0][1] = 20, p.classes.thresholds[0][2] = 30;
    for (int k = 3; k < plot::kThresholds; ++k) p.classes.thresholds[0][static_cast<std::size_t>(k)] = 1e30f;
    for (int k = 0; k <= plot::kThresholds; ++k) p.classes.pens[0][static_cast<std::size_t>(k)] = k + 1;
    fortio::channels().open_text(7, "ROCK.POL", fortio::Status::Old);
    const auto lines_out = plottest::drawn([&](plot::Plot& q) { ov.draw(q, 2, 7, kind, east_section()); }, p);
    fortio::channels().close(7);
    Drawn d;
    for (const auto& c : plottest::commands(lines_out)) {
        ++d.codes;
        if (c.code == 6) d.pens.push_back(std::stoi(c.ops[0]));
        if (c.code == 1 || c.code == 3) d.moves.push_back(std::to_string(c.code) + "@" + c.ops[0]);
    }
    return d;
}

const Line square{15, {{10, 0, 10}, {30, 0, 10}, {30, 0, 20}, {10, 0, 20}}};

TEST(SectionOverlays, DrawnEdgeByEdgeAndClosed) {
    support::ScratchDir dir;
    const Drawn d = draw({square});
    EXPECT_EQ(d.moves, (std::vector<std::string>{"3@10.,36.", "1@30.,36.", "3@30.,36.", "1@30.,56.", "3@30.,56.",
                                                 "1@10.,56.", "3@10.,56.", "1@10.,36."}));
    EXPECT_EQ(d.pens, (std::vector<int>{2, 2, 2, 2}));  // one pen command per edge
    EXPECT_EQ(d.codes, 12);
    // The same from the triangle-cut layout of the header.
    EXPECT_EQ(draw({square}, sections::OverlayKind::TriangleCuts).moves, d.moves);
}

TEST(SectionOverlays, PlaneTolerance) {
    support::ScratchDir dir;
    Line near = square;
    near.uvw[1][1] = 0.05, near.uvw[2][1] = -0.1;
    EXPECT_EQ(draw({near}).pens.size(), 4u);
    Line off = square;
    off.uvw[3][1] = 0.11;
    EXPECT_TRUE(draw({off}).pens.empty());
}

TEST(SectionOverlays, ShortPolylinesAreSkippedWhole) {
    support::ScratchDir dir;
    const Line two{5, {{1, 0, 1}, {2, 0, 2}}};
    const Drawn d = draw({two, square});
    EXPECT_EQ(d.pens.size(), 4u);
    EXPECT_EQ(d.moves.front(), "3@10.,36.");
}

TEST(SectionOverlays, ClippedToTheWindow) {
    support::ScratchDir dir;
    // Crosses the end at 100 and reaches above the top (60 above bottom);
    // the last edge lies wholly below the bottom.
    const Line l{5, {{90, 0, 10}, {110, 0, 10}, {90, 0, 80}, {80, 0, -5}, {70, 0, -5}}};
    const Drawn d = draw({l});
    EXPECT_EQ(d.moves.front(), "3@90.,36.");
    EXPECT_EQ(d.moves[1], "1@100.,36.");
    EXPECT_EQ(d.moves[2].substr(0, 2), "3@");
    for (const auto& m : d.moves) {
        const auto comma = m.find(',');
        const float u = std::stof(m.substr(2, comma - 2)), y = std::stof(m.substr(comma + 1));
        EXPECT_LE(u, 100.0f) << m;
        EXPECT_LE(y, 16.0f + 120.0f + 1e-3f) << m;
        EXPECT_GE(y, 16.0f - 1e-3f) << m;
    }
    // Edges: cut at L, cut at the top, the two edges down to the bottom
    // each cut there, the one along -5 not drawn, the closing edge cut.
    EXPECT_EQ(d.pens.size(), 4u);
}

TEST(SectionOverlays, PensByValue) {
    support::ScratchDir dir;
    std::vector<Line> lines;
    for (float v : {5.0f, 10.0f, 25.0f, 35.0f}) {
        Line l = square;
        l.value = v;
        lines.push_back(l);
    }
    const Drawn d = draw(lines);
    ASSERT_EQ(d.pens.size(), 16u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(d.pens[static_cast<std::size_t>(4 * k)], k + 1) << k;
}

TEST(SectionOverlays, UnreadableValueIsReportedOncePerRun) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    sections::Overlays run;
    // The second polyline's header is damaged: the first one is drawn, the
    // loop ends there, and a later section says nothing more.
    for (int section = 0; section < 2; ++section) {
        const Drawn d = draw({square}, sections::OverlayKind::RockPolygons, "7 0 x 4\r\n", &run);
        EXPECT_EQ(d.pens.size(), 4u);
    }
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR: Cannot read polygon 2 in ROCK.POL"}));
    // The end of a file is no error.
    boxes.clear();
    draw({square});
    EXPECT_TRUE(boxes.errors().empty());
}

TEST(SectionOverlays, LongPolylinesGrowTheArrays) {
    support::ScratchDir dir;
    Line l{15, {}};
    for (int k = 0; k < 25000; ++k) l.uvw.push_back({10 + 80.0 * k / 25000, 0, static_cast<double>(10 + k % 2)});
    const Drawn d = draw({l});
    EXPECT_EQ(d.pens.size(), 25000u);
}

TEST(SectionOverlays, GoldenSection) {
    support::ScratchDir dir;
    const Line tri{25, {{40, 0, 5}, {70, 0, 5}, {55, 0.05, 50}}};
    write_file("ROCK.POL", {square, tri}, sections::OverlayKind::RockPolygons);
    plot::Plot p;
    p.classes.thresholds[0][0] = 10, p.classes.thresholds[0][1] = 20;
    for (int k = 2; k < plot::kThresholds; ++k) p.classes.thresholds[0][static_cast<std::size_t>(k)] = 1e30f;
    for (int k = 0; k <= plot::kThresholds; ++k) p.classes.pens[0][static_cast<std::size_t>(k)] = k + 1;
    p.section = {200, 260, 2};
    p.PLTOPEN(2, "OVERLAY.PLT");
    p.PLTCORN(2, 1000, 2000, 200, 1100, 2000, 260);
    fortio::channels().open_text(7, "ROCK.POL", fortio::Status::Old);
    sections::Overlays ov;
    ov.draw(p, 2, 7, sections::OverlayKind::RockPolygons, east_section());
    fortio::channels().close(7);
    p.STRTMAIN(2, 0, 0, 0, 3);
    EXPECT_TRUE(plottest::end_and_render(p, "OVERLAY"));
    support::expect_golden("OVERLAY.PLT", "sections", "OVERLAY.PLT");
}

}  // namespace
