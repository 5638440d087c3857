// SRFPRO.ANS: the record layout, the 110 batch names with their bounds and
// log lines, and the surface table numbered from 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "programs/srfpro/srfpro_answers.hpp"
#include "support/answers_builder.hpp"
#include "support/project_builder.hpp"
#include "support/template_log.hpp"

namespace {

using frame::AnswerRecord;
using srfpro::srfpro_answers;

// Coverage is a count of fields per byte: no field claims the first four bytes, and each later
// byte must belong to exactly one, so a gap shows as 0 and an overlap as 2.
TEST(SrfproAnswers, FieldsTileTheRecordAndTheSurfacesRunFromZero) {
    const std::vector<int> cover = support::field_coverage(srfpro_answers());
    ASSERT_EQ(cover.size(), srfpro::kAnswerRecordLength);
    for (std::size_t b = 0; b < cover.size(); ++b) ASSERT_EQ(cover[b], b < 4 ? 0 : 1) << "byte " << b;
    const std::vector<std::string> names = srfpro_answers().batch_names();
    // Ten names come before ITOPO(0), and ITOPO has an entry for each surface 0 to 99, which gives
    // 10 + 100.
    ASSERT_EQ(names.size(), 110u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 11),
              (std::vector<std::string>{"PT1E", "PT1N", "PT2E", "PT2N", "TOL", "ZBOT", "ZTOP", "PENELEV", "PENTOPO",
                                        "ANSNAME", "ITOPO(0)"}));
    EXPECT_EQ(names.back(), "ITOPO(99)");

    AnswerRecord z(srfpro_answers());
    z.set_int("ITOPO", 7, 0);
    z.set_int("ITOPO", 9, 99);
    z.set_real8("PT2N", 6912345.25);
    z.set_real("OVERTOL", 0.5f);
    z.set_text("SECNAME", "NORTH 12");
    // ITOPO entries are 4 bytes apart from byte 132, so entry 99 lies at 132 + 4 x 99 = 528.
    // Writing both ends of the array pins the base and the stride.
    EXPECT_EQ(fortio::get_i32(z.bytes(), 132), 7);
    EXPECT_EQ(fortio::get_i32(z.bytes(), 528), 9);
    EXPECT_EQ(fortio::get_f64(z.bytes(), 96), 6912345.25);
    EXPECT_EQ(fortio::get_f32(z.bytes(), 576), 0.5f);
    EXPECT_EQ(fortio::get_text(z.bytes(), 620, 64), fortio::pad("NORTH 12", 64));
    const srfpro::Answers a = srfpro::decode_answers(z);
    EXPECT_EQ(a.ITOPO[0], 7);
    EXPECT_EQ(a.ITOPO[99], 9);
    EXPECT_EQ(a.PT2N, 6912345.25);
    EXPECT_EQ(a.OVERTOL, 0.5f);
    // Index 100 is one past the last surface. It must throw, since the bytes after entry 99 belong
    // to other fields.
    EXPECT_THROW(z.get_int("ITOPO", 100), std::logic_error);
}

TEST(SrfproAnswers, BatchNamesWithTheirBoundsAndLogLines) {
    support::ProjectFolder folder(support::grid_project(12, 8, 6));
    // Builds the five lines logged for a refused value. The two limit lines are padded with blanks
    // to 33 characters and an empty line closes the group, so the comparison is exact in trailing
    // blanks too.
    auto bounds = [](const std::string& name, const std::string& entered, const std::string& lo,
                     const std::string& hi) {
        return std::vector<std::string>{"  Bounds error for " + name, "  Entered as " + entered,
                                        fortio::pad("  Minimum Value = " + lo, 33),
                                        fortio::pad("  Maximum Value = " + hi, 33), ""};
    };
    struct Case {
        std::string line;
        int errors;
        std::vector<std::string> log;
    };
    // Integers are rounded before the bounds are checked: 2.5 is stored as 3, -0.4 becomes 0 and
    // passes, while 99.6 becomes 100 and is refused against 99. PT1E can be refused although both
    // its limits print as None. ITOPO takes no 0 from a template, though a record may hold one. An
    // unknown name is a warning and does not add to the error count.
    const std::vector<Case> cases = {
        {"PT1E = 600000000", 1, bounds("PT1E", "  0.6000000E+09", "None", "None")},
        {"PT1E = 100000000", 0, {" PT1E set to   0.1000000E+09"}},
        {"TOL = -1", 1, bounds("TOL", "  -1.000000    ", "0.", "None")},
        {"TOL = 0", 0, {" TOL set to   0.0000000    "}},
        {"ITOPO(4) = 0", 1, bounds("ITOPO(4)", "           0", "1", "99")},
        {"itopo(0) = 5", 0, {" ITOPO(0) set to            5"}},
        {"PENTOPO = 2.5", 0, {" PENTOPO set to            3"}},
        {"PENTOPO = -0.4", 0, {" PENTOPO set to            0"}},
        {"PENTOPO = 99.6", 1, bounds("PENTOPO", "         100", "0", "99")},
        {"PENELEV = 100", 1, bounds("PENELEV", "         100", "0", "99")},
        {"VEXAG = 2", 0, {"  WARNING: Unknown Variable name = VEXAG"}},
        {"ITOPO(100) = 2", 0, {"  WARNING: Unknown Variable name = ITOPO(100)"}},
        {"ANSNAME = 5", 1, {"  Illegal type (number) for input variable ANSNAME"}},
        {"PT1E = \"1\"", 1, {"  Illegal type (string) for input variable PT1E"}},
    };
    for (const Case& c : cases) {
        AnswerRecord r(srfpro_answers());
        const std::string before = support::record_bytes(r);
        // Starting from -1 shows up a call that never sets the count, which a start of 0 would
        // hide.
        int errors = -1;
        const auto log = support::apply_lines(folder, srfpro_answers(), r, {c.line}, errors);
        EXPECT_EQ(errors, c.errors) << c.line;
        EXPECT_EQ(log, c.log) << c.line;
        // Refused values and unknown names alike must leave the record as it was, byte for byte.
        if (c.errors > 0 || c.log[0].find("WARNING") != std::string::npos) {
            EXPECT_EQ(support::record_bytes(r), before) << c.line << ": nothing set";
        }
    }
}

TEST(SrfproAnswers, TemplateValuesLandInTheirFields) {
    support::ProjectFolder folder(support::grid_project(12, 8, 6));
    AnswerRecord r(srfpro_answers());
    int errors = -1;
    // A list of values fills consecutive entries from the one named, so "ITOPO(3) = 4 5 6" sets
    // entries 3, 4 and 5.
    const auto log = support::apply_lines(folder, srfpro_answers(), r,
                                          {"PT1E = 512345.67", "PT2N = 100000000", "ITOPO(3) = 4 5 6",
                                           "ITOPO(0) = 1", "PENTOPO = -0.4", "ZTOP = 1250.5",
                                           "ANSNAME = \"Profiles &P&\""},
                                          errors);
    EXPECT_EQ(errors, 0);
    // As a 4-byte real the value would be 512345.65625, because the spacing there is 1/32.
    EXPECT_EQ(r.get_real8("PT1E"), 512345.67);  // the digits, not the 4-byte value widened
    EXPECT_EQ(r.get_real8("PT2N"), 100000000.0);
    // Walks all the surfaces, so a value that strays into an entry the template did not name is
    // caught as well.
    for (int s = 0; s < srfpro::kSurfaces; ++s) {
        const int want = s == 0 ? 1 : s == 3 ? 4 : s == 4 ? 5 : s == 5 ? 6 : 0;
        EXPECT_EQ(r.get_int("ITOPO", s), want) << "ITOPO(" << s << ")";
    }
    EXPECT_EQ(r.get_int("PENTOPO"), 0);
    EXPECT_EQ(r.get_real("ZTOP"), 1250.5f);
    EXPECT_EQ(r.get_text("ANSNAME"), fortio::pad("Profiles &P&", 64));
    // Each entry of a list is logged under its own name, even though the template line names just
    // the first.
    EXPECT_NE(std::find(log.begin(), log.end(), " ITOPO(5) set to            6"), log.end());
}

TEST(SrfproAnswers, ABlankInsideTheBracketsIsNoName) {
    support::ProjectFolder folder(support::grid_project(12, 8, 6));
    AnswerRecord r(srfpro_answers());
    frame::BatchSetter setter(srfpro_answers(), r);
    const std::string before = support::record_bytes(r);
    std::string name = fortio::pad("ITOPO( 1)", 30);
    int error = -1;
    // The setter writes its log lines to channel 1001, so the file has to be open before the call
    // and closed before it is read back.
    fortio::channels().open_text(1001, folder.file("names.log"), fortio::Status::Replace);
    setter.UPDATEINPUT(name, "", frame::BatchNumber{5, 5}, 2, error);
    fortio::channels().close(1001);
    // The name with the blank is handled as an unknown one: a warning, no error and an unchanged
    // record.
    EXPECT_EQ(error, 0);
    EXPECT_EQ(support::record_bytes(r), before);
    EXPECT_EQ(support::read_lines(folder.file("names.log")),
              std::vector<std::string>{"  WARNING: Unknown Variable name = ITOPO( 1)"});
}

}  // namespace
