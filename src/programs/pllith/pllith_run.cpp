/*
 * Reads the answer record, settles which model to change, and checks the topography and polygon
 * files before the model is opened. The grid may then be set to a background value. Each polygon
 * is turned into model coordinates, reduced to a window of columns, rows and levels, and written
 * into that window one level at a time. Polygons are taken in file order, and each writes its rows
 * back before the next reads them, so a later polygon works on the result of the earlier ones.
 */
#include "programs/pllith/pllith_run.hpp"

#include <cmath>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "rockmodel/model.hpp"
#include "rockmodel/plan_fill.hpp"
#include "rockmodel/run_start.hpp"
#include "store/modelfile.hpp"
#include "store/polygon.hpp"
#include "store/project.hpp"

namespace pllith {

namespace ans = frame::ans;

// Built once, on the first call, and shared afterwards. The number after each name is its position
// in the record: ANSNAME starts at 4 and takes 64, so the next field is at 68; POLYFILE starts at
// 80 and takes 512, so LABEL is at 592. Moving a field would misread records already saved.
const frame::AnswerTable& pllith_answers() {
    static const frame::AnswerTable t{"PLLITH", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("UNUSED68", 68).no_batch(),
        ans::integer("INIT", 72).no_batch(),        // 0 none, 1 then polygons, 2 initialize only
        ans::real("BACKGROUND", 76).no_batch(),
        ans::text("POLYFILE", 80, 512).no_batch(),
        ans::integer("LABEL", 592).no_batch(),      // 0 R200, else a label of grade model MODEL
        ans::integer("MODEL", 596).no_batch(),
        ans::integer("UNUSED600", 600).no_batch(),
        ans::real("UNUSED604", 604).no_batch(),
        ans::real("UNUSED608", 608).no_batch(),
    }};
    return t;
}

namespace {

constexpr int kAnswerChannel = 2, kPolygonChannel = 3, kModelChannel = 4, kTopoChannel = 5;
constexpr const char* kAnswerSet = "PLLITH.ANS";
constexpr const char* kOutput = "PLLITH.PRN";

// trunc(v) as an integer held within lo..hi (also beyond the integer range).
int held(double v, int lo, int hi) {
    // The negated tests send NaN to lo, and both run before the cast so that it never sees a value
    // outside lo..hi.
    if (!(v >= lo)) return lo;
    if (!(v <= hi)) return hi;
    return static_cast<int>(std::trunc(v));
}

// The levels lbot..ltop whose centre elevation zc satisfies
// bottom <= zc < top; empty (ltop < lbot) when none of the model's does.
void level_range(float top, float bottom, const store::Project& p, int& ltop, int& lbot) {
    // The two elevations of a polygon may come in either order.
    if (bottom > top) std::swap(top, bottom);
    // With zo = 100 and size = 10 the level centres are 105, 115, 125 and so on. For top = 130 and
    // bottom = 110 the candidates are levels 1 to 4; the loop drops 1 (105 is below 110) and 4
    // (135 is not below 130), leaving 2 to 3.
    const double zo = p.origin_elev, size = p.lev_size;
    // The candidates, kept within one level beyond the model.
    ltop = held(std::trunc((static_cast<double>(top) - zo) / size) + 1.0, 0, p.NLEV + 1);
    lbot = held(std::trunc((static_cast<double>(bottom) - zo) / size), 0, p.NLEV + 1);
    if (ltop < lbot) ltop = lbot;
    // Copied because the loop changes lbot and ltop while it walks the candidates.
    const int from = lbot, to = ltop;
    for (int l = from; l <= to; ++l) {
        const float zc = static_cast<float>(static_cast<double>(static_cast<float>(l) * p.lev_size - p.lev_size / 2.0f) + zo);
        // A centre exactly at the bottom is kept and one exactly at the top is dropped, so two
        // polygons that meet at an elevation do not both claim the level.
        if (bottom > zc) lbot = l + 1;
        if (zc >= top) {
            ltop = l - 1;
            break;
        }
    }
    // Cut to the model; a range wholly above or below it stays empty.
    lbot = std::max(lbot, 1);
    ltop = std::min(ltop, p.NLEV);
}

void run_pllith(frame::Run& run) {
    run.output = kOutput;
    const store::Project P = rockmodel::rock_project();
    const frame::AnswerRecord a = rockmodel::read_answers(pllith_answers(), kAnswerChannel, kAnswerSet);
    run.title = a.get_text("ANSNAME");
    std::int32_t choice = a.get_int("INIT");
    float background = a.get_real("BACKGROUND");
    const std::string polygon_file(fortio::rtrim(a.get_text("POLYFILE")));

    // A seam project has a single grid: one level, no topography, and no use of the polygons'
    // vertical range.
    const bool seam = P.seam_mode == 1;
    const rockmodel::ModelFile target =
        seam ? rockmodel::ModelFile::fault_zone() : rockmodel::ModelFile::rock(a.get_int("LABEL"), a.get_int("MODEL"));
    const std::string target_name = target.name();
    if (fortio::rtrim(target_name).empty()) platform::stop_run("no model file name");
    if (!fortio::find_existing(fortio::rtrim(target_name))) {
        // A model that does not exist yet has to be initialized, so choice 0 becomes 1. For rock,
        // choice 2 stays as it is; for a seam it also becomes 1, which makes the polygon file
        // required.
        if (seam || choice == 0) choice = 1;
        background = rockmodel::background_code(background, seam);
    }
    const int nlev = seam ? 1 : P.NLEV;

    if (!seam) {
        if (!fortio::find_existing("T200"))
            platform::stop_with_error("ERROR: Topo file T200 must exist beforerunning this program");
        if (store::DBCHECK(kTopoChannel, 2, 2, 0, 0) != 0) platform::stop_run("T200 refused");
    }

    // The polygons are known to be there before the model is touched.
    const bool polygons = choice != 2;
    // Stays null for choice 2, which returns before the polygon loop dereferences it.
    fortio::TextFile* file = nullptr;
    if (polygons) {
        if (polygon_file.empty() || !fortio::find_existing(polygon_file))
            platform::stop_with_error("WARNING: Rock Polygon File does not exist");
        file = &fortio::channels().open_text(kPolygonChannel, polygon_file, fortio::Status::Old);
    }

    auto& k = platform::kit();
    platform::PROGOPEN(' ', "Create/Update Rock Model from Plan");
    k.put_string(platform::kStatusPhase, "Polygon File");
    k.put_string(platform::kStatusCounter, polygon_file);

    geom::Mat3 m{}, minv{};
    geom::ROTMAT(P.rotation, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, m, minv);

    k.put_range(platform::kStatusBar, 0, 3);
    k.put_progress(platform::kStatusBar, 1);
    k.put_string(platform::kStatusText, seam ? "Initialize Fault Zone Model" : "Initialize Rock Model");

    // The size check comes before SORTWRT and the row writes, so a model that fails it stops the
    // run first.
    if (store::DBCHECK2(kModelChannel, target.kind, target.sub, target.label, 0) != 0)
        platform::stop_run("model of another size");
    store::SORTWRT(kModelChannel, target.kind, target.sub, target.label, 0, P.NCOL, P.NROW, nlev, background);

    std::vector<float> topo;
    if (!seam) {
        store::DBOPEN(kTopoChannel, 2, 2, 0, 0, static_cast<int>(store::model_recl(P.NCOL)));
        topo = rockmodel::read_topography(kTopoChannel, P.NCOL, P.NROW);
        rockmodel::check_topography(topo);
    }

    // Choice 0 skips this step and lays the polygons over the values the model already holds.
    if (choice == 1 || choice == 2) {
        if (seam) {
            if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
            rockmodel::WindowRows rows;
            // The window covers all rows of the one level, so a single read, fill and write resets
            // the whole grid.
            rows.read(kModelChannel, P.NCOL, P.NROW, 1, 1, P.NROW);
            std::fill(rows.values().begin(), rows.values().end(), background);
            rows.write();
        } else {
            rockmodel::initialize_model(kModelChannel, topo, P, background, rockmodel::AirRule::BottomAtOrAbove);
        }
    }
    if (!polygons) return;

    k.put_string(platform::kStatusText, "Read Rock Polygons");
    k.put_progress(platform::kStatusBar, 2);

    // Taken from the background even when choice 0 skipped the initialization. A background of 0
    // turns it off for every polygon of the run.
    const bool keep_air = background != 0.0f;
    std::vector<double> xs, ys;
    xs.reserve(static_cast<std::size_t>(store::PolygonStore::kMaxVertices));
    ys.reserve(static_cast<std::size_t>(store::PolygonStore::kMaxVertices));
    // The variable has the same name as the namespace. Lookup before :: ignores variables, so
    // store:: still means the namespace below.
    store::PolygonStore& store = store::polygon_store();
    rockmodel::PlanFill fill;
    rockmodel::WindowRows rows;
    rockmodel::PolygonLoop loop(*file, polygon_file, 2, store::PolygonStore::kMaxVertices);
    store::PolygonHeader h;
    while (loop.next(h)) {
        int ltop = 1, lbot = 1;
        if (!seam) level_range(h.first, h.second, P, ltop, lbot);

        xs.clear();
        ys.clear();
        // The points are read before either continue below, so a polygon that is skipped has still
        // been taken in full when the loop asks for the next header.
        for (std::int32_t i = 0; i < h.points; ++i) {
            double x = 0, y = 0, z = 0;
            loop.point(x, y);
            // Only the plan position matters here: z goes in as 0 and its result is not used.
            geom::XFORM3(P.origin_east, P.origin_north, 0.0, m, x, y, z);
            xs.push_back(x);
            ys.push_back(y);
        }
        std::array<double, 4> box{};
        if (!store.set_local(xs, ys, box)) continue;  // no area: nothing inside
        rockmodel::BlockWindow w;
        // With col_size = 10 and a box from x = 23 to 57, c1 is 2 and c2 is 6. The polygon spans
        // columns 3 to 6, so the window has a spare column on the low side. The limits hold a box
        // that reaches outside the model to its edge blocks.
        w.c1 = held(box[0] / P.col_size, 1, P.NCOL);
        w.r1 = held(box[2] / P.row_size, 1, P.NROW);
        w.c2 = held(box[1] / P.col_size + 1.0, 1, P.NCOL);
        w.r2 = held(box[3] / P.row_size + 1.0, 1, P.NROW);
        if (ltop < lbot) continue;
        // Done once per polygon, because the plan shape and window are the same on all its levels.
        fill.prepare(store.polygon(), w, P.row_size);
        // Just one level's rows are held at a time, and they are written back before the next
        // level is read.
        for (int l = ltop; l >= lbot; --l) {
            rows.read(kModelChannel, P.NCOL, P.NROW, l, w.r1, w.r2);
            fill.apply(store.polygon(), rows, P.col_size, h.code, keep_air);
            rows.write();
        }
    }
}

}  // namespace

int PLLITH(int argc, char** argv) {
    frame::ProgramInfo info{"PLLITH"};
    info.batch_template = false;
    info.log_start = false;
    info.hooks = true;
    return frame::run_program(argc, argv, info, run_pllith);
}

}  // namespace pllith
