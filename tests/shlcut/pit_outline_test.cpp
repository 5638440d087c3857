// The pit outline on a section: crossings of the contours with the line,
// their trim to the section, the faces, the messages and the merge with a
// surface profile.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "platform/boxes.hpp"
#include "platform/stop.hpp"
#include "programs/shlcut/pit_outline.hpp"
#include "support/box_recorder.hpp"
#include "support/polygon_builder.hpp"
#include "support/scratch_dir.hpp"
#include "../plot/plot_test_util.hpp"

namespace {

using Points = std::vector<std::array<double, 2>>;

// A pen move read back from the plot file: code 3 goes to the point with the pen up, code 1 draws
// a line to it.
struct Move {
    int code;
    float x, y;
};

// A contour that crosses the line y = 0 once, at distance x from the origin.
void cross_at(support::PolygonText& t, double z, double x) { t.contour(z, {{x, 5}, {x, -5}}); }

// The contours of `t` as the program loads them.
store::PolylineSet loaded(const support::PolygonText& t) {
    // Goes through a real file and channel 7, so the tests also cover the reading. The file is
    // overwritten by each call within the same scratch folder.
    t.write("C.PIT");
    fortio::channels().open_text(7, "C.PIT", fortio::Status::Old);
    store::PolylineSet set;
    shlcut::load_contours(7, "C.PIT", set);
    return set;
}

struct Drawn {
    std::vector<Move> moves;
    // Starts at -1, so a flag that was never set differs from both results, 0 and 1.
    int flag = -1;
};

// TPOSEC on the section from (0, 0) to (100, 0) unless told otherwise: the
// window 0 .. 200 at scale 1 on a foot band of 0, so plot heights are the
// elevations.
Drawn outline(const store::PolylineSet& set, shlcut::OutlineAnswers a = {}, shlcut::OutlineSection s = {0, 0, 100, 0},
              sections::ProfileView surface = {}, plot::SectionSettings w = {0, 200, 1}) {
    // Draws through the plot writer and reads the commands back from the file, so the tests
    // compare what reaches the plot and not internal arrays.
    Drawn d;
    plot::Plot p;
    p.section = w;
    shlcut::PitOutline o;
    for (const auto& c : plottest::commands(plottest::drawn([&](plot::Plot& pl) { d.flag = o.TPOSEC(pl, 2, set, a, s, surface); }, p))) {
        // Commands other than the two pen moves carry no outline point and are passed over.
        if (c.code != 1 && c.code != 3) continue;
        // The first operand is "x,y"; it is split at the comma because stof reads one number at a
        // time.
        const auto comma = c.ops[0].find(',');
        d.moves.push_back({c.code, std::stof(c.ops[0].substr(0, comma)), std::stof(c.ops[0].substr(comma + 1))});
    }
    return d;
}

void expect_moves(const std::vector<Move>& got, const std::vector<Move>& want, const std::string& what) {
    // The assertion leaves this helper when the counts differ, which keeps the loop below from
    // indexing past the end of want. The calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].code, want[i].code) << what << " move " << i;
        EXPECT_NEAR(got[i].x, want[i].x, 2e-3) << what << " move " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 2e-3) << what << " move " << i;
    }
}

TEST(PitOutline, CrossingsTrimAndMessages) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    const std::string none_within(shlcut::kNoneWithin), no_topo(shlcut::kNoCrossings);
    // The recorded box lacks the last character of the constant, so it is cut off here before
    // comparing.
    const std::string no_faces = std::string(shlcut::kNoDirections).substr(0, shlcut::kNoDirections.size() - 1);
    struct Case {
        const char* what;
        support::PolygonText contours;
        std::vector<Move> moves;
        // Box texts in the order shown; an empty list also asserts that no box came up.
        std::vector<std::string> boxes;
        // 1 when no outline could be made. A crossing exactly at the start or the end of the
        // section draws nothing either, but gives 0 and no box.
        int flag;
        // Kept last with a default so that most cases can leave it out. The north-west case uses
        // it: from (30, 0) the first contour is met at (0, 30), 30 x sqrt(2) along the line, and
        // the second at (-25, 55), 55 x sqrt(2) along.
        shlcut::OutlineSection section = {0, 0, 100, 0};
    };
    const auto text = [](const std::function<void(support::PolygonText&)>& f) {
        support::PolygonText t;
        f(t);
        return t;
    };
    // Where crossings lie beyond the section, its ends are interpolated: from 100 at -10 to 80 at
    // 50, the start gets 100 - 20 x 10 / 60 = 96.667. Elevations are held to the window 0 to 200,
    // so 250 is drawn at 200 and -50 at 0.
    const std::vector<Case> cases = {
        {"a segment along the line: both its ends, 0.01 above",
         text([](auto& t) {
             // The two middle points lie 0.0004 off the line on opposite sides. A plain sign
             // change would give one crossing at 25; the near points count as on the line and give
             // 20 and 30.
             t.contour(100, {{10, 5}, {20, 0.0004}, {30, -0.0004}, {40, -5}});
             cross_at(t, 90, 50);
         }),
         {{3, 20, 100.01f}, {1, 30, 100.01f}, {1, 50, 90}}, {}, 0},
        {"a vertex on the line: two crossings, so one contour resolves no direction",
         text([](auto& t) { t.contour(100, {{20, 5}, {20, 0}, {20, -5}}); }), {}, {no_faces}, 1},
        {"a vertex on the line: cleaned to one point",
         text([](auto& t) {
             t.contour(100, {{20, 5}, {20, 0}, {20, -5}});
             // The second elevation gives the outline a direction. The same contour alone, in the
             // case before, ends in the box about directions.
             cross_at(t, 90, 50);
         }),
         {{3, 20, 100}, {1, 50, 90}}, {}, 0},
        {"a closed contour without its first point again misses the gap",
         text([](auto& t) {
             // The points run up the side at x = 30 and stop at (10, 5). The side at x = 10 is not
             // stored, so no crossing is found there.
             t.contour(100, {{10, -5}, {30, -5}, {30, 5}, {10, 5}});
             cross_at(t, 90, 50);
         }),
         {{3, 30, 100}, {1, 50, 90}}, {}, 0},
        {"a closed contour with its first point again",
         text([](auto& t) {
             // The fifth point adds the side at x = 10, and with it the crossing at 10.
             t.contour(100, {{10, -5}, {30, -5}, {30, 5}, {10, 5}, {10, -5}});
             cross_at(t, 90, 50);
         }),
         {{3, 10, 100}, {1, 30, 100}, {1, 50, 90}}, {}, 0},
        {"one crossing", text([](auto& t) { cross_at(t, 100, 50); }), {}, {no_topo}, 1},
        {"no crossing", text([](auto& t) { t.contour(100, {{0, 5}, {100, 5}}); }), {}, {no_topo}, 1},
        {"no contours", support::PolygonText(), {}, {no_topo}, 1},
        {"all beyond the end", text([](auto& t) { cross_at(t, 100, 150), cross_at(t, 90, 160); }), {}, {none_within}, 1},
        {"all before the start", text([](auto& t) { cross_at(t, 100, -20), cross_at(t, 90, -10); }), {}, {none_within}, 1},
        {"the first crossing exactly at the end", text([](auto& t) { cross_at(t, 100, 100), cross_at(t, 90, 120); }), {},
         {}, 0},
        {"the last crossing exactly at the start", text([](auto& t) { cross_at(t, 100, -10), cross_at(t, 90, 0); }), {},
         {}, 0},
        {"ends interpolated at 0 and L",
         text([](auto& t) { cross_at(t, 100, -10), cross_at(t, 80, 50), cross_at(t, 100, 110); }),
         {{3, 0, 96.66667f}, {1, 50, 80}, {1, 100, 96.66667f}}, {}, 0},
        {"only the two ends when nothing lies inside",
         text([](auto& t) { cross_at(t, 100, -10), cross_at(t, 80, 110); }), {{3, 0, 98.33333f}, {1, 100, 81.66667f}}, {},
         0},
        {"elevations outside the window at its top and bottom",
         text([](auto& t) { cross_at(t, 250, 20), cross_at(t, -50, 40), cross_at(t, 120, 60); }),
         {{3, 20, 200}, {1, 40, 0}, {1, 60, 120}}, {}, 0},
        {"one elevation throughout, with no faces either",
         text([](auto& t) { cross_at(t, 100, 20), cross_at(t, 100, 40); }), {}, {no_faces}, 1},
        {"a section of no length", text([](auto& t) { cross_at(t, 100, 20), cross_at(t, 90, 40); }), {}, {none_within},
         1, {30, 40, 30, 40}},
        {"two sections in the run: no box, the flag set", text([](auto& t) { cross_at(t, 100, 20); }), {}, {}, 1,
         {0, 0, 100, 0, 0, 2}},
        {"the crossing of a line that runs north-west, by distance from its start",
         text([](auto& t) { t.contour(100, {{-10, 20}, {10, 40}}), t.contour(90, {{-40, 40}, {-20, 60}}); }),
         {{3, 30 * std::sqrt(2.0f), 100}, {1, 55 * std::sqrt(2.0f), 90}}, {}, 0, {30, 0, -70, 100}},
    };
    for (const auto& k : cases) {
        // The recorder collects across cases, so the boxes of the case before must go first.
        boxes.clear();
        const Drawn d = outline(loaded(k.contours), {}, k.section);
        expect_moves(d.moves, k.moves, k.what);
        EXPECT_EQ(boxes.errors(), k.boxes) << k.what;
        EXPECT_EQ(d.flag, k.flag) << k.what;
    }
}

TEST(PitOutline, FaceDirections) {
    struct Case {
        std::vector<float> z;
        bool resolved;
        // 1 for a point reached by rising, 0 by falling. An equal neighbour turns the direction:
        // 110, 100, 100 in the third case ends in 1, 0, 1.
        std::vector<std::int16_t> updown;
    } const cases[] = {
        // The equal pair at the bottom turns the direction; the first point's
        // comes from the 90 before the last point, which has its elevation.
        {{100, 90, 80, 80, 90, 100}, true, {0, 0, 0, 1, 1, 1}},
        // One point of the first elevation before the lower one: rising.
        {{100, 100, 90}, true, {1, 0, 0}},
        {{100, 110, 100, 100}, true, {1, 1, 0, 1}},
        {{50, 50, 50}, false, {}},
        {{50}, false, {}},
    };
    for (const auto& c : cases) {
        // Filled with -1 so that an entry face_directions leaves unset cannot pass for a 0 or a 1.
        std::vector<std::int16_t> updown(c.z.size(), -1);
        ASSERT_EQ(shlcut::face_directions(c.z, updown), c.resolved) << c.z.size();
        // Without a resolved direction the contents of updown are not compared.
        if (c.resolved) {
            EXPECT_EQ(updown, c.updown);
        }
    }
}

TEST(PitOutline, Faces) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    // Takes crossings as {distance, elevation} and draws them with sloped faces; toes is 1 when
    // the contours mark toes and 0 when they mark mid-bench.
    const auto faced = [](std::vector<std::array<double, 2>> crossings, std::int32_t toes) {
        support::PolygonText t;
        for (const auto& c : crossings) cross_at(t, c[1], c[0]);
        shlcut::OutlineAnswers a;
        // At 45 degrees a bench of 10 is also 10 wide. With toes the crossing (50, 90) on a
        // falling line gets its crest at (40, 100). In the overlap case the crest of (25, 90)
        // would fall at 15, before the toe at 20, so both move to 17.5.
        a.FACEANG = 45;
        a.BENCHHT = 10;
        a.ITOES = toes;
        return outline(loaded(t), a).moves;
    };
    // Toes: each face one bench high, rising towards the higher side.
    expect_moves(faced({{20, 100}, {50, 90}, {80, 100}}, 1),
                 {{3, 10, 110}, {1, 20, 100}, {1, 40, 100}, {1, 50, 90}, {1, 80, 100}, {1, 90, 110}}, "toes");
    // Neighbouring faces that overlap meet at the mean of their distances.
    expect_moves(faced({{20, 100}, {25, 90}}, 1), {{3, 10, 110}, {1, 17.5f, 100}, {1, 17.5f, 100}, {1, 25, 90}},
                 "overlap");
    // Mid-bench: the faces at a(1) = 0 and a(M) = L are cut to the line's ends.
    expect_moves(faced({{-10, 110}, {10, 90}, {50, 80}, {110, 90}}, 0),
                 {{3, 0, 95}, {1, 0.1f, 95}, {1, 5, 95}, {1, 15, 85}, {1, 45, 85}, {1, 55, 75}, {1, 99.9f, 75},
                  {1, 100, 75}},
                 "mid-bench at both ends");
    // A mid-bench crossing lies halfway up its face, so (20, 100) becomes a line from (15, 105) to
    // (25, 95), 5 to each side.
    expect_moves(faced({{20, 100}, {50, 90}}, 0), {{3, 15, 105}, {1, 25, 95}, {1, 45, 95}, {1, 55, 85}}, "mid-bench");
    EXPECT_TRUE(boxes.errors().empty());
}

TEST(PitOutline, MergedWithTheSurface) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    // A level surface at plot height 100 along the whole section.
    const std::vector<float> tx = {0, 100}, ty = {100, 100};
    const sections::ProfileView flat{tx, ty, 2};
    shlcut::OutlineAnswers a;
    a.IMRGSURF = 0;

    // A pit below the surface: the lower envelope.
    support::PolygonText pit;
    // The sides fall from 120 to 60 over 20 units and meet the surface at 26.67 and 73.33. Between
    // these the pit is the lower line, outside them the surface.
    cross_at(pit, 120, 20), cross_at(pit, 60, 40), cross_at(pit, 60, 60), cross_at(pit, 120, 80);
    const auto lower = outline(loaded(pit), a, {0, 0, 100, 0}, flat).moves;
    ASSERT_FALSE(lower.empty());
    int pen_ups = 0;
    for (const auto& m : lower) {
        pen_ups += m.code == 3;
        // Nothing may rise above the surface; the small margin is for rounding.
        EXPECT_LE(m.y, 100.001f) << m.x;
    }
    EXPECT_EQ(pen_ups, 3);  // surface, pit, surface
    EXPECT_NEAR(lower.front().x, 0, 1e-3);
    EXPECT_NEAR(lower.back().x, 100, 1e-3);
    int bottom = 0;
    // Exact comparison works because 60 is a whole number; the two points are the pit floor at 40
    // and 60.
    for (const auto& m : lower) bottom += m.y == 60;
    EXPECT_EQ(bottom, 2);

    // A dump with two bumps above the surface, 12 and 16 plot units high at
    // a vertical scale of 2: a run is drawn when it leaves the surface by
    // more than 0.7 x BENCHHT x VEXAG.
    support::PolygonText dump;
    // At the vertical scale of 2 the elevations 56 and 58 plot at 112 and 116, and the 49 between
    // them at 98, just below the surface.
    for (const auto& c : std::vector<std::array<double, 2>>{{5, 49}, {20, 56}, {35, 49}, {55, 49}, {70, 58}, {85, 49}, {95, 49}})
        cross_at(dump, c[1], c[0]);
    const store::PolylineSet dumps = loaded(dump);
    a.IDUMP = 1;
    struct Case {
        float bench;
        // The limits are 0.7 x 10 x 2 = 14, which the bump of 16 alone passes, then 7, which both
        // pass, then 16.8, which neither passes.
        bool low, high;  // bumps drawn
    } const cases[] = {{10, false, true}, {5, true, true}, {12, false, false}};
    for (const auto& c : cases) {
        a.BENCHHT = c.bench;
        const auto m = outline(dumps, a, {0, 0, 100, 0}, flat, {0, 200, 2}).moves;
        bool low = false, high = false;
        for (const auto& v : m) {
            // The peaks identify the bumps: a run that is left out leaves no move at its peak.
            low = low || (v.x == 20 && v.y == 112);
            high = high || (v.x == 70 && v.y == 116);
            EXPECT_GT(v.y, 99.99f) << c.bench;  // the surface is not drawn
        }
        EXPECT_EQ(low, c.low) << c.bench;
        EXPECT_EQ(high, c.high) << c.bench;
    }

    // No surface along the section: the outline alone.
    a.IDUMP = 0;
    support::PolygonText two;
    // With an empty profile there is nothing to merge with, and the outline comes out with its
    // last point twice.
    cross_at(two, 100, 20), cross_at(two, 90, 50);
    expect_moves(outline(loaded(two), a, {0, 0, 100, 0}, {}).moves, {{3, 20, 100}, {1, 50, 90}, {1, 50, 90}},
                 "no surface");
    EXPECT_TRUE(boxes.errors().empty());
}

TEST(PitOutline, ManyCrossingsInOrder) {
    support::ScratchDir dir;
    // 30,000 contours crossing once each, in shuffled order along the line.
    const int n = 30000;
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // A fixed seed gives the same order on each run with the same library, so a failure can be
    // repeated.
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    // Distances run from 1 to about 91, inside the section. Their spacing of 0.003 is wider than
    // the tolerance of 0.001 below, so two points in the wrong order are noticed.
    const auto dist = [](int k) { return 1.0 + 0.003 * k; };
    // Neighbours along the line differ in elevation, so no two in a row could be taken for a
    // repeated point.
    const auto elev = [](int k) { return 100.0 + k % 7; };
    support::PolygonText t;
    for (int k : order) cross_at(t, elev(k), dist(k));
    const Drawn d = outline(loaded(t));
    ASSERT_EQ(d.moves.size(), static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        // Assertions inside the loop stop at the first wrong point instead of reporting up to
        // 30,000.
        ASSERT_NEAR(d.moves[static_cast<std::size_t>(k)].x, dist(k), 1e-3) << k;
        ASSERT_EQ(d.moves[static_cast<std::size_t>(k)].y, static_cast<float>(elev(k))) << k;
    }
}

// The crossings against a segment and line intersection in 8-byte reals.
TEST(PitOutline, CrossingsAgreeWithAReference) {
    std::mt19937 gen(97);
    std::uniform_real_distribution<double> where(0, 1000), step(-40, 40);
    // Map coordinates of realistic size: near 7,034,000 a 4-byte real moves in steps of 0.5, so
    // crossings right to 0.001 need 8-byte arithmetic until the distance is taken from the
    // section's start.
    const double e0 = 512000, n0 = 7034000;
    std::size_t total = 0;
    for (int trial = 0; trial < 500; ++trial) {
        shlcut::OutlineSection s{e0 + where(gen), n0 + where(gen), e0 + where(gen), n0 + where(gen)};
        std::vector<double> e, n;
        double x = e0 + where(gen), y = n0 + where(gen);
        // From 2 to 81 points, so a single segment is possible too.
        const int points = 2 + static_cast<int>(gen() % 80);
        for (int i = 0; i < points; ++i) {
            e.push_back(x);
            n.push_back(y);
            x += step(gen);
            y += step(gen);
        }
        std::vector<float> d, z;
        shlcut::polyline_crossings(e, n, 1250, s, shlcut::section_axes(s), d, z);

        // Unit vector along the section. The reference measures each point along and across it,
        // apart from the axes passed to the code under test.
        const double length = std::hypot(s.x2 - s.x1, s.y2 - s.y1), ux = (s.x2 - s.x1) / length,
                     uy = (s.y2 - s.y1) / length;
        std::vector<double> want;
        for (int i = 0; i + 1 < points; ++i) {
            const auto along = [&](int k) { return (e[k] - s.x1) * ux + (n[k] - s.y1) * uy; };
            const auto across = [&](int k) { return (n[k] - s.y1) * ux - (e[k] - s.x1) * uy; };
            const double b0 = across(i), b1 = across(i + 1);
            // No change of sign means both points lie on one side, or one is on the line; neither
            // counts as a crossing here.
            if (b0 * b1 >= 0) continue;
            // With offsets 3 and -1 the crossing lies 3 / 4 of the way along the segment. Results
            // are kept in the order of the polyline, so polyline_crossings must not sort them.
            want.push_back(along(i) + b0 / (b0 - b1) * (along(i + 1) - along(i)));
        }
        // Checked before the loop, which indexes d and z by the size of want.
        ASSERT_EQ(d.size(), want.size()) << trial;
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_NEAR(d[k], want[k], 1e-3) << trial << " crossing " << k;
            EXPECT_EQ(z[k], 1250.0f);
        }
        total += want.size();
    }
    EXPECT_GT(total, 300u);  // the lines do cross the polylines
}

TEST(PitOutline, UnreadableContours) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    // A polyline cut short: the box names the file and the line, and the run
    // ends before anything is drawn.
    support::PolygonText cut;
    // The second header announces 3 points but one follows, so reading fails at the end of the
    // file.
    cut.contour(100, {{20, 5}, {20, -5}}).polygon(90, 0, 0, 3).point(50, 5);
    cut.write("C.PIT");
    fortio::channels().open_text(7, "C.PIT", fortio::Status::Old);
    store::PolylineSet set;
    // The end of the run arrives as an exception, which lets the test look at the boxes and the
    // channel afterwards.
    EXPECT_THROW(shlcut::load_contours(7, "C.PIT", set), platform::ProgramStop);
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR: Cannot read contour file C.PIT, line 5"}));
    // The channel is closed on the failing path too, so 7 is free for the next file.
    EXPECT_FALSE(fortio::channels().is_open(7));

    // A header that does not read ends the list: the polylines before it count.
    boxes.clear();
    support::PolygonText tail;
    cross_at(tail, 100, 20), cross_at(tail, 90, 50);
    // Unlike the missing points above, this text where a header is due is no error: loaded returns
    // and no box comes up.
    tail.line("end of contours");
    expect_moves(outline(loaded(tail)).moves, {{3, 20, 100}, {1, 50, 90}}, "header");
    EXPECT_TRUE(boxes.errors().empty());
}

TEST(PitOutline, StatusAndAbort) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    support::PolygonText t;
    // Two crossings share the elevation 100 and give one status text between them. 12345678 with
    // two decimals needs 11 characters, one more than the field, so it shows as asterisks.
    cross_at(t, 100, 20), cross_at(t, 100, 30), cross_at(t, 12345678, 40), cross_at(t, 90, 50);
    const store::PolylineSet set = loaded(t);
    shlcut::OutlineSection s{0, 0, 100, 0};
    // Status texts are asked for by this switch, and the progress window has to be open before the
    // outline is drawn.
    s.interactive = true;
    platform::PROGOPEN(' ', "Plot Contour Profiles");
    outline(set, {}, s);
    EXPECT_EQ(boxes.counter_texts(), (std::vector<std::string>{"Plotting Profile", "Process     100.00",
                                                               "Process **********", "Process      90.00"}));

    // A stop asked for meanwhile ends the run without drawing.
    boxes.clear();
    platform::catch_stop_signals();
    // The request stands before the outline begins, so the run must notice it while working and
    // leave by ProgramStop.
    platform::request_stop(SIGTERM);
    Drawn d;
    EXPECT_THROW(d = outline(set, {}, s), platform::ProgramStop);
    platform::catch_stop_signals();  // the request forgotten
    platform::release_stop_signals();
    // The exception left the plot on channel 2 open; it is closed so that T.PLT can be read back
    // below.
    fortio::channels().close_quietly(2);
    EXPECT_TRUE(d.moves.empty());
    EXPECT_EQ(plottest::commands(plottest::lines_of("T.PLT")).size(), 0u);
    platform::PROGCLOSE();
}

}  // namespace
