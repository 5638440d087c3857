// NBRPTS.ANS: the record layout, the answers read from it, and the batch
// names with their bounds through the template reader.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "platform/cmdline.hpp"
#include "programs/nbrpts/nbrpts_answers.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"
#include "support/template_log.hpp"

namespace {

using fortio::pad;
using frame::AnswerRecord;
using support::bytes_of;
using nbrpts::answer_table;

// Fills the whole record with bytes that depend on the seed, so a field read or written at the
// wrong place shows up, and records made from different seeds can be told apart.
AnswerRecord patterned(unsigned seed) {
    return AnswerRecord(answer_table(), support::patterned_bytes(nbrpts::kAnswerRecl, seed));
}

// The five lines of a refused value.
std::vector<std::string> bounds_lines(const std::string& name, const std::string& entered, const std::string& min,
                                      const std::string& max) {
    // The limits are texts, because the log prints a limit taken from the project by its name,
    // such as NCOL, and not by its value. Both limit lines are a blank plus 32 padded characters,
    // and an empty line closes the group.
    return {"  Bounds error for " + name, "  Entered as " + entered, " " + pad(" Minimum Value = " + min, 32),
            " " + pad(" Maximum Value = " + max, 32), ""};
}

}  // namespace

TEST(NbrptsAnswers, BatchNamesAndOffsets) {
    const auto names = answer_table().batch_names();
    ASSERT_EQ(names.size(), 120u);
    EXPECT_EQ(names[0], "ANSNAME");
    EXPECT_EQ(names[1], "IL1");
    EXPECT_EQ(names[119], "ABOVE");
    // Offsets count from the start of the record, whose first four bytes hold the pointer, so
    // ANSNAME starts at 4. These positions are the file format: moving one would make existing
    // answer files read wrongly.
    const std::vector<std::pair<std::string, std::size_t>> layout = {
        {"ANSNAME", 4},      {"RANGE", 72},        {"ISO", 76},           {"AX(1,1)", 80},      {"AX(3,1)", 88},
        {"AROT(1)", 140},    {"AROT(3)", 148},     {"NCODE", 152},        {"ICODE(1)", 156},    {"ICODE(20)", 232},
        {"MCODE", 556},      {"JCODE(1)", 560},    {"JCODE(20)", 636},    {"ITSORT", 960},      {"IOPT", 964},
        {"ISECTPT", 968},    {"IC1", 972},         {"IC2", 976},          {"IR1", 980},         {"IR2", 984},
        {"IL1", 988},        {"IL2", 992},         {"MAXPTHOLE", 1052},   {"EXTEND", 1056},     {"UKRIGE", 1060},
        {"NUMUKLAB", 1064},  {"UKLABNUM", 1068},   {"UKSEARCH", 1072},    {"UKSLIM", 1076},     {"RANMIN", 1084},
        {"TILTTYPE", 1088},  {"NOSAMEDH", 1096},   {"INPUTLABEL", 1488},  {"ABOVE", 1492},      {"HICUTRANGE", 1496},
        {"ROCKLABEL", 1500}, {"HICUT", 1884},      {"HIRANGE(1)", 1888},  {"HIRANGE(3)", 1896}, {"INDHCLASS(1)", 2412},
        {"INDHCLASS(20)", 2488}, {"MODDHCLASS(1)", 2532}, {"MODDHCLASS(20)", 2608}, {"INUSECLASS", 2652},
        {"MODUSECLASS", 2656},
    };
    for (const auto& [name, offset] : layout) {
        int e = 0;
        const frame::AnswerField* f = answer_table().batch_name(name, e);
        // Stops here for an unknown name, since the next line reads through the pointer.
        ASSERT_NE(f, nullptr) << name;
        // The lookup returns the element's index from zero in e. ICODE(20) gives 19, and 156 + 19
        // * 4 = 232.
        EXPECT_EQ(f->offset + static_cast<std::size_t>(e) * f->element_step(), offset) << name;
    }
    // Bytes 2660 and on belong to no field.
    for (const auto& f : answer_table().fields())
        EXPECT_LE(f.offset + static_cast<std::size_t>(f.elements()) * f.element_step(), 2660u) << f.name;
}

// Sentinel bytes in every field, the unused ones and bytes 2660-3219
// included: the answers read and written back change nothing, and the
// record comes back from the file as it went in.
TEST(NbrptsAnswers, SentinelRecordRoundTrips) {
    support::ScratchDir dir;
    const AnswerRecord original = patterned(11);
    // Works on a copy, so the untouched original can serve as the yardstick for both the decoding
    // and the bytes written back.
    AnswerRecord rec = original;
    const nbrpts::Answers a = nbrpts::read_answers(rec);
    EXPECT_EQ(a.ITSORT, fortio::get_i32(original.bytes(), 960));
    // The last of 30 elements: 2532 + 29 * 4 = 2648. The record holds 30 classes although the
    // batch names stop at 20, so the read must not stop there too.
    EXPECT_EQ(a.MODDHCLASS[29], fortio::get_i32(original.bytes(), 2648));
    nbrpts::write_answers(a, rec);
    EXPECT_EQ(bytes_of(rec), bytes_of(original));

    // The last argument makes record 1 current, which is stored in the pointer of the set's first
    // record.
    support::write_answer_set("NBRPTS.ANS", {rec, patterned(12)}, 1);
    const AnswerRecord back = support::read_answer_record("NBRPTS.ANS", answer_table(), 1);
    // The first four bytes are left out because writing the set puts its own pointer there. The
    // next line checks that value instead.
    EXPECT_EQ(bytes_of(back).substr(4), bytes_of(original).substr(4));
    EXPECT_EQ(back.pointer(), 1);
}

// Record 1 names record 3: the template changes record 3 only, and the
// bytes past the answer set stay.
TEST(NbrptsAnswers, OverrideChangesTheCurrentRecord) {
    support::ScratchDir dir;
    // The grid supplies the upper bounds that the template reader checks, here 120 columns for
    // IC2.
    store::project() = support::grid_project(120, 80, 30);
    const AnswerRecord r1 = patterned(1), r2 = patterned(2), r3 = patterned(3);
    support::write_answer_set("NBRPTS.ANS", {r1, r2, r3}, 3);
    // Record 1 is read back before the override because writing the set replaced its pointer with
    // 3. Comparing with r1 itself would fail on those bytes.
    const AnswerRecord file_r1 = support::read_answer_record("NBRPTS.ANS", answer_table(), 1);
    // Binary mode keeps the written CR LF pairs exact on each platform.
    std::ofstream("SET.TPL", std::ios::binary) << "IC2 = 7\r\nANSNAME = \"Override\"\r\n";
    std::int32_t current = 0;
    const AnswerRecord got = support::override_and_read(dir, answer_table(), nbrpts::kAnswerChannel,
                                                        nbrpts::kAnswerFile, "SET.TPL", current);
    // The project is global to the process, so it is put back to its default before any other test
    // can see this grid.
    store::project() = store::Project();

    EXPECT_EQ(current, 3);
    EXPECT_EQ(got.get_int("IC2"), 7);
    EXPECT_EQ(fortio::rtrim(got.get_text("ANSNAME")), "Override");
    const AnswerRecord new_r1 = support::read_answer_record("NBRPTS.ANS", answer_table(), 1);
    const AnswerRecord new_r3 = support::read_answer_record("NBRPTS.ANS", answer_table(), 3);
    EXPECT_EQ(bytes_of(new_r1), bytes_of(file_r1));
    EXPECT_EQ(bytes_of(new_r3).substr(2660), bytes_of(r3).substr(2660));
    // Covers the bytes after the name, from 68 up to 975, just before IC2 at 976. With the tail
    // checked from 2660, this shows that the two template lines did not spill into their
    // neighbours.
    EXPECT_EQ(bytes_of(new_r3).substr(68, 976 - 68), bytes_of(r3).substr(68, 976 - 68));
    EXPECT_EQ(support::read_lines(dir.file("run.log")).back(), " Batch Override Successful");
}

TEST(NbrptsAnswers, TemplateLines) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        // Counts refused values only. An unknown name adds a warning to the log but no error.
        int errors;
        std::vector<std::string> log;  // empty: not compared
        std::function<void(const AnswerRecord&)> check;
    };
    const std::string warn = "  WARNING: Unknown Variable name = ";
    std::vector<std::string> indhclass_warnings;
    // The record has room for 30 classes but the names end at 20, so values 21 to 25 of one line
    // each give a warning.
    for (int i = 21; i <= 25; ++i) indhclass_warnings.push_back(warn + "INDHCLASS(" + std::to_string(i) + ")");
    // Values for integer answers are rounded with halves going away from zero, before the bounds
    // are checked: 20.5 becomes 21 and is refused against 20, 2.5 is stored as 3, and -2.5 is
    // reported as -3. The log shows the rounded number and not the text entered. For real answers
    // both limits are inclusive, as -90 and 90 for AROT(3) show.
    const Case cases[] = {
        {"IL1 = 0 refused", {"IL1 = 0"}, 1, bounds_lines("IL1", "           0", "1", "NLEV"),
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("IL1"), 5); }},
        {"IC2 = NCOL accepted", {"IC2 = 120"}, 0, {},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("IC2"), 120); }},
        {"IC2 = NCOL + 1 refused", {"IC2 = 121"}, 1, bounds_lines("IC2", "         121", "1", "NCOL"), nullptr},
        {"NCODE 20.5 rounds to 21", {"NCODE = 20.5"}, 1, bounds_lines("NCODE", "          21", "0", "20"), nullptr},
        {"NCODE 20.4 sets 20", {"NCODE = 20.4"}, 0, {},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("NCODE"), 20); }},
        {"ICODE(1) 2.5 stores 3", {"ICODE(1) = 2.5"}, 0, {},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("ICODE", 1), 3); }},
        {"JCODE(1) -2.5 refused", {"JCODE(1) = -2.5"}, 1, bounds_lines("JCODE(1)", "          -3", "1", "9999"),
         nullptr},
        {"RANGE 1e8 accepted", {"RANGE = 100000000"}, 0, {},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_real("RANGE"), 1.0e8f); }},
        {"RANGE 2e8 refused", {"RANGE = 200000000"}, 1,
         bounds_lines("RANGE", "  0.2000000E+09", "0.", "None"), nullptr},
        {"AROT(3) at both limits", {"AROT(3) = -90", "AROT(3) = 90"}, 0, {},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_real("AROT(3)"), 90.0f); }},
        {"AROT(3) -90.5 refused", {"AROT(3) = -90.5"}, 1, {},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_real("AROT(3)"), 0.0f); }},
        {"three codes on one line", {"ICODE(1) = 5 6 7"}, 0, {},
         [](const AnswerRecord& r) {
             // Further values on a line go to the elements after the one named, and ICODE(4),
             // which got none, keeps its 0.
             EXPECT_EQ(r.get_int("ICODE", 1), 5);
             EXPECT_EQ(r.get_int("ICODE", 2), 6);
             EXPECT_EQ(r.get_int("ICODE", 3), 7);
             EXPECT_EQ(r.get_int("ICODE", 4), 0);
         }},
        {"25 classes set 20 and warn for 5",
         {"INDHCLASS(1) = 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"}, 0, {},
         [&](const AnswerRecord& r) {
             // The first 20 values are stored even though the line runs on too far. Elements 21 to
             // 30 exist in the record but cannot be reached by a batch name, so they stay 0.
             for (int i = 1; i <= 20; ++i) EXPECT_EQ(r.get_int("INDHCLASS", i), 1) << i;
             for (int i = 21; i <= 30; ++i) EXPECT_EQ(r.get_int("INDHCLASS", i), 0) << i;
         }},
        {"written subscripts compared exactly", {"ICODE(01) = 5", "UKLABNUM(1) = 5"}, 0,
         {warn + "ICODE(01)", warn + "UKLABNUM(1)"}, [](const AnswerRecord& r) {
             // Names match as text: a leading zero or a subscript on a single-value answer makes
             // the name unknown, and the value is dropped with a warning.
             EXPECT_EQ(r.get_int("ICODE", 1), 0);
             EXPECT_EQ(r.get_int("UKLABNUM"), 0);
         }},
        {"UKLABNUM is the bare name", {"UKLABNUM = 5"}, 0, {},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("UKLABNUM"), 5); }},
        {"an integer beyond 4 bytes", {"MAXPTHOLE = 10000000000"}, 1, {},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("MAXPTHOLE"), 0); }},
        {"the unused words keep their bytes", {"UKMODLAB = 5"}, 0, {warn + "UKMODLAB"}, nullptr},
    };
    // Sets NCOL to 120, NROW to 80 and NLEV to 30, the figures behind the cases of IC2 = 120 and
    // 121.
    store::project() = support::grid_project(120, 80, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case keeps the log of one case out of the next.
        support::ScratchDir dir;
        AnswerRecord rec(answer_table());
        // Gives IL1 a known value, so the case that refuses 0 can show that the old 5 survives.
        rec.set_int("IL1", 5);
        const AnswerRecord before = rec;
        // Starts at -1, a count that no case expects, so a helper that failed to set it would be
        // noticed.
        int errors = -1;
        const auto log = support::apply_lines(dir, answer_table(), rec, c.lines, errors);
        EXPECT_EQ(errors, c.errors);
        if (!c.log.empty()) {
            EXPECT_EQ(log, c.log);
        }
        if (c.check) c.check(rec);
        if (c.errors) {
            // A refused value must leave the whole record as it was, byte for byte, and not just
            // the field it names.
            EXPECT_EQ(bytes_of(rec), bytes_of(before));
        }
    }
    {
        // The line of 25 classes runs once more, because only the tail of its log is compared
        // while the table above compares whole logs.
        support::ScratchDir dir;
        AnswerRecord rec(answer_table());
        int errors = -1;
        const auto log = support::apply_lines(
            dir, answer_table(), rec, {"INDHCLASS(1) = 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"}, errors);
        // The size is asserted first, since the range below starts at index 20. The five lines
        // from there on are the warnings for INDHCLASS(21) to INDHCLASS(25).
        ASSERT_EQ(log.size(), 25u);
        EXPECT_EQ(std::vector<std::string>(log.begin() + 20, log.end()), indhclass_warnings);
    }
    store::project() = store::Project();
}
