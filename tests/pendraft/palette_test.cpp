// The plotter palette and pen table: pen counts and colour lines, pens out
// of range, widths and the pen selection, and the built-in palette for a
// missing or broken file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "support/palette_builder.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_file_builder.hpp"
#include "pendraft_test_util.hpp"

namespace {

using Lines = std::vector<std::string>;

// Writes plots through one HpWriter and reads back the palette and pen lines of the output. HPINIT
// writes a start block with the palette and HPPEN adds the pen selections; close() must come
// before the file is read. The writer's pen table outlives a plot, and several tests build on what
// the previous file left in it. Warnings go to a scripted backend, where they are counted. This
// list is the palette expected when the file cannot be used; its SP1 line is not written after a
// palette read from a file.
const Lines kBuiltIn{"NP17;",           "PC1,0,0,0;",      "PC2,0,0,255;",     "PC3,0,255,255;",
                     "PC4,255,0,0;",    "PC5,255,255,0;",  "PC6,0,255,0;",     "PC7,255,0,255;",
                     "PC8,168,115,0;",  "PC9,180,180,180;", "PC10,90,90,90;",  "PC11,0,154,255;",
                     "PC12,0,180,0;",   "PC13,0,230,230;", "PC14,168,0,255;",  "PC15,255,128,128;",
                     "PC16,255,255,255;", "SP1;"};

// Installs a scripted backend for the test and an unattended one after it, and keeps one writer
// for all the plots of a test.
class PlotterPalette : public ::testing::Test {
protected:
    void SetUp() override {
        auto b = std::make_unique<platform::ScriptedBackend>();
        // Taken before the move, which leaves `b` empty. The kit owns the backend from then on,
        // and the pointer holds until TearDown replaces it.
        kit_ = b.get();
        platform::kit().set_backend(std::move(b));
    }
    void TearDown() override { platform::kit().set_backend(platform::make_unattended_backend()); }

    // The palette lines of one start block written with `palette`.
    Lines palette_lines(const std::string& palette) {
        // Called again on the same writer, it starts a new plot but keeps the pen table, which
        // PensOutOfRangeCountButKeepTheTable depends on.
        hp_.HPINIT(4, "PAL.OUT", pendraft::kNormal, 20321, 10170, palette);
        hp_.close();
        const Lines all = pendraft_test::lines_of("PAL.OUT");
        return Lines(all.begin() + 5, all.end());  // after the page-size line
    }
    // The lines that selecting the pens writes after a start block.
    Lines select(const std::vector<int>& pens) {
        hp_.HPINIT(4, "SEL.OUT", pendraft::kNormal, 20321, 10170, "SEL.PAL");
        for (int p : pens) hp_.HPPEN(p);
        hp_.close();
        const Lines all = pendraft_test::lines_of("SEL.OUT");
        // Ends just past the last palette line, so the result starts with the first pen selection.
        std::size_t from = 0;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].starts_with("NP") || all[i].starts_with("PC")) from = i + 1;
        return Lines(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    }
    int warnings() const {
        return kit_->count("WARNING: Color Pallette file specified does not exist");
    }

    support::ScratchDir dir_;
    platform::ScriptedBackend* kit_ = nullptr;
    // One writer for the whole test, since the pen table passes from one plot to the next.
    pendraft::HpWriter hp_;
};

TEST_F(PlotterPalette, PenCountAndColourLines) {
    std::vector<support::PlotterPen> seven;
    // Pen 1 has a three-digit red and pen 7 gets 70, which shows the numbers set right in columns
    // of four.
    for (int p = 1; p <= 7; ++p) seven.push_back({p, p == 1 ? 255 : 10 * p, 0, 0});
    support::write_lines("SEVEN.PAL", support::plotter_palette_lines(seven), true);
    const Lines l = palette_lines("SEVEN.PAL");
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[0], "NP7;");
    EXPECT_EQ(l[1], "PC1 255   0   0;");
    EXPECT_EQ(l[7], "PC7  70   0   0;");
    EXPECT_EQ(warnings(), 0);
}

TEST_F(PlotterPalette, PensOutOfRangeCountButKeepTheTable) {
    // Pen 300 counts as a line: three pens, pen 3 with the colour the table
    // held (none yet, then the previous file's).
    support::write_lines("A.PAL", support::plotter_palette_lines({{1, 1, 2, 3}, {2, 4, 5, 6}, {300, 7, 8, 9}}), true);
    EXPECT_EQ(palette_lines("A.PAL"), (Lines{"NP3;", "PC1   1   2   3;", "PC2   4   5   6;", "PC3   0   0   0;"}));
    support::write_lines("B.PAL", support::plotter_palette_lines({{3, 30, 31, 32}}), true);
    // Run only for its effect on the table: it puts 30, 31, 32 in pen 3, which the second reading
    // of A.PAL then shows.
    palette_lines("B.PAL");
    EXPECT_EQ(palette_lines("A.PAL"), (Lines{"NP3;", "PC1   1   2   3;", "PC2   4   5   6;", "PC3  30  31  32;"}));
}

TEST_F(PlotterPalette, ColourListWithoutEndLineIsAllPens) {
    Lines lines = {"Title"};
    // Element 0 is the title, so 1 is the pen's colour line. Pen 256 gets red 255.
    for (int p = 1; p <= 256; ++p) lines.push_back(support::plotter_palette_lines({{p, p - 1, 0, 0}})[1]);
    // With 256 colours read the list is full, and this line must be taken as a width although no
    // -1 stands before it.
    lines.push_back("     5    0.2500");
    lines.push_back("    -1");
    support::write_lines("FULL.PAL", lines, true);
    const Lines l = palette_lines("FULL.PAL");
    ASSERT_EQ(l.size(), 257u);
    EXPECT_EQ(l[0], "NP256;");
    EXPECT_EQ(l[256], "PC256 255   0   0;");
    EXPECT_FLOAT_EQ(hp_.pens().width[5], 0.25f);
    EXPECT_EQ(warnings(), 0);
}

TEST_F(PlotterPalette, PenSelectionAndWidths) {
    // Pen 256 takes a colour but no width; a width field without a point is
    // whole millimetres; 10 mm and more are written in full.
    support::write_lines("SEL.PAL",
                         support::plotter_palette_lines({{3, 0, 0, 255}, {256, 1, 1, 1}},
                                                        {{12, 0.5f}, {256, 2.0f}, {7, 12.5f}}),
                         true);
    // The second 12 writes nothing, as that pen is already selected. Pen 3 has no width, so a bare
    // PW ends the 0.5 of pen 12; pen 4 has none either and needs no PW.
    EXPECT_EQ(select({12, 12, 3, 4}), (Lines{"SP12", "PW0.5000", "SP3", "PW", "SP4"}));
    // -1 writes no line but makes the writer forget its pen, so the second 7 is written again with
    // its width. Pen 256 gets no PW although the file gives it 2.0.
    EXPECT_EQ(select({256, 7, -1, 7, 150}), (Lines{"SP256", "SP7", "PW12.5000", "SP7", "PW12.5000", "SP150", "PW"}));
    EXPECT_FLOAT_EQ(hp_.pens().width[256], 0.0f);
    EXPECT_EQ(hp_.pens().colour[256].red, 1);

    support::write_lines("SEL.PAL", {"T", "    -1", "     9         2", "    -1"}, true);
    // Clears the remembered pen, as the -1 in the list above does.
    hp_.HPPEN(-1);
    EXPECT_EQ(select({9, 9}), (Lines{"SP9", "PW2.0000"}));
}

TEST_F(PlotterPalette, MissingOrBrokenFileGivesTheBuiltInPalette) {
    // The same pen 1 as in the broken files, but complete.
    const Lines good = support::plotter_palette_lines({{1, 9, 9, 9}}, {{1, 0.7f}});
    struct Case {
        const char* what;
        Lines lines;  // empty: no file
    };
    const std::vector<Case> cases{
        {"missing", {}},
        {"empty", {""}},
        {"no colour end line", {"Title", "     1    9    9    9"}},
        {"no width end line", {"Title", "     1    9    9    9", "    -1", "     1    0.7000"}},
        {"colour not a number", {"Title", "     1  red    9    9", "    -1", "    -1"}},
        {"width not a number", {"Title", "     1    9    9    9", "    -1", "     1      thin", "    -1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counts below are for one case each, so the record must start empty.
        kit_->clear();
        // Leaves no file for the missing case, and nothing from the case before for the others.
        std::filesystem::remove("X.PAL");
        if (!c.lines.empty()) support::write_lines("X.PAL", c.lines, true);
        EXPECT_EQ(palette_lines("X.PAL"), kBuiltIn);
        EXPECT_EQ(warnings(), 1);
        EXPECT_TRUE(kit_->contains("modal 10520")) << kit_->text();
        // The pen table is left as it was.
        EXPECT_EQ(hp_.pens().colour[1].red, 0);
        EXPECT_FLOAT_EQ(hp_.pens().width[1], 0.0f);
    }
    support::write_lines("X.PAL", good, true);
    palette_lines("X.PAL");
    // Shows that a complete file does set the pen, without which the zeros above would prove
    // little.
    EXPECT_EQ(hp_.pens().colour[1].red, 9);
}

TEST_F(PlotterPalette, WarningOncePerPlot) {
    support::PlotFileBuilder b;
    // The two 7s and the closing 9 make three plots, each with its own start block.
    b.move(1, 1, 1).code(7).move(1, 2, 2).code(7).code(9);
    pendraft_test::Page page;
    page.palette = "NONE.PAL";
    pendraft_test::translate(b, "OUT.OUT", page);
    EXPECT_EQ(warnings(), 3);
    int sp1 = 0;
    // Matches the whole line with its semicolon, as the built-in palette ends; a pen selection is
    // written without one and is not counted.
    for (const auto& l : pendraft_test::lines_of("OUT.OUT")) sp1 += l == "SP1;";
    EXPECT_EQ(sp1, 3);
}

}  // namespace
