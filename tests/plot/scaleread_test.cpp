// The scale-file reader: the extents as one list-directed read, the
// allowance after them, and the files that end early or do not read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "plot/scaleread.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_file_builder.hpp"

namespace {

using plot::PlotRead;

// Writes one scale file per case and reads it in the order the two readers need: the extents
// first, then the allowance from the same open file, which starts on the line after the last one
// the extents used. With the lines "1, 2, 3", "4" and "0.5" the extents take two lines and the
// allowance is 0.5.
TEST(ScaleRead, ExtentsAndAllowance) {
    support::ScratchDir dir;
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        PlotRead extents, allowance;
        plot::ScaleExtents e;
        float a;
    } cases[] = {
        {"as SCLOUT writes it", {" -10.5 200 0 1.5E2", " 2.25"}, PlotRead::ok, PlotRead::ok, {-10.5f, 200, 0, 150}, 2.25f},
        {"the fourth value on the next line", {"1, 2, 3", "4", "0.5"}, PlotRead::ok, PlotRead::ok, {1, 2, 3, 4}, 0.5f},
        {"a merged plot's file: no allowance", {" 1 2 3 4"}, PlotRead::ok, PlotRead::end_of_file, {1, 2, 3, 4}, 0},
        {"three values", {" 1 2 3"}, PlotRead::end_of_file, PlotRead::end_of_file, {}, 0},
        {"a word", {" 1 2 WIDE 4"}, PlotRead::unreadable, PlotRead::end_of_file, {}, 0},
    };
    for (const Case& c : cases) {
        support::write_lines("P.SCL", c.lines, true);
        fortio::TextFile& in = fortio::channels().open_text(51, "P.SCL", fortio::Status::Old);
        plot::ScaleExtents e;
        float a = 0;
        EXPECT_EQ(plot::read_scale_extents(in, e), c.extents) << c.what;
        // After failed extents the allowance is not read, so the allowance result in those rows is
        // never compared.
        if (c.extents == PlotRead::ok) {
            EXPECT_EQ(e.xmin, c.e.xmin) << c.what;
            EXPECT_EQ(e.xmax, c.e.xmax) << c.what;
            EXPECT_EQ(e.ymin, c.e.ymin) << c.what;
            EXPECT_EQ(e.ymax, c.e.ymax) << c.what;
            EXPECT_EQ(plot::read_scale_allowance(in, a), c.allowance) << c.what;
            // At the end of the file the allowance must keep the 0 set above.
            EXPECT_EQ(a, c.a) << c.what;
        }
        // Frees the channel and the file, as the next case writes and opens both again.
        fortio::channels().close(51);
    }
}

}  // namespace
