// The plot answer record: its layout and defaults, the conversion of the
// two older layouts, and the protocol that writes a set.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"
#include "variogram/plot_answers.hpp"

namespace fs = std::filesystem;

namespace {

using frame::AnswerRecord;
using variogram::gamdrw_answers;

std::vector<std::byte> bytes_of(const std::string& file) { return fortio::read_all_bytes(file); }

// Records go out back to back with nothing between them, so record n starts at (n - 1) times the
// record length. An existing file is replaced.
void write_raw(const std::string& file, const std::vector<AnswerRecord>& recs) {
    std::ofstream out(file, std::ios::binary);
    for (const AnswerRecord& r : recs)
        out.write(reinterpret_cast<const char*>(r.bytes().data()), static_cast<std::streamsize>(r.bytes().size()));
}

// The marker comes from the caller instead of being read from the file, so a test can claim a
// layout that the records do not have.
void convert(const std::string& file, std::int32_t marker) {
    variogram::CHECKVN(variogram::kFitterName, file, marker, variogram::kPlotBackups, variogram::kPlotOldMarkers,
                       static_cast<std::int32_t>(variogram::kPlotRecordLength));
}

// Compared as a whole string, so the double blanks and each \r count.
const char* kInfo =
    "Current answerset is not current.  Copying old to GAMDRWV1.ANS\rand updating GAMDRW.ANS  \r\r"
    "Your old answers will be retained, but updated to new version.\r\r(Please note that this is NOT an error)";

TEST(PlotAnswers, LayoutAndNewSet) {
    const auto& t = gamdrw_answers();
    EXPECT_EQ(t.record_length(), 5932u);
    // Elements are 4 bytes, and the structure index runs fastest with ten structures to a
    // direction. Structure 3 of direction 2 is therefore element 10 + 2 = 12, at 980 + 48 = 1028.
    EXPECT_EQ(t.offset_of(*t.field("RANGE"), 3, 2), 980u + 4 * (10 + 2));
    // The last of the 10 * 32 = 320 elements, hence index 319.
    EXPECT_EQ(t.offset_of(*t.field("SILL"), 10, 32), 3540u + 4 * 319);
    EXPECT_EQ(t.field("ICOLPLOT")->offset, 4888u);
    EXPECT_EQ(t.field("TXTANG")->offset, 4928u);
    const auto& p = variogram::gamprt_answers();
    // This shorter record ends at 4888, exactly where ICOLPLOT starts in the longer one.
    EXPECT_EQ(p.record_length(), 4888u);
    EXPECT_EQ(p.field("ZTITL")->offset, 4824u);
    EXPECT_EQ(p.field("PROJTITL"), nullptr);
    EXPECT_EQ(p.offset_of(*p.field("VXTYPE"), 1, 2), t.offset_of(*t.field("VXTYPE"), 1, 2));

    const AnswerRecord r = variogram::new_plot_answers(3);
    EXPECT_EQ(r.pointer(), 3);
    // Text comes back at the full field width of 64, padded with blanks. Other tests therefore
    // compare only a leading substr.
    EXPECT_EQ(r.get_text("ANSNAME"), "Plot Variogram" + std::string(50, ' '));
    EXPECT_EQ(r.get_int("IRECL"), 5932);
    EXPECT_EQ(r.get_int("IOPT", 32), 2);
    EXPECT_EQ(r.get_real("VSCLVR", 7), 0.1f);
    EXPECT_EQ(r.get_real("RANGE", 10, 32), 100.0f);
    EXPECT_EQ(r.get_int("VXTYPE", 4, 5), 1);
    EXPECT_EQ(r.get_int("IRELAT"), 1);
    EXPECT_EQ(r.get_int("ICOLPLOT", 7), 1);
    EXPECT_EQ(r.get_real("CIRCDIAM"), 0.075f);
    EXPECT_EQ(r.get_real("TXTHGT"), 0.001f);
    EXPECT_EQ(r.get_text("RES4876"), std::string(12, ' '));
    EXPECT_EQ(r.bytes()[5931], std::byte{0});
}

// Nine directions of known values go through the conversion from 1512 to 5932 bytes. The test then
// checks the backup, the copied fields and the defaults in the added directions.
TEST(PlotAnswers, Version1FileOfThreeSets) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    std::vector<AnswerRecord> old;
    for (int n = 1; n <= 3; ++n) {
        AnswerRecord r(variogram::gamdrw_answers_v1());
        r.set_pointer(n == 1 ? 2 : n);  // record 1 points at set 2
        r.set_text("ANSNAME", "Old set " + std::to_string(n));
        r.set_int("IRECL", 1512);
        for (int d = 1; d <= 9; ++d) {
            r.set_int("IOPT", 3, d);
            r.set_int("NVNEST", 2, d);
            // The value encodes set, structure and direction, so an element copied to the wrong
            // place shows up. Set 2, structure 7, direction 9 gives 200 + 70 + 9 = 279, and no two
            // elements share a value.
            for (int s = 1; s <= 10; ++s) r.set_real("RANGE", static_cast<float>(100 * n + 10 * s + d), s, d);
            r.set_int("VXTYPE", 4, 10, d);
            r.set_real("SILL", 0.5f, 2, d);
        }
        r.set_real("NUGGET", 0.25f);
        r.set_int("IRELAT", 0);
        r.set_text("PROJTITL", "Copper hill");
        r.set_real("PAIRSIZE", 0.1f);
        r.set_text("RES4876", "old reserved");
        r.set_int("ICOLPLOT", 9, 7);
        old.push_back(r);
    }
    write_raw("GAMDRW.ANS", old);
    // Taken before the conversion rewrites the file, since the backup must equal the old content
    // byte for byte.
    const auto before = bytes_of("GAMDRW.ANS");

    convert("GAMDRW.ANS", 1512);
    // Comparing the whole vector also proves that a single info box appeared.
    EXPECT_EQ(boxes.infos(), std::vector<std::string>{kInfo});
    EXPECT_TRUE(boxes.script().contains("beep"));
    EXPECT_EQ(bytes_of("GAMDRWV1.ANS"), before);
    ASSERT_EQ(fs::file_size("GAMDRW.ANS"), 3u * 5932u);
    for (int n = 1; n <= 3; ++n) {
        const AnswerRecord r = support::read_answer_record("GAMDRW.ANS", gamdrw_answers(), n);
        // The pointer of record 1 must survive as 2; renumbering the records during conversion
        // would lose it.
        EXPECT_EQ(r.pointer(), n == 1 ? 2 : n);
        EXPECT_EQ(r.get_text("ANSNAME").substr(0, 9), "Old set " + std::to_string(n));
        // The stored length has to follow the new layout, or the file would still carry the old
        // marker.
        EXPECT_EQ(r.get_int("IRECL"), 5932);
        EXPECT_EQ(r.get_int("IOPT", 9), 3);
        EXPECT_EQ(r.get_real("RANGE", 7, 9), static_cast<float>(100 * n + 70 + 9));
        EXPECT_EQ(r.get_int("VXTYPE", 10, 1), 4);
        EXPECT_EQ(r.get_real("SILL", 2, 5), 0.5f);
        EXPECT_EQ(r.get_text("PROJTITL").substr(0, 11), "Copper hill");
        EXPECT_EQ(r.get_text("RES4876"), "old reserved");
        EXPECT_EQ(r.get_int("ICOLPLOT", 7), 9);
        EXPECT_EQ(r.get_real("NUGGET"), 0.25f);
        // Directions the old layout did not have take the new-set defaults.
        for (int d : {10, 32}) {
            EXPECT_EQ(r.get_int("IOPT", d), 2);
            EXPECT_EQ(r.get_int("NVNEST", d), 0);
            EXPECT_EQ(r.get_real("VSCLHZ", d), 10.0f);
            EXPECT_EQ(r.get_real("RANGE", 1, d), 100.0f);
            EXPECT_EQ(r.get_real("SILL", 10, d), 1.0f);
        }
        EXPECT_EQ(r.get_int("ISYMOPT"), 0);
        EXPECT_EQ(r.get_real("CIRCDIAM"), 0.075f);
        EXPECT_EQ(r.get_text("RES4932"), std::string(1000, ' '));
    }
    // Once current, nothing more happens.
    boxes.clear();
    convert("GAMDRW.ANS", 5932);
    EXPECT_TRUE(boxes.boxes().empty());
}

// Fills the old records with a byte pattern, so that a change to any of the 4916 bytes is noticed
// whether or not a named field covers it.
TEST(PlotAnswers, Version2KeepsEveryByte) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    std::vector<AnswerRecord> old;
    for (int n = 1; n <= 2; ++n) {
        AnswerRecord r(variogram::gamdrw_answers_v2());
        // The pattern repeats only after 251 bytes, out of step with 4-byte fields, and n shifts
        // it between records. Byte 40 is 281 % 251 = 30 in record 1 and 31 in record 2.
        for (std::size_t i = 0; i < r.bytes().size(); ++i) r.bytes()[i] = static_cast<std::byte>((i * 7 + n) % 251);
        // Pointer and length must be set after the fill, which would overwrite them.
        r.set_pointer(n);
        r.set_int("IRECL", 4916);
        old.push_back(r);
    }
    write_raw("GAMDRW.ANS", old);
    convert("GAMDRW.ANS", 4916);
    EXPECT_TRUE(fs::exists("GAMDRWV2.ANS"));
    ASSERT_EQ(fs::file_size("GAMDRW.ANS"), 2u * 5932u);
    const auto now = bytes_of("GAMDRW.ANS");
    for (int n = 0; n < 2; ++n) {
        AnswerRecord want = old[static_cast<std::size_t>(n)];
        // The length is the one field that may differ from the old record.
        want.set_int("IRECL", 5932);
        // Bytes are compared, not numbers: the pattern can form a NaN, which is unequal even to
        // itself.
        for (std::size_t i = 0; i < 4916; ++i)
            ASSERT_EQ(now[static_cast<std::size_t>(n) * 5932 + i], want.bytes()[i]) << "record " << n + 1 << " byte " << i;
        const AnswerRecord r = support::read_answer_record("GAMDRW.ANS", gamdrw_answers(), n + 1);
        EXPECT_EQ(r.get_real("TXTHGT"), 0.001f);
        EXPECT_EQ(r.get_real("TXTANG"), 0.0f);
    }
}

TEST(PlotAnswers, FailedBackupConvertsNothing) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    AnswerRecord r(variogram::gamdrw_answers_v2());
    r.set_int("IRECL", 4916);
    write_raw("GAMDRW.ANS", {r});
    // A directory already holding the backup's name blocks the copy.
    fs::create_directory("GAMDRWV2.ANS");  // the copy cannot be made
    const auto before = bytes_of("GAMDRW.ANS");
    convert("GAMDRW.ANS", 4916);
    ASSERT_EQ(boxes.infos().size(), 2u);
    EXPECT_EQ(boxes.infos()[1], "ERROR: Could not backup old answerset");
    // The conversion must stop before it touches the original, because no backup exists to go back
    // to.
    EXPECT_EQ(bytes_of("GAMDRW.ANS"), before);
    // An unknown marker and a wrong program name change nothing either.
    boxes.clear();
    convert("GAMDRW.ANS", 777);
    EXPECT_TRUE(boxes.boxes().empty());
    variogram::UpdateVn(2, "GAMDRW", "GAMDRW.ANS");
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{" BAD PROGRAM NAME PASSED TO S/R UpdateVn"});
    EXPECT_EQ(bytes_of("GAMDRW.ANS"), before);
}

// Writes sets 1 and 4 through an open channel, then reads the file back to see which records and
// pointers changed.
TEST(PlotAnswers, WritingSetOneAndSetFour) {
    support::ScratchDir dir;
    std::vector<AnswerRecord> sets;
    for (int n = 1; n <= 4; ++n) {
        AnswerRecord r = variogram::new_plot_answers(n);
        r.set_text("ANSNAME", "Set " + std::to_string(n));
        sets.push_back(r);
    }
    support::write_answer_set("GAMDRW.ANS", sets, 1);
    auto& f = fortio::channels().open_direct(2, "GAMDRW.ANS", fortio::Status::Old, 5932);

    AnswerRecord one = variogram::new_plot_answers(1);
    one.set_text("ANSNAME", "Set 1 edited");
    ASSERT_TRUE(variogram::write_plot_set(2, one, 1));
    // Built with pointer 9 on purpose: the write has to replace it with the set number 4.
    AnswerRecord four = variogram::new_plot_answers(9);
    four.set_text("ANSNAME", "Set 4 edited");
    four.set_real("NUGGET", 0.3f);
    ASSERT_TRUE(variogram::write_plot_set(2, four, 4));
    // The correction also reaches the caller's record, while its other values stay as they were.
    EXPECT_EQ(four.pointer(), 4);
    EXPECT_EQ(four.get_real("NUGGET"), 0.3f);
    // Still four records, so both sets were rewritten in place and none was appended.
    EXPECT_EQ(f.records(), 4);
    // Closed before the file is read again by name, so the checks see what was written to disk.
    fortio::channels().close(2);

    const AnswerRecord r1 = support::read_answer_record("GAMDRW.ANS", gamdrw_answers(), 1);
    // Record 1 has two roles: it holds set 1 and its pointer names the set written last. Writing
    // set 4 must change that pointer but keep the edited name.
    EXPECT_EQ(r1.pointer(), 4);
    EXPECT_EQ(r1.get_text("ANSNAME").substr(0, 12), "Set 1 edited");
    const AnswerRecord r4 = support::read_answer_record("GAMDRW.ANS", gamdrw_answers(), 4);
    EXPECT_EQ(r4.pointer(), 4);
    EXPECT_EQ(r4.get_text("ANSNAME").substr(0, 12), "Set 4 edited");
    // A set that was not written keeps its content.
    EXPECT_EQ(support::read_answer_record("GAMDRW.ANS", gamdrw_answers(), 3).get_text("ANSNAME").substr(0, 5),
              "Set 3");
}

}  // namespace
