// The limits of the calcst run: the edge cases of every limit on a block
// model and on drill holes (stored values and the listing), the order of the
// tests, the channels a rock source is read through, the plan mask against
// the point test, seam passes, and the ends of unattended and interactive
// runs whose limit files are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "geom/polygon.hpp"
#include "geom/rotation.hpp"
#include "programs/calcst/calcst_dataset.hpp"
#include "programs/calcst/calcst_limits.hpp"
#include "programs/calcst/calcst_pass.hpp"
#include "programs/calcst/console.hpp"
#include "store/modelfile.hpp"
#include "store/polygon.hpp"
#include "store/project.hpp"
#include "support/dh_builder.hpp"
#include "support/model_builder.hpp"
#include "support/polygon_builder.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"
#include "support/seam_project.hpp"
#include "support/text_file_builder.hpp"
#include "calcst_runs.hpp"

namespace {

using calcst_test::answers;
using calcst_test::kErrorEnd;
using calcst_test::report;
using frame::AnswerRecord;

constexpr float kMissing = store::kMissing;

// The lines of `want` appear in the report in this order, one after another.
void expect_block(const std::vector<std::string>& rep, const std::vector<std::string>& want, const std::string& what) {
    // An empty block asks for nothing. Without this return, an empty report would make std::search
    // return the end and fail the check, and the message would call front() on an empty vector.
    if (want.empty()) return;
    const auto at = std::search(rep.begin(), rep.end(), want.begin(), want.end());
    EXPECT_NE(at, rep.end()) << what << ": listing lacks \"" << want.front() << "\"";
}

// Missing and valid counts of the output's statistics line.
std::string output_counts(std::int64_t valid) {
    // Builds the two right-aligned counts of ten characters each, with 0 for the missing ones: 12
    // valid values give nine blanks, 0, eight blanks and 12.
    static const fortio::Format f("(2I10)");
    return f.line({std::int64_t{0}, valid});
}
std::string reported_output_counts() {
    // The counts stand on the line below the heading, in 20 characters from index 31. Without a
    // heading the text returned cannot equal any pair of counts, so the comparison fails with a
    // readable value.
    const std::vector<std::string> rep = report();
    for (std::size_t i = 0; i + 1 < rep.size(); ++i)
        if (rep[i].starts_with("   Output Label")) return rep[i + 1].substr(31, 20);
    return "no statistics";
}

void set_codes(AnswerRecord& a, const char* name, std::vector<int> codes) {
    // Elements of an answer are counted from 1. Those beyond the given codes keep what they held,
    // so a shorter list does not clear a longer one.
    for (std::size_t i = 0; i < codes.size(); ++i) a.set_int(name, codes[i], static_cast<int>(i) + 1);
}

// ---- block models ---------------------------------------------------------------

constexpr int kCols = 6, kRows = 5, kLevs = 4;

// With blocks of 10 in each direction and the origin at 5000, 12000, a centre lies at (index -
// 0.5) * 10 from the origin, a figure the surface, window and polygon cases rely on.
store::Project limit_project() {
    store::Project p = support::grid_project(kCols, kRows, kLevs, 10, 10, 10);
    p.title = fortio::pad("Limit project", 64);
    p.origin_east = 5000, p.origin_north = 12000, p.origin_elev = 100;
    p.ITYPE = 5;
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"AU", "OUT", "ALT"});
    return p;
}

// Each block has its own value, so a result written to the wrong block shows up. Column 2, row 3,
// level 4 holds 432, and 1432 after the formula.
float grade(int c, int r, int l) { return static_cast<float>(c + 10 * r + 100 * l); }
// Rock codes with halves, air and mined blocks.
float rock(int c, int r, int l) {
    // Neighbouring blocks take successive codes of the seven, so six columns always hold six
    // different ones. After rounding they are 3, -3, 2, 3, 0, -1 and 5, which means two stored
    // values count as rock type 3.
    static const float codes[] = {2.5f, -2.5f, 2.4f, 3, 0, -1, 5};
    return codes[(c + r + l) % 7];
}
// Block centre heights: 5, 15, 25, 35.
float upper(int c, int) { return c % 2 == 1 ? 25.0f : 40.0f; }
// Row 1 lies at 15, exactly the centre of level 2, and the upper surface lies at 25 in odd
// columns, exactly the centre of level 3. These equal heights test which side of a surface belongs
// to the inside.
float lower(int, int r) { return r == 1 ? 15.0f : 0.0f; }
// Gives the output whole codes 5 and 6 in a chequered pattern. As rock() never yields 6, a test
// for 6 shows that the output label and not the rock model was read.
float stored_out(int c, int r, int l) { return (c + r + l) % 2 == 1 ? 5.0f : 6.0f; }

using BlockFn = std::function<bool(int, int, int)>;

// Gives every test a fresh folder with the input G101, the rock model R200, two surfaces and a
// polygon file. The output G102 is left to the tests, because what it held before a run is part of
// the expectation.
class ModelLimits : public calcst_test::CalcstPass {
protected:
    support::ProjectFolder folder_{limit_project()};
    void SetUp() override {
        support::write_model("G101", kCols, kRows, kLevs, grade);
        support::write_model("R200", kCols, kRows, kLevs, rock);
        support::write_surface("T201", kCols, kRows, upper);
        support::write_surface("T202", kCols, kRows, lower);
        // Local x 12 to 38, y 12 to 28: columns 2 to 4, rows 2 and 3.
        support::PolygonText t;
        // The file holds world coordinates, so the outline is given with the origin added. The
        // centres 15, 25 and 35 fall inside in x, and 15 and 25 in y, all clear of the edges.
        t.line("Pit outline").point(5012, 12012).point(5038, 12012).point(5038, 12028).point(5012, 12028);
        t.write("LIMIT.PLY");
    }
    // Each block: inside holds A + 1000, outside keeps `before`.
    void expect_blocks(const std::string& file, const BlockFn& inside, const std::function<float(int, int, int)>& before,
                       const std::string& what) {
        // Walks the file in stored order, with the columns running fastest, so k must advance in
        // step with the three loops. The blocks counted as inside must also match the valid count
        // in the statistics, which ties the listing to the stored values.
        const std::vector<float> out = support::read_model(file, kCols);
        // The size is asserted first because the loops read out[k] without any further test.
        ASSERT_EQ(out.size(), static_cast<std::size_t>(kCols * kRows * kLevs)) << what;
        std::size_t k = 0;
        std::int64_t n = 0;
        for (int l = 1; l <= kLevs; ++l)
            for (int r = 1; r <= kRows; ++r)
                for (int c = 1; c <= kCols; ++c, ++k) {
                    const bool in = inside(c, r, l);
                    n += in;
                    EXPECT_EQ(out[k], in ? grade(c, r, l) + 1000 : before(c, r, l))
                        << what << " block " << c << "," << r << "," << l;
                }
        EXPECT_EQ(reported_output_counts(), output_counts(n)) << what;
    }
};

TEST_F(ModelLimits, EdgeCasesOfEveryLimit) {
    // std::round takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3, the rule by
    // which the limits compare codes.
    auto round_rock = [](int c, int r, int l) { return std::round(rock(c, r, l)); };
    struct Case {
        std::string what;
        std::function<void(AnswerRecord&)> set;
        BlockFn inside;
        std::vector<std::string> listing;
        std::function<float(int, int, int)> before = [](int, int, int) { return 7.0f; };
    };
    // Each case gives its answers, the blocks expected inside, and the lines the listing must
    // hold. The last member is needed only where the output's old contents matter, and otherwise
    // G102 starts filled with 7.
    const std::vector<Case> cases = {
        {"rock types 3 and -3 take 2.5 and -2.5",
         [](AnswerRecord& a) {
             a.set_int("USEROCKLIMIT", 1), a.set_int("NROCKS", 2);
             set_codes(a, "VALIDROCK", {3, -3});
         },
         [&](int c, int r, int l) { return std::fabs(round_rock(c, r, l)) == 3; },
         {"", " Manipulations are limited to the following rock types:", "         3   -3"}},
        {"NROCKS 0 lets nothing in",
         [](AnswerRecord& a) { a.set_int("USEROCKLIMIT", 1), a.set_int("NROCKS", 0), a.set_int("VALIDROCK", 3, 1); },
         [](int, int, int) { return false; },
         {" Manipulations are limited to the following rock types:"}},
        {"alternate rock label",
         [](AnswerRecord& a) {
             a.set_int("USEROCKLIMIT", 1), a.set_int("NROCKS", 1), a.set_int("VALIDROCK", 6, 1);
             // Label 2 of model 1 is G102, the output itself. The limit must therefore test the
             // codes stored before the run and not the results already written to the row.
             a.set_int("ALTROCKLABEL", 2), a.set_int("ALTROCKMODEL", 1);
         },
         [](int c, int r, int l) { return stored_out(c, r, l) == 6; },
         {"", "Note: Alternate Rock label used for ROCK: " + fortio::pad("OUT", 64)},
         stored_out},
        {"category of the rock model",
         [](AnswerRecord& a) {
             a.set_int("SUBCATEGORY", 1), a.set_int("SUBCATLABEL", 0), a.set_int("NCAT", 2);
             // Code 5 is in the list but its use flag is 0, so only blocks of code 3 may change
             // and only Oxide may be named in the listing.
             set_codes(a, "SUBROCK", {3, 5}), set_codes(a, "USESUB", {1, 0});
             a.set_text("NAMESUB", "Oxide", 1), a.set_text("NAMESUB", "Sulphide", 2);
         },
         [&](int c, int r, int l) { return round_rock(c, r, l) == 3; },
         {"", " Manipulations are limited to data matching category ROCK values:", "     Oxide (3)"}},
        {"NCAT 0 lets nothing in",
         [](AnswerRecord& a) {
             a.set_int("SUBCATEGORY", 1), a.set_int("NCAT", 0), a.set_int("SUBROCK", 3, 1), a.set_int("USESUB", 1, 1);
         },
         [](int, int, int) { return false; },
         {" Manipulations are limited to data matching category ROCK values:"}},
        {"output label as category source sees the stored row",
         [](AnswerRecord& a) {
             a.set_int("SUBCATEGORY", 1), a.set_int("SUBCATLABEL", 2), a.set_int("SUBCATMODEL", 1);
             a.set_int("NCAT", 1), a.set_int("SUBROCK", 5, 1), a.set_int("USESUB", 1, 1);
         },
         [](int c, int r, int l) { return stored_out(c, r, l) == 5; },
         {" Manipulations are limited to data matching category OUT values:"},
         stored_out},
        {"pit shell: air and mined blocks are inside",
         [](AnswerRecord& a) { a.set_int("KVRPITLIMIT", 1); },
         [](int c, int r, int l) { return rock(c, r, l) <= 0; },
         {"", " Manipulations are limited to values falling within the KVR mined out pit shell."}},
        {"limiting surfaces: on the upper outside, on the lower inside",
         [](AnswerRecord& a) {
             a.set_int("USESURFACELIMIT", 1), a.set_int("TOPSURFACE", 1), a.set_int("BOTTOMSURFACE", 2);
         },
         [](int c, int r, int l) {
             // The centre is measured from the base of the model. Level 3 in column 1 gives 25,
             // equal to the upper surface, and is outside, while level 2 in row 1 gives 15, equal
             // to the lower one, and is inside.
             const float z = (static_cast<float>(l) - 0.5f) * 10;
             return lower(c, r) <= z && z < upper(c, r);
         },
         {"", " Manipulations are limited to data between topo surfaces:",
          "     (  1 ) No Surface Currently Exists", "     (  2 ) No Surface Currently Exists"}},
        {"model window",
         [](AnswerRecord& a) {
             a.set_int("USEMODLIMIT", 1);
             // Both ends of the window belong to it. The listing shows the outer edges of the
             // rows: row 2 starts at 12000 + 10 = 12010 and row 4 ends at 12000 + 40 = 12040.
             a.set_int("IR1", 2), a.set_int("IR2", 4), a.set_int("IC1", 3), a.set_int("IC2", 5);
             a.set_int("IL1", 2), a.set_int("IL2", 3);
         },
         [](int c, int r, int l) { return r >= 2 && r <= 4 && c >= 3 && c <= 5 && l >= 2 && l <= 3; },
         {"", " Manipulations are limited to values falling within the following model limits:",
          "    Minimum Row/Northing =   2       12010.000", "    Maximum Row/Northing =   4       12040.000"}},
        {"polygon at the block centres",
         [](AnswerRecord& a) {
             a.set_int("USEPOLYLIMIT", 1), a.set_text("POLYFILENAME", "LIMIT.PLY");
         },
         [](int c, int r, int) { return c >= 2 && c <= 4 && r >= 2 && r <= 3; },
         {"", " Manipulations are limited to values falling within the following polygon file limit:",
          "     Pit outline"}},
        {"every limit at once",
         [](AnswerRecord& a) {
             a.set_int("USEROCKLIMIT", 1), a.set_int("NROCKS", 3);
             // Each limit removes something different: the rock types leave -3, 0 and -1, the
             // category then drops 0, the window drops column 6 and the surfaces drop blocks by
             // height. The expected set is the intersection, so a limit that was skipped would let
             // extra blocks in.
             set_codes(a, "VALIDROCK", {-3, 0, -1});
             a.set_int("KVRPITLIMIT", 1);
             a.set_int("USESURFACELIMIT", 1), a.set_int("TOPSURFACE", 1), a.set_int("BOTTOMSURFACE", 2);
             a.set_int("SUBCATEGORY", 1), a.set_int("NCAT", 2), set_codes(a, "SUBROCK", {-3, -1});
             set_codes(a, "USESUB", {1, 1});
             a.set_int("USEMODLIMIT", 1);
             a.set_int("IR1", 1), a.set_int("IR2", 5), a.set_int("IC1", 1), a.set_int("IC2", 5);
             a.set_int("IL1", 1), a.set_int("IL2", 4);
         },
         [&](int c, int r, int l) {
             const float z = (static_cast<float>(l) - 0.5f) * 10;
             const float code = round_rock(c, r, l);
             return c <= 5 && lower(c, r) <= z && z < upper(c, r) && (code == -3 || code == -1);
         },
         {}},
    };
    for (const Case& k : cases) {
        // One block is enough to recognise the default contents, because stored_out gives 5 at
        // 1,1,1 and never 7. The output is written anew for each case, as the run before has
        // changed it.
        if (k.before(1, 1, 1) == 7.0f)
            support::write_constant("G102", kCols, kRows, kLevs, 7.0f);
        else
            support::write_model("G102", kCols, kRows, kLevs, k.before);
        // Label 1 of model 1, G101, is the input A, and label 2 of model 1, G102, is the output.
        // The case then adds its own limit to these answers.
        AnswerRecord a = answers({{1, 1}}, 2, 1, "A + 1000");
        k.set(a);
        const auto r = run(a);
        ASSERT_EQ(r.status, 0) << k.what << "\n" << fortio::read_all_text("CALCST.PRN");
        expect_blocks("G102", k.inside, k.before, k.what);
        expect_block(report(), k.listing, k.what);
    }
}

// The rock source read through the input that is R200, through the output
// that is R200, and from its own channel lets the same blocks in.
TEST_F(ModelLimits, RockSourceChannelsGiveTheSameBlocks) {
    auto inside = [](int c, int r, int l) { return std::round(rock(c, r, l)) == 3; };
    auto limited = [](AnswerRecord a) {
        // The record is taken by value, so each of the three runs gets the same limit on its own
        // copy of the answers.
        a.set_int("USEROCKLIMIT", 1), a.set_int("NROCKS", 1), a.set_int("VALIDROCK", 3, 1);
        return a;
    };
    support::write_constant("G102", kCols, kRows, kLevs, 7.0f);
    ASSERT_EQ(run(limited(answers({{1, 1}}, 2, 1, "A + 1000"))).status, 0);
    expect_blocks("G102", inside, [](int, int, int) { return 7.0f; }, "own channel");

    support::write_constant("G102", kCols, kRows, kLevs, 7.0f);
    // R200, label 0 of model 2, is a second input here. Multiplying it by 0 keeps it out of the
    // result, which must then equal that of the first run.
    ASSERT_EQ(run(limited(answers({{1, 1}, {0, 2}}, 2, 1, "A + 1000 + B * 0"))).status, 0);
    expect_blocks("G102", inside, [](int, int, int) { return 7.0f; }, "through the input");

    // R200 is now both the rock source and the output. A block's code has to be tested before A +
    // 1000 replaces it, and the blocks outside must keep their codes. This run comes last because
    // it changes the rock model for good.
    ASSERT_EQ(run(limited(answers({{1, 1}}, 0, 2, "A + 1000"))).status, 0);
    expect_blocks("R200", inside, rock, "through the output");
}

// Has no project of its own, since the tests need different kinds and each builds its folder in
// its body.
class SeamAndSurfaceLimits : public calcst_test::CalcstPass {};

// The pit limit is not made for surfaces nor in a seam project: nothing of
// a rock model is read (there is none) and every record changes, though the
// listing names the limit. Nor are surfaces tested against the limiting
// surfaces, which are checked but not held, so one of them may be an input.
TEST_F(SeamAndSurfaceLimits, PitLimitIgnoredForSurfacesAndSeamProjects) {
    {
        store::Project p = limit_project();
        p.ITYPE = 2;
        support::ProjectFolder folder(p);
        // Only the two surfaces are written. With no R200 in the folder, a run that tried to check
        // or read the rock model for the pit limit could not end with status 0.
        support::write_surface("T201", kCols, kRows, upper);
        support::write_surface("T202", kCols, kRows, lower);
        AnswerRecord a = answers({{1, 1}}, 3, 1, "A + 1");
        a.set_int("KVRPITLIMIT", 1);
        // Surface 1 is T201, which is also the input A. The value upper + 1 is expected in every
        // column of the row checked, including the odd ones where a height test could have left
        // records out.
        a.set_int("USESURFACELIMIT", 1), a.set_int("TOPSURFACE", 1), a.set_int("BOTTOMSURFACE", 2);
        const auto r = run(a, "CALCSTT.ANS");
        ASSERT_EQ(r.status, 0) << fortio::read_all_text("CALCST.PRN");
        for (int c = 1; c <= kCols; ++c) EXPECT_EQ(support::model_value("T203", kCols, kRows, c, 2), upper(c, 2) + 1);
        expect_block(report(), {" Manipulations are limited to values falling within the KVR mined out pit shell."},
                     "surfaces");
    }
    // The block above has ended, so its folder is gone before the seam project makes its own.
    support::SeamProject prj(support::seam_project(kCols, kRows, 3, 10, 10, 10, {"AU", "OUT"}), {{11, 1, "UPPER"}});
    support::write_surface(store::DBNAME(15, 1, 1, 11), kCols, kRows, upper);
    AnswerRecord a = answers({{1, 1}}, 2, 1, "A + 1");
    a.set_int("KVRPITLIMIT", 1), a.set_int("NUMROK", 1), a.set_int("IROK", 11, 1);
    ASSERT_EQ(run(a).status, 0) << fortio::read_all_text("CALCST.PRN");
    for (int c = 1; c <= kCols; ++c)
        EXPECT_EQ(support::model_value(store::DBNAME(15, 1, 2, 11), kCols, kRows, c, 3), upper(c, 3) + 1);
}

// Three chosen seams with the category of the rock model (its own channel,
// opened once for the run): every pass applies it. No seam chosen ends the
// run with its line.
TEST_F(SeamAndSurfaceLimits, CategoryAppliesInEverySeamPass) {
    support::SeamProject prj(support::seam_project(kCols, kRows, 3, 10, 10, 10, {"AU", "OUT"}),
                             {{11, 1, "UPPER"}, {12, 1, "MIDDLE"}, {13, 1, "LOWER"}});
    support::write_model("R200", kCols, kRows, 3, rock);
    const std::vector<int> seams = {11, 12, 13};
    for (int code : seams) {
        // The seam code is part of the value, so data that crossed from one pass to another would
        // show. Seam 12, column 1, row 2 holds 1200 + 1 + 20 = 1221 and becomes 2221 if it is
        // inside.
        support::write_surface(store::DBNAME(15, 1, 1, code), kCols, kRows,
                               [code](int c, int r) { return static_cast<float>(code * 100 + c + 10 * r); });
        support::write_surface(store::DBNAME(15, 1, 2, code), kCols, kRows, [](int, int) { return 7.0f; });
    }
    AnswerRecord a = answers({{1, 1}}, 2, 1, "A + 1000");
    a.set_int("SUBCATEGORY", 1), a.set_int("NCAT", 1), a.set_int("SUBROCK", 3, 1), a.set_int("USESUB", 1, 1);
    a.set_int("NUMROK", 3);
    set_codes(a, "IROK", seams);
    const auto r = run(a);
    ASSERT_EQ(r.status, 0) << fortio::read_all_text("CALCST.PRN");
    std::int64_t n = 0;
    for (int code : seams)
        for (int row = 1; row <= kRows; ++row)
            for (int c = 1; c <= kCols; ++c) {
                // Every seam is compared with level 1 of the rock model. The same blocks are
                // therefore expected in all three passes, and a pass that lost the category would
                // change too many.
                const bool in = std::round(rock(c, row, 1)) == 3;
                n += in;
                EXPECT_EQ(support::model_value(store::DBNAME(15, 1, 2, code), kCols, kRows, c, row),
                          in ? static_cast<float>(code * 100 + c + 10 * row + 1000) : 7.0f)
                    << code << ": " << c << "," << row;
            }
    // The count runs over all three seams, so the statistics must add up the whole run and not
    // show the last pass alone.
    EXPECT_EQ(reported_output_counts(), output_counts(n));

    // Only the number of seams changes. The codes are still in the record, so the run has to go by
    // the count.
    a.set_int("NUMROK", 0);
    EXPECT_NE(run(a).status, 0);
    const std::vector<std::string> rep = report();
    ASSERT_GE(rep.size(), 2u);
    EXPECT_EQ(rep[rep.size() - 2], "ERROR: You have not chosen any seams to manipulate");
    EXPECT_EQ(rep.back(), kErrorEnd);
    expect_flag();
}

// Missing limit files: unattended, the report keeps the listing (or, for the
// polygon, nothing) and the error end line, the texts going to stderr;
// interactive, the texts are in the report.
TEST_F(ModelLimits, MissingLimitFilesEndTheRun) {
    AnswerRecord surf = answers({{1, 1}}, 2, 1, "A + 1000");
    // No T205 was written, while T202 exists, so only the upper surface can cause the failure.
    surf.set_int("USESURFACELIMIT", 1), surf.set_int("TOPSURFACE", 5), surf.set_int("BOTTOMSURFACE", 2);
    const std::string upper_text = " The upper topo surface specifed does not exist...";
    auto r = run(surf);
    EXPECT_NE(r.status, 0);
    std::vector<std::string> rep = report();
    ASSERT_GE(rep.size(), 3u);
    // The formula being the last line before the end shows that the surfaces are checked after the
    // listing is complete.
    EXPECT_EQ(rep[rep.size() - 2], "           A + 1000");  // the last line of the listing
    EXPECT_EQ(rep.back(), kErrorEnd);
    EXPECT_NE(r.err.find(upper_text), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("T205"), std::string::npos) << r.err;  // the check's own message
    expect_flag();

    // The same answers run interactively must put the text into the report itself, directly above
    // the end line.
    r = run_interactive(surf);
    EXPECT_NE(r.status, 0);
    rep = report();
    ASSERT_GE(rep.size(), 2u);
    EXPECT_EQ(rep[rep.size() - 2], upper_text);
    EXPECT_EQ(rep.back(), kErrorEnd);

    // With the upper surface present, the check gets as far as the lower one, and its own text
    // must appear.
    surf.set_int("TOPSURFACE", 1), surf.set_int("BOTTOMSURFACE", 9);
    r = run(surf);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(report().back(), kErrorEnd);
    EXPECT_NE(r.err.find(" The lower topo surface specifed does not exist..."), std::string::npos) << r.err;

    AnswerRecord poly = answers({{1, 1}}, 2, 1, "A + 1000");
    poly.set_int("USEPOLYLIMIT", 1), poly.set_text("POLYFILENAME", "NONE.PLY");
    r = run(poly);
    EXPECT_NE(r.status, 0);
    // The end line is the whole report, so the polygon file is read before any part of the listing
    // is written. A step that printed earlier would break this.
    EXPECT_EQ(report(), std::vector<std::string>{kErrorEnd});
    EXPECT_NE(r.err.find(" Error opening/processing polygon limit file"), std::string::npos) << r.err;
    expect_flag();
    r = run_interactive(poly);
    EXPECT_EQ(report(), (std::vector<std::string>{" Error opening/processing polygon limit file", kErrorEnd}));

    // A missing rock source ends the run with the check's message.
    std::filesystem::remove("R200");
    AnswerRecord pit = answers({{1, 1}}, 2, 1, "A + 1000");
    pit.set_int("KVRPITLIMIT", 1);
    EXPECT_NE(run(pit).status, 0);
    rep = report();
    ASSERT_GE(rep.size(), 2u);
    EXPECT_NE(rep[rep.size() - 2].find("R200"), std::string::npos) << rep[rep.size() - 2];
    EXPECT_EQ(rep.back(), kErrorEnd);
}

// ---- order of the tests, in the run itself ----------------------------------------

// The run inside the test process, its report on channel 14.
class InProcessRun {
public:
    explicit InProcessRun(const store::Project& p) : p_(p) {
        fortio::channels().open_text(calcst::kReportChannel, "CALCST.PRN", fortio::Status::Replace);
    }
    ~InProcessRun() {
        // The widest possible range closes the report and whatever a run left open, so the next
        // object or test starts with free channels.
        fortio::channels().close_range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }
    // A copy would close every channel in its destructor while the first object was still using
    // them, so copying is ruled out.
    InProcessRun(const InProcessRun&) = delete;
    InProcessRun& operator=(const InProcessRun&) = delete;
    // Reads through the rock and the category slots.
    std::pair<std::int64_t, std::int64_t> run(const AnswerRecord& a) {
        calcst::FormulaRun run(p_, a, false);
        // The polygon is read before the run, as a step of its own, and must also succeed for
        // answers that set no polygon limit.
        EXPECT_TRUE(run.read_polygon());
        run.run();
        // The run's sources stay open to its end; the next run checks them again.
        fortio::channels().close_range(15, 200);
        // The FormulaRun is new in each call, so the counts are those of this run alone and can be
        // compared without subtracting earlier ones.
        return {run.cache().reads(calcst::RowCache::kRockSlot), run.cache().reads(calcst::RowCache::kCategorySlot)};
    }

private:
    store::Project p_;
};

// Rows outside the window read nothing of the rock or category source; a
// drill-hole record that fails the category reads no rock value for the
// pit shell.
TEST(CalcstLimitOrder, LaterTestsReadNothingForRecordsAlreadyOutside) {
    {
        support::ProjectFolder folder(limit_project());
        support::write_model("G101", kCols, kRows, kLevs, grade);
        support::write_model("R200", kCols, kRows, kLevs, rock);
        support::write_model("G103", kCols, kRows, kLevs, stored_out);
        // The rock limit reads R200 and the category reads G103, so each source has a slot of its
        // own. Any six neighbouring blocks include some that pass either test, which means every
        // row needs both sources whichever is tested first.
        AnswerRecord a = answers({{1, 1}}, 2, 1, "A + 1000");
        a.set_int("USEROCKLIMIT", 1), a.set_int("NROCKS", 3);
        set_codes(a, "VALIDROCK", {3, -3, 5});
        a.set_int("SUBCATEGORY", 1), a.set_int("SUBCATLABEL", 3), a.set_int("SUBCATMODEL", 1);
        a.set_int("NCAT", 1), a.set_int("SUBROCK", 5, 1), a.set_int("USESUB", 1, 1);
        InProcessRun run(store::project());
        // One read for each row of each level, 5 * 4 = 20, shows that the blocks of a row share
        // one record.
        EXPECT_EQ(run.run(a), std::make_pair(std::int64_t{kRows * kLevs}, std::int64_t{kRows * kLevs}));
        a.set_int("USEMODLIMIT", 1);
        // Only row 3 remains, once in each of the 4 levels, so the expected reads fall from 20 to
        // 4. A window tested after the sources would still give 20.
        a.set_int("IR1", 3), a.set_int("IR2", 3), a.set_int("IC1", 1), a.set_int("IC2", kCols);
        a.set_int("IL1", 1), a.set_int("IL2", kLevs);
        EXPECT_EQ(run.run(a), std::make_pair(std::int64_t{kLevs}, std::int64_t{kLevs}));
    }
    support::DhDatabase db({"AU", "CU", "OUT"});
    db.hole("DH1", 1050, 2050, 300).interval(0, 2, 2, {1, 2, 3}).interval(2, 4, 3, {1, 2, 3});
    store::Project p = support::grid_project(10, 10, 10, 20, 20, 10);
    p.origin_east = 1000, p.origin_north = 2000, p.origin_elev = 200;
    p.ITYPE = 1;
    db.apply_samples(p);
    support::ProjectFolder folder(p);
    db.write_samples();
    // The value 0 is air, so with the pit limit alone both intervals are inside and the source has
    // to be read.
    support::write_constant("R200", 10, 10, 10, 0.0f);
    AnswerRecord a = answers({{1, 1}}, 3, 1, "A + 1000");
    a.set_int("KVRPITLIMIT", 1);
    InProcessRun run(store::project());
    EXPECT_EQ(run.run(a).first, 1);  // both intervals lie in one row of R200
    // The intervals have codes 2 and 3, so category 9 rejects both, and the pit shell must then
    // cost no read at all.
    a.set_int("SUBCATEGORY", 1), a.set_int("NCAT", 1), a.set_int("SUBROCK", 9, 1), a.set_int("USESUB", 1, 1);
    EXPECT_EQ(run.run(a).first, 0);
    // The category is turned off again so that the rock types alone do the rejecting in the last
    // run.
    a.set_int("SUBCATEGORY", 0);
    a.set_int("USEROCKLIMIT", 1), a.set_int("NROCKS", 1), a.set_int("VALIDROCK", 9, 1);
    EXPECT_EQ(run.run(a).first, 0);
}

// ---- drill holes ------------------------------------------------------------------

// Five intervals: two in DH1 (mid points at model z 95 and 80 in block
// 3,3), one in DH2 (block 10,10,10), one of DH3 west of the grid, one deep
// below the model in DH4 (block 3,3 of level -29).
support::DhDatabase limit_db() {
    support::DhDatabase db({"AU", "CU", "OUT"});
    // The third number of an interval is its rock code and the braces hold AU, CU and OUT. Codes
    // and CU values differ within most records, so a limit reading the wrong one is noticed, and
    // the OUT values 51 to 55 identify each record if it is left unchanged.
    db.hole("DH1", 1050, 2050, 300).interval(0, 10, 2.5f, {1, 2.5f, 51}).interval(10, 30, -2.5f, {2, -2.5f, 52});
    db.hole("DH2", 1190, 2190, 300).interval(0, 10, 3, {3, 0, 53});
    db.hole("DH3", 900, 2050, 300).interval(0, 10, 2.4f, {4, 3, 54});
    // The mid point is at depth 400, elevation -100, which is 300 below the model base at 200. It
    // lies in the same column of blocks as DH1, so only a test that looks at height can tell them
    // apart.
    db.hole("DH4", 1050, 2050, 300).interval(390, 410, 1, {5, 1, 55});
    return db;
}

class DrillLimits : public calcst_test::CalcstPass {
protected:
    // Must be declared before folder_, whose initialiser calls db_.apply_samples: members are
    // built in the order of their declaration.
    support::DhDatabase db_ = limit_db();
    support::ProjectFolder folder_{[this] {
        store::Project p = support::grid_project(10, 10, 10, 20, 20, 10);
        p.origin_east = 1000, p.origin_north = 2000, p.origin_elev = 200;
        p.ITYPE = 1;
        db_.apply_samples(p);
        return p;
    }()};
    void SetUp() override {
        db_.write_samples();
        // At block 3,3 the surfaces run exactly through the two mid points of DH1. The one at 95
        // lies on the upper surface and is outside, and the one at 80 lies on the lower surface
        // and is inside.
        support::write_surface("T201", 10, 10, [](int c, int r) { return c == 3 && r == 3 ? 95.0f : 200.0f; });
        support::write_surface("T202", 10, 10, [](int c, int r) { return c == 3 && r == 3 ? 80.0f : 0.0f; });
        // DH1's first mid point is in level 10, which is air, and its second, at 80, in level 9
        // with code 5. DH2 meets a mined block of -1. Two records therefore pass the pit shell,
        // each for a different reason.
        support::write_model("R200", 10, 10, 10, [](int c, int r, int l) {
            if (c == 3 && r == 3) return l == 10 ? 0.0f : 5.0f;
            if (c == 10 && r == 10 && l == 10) return -1.0f;
            return 1.0f;
        });
        support::PolygonText t;
        // Surrounds the collar shared by DH1 and DH4. A plan limit lets both in, even though DH4's
        // interval lies far below the model.
        t.line("Around DH1").point(1040, 2040).point(1060, 2040).point(1060, 2060).point(1040, 2060);
        t.write("DH1.PLY");
    }
};

TEST_F(DrillLimits, EdgeCasesOfEveryLimit) {
    struct Case {
        std::string what;
        std::function<void(AnswerRecord&)> set;
        // One flag for each stored interval, in the order DH1, DH1, DH2, DH3, DH4.
        std::vector<bool> inside;
        bool init = false;
    };
    const std::vector<Case> cases = {
        {"rock types of the record's code",
         [](AnswerRecord& a) {
             a.set_int("USEROCKLIMIT", 1), a.set_int("NROCKS", 2), set_codes(a, "VALIDROCK", {3, -3});
         },
         {true, true, true, false, false}},
        {"rock types of label CU: outside the grid is inside",
         [](AnswerRecord& a) {
             // The CU values 2.5, -2.5, 0, 3 and 1 are now the codes, so DH2 drops out and DH3
             // comes in. DH3 lies west of the grid, which shows that a value taken from the record
             // needs no block position.
             a.set_int("USEROCKLIMIT", 1), a.set_int("NROCKS", 2), set_codes(a, "VALIDROCK", {3, -3});
             a.set_int("ALTROCKLABEL", 2);
         },
         {true, true, false, true, false}},
        {"NROCKS 0",
         [](AnswerRecord& a) { a.set_int("USEROCKLIMIT", 1), a.set_int("NROCKS", 0), a.set_int("VALIDROCK", 3, 1); },
         {false, false, false, false, false}},
        {"category of the record's code",
         [](AnswerRecord& a) {
             a.set_int("SUBCATEGORY", 1), a.set_int("NCAT", 1), a.set_int("SUBROCK", 3, 1), a.set_int("USESUB", 1, 1);
         },
         {true, false, true, false, false}},
        {"category of label CU",
         [](AnswerRecord& a) {
             // The CU values -2.5 and 0 become codes -3 and 0, which selects the second interval
             // of DH1 and the one of DH2.
             a.set_int("SUBCATEGORY", 1), a.set_int("SUBCATLABEL", 2), a.set_int("NCAT", 2);
             set_codes(a, "SUBROCK", {-3, 0}), set_codes(a, "USESUB", {1, 1});
         },
         {false, true, true, false, false}},
        {"NCAT 0",
         [](AnswerRecord& a) {
             a.set_int("SUBCATEGORY", 1), a.set_int("NCAT", 0), a.set_int("SUBROCK", 3, 1), a.set_int("USESUB", 1, 1);
         },
         {false, false, false, false, false}},
        {"pit shell: air and mined in, outside the model out",
         [](AnswerRecord& a) { a.set_int("KVRPITLIMIT", 1); },
         {true, false, true, false, false}},
        {"limiting surfaces: outside the grid out",
         [](AnswerRecord& a) {
             a.set_int("USESURFACELIMIT", 1), a.set_int("TOPSURFACE", 1), a.set_int("BOTTOMSURFACE", 2);
         },
         {false, true, true, false, false}},
        {"window: rows and columns, no level",
         [](AnswerRecord& a) {
             a.set_int("USEMODLIMIT", 1);
             a.set_int("IR1", 3), a.set_int("IR2", 5), a.set_int("IC1", 1), a.set_int("IC2", 5);
             // The window names level 1 only, yet DH1 in level 10 and DH4 in level -29 are
             // expected inside: for drill holes only the rows and columns count.
             a.set_int("IL1", 1), a.set_int("IL2", 1);
         },
         {true, true, false, false, true}},
        {"polygon at the mid point",
         [](AnswerRecord& a) { a.set_int("USEPOLYLIMIT", 1), a.set_text("POLYFILENAME", "DH1.PLY"); },
         {true, true, false, false, true}},
        {"INIT 1 resets records outside the limits too",
         [](AnswerRecord& a) { a.set_int("KVRPITLIMIT", 1), a.set_int("INIT", 1); },
         {true, false, true, false, false},
         true},
    };
    // Read once, before any run, as the state every case is compared with. The flags and the loops
    // rely on there being exactly five intervals.
    const std::vector<support::StoredInterval> before = support::read_intervals("SAMP", 3);
    ASSERT_EQ(before.size(), 5u);
    for (const Case& k : cases) {
        // The run writes into the sample file itself, so the stored values are put back before
        // each case.
        db_.write_samples();
        AnswerRecord a = answers({{1, 1}}, 3, 1, "A + 1000");
        k.set(a);
        const auto r = run(a, "CALCSTS.ANS");
        ASSERT_EQ(r.status, 0) << k.what << "\n" << fortio::read_all_text("CALCST.PRN");
        const std::vector<support::StoredInterval> got = support::read_intervals("SAMP", 3);
        ASSERT_EQ(got.size(), before.size());
        std::int64_t n = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Starts from the whole old record and changes only OUT, so the comparison also shows
            // damage to the depths, the rock code or the other labels.
            support::StoredInterval want = before[i];
            if (k.inside[i])
                want.v[2] = want.v[0] + 1000, ++n;
            else if (k.init)
                want.v[2] = kMissing;
            EXPECT_EQ(got[i], want) << k.what << ": interval " << i;
        }
        EXPECT_EQ(reported_output_counts(), output_counts(n)) << k.what;
    }
}

// ---- the plan mask ------------------------------------------------------------------

// The mask equals INPOLY at every cell centre for random polygons of up to
// 2,000 vertices read through RDPOLY in a rotated project, and for local
// polygons whose vertices lie on cell centres and edges.
TEST(CalcstPlanMask, EqualsThePointTestAtEveryCellCentre) {
    support::ScratchDir dir;
    constexpr int ncol = 90, nrow = 70;
    constexpr float cw = 10, rh = 7.5f;
    const double e0 = 5000.25, n0 = 12000.5;
    const float rotation = 30;
    // The fixed seed gives the same polygons on every run, so a failing cell can be found again.
    std::mt19937 rng(124);
    auto compare = [&](const geom::Polygon& poly, const std::string& what) {
        // The mask is one byte per cell in row order, so cell 3 of row 2 is at index 90 + 2 = 92.
        // It is compared with INPOLY at the same 4-byte centre coordinates, because rounding could
        // decide a point close to an edge.
        const std::vector<std::uint8_t> mask = calcst::plan_mask(poly, ncol, nrow, cw, rh);
        ASSERT_EQ(mask.size(), static_cast<std::size_t>(ncol * nrow));
        std::int64_t in = 0;
        for (int r = 1; r <= nrow; ++r)
            for (int c = 1; c <= ncol; ++c) {
                const float x = (static_cast<float>(c) - 0.5f) * cw, y = (static_cast<float>(r) - 0.5f) * rh;
                const bool want = poly.INPOLY(x, y);
                in += want;
                ASSERT_EQ(mask[static_cast<std::size_t>((r - 1) * ncol + c - 1)] != 0, want)
                    << what << " cell " << c << "," << r;
            }
        // Guards against a comparison that proves nothing: a polygon that missed the grid would
        // give an empty mask and agree everywhere.
        EXPECT_GT(in, 0) << what;
    };
    // The sizes go from the smallest possible polygon to the 2,000 vertices of the largest one
    // tested.
    for (int n : {3, 17, 250, 2000}) {
        const auto ring = support::star_polygon(rng, n, 450, 260, 60, 250);
        support::PolygonText t;
        t.line("Random " + std::to_string(n));
        for (const auto& v : ring) {
            double e = v[0], no = v[1], z = 0;
            // Turns the local ring into world coordinates, so that RDPOLY has to undo both the
            // origin and the rotation. The round trip leaves the vertices at uneven positions
            // between the cells.
            geom::LOC2WLD(e0, n0, 0, rotation, e, no, z);
            t.point(e, no);
        }
        t.write("RANDOM.PLY");
        std::string title;
        std::int32_t status = 0;
        std::array<float, 4> box{};
        store::RDPOLY(32, "RANDOM.PLY", e0, n0, rotation, title, status, box);
        ASSERT_EQ(status, store::PolygonStore::Read) << n;
        compare(store::polygon_store().polygon(), "rotated " + std::to_string(n));

        const auto aligned = support::star_polygon(rng, n, 450, 260, 60, 250, 10);
        std::vector<double> x, y;
        // Scaling y by 0.75 turns a step of 10 into 7.5, the height of a row, as a step of 10 in x
        // is the width of a column. Vertices and edges then meet the cell grid exactly, where two
        // inside tests are most likely to disagree.
        for (const auto& v : aligned) x.push_back(v[0]), y.push_back(v[1] * 0.75);
        // A store of its own keeps this polygon apart from the shared one that RDPOLY fills.
        store::PolygonStore local;
        std::array<double, 4> lbox{};
        ASSERT_TRUE(local.set_local(x, y, lbox));
        compare(local.polygon(), "aligned " + std::to_string(n));
    }
}

TEST(CalcstLimitCodes, NearestWholeNumberHalvesAwayFromZero) {
    EXPECT_EQ(calcst::whole_code(2.5f), 3);
    EXPECT_EQ(calcst::whole_code(-2.5f), -3);
    EXPECT_EQ(calcst::whole_code(2.49f), 2);
    // The missing value is an ordinary number to this function, so it yields the code -1000 and
    // not an empty result.
    EXPECT_EQ(calcst::whole_code(kMissing), -1000);
    // 3.0e9 is beyond a 32-bit integer, whose largest value is 2147483647. Such a value and NaN
    // have no code at all, so callers must handle the empty result.
    EXPECT_EQ(calcst::whole_code(3.0e9f), std::nullopt);
    EXPECT_EQ(calcst::whole_code(std::numeric_limits<float>::quiet_NaN()), std::nullopt);
}

}  // namespace
