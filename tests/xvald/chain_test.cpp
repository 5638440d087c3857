// The cross-validation job on the example project: NBRPTS and then XVALD,
// each unattended with its batch template, a log and a flag file, on the
// example's 1,835 composites. The estimates are checked against a
// leave-one-out reference in 8-byte arithmetic written from the kriging
// equations, with the neighbour lists checked against a brute-force
// nearest search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "frame/answers.hpp"
#include "programs/nbrpts/nbrpts_answers.hpp"
#include "programs/xvald/xvald_answers.hpp"
#include "support/answers_builder.hpp"
#include "support/presort_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

// These repeat the numbers in the two templates below (ISECTPT and RANGE, then NUGGET, SILL(1) and
// RANGE(1)). A change on one side only makes the reference disagree with the programs.
constexpr int kNear = 12;
constexpr double kRange = 200;      // search radius
constexpr double kNugget = 0.02, kSill = 0.15, kModelRange = 85;

// The answer sets hold neutral values; the templates set the run.
void write_job() {
    frame::AnswerRecord n(nbrpts::answer_table());
    nbrpts::Answers a;
    // The file name between the ampersands is the print file the test looks for after the run.
    a.ANSNAME = "Presort for cross-validation &NBRPTS_CU.PRN&";
    a.MAXPTHOLE = 99;
    nbrpts::write_answers(a, n);
    support::write_answer_set(nbrpts::kAnswerFile, {n});
    // Binary mode keeps the line ends exactly as written in the string.
    std::ofstream("NBRPTS.TPL", std::ios::binary)
        << "! cross-validation presort of CU composites\r\n"
           "ITSORT = 4\r\nINPUTLABEL = 1\r\nIOPT = 1\r\nISECTPT = 12\r\nRANGE = 200\r\n"
           "IC1 = 1\r\nIC2 = 50\r\nIR1 = 1\r\nIR2 = 50\r\nIL1 = 1\r\nIL2 = 20\r\nEXTEND = 1\r\nTILTTYPE = 1\r\n";

    frame::AnswerRecord x(xvald::answer_table());
    x.set_text("ANSNAME", "Cross-validation of CU");
    x.set_int("DATATYPE", 4);
    // Set in the record because the template reader has no batch name for it.
    x.set_int("INPUTLABEL", 1);
    x.set_int("IACC", 0);  // point kriging (the template bounds start at 1)
    x.set_int("LISTPTS", 1);
    x.set_int("ANISO", 1, 1);
    support::write_answer_set(xvald::kAnswerFile, {x});
    std::ofstream("XVALD.TPL", std::ios::binary)
        << "! ordinary kriging with one spherical structure\r\n"
           "INTERPL = 1\r\nNUMVGMS = 1\r\nVMODEL(1) = 1\r\nSILL(1) = 0.15\r\nRANGE(1) = 85\r\n"
           "NUGGET = 0.02\r\nNUMANIS = 0\r\nMINPT = 1\r\nTILTTYPE = 1\r\n";
}

struct Pt {
    double x, y, z, v;
};

// Covariance of the spherical structure without the nugget, which krige adds on the diagonal only.
// At half the range, h = 42.5, it is 0.15 * (1 - 0.6875) = 0.046875; from 85 on it is 0.
double cov(const Pt& a, const Pt& b) {
    const double h = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    const double r = h / kModelRange;
    return h < kModelRange ? kSill * (1.0 - (1.5 * r - 0.5 * r * r * r)) : 0.0;
}

// Ordinary kriging of `t` from `s` in 8-byte arithmetic, Gaussian
// elimination with partial pivoting.
double krige(const Pt& t, const std::vector<Pt>& s) {
    // One extra row and column hold the condition that the weights sum to 1. At least one source
    // point is needed: with none the matrix is a single 0, so the caller skips empty lists.
    const std::size_t n = s.size(), m = n + 1;
    std::vector<double> A(m * m, 0.0), b(m, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        // The diagonal is chosen by index and not by distance, so two different samples at one
        // place get 0.15 between them and 0.17 each on the diagonal, and their rows stay distinct.
        for (std::size_t j = 0; j < n; ++j) A[i * m + j] = i == j ? kNugget + kSill : cov(s[i], s[j]);
        A[i * m + n] = A[n * m + i] = 1.0;
        b[i] = cov(s[i], t);
    }
    b[n] = 1.0;
    for (std::size_t c = 0; c < m; ++c) {
        std::size_t p = c;
        for (std::size_t r = c + 1; r < m; ++r)
            if (std::fabs(A[r * m + c]) > std::fabs(A[p * m + c])) p = r;
        // Whole rows are swapped together with the right-hand side; when the pivot is already in
        // place this changes nothing.
        for (std::size_t k = 0; k < m; ++k) std::swap(A[c * m + k], A[p * m + k]);
        std::swap(b[c], b[p]);
        for (std::size_t r = c + 1; r < m; ++r) {
            // The factor is taken before the row is changed, since the first step of the inner
            // loop overwrites the element it comes from.
            const double f = A[r * m + c] / A[c * m + c];
            for (std::size_t k = c; k < m; ++k) A[r * m + k] -= f * A[c * m + k];
            b[r] -= f * b[c];
        }
    }
    std::vector<double> w(m);
    // Back substitution from the last row up. Testing before the decrement lets the unsigned
    // counter reach 0 without wrapping.
    for (std::size_t c = m; c-- > 0;) {
        double sum = b[c];
        for (std::size_t k = c + 1; k < m; ++k) sum -= A[c * m + k] * w[k];
        w[c] = sum / A[c * m + c];
    }
    double e = 0;
    // The last unknown is the multiplier of the sum condition and takes no part in the estimate.
    // With one source its weight is 1 and the estimate is its value.
    for (std::size_t i = 0; i < n; ++i) e += w[i] * s[i].v;
    return e;
}

}  // namespace

TEST(XvaldChain, PresortAndCrossValidationOfTheExample) {
    support::ScratchDir dir;
    const fs::path project = dir.path() / "project";
    auto r = support::run_process(support::bin("strativa-example"), {project.string()}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // The file names from here on are relative, so the directory changes before the job is
    // written.
    fs::current_path(project);
    write_job();
    // The order matters, as the cross-validation works from the neighbour lists of the presort.
    for (const char* program : {"nbrpts", "xvald"}) {
        std::string upper = program;
        // toupper is undefined for negative values, hence the cast to unsigned char.
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        r = support::run_process(support::bin(program), {"TF=" + upper + ".TPL", "BO=run.log", "FL=" + upper + ".FLG"},
                                 project);
        ASSERT_EQ(r.status, 0) << program << ": " << r.out << r.err;
        ASSERT_TRUE(fs::exists(upper + ".FLG")) << program;
    }
    EXPECT_TRUE(fs::exists("NBRPTS_CU.PRN"));

    // The points as the presort wrote them (project-local coordinates).
    const auto bytes = fortio::read_all_bytes("NBRPTS401.TMP");
    std::vector<Pt> pts;
    // Records of 20 bytes with x, y, z and the value as 4-byte reals; the last 4 bytes are not
    // used. An incomplete record at the end would be passed over.
    for (std::size_t o = 0; o + 20 <= bytes.size(); o += 20) {
        const std::span<const std::byte> rec(bytes.data() + o, 20);
        pts.push_back({fortio::get_f32(rec, 0), fortio::get_f32(rec, 4), fortio::get_f32(rec, 8),
                       fortio::get_f32(rec, 12)});
    }
    ASSERT_EQ(pts.size(), 1835u);
    // For each point in turn the stream holds a count and then that many point numbers, counted
    // from 1; -2 closes it.
    const std::vector<std::int32_t> stream = support::read_stream("NBRPTS401S.DAT");
    ASSERT_FALSE(stream.empty());
    ASSERT_EQ(stream.back(), -2);

    std::vector<double> xvald_est;
    for (const std::string& l : support::read_lines("XVALD.PTS")) {
        std::istringstream in(l);
        double value = 0, est = 0;
        in >> value >> est;
        xvald_est.push_back(est);
    }

    // Two positions advance separately: at through the stream, and pair through the estimates,
    // which have no line for a point with an empty list.
    std::size_t at = 0, pair = 0, checked_lists = 0;
    double worst = 0;
    for (std::size_t k = 0; k < pts.size(); ++k) {
        ASSERT_LT(at, stream.size());
        const std::int32_t count = stream[at++];
        ASSERT_GE(count, 0);
        std::vector<Pt> src;
        std::vector<std::size_t> listed;
        for (std::int32_t i = 0; i < count; ++i) {
            const std::int32_t p = stream[at++];
            // Leave-one-out: a point must never help to estimate itself.
            ASSERT_NE(static_cast<std::size_t>(p - 1), k);
            listed.push_back(static_cast<std::size_t>(p - 1));
            src.push_back(pts[static_cast<std::size_t>(p - 1)]);
        }
        // The list is the nearest kNear within the range, nearest first (points
        // at one distance in either order), unless two candidates at its
        // edge lie at nearly one distance.
        std::vector<std::pair<double, std::size_t>> all;
        for (std::size_t j = 0; j < pts.size(); ++j) {
            const double d = std::hypot(pts[j].x - pts[k].x, pts[j].y - pts[k].y, pts[j].z - pts[k].z);
            // Samples at the very place of the point are not candidates, just as the point itself
            // is not.
            if (j != k && d > 0 && d <= kRange) all.push_back({d, j});
        }
        std::sort(all.begin(), all.end());
        const std::size_t want = std::min<std::size_t>(all.size(), kNear);
        ASSERT_EQ(listed.size(), want) << "point " << k + 1;
        // When the 12th and 13th distances differ by less than 0.001, rounding to 4-byte
        // coordinates can decide which is listed, so membership is not compared.
        const bool edge_tie = all.size() > want && want > 0 && all[want].first - all[want - 1].first < 1e-3;
        for (std::size_t i = 1; i < listed.size(); ++i) {
            auto dist = [&](std::size_t j) {
                return std::hypot(pts[j].x - pts[k].x, pts[j].y - pts[k].y, pts[j].z - pts[k].z);
            };
            EXPECT_LE(dist(listed[i - 1]), dist(listed[i]) + 1e-3) << "point " << k + 1;
        }
        if (!edge_tie) {
            // Both sides are sorted by index because only membership is compared here; the order
            // by distance was checked above.
            std::vector<std::size_t> got = listed, near;
            for (std::size_t i = 0; i < want; ++i) near.push_back(all[i].second);
            std::sort(got.begin(), got.end());
            std::sort(near.begin(), near.end());
            EXPECT_EQ(got, near) << "point " << k + 1;
            ++checked_lists;
        }
        if (count == 0) continue;
        // Stops the test before reading past the estimates if the program wrote too few lines.
        ASSERT_LT(pair, xvald_est.size());
        const double ref = krige(pts[k], src);
        // The floor of 0.001 keeps a reference near zero from inflating the ratio; below it the
        // test amounts to a difference under 1e-8.
        const double rel = std::fabs(xvald_est[pair] - ref) / std::max(std::fabs(ref), 1e-3);
        worst = std::max(worst, rel);
        EXPECT_LT(rel, 1e-5) << "point " << k + 1 << ": " << xvald_est[pair] << " against " << ref;
        ++pair;
    }
    // Estimates left over would mean lines for points that have no neighbours.
    EXPECT_EQ(pair, xvald_est.size());
    // With 1,835 points at least 1,652 lists must have been compared, so the exemption for ties
    // cannot hollow out the check.
    EXPECT_GT(checked_lists, pts.size() * 9 / 10);
    RecordProperty("worst_relative_difference", std::to_string(worst));
}
