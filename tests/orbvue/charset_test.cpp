// The stroke character set: start positions of missing codes, entries
// without points, the end mark, the refusals, and the character step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/orbvue/charset.hpp"
#include "support/scratch_dir.hpp"

namespace {

class Charset : public ::testing::Test {
protected:
    void SetUp() override {
        auto b = std::make_unique<platform::ScriptedBackend>();
        kit_ = b.get();
        platform::kit().set_backend(std::move(b));
        platform::kit().beep_switch(true);
    }
    void TearDown() override {
        platform::kit().beep_switch(false);
        platform::kit().set_backend(platform::make_unattended_backend());
    }
    void write(const std::string& text) { std::ofstream("CHARSET.ASC", std::ios::binary) << text; }

    support::ScratchDir dir_;
    platform::ScriptedBackend* kit_ = nullptr;
};

TEST_F(Charset, PositionsAndPoints) {
    // "A" with three points, "B" without any (N = 1), "D" with N = 0.
    write("  65   4\r\n   0   0\r\n   1   2\r\n   3   4\r\n   5  -6\r\n"
          "  66   1\r\n   9   9\r\n"
          "  68   0\r\n   0   0\r\n");
    const orbvue::CharSet set = orbvue::read_charset("CHARSET.ASC");
    for (int k = 1; k <= 33; ++k) EXPECT_EQ(set.points_of(k), 0) << k;  // codes 32-64
    EXPECT_EQ(set.points_of(34), 3);
    EXPECT_EQ(set.start[34], 1);
    EXPECT_EQ(set.strokes[3], (std::array<std::int32_t, 2>{5, -6}));
    EXPECT_EQ(set.points_of(35), 0);
    EXPECT_EQ(set.points_of(36), 0);  // "C", not in the file
    EXPECT_EQ(set.points_of(37), 0);
    EXPECT_EQ(set.loaded, 38);
    EXPECT_EQ(set.start[38], 4);
    EXPECT_EQ(kit_->transcript().size(), 0u);
}

TEST_F(Charset, EmptyMissingAndRefusedFiles) {
    write("");
    EXPECT_EQ(orbvue::read_charset("CHARSET.ASC").loaded, 1);
    EXPECT_EQ(kit_->transcript().size(), 0u);

    orbvue::CharSet none = orbvue::read_charset("NOWHERE/CHARSET.ASC");
    EXPECT_EQ(none.loaded, 0);
    EXPECT_EQ(kit_->text(), "beep\nbox \"CHARSET Error\" OKCancel exclamation default 1: Bad Character Set File "
                            "Specified: \rNOWHERE/CHARSET.ASC -> 1 (default)\n");

    // Out of order and above 530: the loading ends, the entries before stay.
    for (const char* text : {"  66   2\n   0   0\n   1   1\n  65   1\n   0   0\n",
                             "  66   2\n   0   0\n   1   1\n 531   1\n   0   0\n"}) {
        kit_->clear();
        write(text);
        const orbvue::CharSet set = orbvue::read_charset("CHARSET.ASC");
        EXPECT_EQ(set.loaded, 36);
        EXPECT_EQ(set.points_of(35), 1);
        EXPECT_TRUE(kit_->contains("box \"CHARSET Error\"")) << kit_->text();
    }
    // A code of 530 fills the last position.
    write(" 530   2\n   0   0\n   7   7\n");
    EXPECT_EQ(orbvue::read_charset("CHARSET.ASC").points_of(499), 1);

    // Cut inside an entry: the run stops with a box.
    for (const char* text : {"  65   3\n   0   0\n   1   1\n", "  65   2\n", "  65   2\n   0   0\n  x1   1\n"}) {
        kit_->clear();
        write(text);
        EXPECT_THROW(orbvue::read_charset("CHARSET.ASC"), platform::ProgramStop) << text;
        EXPECT_TRUE(kit_->contains("box \"CHARSET Error\"")) << text;
    }
}

TEST(CharacterStep, MovesSixSeventhsOfTheHeightAlongTheAngle) {
    float x = 1, y = 2;
    orbvue::CHRSTEP(x, y, 0, 7, 0);
    EXPECT_NEAR(x, 7.0f, 1e-5f);
    EXPECT_NEAR(y, 2.0f, 1e-5f);
    orbvue::CHRSTEP(x, y, 0, 7, 90);
    EXPECT_NEAR(x, 7.0f, 1e-5f);
    EXPECT_NEAR(y, 8.0f, 1e-5f);
}

}  // namespace
