// XVALD.ANS: the record layout, the answers read from it, and the batch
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
#include "programs/xvald/xvald_answers.hpp"
#include "support/answers_builder.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"
#include "support/template_log.hpp"

namespace {

using fortio::pad;
using frame::AnswerRecord;
using support::bytes_of;
using xvald::answer_table;

// A full-length record filled from a seed. Different seeds keep the records of one file apart, so
// reading the wrong one shows up.
AnswerRecord patterned(unsigned seed) {
    return AnswerRecord(answer_table(), support::patterned_bytes(xvald::kAnswerRecl, seed));
}

}  // namespace

TEST(XvaldAnswers, FieldsTileTheRecord) {
    // Counts how many fields claim each byte. A 0 after the first four bytes is a gap in the
    // layout and a 2 is an overlap; bytes 0 to 3 belong to no field.
    std::vector<int> owners(xvald::kAnswerRecl, 0);
    for (const auto& f : answer_table().fields())
        for (int e = 0; e < f.elements(); ++e)
            for (std::size_t b = 0; b < f.length; ++b) ++owners[f.offset + e * f.element_step() + b];
    for (std::size_t i = 0; i < owners.size(); ++i) ASSERT_EQ(owners[i], i < 4 ? 0 : 1) << "byte " << i;
    const auto names = answer_table().batch_names();
    ASSERT_EQ(names.size(), 49u);
    EXPECT_EQ(names[1], "NUMANIS");
    // The first index runs fastest: names 2 to 4 are AX(1,1) to AX(3,1), and AX(1,2) follows at 5.
    EXPECT_EQ(names[2], "AX(1,1)");
    EXPECT_EQ(names[5], "AX(1,2)");
    EXPECT_EQ(names[48], "NODETAIL");
    // Offsets of single elements in bytes. AX(2,4) is element 10 counting from 0 and AX(3,5) is
    // element 14, so they lie 4 elements of 4 bytes apart: 316 + 16 = 332.
    const std::vector<std::pair<std::string, std::size_t>> layout = {
        {"AX(2,4)", 316}, {"AX(3,5)", 332},  {"SILL(5)", 196},  {"RANGE(1)", 224},
        {"IACC", 436},    {"NODETAIL", 440}, {"MINPT", 412},    {"TILTTYPE", 432},
    };
    for (const auto& [name, offset] : layout) {
        // Set by batch_name to the element within the field, counted from 0, which is why it
        // multiplies the step directly.
        int e = 0;
        const frame::AnswerField* f = answer_table().batch_name(name, e);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->offset + static_cast<std::size_t>(e) * f->element_step(), offset) << name;
    }
}

TEST(XvaldAnswers, AnswersAndModelOfTheRecord) {
    support::ScratchDir dir;
    AnswerRecord r = patterned(5);
    // The two records in front have other seeds, so the byte comparison also proves that record 3
    // was the one read.
    support::write_answer_set("XVALD.ANS", {patterned(1), patterned(2), r}, 3);
    const AnswerRecord back = support::read_answer_record("XVALD.ANS", answer_table(), 3);
    EXPECT_EQ(bytes_of(back), bytes_of(r));

    r.set_int("INTERPL", 0);
    r.set_int("IDPEXTRA", 2);
    r.set_real("KMEAN", -999.99f);
    r.set_int("UKLABNUM", 7);
    r.set_int("DATATYPE", 1);
    r.set_int("INPUTLABEL", 12);
    r.set_int("NUMVGMS", 2);
    // Indices here count from 1 and the model's arrays from 0. AX reverses its order as well:
    // element 2, 4 of the record is AX[3][1] in the model.
    r.set_real("RANGE", 150.0f, 2);
    r.set_real("AX", 3.5f, 2, 4);
    r.set_real("AROT(2)", 12.0f);
    const xvald::Answers a = xvald::read_answers(r);
    EXPECT_EQ(a.INTERPL, 0);
    EXPECT_EQ(a.IDPEXTRA, 2);
    EXPECT_EQ(a.KMEAN, -999.99f);
    EXPECT_EQ(a.UKLABNUM, 7);
    EXPECT_EQ(a.DATATYPE, 1);
    EXPECT_EQ(a.INPUTLABEL, 12);
    EXPECT_EQ(a.model.NUMVGMS, 2);
    EXPECT_EQ(a.model.RANGE[1], 150.0f);
    EXPECT_EQ(a.model.AX[3][1], 3.5f);
    EXPECT_EQ(a.model.AROT[1], 12.0f);
}

// Record 1 names record 3: the template changes record 3 only.
TEST(XvaldAnswers, OverrideChangesTheCurrentRecord) {
    support::ScratchDir dir;
    const AnswerRecord r1 = patterned(1), r3 = patterned(3);
    support::write_answer_set("XVALD.ANS", {r1, patterned(2), r3}, 3);
    // Read back from the file after writing, because the set's own record number is stored in
    // record 1 and r1 need not hold it.
    const std::string record1 = bytes_of(support::read_answer_record("XVALD.ANS", answer_table(), 1));
    std::ofstream("SET.TPL", std::ios::binary) << "NUGGET = 0.5\r\n";
    // Filled in by the call; 0 is no record number, so the check for 3 cannot pass by accident.
    std::int32_t current = 0;
    const AnswerRecord got = support::override_and_read(dir, answer_table(), xvald::kAnswerChannel,
                                                        xvald::kAnswerFile, "SET.TPL", current);
    EXPECT_EQ(current, 3);

    EXPECT_EQ(got.get_real("NUGGET"), 0.5f);
    EXPECT_EQ(bytes_of(support::read_answer_record("XVALD.ANS", answer_table(), 1)), record1);
    const std::string new_r3 = bytes_of(support::read_answer_record("XVALD.ANS", answer_table(), 3));
    // NUGGET takes bytes 220 to 223. Comparing both sides of it shows that the template touched
    // nothing else in the record.
    EXPECT_EQ(new_r3.substr(0, 220), bytes_of(r3).substr(0, 220));
    EXPECT_EQ(new_r3.substr(224), bytes_of(r3).substr(224));
}

TEST(XvaldAnswers, TemplateLines) {
    // One template and its outcome: the number of refused lines, the log if it matters, and a look
    // at the record afterwards.
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int errors;
        std::vector<std::string> log;  // empty: not compared
        std::function<void(const AnswerRecord&)> check;
    };
    const std::string warn = "  WARNING: Unknown Variable name = ";
    // Integers are rounded before the bounds are tested: 2.5 becomes 3, and 0.4 is reported as 0.
    // Unknown names only give a warning and do not count as errors.
    const Case cases[] = {
        {"NUMANIS 2.5 gives 3", {"NUMANIS = 2.5"}, 0, {},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("NUMANIS"), 3); }},
        {"TILTTYPE 0.4 refused", {"TILTTYPE = 0.4"}, 1,
         {"  Bounds error for TILTTYPE", "  Entered as            0", " " + pad(" Minimum Value = 1", 32),
          " " + pad(" Maximum Value = 2", 32), ""},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("TILTTYPE"), 1); }},
        {"MINPT 0 refused", {"MINPT = 0"}, 1, {},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("MINPT"), 4); }},
        {"MINPT beyond its None limit", {"MINPT = 200000000"}, 1, {}, nullptr},
        {"IACC and NODETAIL bounds", {"IACC = 0", "NODETAIL = 2", "IACC = 5"}, 1, {},
         [](const AnswerRecord& r) {
             // Both later lines took effect, so the single error belongs to IACC = 0 and a refused
             // line does not stop the rest.
             EXPECT_EQ(r.get_int("IACC"), 5);
             EXPECT_EQ(r.get_int("NODETAIL"), 2);
         }},
        {"past the batch range", {"SILL(6) = 1", "AX(4,1) = 2"}, 0, {warn + "SILL(6)", warn + "AX(4,1)"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_real("SILL", 6), 0.0f); }},
        {"further values raise the first index", {"AX(1,1) = 10 20 30"}, 0, {},
         [](const AnswerRecord& r) {
             EXPECT_EQ(r.get_real("AX", 1, 1), 10.0f);
             EXPECT_EQ(r.get_real("AX", 2, 1), 20.0f);
             EXPECT_EQ(r.get_real("AX", 3, 1), 30.0f);
             // The three values fill the first index only and do not run on into the next column.
             EXPECT_EQ(r.get_real("AX", 1, 2), 0.0f);
         }},
        {"no batch names for the rest", {"LOGFLAG = 1", "INPUTLABEL = 3"}, 0,
         {warn + "LOGFLAG", warn + "INPUTLABEL"}, nullptr},
        {"an integer beyond 4 bytes", {"NUMVGMS = 10000000000"}, 1, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::ScratchDir dir;
        AnswerRecord rec(answer_table());
        // Starting values within the bounds, so a refused line can be seen to leave 1 and 4
        // standing.
        rec.set_int("TILTTYPE", 1);
        rec.set_int("MINPT", 4);
        const AnswerRecord before = rec;
        // Starts at a count no case expects, so a call that leaves it unset fails.
        int errors = -1;
        const auto log = support::apply_lines(dir, answer_table(), rec, c.lines, errors);
        EXPECT_EQ(errors, c.errors);
        if (!c.log.empty()) {
            EXPECT_EQ(log, c.log);
        }
        if (c.check) c.check(rec);
        // If each line was refused the record must be unchanged to the byte. A case with one error
        // in three lines is left to its own check.
        if (c.errors == static_cast<int>(c.lines.size())) {
            EXPECT_EQ(bytes_of(rec), bytes_of(before));
        }
    }
}
