// ESTB.ANS: the record layout, reading the current set, the batch names and
// the setter's checks through the template reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "platform/cmdline.hpp"
#include "programs/estb/estb_answers.hpp"
#include "support/answers_builder.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

using frame::AnswerRecord;
using frame::AnswerTable;

namespace {

const AnswerTable& table() { return estb::estb_answers(); }

// A record whose every byte differs from its neighbours: any field moved,
// cut or rewritten by a reader shows.
AnswerRecord patterned(std::uint8_t seed) {
    // 131 is odd, so 256 consecutive bytes take 256 different values. With seed 7 the record
    // starts 7, 138, 13. Records with different seeds differ in every byte, so a reader that
    // returns the wrong record of a set is caught at any position.
    std::vector<std::byte> b(estb::kAnswerRecordLength);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::byte((i * 131 + seed) & 0xFF);
    return AnswerRecord(table(), std::move(b));
}

// The length is passed explicitly because the record holds zero bytes, which would end a plain C
// string. As a string, the record can be compared and cut with substr at byte offsets.
std::string bytes_of(const AnswerRecord& r) {
    return std::string(reinterpret_cast<const char*>(r.bytes().data()), r.bytes().size());
}

// Channel 1001 is where the template reader writes its messages, so it has to be open while f
// runs. It is closed before the file is read back, so that buffered lines are on disk. Replace
// makes each call start from an empty log.
std::vector<std::string> logged(const support::ScratchDir& dir, const std::function<void()>& f) {
    fortio::channels().open_text(1001, dir.file("run.log"), fortio::Status::Replace);
    f();
    fortio::channels().close(1001);
    return support::read_lines(dir.file("run.log"));
}

// Fills with blanks up to n characters and would also cut a longer text. The bound lines of a
// refusal are such a field of 32 characters behind one more blank.
std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

}  // namespace

TEST(EstbAnswers, FieldsTileTheRecord) {
    // Every byte after the current-set number belongs to exactly one field.
    std::vector<int> owners(estb::kAnswerRecordLength, 0);
    // Counts an owner for each byte of each element, using the element's length for its extent and
    // element_step for the distance to the next. A gap between elements leaves a 0 and an overlap
    // gives a 2, so both fail below.
    for (const auto& f : table().fields())
        for (int e = 0; e < f.elements(); ++e)
            for (std::size_t b = 0; b < f.length; ++b) ++owners[f.offset + e * f.element_step() + b];
    for (std::size_t i = 0; i < owners.size(); ++i) ASSERT_EQ(owners[i], i < 4 ? 0 : 1) << "byte " << i;
}

TEST(EstbAnswers, OffsetsOfTheRecord) {
    // i and j are the first and second subscript, counted from 1; a field without subscripts uses
    // 1, 1.
    struct Case {
        const char* name;
        int i, j;
        std::size_t offset;
    };
    // The first subscript varies fastest: AX(2,4) lies at 276 + 4 x 1 + 12 x 3 = 316. Lists are
    // checked at their first and last element, so a wrong element count shows: ANISO(10) at 136
    // ends just where VMODEL starts at 140. The three AROT entries are separate fields whose names
    // include the parentheses, not elements of one list.
    const Case cases[] = {
        {"ANSNAME", 1, 1, 4},      {"RESINT", 1, 1, 68},       {"INTERPL", 1, 1, 72},
        {"SECONDOUT", 1, 1, 76},   {"POWER", 1, 1, 80},        {"LOGFLAG", 1, 1, 84},
        {"LOGCONST", 1, 1, 88},    {"NUMVGMS", 1, 1, 92},      {"NUMANIS", 1, 1, 96},
        {"ANISO", 1, 1, 100},      {"ANISO", 10, 1, 136},      {"VMODEL", 1, 1, 140},
        {"VMODEL", 10, 1, 176},    {"SILL", 1, 1, 180},        {"SILL", 10, 1, 216},
        {"NUGGET", 1, 1, 220},     {"RANGE", 1, 1, 224},       {"RANGE", 10, 1, 260},
        {"AROT(1)", 1, 1, 264},    {"AROT(2)", 1, 1, 268},     {"AROT(3)", 1, 1, 272},
        {"AX", 1, 1, 276},         {"AX", 3, 1, 284},          {"AX", 1, 2, 288},
        {"AX", 2, 4, 316},         {"AX", 3, 5, 332},          {"IRESET", 1, 1, 336},
        {"IACC", 1, 1, 340},       {"RESREAL", 1, 1, 344},     {"RUNTITLE", 1, 1, 348},
        {"MINPT", 1, 1, 412},      {"UKLABNUM", 1, 1, 416},    {"NUMUKLAB", 1, 1, 420},
        {"UKVINTRP", 1, 1, 424},   {"ZONEVAR", 1, 1, 428},     {"TILTTYPE", 1, 1, 432},
        {"NODETAIL", 1, 1, 436},   {"UPDATE", 1, 1, 440},      {"STOREPASS", 1, 1, 444},
        {"PASSLABEL", 1, 1, 448},  {"PASSMODEL", 1, 1, 452},   {"PASSNUMBER", 1, 1, 456},
        {"INITPASS", 1, 1, 460},   {"INITPASSVALUE", 1, 1, 464}, {"DEBUGROW", 1, 1, 468},
        {"DEBUGCOLUMN", 1, 1, 472}, {"DEBUGLEVEL", 1, 1, 476}, {"ROT1LAB", 1, 1, 480},
        {"AR3LAB", 1, 1, 496},     {"ROT1MOD", 1, 1, 500},     {"AR3MOD", 1, 1, 516},
        {"DOONTHEFLY", 1, 1, 520}, {"USE_ROT1", 1, 1, 524},    {"USE_AR3", 1, 1, 540},
        {"RESTEXT", 1, 1, 544},    {"RESREALS", 1, 1, 1544},   {"RESREALS", 100, 1, 1940},
        {"RESINTS", 1, 1, 1944},   {"RESINTS", 97, 1, 2328},   {"ITSORT", 1, 1, 2332},
        {"OUTPUTLABEL", 1, 1, 2336}, {"INPUTLABEL", 1, 1, 2340},
    };
    for (const Case& c : cases) {
        const frame::AnswerField* f = table().field(c.name);
        // Fatal, because the field is dereferenced on the next line.
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(table().offset_of(*f, c.i, c.j), c.offset) << c.name << "(" << c.i << "," << c.j << ")";
    }
    // Offsets alone do not prove the length of a text. These two fill the space up to the next
    // field: 348 + 64 = 412 is MINPT and 544 + 1000 = 1544 is RESREALS.
    EXPECT_EQ(table().field("RUNTITLE")->length, 64u);
    EXPECT_EQ(table().field("RESTEXT")->length, 1000u);
}

// The expected list is built by hand in the table's order, which is not the order of the offsets:
// NUMANIS at 96 precedes INTERPL at 72, and INPUTLABEL precedes OUTPUTLABEL although it is stored
// after it.
TEST(EstbAnswers, BatchNamesInOrder) {
    std::vector<std::string> want = {"ANSNAME", "NUMANIS"};
    // The second index is the outer loop, giving AX(1,1), AX(2,1), AX(3,1), AX(1,2) and so on,
    // fifteen names.
    for (int i = 1; i <= 5; ++i)
        for (int k = 1; k <= 3; ++k) want.push_back("AX(" + std::to_string(k) + "," + std::to_string(i) + ")");
    for (const char* n : {"AROT(1)", "AROT(2)", "AROT(3)", "TILTTYPE", "INTERPL", "POWER", "NUMVGMS"})
        want.push_back(n);
    // The record has ten slots for each of these lists, but only the first five have a batch name.
    for (const char* base : {"ANISO", "VMODEL", "SILL", "RANGE"})
        for (int i = 1; i <= 5; ++i) want.push_back(std::string(base) + "(" + std::to_string(i) + ")");
    // UKLABNUM and UKVINTRP are known to a template only with the index (1), while the field
    // itself is looked up without it.
    for (const char* n :
         {"NUGGET", "MINPT", "ZONEVAR", "UKLABNUM(1)", "NUMUKLAB", "UKVINTRP(1)", "NODETAIL", "IRESET", "UPDATE",
          "STOREPASS", "PASSLABEL", "PASSMODEL", "PASSNUMBER", "INITPASS", "INITPASSVALUE", "DEBUGROW",
          "DEBUGCOLUMN", "DEBUGLEVEL", "ROT1LAB", "ROT2LAB", "ROT3LAB", "AR2LAB", "AR3LAB", "ROT1MOD", "ROT2MOD",
          "ROT3MOD", "AR2MOD", "AR3MOD", "DOONTHEFLY", "USE_ROT1", "USE_ROT2", "USE_ROT3", "USE_AR2", "USE_AR3",
          "ITSORT", "INPUTLABEL", "OUTPUTLABEL"})
        want.push_back(n);
    // Guards the hand-built list itself: 2 + 15 + 7 + 20 + 37 names.
    EXPECT_EQ(want.size(), 81u);
    EXPECT_EQ(table().batch_names(), want);
}

TEST(EstbAnswers, CurrentRecordOneRoundTrips) {
    support::ScratchDir dir;
    AnswerRecord r1 = patterned(7);
    AnswerRecord r2 = patterned(99);
    support::write_answer_set(dir.file("ESTB.ANS"), {r1, r2}, 1);
    // The first four bytes of record one hold the number of the current set, so the file has 1
    // there instead of the pattern. The expected record is given the same number after the file is
    // written.
    r1.set_pointer(1);
    // The file was written through dir.file but is opened by its bare name, so the scratch folder
    // has to be the current one while the test runs.
    fortio::channels().open_direct(2, "ESTB.ANS", fortio::Status::Old, estb::kAnswerRecordLength);
    const AnswerRecord got = estb::read_estb_answers(2);
    EXPECT_EQ(bytes_of(got), bytes_of(r1));
}

// The number of the current set is taken from record one alone. The result combines that number
// with the remaining bytes of the record it points to, here the third.
TEST(EstbAnswers, OtherCurrentSetKeepsTheNumberOfRecordOne) {
    support::ScratchDir dir;
    AnswerRecord r3 = patterned(51);
    r3.set_pointer(0x5A5A5A5A);  // read but not used
    support::write_answer_set(dir.file("ESTB.ANS"), {patterned(1), patterned(2), r3}, 3);
    fortio::channels().open_direct(2, "ESTB.ANS", fortio::Status::Old, estb::kAnswerRecordLength);
    const AnswerRecord got = estb::read_estb_answers(2);
    EXPECT_EQ(got.pointer(), 3);
    // Compared from byte 4 on, because the first four bytes of the third record hold 0x5A5A5A5A
    // and not the 3 that is returned.
    EXPECT_EQ(bytes_of(got).substr(4), bytes_of(r3).substr(4));
}

// Takes the whole load path: the TF= argument names a template that has only comment lines, so no
// field changes, yet the record goes through the reader. Comparing the complete file shows that
// neither the current record, its neighbour nor the set number is disturbed.
TEST(EstbAnswers, TemplateWithoutAnswersRewritesTheRecordUnchanged) {
    support::ScratchDir dir;
    AnswerRecord r1 = patterned(3);
    support::write_answer_set(dir.file("ESTB.ANS"), {r1, patterned(4)}, 2);
    std::ofstream(dir.file("NONAME.TPL"), std::ios::binary) << "! nothing to change\r\n!\r\n";
    const std::string before = fortio::read_all_text(dir.file("ESTB.ANS"));
    platform::set_arguments({"TF=NONAME.TPL"});
    frame::run().interactive = false;
    AnswerRecord got(table());
    const auto log = logged(dir, [&] { got = estb::load_estb_answers(); });
    // Arguments and the interactive switch are shared by the whole process. They are put back
    // before the first check, so a fatal failure below cannot leave them changed for later tests.
    platform::set_arguments({});
    frame::run().interactive = true;
    EXPECT_EQ(fortio::read_all_text(dir.file("ESTB.ANS")), before);
    EXPECT_FALSE(fortio::channels().is_open(estb::kAnswerChannel));
    // The file holds two records and the second is current, so its data starts four bytes into the
    // second record and runs to the end of the file.
    EXPECT_EQ(bytes_of(got).substr(4), before.substr(estb::kAnswerRecordLength + 4));
    EXPECT_EQ(got.pointer(), 2);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), " Batch Override Successful");
}

namespace {

// One template and its outcome. The lines are fed in order to a single call, errors is the count
// that call returns, and check looks at the record afterwards; a null check is skipped.
struct LineCase {
    const char* what;
    std::vector<std::string> lines;
    int errors;
    std::vector<std::string> log;  // empty: not compared
    std::function<void(const AnswerRecord&)> check;
};

// A plausible stored record: every reserved byte a sentinel.
AnswerRecord stored() {
    // The pattern stays in the fields not set here. The fields set below get known values, so a
    // refused entry can be recognised by the old value still being there.
    AnswerRecord r = patterned(17);
    r.set_pointer(1);
    r.set_text("ANSNAME", "Stored set");
    r.set_int("NUMANIS", 1);
    r.set_int("MINPT", 4);
    r.set_int("INTERPL", 1);
    r.set_int("NUMVGMS", 2);
    // All ten slots are filled, including those without a batch name, so that a write past slot 5
    // would be noticed.
    for (int i = 1; i <= 10; ++i) {
        r.set_real("SILL", 0.5f, i);
        r.set_int("ANISO", 1, i);
    }
    r.set_real("NUGGET", 0.25f);
    r.set_real("AROT(1)", 30.0f);
    r.set_real("AROT(2)", 5.0f);
    r.set_real("AROT(3)", 0.0f);
    // The value depends on the first index only: AX(1,i) is 10, AX(2,i) is 20 and AX(3,i) is 30. A
    // mix-up of the two indexes therefore shows.
    for (int k = 1; k <= 3; ++k)
        for (int i = 1; i <= 5; ++i) r.set_real("AX", 10.0f * k, k, i);
    r.set_int("NUMUKLAB", 1);
    r.set_int("PASSNUMBER", 2);
    return r;
}

const std::string kBounds = "  Bounds error for ";

}  // namespace

TEST(EstbAnswers, TemplateLines) {
    const std::string long_name(80, 'N');
    // A value out of bounds or of the wrong type counts as an error and leaves the field alone,
    // while an unknown name only logs a warning. Neither stops the lines after it. Integers are
    // rounded before the bounds are checked: for INTERPL, limited to 0 and 1, 1.5 becomes 2 and is
    // refused, whereas -0.4 becomes 0 and passes. A bound shown as None still has a fixed limit,
    // which lets 100000000 through and refuses 200000000.
    const LineCase cases[] = {
        {"names compared in upper case", {"numanis = 2"}, 0, {" NUMANIS set to            2"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("NUMANIS"), 2); }},
        {"MINPT rounds halves away from zero", {"MINPT = 2.5"}, 0, {" MINPT set to            3"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("MINPT"), 3); }},
        {"MINPT 0.4 rounds to 0 and is refused", {"MINPT = 0.4"}, 1,
         {kBounds + "MINPT", "  Entered as            0", " " + pad(" Minimum Value = 1", 32),
          " " + pad(" Maximum Value = None", 32), ""},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("MINPT"), 4); }},
        {"INTERPL 1.5 refused, -0.4 accepted", {"INTERPL = 1.5", "INTERPL = -0.4"}, 1, {},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("INTERPL"), 0); }},
        {"PASSNUMBER: None still has a limit", {"PASSNUMBER = -5", "PASSNUMBER = 200000000"}, 1, {},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("PASSNUMBER"), -5); }},
        {"NUGGET 1e8 accepted, 2e8 refused", {"NUGGET = 100000000", "NUGGET = 200000000"}, 1,
         {" NUGGET set to   0.1000000E+09", kBounds + "NUGGET", "  Entered as   0.2000000E+09",
          " " + pad(" Minimum Value = 0.", 32), " " + pad(" Maximum Value = None", 32), ""},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_real("NUGGET"), 1.0e8f); }},
        {"angle bounds of their own", {"AROT(3) = -90", "AROT(2) = -1", "AROT(1) = 360"}, 1, {},
         [](const AnswerRecord& r) {
             // Bounds are inclusive, so -90 and 360 are taken. The -1 is below the minimum 0 of
             // AROT(2), which keeps its stored 5 and gives the one error.
             EXPECT_EQ(r.get_real("AROT(3)"), -90.0f);
             EXPECT_EQ(r.get_real("AROT(2)"), 5.0f);
             EXPECT_EQ(r.get_real("AROT(1)"), 360.0f);
         }},
        {"the three angles on one line", {"AROT(1) = 45 10 -20"}, 0, {},
         [](const AnswerRecord& r) {
             // The second and third values go on to the next index, and each is checked against
             // the bounds of the angle it reaches: -20 would be refused for AROT(1) or AROT(2) but
             // is valid for AROT(3).
             EXPECT_EQ(r.get_real("AROT(1)"), 45.0f);
             EXPECT_EQ(r.get_real("AROT(2)"), 10.0f);
             EXPECT_EQ(r.get_real("AROT(3)"), -20.0f);
         }},
        {"a template cannot switch universal kriging off", {"NUMUKLAB = 0", "DEBUGROW = 0"}, 2, {},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("NUMUKLAB"), 1); }},
        {"slot 6 has no batch name", {"NUMVGMS = 8", "SILL(6) = 1"}, 0,
         {" NUMVGMS set to            8", "  WARNING: Unknown Variable name = SILL(6)"},
         [](const AnswerRecord& r) {
             // The count may be set to 8 although slots 6 to 8 cannot be filled by a template;
             // they keep what the record holds.
             EXPECT_EQ(r.get_int("NUMVGMS"), 8);
             EXPECT_EQ(r.get_real("SILL", 6), 0.5f);
         }},
        {"indexes are compared as written", {"SILL(01) = 1"}, 0,
         {"  WARNING: Unknown Variable name = SILL(01)"}, nullptr},
        {"further values raise the first index", {"SILL(1) = 1.5 2.0 0.5", "AX(1,2) = 100 50 25"}, 0, {},
         [](const AnswerRecord& r) {
             // Only the first index advances. Three values from SILL(1) fill slots 1 to 3, and
             // three from AX(1,2) fill AX(1,2), AX(2,2) and AX(3,2). It does not carry into the
             // second index: in the next case the value after AX(3,5) looks for AX(4,5), which is
             // unknown.
             EXPECT_EQ(r.get_real("SILL", 1), 1.5f);
             EXPECT_EQ(r.get_real("SILL", 2), 2.0f);
             EXPECT_EQ(r.get_real("SILL", 3), 0.5f);
             EXPECT_EQ(r.get_real("SILL", 4), 0.5f);
             EXPECT_EQ(r.get_real("AX", 1, 2), 100.0f);
             EXPECT_EQ(r.get_real("AX", 2, 2), 50.0f);
             EXPECT_EQ(r.get_real("AX", 3, 2), 25.0f);
             EXPECT_EQ(r.get_real("AX", 1, 3), 10.0f);
         }},
        {"AX(3,5) then past the table", {"AX(3,5) = 1 2"}, 0,
         {" AX(3,5) set to    1.000000    ", "  WARNING: Unknown Variable name = AX(4,5)"},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_real("AX", 3, 5), 1.0f); }},
        {"a name without index ignores further values", {"NUGGET = 0.1 0.2"}, 0, {},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_real("NUGGET"), 0.1f); }},
        {"a number for ANSNAME, a text for NUMANIS", {"ANSNAME = 5", "NUMANIS = \"two\""}, 2,
         {"  Illegal type (number) for input variable ANSNAME",
          "  Illegal type (string) for input variable NUMANIS"},
         [](const AnswerRecord& r) {
             // Both entries were refused for their type, so the stored text, blank-filled to its
             // 64 characters, and the stored number remain.
             EXPECT_EQ(r.get_text("ANSNAME"), pad("Stored set", 64));
             EXPECT_EQ(r.get_int("NUMANIS"), 1);
         }},
        {"long ANSNAME cut to 64", {"ANSNAME = \"" + long_name + "\""}, 0,
         {" ANSNAME set to \"" + long_name + "\""},
         [&](const AnswerRecord& r) { EXPECT_EQ(r.get_text("ANSNAME"), long_name.substr(0, 64)); }},
        {"one-element lists", {"UKLABNUM(1) = 7 8", "UKVINTRP(1) = 3"}, 0, {},
         [](const AnswerRecord& r) {
             // The 7 is stored. The 8 has no second element to go to, and it does not count as an
             // error.
             EXPECT_EQ(r.get_int("UKLABNUM"), 7);
             EXPECT_EQ(r.get_int("UKVINTRP"), 3);
         }},
        {"fields without batch names", {"IACC = 2", "LOGFLAG = 1", "RUNTITLE = \"x\""}, 0, {},
         [](const AnswerRecord& r) { EXPECT_EQ(r.get_int("IACC"), stored().get_int("IACC")); }},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        support::ScratchDir dir;
        // Each case starts from a fresh record, so no case depends on the changes of an earlier
        // one.
        AnswerRecord r = stored();
        const AnswerRecord before = r;
        // Starts at a value no expected count has, so a call that never ran cannot pass as one
        // without errors.
        int errors = -1;
        const auto log = logged(dir, [&] {
            std::size_t k = 0;
            // The reader pulls its lines from this function until it returns false, which stands
            // for the end of the template. The lines therefore need no file.
            errors = frame::apply_template(table(), r, [&](std::string& line) {
                if (k == c.lines.size()) return false;
                line = c.lines[k++];
                return true;
            });
        });
        EXPECT_EQ(errors, c.errors);
        if (!c.log.empty()) {
            EXPECT_EQ(log, c.log);
        }
        if (c.check) c.check(r);
        // Only the named fields change: every reserved byte stays.
        for (const char* reserved : {"RESINT", "SECONDOUT", "LOGFLAG", "LOGCONST", "IACC", "RESREAL",
                                     "RUNTITLE", "RESTEXT", "RESREALS", "RESINTS"}) {
            // The extent covers all elements of the field, for example 100 x 4 = 400 bytes for
            // RESREALS. LOGFLAG, IACC and RUNTITLE are named by the last case, so this also proves
            // that those lines had no effect.
            const frame::AnswerField* f = table().field(reserved);
            const std::size_t size = f->elements() * f->element_step();
            EXPECT_EQ(bytes_of(r).substr(f->offset, size), bytes_of(before).substr(f->offset, size)) << reserved;
        }
        // The number of the current set belongs to no field, so the loop above does not cover it.
        EXPECT_EQ(bytes_of(r).substr(0, 4), bytes_of(before).substr(0, 4));
    }
}

// Subscripts count from 1 in the record and from 0 in the model, and the two indexes of AX change
// places: AX(k,i) becomes AX[i-1][k-1]. The changed elements are unlike their neighbours, so a
// shifted or transposed copy fails.
TEST(EstbAnswers, VariogramModelOfTheAnswers) {
    AnswerRecord r = stored();
    r.set_int("NUMVGMS", 3);
    r.set_int("VMODEL", 4, 3);
    r.set_int("ANISO", 2, 3);
    r.set_real("RANGE", 120.0f, 10);
    r.set_real("ZONEVAR", 6.0f);
    r.set_real("AX", 7.0f, 2, 4);
    r.set_int("TILTTYPE", 2);
    const kriging::VariogramModel m = estb::variogram_model(r);
    EXPECT_EQ(m.NUMVGMS, 3);
    EXPECT_EQ(m.VMODEL[2], 4);
    EXPECT_EQ(m.ANISO[2], 2);
    // Slot 10 is checked for SILL and RANGE because the model takes all ten slots, not just
    // NUMVGMS of them or the five a template can reach.
    EXPECT_EQ(m.SILL[9], 0.5f);
    EXPECT_EQ(m.RANGE[9], 120.0f);
    EXPECT_EQ(m.NUGGET, 0.25f);
    EXPECT_EQ(m.ZONEVAR, 6.0f);
    EXPECT_EQ(m.NUMANIS, 1);
    EXPECT_EQ(m.AROT, (std::array<float, 3>{30.0f, 5.0f, 0.0f}));
    EXPECT_EQ(m.AX[3][1], 7.0f);  // AX(2,4)
    EXPECT_EQ(m.AX[4][2], 30.0f); // AX(3,5)
    EXPECT_EQ(m.TILTTYPE, 2);
}

namespace {

// The batch-override table as the answer set defines it: name, integer or
// real, offset of the field, and the bound texts of its messages.
struct BatchRow {
    // Spelled as in a template, with the index where the batch name has one.
    std::string name;
    bool integer;
    // Counted from 0 at the start of the record, so the four bytes of the set number are included.
    std::size_t offset;
    // Kept as text because the refusal message must show it exactly so: reals have a decimal
    // point, as in "0.", and integers do not. "None" marks a side without a stated bound.
    const char* min;
    const char* max;
};

// The offsets are written out here instead of being asked of the answer table, so a wrong entry
// there cannot confirm itself. ANSNAME is left out because it holds text and has no bounds.
std::vector<BatchRow> batch_rows() {
    std::vector<BatchRow> t = {{"NUMANIS", true, 96, "0", "5"}};
    for (int i = 1; i <= 5; ++i)
        for (int k = 1; k <= 3; ++k)
            t.push_back({"AX(" + std::to_string(k) + "," + std::to_string(i) + ")", false,
                         276 + 12 * std::size_t(i - 1) + 4 * std::size_t(k - 1), "0.", "None"});
    const std::vector<BatchRow> fixed = {
        {"AROT(1)", false, 264, "0.", "360."}, {"AROT(2)", false, 268, "0.", "90."},
        {"AROT(3)", false, 272, "-90.", "90."}, {"TILTTYPE", true, 432, "1", "2"},
        {"INTERPL", true, 72, "0", "1"},       {"POWER", false, 80, "0.", "None"},
        {"NUMVGMS", true, 92, "1", "10"}};
    t.insert(t.end(), fixed.begin(), fixed.end());
    // offset is that of slot 1; each further slot lies four bytes on, so RANGE(3) is at 224 + 8 =
    // 232.
    struct Listed {
        const char* base;
        bool integer;
        std::size_t offset;
        const char *min, *max;
    };
    for (const Listed& l : {Listed{"ANISO", true, 100, "1", "5"}, Listed{"VMODEL", true, 140, "1", "4"},
                            Listed{"SILL", false, 180, "0.", "None"}, Listed{"RANGE", false, 224, "0.", "None"}})
        for (int i = 1; i <= 5; ++i)
            t.push_back({std::string(l.base) + "(" + std::to_string(i) + ")", l.integer,
                         l.offset + 4 * std::size_t(i - 1), l.min, l.max});
    // NUMUKLAB starts at 1, which is why a template cannot set it to 0. AR2MOD and AR3MOD end at
    // 6, unlike the 99 of the three ROT entries beside them.
    const std::vector<BatchRow> rest = {
        {"NUGGET", false, 220, "0.", "None"},     {"MINPT", true, 412, "1", "None"},
        {"ZONEVAR", false, 428, "0.", "None"},    {"UKLABNUM(1)", true, 416, "1", "99"},
        {"NUMUKLAB", true, 420, "1", "99"},       {"UKVINTRP(1)", true, 424, "1", "99"},
        {"NODETAIL", true, 436, "0", "1"},        {"IRESET", true, 336, "0", "1"},
        {"UPDATE", true, 440, "0", "2"},          {"STOREPASS", true, 444, "0", "1"},
        {"PASSLABEL", true, 448, "1", "99"},      {"PASSMODEL", true, 452, "1", "6"},
        {"PASSNUMBER", true, 456, "None", "None"}, {"INITPASS", true, 460, "0", "1"},
        {"INITPASSVALUE", true, 464, "None", "None"}, {"DEBUGROW", true, 468, "1", "None"},
        {"DEBUGCOLUMN", true, 472, "1", "None"},  {"DEBUGLEVEL", true, 476, "1", "None"},
        {"ROT1LAB", true, 480, "0", "99"},        {"ROT2LAB", true, 484, "0", "99"},
        {"ROT3LAB", true, 488, "0", "99"},        {"AR2LAB", true, 492, "0", "99"},
        {"AR3LAB", true, 496, "0", "99"},         {"ROT1MOD", true, 500, "0", "99"},
        {"ROT2MOD", true, 504, "0", "99"},        {"ROT3MOD", true, 508, "0", "99"},
        {"AR2MOD", true, 512, "0", "6"},          {"AR3MOD", true, 516, "0", "6"},
        {"DOONTHEFLY", true, 520, "0", "1"},      {"USE_ROT1", true, 524, "0", "1"},
        {"USE_ROT2", true, 528, "0", "1"},        {"USE_ROT3", true, 532, "0", "1"},
        {"USE_AR2", true, 536, "0", "1"},         {"USE_AR3", true, 540, "0", "1"},
        {"ITSORT", true, 2332, "1", "4"},         {"INPUTLABEL", true, 2340, "0", "99"},
        {"OUTPUTLABEL", true, 2336, "0", "99"}};
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
}

}  // namespace

// Every numeric batch name: a value inside its bounds lands in its own four
// bytes (rounded for an integer, as given for a real) and nowhere else; a
// value just outside either bound is refused with the bound texts.
TEST(EstbAnswers, BatchTableKindsOffsetsAndBounds) {
    const std::vector<BatchRow> rows = batch_rows();
    // A batch name added to the table without a row here fails at this count: 80 rows against 81
    // names.
    ASSERT_EQ(rows.size() + 1, table().batch_names().size());  // and ANSNAME
    for (const BatchRow& row : rows) {
        SCOPED_TRACE(row.name);
        const bool no_min = std::string(row.min) == "None", no_max = std::string(row.max) == "None";
        // Where no minimum is stated, -5 serves as the starting point; the value tried is then
        // -4.75, which also covers the rounding of a negative number.
        const double lo = no_min ? -5.0 : std::stod(row.min);
        const double hi = no_max ? 1.0e8 : std::stod(row.max);
        // Runs a template of one line on r, hands back the log and returns the error count. The
        // log has a folder of its own for each call, so it holds the messages of that one value.
        auto apply = [&](AnswerRecord& r, double v, std::vector<std::string>& log) {
            char text[64];
            // Six fixed decimals avoid an exponent in the text: 2.0e8 is written as
            // 200000000.000000.
            std::snprintf(text, sizeof text, "%s = %.6f", row.name.c_str(), v);
            support::ScratchDir dir;
            int errors = -1;
            log = logged(dir, [&] {
                bool given = false;
                errors = frame::apply_template(table(), r, [&](std::string& line) {
                    if (given) return false;
                    line = text;
                    given = true;
                    return true;
                });
            });
            return errors;
        };

        // Inside: a quarter above the minimum (still within the maximum).
        const AnswerRecord before = patterned(29);
        AnswerRecord r = before;
        std::vector<std::string> log;
        // An added quarter rounds back to the minimum for an integer (1.25 to 1, -4.75 to -5) but
        // must survive in a real. It is exact in binary, so the comparison with the stored float
        // can be for equality.
        ASSERT_EQ(apply(r, lo + 0.25, log), 0);
        const std::string got = bytes_of(r), was = bytes_of(before);
        if (row.integer)
            EXPECT_EQ(fortio::get_i32(r.bytes(), row.offset), static_cast<std::int32_t>(lo));
        else
            EXPECT_EQ(fortio::get_f32(r.bytes(), row.offset), static_cast<float>(lo + 0.25));
        // All bytes before and after the four of this field must still hold the pattern, which
        // catches a write that is too long or lands in a neighbour.
        EXPECT_EQ(got.substr(0, row.offset), was.substr(0, row.offset));
        EXPECT_EQ(got.substr(row.offset + 4), was.substr(row.offset + 4));

        // Outside: one below the minimum, and above the maximum (or the
        // fixed limit of about one hundred million behind a "None").
        const std::string min_line = " " + pad(std::string(" Minimum Value = ") + row.min, 32);
        // The bound appears as the table states it, so a refusal by the fixed limit still reports
        // None.
        const std::string max_line = " " + pad(std::string(" Maximum Value = ") + row.max, 32);
        // The steps are whole numbers so that rounding cannot bring an integer back inside:
        // UPDATE, with bounds 0 and 2, is tried with -1 and 3.
        for (double v : {no_min ? -2.0e8 : lo - 1.0, no_max ? 2.0e8 : hi + 1.0}) {
            SCOPED_TRACE(v);
            if (!row.integer && no_min) continue;  // every real has a minimum
            // Starts again from the untouched pattern, because r already holds the accepted value.
            AnswerRecord refused = before;
            ASSERT_EQ(apply(refused, v, log), 1);
            EXPECT_EQ(bytes_of(refused), was);
            // Name, entered value, minimum, maximum and an empty line. It is fatal because the
            // lines are indexed next; the second is not compared here, as its text depends on the
            // value tried.
            ASSERT_EQ(log.size(), 5u);
            EXPECT_EQ(log[0], kBounds + row.name);
            EXPECT_EQ(log[2], min_line);
            EXPECT_EQ(log[3], max_line);
        }
    }
}
