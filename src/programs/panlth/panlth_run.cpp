/*
 * Creates or updates a rock model from polygons drawn on sections. run_panlth() reads the answers,
 * checks the files, prepares the model and then lays each polygon over the blocks it covers, one
 * level at a time. The model is changed in place on its channel, so a later polygon meets the
 * codes an earlier one wrote. With the closest-section rule a scratch model of distances is read
 * and written alongside it, and ScratchDistances removes that at the end.
 */
#include "programs/panlth/panlth_run.hpp"

#include <vector>

#include "fortio/channels.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "rockmodel/model.hpp"
#include "rockmodel/run_start.hpp"
#include "rockmodel/section_fill.hpp"
#include "sections/section_frame.hpp"
#include "store/modelfile.hpp"
#include "store/polygon.hpp"
#include "store/project.hpp"

namespace panlth {

namespace ans = frame::ans;

// Offsets follow from the lengths before them: 80 + 512 = 592 for CLOSEST, 608 + 100 x 4 = 1008
// and 1008 + 100 x 4 = 1408 for the arrays.
const frame::AnswerTable& panlth_answers() {
    static const frame::AnswerTable t{"PANLTH", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("UNUSED68", 68).no_batch(),
        ans::integer("INIT", 72).no_batch(),      // 1 initialize first
        ans::real("BACKGROUND", 76).no_batch(),
        ans::text("POLYFILE", 80, 512).no_batch(),
        ans::integer("CLOSEST", 592).no_batch(),  // 1 the closest-section rule
        ans::real("TOLERANCE", 596).no_batch(),
        ans::integer("LABEL", 600).no_batch(),    // 0 R200, else a label of grade model MODEL
        ans::integer("MODEL", 604).no_batch(),
        ans::integer("UNUSED608", 608).array(100).no_batch(),
        ans::real("UNUSED1008", 1008).array(100).no_batch(),
        ans::text("UNUSED1408", 1408, 1000).no_batch(),
    }};
    return t;
}

namespace {

constexpr int kAnswerChannel = 2, kPolygonChannel = 3, kModelChannel = 4, kTopoChannel = 5, kDistanceChannel = 6;
constexpr const char* kAnswerSet = "PANLTH.ANS";
constexpr const char* kOutput = "PANLTH.PRN";
constexpr float kNoDistance = 99999.0f;

// The scratch model of the distances lives for one run: it goes at every
// end, also when the run stops.
class ScratchDistances {
public:
    // The numbers 3, 9, 99, 0 must stay the same as in the SORTWRT call that creates the
    // distances, or the wrong file would be removed.
    ScratchDistances() : name_(std::string(fortio::rtrim(store::DBNAME(3, 9, 99, 0)))) {}
    // The channel is closed before the file is deleted. Nothing may be thrown out of here, because
    // the destructor can run while another exception unwinds the stack, and a second one would end
    // the program at once.
    ~ScratchDistances() {
        try {
            fortio::channels().close_quietly(kDistanceChannel);
            if (fortio::find_existing(name_)) frame::DELOLD(name_);
        } catch (...) {
        }
    }
    // A second owner would delete the same file again.
    ScratchDistances(const ScratchDistances&) = delete;
    ScratchDistances& operator=(const ScratchDistances&) = delete;
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

void run_panlth(frame::Run& run) {
    run.output = kOutput;
    // Declared ahead of the checks, so that its destructor covers each later way out.
    ScratchDistances scratch;
    const store::Project P = rockmodel::rock_project();
    const frame::AnswerRecord a = rockmodel::read_answers(panlth_answers(), kAnswerChannel, kAnswerSet);
    run.title = a.get_text("ANSNAME");
    std::int32_t choice = a.get_int("INIT");
    float background = a.get_real("BACKGROUND");
    const std::string polygon_file(fortio::rtrim(a.get_text("POLYFILE")));
    const bool closest = a.get_int("CLOSEST") == 1;
    const float tolerance = a.get_real("TOLERANCE");
    const rockmodel::ModelFile target = rockmodel::ModelFile::rock(a.get_int("LABEL"), a.get_int("MODEL"));
    const std::string target_name(fortio::rtrim(target.name()));
    if (target_name.empty()) platform::stop_run("no model file name");
    // A model that does not exist yet has to be initialized whatever INIT says, so the choice is
    // forced to 1 and the background is replaced by the code background_code() returns.
    if (!fortio::find_existing(target_name)) {
        choice = 1;
        background = rockmodel::background_code(background, false);
    }

    // The polygons are known to be there before the model is touched.
    if (polygon_file.empty() || !fortio::find_existing(polygon_file))
        platform::stop_with_error("WARNING: Rock Polygon File does not exist");
    fortio::TextFile& file = fortio::channels().open_text(kPolygonChannel, polygon_file, fortio::Status::Old);

    auto& k = platform::kit();
    platform::PROGOPEN(' ', "Create/Update Rock Model from Section");
    k.put_string(platform::kStatusPhase, "Polygon File");
    k.put_string(platform::kStatusCounter, polygon_file);

    sections::Matrix rot{}, rot_inv{};
    sections::ROTINITDP_TINCUT(P.rotation, rot, rot_inv);

    k.put_range(platform::kStatusBar, 0, 3);
    k.put_progress(platform::kStatusBar, 1);
    k.put_string(platform::kStatusText, "Initialize Rock Model");

    // The topography is needed in each run, since it is read and checked below even when the model
    // is not initialized.
    if (!fortio::find_existing("T200"))
        platform::stop_with_error("ERROR: Topo file T200 must exist beforerunning this program");
    if (store::DBCHECK(kTopoChannel, 2, 2, 0, 0) != 0) platform::stop_run("T200 refused");

    // Distances left from an earlier run must go first; if they cannot be deleted the run stops,
    // and the model has not been written yet.
    if (closest && fortio::find_existing(scratch.name()) && !frame::DELOLD(scratch.name()))
        platform::stop_run("old R999 kept");
    if (closest) store::SORTWRT(kDistanceChannel, 3, 9, 99, 0, P.NCOL, P.NROW, P.NLEV, kNoDistance);

    // Compared before the first write to the target, so a model of another size stops the run
    // unchanged.
    if (store::DBCHECK2(kModelChannel, target.kind, target.sub, target.label, 0) != 0)
        platform::stop_run("model of another size");
    // No later DBOPEN names kModelChannel: the reads and writes below rely on the channel as this
    // call leaves it.
    store::SORTWRT(kModelChannel, target.kind, target.sub, target.label, 0, P.NCOL, P.NROW, P.NLEV, background);

    store::DBOPEN(kTopoChannel, 2, 2, 0, 0, static_cast<int>(store::model_recl(P.NCOL)));
    const std::vector<float> topo = rockmodel::read_topography(kTopoChannel, P.NCOL, P.NROW);
    rockmodel::check_topography(topo);
    // With any other choice the codes already in the model stay, and the polygons are laid over
    // them.
    if (choice == 1)
        rockmodel::initialize_model(kModelChannel, topo, P, background, rockmodel::AirRule::BottomAtOrAbove);

    k.put_string(platform::kStatusText, "Read Rock Polygons");
    k.put_progress(platform::kStatusBar, 2);

    // The buffers are made once, at the largest polygon allowed, and PolygonLoop is given the same
    // limit.
    const std::size_t room = static_cast<std::size_t>(store::PolygonStore::kMaxVertices);
    std::vector<double> xp(room), yp(room), zp(room);
    rockmodel::SectionPolygon section;
    rockmodel::WindowRows rows, distances;
    rockmodel::PolygonLoop loop(file, polygon_file, 3, store::PolygonStore::kMaxVertices);
    store::PolygonHeader h;
    while (loop.next(h)) {
        const std::size_t count = static_cast<std::size_t>(h.points);
        for (std::size_t i = 0; i < count; ++i) {
            loop.point(xp[i], yp[i], zp[i]);
            // The coordinates are changed in place with the project's origin and rotation, so
            // setup() gets the converted values.
            sections::TROTWLDP_TINCUT(P.origin_east, P.origin_north, P.origin_elev, rot, xp[i], yp[i], zp[i]);
        }
        // Only the first `count` entries belong to this polygon. After one of 40 points, a polygon
        // of 12 leaves old values in entries 12 to 39, which the spans keep out.
        section.setup(std::span<double>(xp).first(count), std::span<double>(yp).first(count),
                      std::span<const double>(zp).first(count), h.first, P);
        const rockmodel::SectionRule rule{h.code, closest, tolerance};
        const rockmodel::BlockWindow& w = section.window();
        // Runs downwards with both ends included: ltop 12 and lbot 10 give levels 12, 11 and 10.
        for (int l = section.ltop(); l >= section.lbot(); --l) {
            // Only rows r1 to r2 of the section's window are read. They must be written back
            // before the next level, because the same buffer is filled again.
            rows.read(kModelChannel, P.NCOL, P.NROW, l, w.r1, w.r2);
            if (closest) distances.read(kDistanceChannel, P.NCOL, P.NROW, l, w.r1, w.r2);
            section.apply(l, rows, closest ? &distances : nullptr, rule, P);
            rows.write();
            // Kept in the scratch model, so that the next polygon over these rows reads the
            // distances this one left.
            if (closest) distances.write();
        }
    }
}

}  // namespace

int PANLTH(int argc, char** argv) {
    frame::ProgramInfo info{"PANLTH"};
    // Matches the answer table, where every field is marked no_batch().
    info.batch_template = false;
    info.log_start = false;
    return frame::run_program(argc, argv, info, run_panlth);
}

}  // namespace panlth
