// The GAMVR answer record: its layout over the 4808 bytes, the batch names
// in the setter's order with their bounds, and the decoding of the record
// into the run's answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "frame/answers.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"
#include "variogram/gamvr_answers.hpp"

namespace {

using frame::AnswerRecord;
using variogram::gamvr_answers;

// The indices are one-based like the names in the record, so the defaults address a scalar or the
// first element of an array. An unknown name is reported as a test failure that carries the name.
std::size_t offset(const std::string& name, int i = 1, int j = 1) {
    const frame::AnswerField* f = gamvr_answers().field(name);
    EXPECT_NE(f, nullptr) << name;
    return gamvr_answers().offset_of(*f, i, j);
}

TEST(GamvrRecord, FieldsCoverTheRecordOnceWithoutGaps) {
    const auto& t = gamvr_answers();
    EXPECT_EQ(t.record_length(), 4808u);
    // Each byte counts how many fields claim it. An overlap shows when a byte already has an
    // owner, and a gap leaves a zero, so both faults are caught by the one vector.
    std::vector<int> owner(4808, 0);
    // ISET is not among the entries of `fields()`, so its four bytes are claimed by hand and
    // `fields` starts at 1. The 41 expected below are therefore ISET and 40 table entries.
    for (int b = 0; b < 4; ++b) owner[b] = 1;  // ISET, the record's first word
    int fields = 1;
    for (const auto& f : t.fields()) {
        ++fields;
        for (int e = 0; e < f.elements(); ++e)
            for (std::size_t b = 0; b < f.length; ++b) {
                // `element_step()` is the distance between the starts of neighbouring elements and
                // `length` the bytes of one element. The range is asserted before `owner` is
                // indexed, because a wrong table could point past the vector.
                const std::size_t at = f.offset + static_cast<std::size_t>(e) * f.element_step() + b;
                ASSERT_LT(at, 4808u) << f.name;
                EXPECT_EQ(owner[at]++, 0) << f.name << " overlaps at " << at;
            }
    }
    EXPECT_EQ(fields, 41);
    // A count of exactly 4808 ones rules out gaps; the overlap check alone would pass on a table
    // that leaves bytes unclaimed.
    EXPECT_EQ(std::count(owner.begin(), owner.end(), 1), 4808);
}

TEST(GamvrRecord, Offsets) {
    struct Case {
        const char* name;
        int i, j;
        std::size_t at;
    } cases[] = {
        {"ANSNAME", 1, 1, 4},     {"IDTYPE", 1, 1, 72},      {"NUMDIR", 1, 1, 76},     {"ANG", 1, 1, 80},
        {"ANG", 32, 1, 204},      {"DIP", 2, 1, 212},        {"TILT", 1, 1, 336},      {"CLASS", 1, 1, 464},
        {"KLAG", 9, 1, 624},      {"NCODE", 1, 1, 720},      {"ICODE", 20, 1, 800},    {"ILOG", 1, 1, 804},
        {"THIRD", 1, 1, 808},     {"ICOG", 1, 1, 812},       {"COGMIN", 1, 1, 816},    {"COGMAX", 1, 1, 820},
        {"ITITL", 1, 1, 824},     {"XWIN", 1, 1, 888},       {"XBAND", 1, 1, 1016},    {"ZWIN", 1, 1, 1144},
        {"ZBAND", 1, 1, 1272},    {"IMATCH", 1, 1, 1400},    {"MATCH", 1, 1, 1404},    {"MATCH", 2, 1, 1405},
        {"MATCH", 1, 2, 1424},    {"MATCH", 20, 20, 1803},   {"VTITL", 1, 1, 1804},    {"VTITL", 32, 1, 3788},
        {"TILTTYPE", 1, 1, 3856}, {"IRKLAB", 1, 1, 3860},    {"ILIMIT", 1, 1, 3864},   {"IROW1", 1, 1, 3868},
        {"ILEV2", 1, 1, 3888},    {"IPOLY", 1, 1, 3892},     {"POLYNAM", 1, 1, 3896},  {"IVTYPE", 1, 1, 4408},
        {"IVALAB", 1, 1, 4412},   {"DOWNHOLE", 1, 1, 4416},  {"DOWNHOLE", 32, 1, 4540}, {"RESINTS", 66, 1, 4804},
    };
    for (const Case& c : cases) EXPECT_EQ(offset(c.name, c.i, c.j), c.at) << c.name << "(" << c.i << "," << c.j << ")";
}

TEST(GamvrRecord, BatchNamesInTheSettersOrder) {
    const std::vector<std::string> names = gamvr_answers().batch_names();
    ASSERT_EQ(names.size(), 120u);
    std::vector<std::string> want{"ANSNAME"};
    // The direction arrays have 32 slots in the record, but only the first nine have a batch name.
    // The total is 1 + 10 * 9 + 1 + 20 + 8 = 120, and the comparison below also fixes the order.
    for (const char* base : {"ANG", "DIP", "TILT", "CLASS", "KLAG", "XWIN", "XBAND", "ZWIN", "ZBAND", "VTITL"})
        for (int i = 1; i <= 9; ++i) want.push_back(std::string(base) + "(" + std::to_string(i) + ")");
    want.push_back("NCODE");
    for (int i = 1; i <= 20; ++i) want.push_back("ICODE(" + std::to_string(i) + ")");
    for (const char* n : {"ILOG", "THIRD", "ICOG", "COGMIN", "COGMAX", "ITITL", "TILTTYPE", "NUMDIR"}) want.push_back(n);
    EXPECT_EQ(names, want);
}

// Applies template lines to a record and returns the error count; the log
// lines go to `log`.
struct Applied {
    int errors = 0;
    AnswerRecord rec{gamvr_answers()};
    std::vector<std::string> log;
};
Applied apply(const support::ScratchDir& dir, std::vector<std::string> lines,
              const std::function<void(AnswerRecord&)>& prepare = {}) {
    Applied a;
    // These values differ from the zeros of a new record, so a test can tell a refused value,
    // which leaves the old one in place, from one that was stored or cleared. KLAG(1) stays 12 and
    // NUMDIR stays 3 after an error, for example.
    a.rec.set_text("VTITL", "Stored title", 1);
    a.rec.set_real("ANG", 7.0f, 10);
    a.rec.set_int("NUMDIR", 3);
    a.rec.set_int("KLAG", 12, 1);
    a.rec.set_real("DIP", 1.0f, 1);
    a.rec.set_real("DIP", 2.0f, 2);
    if (prepare) prepare(a.rec);
    // The setter reports through channel 1001, so it must be open before the template is applied
    // and closed before the log is read back. Replace gives each call an empty log, even when a
    // test calls `apply` many times in one folder.
    fortio::channels().open_text(1001, dir.file("run.log"), fortio::Status::Replace);
    std::size_t k = 0;
    // The callback plays the template file: it hands out one line per call and returns false once
    // they are used up.
    a.errors = frame::apply_template(gamvr_answers(), a.rec, [&](std::string& l) {
        if (k == lines.size()) return false;
        l = lines[k++];
        return true;
    });
    fortio::channels().close(1001);
    a.log = support::read_lines(dir.file("run.log"));
    return a;
}

TEST(GamvrBatchOverride, IntegersRoundHalvesAwayFromZeroAndBoundsIncludeTheirEnds) {
    support::ScratchDir dir;
    struct Case {
        const char* line;
        const char* name;
        int errors;
        std::int32_t stored;  // value of the field afterwards
    } cases[] = {
        {"KLAG(1) = 25.4", "KLAG", 0, 25}, {"KLAG(1) = 25.5", "KLAG", 1, 12}, {"KLAG(1) = 0.5", "KLAG", 0, 1},
        {"NCODE = -0.4", "NCODE", 0, 0},   {"NCODE = -0.5", "NCODE", 1, 0},   {"NUMDIR = 0.49", "NUMDIR", 1, 3},
        {"NUMDIR = 9", "NUMDIR", 0, 9},    {"NUMDIR = 10", "NUMDIR", 1, 3},   {"ICODE(20) = 9999", "ICODE", 0, 9999},
        {"TILTTYPE = 3", "TILTTYPE", 1, 0}, {"NUMDIR = 4 5", "NUMDIR", 0, 4},
    };
    for (const Case& c : cases) {
        Applied a = apply(dir, {c.line});
        EXPECT_EQ(a.errors, c.errors) << c.line;
        const int i = std::string(c.name) == "ICODE" ? 20 : 1;
        EXPECT_EQ(a.rec.get_int(c.name, i), c.stored) << c.line;
    }
    Applied a = apply(dir, {"KLAG(1) = 25.5"});
    // A bounds error takes five log lines, the last one empty, and shows the rounded 26, not the
    // 25.5 of the template.
    const std::vector<std::string> want{"  Bounds error for KLAG(1)", "  Entered as           26",
                                        "  Minimum Value = 1              ", "  Maximum Value = 25             ", ""};
    EXPECT_EQ(a.log, want);
    a = apply(dir, {"NUMDIR = 10"});
    ASSERT_EQ(a.log.size(), 5u);
    EXPECT_EQ(a.log[2], "  Minimum Value = 1              ");
    EXPECT_EQ(a.log[3], "  Maximum Value = 9              ");
    // Names are matched without regard to case, and the log shows them in capitals.
    a = apply(dir, {"klag(1) = 25.4"});
    EXPECT_EQ(a.log, (std::vector<std::string>{" KLAG(1) set to           25"}));
}

TEST(GamvrBatchOverride, RealsAndTheirBounds) {
    support::ScratchDir dir;
    struct Case {
        const char* line;
        const char* name;
        int slot;
        int errors;
        float stored;
    } cases[] = {
        {"DIP(1) = 0", "DIP", 1, 0, 0.0f},        {"DIP(1) = 90", "DIP", 1, 0, 90.0f},
        {"DIP(1) = 90.001", "DIP", 1, 1, 1.0f},   {"COGMAX = 200000000", "COGMAX", 1, 1, 0.0f},
        {"COGMAX = 100000000", "COGMAX", 1, 0, 1.0e8f}, {"CLASS(1) = 0", "CLASS", 1, 0, 0.0f},
        {"CLASS(1) = -1", "CLASS", 1, 1, 0.0f},   {"TILT(9) = -90", "TILT", 9, 0, -90.0f},
        {"ang(1) = 45", "ANG", 1, 0, 45.0f},      {"XWIN(9) = 90.5", "XWIN", 9, 1, 0.0f},
        {"THIRD = -100000000", "THIRD", 1, 0, -1.0e8f},
    };
    for (const Case& c : cases) {
        Applied a = apply(dir, {c.line});
        EXPECT_EQ(a.errors, c.errors) << c.line;
        EXPECT_EQ(a.rec.get_real(c.name, c.slot), c.stored) << c.line;
    }
    Applied a = apply(dir, {"CLASS(1) = -1"});
    ASSERT_EQ(a.log.size(), 5u);
    // CLASS has a lower bound only; the missing upper one is logged as "None", and the error still
    // takes five lines.
    EXPECT_EQ(a.log[2], "  Minimum Value = 0.             ");
    EXPECT_EQ(a.log[3], "  Maximum Value = None           ");
    a = apply(dir, {"ang(1) = 45"});
    ASSERT_EQ(a.log.size(), 1u);
    EXPECT_EQ(a.log[0].substr(0, 15), " ANG(1) set to ");
}

TEST(GamvrBatchOverride, NamesBeyondTheTableOnlyWarn) {
    support::ScratchDir dir;
    // The name is compared as text with the batch names, so ANG(01) is not ANG(1). IDTYPE,
    // DOWNHOLE and IVTYPE are fields of the record but have no batch name. Each of these lines
    // leaves the record alone and adds nothing to the error count.
    for (const char* line : {"ANG(10) = 45", "ANG(01) = 45", "ICODE(21) = 3", "IDTYPE = 4",
                             "DOWNHOLE(1) = 1", "IVTYPE = 2"}) {
        Applied a = apply(dir, {line});
        EXPECT_EQ(a.errors, 0) << line;
        EXPECT_EQ(a.rec.get_real("ANG", 10), 7.0f) << line;
        EXPECT_EQ(a.rec.get_int("IDTYPE"), 0) << line;
        ASSERT_FALSE(a.log.empty()) << line;
        EXPECT_EQ(a.log[0].rfind("  WARNING: Unknown Variable name = ", 0), 0u) << a.log[0];
    }
    EXPECT_EQ(apply(dir, {"ANG(10) = 45"}).log[0], "  WARNING: Unknown Variable name = ANG(10)");

    // A blank inside the index makes another name for the setter as well (a
    // template line would already be split at that blank).
    AnswerRecord rec(gamvr_answers());
    fortio::channels().open_text(1001, dir.file("set.log"), fortio::Status::Replace);
    frame::BatchSetter setter(gamvr_answers(), rec);
    std::string name = "ang( 1)";
    frame::BatchNumber v;
    v.value = 45;
    v.exact = 45;
    // Starting from -1 shows that UPDATEINPUT itself sets `error` to 0 for an unknown name.
    int error = -1;
    setter.UPDATEINPUT(name, "", v, 2, error);
    fortio::channels().close(1001);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(rec.get_real("ANG", 1), 0.0f);
    EXPECT_EQ(support::read_lines(dir.file("set.log")),
              (std::vector<std::string>{"  WARNING: Unknown Variable name = ANG( 1)"}));
}

TEST(GamvrBatchOverride, TextsAndTypeErrors) {
    support::ScratchDir dir;
    const std::string seventy(70, 'v');
    // The log quotes all 70 characters, while the record keeps the 64 that fit in a title.
    Applied a = apply(dir, {"VTITL(1) = \"" + seventy + "\""});
    EXPECT_EQ(a.errors, 0);
    EXPECT_EQ(a.log, (std::vector<std::string>{" VTITL(1) set to \"" + seventy + "\""}));
    EXPECT_EQ(a.rec.get_text("VTITL", 1), std::string(64, 'v'));
    a = apply(dir, {"VTITL(1) = \"\""});
    EXPECT_EQ(a.rec.get_text("VTITL", 1), std::string(64, ' '));
    a = apply(dir, {"ITITL = \"Another title\""});
    EXPECT_EQ(a.rec.get_text("ITITL").substr(0, 13), "Another title");

    // A value of the wrong type counts as an error but gives a single log line, unlike the five of
    // a bounds error, and the stored value stays.
    a = apply(dir, {"ANSNAME = 5"});
    EXPECT_EQ(a.errors, 1);
    EXPECT_EQ(a.log, (std::vector<std::string>{"  Illegal type (number) for input variable ANSNAME"}));
    a = apply(dir, {"DIP(1) = \"steep\""});
    EXPECT_EQ(a.errors, 1);
    EXPECT_EQ(a.log, (std::vector<std::string>{"  Illegal type (string) for input variable DIP(1)"}));
    EXPECT_EQ(a.rec.get_real("DIP", 1), 1.0f);
}

TEST(GamvrBatchOverride, FurtherValuesOfALineFillTheNextSlots) {
    support::ScratchDir dir;
    Applied a = apply(dir, {"DIP(1) = 10 20 30"});
    EXPECT_EQ(a.errors, 0);
    EXPECT_EQ(a.rec.get_real("DIP", 1), 10.0f);
    EXPECT_EQ(a.rec.get_real("DIP", 2), 20.0f);
    EXPECT_EQ(a.rec.get_real("DIP", 3), 30.0f);
    // Each value is judged on its own: 10 is stored in DIP(1), while 95 is refused and DIP(2)
    // keeps the 2 set by `apply`. The error count is one per refused value.
    a = apply(dir, {"DIP(1) = 10 95"});
    EXPECT_EQ(a.errors, 1);
    EXPECT_EQ(a.rec.get_real("DIP", 1), 10.0f);
    EXPECT_EQ(a.rec.get_real("DIP", 2), 2.0f);
    EXPECT_EQ(a.log.size(), 6u);  // the accepted value and the five error lines
    // The third value would go to DIP(10). The record has that slot, but there is no such batch
    // name, so it ends in a warning and the slot stays 0.
    a = apply(dir, {"DIP(8) = 10 20 30"});
    EXPECT_EQ(a.errors, 0);
    EXPECT_EQ(a.rec.get_real("DIP", 8), 10.0f);
    EXPECT_EQ(a.rec.get_real("DIP", 9), 20.0f);
    EXPECT_EQ(a.rec.get_real("DIP", 10), 0.0f);
    EXPECT_EQ(a.log.back(), "  WARNING: Unknown Variable name = DIP(10)");
}

TEST(GamvrAnswers, DecodeLogicalsAndTheTopographyWords) {
    AnswerRecord r(gamvr_answers());
    r.set_pointer(7);
    // `bytes` gives access to the record's own storage, so the later writes to IMATCH are seen by
    // the next decode without another call on `r`.
    auto bytes = r.bytes();
    fortio::put_i32(bytes, offset("IMATCH"), 12);  // a topography set's surface number: even, so false
    // A logical is true when its lowest bit is set, whatever the other bits are: 1, 3 and 0xFF
    // give true, 2 gives false.
    std::memset(bytes.data() + offset("MATCH", 1, 1), 1, 1);
    std::memset(bytes.data() + offset("MATCH", 2, 1), 2, 1);     // low bit clear
    std::memset(bytes.data() + offset("MATCH", 1, 2), 0xFF, 1);
    std::memset(bytes.data() + offset("MATCH", 20, 20), 3, 1);
    r.set_text("VTITL", "Last slot", 32);
    r.set_int("DOWNHOLE", 1, 32);
    // Setting the field directly is not held to the batch maximum of 25, and the decoder passes 30
    // on unchanged.
    r.set_int("KLAG", 30, 32);
    const variogram::GamvrAnswers a = variogram::decode_gamvr_answers(r);
    EXPECT_EQ(a.ISET, 7);
    EXPECT_FALSE(a.IMATCH);
    // The whole word is kept beside the logical, because the surface number 12 could not be
    // recovered from a false IMATCH.
    EXPECT_EQ(a.IMATCH_word, 12);
    // The decoded array keeps the index order of the record's names, each index less one:
    // MATCH(2,1) is `MATCH[1][0]` and MATCH(1,2) is `MATCH[0][1]`.
    EXPECT_TRUE(a.MATCH[0][0]);
    EXPECT_FALSE(a.MATCH[1][0]);
    EXPECT_TRUE(a.MATCH[0][1]);
    EXPECT_TRUE(a.MATCH[19][19]);
    EXPECT_EQ(a.VTITL[31], "Last slot" + std::string(55, ' '));
    EXPECT_EQ(a.dir[31].DOWNHOLE, 1);
    EXPECT_EQ(a.dir[31].KLAG, 30);
    fortio::put_i32(bytes, offset("IMATCH"), 13);
    EXPECT_TRUE(variogram::decode_gamvr_answers(r).IMATCH);
    fortio::put_i32(bytes, offset("IMATCH"), -1);
    EXPECT_TRUE(variogram::decode_gamvr_answers(r).IMATCH);
}

}  // namespace
