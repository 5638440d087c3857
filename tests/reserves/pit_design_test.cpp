// KVR.ANS: the record layout, the typed view over processes 1..5, the
// derived counts and the reading of the current set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "reserves/pit_design.hpp"
#include "support/answers_builder.hpp"
#include "support/scratch_dir.hpp"

using frame::AnswerRecord;
using reserves::PitDesign;

namespace {

// The one layout that the tests of this file check, fill and read through.
const frame::AnswerTable& table() { return reserves::pit_design_answers(); }

// The seed decides the bytes of the record, so records with different seeds can be told apart
// after a read.
AnswerRecord patterned(std::uint8_t seed) { return support::patterned_record(table(), seed); }
std::string bytes_of(const AnswerRecord& r) { return support::record_bytes(r); }

}  // namespace

// Counts the fields that claim each byte. The first 4 bytes hold the record pointer and belong to
// no field; each later byte must have exactly one owner, which rules out both gaps and overlaps.
// It asserts so that one misplaced field does not give a failure per byte.
TEST(PitDesign, FieldsTileTheRecordWithoutBatchNames) {
    const std::vector<int> owners = support::field_coverage(table());
    for (std::size_t i = 0; i < owners.size(); ++i) ASSERT_EQ(owners[i], i < 4 ? 0 : 1) << "byte " << i;
    EXPECT_TRUE(table().batch_names().empty());
}

// Indexes start at 1, and in two-dimensional fields the first one varies fastest. CUTOFF starts at
// 116, right after NCUTS, so CUTOFF(20) is at 116 + 19 x 4 = 192. IGRD_PROC has 4 rows and starts
// at 7648, so element (2, 2) is 1 + 4 values further, at 7668.
TEST(PitDesign, OffsetsOfTheRecord) {
    struct Case {
        const char* name;
        int i, j;
        std::size_t offset;
    };
    const Case cases[] = {
        {"TITLE", 1, 1, 4},          {"NMINS", 1, 1, 72},          {"IGRD", 8, 1, 104},
        {"IBASE", 1, 1, 108},        {"NCUTS", 1, 1, 112},         {"CUTOFF", 20, 1, 192},
        {"IORECUT", 1, 1, 196},      {"ILOWCUT", 1, 1, 200},       {"ITHOU", 1, 1, 204},
        {"DENS", 500, 1, 2204},      {"NODETAIL", 1, 1, 2220},     {"NRCKS", 1, 1, 4248},
        {"IRPT", 1, 1, 4252},        {"IRPT", 500, 1, 6248},       {"IDP", 1, 1, 6252},
        {"POLYTITLE", 1, 1, 6284},   {"NODETFILE", 1, 1, 6348},    {"NDEC", 1, 1, 6356},
        {"NDEC", 8, 1, 6384},        {"VARDENS", 1, 1, 6388},      {"IVOID", 1, 1, 6392},
        {"DENSLABEL", 1, 1, 6400},   {"VOIDLABEL", 1, 1, 6404},    {"DENSKIND", 1, 1, 6408},
        {"VOIDKIND", 1, 1, 6412},    {"IVOLMODE", 1, 1, 6420},     {"IOREIND", 1, 1, 6424},
        {"OREINDLABEL", 1, 1, 6428}, {"OREINDKIND", 1, 1, 6432},   {"PROCLABEL", 1, 1, 7424},
        {"PROCMODEL", 1, 1, 7428},   {"IPROCS", 1, 1, 7432},       {"NUMPROC", 1, 1, 7436},
        {"PROCNAME", 5, 1, 7568},    {"USESEPCAT", 1, 1, 7600},    {"SEPCATMODEL", 4, 1, 7628},
        {"SEPCATLABEL", 1, 1, 7632}, {"IGRD_PROC", 2, 2, 7668},    {"IDP_PROC", 4, 8, 7900},
        {"NDEC_PROC", 1, 1, 7904},   {"CUTOFF_PROC", 4, 20, 8348}, {"NMINS_PROC", 1, 1, 8352},
        {"NCUTS_PROC", 4, 1, 8380},  {"IORECUT_PROC", 1, 1, 8384}, {"ILOWCUT_PROC", 4, 1, 8412},
    };
    for (const Case& c : cases) {
        const frame::AnswerField* f = table().field(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(table().offset_of(*f, c.i, c.j), c.offset) << c.name << "(" << c.i << "," << c.j << ")";
    }
}

// Process 1 is kept in the plain fields and the later ones in the _PROC fields, where the first
// index is the process number less 1. The view hides this split, so callers pass the process
// number itself.
TEST(PitDesign, ProcessesThroughOneView) {
    AnswerRecord r(table());
    r.set_int("IPROCS", 1);
    r.set_int("NUMPROC", 3);
    r.set_int("NMINS", 2);
    r.set_int("NCUTS", 3);
    r.set_real("CUTOFF", 0.5f, 3);
    r.set_int("IGRD", 7, 2);
    r.set_int("NMINS_PROC", 5, 1);  // process 2
    r.set_int("NCUTS_PROC", 1, 1);
    r.set_int("NMINS_PROC", 1, 2);  // process 3
    r.set_int("NCUTS_PROC", 6, 2);
    // Larger than the counts of the processes in use, so the maxima checked below would come out
    // as 8 and 20 if process 4 were included.
    r.set_int("NMINS_PROC", 8, 3);  // process 4, not in use
    r.set_int("NCUTS_PROC", 20, 3);
    r.set_real("CUTOFF_PROC", 1.25f, 2, 4);  // process 3, cut-off 4
    r.set_int("IGRD_PROC", 11, 1, 5);        // process 2, item 5
    r.set_int("IDP_PROC", 2, 2, 1);          // process 3, item 1
    r.set_int("IORECUT_PROC", 3, 2);
    r.set_int("USESEPCAT", 1, 1);
    r.set_int("VARDENS", 1);
    r.set_int("NRCKS", 40);
    const PitDesign kvr(r);
    EXPECT_EQ(kvr.processes(), 3);
    EXPECT_EQ(kvr.cutoff(1, 3), 0.5f);
    EXPECT_EQ(kvr.cutoff(3, 4), 1.25f);
    EXPECT_EQ(kvr.grade_label(1, 2), 7);
    EXPECT_EQ(kvr.grade_label(2, 5), 11);
    EXPECT_EQ(reserves::MDX(kvr.grade_kind(3, 1)), 5);  // kind 2 selects sub-type 5
    EXPECT_EQ(kvr.ore_cut(3), 3);
    EXPECT_TRUE(kvr.own_category(2));
    EXPECT_FALSE(kvr.own_category(3));
    // The second and third figures are the largest over the processes in use: 5 out of 2, 5 and 1,
    // and 6 out of 3, 1 and 6.
    EXPECT_EQ(kvr.counts(), (reserves::ReserveCounts{3, 5, 6, 1, 40}));

    r.set_int("IPROCS", 0);  // process flag off: one process whatever NUMPROC says
    r.set_int("NUMPROC", 4);
    EXPECT_EQ(PitDesign(r).processes(), 1);
    // With process 1 alone the maxima fall back to its own 2 and 3, although the _PROC fields
    // still hold larger values.
    EXPECT_EQ(PitDesign(r).counts(), (reserves::ReserveCounts{1, 2, 3, 1, 40}));
}

// Codes 0 to 3 each have a sub-type of their own. The codes tried on either side, 4 and -1, give
// 0.
TEST(PitDesign, KindCodes) {
    const int want[][2] = {{0, 3}, {1, 1}, {2, 5}, {3, 6}, {4, 0}, {-1, 0}};
    for (const auto& w : want) EXPECT_EQ(reserves::MDX(w[0]), w[1]) << w[0];
}

// The values are put into the raw bytes at the offsets checked above, so that numbers other than 0
// and 1 can be tried. A test for nonzero would take 2 as true, but its lowest bit is clear; -1 has
// every bit set and is true.
TEST(PitDesign, LogicalsOnTheirLowestBit) {
    AnswerRecord r(table());
    fortio::put_i32(r.bytes(), 204, 1);   // ITHOU
    fortio::put_i32(r.bytes(), 2220, 2);  // NODETAIL: bit 0 clear
    fortio::put_i32(r.bytes(), 6348, -1); // NODETFILE
    const PitDesign kvr(r);
    EXPECT_TRUE(kvr.ITHOU());
    EXPECT_FALSE(kvr.NODETAIL());
    EXPECT_TRUE(kvr.NODETFILE());
}

TEST(PitDesign, ReadsTheCurrentSet) {
    support::ScratchDir dir;
    // An absent file is an ordinary outcome and gives an empty result, unlike the bad pointer at
    // the end, which throws.
    EXPECT_FALSE(reserves::read_pit_design(21).has_value());

    AnswerRecord r3 = patterned(77);
    // The pointer 3 selects the last of three records, so a reader that took the first one would
    // be caught by the differing patterns.
    support::write_answer_set(dir.file("KVR.ANS"), {patterned(1), patterned(2), r3}, 3);
    auto got = reserves::read_pit_design(21);
    ASSERT_TRUE(got.has_value());
    // The caller lends the channel number, and it must be free again after the read.
    EXPECT_FALSE(fortio::channels().is_open(21));
    // Leaves out the 4 pointer bytes, which the patterned record does not share with the one in
    // the file.
    EXPECT_EQ(bytes_of(got->record()).substr(4), bytes_of(r3).substr(4));
    EXPECT_EQ(got->record().get_text("TITLE"), r3.get_text("TITLE"));

    AnswerRecord r1 = patterned(5);
    support::write_answer_set(dir.file("KVR.ANS"), {r1});
    // With a single record the whole of it can be compared, once the expected copy carries the
    // pointer the file was written with.
    r1.set_pointer(1);
    EXPECT_EQ(bytes_of(reserves::read_pit_design(21)->record()), bytes_of(r1));

    // A pointer to a record the file does not hold.
    support::write_answer_set(dir.file("KVR.ANS"), {patterned(1)}, 4);
    EXPECT_THROW(reserves::read_pit_design(21), fortio::FileError);
}
