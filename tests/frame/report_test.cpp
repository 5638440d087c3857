// Report heading and page line, label texts, time and date texts, number
// formats.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "platform/clock.hpp"
#include "platform/timetext.hpp"
#include "support/box_recorder.hpp"
#include "support/defs_builder.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

// 2012-07-08 15:07:00 UTC, the tests' fixed clock.
constexpr std::int64_t kEpoch = 1341760020;

// The text comes back as one string with its line ends, so a comparison with it checks CR LF as
// well as the words.
std::string golden(const std::string& name) {
    return fortio::read_all_text(std::string(STRATIVA_SOURCE_DIR) + "/tests/frame/golden/" + name);
}

// ------------------------------------------------------------------ time texts

TEST(TimeTexts, TimeDateAndStamp) {
    struct Case {
        std::int64_t epoch;
        const char* time;  // TIMEGET
        const char* date;  // DATEGET
        const char* stamp;  // QXTIME
    };
    // Midnight and noon tell the texts apart: at ten past midnight TIMEGET writes hour 0 (" 0:10
    // AM") while QXTIME writes 12 ("12:10 AM"), and at half past twelve both write 12 with PM.
    // DATEGET fills a one-digit day with a blank, QXTIME with a zero.
    const Case cases[] = {
        {kEpoch, " 3:07 PM", " 8-JUL-2012", " 08-Jul-12 03:07 PM"},
        {1341750600, "12:30 PM", " 8-JUL-2012", " 08-Jul-12 12:30 PM"},       // 12:30
        {1341706200, " 0:10 AM", " 8-JUL-2012", " 08-Jul-12 12:10 AM"},       // 0:10
        {1359677400, " 0:10 AM", " 1-FEB-2013", " 01-Feb-13 12:10 AM"},       // 1 Feb 2013, 0:10
        {1341748740, "11:59 AM", " 8-JUL-2012", " 08-Jul-12 11:59 AM"},
        {1341752700, " 1:05 PM", " 8-JUL-2012", " 08-Jul-12 01:05 PM"},
        {946684740, "11:59 PM", "31-DEC-1999", " 31-Dec-99 11:59 PM"},        // before 2000
    };
    for (const auto& c : cases) {
        // The clock lives for one pass of the loop, so the texts below are made from this case's
        // epoch.
        platform::ScopedClock clock(std::make_unique<platform::FakeClock>(c.epoch));
        EXPECT_EQ(platform::TIMEGET(), c.time) << c.epoch;
        EXPECT_EQ(platform::DATEGET(), c.date) << c.epoch;
        // The full stamp is 19 characters: a blank, nine for the date, a blank, five for the time,
        // a blank and two for AM or PM. Without an argument the same stamp comes back filled with
        // blanks to 64.
        EXPECT_EQ(platform::QXTIME(19), c.stamp) << c.epoch;
        EXPECT_EQ(platform::QXTIME(), fortio::pad(c.stamp, 64));
    }
    platform::ScopedClock clock(std::make_unique<platform::FakeClock>(kEpoch));
    // A shorter width cuts the stamp: ten characters are the leading blank and the nine of the
    // date, so the time drops out.
    EXPECT_EQ(platform::QXTIME(10), " 08-Jul-12");
}

TEST(TimeTexts, SourceDateEpochFixesTheClock) {
    // As the test environment sets it: 2012-07-08 15:07.
    ::setenv("SOURCE_DATE_EPOCH", "1341760020", 1);
    // The variable is set before the clock is made, so the test holds whether the clock reads it
    // at that moment or at each call.
    platform::ScopedClock clock(std::make_unique<platform::SystemClock>());
    EXPECT_EQ(platform::TIMEGET(), " 3:07 PM");
    EXPECT_EQ(platform::DATEGET(), " 8-JUL-2012");
}

TEST(NumberTexts, Blank64AndRfmt) {
    EXPECT_EQ(frame::BLANK64(), std::string(64, ' '));
    // The decimals follow the value and not just its size: 12.125 gets three, 42.0 gets one and
    // 5000.0 none. The change from F to E lies just above ten million: 1e7 still gives (F10.1),
    // 10000001, which a float holds exactly, gives (E11.2). Both zeros, with and without a sign,
    // give (F10.0).
    const std::pair<float, const char*> cases[] = {
        {0.25f, "(F10.3)"},
        {2.5f, "(F10.2)"},
        {12.125f, "(F10.3)"},
        {1234.5f, "(F10.1)"},
        {250000.0f, "(F10.1)"},
        {-0.5f, "(F10.3)"},
        {1e8f, "(E11.2)"},
        {2e8f, "(E11.1)"},
        {1e7f, "(F10.1)"},
        {0.0f, "(F10.0)"},
        {-0.0f, "(F10.0)"},
        {0.123456f, "(F10.6)"},
        {0.0000001f, "(F10.3)"},
        {3.0f, "(F10.2)"},
        {7.123456f, "(F10.5)"},
        {42.0f, "(F10.1)"},
        {99.99f, "(F10.4)"} /* 99.98999... */,
        {5000.0f, "(F10.0)"},
        {12345.678f, "(F10.2)"},
        {20000.5f, "(F10.1)"},
        {10000001.0f, "(E11.2)"},
        {-3e8f, "(E11.1)"},
    };
    // The format comes back as a fixed text of 12 characters, so the expected one is filled with
    // blanks before comparing.
    for (auto [v, f] : cases) EXPECT_EQ(frame::rfmt(v), fortio::pad(f, 12)) << v;
}

// ------------------------------------------------------------------ MODLABEL

class Labels : public ::testing::Test {
protected:
    // Slot 99 holds the hundredth label and lies far beyond the counts of three sample and four
    // grade labels. A text of S100 or G100 therefore shows that MODLABEL read the slot without
    // being stopped by the count.
    void SetUp() override {
        store::Project p;
        support::set_labels(p.LABSNAM, p.n_sample_labels, {"AU", "CU", "AG"});
        support::set_labels(p.LABCNAM, p.n_composite_labels, {"AUC", "CUC"});
        support::set_labels(p.LABGNAM, p.n_grade_labels, {"AUK", "CUK", "AGK", "ZNK"});
        p.LABSNAM[99] = "S100  ";
        p.LABGNAM[99] = "G100  ";
        store::project() = p;
    }
    // The project is shared by the whole process, so it is put back to an empty one; otherwise
    // these labels would still be there for later tests.
    void TearDown() override { store::project() = store::Project(); }
    // MODLABEL changes both the label number and the text in place. The number goes back to the
    // caller through the reference, the text as the result; the start text is there so that a call
    // that leaves it alone can be told from one that writes.
    std::string label(int type, int& label, int sub, std::string_view name = "MYNAME",
                      std::string start = "previous text") {
        frame::MODLABEL(type, label, sub, name, start);
        return start;
    }
    support::ScratchDir dir;
    support::BoxRecorder boxes;
};

TEST_F(Labels, TextsByTypeAndSubType) {
    // label_after is the number MODLABEL leaves behind, which differs from the one passed in where
    // it was out of range.
    struct Case {
        int type, label, sub;
        bool seam;
        const char* text;
        int label_after;
    };
    // Limits depend on the type. Sample label 150 becomes 100 and, with three labels, gives
    // question marks; type 6 stops at 99. Type 15 does not look at the count: label 100 gives G100
    // although there are four grade labels, and -5 becomes 0 and leaves the text alone. In a seam
    // project type 5 says Quality where sub-types 1, 3 and 6 otherwise say Grade.
    const Case cases[] = {
        {1, 0, 1, false, "MYNAME", 0},
        {1, 2, 1, false, "CU", 2},
        {1, 4, 1, false, "??????", 4},
        {1, 150, 1, false, "??????", 100},  // limited to 100; fewer sample labels
        {2, 0, 1, false, "Original Topo Surface", 0},
        {2, 7, 1, false, "Surface Model Number  7", 7},
        {2, 0, 2, false, "Thickness Model Number  1", 1},  // label 0 taken as 1
        {2, 42, 2, false, "Thickness Model Number 42", 42},
        {2, 3, 5, false, "previous text", 3},
        {2, 3, 9, false, "previous text", 3},  // sub-type limited to 6
        {3, 0, 1, false, "ROCK", 0},
        {3, 12, 1, true, "FLTZON", 12},
        {4, 0, 1, false, "MYNAME", 0},
        {4, 2, 1, false, "CUC", 2},
        {4, 3, 1, false, "??????", 3},
        {5, 0, 1, false, "ROCK", 0},
        {5, 0, 1, true, "MYNAME", 0},
        {5, 1, 1, false, "Kriged Grade AUK", 1},
        {5, 2, 2, false, "Kriged Error CUK", 2},
        {5, 3, 3, false, "Inv. Dist. Grade AGK", 3},
        {5, 4, 4, false, "Inv. Dist. Error ZNK", 4},
        {5, 1, 5, false, "Polygon Grade AUK", 1},
        {5, 1, 6, false, "Triang. Grade AUK", 1},
        {5, 1, 0, false, "Kriged Grade AUK", 1},  // sub-type limited to 1
        {5, 1, 1, true, "Kriged Quality AUK", 1},
        {5, 2, 3, true, "Inv. Dist. Quality CUK", 2},
        {5, 2, 6, true, "Triang. Quality CUK", 2},
        {6, 0, 1, false, "Org. Topo", 0},
        {6, 5, 1, false, "Cone  5 Topo", 5},
        {6, 99, 1, false, "Cone 99 Topo", 99},
        {6, 100, 1, false, "Cone 99 Topo", 99},
        {15, 3, 1, false, "AGK", 3},
        {15, 100, 1, false, "G100", 100},
        {15, -5, 1, false, "previous text", 0},
    };
    for (const auto& c : cases) {
        // Set for each case, because the mode stays in the shared project from the case before.
        store::project().seam_mode = c.seam ? 1 : 0;
        // A copy is passed, since the table is const and MODLABEL writes to its label argument.
        int l = c.label;
        // Even a text that is kept comes back 30 characters long, so the expected one is padded in
        // all cases.
        EXPECT_EQ(label(c.type, l, c.sub), fortio::pad(c.text, 30)) << c.type << "/" << c.label << "/" << c.sub;
        EXPECT_EQ(l, c.label_after) << c.type << "/" << c.label << "/" << c.sub;
    }
    // Numbers and sub-types out of range are corrected or answered with question marks, without an
    // error box.
    EXPECT_TRUE(boxes.errors().empty());

    store::project().seam_mode = 1;
    int l = 0;
    EXPECT_EQ(label(5, l, 1, "   "), fortio::pad("FLTZON", 30));  // blank name in a seam project
    // With 100 labels in use, number 150 is again cut to 100 but now passes the count, so slot 99
    // is read. Compare the same call in the table, which gave question marks.
    store::project().n_sample_labels = 100;
    l = 150;
    EXPECT_EQ(label(1, l, 1), fortio::pad("S100", 30));
}

TEST_F(Labels, UnknownTypeKeepsTheText) {
    // These numbers lie just outside the types the table above covers, 1 to 6 and 15.
    for (int type : {0, 7, 14, 16}) {
        // Errors add up in the recorder, so it is emptied to let the comparison below see one
        // call's box.
        boxes.clear();
        int l = 1;
        EXPECT_EQ(label(type, l, 1), fortio::pad("previous text", 30));
        EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ILLEGAL ITYPE SENT TO MODLABEL"});
    }
}

TEST_F(Labels, SeamSurfacesNameTheSeamCode) {
    support::write_defs(store::defs::kSeamFile,
                        std::vector{support::seam_hierarchy({{11, 1, "TOP"}, {1207, 0, "PARTING"}})});
    // channel 15 is busy: the seams are read on the next free one and 15 stays open
    fortio::channels().open_text(15, "BUSY.TXT", fortio::Status::Replace);
    // The label is the seam's place in the list, not its code: 2 picks the second seam, whose code
    // is 1207. The code is written four wide, so 11 appears below with two blanks before it.
    int l = 2;
    EXPECT_EQ(label(2, l, 3), fortio::pad("Top of Seam Code 1207", 30));
    // Label 0 is taken as the first seam, and the 1 is written back to the caller.
    l = 0;
    EXPECT_EQ(label(2, l, 4), fortio::pad("Adjusted Top of Seam Code   11", 30));
    EXPECT_EQ(l, 1);
    EXPECT_TRUE(fortio::channels().is_open(15));
    // The channel used for reading the seams has to be closed again, or each call would use up
    // another one.
    EXPECT_FALSE(fortio::channels().is_open(16));
    l = 3;  // past the seams
    // Two seams are defined, so the third has no code and 0 is printed in its place.
    EXPECT_EQ(label(2, l, 3), fortio::pad("Top of Seam Code    0", 30));
}

// ------------------------------------------------------------------ PRTHEAD

TEST(PageLine, WrittenUnlessTheFlagFileExists) {
    support::ScratchDir dir;
    fortio::channels().open_text(2, "PAGE.PRN", fortio::Status::Replace);
    int page = 1;
    // The line carries the number passed in, and the count goes up afterwards: the first call
    // prints 1 and leaves 2.
    frame::PRTHEAD(2, page);
    EXPECT_EQ(page, 2);
    frame::PRTHEAD(2, page);
    EXPECT_EQ(page, 3);
    // The flag file is made between calls, so PRTHEAD has to look for it at the time of the call.
    // Once it is there, nothing is written and the page count stands still.
    std::ofstream("qx_noprintheadflagfile.flg") << "";
    frame::PRTHEAD(2, page);
    EXPECT_EQ(page, 3);
    fortio::channels().close(2);
    // The form feed starts a new page. The page number follows "Page" in eight columns, and an
    // empty line comes after it.
    const std::string line = "\f Strativa Mine Planning Software  -  Version 7.00" + std::string(67, ' ') + "Page";
    EXPECT_EQ(fortio::read_all_text("PAGE.PRN"), line + "       1\r\n\r\n" + line + "       2\r\n\r\n");
}

// ------------------------------------------------------------------ RPTHEAD

class Heading : public ::testing::Test {
protected:
    void TearDown() override { store::project() = store::Project(); }
    // The heading of `p` (written to the project folder first) as lines.
    std::vector<std::string> heading(const store::Project& p, const std::string& run_title = "Heading test") {
        support::ProjectFolder folder(p);
        fortio::channels().open_text(3, "HEAD.PRN", fortio::Status::Replace);
        // RPTHEAD is given the shared project and not p, so the heading shows what the project
        // folder has put there. That is why TearDown resets it.
        frame::RPTHEAD(store::project(), fortio::pad(run_title, 64), 3);
        fortio::channels().close(3);
        // The raw text is kept beside the lines so that a test can also check the line ends.
        text_ = fortio::read_all_text("HEAD.PRN");
        return support::read_lines("HEAD.PRN");
    }
    std::string text_;
    // A fixed clock keeps a date or time in the heading the same from run to run.
    platform::ScopedClock clock{std::make_unique<platform::FakeClock>(kEpoch)};
};

// The lines of the label lists: after the column titles and an empty line.
std::vector<std::string> label_lines(const std::vector<std::string>& h) {
    std::vector<std::string> out;
    for (std::size_t i = 16; i < h.size() && !h[i].empty(); ++i) out.push_back(h[i]);
    return out;
}

TEST_F(Heading, LabelColumnsFollowTheirOwnCounts) {
    // Three sample labels, twelve composite labels and no grade labels: the longest list sets the
    // number of lines, and the shorter ones leave blanks.
    store::Project p = support::grid_project(10, 8, 5);
    support::set_labels(p.LABSNAM, p.n_sample_labels, {"AU", "CU", "AG"});
    std::vector<std::string> comp;
    for (int i = 1; i <= 12; ++i) comp.push_back("C" + std::to_string(i));
    p.n_composite_labels = 12;
    for (int i = 0; i < 12; ++i)
        p.LABCNAM[static_cast<std::size_t>(i)] = fortio::pad(comp[static_cast<std::size_t>(i)], 6);
    p.n_grade_labels = 0;
    // A description without a grade label behind it must not appear; the first line below expects
    // 64 blanks between the brackets.
    p.grade_texts[0] = fortio::pad("not printed: no grade labels", 64);
    auto lines = label_lines(heading(p));
    ASSERT_EQ(lines.size(), 12u);
    // A missing entry is 16 blanks, as wide as a filled one: two for the number, eight between and
    // six for the name. This keeps the later columns in place.
    const std::string b7(7, ' '), none(16, ' '), empty_desc = " [" + std::string(64, ' ') + "]";
    auto col = [](const char* num, const char* name) {
        return std::string(num) + std::string(8, ' ') + fortio::pad(name, 6);
    };
    EXPECT_EQ(lines[0], " " + col(" 1", "AU") + b7 + col(" 1", "C1") + b7 + none + empty_desc);
    EXPECT_EQ(lines[2], " " + col(" 3", "AG") + b7 + col(" 3", "C3") + b7 + none + empty_desc);
    EXPECT_EQ(lines[3], " " + none + b7 + col(" 4", "C4") + b7 + none + empty_desc);
    EXPECT_EQ(lines[11], " " + none + b7 + col("12", "C12") + b7 + none + empty_desc);
    // One blank, three columns of 16, two gaps of 7 and 67 for the bracketed description make 130.
    for (const auto& l : lines) EXPECT_EQ(l.size(), 130u);
}

TEST_F(Heading, NoLabelsNoLabelLines) {
    store::Project p = support::grid_project(2, 2, 2);
    p.n_sample_labels = p.n_composite_labels = p.n_grade_labels = 0;
    auto h = heading(p);
    ASSERT_GT(h.size(), 17u);
    EXPECT_EQ(h[13], std::string(29, ' ') + "LABELS");
    EXPECT_EQ(h[15], "");
    EXPECT_EQ(h[16], "");  // straight to the two empty lines before the origin
    EXPECT_EQ(h[17], "");
    EXPECT_EQ(h[18].substr(0, 22), " ORIGIN IS LOCATED AT ");
}

// A seam project with every part of the heading filled in.
store::Project seam_fixture() {
    // The fractions used here, such as 12.5, 451230.75 and -120.25, are exact in binary, so
    // storing them adds no rounding to what the golden holds.
    store::Project p = support::grid_project(120, 85, 42, 12.5f, 25, 7.5f);
    p.title = fortio::pad("North Ridge coal, 2012 model", 64);
    p.origin_east = 451230.75;
    p.origin_north = 6123456.5;
    p.origin_elev = -120.25;
    p.rotation = 32.5f;
    p.unit = "METERS";
    p.seam_mode = 1;
    support::set_labels(p.LABSNAM, p.n_sample_labels, {"ASH", "SULPH", "CV"});
    support::set_labels(p.LABCNAM, p.n_composite_labels, {"ASHC", "SULC"});
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"ASHK", "SULK", "CVK", "THK"});
    p.grade_texts[0] = fortio::pad("Ash per cent, kriged", 64);
    p.grade_texts[1] = fortio::pad("Sulphur per cent", 64);
    p.grade_texts[3] = fortio::pad("Seam thickness in metres", 64);
    // Four grade labels are in use, so this fifth text lies past the count. The third label, CVK,
    // is given no text.
    p.grade_texts[4] = fortio::pad("beyond the grade label count", 64);
    p.sample_holes = 1234;
    p.composite_holes = 987;
    p.sample_assays = 45678;
    p.composite_assays = 12345;
    return p;
}

TEST_F(Heading, SeamProjectMatchesTheGolden) {
    auto h = heading(seam_fixture(), "Seam model run &SEAMCOPY&");
    // The whole raw text is compared, so a change in spacing or line ends fails here too.
    EXPECT_EQ(text_, golden("RPTHEAD_seam_project.PRN"));
    // every line ends with CR LF; the seam line carries 64 blanks
    EXPECT_NE(text_.find("\r\n SEAM MODELING MODE: " + std::string(64, ' ') + "\r\n"), std::string::npos);
}

}  // namespace
