// HULDXF.ANS: the record layout, the 518 batch names and the setter's
// answers to a template, with their log lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "programs/huldxf/huldxf_answers.hpp"
#include "support/answers_builder.hpp"
#include "support/project_builder.hpp"
#include "support/template_log.hpp"
#include "support/text_file_builder.hpp"

namespace {

using frame::AnswerRecord;
using huldxf::huldxf_answers;

// Where two records differ: the first and the last differing byte, or
// {-1, -1} when they are the same.
std::pair<long, long> changed_bytes(const std::string& a, const std::string& b) {
    // Both results stay -1 until a difference turns up. The first is then set once and the last
    // moves on with each later difference, so a single changed byte gives two equal indexes.
    long first = -1, last = -1;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k)
        if (a[k] != b[k]) {
            if (first < 0) first = static_cast<long>(k);
            last = static_cast<long>(k);
        }
    return {first, last};
}

// Values are written by name and read back twice, once at fixed byte offsets and once through
// decode_answers, so the layout table and the decoder are both held to the same positions.
TEST(HuldxfAnswers, FieldsTileTheRecordAndNamesComeInTheSettersOrder) {
    const std::vector<int> cover = support::field_coverage(huldxf_answers());
    ASSERT_EQ(cover.size(), huldxf::kAnswerRecordLength);
    // The first four bytes belong to no named field. From byte 4 on the count has to be 1, which
    // rules out gaps as well as overlaps between fields.
    for (std::size_t b = 0; b < cover.size(); ++b) ASSERT_EQ(cover[b], b < 4 ? 0 : 1) << "byte " << b;

    // The 18 single fields come first, then five arrays of 100 elements each, which makes 18 + 500
    // = 518 names.
    std::vector<std::string> want = {"ANSNAME", "NUMROK",  "NUMFILES", "MODEL",   "GLAB",  "GMOD",
                                     "ROCKLABEL", "ROCKMODEL", "IC1",  "IC2",     "IR1",   "IR2",
                                     "ISTARTL", "ISTOPL",  "MINED",    "UNMINED", "WRITEFACEFILE", "WRITEDXFFILE"};
    // This is the order of the names, not of the bytes: in the record MINVAL (88) and MAXVAL (488)
    // lie before ROCKS (920).
    for (const char* array : {"ROCKS", "MAXVAL", "MINVAL", "FILEROOT", "ACADLAYER"})
        for (int i = 1; i <= 100; ++i) want.push_back(std::string(array) + "(" + std::to_string(i) + ")");
    EXPECT_EQ(want.size(), 518u);
    EXPECT_EQ(huldxf_answers().batch_names(), want);

    // Fields where the run reads them.
    AnswerRecord r(huldxf_answers());
    // A newly built record already holds this number, before any field has been set.
    EXPECT_EQ(fortio::get_i32(r.bytes(), 68), 22212);
    r.set_real("MINVAL", 1.5f, 100);
    r.set_real("MAXVAL", 2.5f, 1);
    r.set_int("ROCKS", 77, 100);
    r.set_text("FILEROOT", "PIT", 100);
    r.set_text("ACADLAYER", "ORE", 5);
    r.set_int("ROCKMODEL", 4);
    // Subscripts in names start at 1, so element 100 lies 99 elements past the start: 88 + 396 =
    // 484, the last four bytes before MAXVAL begins at 488.
    EXPECT_EQ(fortio::get_f32(r.bytes(), 88 + 99 * 4), 1.5f);
    EXPECT_EQ(fortio::get_f32(r.bytes(), 488), 2.5f);
    EXPECT_EQ(fortio::get_i32(r.bytes(), 920 + 99 * 4), 77);
    EXPECT_EQ(fortio::get_text(r.bytes(), 4920 + 99 * 128, 128), fortio::pad("PIT", 128));
    // ACADLAYER starts at 17720, right after the hundredth FILEROOT (4920 + 100 * 128). Its fifth
    // element of 32 bytes is therefore at 17720 + 4 * 32 = 17848.
    EXPECT_EQ(fortio::get_text(r.bytes(), 17848, 32), fortio::pad("ORE", 32));
    EXPECT_EQ(fortio::get_i32(r.bytes(), 20936), 4);
    // The decoded arrays count from 0, so MINVAL(100) is found at index 99 and ACADLAYER(5) at
    // index 4.
    const huldxf::Answers a = huldxf::decode_answers(r);
    EXPECT_EQ(a.MINVAL[99], 1.5f);
    EXPECT_EQ(a.ROCKS[99], 77);
    EXPECT_EQ(a.FILEROOT[99], fortio::pad("PIT", 128));
    EXPECT_EQ(a.ACADLAYER[4], fortio::pad("ORE", 32));
    EXPECT_EQ(a.ROCKMODEL, 4);
}

// An override through the answer set on disk: the reserved stretches come
// back byte for byte, and only the named field changes.
TEST(HuldxfAnswers, OverrideRewritesOnlyTheNamedFieldOfTheCurrentRecord) {
    support::ProjectFolder folder(support::grid_project(12, 8, 5));
    const AnswerRecord r1 = support::patterned_record(huldxf_answers(), 1);
    const AnswerRecord r2 = support::patterned_record(huldxf_answers(), 2);
    const AnswerRecord r3 = support::patterned_record(huldxf_answers(), 3);

    struct Case {
        std::int32_t current;
        std::string line;
        long first, last;  // the bytes the line may change
    };
    // The byte ranges include both ends: 17848 to 17879 is the whole 32-byte layer, since the
    // short text is padded with blanks over the old contents, and 72 to 75 is one 4-byte integer.
    // A line holding only a comment changes nothing.
    const std::vector<Case> cases = {
        {1, "ACADLAYER(5) = \"WASTE\"", 17848, 17879},
        {3, "NUMROK = 5", 72, 75},
        {1, "! nothing but a comment", -1, -1},
    };
    for (const Case& c : cases) {
        const std::vector<AnswerRecord> set = {r1, r2, r3};
        // The set is written anew for each case, so no override carries over into the next one.
        support::write_answer_set("HULDXF.ANS", set, c.current);
        std::vector<std::string> before;
        // The reference bytes are read back from the disk too, so the comparison shows only what
        // the override changed and not what writing the set did.
        for (int n = 1; n <= 3; ++n)
            before.push_back(support::record_bytes(support::read_answer_record("HULDXF.ANS", huldxf_answers(), n)));
        support::write_lines("t.tpl", {c.line});
        std::int32_t current = 0;
        const AnswerRecord got = support::override_and_read(folder, huldxf_answers(), 2, "HULDXF.ANS", "t.tpl", current);
        EXPECT_EQ(current, c.current) << c.line;
        for (int n = 1; n <= 3; ++n) {
            const std::string after =
                support::record_bytes(support::read_answer_record("HULDXF.ANS", huldxf_answers(), n));
            const auto diff = changed_bytes(before[static_cast<std::size_t>(n - 1)], after);
            if (n == c.current)
                EXPECT_EQ(diff, std::make_pair(c.first, c.last)) << c.line << ", record " << n;
            else
                EXPECT_EQ(diff, std::make_pair(-1L, -1L)) << c.line << ", record " << n;
        }
        // The record handed back to the caller must agree with the current one on disk.
        EXPECT_EQ(support::record_bytes(got),
                  support::record_bytes(support::read_answer_record("HULDXF.ANS", huldxf_answers(), c.current)));
    }
}

TEST(HuldxfAnswers, SetterChecksKindsRoundsIntegersAndKeepsToTheBounds) {
    // The grid supplies the upper limits logged as NCOL, NROW and NLEV: with 12, 8 and 5 of them,
    // IC1 = 12 passes while IC1 = 13, IR2 = 9 and ISTARTL = 6 are refused.
    support::ProjectFolder folder(support::grid_project(12, 8, 5));
    const std::string min1 = "  Minimum Value = 1              ";
    const std::string none_min = "  Minimum Value = None           ";
    const std::string none_max = "  Maximum Value = None           ";
    // A refused value logs five lines, the last one empty. The entered value is passed in already
    // set to its column width, while the two limit lines are padded to 33 characters here.
    auto bounds = [](const std::string& name, const std::string& entered, const std::string& lo,
                     const std::string& hi) {
        return std::vector<std::string>{"  Bounds error for " + name, "  Entered as " + entered,
                                        fortio::pad("  Minimum Value = " + lo, 33),
                                        fortio::pad("  Maximum Value = " + hi, 33), ""};
    };
    // Longer than the 32 characters of a layer: the log still shows all 40.
    const std::string forty(40, 'L');
    struct Case {
        std::vector<std::string> lines;
        // Only refused values and wrong types count as errors. An unknown name gives a warning and
        // leaves the count at 0, and a subscript must be spelled exactly, so ROCKS(01) is unknown.
        int errors;
        std::vector<std::string> log;
    };
    // Integers are rounded before the bounds are checked, with halves going away from zero: 100.4
    // becomes 100 and passes, 100.5 becomes 101 and is refused, 0.5 becomes 1 and passes, -0.5
    // becomes -1 and is refused. Several numbers fill successive elements, but of several strings
    // only the first is taken. IC1 = 9 with IC2 = 3 is accepted, as each value is checked only
    // against its own limits.
    const std::vector<Case> cases = {
        {{"numrok = 7"}, 0, {" NUMROK set to            7"}},
        {{"NUMROK = 100.4"}, 0, {" NUMROK set to          100"}},
        {{"NUMROK = 100.5"}, 1, bounds("NUMROK", "         101", "1", "100")},
        {{"NUMROK = 0.5"}, 0, {" NUMROK set to            1"}},
        {{"MODEL = -0.4"}, 0, {" MODEL set to            0"}},
        {{"MODEL = -0.5"}, 1, bounds("MODEL", "          -1", "0", "2")},
        {{"IC1 = 12"}, 0, {" IC1 set to           12"}},
        {{"IC1 = 13"}, 1, bounds("IC1", "          13", "1", "NCOL")},
        {{"IR2 = 9"}, 1, bounds("IR2", "           9", "1", "NROW")},
        {{"ISTARTL = 6"}, 1, bounds("ISTARTL", "           6", "1", "NLEV")},
        {{"ISTOPL = 6"}, 1, bounds("ISTOPL", "           6", "1", "NLEV")},
        {{"IC1 = 9", "IC2 = 3"}, 0, {" IC1 set to            9", " IC2 set to            3"}},
        {{"ROCKLABEL = 0"}, 1, bounds("ROCKLABEL", "           0", "1", "99")},
        {{"ROCKMODEL = 0"}, 0, {" ROCKMODEL set to            0"}},
        {{"MINVAL(5) = 100000000"}, 0, {" MINVAL(5) set to   0.1000000E+09"}},
        {{"MINVAL(5) = -100000000"}, 0, {" MINVAL(5) set to  -0.1000000E+09"}},
        {{"MINVAL(5) = 200000000"}, 1,
         {"  Bounds error for MINVAL(5)", "  Entered as   0.2000000E+09", none_min, none_max, ""}},
        {{"ROCKS(7) = 3000000000"}, 1, bounds("ROCKS(7)", "  3000000000", "0", "9999")},
        {{"ROCKS(1) = 5 7 9"}, 0, {" ROCKS(1) set to            5", " ROCKS(2) set to            7",
                                   " ROCKS(3) set to            9"}},
        {{"ACADLAYER(3) = \"" + forty + "\""}, 0, {" ACADLAYER(3) set to \"" + forty + "\""}},
        {{"ACADLAYER(1) = \"\""}, 0, {" ACADLAYER(1) set to \"\""}},
        {{"ACADLAYER(1) = \"ORE\" \"WASTE\""}, 0, {" ACADLAYER(1) set to \"ORE\""}},
        {{"ROCKS(101) = 1"}, 0, {"  WARNING: Unknown Variable name = ROCKS(101)"}},
        {{"ROCKS(0) = 1"}, 0, {"  WARNING: Unknown Variable name = ROCKS(0)"}},
        {{"ROCKS(01) = 1"}, 0, {"  WARNING: Unknown Variable name = ROCKS(01)"}},
        {{"FILEROOT = \"PIT\""}, 0, {"  WARNING: Unknown Variable name = FILEROOT"}},
        {{"WRITEDXFFILE = \"1\""}, 1, {"  Illegal type (string) for input variable WRITEDXFFILE"}},
        {{"FILEROOT(2) = 5"}, 1, {"  Illegal type (number) for input variable FILEROOT(2)"}},
        {{"NUMROK = 7", "NUMROK = 101"}, 1,
         {" NUMROK set to            7", "  Bounds error for NUMROK", "  Entered as          101", min1,
          "  Maximum Value = 100            ", ""}},
    };
    for (const Case& c : cases) {
        AnswerRecord r = support::patterned_record(huldxf_answers(), 7);
        // Starts at a value no case expects, so a count that was never filled in would fail.
        int errors = -1;
        const auto log = support::apply_lines(folder, huldxf_answers(), r, c.lines, errors);
        EXPECT_EQ(errors, c.errors) << c.lines.back();
        EXPECT_EQ(log, c.log) << c.lines.back();
    }
}

TEST(HuldxfAnswers, AcceptedValuesLandInTheirFieldsAndRefusedOnesLeaveThemAlone) {
    support::ProjectFolder folder(support::grid_project(12, 8, 5));
    AnswerRecord r = support::patterned_record(huldxf_answers(), 7);
    // The digits at the end make the cut visible: the first 32 characters are 30 times L followed
    // by 01.
    const std::string forty = std::string(30, 'L') + "0123456789";
    int errors = -1;
    // The lines act on one record in this order, so NUMROK = 101 meets the 7 stored just before
    // it.
    support::apply_lines(folder, huldxf_answers(), r,
                         {"NUMROK = 7", "NUMROK = 101", "MODEL = -0.4", "IC1 = 9", "IC2 = 3",
                          "ROCKS(1) = 5 7 9", "MINVAL(5) = -100000000", "MAXVAL(100) = 2.5",
                          "ACADLAYER(3) = \"" + forty + "\"", "ACADLAYER(1) = \"ORE\" \"WASTE\"",
                          "ACADLAYER(4) = \"\"", "FILEROOT(100) = \"C:\\pits\\final\"",
                          "ANSNAME = \"" + std::string(70, 'T') + "\""},
                         errors);
    EXPECT_EQ(errors, 1);
    const huldxf::Answers a = huldxf::decode_answers(r);
    EXPECT_EQ(a.NUMROK, 7);  // the refused 101 left the earlier value
    EXPECT_EQ(a.MODEL, 0);
    EXPECT_EQ(a.IC1, 9);
    EXPECT_EQ(a.IC2, 3);
    EXPECT_EQ(a.ROCKS[0], 5);
    EXPECT_EQ(a.ROCKS[1], 7);
    EXPECT_EQ(a.ROCKS[2], 9);
    // The lower limit itself is accepted, and a 4-byte real holds 1e8 exactly, so plain equality
    // works.
    EXPECT_EQ(a.MINVAL[4], -1e8f);
    EXPECT_EQ(a.MAXVAL[99], 2.5f);
    EXPECT_EQ(a.ACADLAYER[2], forty.substr(0, 32));
    EXPECT_EQ(a.ACADLAYER[0], fortio::pad("ORE", 32));
    // The second string, WASTE, does not run on into the next element, which keeps its pattern
    // bytes.
    EXPECT_EQ(a.ACADLAYER[1], support::patterned_record(huldxf_answers(), 7).get_text("ACADLAYER", 2));
    // An empty string is a real value: it blanks the field instead of leaving the old text.
    EXPECT_EQ(a.ACADLAYER[3], std::string(32, ' '));
    EXPECT_EQ(a.FILEROOT[99], fortio::pad("C:\\pits\\final", 128));
    // Text that is too long is cut to the field, here from 70 characters to 64, without counting
    // as an error.
    EXPECT_EQ(a.ANSNAME, std::string(64, 'T'));
}

}  // namespace
