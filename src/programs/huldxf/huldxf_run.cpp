/*
 * Turns the blocks that pass the rock and grade tests into a work file, once per output root, and
 * hands that file to the face search, which writes the root's outputs. start loads and checks the
 * answers and sizes the buffers, so it must run before roots. For one root, root opens the models,
 * lets scan fill the work file and passes the line count on through blocks_. A failed step returns
 * false up to roots, which abandons that root's files, closes the channels and goes on to the
 * next.
 */
#include "programs/huldxf/huldxf_run.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/huldxf/face_search.hpp"
#include "programs/huldxf/faces.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace huldxf {

namespace {

constexpr int kAnswerChannel = 2;
constexpr int kGradeChannel = 3;
constexpr int kRockChannel = 7;
constexpr int kMaxIndex = 9999;                          // what a work-file field holds
constexpr std::size_t kFlushAt = std::size_t{1} << 18;  // work-file bytes written at once
constexpr std::size_t kLineBytes = 14;                   // "(3I4)" and CRLF

// An I4 field of 1 <= v <= 9999.
char* put_i4(char* at, int v) {
    // Digits go in from the right and blanks follow once v has run out: 205 gives 5, 0, 2 and a
    // blank, so " 205". A zero would leave four blanks and 10000 would come out as "0000", hence
    // the range required above.
    for (int k = 3; k >= 0; --k) {
        at[k] = v > 0 ? static_cast<char>('0' + v % 10) : ' ';
        v /= 10;
    }
    return at + 4;
}

// An empty string means no fault. The two ends are tested separately against 1 to n, not against
// each other.
std::string range_fault(const char* what, std::int32_t a, std::int32_t b, std::int32_t n) {
    if (a >= 1 && a <= n && b >= 1 && b <= n) return {};
    return std::string(what) + " " + std::to_string(a) + " to " + std::to_string(b) + " are not within 1 to " +
           std::to_string(n);
}

class HuldxfRun {
public:
    // P_ is a copy, so the project must be loaded before construction. A_ is declared ahead of
    // select_ and is therefore ready when select_ is first built, from default answers; start
    // replaces it.
    explicit HuldxfRun(frame::Run& run)
        : run_(run), P_(store::project()), select_(A_) {}

    void start();
    void roots();

private:
    bool root(int i);
    bool open_models(bool rock_on, bool grade_on);
    bool scan(int i, bool rock_on, bool grade_on);
    void end_root();

    frame::Run& run_;
    store::Project P_;
    Answers A_;
    std::optional<RootFiles> files_;  // from the answers on
    Selection select_;
    // One model record each, NCOL values, indexed by column minus 1.
    std::vector<float> RVAL_, GVAL_;
    std::string lines_;  // work-file lines not yet written
    std::int64_t blocks_ = 0;  // lines of the work file
    bool completed_ = false;  // some root has completed
    // Stays set once a flag file could not be written; the roots still run on, but the run then
    // ends with an error.
    bool flag_failed_ = false;
};

void HuldxfRun::start() {
    auto& k = platform::kit();
    platform::PROGOPEN(' ', "Generate 3-D Data");
    k.put_string(platform::kStatusCounter, " ");
    k.put_range(platform::kStatusBar, 0, 4);
    A_ = decode_answers(frame::load_answers(huldxf_answers(), kAnswerChannel, "HULDXF.ANS",
                                            "ERROR: Answerfile HULDXF.ANS does not exist"));
    run_.title = A_.ANSNAME;
    // Must precede every use of the answers as indexes or loop bounds: the limits on NUMROK,
    // NUMFILES and the window keep the later array accesses in range.
    if (const std::string f = answers_fault(A_, P_.NCOL, P_.NROW, P_.NLEV); !f.empty())
        platform::stop_with_error("ERROR: " + f);
    files_.emplace(grid_of(P_), A_.WRITEFACEFILE == 1, A_.WRITEDXFFILE == 1);
    select_ = Selection(A_);
    RVAL_.assign(static_cast<std::size_t>(P_.NCOL), 0.0f);
    GVAL_.assign(static_cast<std::size_t>(P_.NCOL), 0.0f);
    lines_.reserve(kFlushAt + kLineBytes);
}

void HuldxfRun::roots() {
    if (A_.NUMFILES < 1) {
        frame::log_line("ERROR: HULDXF.ANS names no output root (NUMFILES " + std::to_string(A_.NUMFILES) + ")");
        platform::stop_run("no output root");
    }
    int done = 0;
    for (int i = 1; i <= A_.NUMFILES; ++i) {
        if (root(i)) {
            ++done;
            // Set before end_root, so that the root just completed already gets its flag file.
            completed_ = true;
        } else {
            files_->abandon();
        }
        end_root();
    }
    // With three roots and the second failing, done is 2 and the run stops with an error, though
    // the files of roots 1 and 3 were completed.
    if (done < A_.NUMFILES || flag_failed_) {
        frame::log_line("ERROR: HULDXF completed " + std::to_string(done) + " of " + std::to_string(A_.NUMFILES) +
                        " output roots");
        platform::stop_run("output roots ended early");
    }
}

// The models are checked before the output files are opened, and the old work file is deleted
// before a new one is created. Channels left open by an early return are left to end_root.
bool HuldxfRun::root(int i) {
    auto& k = platform::kit();
    const auto n = static_cast<std::size_t>(i - 1);
    k.put_string(platform::kStatusPhase, fortio::rtrim(A_.FILEROOT[n]));
    k.put_string(platform::kStatusCounter, "Reading Model Values # " + fortio::pad(std::to_string(i), 3));
    k.put_progress(platform::kStatusBar, 1);
    // With a MODEL other than 0, 1 or 2 both flags are false: no model is opened and scan lets
    // every block of the window through.
    const bool rock_on = A_.MODEL == 0 || A_.MODEL == 2, grade_on = A_.MODEL == 1 || A_.MODEL == 2;
    if (!open_models(rock_on, grade_on)) return false;
    if (!files_->open(A_.FILEROOT[n], A_.ACADLAYER[n])) return false;
    if (!frame::DELOLD(kWorkFile)) return false;
    try {
        fortio::channels().open_text(kWorkChannel, kWorkFile, fortio::Status::Replace);
    } catch (const fortio::FileError&) {
        fortio::channels().close_quietly(kWorkChannel);
        tell("ERROR: Cannot open File HULDXF.TMP  " + std::string(" for write."));
        return false;
    }
    if (!scan(i, rock_on, grade_on)) return false;
    k.put_progress(platform::kStatusBar, 2);
    k.put_string(platform::kStatusCounter, "Writing Column Values");
    return face_search(*files_, blocks_);
}

bool HuldxfRun::open_models(bool rock_on, bool grade_on) {
    const int recl = static_cast<int>(store::model_recl(P_.NCOL));
    if (rock_on) {
        // Rock codes from R200, or from the grade-model file that
        // ROCKMODEL and ROCKLABEL name.
        const int type = A_.ROCKLABEL != 0 ? 5 : 3, sub = A_.ROCKLABEL != 0 ? A_.ROCKMODEL : 2;
        // A result other than 0 means the file cannot be used and ends this root before DBOPEN is
        // reached.
        if (store::DBCHECK(kRockChannel, type, sub, A_.ROCKLABEL, 0) != 0) return false;
        store::DBOPEN(kRockChannel, type, sub, A_.ROCKLABEL, 0, recl);
    }
    if (grade_on) {
        if (store::DBCHECK(kGradeChannel, 5, A_.GMOD, A_.GLAB, 0) != 0) return false;
        store::DBOPEN(kGradeChannel, 5, A_.GMOD, A_.GLAB, 0, recl);
    }
    return true;
}

// Lines come out ordered by level, then row, then column. blocks_ restarts at 0 for each root and
// must equal the number of lines written, since face_search is given it as the size of the file.
bool HuldxfRun::scan(int i, bool rock_on, bool grade_on) {
    const float lo = A_.MINVAL[static_cast<std::size_t>(i - 1)], hi = A_.MAXVAL[static_cast<std::size_t>(i - 1)];
    auto& work = fortio::channels().text(kWorkChannel);
    lines_.clear();
    blocks_ = 0;
    try {
        for (int l = A_.ISTARTL; l <= A_.ISTOPL; ++l) {
            for (int r = A_.IR1; r <= A_.IR2; ++r) {
                // The whole record, once per level and row.
                const std::int64_t rec = store::model_record(l, r, P_.NROW);
                if (rock_on) store::MODRREC(kRockChannel, RVAL_, P_.NCOL, rec, 1);
                if (grade_on) store::MODRREC(kGradeChannel, GVAL_, P_.NCOL, rec, 1);
                for (int c = A_.IC1; c <= A_.IC2; ++c) {
                    const auto k = static_cast<std::size_t>(c - 1);
                    // With both tests on, a block must pass both. RVAL_ and GVAL_ hold the same
                    // level and row here, so one index serves the two.
                    if (rock_on && !select_.rock(RVAL_[k])) continue;
                    if (grade_on && !Selection::grade(GVAL_[k], lo, hi)) continue;
                    char line[kLineBytes];
                    // Column 5, row 12, level 3 becomes "   5  12   3" and CRLF: three fields of 4
                    // and 2 bytes make the 14 of kLineBytes.
                    char* at = put_i4(put_i4(put_i4(line, c), r), l);
                    at[0] = '\r', at[1] = '\n';
                    lines_.append(line, kLineBytes);
                    ++blocks_;
                }
                // Tested once per row, so the buffer can pass kFlushAt by part of a row. 18725
                // lines of 14 bytes are the first to reach it.
                if (lines_.size() >= kFlushAt) {
                    work.write_lines(lines_);
                    lines_.clear();
                }
            }
        }
        work.write_lines(lines_);
        lines_.clear();
        // Closed inside the try, so that an error raised on closing also fails the root.
        fortio::channels().close(kWorkChannel);
    } catch (const fortio::FileError&) {
        fortio::channels().close_quietly(kWorkChannel);
        tell("ERROR writing to File " + std::string(kWorkFile));
        return false;
    }
    return true;
}

void HuldxfRun::end_root() {
    // Runs after failed roots too, once an earlier one has completed. Closing channels 2 to 8
    // frees the model channels 3 and 7 for the next root.
    if (completed_ && !frame::FLAGOUT(run_.FL, " ")) flag_failed_ = true;
    auto& ch = fortio::channels();
    for (int c = 2; c <= 8; ++c) ch.close_quietly(c);
}

}  // namespace

Selection::Selection(const Answers& a)
    : code_(kTable, 0), mined_(a.MINED != 0), unmined_(a.UNMINED != 0) {
    // A negative NUMROK gives no codes. Codes 0 to 9999 are marked in the table, larger ones go to
    // other_ and negative ones are dropped.
    for (int k = 0; k < std::min(a.NUMROK, kMaxRocks); ++k) {
        const std::int32_t code = a.ROCKS[static_cast<std::size_t>(k)];
        if (code >= 0 && code < kTable)
            code_[static_cast<std::size_t>(code)] = 1;
        else if (code > 0)
            other_.push_back(static_cast<float>(code));  // a magnitude is never below 0
    }
}

bool Selection::rock(float v) const {
    const float a = std::fabs(v);
    bool hit = false;
    if (a < static_cast<float>(kTable)) {
        // The cast is in range because a is below 10000. A fraction never matches: 12.5 gives k =
        // 12, which differs from a. A value that is not a number goes to the other branch and
        // equals nothing there.
        const auto k = static_cast<int>(a);
        hit = static_cast<float>(k) == a && code_[static_cast<std::size_t>(k)] != 0;
    } else {
        hit = std::find(other_.begin(), other_.end(), a) != other_.end();
    }
    // The sign only withdraws a hit: with MINED 0, -12 fails even if 12 is listed. Zero has no
    // sign to test and depends on the list alone.
    if (v < 0 && !mined_) return false;
    if (v > 0 && !unmined_) return false;
    return hit;
}

std::string answers_fault(const Answers& a, std::int32_t NCOL, std::int32_t NROW, std::int32_t NLEV) {
    if (a.NUMROK > kMaxRocks)
        return "Number of rock codes NUMROK " + std::to_string(a.NUMROK) + " in HULDXF.ANS is above 100";
    if (a.NUMFILES > kMaxRoots)
        return "Number of output roots NUMFILES " + std::to_string(a.NUMFILES) + " in HULDXF.ANS is above 100";
    // From here on the first fault found is kept; the later tests run only while f is empty.
    std::string f = frame::window_fault(a.IC1, a.IC2, a.IR1, a.IR2, NCOL, NROW);
    if (f.empty()) f = range_fault("Levels", a.ISTARTL, a.ISTOPL, NLEV);
    if (f.empty() && std::max({a.IC1, a.IC2, a.IR1, a.IR2, a.ISTARTL, a.ISTOPL}) > kMaxIndex)
        f = "Columns, rows and levels above 9999 do not fit the work file";
    return f.empty() ? f : "Block window of HULDXF.ANS: " + f;
}

int HULDXF(int argc, char** argv) {
    frame::ProgramInfo info{"HULDXF"};
    return frame::run_program(argc, argv, info, [](frame::Run& run) {
        frame::INITHOOK(run.first_channel);
        store::PROJLOAD();
        // Built only after PROJLOAD, because the constructor copies the project.
        HuldxfRun r(run);
        r.start();
        r.roots();
    });
}

}  // namespace huldxf
