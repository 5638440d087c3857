// Block tonnages, volumes per ton, the density-model tonnage and the
// sub-category test.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "reserves/services.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

using reserves::DENSFAC;

// Mode 1 gives the tonnage of a block: volume times density in metric units, volume divided by the
// tonnage factor in imperial ones (8000 / 12.5 = 640), and 0 for a density of 0 or less. Mode 2
// gives volume per ton and ignores the volume passed in: 1 / 2 in metric units, 13.5 / 27 in cubic
// yards.
TEST(Densfac, BlockTonnagesAndVolumesPerTon) {
    struct Case {
        const char* what;
        int mode;
        float volume;
        bool imperial, thousands;
        float dens, want;
    };
    const Case cases[] = {
        {"metric density", 1, 1000.0f, false, false, 2.7f, 2700.0f},
        {"metric in thousands", 1, 1000.0f, false, true, 2.7f, 2.7f},
        {"imperial tonnage factor", 1, 8000.0f, true, false, 12.5f, 640.0f},
        {"negative density", 1, 1000.0f, false, false, -1.0f, 0.0f},
        {"zero density", 1, 1000.0f, true, false, 0.0f, 0.0f},
        {"metric volume per tonne", 2, 0.0f, false, false, 2.0f, 0.5f},
        {"only 0 is special in mode 2", 2, 0.0f, false, false, -2.0f, -0.5f},
        {"imperial cubic yards per ton", 2, 0.0f, true, false, 13.5f, 0.5f},
        {"mode 2 zero", 2, 0.0f, true, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two values are passed with a count of 1, so a loop that runs too far would overwrite the
        // second output.
        const std::array<float, 2> dens{c.dens, 1.0f};
        std::array<float, 2> out{-5.0f, -5.0f};
        int error = 7;
        DENSFAC(out, c.mode, c.volume, c.imperial, dens, c.thousands, 1, error);
        EXPECT_EQ(out[0], c.want);
        EXPECT_EQ(out[1], -5.0f);  // past the count
        EXPECT_EQ(error, 7);       // left as the caller set it
    }
}

TEST(Densfac, AnyOtherModeIsAnError) {
    support::ScratchDir dir;
    // The message goes to channel 1001, which has to be open before the call and closed before the
    // file is read back.
    fortio::channels().open_text(1001, dir.file("run.log"), fortio::Status::Replace);
    const std::array<float, 1> dens{2.5f};
    std::array<float, 1> out{9.0f};
    int error = 0;
    DENSFAC(out, 3, 100.0f, false, dens, false, 1, error);
    fortio::channels().close(1001);
    EXPECT_EQ(error, -1);
    // A refused mode leaves the output as it was, and the log line repeats the mode that was
    // passed.
    EXPECT_EQ(out[0], 9.0f);
    EXPECT_EQ(support::read_lines(dir.file("run.log")),
              (std::vector<std::string>{"", " ERROR IN DENSITY/VOLUME FACTOR GENERATING ROUTINE:",
                                        "    ITP =          3", ""}));
}

// The density read from the model replaces the tonnage passed in: 2.5 x 1000 = 2500, or 2.5 in
// thousands, and 4000 / 12.5 = 320 in imperial units. A density of 0 gives 0, while -999.99 leaves
// the 2700 standing.
TEST(Tonfac, DensityModelValues) {
    EXPECT_EQ(reserves::TONFAC(2700.0f, -999.99f, false, false, 99999.0f), 2700.0f);
    EXPECT_EQ(reserves::TONFAC(2700.0f, 0.0f, false, false, 1000.0f), 0.0f);
    EXPECT_EQ(reserves::TONFAC(2700.0f, 2.5f, false, false, 1000.0f), 2500.0f);
    EXPECT_EQ(reserves::TONFAC(2700.0f, 2.5f, true, false, 1000.0f), 2.5f);
    EXPECT_EQ(reserves::TONFAC(0.0f, 12.5f, false, true, 4000.0f), 320.0f);
}

// A code counts only if it is listed and its flag is set. The comparison is not cut to whole
// numbers, so 7.5 does not pass as 7.
TEST(Subchk, KeptCodes) {
    reserves::ReservePass pass;
    const std::int32_t subrock[] = {3, 5, 7};
    const std::int32_t usesub[] = {1, 0, 1};
    pass.set_subcategories(1, 1, 0, 1, subrock, usesub, {});
    EXPECT_TRUE(reserves::SUBCHK(7.0f, pass));
    EXPECT_TRUE(reserves::SUBCHK(3.0f, pass));
    EXPECT_FALSE(reserves::SUBCHK(7.5f, pass));
    EXPECT_FALSE(reserves::SUBCHK(5.0f, pass));  // listed but not kept

    // Switching the sub-category test off refuses even a code that is still listed and kept.
    pass.SUBCATEGORY = 0;
    EXPECT_FALSE(reserves::SUBCHK(7.0f, pass));

    const std::int32_t none[] = {0, 0, 0};
    pass.set_subcategories(1, 1, 0, 1, subrock, none, {});
    // With no flag set, nothing matches, not even the value 0, which equals the flags themselves.
    for (float v : {0.0f, 3.0f, 7.0f}) EXPECT_FALSE(reserves::SUBCHK(v, pass)) << v;
}
