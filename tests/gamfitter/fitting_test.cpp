// The fitter's arithmetic and its model panel driven directly: drag values
// and limits, the display factor, clipping on load, typed values, the
// structure selection, sill synchronisation, number formats and the curve.
#include <gtest/gtest.h>

#include <string>

#include "frame/userfiles.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"
#include "programs/gamfitter/colours.hpp"
#include "programs/gamfitter/gamfitter.hpp"
#include "support/box_recorder.hpp"
#include "variogram/fitting.hpp"
#include "variogram/plot_answers.hpp"

namespace {

using gamfitter::Fitter;

// The cases fit a straight line on each side of the start value. Vertically a move of 0.25 down
// spends the whole start value and 0.5 up spends the whole gap to the limit: from 1 with limit 2,
// a move of 0.25 gives 1 + (2 - 1) * 0.25 / 0.5 = 1.5. Horizontally both sides use 0.5: from 100
// with limit 300, -0.2 gives 100 * (1 - 0.4) = 60 and 0.2 gives 100 + 200 * 0.4 = 180. Larger
// moves stop at 0 or at the limit.
TEST(FitterArithmetic, DragsMoveValuesTowardTheirLimits) {
    struct Case {
        float start, limit, move, want;
    };
    // Vertical: a quarter down reaches 0, half up reaches the limit.
    for (const Case& c : {Case{1, 2, 0.25f, 1.5f}, Case{1, 2, -0.25f, 0}, Case{1, 2, 0.6f, 2}, Case{1, 2, -0.5f, 0},
                          Case{0, 2, 0.25f, 1}})
        EXPECT_FLOAT_EQ(variogram::drag_value(c.start, c.limit, c.move), c.want) << c.start << " " << c.move;
    // Horizontal: half to the left reaches 0, half to the right the limit.
    for (const Case& c : {Case{100, 300, -0.2f, 60}, Case{100, 300, 0.2f, 180}, Case{100, 300, 0.7f, 300},
                          Case{100, 300, -0.6f, 0}})
        EXPECT_FLOAT_EQ(variogram::drag_range(c.start, c.limit, c.move), c.want) << c.start << " " << c.move;
}

TEST(FitterArithmetic, NumberFormatsFollowTheLargestValues) {
    struct Case {
        float v;
        const char* value;
        const char* distance;
    };
    for (const Case& c : {Case{0.005f, "(F15.4)", "(F15.4)"}, Case{0.05f, "(F15.3)", "(F15.3)"},
                          Case{0.5f, "(F15.3)", "(F15.2)"}, Case{5, "(F15.3)", "(F15.2)"},
                          Case{50, "(F15.3)", "(F15.2)"}, Case{500, "(F15.3)", "(F15.2)"},
                          Case{1e-12f, "(F15.9)", "(F15.9)"},
                          // An empty direction: no logarithm of 0.
                          Case{0, "(F15.3)", "(F15.2)"}}) {
        EXPECT_EQ(variogram::value_format(c.v), c.value) << c.v;
        EXPECT_EQ(variogram::distance_format(c.v), c.distance) << c.v;
    }
    EXPECT_EQ(variogram::display_factor(0.0004f), 1000000.0f);
    // The factor is chosen by a threshold that leaves 0.001 itself unscaled, while 0.0004 is
    // multiplied by a million.
    EXPECT_EQ(variogram::display_factor(0.001f), 1.0f);
}

// With 500 points over a largest lag of 500 the step is 1, so the last index 499 lies at distance
// 499, not 500. The first point carries the nugget alone, 0.5; far beyond the range of 100 the
// curve has reached nugget plus sill, 0.5 + 2 = 2.5.
TEST(FitterArithmetic, CurveStopsOneStepShortOfTheLargestLag) {
    variogram::NestedModel m;
    m.NVNEST = 1;
    m.VXTYPE[0] = 1;
    m.SILL[0] = 2;
    m.RANGE[0] = 100;
    m.nugget = 0.5f;
    variogram::ModelCurve c;
    variogram::model_curve(500, m, c);
    EXPECT_EQ(c.x[0], 0.0f);
    EXPECT_EQ(c.y[0], 0.5f);
    EXPECT_EQ(c.x[499], 499.0f);
    EXPECT_EQ(c.y[499], 2.5f);
    // Point 50 lies at distance 50, inside the range, where the curve still rises. Comparing it
    // with GAMVAL ties the drawn curve to the same formula as single evaluations.
    EXPECT_FLOAT_EQ(c.y[50], variogram::GAMVAL(50, m));
}

// The model panel in its pane with a direction of points up to (300, 1).
class Panel : public ::testing::Test {
public:
    // The kit and the screen palette are shared by the whole process, so both are put back to a
    // known state first. The window has to be there before it is split for the panel, and the
    // panel has to be selected before fields are read or written by number alone. Three directions
    // are shown, and direction 1 starts with one structure.
    void SetUp() override {
        auto& k = platform::kit();
        k.reset();
        k.window_open(1, 1, 1000, 600, 0);
        k.window_menu(platform::kMenuFitting);
        k.window_status_bar(true);
        k.dialog_load(platform::kDlgModelPanel);
        k.window_split(platform::kDlgModelPanel, 330);
        k.dialog_select(platform::kDlgModelPanel);
        frame::screen_palette() = frame::ScreenPalette();
        f.rec = variogram::new_plot_answers(1);
        f.NUMDIR = 3;
        f.IDIR = 1;
        f.SHOWDIR = {1, 1, 1};
        f.rec.set_int("NVNEST", 1, 1);
        points({{50, 0.3f}, {100, 0.6f}, {300, 1.0f}});
    }
    void TearDown() override { platform::kit().reset(); }
    // Only the count and the leading entries are replaced. Entries past the new count keep their
    // old contents, so code reading them must stop at the count; an empty list sets it to 0 and
    // makes the direction empty.
    void points(std::vector<std::pair<float, float>> xy) {
        f.g.m = static_cast<int>(xy.size());
        for (std::size_t i = 0; i < xy.size(); ++i) f.g.points[i] = {xy[i].first, xy[i].second, 10};
    }
    // Tests change the record or the points first and call this afterwards, because loading works
    // out the working values, limits and formats from them, and the drawing then uses the result.
    void load() {
        gamfitter::load_panel(f);
        gamfitter::DRAWVG_GAMFITTER(f);
    }
    std::string field(int id) const { return platform::kit().get_string(id); }

    support::BoxRecorder boxes;
    Fitter f;
};

TEST_F(Panel, VerticalAndHorizontalDragsGiveExactValues) {
    load();
    EXPECT_EQ(f.EDITTAB[1].limit, 1.0f);  // min(2Y, max(Y, sill)) with Y = 1
    EXPECT_EQ(f.EDITTAB[5].limit, 300.0f);
    // A sill of 1 that already sits at its limit of 1 could not be dragged upward, so the limit is
    // raised to leave room for the upward cases.
    f.EDITTAB[1].limit = 2;
    struct Case {
        float x, y;
        float sill, range;
    };
    // The coordinates are pointer positions, not distances: the press is at (0.5, 0.5), so y =
    // 0.75 is a move of 0.25 up and gives 1 + (2 - 1) * 0.5 = 1.5. In the same way x = 0.3 is 0.2
    // to the left, and the range falls from 100 to 60. The axis that did not move keeps its value.
    for (const Case& c : {Case{0.5f, 0.75f, 1.5f, 100}, Case{0.5f, 0.25f, 0, 100}, Case{0.5f, 1.1f, 2, 100},
                          Case{0.3f, 0.5f, 1, 60}, Case{0.7f, 0.5f, 1, 180}}) {
        // Each finished drag leaves its result in the working values, and the next press starts
        // from them. Without this reset the cases would build on one another.
        f.WSILL[0] = 1;
        f.WRANGE[0] = 100;
        gamfitter::mouse_down(f, 1, 0.5f, 0.5f);
        gamfitter::mouse_move(f, c.x, c.y);
        gamfitter::mouse_up(f);
        EXPECT_FLOAT_EQ(f.WSILL[0], c.sill) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(f.WRANGE[0], c.range) << c.x << "," << c.y;
    }
    // The last drag wrote the range with the distance format.
    EXPECT_EQ(field(5011), "180.00");
}

TEST_F(Panel, DiagonalFirstMoveDecidesNothing) {
    load();
    f.EDITTAB[1].limit = 2;
    gamfitter::mouse_down(f, 1, 0.5f, 0.5f);
    // Equal moves of 0.1 on both axes give no winner, so the drag stays undecided and both values
    // are kept until a later move is clearly along one axis.
    gamfitter::mouse_move(f, 0.6f, 0.6f);
    EXPECT_EQ(f.mode, Fitter::Mode::None);
    EXPECT_EQ(f.WSILL[0], 1.0f);
    EXPECT_EQ(f.WRANGE[0], 100.0f);
    // The distance is counted from the press, not from the previous position. From y = 0.5 to 0.75
    // it is 0.25, which gives 1.5; counted from 0.6 it would be 0.15 and give 1.3.
    gamfitter::mouse_move(f, 0.5f, 0.75f);
    EXPECT_EQ(f.mode, Fitter::Mode::Vertical);
    EXPECT_EQ(f.WSILL[0], 1.5f);
    EXPECT_EQ(field(4001), "1.500");
    // The curve drawn in exclusive-or mode goes again with the next move:
    // after the release the whole graph is drawn afresh.
    gamfitter::mouse_up(f);
    EXPECT_FALSE(f.dragging);
}

TEST_F(Panel, TypedValueRaisesTheLimitAndZeroResetsIt) {
    load();
    // A typed range above the current limit of 300 is accepted and takes the limit with it,
    // instead of being cut back to the limit.
    platform::kit().put_string(5011, "500");
    gamfitter::field_left(f, 5011);
    EXPECT_EQ(f.EDITTAB[5].limit, 500.0f);
    EXPECT_EQ(f.WRANGE[0], 500.0f);
    // The start is lowered below the limit by hand, so the full drag of 0.5 to the right has to
    // travel from 100 to 500 and proves that the typed limit is the one in force.
    f.WRANGE[0] = 100;
    gamfitter::mouse_down(f, 1, 0.5f, 0.5f);
    gamfitter::mouse_move(f, 1.0f, 0.5f);
    EXPECT_EQ(f.WRANGE[0], 500.0f);
    gamfitter::mouse_up(f);

    // Zero is kept as the sill, but it cannot serve as a limit, since no upward drag could then
    // leave 0. The limit therefore falls back to the largest value of the points, 1.
    platform::kit().put_string(4001, "0");
    gamfitter::field_left(f, 4001);
    EXPECT_EQ(f.WSILL[0], 0.0f);
    EXPECT_EQ(f.EDITTAB[1].limit, 1.0f);  // back to the largest value
}

TEST_F(Panel, NuggetHasNoRangeAndLockedSillsStay) {
    load();
    // Component 0 selects the nugget, and 1 and above select a structure. The press looks at this
    // number to decide what the following moves may change.
    f.ICOMP = 0;
    gamfitter::mouse_down(f, 1, 0.5f, 0.5f);
    EXPECT_EQ(f.RS, 0.0f);
    gamfitter::mouse_move(f, 0.9f, 0.5f);  // horizontal: nothing for the nugget
    EXPECT_EQ(f.WNUGGET, 0.0f);
    EXPECT_EQ(f.WRANGE[0], 100.0f);
    gamfitter::mouse_up(f);

    f.ICOMP = 1;
    f.sill_locked = true;
    gamfitter::mouse_down(f, 1, 0.5f, 0.5f);
    gamfitter::mouse_move(f, 0.5f, 0.75f);
    EXPECT_EQ(f.WSILL[0], 1.0f);
    gamfitter::mouse_up(f);
    f.ICOMP = 0;
    gamfitter::mouse_down(f, 1, 0.5f, 0.5f);
    gamfitter::mouse_move(f, 0.5f, 0.75f);  // the nugget still follows
    // Locking the sills does not hold the nugget. It starts at 0 with a limit of 1, so a move of
    // 0.25 up gives 0 + 1 * 0.25 / 0.5 = 0.5.
    EXPECT_EQ(f.WNUGGET, 0.5f);
}

TEST_F(Panel, RightClickCyclesThroughTheStructuresAndTheNugget) {
    f.rec.set_int("NVNEST", 3, 1);
    load();
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        // Button 3 acts on the press itself, with no release needed. With three structures the
        // selection wraps through 0, the nugget, before it returns to structure 1.
        gamfitter::mouse_down(f, 3, 0.5f, 0.5f);
        seen.push_back(f.ICOMP);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 0, 1}));
    EXPECT_TRUE(platform::kit().get_checked(6001));
    // Three more clicks lead from structure 1 through 2 and 3 to the nugget, whose status line
    // offers no sideways drag because it has no range.
    gamfitter::mouse_down(f, 3, 0.5f, 0.5f);
    gamfitter::mouse_down(f, 3, 0.5f, 0.5f);
    gamfitter::mouse_down(f, 3, 0.5f, 0.5f);
    EXPECT_EQ(platform::kit().window().status, "Left Click and Hold, Drag Mouse Up/Down to Change Nugget");
    gamfitter::mouse_down(f, 2, 0.5f, 0.5f);  // the middle button does nothing
    EXPECT_EQ(f.ICOMP, 0);
    gamfitter::mouse_down(f, 3, 0.5f, 0.5f);
    EXPECT_EQ(platform::kit().window().status,
              "Left Click and Hold, Drag Mouse Up/Down to Change Sill or Right/Left to Change Range for Variogram "
              "Model 1");
}

// The largest value, 0.0004, is below the threshold, so the panel works in millionths: a stored
// sill of 0.0002 becomes 200 on loading. Storing must divide by the same factor, or the record
// would grow a millionfold with each load and save.
TEST_F(Panel, TinyValuesAreShownMillionfoldAndStoredBack) {
    points({{10, 0.0001f}, {20, 0.0004f}});
    f.rec.set_real("SILL", 0.0002f, 1, 1);
    f.rec.set_real("NUGGET", 0.00005f);
    load();
    EXPECT_EQ(f.DSPFAC, 1000000.0f);
    EXPECT_FLOAT_EQ(f.WSILL[0], 200.0f);
    EXPECT_EQ(field(4001), "200.");
    EXPECT_EQ(f.factor_caption, " (x10^6)    ");
    gamfitter::store_model(f, 1);
    EXPECT_FLOAT_EQ(f.rec.get_real("SILL", 1, 1), 0.0002f);
    EXPECT_FLOAT_EQ(f.rec.get_real("NUGGET"), 0.00005f);
}

TEST_F(Panel, LoadClipsTheModelOnlyWhenThereArePoints) {
    // Both values lie above their ceilings for a largest value of 1. The sill of 3 ends at min(2 *
    // 1, max(1, 3)) = 2, while the nugget of 5 may not pass the largest value itself.
    f.rec.set_real("NUGGET", 5);
    f.rec.set_real("SILL", 3, 1, 1);
    load();
    gamfitter::store_model(f, 1);
    EXPECT_EQ(f.rec.get_real("NUGGET"), 1.0f);    // the largest value
    EXPECT_EQ(f.rec.get_real("SILL", 1, 1), 2.0f);  // twice the largest value

    // The first store wrote the clipped values into the record, so the large ones are put back
    // before the second half. With no points the largest value would be 0, and clipping to it
    // would wipe out the model.
    f.rec.set_real("NUGGET", 5);
    f.rec.set_real("SILL", 3, 1, 1);
    points({});
    load();  // an empty direction: unit axes, default formats
    EXPECT_EQ(f.value_format, "(F15.3)");
    EXPECT_EQ(f.distance_format, "(F15.2)");
    gamfitter::store_model(f, 1);
    EXPECT_EQ(f.rec.get_real("NUGGET"), 5.0f);
    EXPECT_EQ(f.rec.get_real("SILL", 1, 1), 3.0f);
}

// Loading writes the corrected count straight back into the record, without waiting for a store: 0
// becomes 1, 7 becomes 4 and 2 stays. The count buttons are numbered 1090 to 1093, hence 1089 +
// shown. Unused structures have their sill field hidden, but their selector is only disabled.
TEST_F(Panel, StructureCountIsHeldToOneToFour) {
    for (auto [stored, shown] : {std::pair{0, 1}, std::pair{7, 4}, std::pair{2, 2}}) {
        f.rec.set_int("NVNEST", stored, 1);
        f.rec.set_real("SILL", 0.25f, 7, 1);
        load();
        EXPECT_EQ(f.rec.get_int("NVNEST", 1), shown);
        EXPECT_TRUE(platform::kit().get_checked(1089 + shown));
        for (int s = 1; s <= 4; ++s) {
            EXPECT_EQ(platform::kit().dialog(platform::kDlgModelPanel)->control(4000 + s)->visible, s <= shown);
            EXPECT_EQ(platform::kit().dialog(platform::kDlgModelPanel)->control(6000 + s)->enabled, s <= shown);
        }
        EXPECT_EQ(f.rec.get_real("SILL", 7, 1), 0.25f);  // structures past four stay in the record
    }
}

TEST_F(Panel, CorrelogramShowsOneStructureWithoutModelSwitches) {
    // The kind must be set before loading, because loading is what forces the count to 1, clears
    // the model flag and zeroes the nugget, whatever the record and the flags held.
    f.run.kind = variogram::kCorrelogram;
    f.MODELON[0] = 1;
    f.rec.set_int("NVNEST", 3, 1);
    f.rec.set_real("NUGGET", 0.4f);
    load();
    const platform::Dialog* d = platform::kit().dialog(platform::kDlgModelPanel);
    EXPECT_EQ(f.rec.get_int("NVNEST", 1), 1);
    EXPECT_EQ(f.MODELON[0], 0);
    EXPECT_EQ(f.WNUGGET, 0.0f);
    for (int c = 1090; c <= 1093; ++c) EXPECT_FALSE(d->control(c)->enabled);
    EXPECT_FALSE(d->control(1021)->enabled);
}

// The working sills go into the record for directions 1 and 3 only: 2 is the one on screen and 4
// lies past NUMDIR. Four sills are copied even to direction 1, whose model uses one structure. The
// ranges of 77 are markers that show nothing but sills is carried over.
TEST_F(Panel, SynchronisedSillsReachTheOtherDirectionsOnly) {
    f.IDIR = 2;
    for (int e = 1; e <= 3; ++e) f.rec.set_real("RANGE", 77, 1, e);
    load();
    f.WSILL = {1, 2, 3, 4};
    gamfitter::sync_sills(f);
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ(f.rec.get_real("SILL", s, 1), static_cast<float>(s));
        EXPECT_EQ(f.rec.get_real("SILL", s, 3), static_cast<float>(s));
        EXPECT_EQ(f.rec.get_real("SILL", s, 2), 1.0f);  // the direction shown keeps its record until stored
        EXPECT_EQ(f.rec.get_real("SILL", s, 4), 1.0f);  // past NUMDIR
    }
    EXPECT_EQ(f.rec.get_real("RANGE", 1, 1), 77.0f);
}

// The return value tells the caller whether the panel must be loaded again. A new structure count
// or scale setting changes which fields apply, so it gives true; a model type or the model switch
// is simply taken over and gives false. After each true the test loads again, so that the next
// call compares against a panel that matches the record.
TEST_F(Panel, ReadBackReloadsOnCountAndAutoChanges) {
    load();
    auto& k = platform::kit();
    EXPECT_FALSE(gamfitter::read_back(f));
    k.put_checked(1092, true);  // three structures
    EXPECT_TRUE(gamfitter::read_back(f));
    EXPECT_EQ(f.rec.get_int("NVNEST", 1), 3);
    load();
    k.put_checked(1013, false);  // vertical scale no longer automatic
    EXPECT_TRUE(gamfitter::read_back(f));
    EXPECT_EQ(f.rec.get_int("AUTOVR", 1), 0);
    load();
    k.put_list(2051, {"Spherical", "Linear", "Exponential", "Gaussian"}, 4);
    k.put_checked(1021, true);
    EXPECT_FALSE(gamfitter::read_back(f));
    EXPECT_EQ(f.WTYPE[0], 4);
    EXPECT_EQ(f.MODELON[0], 1);
}

// Three states are folded into one number: 1 for hidden, 2 for shown with points only, 3 for shown
// with its model. Hidden wins over the model flag, as direction 3 shows.
TEST_F(Panel, IoptFollowsTheShownAndModelFlags) {
    f.SHOWDIR = {1, 1, 0};
    f.MODELON = {1, 0, 1};
    f.rec.set_int("NVNEST", 2, 3);
    gamfitter::set_iopt(f);
    EXPECT_EQ(f.rec.get_int("IOPT", 1), 3);
    EXPECT_EQ(f.rec.get_int("IOPT", 2), 2);
    EXPECT_EQ(f.rec.get_int("IOPT", 3), 1);
    EXPECT_EQ(f.rec.get_int("NVNEST", 3), 2);  // a hidden direction keeps its structures
}

// A palette of its own in RGB mode, the default one again afterwards.
class FitterColours : public ::testing::Test {
public:
    void SetUp() override {
        platform::kit().reset();
        pal = frame::ScreenPalette();
        pal.true_colour = true;
    }
    void TearDown() override {
        pal = frame::ScreenPalette();
        platform::kit().reset();
    }
    support::BoxRecorder boxes;
    // This is a reference to the shared palette, not a copy, so assigning to it in a test changes
    // what the program code draws with. That is why the default is put back after each test.
    frame::ScreenPalette& pal = frame::screen_palette();
};

TEST_F(FitterColours, SetColourActsOnlyOnAChange) {
    auto& k = platform::kit();
    pal.colours[3] = {10, 20, 30, "Blue-ish", 0.8f, 0};
    pal.colours[4] = {200, 0, 0, "Red", 0.0f, 2};
    gamfitter::SETCOLOR(3);
    // The three components are packed as red, green, blue from the high byte down: 10, 20, 30
    // becomes 0x0A141E. The entry's width of 0.8 turns into a thickness of 8.
    EXPECT_EQ(k.canvas().colour, 0x0A141Eu);
    EXPECT_EQ(k.canvas().thickness, 8);
    // The canvas colour is changed behind SETCOLOR's back. That it stays 0 after the repeated call
    // shows that SETCOLOR compares indices and does not look at the canvas.
    k.draw_colour(0);
    gamfitter::SETCOLOR(3);  // the same index: nothing
    EXPECT_EQ(k.canvas().colour, 0u);
    gamfitter::SETCOLOR(4);
    EXPECT_EQ(k.canvas().colour, 0xC80000u);
    EXPECT_EQ(k.canvas().style, platform::LineStyle::Dashed);
    EXPECT_EQ(k.canvas().thickness, 0);
    EXPECT_EQ(gamfitter::colour_name(0), " Do Not Plot ");
    EXPECT_EQ(gamfitter::colour_name(101), " Do Not Plot ");
    EXPECT_EQ(gamfitter::colour_name(4), "Red");
}

TEST_F(FitterColours, EverySwatchOfOneColourIsPainted) {
    // Each field keeps its own drawing colour: the second swatch of the
    // same entry must not take the first one's colour as already set.
    auto& k = platform::kit();
    pal.colours[5] = {0, 0, 200, "Blue", 0, 1};
    k.dialog_load(platform::kDlgPickColour);
    for (int field : {6001, 6002, 6003}) gamfitter::COLSWATCH(field, 5);
    for (int field : {6001, 6002, 6003}) {
        const platform::Raster* r = k.field_image(platform::kDlgPickColour, field);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->at(r->width() / 2, r->height() / 2), 0x0000C8u) << field;
    }
}

TEST_F(FitterColours, WideEntryIsABandOnTheBackground) {
    auto& k = platform::kit();
    pal.outline = 16;
    pal.colours[16] = {255, 255, 255, "White", 0, 1};
    pal.colours[6] = {0, 0, 255, "Blue", 0.8f, 0};
    k.dialog_load(platform::kDlgPickColour);
    gamfitter::COLSWATCH(7001, 6);
    const platform::Raster* r = k.field_image(platform::kDlgPickColour, 7001);
    ASSERT_NE(r, nullptr);
    // 33 x 17 pixels: the band runs from 0.1 to 0.9 of the height.
    const int h = r->height();
    // On 17 rows the band covers about 1.7 to 15.3, so the middle row is blue while rows 0 and 16
    // still show the white of the outline entry 16.
    EXPECT_EQ(r->at(r->width() / 2, h / 2), 0x0000FFu);
    EXPECT_EQ(r->at(r->width() / 2, 0), 0xFFFFFFu);
    EXPECT_EQ(r->at(r->width() / 2, h - 1), 0xFFFFFFu);
}

}  // namespace
