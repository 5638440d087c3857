// SHLTON.ANS: the record layout, the current set, and the batch names with
// the setter's log lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "frame/answers.hpp"
#include "programs/shlton/shlton_answers.hpp"
#include "support/answers_builder.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

using frame::AnswerRecord;

namespace {

const frame::AnswerTable& table() { return shlton::shlton_answers(); }

AnswerRecord patterned(std::uint8_t seed) { return support::patterned_record(table(), seed); }
std::string bytes_of(const AnswerRecord& r) { return support::record_bytes(r); }

// Fills a text with blanks up to n characters and would cut a longer one to n. " Minimum Value =
// 0" has 18 characters, so a width of 32 adds the 14 trailing blanks that the log line carries.
std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

}  // namespace

// Each entry of owners counts the fields that cover one byte. Bytes 0 to 3 belong to no field
// because the record's pointer lies there; after them a 0 would be a gap and a 2 an overlap. The
// assert ends the test at the first bad byte, since one shifted field would spoil a long run of
// them.
TEST(ShltonAnswers, FieldsTileTheRecord) {
    const std::vector<int> owners = support::field_coverage(table());
    for (std::size_t i = 0; i < owners.size(); ++i) ASSERT_EQ(owners[i], i < 4 ? 0 : 1) << "byte " << i;
}

TEST(ShltonAnswers, OffsetsOfTheRecord) {
    struct Case {
        const char* name;
        // One-based element number; fields that are not arrays use 1.
        int i;
        std::size_t offset;
    };
    // The first and last elements of the arrays fix both element size and length: SUBROCK(99) lies
    // at 1812 + 98 * 4 = 2204, directly before USESUB at 2208, and the 32-byte texts of NAMESUB
    // put element 99 at 2604 + 98 * 32 = 5740.
    const Case cases[] = {
        {"ANSNAME", 1, 4},        {"RES68", 1, 68},          {"ITOP", 1, 72},          {"IBOTTOM", 1, 76},
        {"ZROUND", 1, 80},        {"FILERSV", 1, 84},        {"USERSV", 1, 596},       {"PREFIX", 1, 600},
        {"RES664", 1, 664},       {"NETSHELROOT", 1, 696},   {"USENETSHEL", 1, 760},   {"DETAILCDL", 1, 764},
        {"FILEDETAILCDL", 1, 768}, {"BENCHCDL", 1, 1280},    {"FILEBENCHCDL", 1, 1284}, {"SUBCATEGORY", 1, 1796},
        {"LTYPE", 1, 1800},       {"CATLABEL", 1, 1804},     {"CATMODEL", 1, 1808},    {"SUBROCK", 1, 1812},
        {"SUBROCK", 99, 2204},    {"USESUB", 1, 2208},       {"USESUB", 99, 2600},     {"NAMESUB", 1, 2604},
        {"NAMESUB", 99, 5740},
    };
    for (const Case& c : cases) {
        const frame::AnswerField* f = table().field(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(table().offset_of(*f, c.i, 1), c.offset) << c.name << "(" << c.i << ")";
    }
}

TEST(ShltonAnswers, FortyFourBatchNames) {
    // The comparison is by position, so the order counts as well as the names. It is not the order
    // of the record: USERSV comes before FILERSV here, although its bytes lie later (596 against
    // 84).
    std::vector<std::string> want = {"ANSNAME", "ITOP",          "IBOTTOM",  "PREFIX",       "USERSV",
                                     "FILERSV", "DETAILCDL",     "FILEDETAILCDL", "BENCHCDL", "FILEBENCHCDL",
                                     "SUBCATEGORY", "LTYPE",     "CATLABEL", "CATMODEL"};
    // Only elements 1 to 10 of the 99 have batch names, which gives 14 + 3 * 10 = 44.
    for (const char* base : {"SUBROCK", "USESUB", "NAMESUB"})
        for (int i = 1; i <= 10; ++i) want.push_back(std::string(base) + "(" + std::to_string(i) + ")");
    EXPECT_EQ(want.size(), 44u);
    EXPECT_EQ(table().batch_names(), want);
}

TEST(ShltonAnswers, CurrentSetNamedByRecordOne) {
    support::ScratchDir dir;
    AnswerRecord r3 = patterned(51);
    // Three sets with different seeds, the third marked as current, so that reading the first or
    // second record instead would show in the bytes.
    support::write_answer_set(dir.file("SHLTON.ANS"), {patterned(1), patterned(2), r3}, 3);
    fortio::channels().open_direct(2, "SHLTON.ANS", fortio::Status::Old, shlton::kAnswerRecordLength);
    const AnswerRecord got = shlton::read_shlton_answers(2);
    EXPECT_EQ(got.pointer(), 3);
    // The first four bytes hold the pointer and not an answer, so they are left out of this
    // comparison.
    EXPECT_EQ(bytes_of(got).substr(4), bytes_of(r3).substr(4));
    EXPECT_EQ(got.get_text("ANSNAME"), r3.get_text("ANSNAME"));

    // The whole record survives a write and a read unchanged.
    AnswerRecord r1 = patterned(9);
    support::write_answer_set(dir.file("SHLTONIK.ANS"), {r1});
    // The set was written as number 1 of its file. The local copy gets the same pointer, because
    // the comparison below covers all bytes, the first four included.
    r1.set_pointer(1);
    fortio::channels().open_direct(2, shlton::answer_file(11), fortio::Status::Old, shlton::kAnswerRecordLength);
    EXPECT_EQ(bytes_of(shlton::read_shlton_answers(2)), bytes_of(r1));
    EXPECT_STREQ(shlton::answer_file(5), "SHLTON.ANS");
}

TEST(ShltonAnswers, TemplateLines) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        // The number of refused entries. A value out of bounds or of the wrong type counts; an
        // unknown name is only logged as a warning and leaves this at 0.
        int errors;
        std::vector<std::string> log;
        // May be null where the log and the error count say enough.
        std::function<void(const AnswerRecord&)> check;
    };
    const std::string bounds = "  Bounds error for ";
    // Numbers for integer fields are rounded before the bounds are tested, and the log shows the
    // rounded value: 99.5 becomes 100 and fails against the maximum of 99.
    const Case cases[] = {
        {"ITOP 5.5 rounds to 6", {"ITOP = 5.5"}, 0, {" ITOP set to            6"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("ITOP"), 6); }},
        {"ITOP -0.4 rounds to 0", {"ITOP = -0.4"}, 0, {" ITOP set to            0"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("ITOP"), 0); }},
        {"ITOP 99.5 is 100 and refused", {"ITOP = 99.5"}, 1,
         {bounds + "ITOP", "  Entered as          100", " " + pad(" Minimum Value = 0", 32),
          " " + pad(" Maximum Value = 99", 32), ""},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("ITOP"), 4); }},
        {"names are upper-cased", {"itop = 3"}, 0, {" ITOP set to            3"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("ITOP"), 3); }},
        {"SUBROCK(11) has no batch name", {"SUBROCK(11) = 7"}, 0, {"  WARNING: Unknown Variable name = SUBROCK(11)"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("SUBROCK", 11), 0); }},
        {"CATMODEL 0 refused", {"CATMODEL = 0"}, 1,
         {bounds + "CATMODEL", "  Entered as            0", " " + pad(" Minimum Value = 1", 32),
          " " + pad(" Maximum Value = 6", 32), ""},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("CATMODEL"), 2); }},
        {"SUBROCK 10000 above 9999", {"SUBROCK(2) = 10000"}, 1,
         {bounds + "SUBROCK(2)", "  Entered as        10000", " " + pad(" Minimum Value = 1", 32),
          " " + pad(" Maximum Value = 9999", 32), ""},
         nullptr},
        {"a quoted ITOP, an unquoted PREFIX", {"ITOP = \"3\"", "PREFIX = 3"}, 2,
         {"  Illegal type (string) for input variable ITOP", "  Illegal type (number) for input variable PREFIX"},
         nullptr},
        {"SUBROCK(1) = 10 20 30 sets three", {"SUBROCK(1) = 10 20 30"}, 0,
         {" SUBROCK(1) set to           10", " SUBROCK(2) set to           20", " SUBROCK(3) set to           30"},
         [](const AnswerRecord& r) {
             EXPECT_EQ(r.get_int("SUBROCK", 1), 10);
             EXPECT_EQ(r.get_int("SUBROCK", 2), 20);
             EXPECT_EQ(r.get_int("SUBROCK", 3), 30);
             // Three values fill three elements from the named one on; the element after them
             // keeps its 0.
             EXPECT_EQ(r.get_int("SUBROCK", 4), 0);
         }},
        {"texts are cut to their field", {"PREFIX = \"PIT3\"", "NAMESUB(10) = \"" + std::string(40, 'x') + "\""}, 0,
         {" PREFIX set to \"PIT3\"", " NAMESUB(10) set to \"" + std::string(40, 'x') + "\""},
         [](const AnswerRecord& r) {
             EXPECT_EQ(r.get_text("PREFIX"), pad("PIT3", 64));
             // The log repeats all 40 characters as entered, but the field keeps only its 32.
             EXPECT_EQ(r.get_text("NAMESUB", 10), std::string(32, 'x'));
         }},
        {"fields without batch names", {"ZROUND = 1", "USENETSHEL = 1"}, 0,
         {"  WARNING: Unknown Variable name = ZROUND", "  WARNING: Unknown Variable name = USENETSHEL"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_real("ZROUND"), 0.5f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::ScratchDir dir;
        AnswerRecord r(table());
        // Start values that differ from what the lines enter, so that a refused or unknown entry
        // can be seen to leave the field as it was.
        r.set_int("ITOP", 4);
        r.set_int("CATMODEL", 2);
        r.set_real("ZROUND", 0.5f);
        fortio::channels().open_text(1001, dir.file("run.log"), fortio::Status::Replace);
        std::size_t k = 0;
        // Hands out one template line per call and returns false once all are used, which ends the
        // template. The counter k is captured by reference so that it advances between calls.
        const int errors = frame::apply_template(table(), r, [&](std::string& line) {
            if (k == c.lines.size()) return false;
            line = c.lines[k++];
            return true;
        });
        // The log is closed before it is read back, so that its lines are all in the file.
        fortio::channels().close(1001);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(support::read_lines(dir.file("run.log")), c.log);
        // Calling an empty std::function would throw, hence the test.
        if (c.check) c.check(r);
    }
}
