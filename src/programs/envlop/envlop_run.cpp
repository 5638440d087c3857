/*
 * Turns the rock model into a pit surface row by row and enters that pit in the pit list.
 * EnvlopRun::run sets the order: project and answers are read, inputs are checked, the report is
 * opened, the surface is built in a work file and committed, and the list entry is stored last.
 * The row buffers, the project data and the error flag are members shared by these steps, so no
 * step can move ahead of the one that fills what it reads. column raises the flag at an overhang,
 * and closing_message turns it into the final text.
 */
#include "programs/envlop/envlop_run.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "platform/timetext.hpp"
#include "store/modelfile.hpp"
#include "store/pitlist.hpp"
#include "store/project.hpp"

namespace envlop {

namespace ans = frame::ans;

const frame::AnswerTable& envlop_answers() {
    // The fields fill the record to its end: the title takes bytes 4 to 67, RES68 starts at 68 and
    // ICONE takes 72 to 75 of 76.
    static const frame::AnswerTable t{"ENVLOP", kAnswerRecordLength, {
        ans::text("PIT_TITLE", 4, 64).no_batch(),
        ans::integer("RES68", 68).no_batch(),
        ans::integer("ICONE", 72).no_batch(),
    }};
    return t;
}

float elevation_scale(std::int32_t nlev, float lev_size) {
    const float height = static_cast<float>(nlev) * lev_size;
    // Example: 50 levels of 10 give a height of 500; 500 / 0.01 is 50000, above 32767, so the
    // scale becomes 0.1, and 5000 fits. A height of zero or less keeps 0.01.
    float scale = 0.01f;
    while (height / scale > 32767.0f) scale = scale * 10.0f;
    return scale;
}

namespace {

constexpr int kAnswerChannel = 1;
constexpr int kPitListChannel = 2;
constexpr int kSurfaceChannel = 3;
constexpr int kTopoChannel = 4;
constexpr int kRockChannel = 5;
constexpr int kReportChannel = 6;
constexpr const char* kReport = "ENVLOP.PRN";
// Model kinds and the subtype handed to DBCHECK and DBOPEN; the topography goes by kPitSurface.
constexpr int kPitSurface = 2, kRockModel = 3, kSubType = 2;

class EnvlopRun {
public:
    explicit EnvlopRun(frame::Run& run) : run_(run) {}
    void run();

private:
    void read_answers();
    void check_inputs();
    void open_report();
    void surface_rows(store::PitSurfaceWork& surface);
    void column(std::int32_t row, std::int32_t col);
    void store_pit();
    void closing_message();
    void out(std::string_view line) { fortio::channels().text(kReportChannel).write_line(line); }

    frame::Run& run_;
    store::Project P_;
    std::string PIT_TITLE_;
    std::int32_t ICONE_ = 0;
    // Set by column at an overhang; it changes only the closing message, as the pit is stored
    // either way.
    bool error_ = false;
    std::vector<float> TOPO_, PITTOPO_, ROCK_;  // ROCK_: level k of the row at (k - 1) * NCOL
};

void EnvlopRun::read_answers() {
    const frame::AnswerTable& table = envlop_answers();
    frame::open_answer_set(table, kAnswerChannel, "ENVLOP.ANS", "ERROR: Answerfile ENVLOP.ANS does not exist");
    const frame::AnswerRecord rec = frame::read_current_answers(table, kAnswerChannel);
    // The channel can be closed here because rec is read afterwards without it.
    fortio::channels().close(kAnswerChannel);
    PIT_TITLE_ = rec.get_text("PIT_TITLE");
    ICONE_ = rec.get_int("ICONE");
    run_.title = PIT_TITLE_;
}

// Everything that can refuse the run does so before a file is written.
void EnvlopRun::check_inputs() {
    // ICONE_ goes on to PitSurfaceWork and CONEPUT, so its range is settled before either gets it.
    if (ICONE_ < 1 || ICONE_ > store::PitRecord::kRecords)
        platform::stop_with_error("ERROR: Pit number must be 1 to 99");
    if (store::DBCHECK(kTopoChannel, kPitSurface, kSubType, 0, 0) != 0) platform::stop_run("topography refused");
    if (store::DBCHECK(kRockChannel, kRockModel, kSubType, 0, 0) != 0) platform::stop_run("rock model refused");
    if (!frame::DELOLD(kReport)) platform::stop_run("cannot overwrite ENVLOP.PRN");
}

void EnvlopRun::open_report() {
    fortio::channels().open_text(kReportChannel, kReport, fortio::Status::New);
    out(fortio::FreeLine().text("KVR to CONE Conversion:").str());
}

// Finds the lowest mined block of a column by going up from level 1. With levels of 10 and codes
// 5, 5, 0, 0 the base is 20; a topography of 35 then gives 20, and one of 15 gives 15.
void EnvlopRun::column(std::int32_t row, std::int32_t col) {
    const std::size_t j = static_cast<std::size_t>(col - 1);
    const std::size_t ncol = static_cast<std::size_t>(P_.NCOL);
    bool found = false;
    bool reported = false;
    float surface = TOPO_[j];
    for (std::int32_t k = 1; k <= P_.NLEV; ++k) {
        const float code = ROCK_[static_cast<std::size_t>(k - 1) * ncol + j];
        const float base = static_cast<float>(k - 1) * P_.lev_size;
        if (code <= 0.0f && !found) {
            surface = std::min(TOPO_[j], base);
            found = true;
        }
        // Solid rock above a mined block is an overhang. It is reported once per column and the
        // surface stays at the lower block: codes 5, 0, 5, 0 with levels of 10 keep a base of 10
        // and report level 3.
        if (found && code > 0.0f && !reported) {
            // Only the printed toe has origin_elev added; the stored surface goes without it.
            const float toe = static_cast<float>(P_.origin_elev + static_cast<double>(base));
            out(" Warning: Unmined block at row/column/level = " + fortio::fmt_i(row, 5) + fortio::fmt_i(col, 5) +
                fortio::fmt_i(k, 5) + " toe = " + fortio::fmt_f(toe, 8, 0));
            error_ = true;
            reported = true;
        }
    }
    PITTOPO_[j] = surface;
}

void EnvlopRun::surface_rows(store::PitSurfaceWork& surface) {
    const int recl = static_cast<int>(store::model_recl(P_.NCOL));
    store::DBOPEN(kTopoChannel, kPitSurface, kSubType, 0, 0, recl);
    store::DBOPEN(kRockChannel, kRockModel, kSubType, 0, 0, recl);
    surface.open(P_.NCOL);

    const std::size_t ncol = static_cast<std::size_t>(P_.NCOL);
    TOPO_.assign(ncol, 0.0f);
    PITTOPO_.assign(ncol, 0.0f);
    ROCK_.assign(ncol * static_cast<std::size_t>(P_.NLEV), 0.0f);

    platform::Kit& kit = platform::kit();
    kit.put_range(platform::kStatusBar, 1, P_.NROW);
    kit.put_string(platform::kStatusPhase, "Processing Row");
    kit.put_string(platform::kStatusText, "Creating Surface");
    for (std::int32_t i = 1; i <= P_.NROW; ++i) {
        kit.put_progress(platform::kStatusBar, i);
        kit.put_string(platform::kStatusCounter, fortio::fmt_i(i, 4));
        if (frame::user_aborted()) platform::stop_run("aborted");
        store::MODRREC(kTopoChannel, TOPO_, P_.NCOL, i, 1);
        // One record per level: the whole vertical slice of row i has to be in ROCK_ before column
        // walks it.
        for (std::int32_t k = 1; k <= P_.NLEV; ++k)
            store::MODRREC(kRockChannel, std::span<float>(ROCK_).subspan(static_cast<std::size_t>(k - 1) * ncol, ncol),
                           P_.NCOL, store::model_record(k, i, P_.NROW), 1);
        for (std::int32_t j = 1; j <= P_.NCOL; ++j) column(i, j);
        store::MODWREC(kSurfaceChannel, PITTOPO_, P_.NCOL, i);
    }
}

void EnvlopRun::store_pit() {
    store::PitEntry e;
    e.start = 0;
    e.stamp = platform::pit_stamp();
    e.rounding = elevation_scale(P_.NLEV, P_.lev_size);
    e.min_profit = 0;
    e.text = "  N/A ";
    e.title = fortio::pad(PIT_TITLE_, 64);
    // The conversion counts no blocks and works out no profit, so these stay zero.
    e.total_blocks = e.ore_blocks = e.avg_profit = 0;
    e.strip_ratio = 99.9f;
    if (store::CONEPUT(ICONE_, e, kPitListChannel) != 0) platform::stop_run("pit list not written");
    fortio::channels().close(kPitListChannel);
}

void EnvlopRun::closing_message() {
    if (error_) {
        for (const char* line : {"", " Error: You have Mined Blocks directly beneath Unmined Blocks.", "",
                                 " Likely causes:", "", "   Missing Bench.",
                                 "   Bench which mines an area smaller than the bench below.",
                                 "     (Therefore, you have an overhang on the pit wall.)",
                                 "   Bench that does not mine outside the topography.",
                                 "     (Therefore, you have an overhang on the pit wall.)", " Check POLY.PIT.", "",
                                 " The Cone just created should not be used.", "", ""})
            out(line);
        platform::ERRBOX("ERROR: Mined Blocks exist Directly under Unmined Blocks");
    } else {
        out(fortio::FreeLine().text("Program Finished Sucessfully without Errors").str());
    }
}

void EnvlopRun::run() {
    store::PROJLOAD();
    P_ = store::project();
    platform::PROGOPEN(' ', "Convert Current KVR to Cone");
    if (P_.ITYPE != 6) platform::stop_with_error("ERROR: Itype must be KVR");
    read_answers();
    check_inputs();
    open_report();
    store::PitSurfaceWork surface(ICONE_, kSurfaceChannel, "ENVLOP");
    surface_rows(surface);
    surface.commit();
    store_pit();
    closing_message();
}

}  // namespace

int ENVLOP(int argc, char** argv) {
    frame::ProgramInfo info{"ENVLOP"};
    info.batch_template = false;
    info.log_start = false;
    return frame::run_program(argc, argv, info, [](frame::Run& run) {
        run.output = kReport;
        EnvlopRun(run).run();
    });
}

}  // namespace envlop
