#include "programs/tinloop/tinloop_run.hpp"

#include <cstdint>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/freeline.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/tinloop/tinloop_answers.hpp"
#include "sections/triangle_cut.hpp"
#include "store/project.hpp"

namespace tinloop {

namespace {

constexpr int kAnswerChannel = 21;
constexpr int kOutputChannel = 30;
constexpr const char* kAnswerFile = "TINLOOP.ANS";
constexpr const char* kReportName = "TINLOP.PRN";
constexpr float kJoinTolerance = 0.25f;

void abort_check() {
    if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
}

void run_levels(frame::Run& run) {
    // TINLOOP never writes a flag file; one of an earlier run was deleted
    // when the run began.
    run.FL = std::string(run.FL.size(), ' ');
    // The end copies TINLOP.PRN to the run title's second name; TINLOOP
    // writes no such file, so only one that is there already is copied, and
    // a missing one is no failure to report.
    if (fortio::exists_any_case(kReportName)) run.output = kReportName;

    store::PROJLOAD();
    const store::Project& P = store::project();
    platform::PROGOPEN(' ', "Create POLY.RKP from Triangle File");
    if (!fortio::exists_any_case(kAnswerFile)) platform::stop_with_error("ERROR: The file TINLOOP.ANS does not exist");
    const frame::AnswerTable& table = tinloop_answers();
    frame::open_answer_set(table, kAnswerChannel, kAnswerFile, "ERROR: The file TINLOOP.ANS does not exist");
    const Answers A = decode_answers(frame::read_current_answers(table, kAnswerChannel));
    fortio::channels().close(kAnswerChannel);
    run.title = A.ANSNAME;

    auto& k = platform::kit();
    k.put_range(platform::kStatusBar, A.ILEV1, A.ILEV2);
    abort_check();
    // The triangle file is tried before the polyline file is opened, so a
    // wrong name never empties it.
    if (!sections::triangle_file_readable(A.TRIFILE)) sections::unreadable_triangle_file(A.TRIFILE);
    fortio::channels().open_text(kOutputChannel, fortio::rtrim(A.OUTFILE), fortio::Status::Replace);

    const float xext = P.col_size * static_cast<float>(P.NCOL);
    const float yext = P.row_size * static_cast<float>(P.NROW);
    const float zs = P.lev_size;
    for (std::int32_t i = A.ILEV1; i <= A.ILEV2; ++i) {
        k.put_progress(platform::kStatusBar, i);
        k.put_string(platform::kStatusPhase, fortio::FreeLine().text("Process Level Number ").num(i).str());
        abort_check();
        const float below = static_cast<float>(i - 1) * zs;
        const auto elev = static_cast<float>(P.origin_elev + static_cast<double>(below + 0.5f * zs));
        // Each polygon spans its level: bottom and top.
        const auto zlo = static_cast<float>(P.origin_elev + static_cast<double>(below));
        const auto zhi = static_cast<float>(P.origin_elev + static_cast<double>(static_cast<float>(i) * zs));
        sections::DOTRIANGINT(kJoinTolerance, elev, kOutputChannel, xext, yext, P.origin_east, P.origin_north,
                              P.rotation, A.TRIFILE, zlo, zhi);
    }
}

}  // namespace

int TINLOOP(int argc, char** argv) {
    frame::ProgramInfo info{"TINLOOP"};
    info.batch_template = false;  // TF= is read and not used
    return frame::run_program(argc, argv, info, run_levels);
}

}  // namespace tinloop
