// Runs of the cross-validation inside the test process on hand-built point
// presort files: kriging with known answers, the outputs, the statistics
// and the errors of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/backends.hpp"
#include "programs/xvald/xvald_answers.hpp"
#include "programs/xvald/xvald_report.hpp"
#include "programs/xvald/xvald_run.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/in_process.hpp"
#include "support/presort_builder.hpp"
#include "support/project_builder.hpp"
#include "xvald_fixture.hpp"

namespace fs = std::filesystem;

namespace {

// A point without an estimate holds this value. It is a float so that it compares equal to the
// floats read back from a result file; a double -999.99 would not.
constexpr float M = -999.99f;

// Shadows the support function so that each test in this file starts from the same 10 x 10 x 10
// project.
store::Project grade_project() { return support::grade_project(10, 10, 10); }

using xvald_test::kriging_answers;

// rc starts at -1, so a result that was never filled in cannot pass for a completed run.
struct Result {
    int rc = -1;
    std::vector<std::string> errors;
};

// Writes the answer file anew and runs the validation in this process, so a test can change an
// answer and call it again in the same folder. File names are relative: the ProjectFolder and the
// presort files have to be in place before the call. The script, when given, drives the scripted
// backend during the run.
Result run(const frame::AnswerRecord& answers, const std::vector<std::string>& args = {},
           const std::function<void(platform::ScriptedBackend&)>& script = {}) {
    support::write_answer_set(xvald::kAnswerFile, {answers});
    const support::InProcessRun r = support::run_in_process(
        frame::ProgramInfo{"XVALD"}, args, [](frame::Run& run) { xvald::run_validation(run, {}); }, script);
    return {r.rc, r.errors};
}

// The four numbers of each XVALD.PTS line.
std::vector<std::array<double, 4>> pts() {
    // In column order these are the point's own value, its estimate, the weighted sum and the
    // error figure, as the checks on lines[0][0] to lines[0][3] below use them.
    std::vector<std::array<double, 4>> v;
    for (const std::string& l : support::read_lines("XVALD.PTS")) {
        std::istringstream in(l);
        // Zeroed first, so that columns missing from a short line read as 0.
        std::array<double, 4> a{};
        in >> a[0] >> a[1] >> a[2] >> a[3];
        v.push_back(a);
    }
    return v;
}

// Reads a file of bare 4-byte floats without record marks, one for each presort point in presort
// order. A tail of fewer than 4 bytes is dropped.
std::vector<float> result_file(const std::string& name) {
    const auto b = fortio::read_all_bytes(name);
    std::vector<float> v;
    for (std::size_t i = 0; i + 4 <= b.size(); i += 4) v.push_back(fortio::get_f32(b, i));
    return v;
}

// A target at x = 50 and its sources; the sources' own entries are empty.
void line_presort(std::vector<support::PresortPoint> sources) {
    // The target is point 1 with the value 15. Point numbers in the sort entries count from 1, so
    // the sources become 2, 3 and so on.
    std::vector<support::PresortPoint> pts{{50, 50, 5, 15}};
    pts.insert(pts.end(), sources.begin(), sources.end());
    support::SortEntries s;
    std::vector<std::int32_t> first;
    // With two sources, pts holds 3 points and the target's block is {2, 3}.
    for (std::size_t k = 2; k <= pts.size(); ++k) first.push_back(static_cast<std::int32_t>(k));
    s.block(first);
    // Every point needs an entry, even an empty one, because the entries are read in step with the
    // points. Empty blocks leave the sources without estimates, so XVALD.PTS gets one line, the
    // target's.
    for (std::size_t k = 2; k <= pts.size(); ++k) s.block({});
    s.end();
    // The 4 and the 1 agree with DATATYPE and INPUTLABEL in kriging_answers() and form the file
    // name NBRPTS401. The last 0 means no U.K. label.
    support::write_point_presort(4, 1, pts, s.values, 0);
}

}  // namespace

// The expected figures can be worked by hand from the spherical model of range 10. Its covariance
// is 1 - 1.5(h/10) + 0.5(h/10)^3, which gives 0.8505 at 1, 0.5635 at 3 and 0.432 at 4.
TEST(XvaldRun, KrigingKnownAnswers) {
    struct Case {
        const char* what;
        std::vector<support::PresortPoint> sources;
        std::function<void(frame::AnswerRecord&)> set;
        // wsum is the sum of weight times covariance to the target; a negative one means that the
        // case does not check it.
        double est, err, wsum;
    };
    // In the first case the weights differ by (0.8505 - 0.5635) / (1 - 0.432) = 0.505282, so they
    // are 0.752641 and 0.247359 and the estimate is 7.52641 + 4.94718 = 12.47359. The weighted sum
    // is 0.779508 and the Lagrange term -0.009, so the error is 1 - 0.779508 + 0.009 = 0.229492.
    const Case cases[] = {
        {"ordinary, no nugget", {{49, 50, 5, 10}, {53, 50, 5, 20}}, [](frame::AnswerRecord&) {}, 12.47359, 0.229492,
         0.779508},
        {"nugget 0.5 and a structure of 0.5", {{49, 50, 5, 10}, {53, 50, 5, 20}},
         [](frame::AnswerRecord& r) {
             // Nugget and structure add up to a sill of 1 again, but the covariances between
             // points are halved. The weights move closer together, to 0.5915 and 0.4085, which
             // pulls the estimate up towards the farther source.
             r.set_real("NUGGET", 0.5f);
             r.set_real("SILL", 0.5f, 1);
         },
         14.08482, 0.887867, -1},
        {"simple kriging with a mean of 5", {{49, 50, 5, 10}},
         [](frame::AnswerRecord& r) {
             // With a known mean the weight need not be 1: it is 0.8505, the estimate is 5 +
             // 0.8505 * (10 - 5) = 9.2525 and the variance is 1 - 0.8505^2 = 0.27665.
             r.set_int("KMEANFLAG", 1);
             r.set_real("KMEAN", 5.0f);
         },
         9.2525, 0.276650, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, so no output of the case before it can satisfy a check.
        support::ProjectFolder folder(grade_project());
        line_presort(c.sources);
        frame::AnswerRecord a = kriging_answers();
        c.set(a);
        const Result r = run(a, {"FL=DONE.FLG"});
        EXPECT_EQ(r.rc, 0);
        const auto lines = pts();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(lines[0][0], 15.0, 1e-6);
        EXPECT_NEAR(lines[0][1], c.est, 2e-5);
        EXPECT_NEAR(lines[0][3], c.err, 2e-6);
        if (c.wsum >= 0) {
            EXPECT_NEAR(lines[0][2], c.wsum, 2e-6);
        }
        // Fewer than 3 pairs: the message, and the run still completes.
        EXPECT_EQ(r.errors, (std::vector<std::string>{"Not enough data pairs found!"}));
        EXPECT_TRUE(fs::exists("DONE.FLG"));
        EXPECT_EQ(support::read_lines("XVALD.PRN").back(), "  NOT ENOUGH DATA FOUND TO RUN STATS");
    }
}

TEST(XvaldRun, SingularSystemAndRockCodeZero) {
    support::ProjectFolder folder(grade_project());
    // Two sources at one position give the kriging matrix two equal rows without a nugget, so it
    // has no solution.
    std::vector<support::PresortPoint> sources{{49, 50, 5, 10}, {49, 50, 5, 12}};
    line_presort(sources);
    Result r = run(kriging_answers());
    // Only the first message is compared, since others may follow it when no pair is left.
    EXPECT_EQ(r.errors[0], "SINGULAR Matrix Error.  Try non-zero nugget");
    // The failed target keeps the missing value like the two points with empty entries, while S701
    // still lists every value and S901 every point number.
    EXPECT_EQ(result_file("S801"), (std::vector<float>{M, M, M}));
    EXPECT_EQ(result_file("S701"), (std::vector<float>{15, 10, 12}));
    EXPECT_EQ(result_file("S901"), (std::vector<float>{1, 2, 3}));

    // A rock code of 0 still writes the data-point detail lines.
    std::vector<support::PresortPoint> two{{49, 50, 5, 10}, {53, 50, 5, 20}};
    for (auto& p : two) p.rock = 0;
    line_presort(two);
    frame::AnswerRecord a = kriging_answers();
    a.set_int("NODETAIL", 1);
    r = run(a);
    const auto detail = support::read_lines("XVALDDTL.PRN");
    ASSERT_FALSE(detail.empty());
    EXPECT_NE(detail[0].find(" Sample X-Y-Z-RK-VALUE-ERROR-LAGRANGE-ORIG_VALUE: "), std::string::npos);
    // The detail file starts anew with every run.
    a.set_int("NODETAIL", 0);
    run(a);
    EXPECT_TRUE(support::read_lines("XVALDDTL.PRN").empty());
}

TEST(XvaldRun, ResultFilesAndWorkFile) {
    support::ProjectFolder folder(grade_project());
    line_presort({{49, 50, 5, 10}, {53, 50, 5, 20}});
    ASSERT_EQ(run(kriging_answers()).rc, 0);
    // All three points have a place in S801, including the two that were not estimated, so its
    // indices match the presort's.
    const auto est = result_file("S801");
    ASSERT_EQ(est.size(), 3u);
    EXPECT_NEAR(est[0], 12.47359f, 2e-5f);
    EXPECT_EQ(est[1], M);
    // PNTA.TMP: label name, method, point count, data type and label.
    fortio::SeqFile f("PNTA.TMP", fortio::Status::Old);
    std::vector<std::byte> rec;
    ASSERT_TRUE(f.read_record(rec));
    EXPECT_EQ(fortio::get_text(rec, 0, rec.size()), "AU    ");
    ASSERT_TRUE(f.read_record(rec));
    EXPECT_EQ(fortio::get_text(rec, 0, rec.size()), "KRIGED");
    ASSERT_TRUE(f.read_record(rec));
    ASSERT_EQ(rec.size(), 4u);
    // The count covers all points of the presort, the target and its two sources, and not just the
    // estimated ones.
    EXPECT_EQ(fortio::get_i32(rec, 0), 3);
    ASSERT_TRUE(f.read_record(rec));
    ASSERT_EQ(rec.size(), 8u);
    EXPECT_EQ(fortio::get_i32(rec, 0), 4);
    EXPECT_EQ(fortio::get_i32(rec, 4), 1);
    // The work file ends after these four records.
    EXPECT_FALSE(f.read_record(rec));
}

// Each block sets up a fresh folder, so that the one thing wrong in it is the sole cause of its
// message.
TEST(XvaldRun, Errors) {
    {
        support::ProjectFolder folder(grade_project());
        // No presort has been written here. The name in the message is made of DATATYPE 4 and the
        // two-digit label 01.
        const Result r = run(kriging_answers());
        EXPECT_EQ(r.errors, (std::vector<std::string>{"ERROR: Data file NBRPTS401.TMP    does not exist"}));
    }
    {
        support::ProjectFolder folder(grade_project());
        line_presort({{49, 50, 5, 10}});
        frame::AnswerRecord a = kriging_answers();
        // DATATYPE 1 and INPUTLABEL 5 select NBRPTS105, so the files that line_presort wrote under
        // 401 are not picked up.
        a.set_int("DATATYPE", 1);
        a.set_int("INPUTLABEL", 5);
        const Result r = run(a);
        EXPECT_EQ(r.errors, (std::vector<std::string>{"ERROR: Data file NBRPTS105.TMP    does not exist"}));
    }
    {
        // A hole file cut short: the files do not belong together.
        support::ProjectFolder folder(grade_project());
        line_presort({{49, 50, 5, 10}});
        fs::resize_file("NBRPTS401_DH.TMP", 100);
        const Result r = run(kriging_answers(), {"FL=DONE.FLG"});
        EXPECT_EQ(r.errors,
                  (std::vector<std::string>{"ERROR: Presort files are incomplete or do not match.  Rerun NBRPTS"}));
        // The flag file marks a completed run, so a failed one must not leave it behind.
        EXPECT_FALSE(fs::exists("DONE.FLG"));
    }
    {
        // The point file of a run with a U.K. label read without one.
        support::ProjectFolder folder(grade_project());
        // The last argument 1 adds the U.K. label to the point file, while kriging_answers() asks
        // for none. The entries are two empty blocks and the end mark -2.
        support::write_point_presort(4, 1, {{50, 50, 5, 1}, {51, 50, 5, 2}}, {0, 0, -2}, 1);
        const Result r = run(kriging_answers());
        EXPECT_EQ(r.errors,
                  (std::vector<std::string>{"ERROR: Presort files are incomplete or do not match.  Rerun NBRPTS"}));
    }
    {
        support::ProjectFolder folder(grade_project());
        line_presort({{49, 50, 5, 10}});
        frame::AnswerRecord a = kriging_answers();
        // The presort is valid in this block, so the messages come from the answers alone.
        a.set_int("NUMUKLAB", 2);
        EXPECT_EQ(run(a).errors,
                  (std::vector<std::string>{"ERROR: NUMUKLAB = 2: only one universal kriging label can be used"}));
        a.set_int("NUMUKLAB", 1);
        // UKLABNUM is now the same label as INPUTLABEL, the one being estimated.
        a.set_int("UKLABNUM", 1);
        EXPECT_EQ(run(a).errors, (std::vector<std::string>{"ERROR: UK Label = Current Label!"}));
    }
    {
        support::ProjectFolder folder(grade_project());
        // Calls the program directly because run() would write the answer file that has to be
        // absent here.
        const support::InProcessRun r = support::run_in_process(
            frame::ProgramInfo{"XVALD"}, {}, [](frame::Run& run) { xvald::run_validation(run, {}); });
        EXPECT_EQ(r.errors, (std::vector<std::string>{"ERROR: Answerfile XVALD.ANS does not exist"}));
    }
}

// An aborted run returns a nonzero status and leaves no flag file, but the report keeps what was
// written before the stop.
TEST(XvaldRun, AbortAtTheFirstTarget) {
    support::ProjectFolder folder(grade_project());
    line_presort({{49, 50, 5, 10}, {53, 50, 5, 20}});
    const Result r = run(kriging_answers(), {"FL=DONE.FLG"}, [](platform::ScriptedBackend& s) {
        // The script has to be queued before the run starts, since the run takes its input from
        // this backend.
        s.press(2, 0);
        s.answer(6);
    });
    EXPECT_NE(r.rc, 0);
    EXPECT_FALSE(fs::exists("DONE.FLG"));
    EXPECT_EQ(fortio::read_all_text("XVALD.PTS"), "");
    const auto rep = support::read_lines("XVALD.PRN");
    int pages = 0;
    // Counting the page headings shows that the second page was begun exactly once before the run
    // stopped.
    for (const auto& l : rep) pages += l.find("Page       2") != std::string::npos ? 1 : 0;
    EXPECT_EQ(pages, 1);
    // The block variance is printed before the first target is worked on, so it is present
    // although XVALD.PTS is empty.
    EXPECT_NE(std::find(rep.begin(), rep.end(), "   Block Variance:  1.00000  (Detail Setting = 0)"), rep.end());
    ASSERT_GE(rep.size(), 2u);  // the page line and its empty line end the report
    EXPECT_NE(rep[rep.size() - 2].find("Page       2"), std::string::npos);
    EXPECT_EQ(rep.back(), "");
}

// Checks the figures against hand-worked ones. Variances and the covariance divide by n - 1: the
// squared deviations of v add up to 74, and 74 / 4 = 18.5.
TEST(XvaldStats, FiguresOfThePairs) {
    xvald::PairSums s;
    // The differences v - e are -1, 0, 1, -1 and 2, with mean 0.2 and variance 6.8 / 4 = 1.7.
    const float v[] = {2, 4, 7, 9, 13}, e[] = {3, 4, 6, 10, 11};
    for (int i = 0; i < 5; ++i) s.add(v[i], e[i]);
    const xvald::PairStats r = xvald::pair_stats(s);
    EXPECT_NEAR(r.mean_v, 7.0, 1e-9);
    EXPECT_NEAR(r.mean_e, 6.8, 1e-9);
    EXPECT_NEAR(r.mean_d, 0.2, 1e-9);
    EXPECT_NEAR(r.var_v, 18.5, 1e-9);
    EXPECT_NEAR(r.var_e, 12.7, 1e-9);
    EXPECT_NEAR(r.var_d, 1.7, 1e-9);
    EXPECT_NEAR(r.cov, 14.75, 1e-9);
    // The correlation is 14.75 / sqrt(18.5 * 12.7) = 0.9623, and T is the mean difference over its
    // standard error, 0.2 / sqrt(1.7 / 5) = 0.3430.
    const auto lines = xvald::statistics_lines(s);
    EXPECT_EQ(lines[8], " MEAN VALUE                   7.0000         6.8000         0.2000");
    EXPECT_EQ(lines[10], " VARIANCE                    18.5000        12.7000         1.7000");
    EXPECT_EQ(lines[13], " NUMBER OF SAMPLES       =               5");
    EXPECT_EQ(lines[14], " COVARIANCE              =         14.7500");
    EXPECT_EQ(lines[15], " CORRELATION COEFFICIENT =          0.9623");
    EXPECT_EQ(lines[16], " T STATISTIC             =          0.3430");

    // Equal values: no correlation and no T, printed as asterisks; a
    // variance cancelling to below 0 is 0.
    xvald::PairSums flat;
    // Both variances and the variance of the differences vanish, so correlation and T would each
    // divide by zero.
    for (int i = 0; i < 3; ++i) flat.add(0.1f, 0.1f);
    const auto fl = xvald::statistics_lines(flat);
    EXPECT_EQ(fl[15], " CORRELATION COEFFICIENT = ***************");
    EXPECT_EQ(fl[16], " T STATISTIC             = ***************");
    EXPECT_GE(xvald::pair_stats(flat).var_v, 0.0);
}

// Three pairs are the smallest number for which the statistics are printed instead of the message
// about too few pairs.
TEST(XvaldRun, ThreePairsGiveTheStatistics) {
    support::ProjectFolder folder(grade_project());
    // Three points each estimated from the other two.
    std::vector<support::PresortPoint> p{{50, 50, 5, 10}, {52, 50, 5, 12}, {54, 50, 5, 16}};
    support::SortEntries s;
    // No block names its own point: a point that was its own source would just return its own
    // value.
    s.block({2, 3}).block({1, 3}).block({1, 2}).end();
    support::write_point_presort(4, 1, p, s.values, 0);
    frame::AnswerRecord a = kriging_answers();
    a.set_int("LISTPTS", 1);
    const Result r = run(a, {"FL=DONE.FLG"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(pts().size(), 3u);
    const auto rep = support::read_lines("XVALD.PRN");
    // Searched by its beginning, so the check does not depend on where in the report the table
    // stands.
    EXPECT_NE(std::find_if(rep.begin(), rep.end(),
                           [](const std::string& l) { return l.rfind(" NUMBER OF SAMPLES       =", 0) == 0; }),
              rep.end());
    // Only the 27 characters of the fixed text are compared, because the time after them changes
    // with each run.
    EXPECT_EQ(rep.back().substr(0, 27), " Date and time completed : ");
    EXPECT_TRUE(fs::exists("DONE.FLG"));
}

// Inverse distance at the data points: target (value 15) at x = 50.
TEST(XvaldRun, InverseDistanceKnownAnswers) {
    // Weights are 1 / distance^power, scaled to add up to 1. Distances 1 and 2 with power 2 give 1
    // and 0.25, so 0.8 and 0.2, and the estimate is 8 + 4 = 12.
    struct Case {
        const char* what;
        std::vector<support::PresortPoint> sources;
        std::function<void(frame::AnswerRecord&)> set;
        double est, err;
    };
    // Returns a setter for the answers. It captures by value because extra and power are gone once
    // idp has returned.
    auto idp = [](int extra, float power) {
        return [=](frame::AnswerRecord& r) {
            r.set_int("INTERPL", 0);
            r.set_int("IDPEXTRA", extra);
            r.set_real("POWER", power);
        };
    };
    // IDPEXTRA changes only the error column: 0 gives the missing value, 2 the distance to the
    // nearest source and 1 the estimation variance. The last still uses the variogram: 1 - 2(0.8 *
    // 0.8505 + 0.2 * 0.704) + 0.68 + 0.32 * 0.5635 = 0.21792.
    const Case cases[] = {
        {"distances 1 and 2, power 2", {{49, 50, 5, 10}, {52, 50, 5, 20}}, idp(0, 2), 12.0, -999.99},
        {"distance to the nearest", {{49, 50, 5, 10}, {52, 50, 5, 20}}, idp(2, 2), 12.0, 1.0},
        {"estimation variance", {{49, 50, 5, 10}, {52, 50, 5, 20}}, idp(1, 2), 12.0, 0.21792},
        {"power 0: the plain mean", {{49, 50, 5, 10}, {52, 50, 5, 20}, {58, 50, 5, 30}}, idp(0, 0), 20.0, -999.99},
        {"a source at the target dominates", {{50, 50, 5, 5}, {51, 50, 5, 7}}, idp(0, 2), 5.0, -999.99},
        {"log transform undone", {{49, 50, 5, 10}, {52, 50, 5, 20}},
         [&](frame::AnswerRecord& r) {
             // Starts from the plain inverse distance answers and adds the log transform. The
             // weights 0.8 and 0.2 then apply to the logarithms, which gives about 11.49 instead
             // of 12.
             idp(0, 2)(r);
             r.set_int("LOGFLAG", 1);
             r.set_real("LOGCONST", 0.0f);
         },
         std::exp(0.8 * std::log(10.0) + 0.2 * std::log(20.0)), -999.99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::ProjectFolder folder(grade_project());
        line_presort(c.sources);
        frame::AnswerRecord a = kriging_answers();
        c.set(a);
        ASSERT_EQ(run(a).rc, 0);
        const auto lines = pts();
        ASSERT_EQ(lines.size(), 1u);
        // The tolerance grows with estimates above 1, as the file holds single-precision results:
        // for 12 it is 0.00024.
        EXPECT_NEAR(lines[0][1], c.est, 2e-5 * std::max(1.0, c.est));
        EXPECT_NEAR(lines[0][3], c.err, 1e-5);
        EXPECT_EQ(lines[0][2], 0.0);
    }
    // IDPEXTRA 0 prints the missing value and a zero weighted sum.
    support::ProjectFolder folder(grade_project());
    line_presort({{49, 50, 5, 10}, {52, 50, 5, 20}});
    frame::AnswerRecord a = kriging_answers();
    idp(0, 2)(a);
    ASSERT_EQ(run(a).rc, 0);
    // Compares the whole text and so fixes the column widths too. The float nearest to -999.99
    // shows as -999.9899902 with seven decimals.
    EXPECT_EQ(support::read_lines("XVALD.PTS"),
              (std::vector<std::string>{"      15.0000000     12.0000000      0.0000000   -999.9899902"}));
}

// A target the presort did not search keeps -999.99 and reads nothing more
// of the stream: the next target gets its own entry.
TEST(XvaldRun, UnsearchedTargetReadsOnlyItsMarker) {
    support::ProjectFolder folder(grade_project());
    std::vector<support::PresortPoint> p{{50, 50, 5, 15}, {49, 50, 5, 10}, {52, 50, 5, 20}};
    support::SortEntries s;
    // Point 1 has just the marker, point 2 is estimated from 1 and 3, and point 3 has an empty
    // block. If the marker took more of the stream with it, point 2 would lose its sources and
    // come out as missing.
    s.not_searched().block({1, 3}).block({}).end();
    support::write_point_presort(4, 1, p, s.values, 0);
    // Inverse distance (0) and kriging (1) both have to keep in step with the entries, so both are
    // run on the same presort.
    for (int interpl : {0, 1}) {
        frame::AnswerRecord a = kriging_answers();
        a.set_int("INTERPL", interpl);
        ASSERT_EQ(run(a).rc, 0);
        const auto est = result_file("S801");
        ASSERT_EQ(est.size(), 3u);
        EXPECT_EQ(est[0], M);
        EXPECT_NE(est[1], M);
        EXPECT_EQ(est[2], M);
    }
}
