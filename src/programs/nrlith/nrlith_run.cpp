/*
 * Recodes a window of a block model from the nearest drill-hole points. run_nrlith reads and
 * checks the answers, reads the topography, collects the points in the search frame and builds a
 * bucket grid over them; then it opens the model, initializes it if asked, and searches block by
 * block, writing each level back. Whatever can refuse the input comes before the first change to
 * the model, so a refused run leaves it as it was. NRLITH wraps this in the run frame.
 */
#include "programs/nrlith/nrlith_run.hpp"

#include <memory>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "presort/grid.hpp"
#include "rockmodel/model.hpp"
#include "rockmodel/nearest.hpp"
#include "rockmodel/run_start.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace nrlith {

namespace ans = frame::ans;

// Each entry gives a field's name and byte offset in the answer record, with 4 bytes to a number.
// Offsets must follow on from the size of the field before: AXES starts at 84 and holds 15 reals,
// 60 bytes, so ANGLES starts at 144. Built once, on the first call.
const frame::AnswerTable& nrlith_answers() {
    static const frame::AnswerTable t{"NRLITH", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("UNUSED68", 68).no_batch(),
        ans::real("RANGE", 72).no_batch(),
        ans::real("INITCODE", 76).no_batch(),
        ans::integer("UNUSED80", 80).no_batch(),
        ans::real("AXES", 84).array(15).no_batch(),   // primary, secondary, tertiary lengths
        ans::real("ANGLES", 144).array(3).no_batch(), // azimuth, dip, third angle
        ans::integer("IC1", 156).no_batch(),
        ans::integer("IC2", 160).no_batch(),
        ans::integer("IR1", 164).no_batch(),
        ans::integer("IR2", 168).no_batch(),
        ans::integer("IL1", 172).no_batch(),
        ans::integer("IL2", 176).no_batch(),
        ans::integer("INIT", 180).no_batch(),         // 1 initialize from T200
        ans::integer("DATA", 184).no_batch(),         // 0 samples, else composites
        ans::integer("TILTTYPE", 188).no_batch(),     // 1 tilt, else rake
        ans::integer("LABEL", 192).no_batch(),        // 0 R200, else a label of grade model MODEL
        ans::integer("MODEL", 196).no_batch(),
        ans::integer("CODELABEL", 200).no_batch(),    // 0 the rock code, else that label
        ans::integer("UNUSED204", 204).array(100).no_batch(),
        ans::real("UNUSED604", 604).array(100).no_batch(),
        ans::real("UNUSED1004", 1004).no_batch(),
    }};
    return t;
}

namespace {

constexpr int kAnswerChannel = 2, kWorkChannel = 6, kTopoChannel = 8, kModelChannel = 9;
constexpr const char* kAnswerSet = "NRLITH.ANS";
constexpr const char* kWorkFile = "NRLITH.TMP";
constexpr const char* kOutput = "NRLITH.PRN";

// The checks that call this have no other way out, so they count on it to end the run.
void refuse(const std::string& what) { platform::stop_with_error("ERROR: " + what + " in NRLITH.ANS"); }

// Both ends are allowed: with hi 50, the values 1 and 50 pass, while 0 and 51 are refused.
void check_range(const char* name, std::int32_t v, std::int32_t hi) {
    if (v < 1 || v > hi)
        refuse(std::string(name) + " " + std::to_string(v) + " is outside 1 to " + std::to_string(hi));
}

void run_nrlith(frame::Run& run, std::int32_t max_points) {
    run.output = kOutput;
    auto& k = platform::kit();
    platform::PROGOPEN(' ', "Rock Model from Samples");
    const store::Project P = rockmodel::rock_project();
    const frame::AnswerRecord a = rockmodel::read_answers(nrlith_answers(), kAnswerChannel, kAnswerSet);
    run.title = a.get_text("ANSNAME");
    rockmodel::SearchSpec spec;
    spec.range = a.get_real("RANGE");
    // The record's array elements count from 1, those of spec from 0. AXES has room for 15 values,
    // of which the first three are used.
    for (int i = 0; i < 3; ++i) spec.axes[static_cast<std::size_t>(i)] = a.get_real("AXES", i + 1);
    for (int i = 0; i < 3; ++i) spec.angles[static_cast<std::size_t>(i)] = a.get_real("ANGLES", i + 1);
    spec.tilt = a.get_int("TILTTYPE");
    spec.c1 = a.get_int("IC1"), spec.c2 = a.get_int("IC2");
    spec.r1 = a.get_int("IR1"), spec.r2 = a.get_int("IR2");
    spec.l1 = a.get_int("IL1"), spec.l2 = a.get_int("IL2");
    const float init_code = a.get_real("INITCODE");
    const bool initialize = a.get_int("INIT") == 1;
    const bool samples = a.get_int("DATA") == 0;
    const std::int32_t code_label = a.get_int("CODELABEL");
    const rockmodel::ModelFile target = rockmodel::ModelFile::rock(a.get_int("LABEL"), a.get_int("MODEL"));

    rockmodel::CollectInput in;
    in.work_channel = kWorkChannel;
    // The data type, label count and hole count must all describe the same kind of data, so the
    // one flag picks all three.
    in.data_type = samples ? 1 : 4;
    in.nlabels = samples ? P.n_sample_labels : P.n_composite_labels;
    in.holes = samples ? P.sample_holes : P.composite_holes;
    in.code_label = code_label;

    // Answers that cannot give a model are refused before anything is written.
    if (!(spec.range > 0.0f)) refuse("The search range is not above 0");
    // Written as "not above 0" so that a NaN length is refused along with zero and negative ones.
    for (int i = 0; i < 3; ++i)
        if (!(spec.axes[static_cast<std::size_t>(i)] > 0.0f))
            refuse("The length of search axis " + std::to_string(i + 1) + " is not above 0");
    check_range("First column", spec.c1, P.NCOL);
    check_range("Last column", spec.c2, P.NCOL);
    check_range("First row", spec.r1, P.NROW);
    check_range("Last row", spec.r2, P.NROW);
    check_range("First level", spec.l1, P.NLEV);
    check_range("Last level", spec.l2, P.NLEV);
    // 0 is valid here and means the rock code; the upper bound depends on whether samples or
    // composites were chosen.
    if (code_label < 0 || code_label > in.nlabels)
        refuse("Code label " + std::to_string(code_label) + " is not 0 or a label of the " +
               (samples ? "samples" : "composites") + " (1 to " + std::to_string(in.nlabels) + ")");
    if (std::string(fortio::rtrim(target.name())).empty()) platform::stop_run("no model file name");
    if (store::DBCHECK2(kModelChannel, target.kind, target.sub, target.label, 0) != 0)
        platform::stop_run("model of another size");

    // A work file left by an earlier run has to go first, because the next line opens it as a new
    // file.
    if (!frame::DELOLD(kWorkFile)) platform::stop_run("old work file kept");
    fortio::channels().open_direct(kWorkChannel, kWorkFile, fortio::Status::New, rockmodel::kWorkRecl);

    // The topography is known good before the model is touched.
    if (!fortio::find_existing("T200"))
        platform::stop_with_error("ERROR: Topo file T200 must exist before running this program");
    if (store::DBCHECK(kTopoChannel, 2, 2, 0, 0) != 0) platform::stop_run("T200 refused");
    store::DBOPEN(kTopoChannel, 2, 2, 0, 0, static_cast<int>(store::model_recl(P.NCOL)));
    const std::vector<float> topo = rockmodel::read_topography(kTopoChannel, P.NCOL, P.NROW);
    rockmodel::check_topography(topo);

    // The points, also known before the model is touched.
    const geom::Mat3 s = rockmodel::search_frame(spec, P.rotation);
    auto ctx = std::make_unique<presort::Context>(max_points, in.holes);
    // The window is set before PREP3D runs, as the collecting works on this context.
    ctx->window = rockmodel::search_box(spec, s, P);
    const rockmodel::CollectResult got = rockmodel::PREP3D(*ctx, in, s, P);
    if (got.status == 1) platform::stop_run("no data");
    // The count can come back larger than the context was sized for; the run then stops before the
    // grid is built or the model opened.
    if (got.count > max_points)
        platform::stop_with_error("ERROR: Number of samples exceeds maximum for thisprogram.");
    // Uses the same range that CLOSE_NL gets below, and needs the points already in the context.
    presort::build_grid(*ctx, spec.range);

    store::SORTWRT(kModelChannel, target.kind, target.sub, target.label, 0, P.NCOL, P.NROW, P.NLEV, init_code);
    // Covers all levels and rows, not just the window. It has to precede the search loop, since
    // blocks made air here are skipped there.
    if (initialize) {
        rockmodel::WindowRows rows;
        for (int level = 1; level <= P.NLEV; ++level) {
            rows.read(kModelChannel, P.NCOL, P.NROW, level, 1, P.NROW);
            rockmodel::initialize_level(rows.values(), topo, P.NCOL, P.NROW, level, P.lev_size, init_code,
                                        rockmodel::AirRule::BottomAbove);
            rows.write();
        }
    }

    k.put_range(platform::kStatusBar, spec.l1, spec.l2);
    k.put_string(platform::kStatusPhase, "Process Level");
    rockmodel::WindowRows rows;
    for (int level = spec.l1; level <= spec.l2; ++level) {
        k.put_string(platform::kStatusCounter, fortio::fmt_i(level, 4));
        k.put_progress(platform::kStatusBar, level);
        // Asked before a level is read, so an abort does not leave a level half processed; the
        // levels before it have already been written.
        if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
        // Whole rows are read and written back, so blocks outside columns c1 to c2 return with the
        // values they had.
        rows.read(kModelChannel, P.NCOL, P.NROW, level, spec.r1, spec.r2);
        // The centre lies half a block below the top of its level: level 3 with a height of 10
        // gives 30 - 5 = 25. Rows and columns work the same way.
        const float zc = static_cast<float>(level) * P.lev_size - 0.5f * P.lev_size;
        for (int r = spec.r1; r <= spec.r2; ++r) {
            std::span<float> row = rows.row(r);
            const float yc = static_cast<float>(r) * P.row_size - 0.5f * P.row_size;
            for (int c = spec.c1; c <= spec.c2; ++c) {
                // A reference into the row buffer, so the code CLOSE_NL sets reaches the model
                // through rows.write().
                float& v = row[static_cast<std::size_t>(c - 1)];
                if (v == 0.0f) continue;  // air is never searched
                // Fresh copies for each block, because ROTATE3 changes its arguments in place;
                // turning yc and zc themselves would spoil them for the next column.
                float x = static_cast<float>(c) * P.col_size - 0.5f * P.col_size, y = yc, z = zc;
                geom::ROTATE3(s, x, y, z);
                rockmodel::CLOSE_NL(*ctx, x, y, z, spec.range, v);
            }
        }
        rows.write();
    }
}

}  // namespace

// The point limit is captured by value and handed on to the run body; the frame turns the way the
// run ends into the exit status.
int NRLITH(int argc, char** argv, std::int32_t max_points) {
    frame::ProgramInfo info{"NRLITH"};
    info.batch_template = false;
    info.log_start = false;
    return frame::run_program(argc, argv, info, [max_points](frame::Run& run) { run_nrlith(run, max_points); });
}

}  // namespace nrlith
