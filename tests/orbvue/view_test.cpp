// The viewer's view: distance limits and steps, turns through the scene's
// transformation, the eye and up direction, the refused background index,
// and the calls of one frame in their order.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frame/userfiles.hpp"
#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/orbvue/view.hpp"

namespace {

// Compares all 16 elements. The caller sets the tolerance, because long chains of turns gather
// more rounding than a single one.
void expect_near(const platform::Mat4& a, const platform::Mat4& b, float tol) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << i << "," << j;
}

void expect_vec(platform::Vec3 v, float x, float y, float z, float tol = 1e-4f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

TEST(View, DistanceLimitsAndSteps) {
    // A view distance of 100 gives limits of 20 and 200 and a step of 9, a twentieth of the range
    // between them.
    orbvue::View v = orbvue::make_view(0, 0, 100.0f, 0);
    EXPECT_FLOAT_EQ(v.DMIN, 20.0f);
    EXPECT_FLOAT_EQ(v.DMAX, 200.0f);
    EXPECT_FLOAT_EQ(v.DSTEP, 9.0f);
    EXPECT_FLOAT_EQ(v.EYEDIST, 100.0f);
    // 100 + 11 x 9 = 199. The twelfth step would reach 208 and is held at 200, and a further one
    // changes nothing.
    for (int i = 0; i < 11; ++i) orbvue::farther(v);
    EXPECT_FLOAT_EQ(v.EYEDIST, 199.0f);
    orbvue::farther(v);
    EXPECT_FLOAT_EQ(v.EYEDIST, 200.0f);
    orbvue::farther(v);
    EXPECT_FLOAT_EQ(v.EYEDIST, 200.0f);

    v.EYEDIST = 100.0f;
    // 100 - 8 x 9 = 28. The next step would give 19, below the limit, so it stops at 20.
    for (int i = 0; i < 8; ++i) orbvue::nearer(v);
    EXPECT_FLOAT_EQ(v.EYEDIST, 28.0f);
    orbvue::nearer(v);
    EXPECT_FLOAT_EQ(v.EYEDIST, 20.0f);
    orbvue::nearer(v);
    EXPECT_FLOAT_EQ(v.EYEDIST, 20.0f);
}

TEST(View, TurnsAccumulateOnTheRightAndLeaveTheSceneAsBuilt) {
    platform::Scene scene(10, 10, 1, 1);
    // Moved away from the identity, so that a turn which reset the scene's transformation instead
    // of restoring it would be noticed.
    scene.translate(3, 4, 5);  // the scene's transformation after building
    const platform::Mat4 base = scene.transform();
    orbvue::View v = orbvue::make_view(0, 0, 100.0f, 0);
    orbvue::reset_turn(v, scene);
    EXPECT_EQ(v.TURN, platform::Mat4::identity());

    orbvue::turn(v, scene, 5.0f, 1);
    EXPECT_EQ(scene.transform(), base);
    EXPECT_NE(v.TURN, platform::Mat4::identity());
    // The opposite turn cancels the first, up to rounding.
    orbvue::turn(v, scene, -5.0f, 1);
    expect_near(v.TURN, platform::Mat4::identity(), 1e-6f);
    EXPECT_EQ(scene.transform(), base);

    // 72 x 5 = 360 degrees, a full circle. The tolerance is wider here because 72 products add up
    // their rounding.
    for (int i = 0; i < 72; ++i) orbvue::turn(v, scene, 5.0f, 1);
    expect_near(v.TURN, platform::Mat4::identity(), 1e-4f);

    // On the right: a turn about x, then about y, is R(x) R(y).
    orbvue::reset_turn(v, scene);
    orbvue::turn(v, scene, 30.0f, 1);
    orbvue::turn(v, scene, 40.0f, 2);
    // A separate scene makes the same two rotations by itself, giving the product to compare with.
    // Swapping the two would give a different matrix.
    platform::Scene work;
    work.rotate(30.0f, 1);
    work.rotate(40.0f, 2);
    expect_near(v.TURN, work.transform(), 1e-6f);
}

TEST(View, EyeAndUpFollowTheTurn) {
    platform::Scene scene;
    orbvue::View v = orbvue::make_view(0, 0, 100.0f, 0);
    orbvue::reset_turn(v, scene);
    // The start view: from +z, up +y.
    expect_vec(orbvue::eye_of(v), 0, 0, 100);
    expect_vec(orbvue::up_of(v), 0, 1, 0);

    // A quarter turn about y carries the eye from +z to +x. The up direction lies on the axis and
    // stays.
    orbvue::turn(v, scene, 90.0f, 2);
    expect_vec(orbvue::eye_of(v), 100, 0, 0);
    expect_vec(orbvue::up_of(v), 0, 1, 0);

    // +t about x moves the eye toward the bottom of the screen (-y).
    orbvue::reset_turn(v, scene);
    orbvue::turn(v, scene, 90.0f, 1);
    expect_vec(orbvue::eye_of(v), 0, -100, 0);
    expect_vec(orbvue::up_of(v), 0, 0, 1);

    // The offsets are turned with the eye, and the zoom acts on EYEDIST only.
    orbvue::View off = orbvue::make_view(10.0f, -20.0f, 100.0f, 0);
    orbvue::reset_turn(off, scene);
    expect_vec(orbvue::eye_of(off), 10, -20, 100);
    orbvue::farther(off);
    expect_vec(orbvue::eye_of(off), 10, -20, 109);
    orbvue::turn(off, scene, 90.0f, 2);
    // The quarter turn maps (x, y, z) to (z, y, -x), so (10, -20, 109) becomes (109, -20, -10).
    expect_vec(orbvue::eye_of(off), 109, -20, -10);
}

TEST(View, BackgroundIndexOutsideThePaletteIsRefused) {
    auto b = std::make_unique<platform::ScriptedBackend>();
    // The kit takes ownership in the next line. This pointer is good until the backend is replaced
    // at the end of the test.
    platform::ScriptedBackend* kit = b.get();
    platform::kit().set_backend(std::move(b));
    // Both ends of the accepted range, 0 and 100, which must pass without a box.
    for (int good : {0, 100}) EXPECT_NO_THROW(orbvue::make_view(0, 0, 100.0f, good)) << good;
    EXPECT_EQ(kit->count("box \"ERROR\""), 0);
    for (int bad : {-1, 101, 255}) {
        try {
            orbvue::make_view(0, 0, 100.0f, bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const platform::ProgramStop& stop) {
            EXPECT_EQ(stop.exit_code, 1);
            EXPECT_NE(stop.reason.find("Background colour index " + std::to_string(bad)), std::string::npos)
                << stop.reason;
        }
    }
    // One box for each of the three refused indexes.
    EXPECT_EQ(kit->count("box \"ERROR\""), 3);
    // The kit is shared by the whole process, so later tests get the unattended backend back.
    platform::kit().set_backend(platform::make_unattended_backend());
}

// The calls of one frame, recorded.
class Recorder : public platform::View3D {
public:
    std::vector<std::string> calls;
    void viewpoint(platform::Vec3 e, platform::Vec3 t, platform::Vec3 u) override {
        // The text is collected in a temporary that lives until the end of the statement, so each
        // call adds one finished line.
        add() << "viewpoint " << e.x << ' ' << e.y << ' ' << e.z << " at " << t.x << ' ' << t.y << ' ' << t.z
              << " up " << u.x << ' ' << u.y << ' ' << u.z;
    }
    void clear_color(float r, float g, float b, float a) override {
        add() << "clear " << r << ' ' << g << ' ' << b << ' ' << a;
    }
    void light0(platform::LightParam p, const std::array<float, 4>& v) override {
        add() << "light0 " << static_cast<int>(p) << ' ' << v[0] << ' ' << v[1] << ' ' << v[2] << ' ' << v[3];
    }
    void enable(platform::GlCap c) override { add() << "enable " << static_cast<int>(c); }
    void depth_func_lequal() override { add() << "depth lequal"; }
    void draw(const platform::Scene&, int mode) override { add() << "draw " << mode; }
    void swap() override { add() << "swap"; }

private:
    // Gathers one line and appends it to the list when destroyed. It holds a reference to that
    // list, so it must not outlive the recorder.
    struct Line {
        std::vector<std::string>& to;
        std::ostringstream s;
        ~Line() { to.push_back(s.str()); }
        template <class T>
        Line& operator<<(const T& v) {
            s << v;
            // Returning the Line itself keeps the whole chain of << on the same object.
            return *this;
        }
    };
    Line add() { return Line{calls, {}}; }
};

TEST(View, FrameCallsInTheirOrder) {
    // The palette is global: set to its initial state here, and again at the end so that colour 7
    // does not leak into other tests.
    frame::screen_palette() = frame::ScreenPalette();
    frame::screen_palette().colours[7] = {255, 128, 0};
    platform::Scene scene;
    orbvue::View v = orbvue::make_view(0, 0, 50.0f, 7);
    orbvue::reset_turn(v, scene);
    Recorder gl;
    orbvue::DRAW3D(v, scene, 3, gl);
    const std::vector<std::string> want = {
        "viewpoint 0 0 50 at 0 0 0 up 0 1 0",
        "clear 0.996094 0.5 0 1",  // divided by 256: 255 is 254 of 255
        "light0 0 1 1 1 0",
        "light0 1 1 1 1 1",
        "light0 2 1 1 1 1",
        "enable 0",
        "enable 1",
        "depth lequal",
        "enable 2",
        "draw 3",
        "swap",
    };
    // Comparing the whole list catches an extra or missing call as well as a changed order. The
    // stream prints six significant digits, so 255 / 256 = 0.99609375 appears as 0.996094.
    EXPECT_EQ(gl.calls, want);
    frame::screen_palette() = frame::ScreenPalette();
}

}  // namespace
