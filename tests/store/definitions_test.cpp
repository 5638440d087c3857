// Seam hierarchy, drill-hole classes, section coordinates and the free
// channel finder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/record_layout.hpp"
#include "fortio/text.hpp"
#include "frame/freeunit.hpp"
#include "platform/stop.hpp"
#include "store/definitions.hpp"
#include "store/dh_layout.hpp"
#include "store/project.hpp"
#include "support/box_recorder.hpp"
#include "support/defs_builder.hpp"
#include "support/dh_builder.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;
using namespace store::defs;

namespace {

// store::project() is shared by the whole process, and tests here change it, for example by
// setting seam_mode to 1 or by applying sample data. It is reset on both sides of each test,
// because a seam_mode left at 1 would make the missing-hierarchy test see an error box where it
// expects none.
class Definitions : public ::testing::Test {
protected:
    void SetUp() override { store::project() = store::Project(); }
    void TearDown() override { store::project() = store::Project(); }
    support::ScratchDir dir;
    support::BoxRecorder boxes;
};

// Names are compared with their trailing blanks, so the expected filler has to be padded to the
// full 70 characters.
const std::string kNoSeam = fortio::pad("N/A (No Seam Defined)", 70);

// ------------------------------------------------------------------ SEAMREAD

TEST_F(Definitions, SeamListEndsAtTheFirstCodeNotAboveZero) {
    // The third entry has code 0 and ends the list there, so LOWER is never reached although its
    // code is 14: the count is 2.
    support::write_defs(kSeamFile, std::vector{support::seam_hierarchy(
                                       {{11, 1, "MAIN"}, {12, 0, "PARTING"}, {0, 1, "GONE"}, {14, 1, "LOWER"}})});
    store::SeamList s;
    // Both arrays start with marker values, so the checks below can tell slots that SEAMREAD wrote
    // from slots it left alone.
    s.names.fill("caller's");
    s.codes.fill(-5);
    store::SEAMREAD(21, s);
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.codes[0], 11);
    EXPECT_EQ(s.codes[1], 12);
    EXPECT_EQ(s.codes[2], -5);
    EXPECT_EQ(s.names[0], fortio::pad("Code#   11 MAIN             [Ore Seam]", 70));
    EXPECT_EQ(s.names[1], fortio::pad("Code#   12 PARTING          [Waste Seam]", 70));
    // Only the name just after the last seam is blanked. Its code stays -5, and names further on
    // keep what the caller had, so callers must go by count.
    EXPECT_EQ(s.names[2], std::string(70, ' '));
    EXPECT_EQ(s.names[3], "caller's");
    EXPECT_FALSE(fortio::channels().is_open(21));
    EXPECT_TRUE(boxes.errors().empty());
}

TEST_F(Definitions, SeamDisplayNames) {
    // The label takes 38 characters: "Code# ", the code right-aligned in 4, a blank, the name in
    // 16, a blank and the 10 of "[Ore Seam]". The rest is blank up to 70.
    EXPECT_EQ(store::seam_display_name(7, 1, "MAIN"),
              "Code#    7 MAIN             [Ore Seam]" + std::string(70 - 38, ' '));
    // A four-digit code fills its field, and the 19-letter name is cut to 16 so that the bracketed
    // kind keeps its column.
    EXPECT_EQ(store::seam_display_name(1234, 0, "ABCDEFGHIJKLMNOPQRS"),
              fortio::pad("Code# 1234 ABCDEFGHIJKLMNOP [Waste Seam]", 70));
    // Kinds other than 1 (ore) and 0 (waste) give an empty string, not 70 blanks.
    EXPECT_EQ(store::seam_display_name(3, 2, "ODD"), "");
}

TEST_F(Definitions, SeamOfAnotherKindKeepsTheCallersName) {
    // The odd kind 9 does not end the list: the seam is counted and its code stored, and only its
    // name slot is left as the caller had it.
    support::write_defs(kSeamFile, std::vector{support::seam_hierarchy({{5, 1, "A"}, {6, 9, "ODD"}, {7, 0, "B"}})});
    store::SeamList s;
    s.names.fill("kept");
    store::SEAMREAD(21, s);
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.names[1], "kept");
    EXPECT_EQ(s.codes[1], 6);
    EXPECT_EQ(s.names[3], std::string(70, ' '));
}

TEST_F(Definitions, SeamCurrentDefinitionFollowsThePointer) {
    auto first = support::seam_hierarchy({{1, 1, "OLD"}});
    // Record pointers count from 1, so 2 selects the second record and its seams 21 and 22.
    first.current = 2;
    auto second = support::seam_hierarchy({{21, 1, "NEW"}, {22, 1, "NEWER"}});
    second.current = 77;  // only the first record's pointer counts
    support::write_defs(kSeamFile, std::vector{first, second});
    store::SeamList s;
    store::SEAMREAD(21, s);
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.codes[0], 21);
}

TEST_F(Definitions, HundredSeamsFillTheList) {
    store::defs::SeamDefRec r = support::seam_hierarchy({});
    // Codes 1 to 100 leave no zero code to end the list, so the size of the arrays has to stop the
    // reading. There is also no slot left after the last seam to blank.
    for (int i = 0; i < kMaxSeams; ++i) r.code[static_cast<std::size_t>(i)] = i + 1;
    support::write_defs(kSeamFile, std::vector{r});
    store::SeamList s;
    store::SEAMREAD(21, s);
    EXPECT_EQ(s.count, 100);
    EXPECT_EQ(s.codes[99], 100);
    EXPECT_EQ(s.names[99].substr(0, 10), "Code#  100");
}

TEST_F(Definitions, NoSeamHierarchy) {
    store::SeamList s;
    store::SEAMREAD(21, s);  // not a seam project: no message
    // Without a hierarchy the count is 100, not 0: every slot is offered with the filler name and
    // code 0. A caller cannot use the count to tell this from a full list.
    EXPECT_EQ(s.count, 100);
    EXPECT_EQ(s.names[0], kNoSeam);
    EXPECT_EQ(s.names[99], kNoSeam);
    EXPECT_EQ(s.codes[50], 0);
    EXPECT_TRUE(boxes.errors().empty());

    // The file is still missing, but in seam mode that is an error the user gets to see.
    store::project().seam_mode = 1;
    store::SEAMREAD(21, s);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: You must Define Seam Hierarchy"});
}

TEST_F(Definitions, ShortSeamFileIsSetAsideNotDeleted) {
    store::project().seam_mode = 1;
    // One byte less than a full record is enough to make the file unreadable. It is renamed with
    // .BAD added, its size unchanged, and the reader then goes on as if no hierarchy existed,
    // hence two messages: one naming the renamed file and the usual one for seam mode.
    support::write_def_bytes(kSeamFile, {}, SeamDefRec::kRecl - 1);  // 44071 bytes
    store::SeamList s;
    store::SEAMREAD(21, s);
    EXPECT_FALSE(fs::exists(kSeamFile));
    ASSERT_TRUE(fs::exists("SEAMDEF.ANS.BAD"));
    EXPECT_EQ(fs::file_size("SEAMDEF.ANS.BAD"), SeamDefRec::kRecl - 1);
    EXPECT_EQ(s.count, 100);
    EXPECT_EQ(s.names[0], kNoSeam);
    ASSERT_EQ(boxes.errors().size(), 2u);
    EXPECT_NE(boxes.errors()[0].find("SEAMDEF.ANS.BAD"), std::string::npos);
    EXPECT_EQ(boxes.errors()[1], "ERROR: You must Define Seam Hierarchy");
}

TEST_F(Definitions, SeamPointerToAMissingRecordStopsTheRun) {
    auto r = support::seam_hierarchy({{1, 1, "A"}});
    // The file holds one record and the pointer asks for the third. Unlike a short file this ends
    // the run, and the channel must be closed even though the call leaves by an exception.
    r.current = 3;
    support::write_defs(kSeamFile, std::vector{r});
    store::SeamList s;
    EXPECT_THROW(store::SEAMREAD(21, s), platform::ProgramStop);
    EXPECT_FALSE(fortio::channels().is_open(21));
}

// ------------------------------------------------------------------ classes

SetClassRec selection(int mode, std::initializer_list<int> on, const char* title = "North pit holes") {
    // The classes in `on` are numbered from 1 and stored at flag[k - 1]. The tests below use mode
    // 0 for a selection applied silently, 1 for one also announced in an info box, and 2 and 3 for
    // one switched off.
    SetClassRec r;
    r.title = fortio::pad(title, 64);
    r.mode = mode;
    for (int k : on) r.flag[static_cast<std::size_t>(k - 1)] = 1;
    return r;
}

DhClassRec classes(int n) {
    DhClassRec r;
    r.title = fortio::pad("Classes", 64);
    r.n_classes = n;
    // Every slot is filled, also those beyond n_classes, so a lookup that ignored n_classes would
    // show: with n = 5, class 6 has 60 and 600 on file, yet GETCLASS must give 1 and 1.
    for (int k = 1; k <= kMaxClasses; ++k) {
        r.name[static_cast<std::size_t>(k - 1)] = fortio::pad("Class number " + std::to_string(k), 50);
        r.value1[static_cast<std::size_t>(k - 1)] = 10 * k;
        r.value2[static_cast<std::size_t>(k - 1)] = 100 * k;
    }
    return r;
}

// Adds an open report channel to the project reset of the base fixture, since CLASSLOAD writes its
// notes and counts to a channel the caller has opened.
class Classes : public Definitions {
protected:
    static constexpr int kReport = 9;
    void SetUp() override {
        Definitions::SetUp();
        fortio::channels().open_text(kReport, "REPORT.PRN", fortio::Status::Replace);
    }
    std::vector<std::string> report() {
        // The channel is closed before the file is read back, so a test that calls CLASSLOAD again
        // after report() and wants its lines must reopen it first.
        fortio::channels().close(kReport);
        return support::read_lines("REPORT.PRN");
    }
    // Samples: classes 1, 2, 3 and 0 with 2, 3, 4 and 5 intervals.
    support::DhLayoutInfo write_samples(std::int32_t last_class = 0) {
        support::DhDatabase db;
        int n = 2;
        for (std::int32_t c : {1, 2, 3, last_class}) {
            auto& h = db.hole("H" + std::to_string(c), 0, 0, 0).in_class(c);
            if (c == 2) h.survey(5, 0, 80);
            for (int i = 0; i < n; ++i) h.interval(static_cast<float>(i), static_cast<float>(i + 1), 1, {1});
            ++n;
        }
        auto info = db.write_samples();
        // The tests take sample_holes from the project, so the new sample files have to be applied
        // to it before CLASSLOAD is called.
        db.apply_samples(store::project());
        return info;
    }
    // Sets the interval count in the header of sample hole `hole` (0-based).
    static void set_interval_count(const support::DhLayoutInfo& info, std::size_t hole, std::int32_t n) {
        fortio::DirectFile shed("SHED", fortio::Status::Old, store::dh::kHeaderRecl);
        std::vector<std::byte> rec(store::dh::kHeaderRecl);
        // The interval count sits in the record two after the hole's first header record. The
        // whole record is read and only the count changed before it is written back, so the other
        // values in the header stay as they were.
        const std::int64_t at = info.header_record[hole] + 2;
        shed.read_or_throw(at, rec);
        store::dh::CountsRec counts;
        fortio::layout::decode(rec, counts);
        counts.n_intervals = n;
        fortio::layout::encode(counts, rec);
        shed.write(at, rec);
    }
};

TEST_F(Classes, WithoutBothFilesNothingIsFiltered) {
    // Only the selection file exists here. Without class definitions CLASSLOAD returns no classes
    // and writes nothing, and GETCLASS then selects every class with the neutral values 1 and 1.
    support::write_defs(kSetClassFile, std::vector{selection(0, {1})});
    store::ClassState cs = store::CLASSLOAD(21, kReport, 0, 0);
    EXPECT_EQ(cs.n_classes, 0);
    EXPECT_TRUE(report().empty());
    std::int32_t c = 17;
    store::ClassTest t = store::GETCLASS(cs, c);
    EXPECT_TRUE(t.selected);
    EXPECT_EQ(t.error, 0);
    EXPECT_EQ(t.value1, 1);
    EXPECT_EQ(t.value2, 1);
    EXPECT_EQ(c, 17);  // unchanged without classes
    EXPECT_EQ(store::CLASSTTL(21).result, 0);
}

TEST_F(Classes, SelectionReportedAndHolesCounted) {
    support::write_defs(kSetClassFile, std::vector{selection(0, {1, 3})});
    support::write_defs(kDhClassFile, std::vector{classes(5)});
    write_samples();
    store::ClassState cs = store::CLASSLOAD(21, kReport, store::project().sample_holes, 0);
    EXPECT_EQ(cs.n_classes, 5);
    EXPECT_FALSE(fortio::channels().is_open(21));
    // Only the selected classes are listed. The class 2 hole and its 3 intervals are left out, so
    // 11 of the 14 intervals written are counted.
    const std::vector<std::string> want{
        "",
        "",
        " NOTE: DH CLASS LIMITED BY ",
        std::string(8, ' ') + fortio::pad("North pit holes", 64),
        "  1 = " + fortio::pad("Class number 1", 50),
        "  3 = " + fortio::pad("Class number 3", 50),
        "",
        // classes 1, 3 and 0 (taken as 1): 3 holes with 2 + 4 + 5 intervals
        " NUMBER OF SAMPLE DRILLHOLES CURRENTLY USED       :         3" + std::string(9, ' ') +
            " NUMBER OF COMPOSITE DRILLHOLES CURRENTLY USED    :         0",
        " NUMBER OF SAMPLE ASSAY VALUES USED               :        11" + std::string(9, ' ') +
            " NUMBER OF COMPOSITE ASSAY VALUES USED            :         0",
    };
    EXPECT_EQ(report(), want);
    EXPECT_TRUE(boxes.infos().empty());  // mode 0 is not announced
    EXPECT_TRUE(boxes.errors().empty());
}

// Interval counts come from the hole headers: a damaged count never wraps
// the total round (it is summed in 8 bytes), and a negative one adds nothing.
TEST_F(Classes, IntervalCountsOfDamagedHeaders) {
    support::write_defs(kSetClassFile, std::vector{selection(0, {1, 3})});
    support::write_defs(kDhClassFile, std::vector{classes(5)});
    const auto info = write_samples();
    const std::string label = " NUMBER OF SAMPLE ASSAY VALUES USED               : ";
    struct Case {
        std::int32_t first, third;
        std::string shown;
    } cases[] = {
        {-5, 4, "        9"},           // 0 + 4 + 5
        {INT32_MAX, INT32_MAX, "*********"},  // 4294967299 does not fit
    };
    for (const auto& c : cases) {
        // Holes 0 and 2 are the ones in classes 1 and 3. The fourth hole, class 0 taken as 1,
        // keeps its 5 intervals, so the large case adds up to 2 * 2147483647 + 5, ten digits for a
        // field of nine.
        set_interval_count(info, 0, c.first);
        set_interval_count(info, 2, c.third);
        // report() closed the channel in the previous pass. Replace also empties the file, so each
        // case sees only its own lines.
        fortio::channels().open_text(kReport, "REPORT.PRN", fortio::Status::Replace);
        store::CLASSLOAD(21, kReport, store::project().sample_holes, 0);
        const auto lines = report();
        ASSERT_FALSE(lines.empty());
        // The composite figures follow on the same line, so the comparison stops after the 9
        // characters of the sample total.
        EXPECT_EQ(lines.back().substr(0, label.size() + 9), label + c.shown) << c.first;
    }
}

TEST_F(Classes, GetclassClampsAndTests) {
    // Class 30 is flagged although only 5 classes exist at first. The flag matters in the last
    // part, where 30 classes are defined.
    support::write_defs(kSetClassFile, std::vector{selection(0, {1, 30})});
    support::write_defs(kDhClassFile, std::vector{classes(5)});
    store::ClassState cs = store::CLASSLOAD(21, kReport, 0, 0);
    struct Case {
        std::int32_t in, clamped;
        bool selected;
        int error;
        std::int32_t v1, v2;
    };
    // Classes below 1 are raised to 1, and the caller's variable changes with them. Classes 2 and
    // 5 exist but are not selected, so they fail quietly with values 1 and 1. Class 6 is above the
    // 5 defined: it is not lowered to 5 but reported with error 1 and one message box.
    const Case cases[] = {
        {0, 1, true, 0, 10, 100},  {-4, 1, true, 0, 10, 100}, {1, 1, true, 0, 10, 100},
        {2, 2, false, 0, 1, 1},    {5, 5, false, 0, 1, 1},    {6, 6, false, 1, 1, 1},
    };
    for (const auto& c : cases) {
        boxes.clear();
        std::int32_t k = c.in;
        store::ClassTest t = store::GETCLASS(cs, k);
        EXPECT_EQ(k, c.clamped) << c.in;
        EXPECT_EQ(t.selected, c.selected) << c.in;
        EXPECT_EQ(t.error, c.error) << c.in;
        EXPECT_EQ(t.value1, c.v1) << c.in;
        EXPECT_EQ(t.value2, c.v2) << c.in;
        EXPECT_EQ(boxes.errors().size(), c.error ? 1u : 0u);
    }

    support::write_defs(kDhClassFile, std::vector{classes(30)});
    cs = store::CLASSLOAD(21, kReport, 0, 0);
    // The upper clamp is at 30 and comes before the test against the number of classes, so 45
    // becomes the selected class 30 with value1 = 10 * 30 and no error.
    std::int32_t k = 45;
    store::ClassTest t = store::GETCLASS(cs, k);
    EXPECT_EQ(k, 30);
    EXPECT_TRUE(t.selected);
    EXPECT_EQ(t.value1, 300);
}

TEST_F(Classes, SwitchedOffSelectionLoadsNothing) {
    for (int mode : {2, 3}) {
        support::write_defs(kSetClassFile, std::vector{selection(mode, {1})});
        support::write_defs(kDhClassFile, std::vector{classes(5)});
        store::ClassState cs = store::CLASSLOAD(21, kReport, 0, 0);
        EXPECT_EQ(cs.n_classes, 0);
        store::ClassTitle t = store::CLASSTTL(21);
        // Result 2 tells a selection that is switched off from missing files, which give 0, and
        // from an active selection, which gives 1.
        EXPECT_EQ(t.result, 2);
        EXPECT_EQ(t.title, fortio::pad("Class: (n/a)", 64));
    }
    EXPECT_TRUE(report().empty());
}

TEST_F(Classes, AnnouncedSelectionAndItsTitle) {
    auto sel = selection(1, {2}, "Old pointer");
    // The first record points to the second, so both CLASSLOAD and CLASSTTL must take the title
    // from there and never show "Old pointer". The message box has the title without its padding.
    sel.current = 2;
    support::write_defs(kSetClassFile, std::vector{sel, selection(1, {2}, "Infill drilling")});
    support::write_defs(kDhClassFile, std::vector{classes(3)});
    store::ClassState cs = store::CLASSLOAD(21, kReport, 0, 0);
    EXPECT_EQ(cs.title, fortio::pad("Infill drilling", 64));
    EXPECT_EQ(boxes.infos(), std::vector<std::string>{"NOTE: DH Class Limited by Infill drilling"});
    store::ClassTitle t = store::CLASSTTL(21);
    EXPECT_EQ(t.result, 1);
    EXPECT_EQ(t.title, fortio::pad("Infill drilling", 64));
}

TEST_F(Classes, HoleClassBeyondTheClassesStopsCounting) {
    support::write_defs(kSetClassFile, std::vector{selection(0, {1, 2, 3})});
    support::write_defs(kDhClassFile, std::vector{classes(3)});
    // The first three holes are valid, and the fourth has class 9 where only 3 exist. Counting is
    // given up at that hole, and no partial totals are printed.
    write_samples(9);
    store::CLASSLOAD(21, kReport, store::project().sample_holes, 0);
    EXPECT_EQ(boxes.errors(),
              (std::vector<std::string>{"ERROR: DH Class exceeds number of classes", "DH CLASS ERROR"}));
    EXPECT_FALSE(fortio::channels().is_open(21));
    auto lines = report();
    // Two blank lines, the note, the title and three classes make seven. The blank line that comes
    // before the counts is missing as well.
    ASSERT_EQ(lines.size(), 7u);  // the selection, no counts
    EXPECT_EQ(lines.back(), "  3 = " + fortio::pad("Class number 3", 50));
}

TEST_F(Classes, UnreadableSelectionIsSetAside) {
    support::write_def_bytes(kSetClassFile, {}, 100);  // shorter than one record
    support::write_defs(kDhClassFile, std::vector{classes(3)});
    store::ClassState cs = store::CLASSLOAD(21, kReport, 0, 0);
    // A damaged selection file has the effect of no selection: no classes are loaded, so holes are
    // not filtered, and the user is told by one message.
    EXPECT_EQ(cs.n_classes, 0);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Could not read SETCLASS.ANS"});
    EXPECT_FALSE(fs::exists(kSetClassFile));
    EXPECT_EQ(fs::file_size("SETCLASS.ANS.BAD"), 100u);
    EXPECT_TRUE(report().empty());
}

// ------------------------------------------------------------------ sections

SectionRec section(const char* name, double n1, double e1, double n2, double e2) {
    SectionRec s;
    s.name = fortio::pad(name, 64);
    s.start_north = n1;
    s.start_east = e1;
    s.end_north = n2;
    s.end_east = e2;
    s.z_low = 100;
    s.z_high = 400;
    s.strip_half = 25;
    return s;
}

TEST_F(Definitions, SectionsUntilTheFirstIncompleteRecord) {
    auto a = section("EW 1000", 1000, 5000, 1000, 6000);
    // Two separate flags are set, with group[1] left at 0 between them, to show that each flag
    // comes back in its own place.
    a.group[0] = 1;
    a.group[9] = 1;
    support::write_defs(kSectionFile,
                        std::vector{a, section("NS 5500", 500, 5500, 1500, 5500), section("C", 1, 2, 3, 4)}, 1000);
    auto s = store::SCOORDRD(21);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_FALSE(fortio::channels().is_open(21));
    // The east-west line from east 5000, north 1000 to east 6000, north 1000.
    EXPECT_EQ(s[0].name, fortio::pad("EW 1000", 64));
    EXPECT_EQ(s[0].start_east, 5000.0);
    EXPECT_EQ(s[0].start_north, 1000.0);
    EXPECT_EQ(s[0].end_east, 6000.0);
    EXPECT_EQ(s[0].end_north, 1000.0);
    EXPECT_EQ(s[0].z_low, 100.0);
    EXPECT_EQ(s[0].z_high, 400.0);
    EXPECT_EQ(s[0].strip_half, 25.0);
    EXPECT_EQ(s[0].group[0], 1);
    EXPECT_EQ(s[0].group[1], 0);
    EXPECT_EQ(s[0].group[9], 1);
    EXPECT_EQ(s[2].name, fortio::pad("C", 64));

    // the raw bytes: north at 72, east at 80
    auto bytes = fortio::read_all_bytes("SCOORD.ANS");
    // The file is checked without the record reader, because north and east swapped in the same
    // way on writing and on reading would cancel out in the checks above.
    EXPECT_EQ(fortio::get_f64(bytes, 72), 1000.0);
    EXPECT_EQ(fortio::get_f64(bytes, 80), 5000.0);
}

TEST_F(Definitions, NoSectionFile) {
    EXPECT_TRUE(store::SCOORDRD(21).empty());
    EXPECT_TRUE(boxes.errors().empty());
    // A missing file is a normal state and gives an empty list silently. A directory of the same
    // name exists but cannot be opened as a file, which gives the message, again with an empty
    // list.
    fs::create_directory(kSectionFile);
    EXPECT_TRUE(store::SCOORDRD(21).empty());
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Cannot open section data file SCOORD.ANS"});
    EXPECT_FALSE(fortio::channels().is_open(21));
}

// ------------------------------------------------------------------ FREEUNIT

TEST_F(Definitions, FreeunitFindsTheFirstClosedChannel) {
    auto& ch = fortio::channels();
    EXPECT_EQ(frame::FREEUNIT(15), 15);
    ch.open_text(15, "A.TXT", fortio::Status::Replace);
    ch.open_text(16, "B.TXT", fortio::Status::Replace);
    // The search goes upward from the number given and passes 15 and 16. It does not reserve what
    // it finds: this call and the next both return 17, so a caller must open the channel before
    // asking for another.
    EXPECT_EQ(frame::FREEUNIT(15), 17);
    EXPECT_EQ(frame::FREEUNIT(16), 17);
    EXPECT_EQ(frame::FREEUNIT(1), 1);
    EXPECT_EQ(frame::FREEUNIT(99), 99);
    EXPECT_TRUE(boxes.errors().empty());
}

TEST_F(Definitions, FreeunitWithoutAFreeChannelEndsTheRun) {
    // 99 is the last channel handed out, so a search starting at 100 fails at once, with one
    // message before the run is stopped.
    EXPECT_THROW(frame::FREEUNIT(100), platform::ProgramStop);
    ASSERT_EQ(boxes.errors().size(), 1u);
    auto& ch = fortio::channels();
    ch.open_text(98, "A.TXT", fortio::Status::Replace);
    ch.open_text(99, "B.TXT", fortio::Status::Replace);
    ch.open_text(1001, "LOG.TXT", fortio::Status::Replace);  // above 99: never handed out
    // Channels below 98 are free, but the search does not wrap round to them. The box count of 2
    // includes the message from the first call.
    EXPECT_THROW(frame::FREEUNIT(98), platform::ProgramStop);
    EXPECT_EQ(boxes.errors().size(), 2u);
}

}  // namespace
