// The answer record of NBRBL.ANS and its batch names.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "frame/answers.hpp"
#include "nbrbl_fixture.hpp"
#include "programs/nbrbl/nbrbl_answers.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

namespace {

using frame::AnswerKind;
using frame::AnswerRecord;
using nbrbl::answer_table;

// Lines the batch override logs while `f` runs.
std::vector<std::string> logged(const support::ScratchDir& dir, const std::function<void()>& f) {
    // Replace empties the log, so each call returns only the lines of its own run. The channel has
    // to be open before f runs, and closed before the file is read so that everything has reached
    // it.
    fortio::channels().open_text(1001, dir.file("run.log"), fortio::Status::Replace);
    f();
    fortio::channels().close(1001);
    return support::read_lines(dir.file("run.log"));
}

// Hands the lines to apply_template one at a time, as if they came from a file; returning false
// marks the end. The result is the number of errors, in which a warning about an unknown name does
// not count.
int apply_lines(AnswerRecord& rec, const std::vector<std::string>& lines) {
    std::size_t k = 0;
    return frame::apply_template(answer_table(), rec, [&](std::string& l) {
        if (k == lines.size()) return false;
        l = lines[k++];
        return true;
    });
}

// Byte offset of a batch name in the record.
std::size_t offset_of(const std::string& name) {
    // batch_name sets e to the element counted from 0. For ICODE(20) that is 19, so the offset is
    // 156 + 19 * 4 = 232.
    int e = 0;
    const frame::AnswerField* f = answer_table().batch_name(name, e);
    // Lies far outside the 2328-byte record, so an unknown name fails the comparison of offsets
    // instead of following a null pointer.
    if (!f) return 99999;
    return f->offset + static_cast<std::size_t>(e) * f->element_step();
}

TEST(NbrblAnswers, BatchNamesKindsAndOffsets) {
    const auto names = answer_table().batch_names();
    ASSERT_EQ(names.size(), 106u);
    // The three kinds have to add up to all the names: 1 + 92 + 13 = 106.
    std::map<AnswerKind, int> kinds;
    for (const auto& n : names) {
        int e = 0;
        ++kinds[answer_table().batch_name(n, e)->kind];
    }
    EXPECT_EQ(kinds[AnswerKind::Text], 1);
    EXPECT_EQ(kinds[AnswerKind::Int], 92);
    EXPECT_EQ(kinds[AnswerKind::Real], 13);
    // The last name, DHBYNAME, starts at 2324 and takes 4 bytes, which ends the record exactly
    // here.
    EXPECT_EQ(answer_table().record_length(), 2328u);

    // Stored records are read by these offsets, so a field that moves would make old answers mean
    // something else. The jumps, such as 524 to 1912, are stretches of the record that have no
    // batch name.
    const std::vector<std::pair<std::string, std::size_t>> layout = {
        {"ANSNAME", 4},         {"RANGE", 72},         {"ISO", 76},           {"AX(1,1)", 80},
        {"AX(2,1)", 84},        {"AX(3,1)", 88},       {"AROT(1)", 140},      {"AROT(2)", 144},
        {"AROT(3)", 148},       {"NCODE", 152},        {"ICODE(1)", 156},     {"ICODE(20)", 232},
        {"MCODE", 236},         {"JCODE(1)", 240},     {"JCODE(20)", 316},    {"ITSORT", 320},
        {"IOPT", 324},          {"ISECTPT", 328},      {"IC1", 332},          {"IC2", 336},
        {"IR1", 340},           {"IR2", 344},          {"IL1", 348},          {"IL2", 352},
        {"MAXPTHOLE", 356},     {"CHECKSTORENUMDH", 360}, {"LABELNUMDH", 364}, {"MODELNUMDH", 368},
        {"INITNUMDH", 372},     {"CHECKSTORENUMSAMP", 376}, {"LABELNUMSAMP", 380}, {"MODELNUMSAMP", 384},
        {"INITNUMSAMP", 388},   {"SQUARECHECK", 392},  {"UKMODTYPE", 416},    {"UKRIGE", 420},
        {"NUMUKLAB", 424},      {"UKLABNUM", 428},     {"UKSEARCH", 432},     {"UKSLIM", 436},
        {"UKMODLAB", 440},      {"TILTTYPE", 444},     {"ROT1LAB", 460},      {"ROT2LAB", 464},
        {"ROT3LAB", 468},       {"AR2LAB", 472},       {"AR3LAB", 476},       {"ROT1MOD", 480},
        {"ROT2MOD", 484},       {"ROT3MOD", 488},      {"AR2MOD", 492},       {"AR3MOD", 496},
        {"DOONTHEFLY", 500},    {"USE_ROT1", 504},     {"USE_ROT2", 508},     {"USE_ROT3", 512},
        {"USE_AR2", 516},       {"USE_AR3", 520},      {"RANGEISOMAX", 524},  {"HICUT", 1912},
        {"HIRANGE(1)", 1916},   {"HIRANGE(3)", 1924},  {"INPUTROCKLABEL", 1928}, {"MODELROCKLABEL", 1932},
        {"MODELROCKTYPE", 1936}, {"INPUTLABEL", 2312}, {"ABOVE", 2316},       {"HICUTRANGE", 2320},
        {"DHBYNAME", 2324},
    };
    for (const auto& [name, off] : layout) EXPECT_EQ(offset_of(name), off) << name;
    EXPECT_EQ(names.front(), "ANSNAME");
    EXPECT_EQ(names.back(), "DHBYNAME");
}

// A record whose every 4-byte word differs: reading the answers and
// writing them back changes no byte, through the file as well.
TEST(NbrblAnswers, DistinctRecordRoundTripsByteIdentical) {
    support::ScratchDir dir;
    std::vector<std::byte> bytes(2328);
    // The largest word is 581 * 7919 + 13 = 4600952. Taken as the bits of a 4-byte real this is a
    // tiny number and not a NaN, so real fields can be compared byte for byte too.
    for (std::size_t w = 0; w < 2328 / 4; ++w) {
        const std::int32_t v = static_cast<std::int32_t>(w * 7919 + 13);
        std::memcpy(bytes.data() + 4 * w, &v, 4);
    }
    AnswerRecord rec(answer_table(), bytes);
    const nbrbl::Answers a = nbrbl::read_answers(rec);
    // ITSORT lies at byte 320, which is word 80.
    EXPECT_EQ(a.ITSORT, static_cast<std::int32_t>(80 * 7919 + 13));
    // rec already holds the right bytes, so this finds fields that are written wrongly or in the
    // wrong place.
    nbrbl::write_answers(a, rec);
    EXPECT_TRUE(std::equal(rec.bytes().begin(), rec.bytes().end(), bytes.begin()));

    AnswerRecord fresh(answer_table(), bytes);
    nbrbl::write_answers(a, fresh);
    support::write_answer_set("NBRBL.ANS", {fresh}, 1);
    // Reading the record back from the set brings the file layout into the comparison; only the
    // first word may differ, since it holds the record pointer.
    const AnswerRecord back = support::read_answer_record("NBRBL.ANS", answer_table(), 1);
    std::vector<std::byte> want = bytes;
    const std::int32_t one = 1;
    std::memcpy(want.data(), &one, 4);  // the pointer of record 1
    EXPECT_TRUE(std::equal(back.bytes().begin(), back.bytes().end(), want.begin()));
}

TEST(NbrblAnswers, TemplateSetsEveryNamedField) {
    support::ScratchDir dir;
    store::project() = nbrbl_test::block_project(40, 30, 10);
    // An integer the template missed would read 0x7f7f7f7f, or 2139062143, far from any value
    // assigned below.
    std::vector<std::byte> bytes(2328, std::byte{0x7f});
    AnswerRecord rec(answer_table(), bytes);
    std::vector<std::string> lines;
    std::map<std::string, double> want;
    int k = 0;
    for (const auto& name : answer_table().batch_names()) {
        int e = 0;
        const frame::AnswerField* f = answer_table().batch_name(name, e);
        ++k;
        if (f->kind == AnswerKind::Text) {
            lines.push_back(name + " = \"Every field\"");
            continue;
        }
        // Where a bound is not a constant, 1 and 1e6 stand in for it, unless it depends on the
        // size of the model.
        const double lo = f->min.source == frame::AnswerBound::Source::Const ? f->min.value : 1;
        double hi = f->max.source == frame::AnswerBound::Source::Const ? f->max.value : 1e6;
        // 10 is the smallest of the three sizes given to block_project, so it is allowed whichever
        // of them sets the limit.
        if (f->max.source == frame::AnswerBound::Source::NCOL || f->max.source == frame::AnswerBound::Source::NROW ||
            f->max.source == frame::AnswerBound::Source::NLEV)
            hi = 10;
        // Keeps the value between lo and hi and varies it from name to name, so that swapped
        // fields are likely to show. With bounds 1 and 4 and k = 50, the value is 1 + 50 % 4 = 3.
        const double v = lo + (k % static_cast<int>(hi - lo + 1));
        want[name] = v;
        lines.push_back(name + " = " + std::to_string(static_cast<long>(v)));
    }
    int errors = -1;
    // The log itself is not looked at; the wrapper is needed because the override writes to
    // channel 1001.
    logged(dir, [&] { errors = apply_lines(rec, lines); });
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(rec.get_text("ANSNAME").substr(0, 11), "Every field");
    for (const auto& [name, v] : want) {
        int e = 0;
        const frame::AnswerField* f = answer_table().batch_name(name, e);
        const std::size_t off = f->offset + static_cast<std::size_t>(e) * f->element_step();
        // The bytes are read by offset rather than through the record's own getters, so the check
        // does not depend on them.
        if (f->kind == AnswerKind::Int)
            EXPECT_EQ(fortio::get_i32(rec.bytes(), off), static_cast<std::int32_t>(v)) << name;
        else
            EXPECT_EQ(fortio::get_f32(rec.bytes(), off), static_cast<float>(v)) << name;
    }
    // The project is shared by the whole process, so its sizes are cleared before the next test
    // runs.
    store::project() = store::Project();
}

TEST(NbrblAnswers, BoundsOfTheBatchNames) {
    support::ScratchDir dir;
    store::project() = nbrbl_test::block_project(40, 30, 10);
    // A value out of bounds counts as an error, while an unknown name or an element past the end
    // of an array only gives a warning. A list runs on through the following elements: in
    // HIRANGE(2) = 7 8 9 the 9 falls on element 4, which does not exist.
    struct Case {
        std::string line;
        int errors;
        std::vector<std::string> log_has;
    } cases[] = {
        {"ITSORT = 4", 0, {" ITSORT set to "}},
        {"ITSORT = 5", 1, {"  Bounds error for ITSORT", "  Maximum Value = 4              "}},
        {"IOPT = 3", 1, {"  Bounds error for IOPT"}},
        {"RANGE = 200000000.", 1, {"  Bounds error for RANGE", "  Maximum Value = None           "}},
        {"RANGE = 0", 0, {" RANGE set to "}},
        {"AROT(2) = -1", 1, {"  Bounds error for AROT(2)", "  Minimum Value = 0.             "}},
        {"AROT(3) = -45", 0, {" AROT(3) set to "}},
        {"IC2 = 41", 1, {"  Bounds error for IC2", "  Maximum Value = NCOL           "}},
        {"ISECTPT = 32", 0, {" ISECTPT set to "}},
        {"INPUTROCKLABEL = 150", 0, {" INPUTROCKLABEL set to "}},
        {"UKLABNUM = 3", 0, {" UKLABNUM set to "}},
        {"ICODE(21) = 5", 0, {"  WARNING: Unknown Variable name = ICODE(21)"}},
        {"AX(1,2) = 5", 0, {"  WARNING: Unknown Variable name = AX(1,2)"}},
        {"HIRANGE(4) = 5", 0, {"  WARNING: Unknown Variable name = HIRANGE(4)"}},
        {"HIRANGE(2) = 7 8 9", 0,
         {" HIRANGE(2) set to ", " HIRANGE(3) set to ", "  WARNING: Unknown Variable name = HIRANGE(4)"}},
        {"AX(1,1) = 1 2 3", 0, {" AX(1,1) set to ", " AX(3,1) set to "}},
    };
    for (const auto& c : cases) {
        // A new record for each line, so no case sees a value set by an earlier one.
        AnswerRecord rec(answer_table());
        int errors = -1;
        const auto log = logged(dir, [&] { errors = apply_lines(rec, {c.line}); });
        EXPECT_EQ(errors, c.errors) << c.line;
        for (const auto& want : c.log_has) {
            bool found = false;
            // rfind with position 0 matches only at the start of a line. The cases therefore give
            // just the beginning, and the rest of the line is left open.
            for (const auto& l : log) found = found || l.rfind(want, 0) == 0;
            EXPECT_TRUE(found) << c.line << ": no log line starting " << want;
        }
    }
    // HIRANGE(2) = 7 8 9 set both elements.
    AnswerRecord rec(answer_table());
    logged(dir, [&] { apply_lines(rec, {"HIRANGE(2) = 7 8 9"}); });
    // Elements count from 1 here, as in the batch names, unlike the index that batch_name returns.
    EXPECT_EQ(rec.get_real("HIRANGE", 2), 7.0f);
    EXPECT_EQ(rec.get_real("HIRANGE", 3), 8.0f);
    store::project() = store::Project();
}

TEST(NbrblAnswers, TemplateOfTheTitleOnlyLeavesEveryOtherByte) {
    support::ScratchDir dir;
    store::project() = nbrbl_test::block_project();
    std::vector<std::byte> bytes(2328);
    // 31 is odd, so any 256 bytes in a row are all different, and data that has shifted within the
    // record cannot pass unnoticed.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::byte(static_cast<unsigned char>(i * 31 + 7));
    AnswerRecord rec(answer_table(), bytes);
    int errors = -1;
    logged(dir, [&] { errors = apply_lines(rec, {"ANSNAME = \"New title\""}); });
    EXPECT_EQ(errors, 0);
    int same = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) same += rec.bytes()[i] == bytes[i] ? 1 : 0;
    // The title takes bytes 4 to 67, so 2328 - 64 = 2264 bytes must stay. More may be equal,
    // because a new title byte can happen to match the old one.
    EXPECT_GE(same, 2264);
    EXPECT_TRUE(std::equal(rec.bytes().begin() + 68, rec.bytes().end(), bytes.begin() + 68));
    // The first four bytes hold the record pointer, which a template must leave alone.
    EXPECT_TRUE(std::equal(rec.bytes().begin(), rec.bytes().begin() + 4, bytes.begin()));
    store::project() = store::Project();
}

TEST(NbrblAnswers, StoredAnswersThatWouldCorruptTheRunAreRefused) {
    // Each case changes the basic answers in one respect and says whether check_answers accepts
    // them. Limits are tested only where the answer is used: model type 11 is refused with
    // CHECKSTORENUMDH set and accepted without it. NCODE and MCODE may not exceed the 20 elements
    // of ICODE and JCODE.
    struct Case {
        const char* what;
        std::function<void(nbrbl::Answers&)> set;
        bool ok;
    } cases[] = {
        {"the basic answers", [](nbrbl::Answers&) {}, true},
        {"ITSORT 0", [](nbrbl::Answers& a) { a.ITSORT = 0; }, false},
        {"ITSORT 5", [](nbrbl::Answers& a) { a.ITSORT = 5; }, false},
        {"ITSORT 2", [](nbrbl::Answers& a) { a.ITSORT = 2; }, true},
        {"INPUTLABEL 0", [](nbrbl::Answers& a) { a.INPUTLABEL = 0; }, false},
        {"INPUTLABEL 100", [](nbrbl::Answers& a) { a.INPUTLABEL = 100; }, false},
        {"ISECTPT 0", [](nbrbl::Answers& a) { a.ISECTPT = 0; }, false},
        {"ISECTPT 33", [](nbrbl::Answers& a) { a.ISECTPT = 33; }, false},
        {"IC1 0", [](nbrbl::Answers& a) { a.IC1 = 0; }, false},
        {"IR1 -3", [](nbrbl::Answers& a) { a.IR1 = -3; }, false},
        {"IL1 0", [](nbrbl::Answers& a) { a.IL1 = 0; }, false},
        {"IC2 beyond NCOL is lowered later", [](nbrbl::Answers& a) { a.IC2 = 500; }, true},
        {"NCODE 21", [](nbrbl::Answers& a) { a.NCODE = 21; }, false},
        {"NCODE -1 fails every block", [](nbrbl::Answers& a) { a.NCODE = -1; }, true},
        {"MCODE 25", [](nbrbl::Answers& a) { a.MCODE = 25; }, false},
        {"UKRIGE 5", [](nbrbl::Answers& a) { a.UKRIGE = 5; }, false},
        {"AX(2) 0 anisotropic", [](nbrbl::Answers& a) { a.ISO = 1; a.AX = {10, 0, 5}; }, false},
        {"AX(1) 0 isotropic", [](nbrbl::Answers& a) { a.ISO = 0; a.AX = {0, 0, 0}; }, true},
        // The inside-block search is isotropic whatever ISO says.
        {"AX(1) 0 inside the block",
         [](nbrbl::Answers& a) { a.IOPT = 1; a.SQUARECHECK = 3; a.ISO = 1; a.AX = {0, 0, 0}; }, true},
        {"AX(1) 0 in a sector search with SQUARECHECK 3",
         [](nbrbl::Answers& a) { a.IOPT = 2; a.SQUARECHECK = 3; a.ISO = 1; a.AX = {0, 5, 5}; }, false},
        {"count model type 11", [](nbrbl::Answers& a) { a.CHECKSTORENUMDH = 1; a.MODELNUMDH = 11; }, false},
        {"count model type 11 unused", [](nbrbl::Answers& a) { a.MODELNUMDH = 11; }, true},
        {"rock model type 0", [](nbrbl::Answers& a) { a.MODELROCKLABEL = 4; a.MODELROCKTYPE = 0; }, false},
        {"rotation model type 12", [](nbrbl::Answers& a) { a.DOONTHEFLY = 1; a.USE_AR3 = 1; a.AR3MOD = 12; }, false},
        {"external model label 100", [](nbrbl::Answers& a) { a.UKRIGE = 1; a.UKMODLAB = 100; }, false},
    };
    for (const auto& c : cases) {
        // Starts again from the basic answers, which the first case shows to be accepted, so a
        // refusal can only come from the change made by set.
        nbrbl::Answers a = nbrbl_test::base_answers();
        c.set(a);
        // An empty text means the answers are accepted; otherwise it gives the reason, which is
        // printed when the outcome is not the expected one.
        EXPECT_EQ(nbrbl::check_answers(a).empty(), c.ok) << c.what << ": " << nbrbl::check_answers(a);
    }
}

}  // namespace
