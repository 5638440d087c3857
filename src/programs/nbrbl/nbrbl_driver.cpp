/*
 * Finds the neighbouring points of each selected model block and writes them, level by level and
 * row by row, to a sort stream, with optional hole and sample counts stored in grid models. A
 * single driver object carries the run: start settles the answers and opens the output files,
 * geometry fixes the search matrix and window and opens the stream, load_points fills a shared
 * search context, and level_loop searches the blocks. These steps must run in that order, since
 * each reads members the one before it set. Within the level loop the calling thread reads model
 * rows and writes results, while pool workers do the searching in row slots. If no usable points
 * are loaded the level loop is skipped, but closing still ends the stream properly.
 */
#include "nbrbl_driver.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/freeunit.hpp"
#include "frame/report.hpp"
#include "frame/runframe.hpp"
#include "frame/workers.hpp"
#include "nbrbl_answers.hpp"
#include "nbrbl_report.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "platform/timetext.hpp"
#include "presort/context.hpp"
#include "presort/grid.hpp"
#include "presort/loader.hpp"
#include "presort/point_files.hpp"
#include "presort/search.hpp"
#include "store/dbprep.hpp"
#include "store/definitions.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "store/sortstream.hpp"

namespace nbrbl {

namespace {

using fortio::fmt_i;

// Channels by role.
constexpr int kAnswerUnit = 2;
constexpr int kRockUnit = 5;
constexpr int kStreamUnit = 6;
constexpr int kPointUnit = 7;  // first the external-value flag file
constexpr int kReportUnit = 8;
constexpr int kDhCountUnit = 9;
constexpr int kPtCountUnit = 10;
constexpr int kTopUnit = 11;
constexpr int kBottomUnit = 12;
constexpr int kHoleUnit = 13;
constexpr int kExternalUnit = 14;
constexpr int kSeamUnit = 16;
// The channel of a per-block model is this number plus its index in fly_models(), so AR2, at index
// 3, is read from 3054.
constexpr int kRotationUnit = 3051;  // 3051..3055

constexpr const char* kReport = "NBRBL.PRN";
constexpr const char* kUkFlag = "NBRBLUK.FLG";

// A labelled file: type, sub-type (model type), label, extra number.
struct Model {
    int type = 0, sub = 0, label = 0, extra = 0;
    std::string name() const { return std::string(fortio::rtrim(store::DBNAME(type, sub, label, extra))); }
};

class Driver {
public:
    Driver(frame::Run& run, const Options& opt) : run_(run), opt_(opt) {}
    ~Driver() {
        // The per-block models lie outside the channels the end sequence
        // closes by range.
        for (int u = kRotationUnit; u < kRotationUnit + 5; ++u) {
            // The destructor cannot know which of the five were opened, as that depends on the
            // answers and on how far the run came, so it tries them all.
            fortio::channels().close_quietly(u);
        }
    }

    bool execute();
    // An early end: a stream without its end mark is of no use to anyone.
    void discard_stream() {
        // Does nothing before the stream is open or once SORTEND has completed it. A finished
        // stream therefore survives a later failure, such as one while the report is being
        // completed.
        if (!stream_open_ || stream_ended_) return;
        fortio::channels().close_quietly(kStreamUnit, true);
    }

private:
    void start();
    void geometry();
    // The five per-block rotation models (ROT1, ROT2, ROT3, AR2, AR3): used
    // or not, model type and label.
    struct FlyModel {
        int use, type, label;
    };
    // The order is fixed: an entry's index is also its channel offset, its place in RowSlot::ROT
    // and its place in the block rotation's use table. largest_ratio relies on AR2 and AR3 being
    // entries 3 and 4.
    std::array<FlyModel, 5> fly_models() const {
        return {{{a_.USE_ROT1, a_.ROT1MOD, a_.ROT1LAB},
                 {a_.USE_ROT2, a_.ROT2MOD, a_.ROT2LAB},
                 {a_.USE_ROT3, a_.ROT3MOD, a_.ROT3LAB},
                 {a_.USE_AR2, a_.AR2MOD, a_.AR2LAB},
                 {a_.USE_AR3, a_.AR3MOD, a_.AR3LAB}}};
    }
    void search_window();
    void coordinate_window();
    bool load_points();
    void level_loop();
    void closing();

    int SEAMCHK();
    void save_project();
    void open_checked(int unit, const Model& m);
    void read_row(int unit, std::vector<float>& row, std::int64_t rec);
    void write_row(int unit, const std::vector<float>& row, std::int64_t rec);
    void check_count_models(int level);
    void prepare_count_model(int unit, int check, int model, int label, int init, int level);
    std::vector<std::string> input_models(int level) const;
    float largest_ratio();
    Model rock_model() const;
    Model external_model(int level) const;
    int seam_code(int level) const;
    void no_neighbours(const std::string& why);

    frame::Run& run_;
    Options opt_;
    store::Project p_;
    Answers a_;
    store::SeamList seams_;
    store::ClassState classes_;
    bool seam_ = false;
    // Model type of the external-value and count models: 5 for a block model, 15 for a seam
    // project.
    int mtype_ = 5;
    store::LabelTable LABNAM_;
    std::string ANSNEW_;
    std::string start_date_, start_time_;
    OutputNames names_;
    std::size_t recl_ = 16;
    int nlabels_ = 1;
    std::int32_t nholes_ = 0;
    fortio::TextFile* report_ = nullptr;
    std::unique_ptr<presort::Context> ctx_;
    bool stream_open_ = false, stream_ended_ = false;
    // FROT_ takes points and block centres into search space. DEFAULTROT_ is built only when
    // blocks carry their own rotation, and is handed to block_rotation.
    geom::Mat3 FROT_{1, 0, 0, 0, 1, 0, 0, 0, 1}, DEFAULTROT_{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Reach used for the window and the grid. It is the search range, or more when blocks have
    // their own ellipsoids.
    float grid_range_ = 0;
    presort::Window window_;
    // Set at the end of level_loop and returned by execute, so it stays false when loading the
    // points failed.
    bool wrote_lists_ = false;
    // The calling thread writes the stream all through the block loop, while
    // the workers read the members above for every block: the stream starts
    // on a cache line of its own and comes last, so that its writes never
    // take the workers' lines from them.
    alignas(64) store::SortStream stream_;
};

// ------------------------------------------------------------------ start

bool Driver::execute() {
    run_.output = kReport;
    start();
    geometry();
    if (load_points()) level_loop();
    closing();
    return wrote_lists_;
}

void Driver::start() {
    store::PROJLOAD();
    p_ = store::project();
    seam_ = p_.seam_mode == 1;
    if (seam_) {
        store::SEAMREAD(kSeamUnit, seams_);
        if (SEAMCHK() != 0) platform::stop_run("seam check failed");
    }
    mtype_ = 10 * (seam_ ? 1 : 0) + 5;
    if (p_.ITYPE != 5 && p_.ITYPE != 11) platform::stop_with_error("ERROR: Itype must be Grade");
    start_time_ = platform::TIMEGET();
    start_date_ = platform::DATEGET();

    const std::int64_t ans_size = store::FILESIZE(kAnswerFile);
    if (ans_size < 0) platform::stop_with_error("ERROR: Answerfile NBRBL.ANS does not exist");
    // The size must be a whole number of records: 4656 bytes hold two and pass, 2400 bytes do not.
    // An empty file fails here too, as 0 is below one record.
    if (ans_size < static_cast<std::int64_t>(kAnswerRecl) || ans_size % static_cast<std::int64_t>(kAnswerRecl) != 0)
        platform::stop_with_error("ERROR: Answerfile NBRBL.ANS does not hold records of 2328 bytes");

    // The old report has to go first, because the channel is opened with status New. The stream,
    // point and hole files follow the same pattern.
    if (!frame::DELOLD(kReport)) platform::stop_run("cannot overwrite NBRBL.PRN");
    report_ = &fortio::channels().open_text(kReportUnit, kReport, fortio::Status::New);
    ReportWriter out(*report_);

    const frame::AnswerRecord rec =
        frame::load_answers(answer_table(), kAnswerUnit, kAnswerFile, "ERROR: Answerfile NBRBL.ANS does not exist");
    a_ = read_answers(rec);
    run_.title = a_.ANSNAME;
    if (const std::string bad = check_answers(a_); !bad.empty()) platform::stop_with_error(bad);

    if (a_.ABOVE < 0 || a_.ABOVE > 1) a_.ABOVE = 0;
    names_ = output_names(a_.ITSORT, a_.INPUTLABEL);
    if (!frame::DELOLD(names_.stream)) platform::stop_run("cannot overwrite " + names_.stream);
    // Only the upper ends are clipped to the project: IC2 = 500 in a project of 200 columns
    // becomes 200. A lower end beyond its upper end leaves the range empty.
    a_.IC2 = std::min(a_.IC2, p_.NCOL);
    a_.IR2 = std::min(a_.IR2, p_.NROW);
    a_.IL2 = std::min(a_.IL2, p_.NLEV);
    // Six sectors of more than five points would overrun the entry of a
    // block; every sector search is capped, whatever IOPT says.
    if (a_.IOPT != 1 && a_.ISECTPT >= 6) {
        write_cap_warning(out);
        a_.ISECTPT = 5;
    }
    frame::STRIPAMP(a_.ANSNAME, ANSNEW_);
    // Seams are searched in plan, so dip and third angle are cleared. Zero code counts switch off
    // the rock code test on blocks and hand the loader an empty code list.
    if (seam_) {
        a_.AROT[1] = 0;
        a_.AROT[2] = 0;
        a_.NCODE = 0;
        a_.MCODE = 0;
    }
    if (a_.SQUARECHECK < 0 || a_.SQUARECHECK > 3) a_.SQUARECHECK = 0;
    // The answer for the number of external labels is overridden, so the record length worked out
    // below is that of a single label.
    a_.NUMUKLAB = 1;
    // For UKRIGE 2 to 4 the external value takes the place of a block coordinate. From 2 up, the
    // separate external-value test on blocks is switched off and its limit is replaced by 1.0e11,
    // whatever the answers said.
    if (a_.UKRIGE >= 2) {
        a_.UKSEARCH = 0;
        a_.UKSLIM = 1.0e11f;
    }

    frame::RPTHEAD(p_, ANSNEW_, kReportUnit);
    classes_ = store::CLASSLOAD(kAnswerUnit, kReportUnit, p_.sample_holes, p_.composite_holes);
    if (run_.interactive) platform::PROGOPEN(' ', "Grade Modeling Presort");

    // ITSORT 1 selects samples and every other value composites. Label count, hole count and label
    // names must all come from the same side.
    const bool composites = a_.ITSORT != 1;
    nlabels_ = composites ? p_.n_composite_labels : p_.n_sample_labels;
    nholes_ = composites ? p_.composite_holes : p_.sample_holes;
    // INPUTLABEL counts from 1, hence the subtraction. The choice of composites or samples is kept
    // in the project, which is why the project is saved just below.
    p_.INTYPE[static_cast<std::size_t>(a_.INPUTLABEL - 1)][5] = composites ? 1 : 0;
    LABNAM_ = composites ? p_.LABCNAM : p_.LABSNAM;
    save_project();

    int page = 1;
    frame::PRTHEAD(kReportUnit, page);
    SummaryInput sum;
    sum.p = &p_;
    sum.LABNAM = &LABNAM_;
    sum.seams = &seams_;
    sum.title = ANSNEW_;
    sum.date = start_date_;
    sum.time = start_time_;
    sum.seam = seam_;
    if (!write_summary(out, sum, a_)) platform::stop_with_error("ERROR: Current label same as U.K. label");
    // Only a warning: geometry takes the larger of the two ranges, so the run goes on with a
    // sufficient reach.
    if (a_.DOONTHEFLY == 1 && a_.RANGEISOMAX < a_.RANGE)
        out.free(" WARNING: Isotropic presearch range is below the search range; the search range is used");
    // A seam block searches its own seam in plan: as the answers' dip and
    // third angle are 0 there and the Z/X ratio 1, so are a block's own.
    if (seam_ && a_.DOONTHEFLY == 1 && (a_.USE_ROT2 == 1 || a_.USE_ROT3 == 1 || a_.USE_AR3 == 1)) {
        out.free(" WARNING: A seam project applies no per-block dip, third angle or Z/X ratio");
        a_.USE_ROT2 = a_.USE_ROT3 = a_.USE_AR3 = 0;
    }

    // The point record stays at 16 bytes unless the external value is carried along with each
    // point, which is the case for UKRIGE 1 alone.
    if (a_.UKRIGE == 1) recl_ = presort::point_recl(a_.NUMUKLAB);
    // Deleted before the test, so that a flag left by an earlier run cannot outlast it. The flag
    // is written again only when the point records have the one-label length.
    if (!frame::DELOLD(kUkFlag)) platform::stop_run("cannot overwrite NBRBLUK.FLG");
    if (recl_ == presort::point_recl(1)) {
        // Borrows the point channel for a moment. It has to be closed again before the point file
        // is opened on the same number below.
        auto& flag = fortio::channels().open_text(kPointUnit, kUkFlag, fortio::Status::New);
        flag.write_line("  UK FLAG for ESTB");
        fortio::channels().close(kPointUnit);
    }
    if (!frame::DELOLD(names_.points)) platform::stop_run("cannot overwrite " + names_.points);
    // The point and hole files stay open from here on; load_points passes their channel numbers to
    // the loader.
    fortio::channels().open_direct(kPointUnit, names_.points, fortio::Status::New, recl_);
    if (!frame::DELOLD(names_.holes)) platform::stop_run("cannot overwrite " + names_.holes);
    fortio::channels().open_direct(kHoleUnit, names_.holes, fortio::Status::New, presort::HoleRec::kSize);
}

// Checks the surface files of all seams before any work starts and returns 1 at the first that
// fails. It reads a seam list of its own through a free channel.
int Driver::SEAMCHK() {
    const int unit = frame::FREEUNIT(15);
    store::SeamList s;
    store::SEAMREAD(unit, s);
    if (store::DBCHECK(unit, 2, 2, 0, 0) != 0) return 1;
    // Starts at the second seam because the top of the first is the separate surface checked
    // above. With three seams, the files of codes[1] and codes[2] are tested here.
    for (int i = 2; i <= s.count; ++i)
        if (store::DBCHECK(unit, 13, 2, 0, s.codes[static_cast<std::size_t>(i - 1)]) != 0) return 1;
    return 0;
}

void Driver::save_project() { store::PROJCONV(p_); }

// --------------------------------------------------------------- geometry

void Driver::geometry() {
    // Turns the first angle into one relative to the project axes: 30 in a project rotated by 50
    // gives -20, which becomes 340. The answer is changed in place, so this must happen only once
    // per run.
    a_.AROT[0] -= p_.rotation;
    if (a_.AROT[0] < 0.0f) a_.AROT[0] += 360.0f;
    // Scales the axes by the first one: 200, 100, 50 become 1, 0.5, 0.25. AX[0] is divided last,
    // since dividing it first would make it 1 and leave the other two unscaled.
    if (a_.ISO != 0) {
        a_.AX[1] /= a_.AX[0];
        a_.AX[2] /= a_.AX[0];
        a_.AX[0] /= a_.AX[0];
    } else {
        a_.AX = {1.0f, 1.0f, 1.0f};
    }
    if (seam_) a_.AX[2] = a_.AX[0];

    grid_range_ = a_.RANGE;
    if (a_.DOONTHEFLY != 1) {
        FROT_ = geom::search_matrix(a_.TILTTYPE, a_.AROT, a_.AX[0], a_.AX[1], a_.AX[2]);
    } else {
        // The channel number advances for unused models as well, so that each model keeps its
        // fixed channel whichever others are in use.
        int unit = kRotationUnit;
        for (const auto& m : fly_models()) {
            if (m.use == 1) open_checked(unit, Model{5, m.type, m.label, 0});
            ++unit;
        }
        // With per-block rotation no single matrix fits all blocks. The common one is built with
        // zero angles and unit ratios, and each block's own ellipsoid is applied during its
        // search.
        FROT_ = geom::search_matrix(a_.TILTTYPE, {0, 0, 0}, 1, 1, 1);
        DEFAULTROT_ = geom::search_matrix(a_.TILTTYPE, a_.AROT, 1.0f, a_.AX[1], a_.AX[2]);
        // The window and the grid must reach every point that a block's own
        // ellipsoid can take in: the isotropic presearch range, and never
        // less than the search range stretched by the largest ratio.
        grid_range_ = std::max(a_.RANGEISOMAX, a_.RANGE * largest_ratio());
    }

    if (stream_.BUFFINIT(store::SortStream::Write, fortio::pad(names_.stream, 15), kStreamUnit) != 0)
        platform::stop_with_error("ERROR: Could not open sort file - NBRBL program.");
    // Set only after a successful open, so that discard_stream leaves the channel alone if the
    // open failed.
    stream_open_ = true;
    // Comes last because the window needs the finished FROT_ and grid_range_.
    search_window();
}

// Scans the AR2 and AR3 models in use over the selected blocks, starting from the default ratios
// and never returning less than 1. geometry must have opened their channels before the call.
float Driver::largest_ratio() {
    float r = std::max({1.0f, a_.AX[1], a_.AX[2]});
    std::vector<float> row(store::kRowWidth);
    for (int i = 3; i < 5; ++i) {
        const int use = i == 3 ? a_.USE_AR2 : a_.USE_AR3;
        if (use != 1) continue;
        for (int L = a_.IL1; L <= a_.IL2; ++L)
            for (int R = a_.IR1; R <= a_.IR2; ++R) {
                read_row(kRotationUnit + i, row, seam_ ? R : store::model_record(L, R, p_.NROW));
                for (int K = a_.IC1; K <= a_.IC2; ++K) {
                    const float v = row[static_cast<std::size_t>(K - 1)];
                    // Missing values are passed over by name, so that the marker itself can never
                    // be taken for a ratio.
                    if (v != store::kMissing && v > r) r = v;
                }
            }
    }
    return r;
}

void Driver::search_window() {
    // A tenth of the largest block side is added as slack. Blocks of 20 by 20 by 10 with a reach
    // of 100 widen the window by 102 on each side.
    const float margin = 0.1f * std::max({p_.col_size, p_.row_size, p_.lev_size});
    const float widen = grid_range_ + margin;
    if (a_.UKRIGE >= 2 && a_.UKRIGE <= 4) {
        coordinate_window();
    } else {
        window_ = presort::Window{};
        // From the near edge of the first column to the far edge of the last: columns 11 to 20 of
        // width 20 span 200 to 400. Rows and levels work the same way.
        const float xs[2] = {static_cast<float>(a_.IC1 - 1) * p_.col_size, static_cast<float>(a_.IC2) * p_.col_size};
        const float ys[2] = {static_cast<float>(a_.IR1 - 1) * p_.row_size, static_cast<float>(a_.IR2) * p_.row_size};
        const float zs[2] = {static_cast<float>(a_.IL1 - 1) * p_.lev_size, static_cast<float>(a_.IL2) * p_.lev_size};
        // Rotates all eight corners of the selected box and takes their extremes. As the transform
        // is linear, every block centre inside the box then falls within the window too.
        for (float x : xs)
            for (float y : ys)
                for (float z : zs) {
                    float c[3] = {x, y, z};
                    geom::ROTATE3(FROT_, c[0], c[1], c[2]);
                    for (int k = 0; k < 3; ++k) {
                        window_.lo[k] = std::min(window_.lo[k], c[k]);
                        window_.hi[k] = std::max(window_.hi[k], c[k]);
                    }
                }
    }
    for (int k = 0; k < 3; ++k) {
        window_.lo[k] -= widen;
        window_.hi[k] += widen;
    }
}

// The window of the block centres whose coordinate the external value
// replaces.
void Driver::coordinate_window() {
    // Starts inside out, so that the first accepted block sets both ends. If no block is accepted,
    // lo stays above hi even after the caller widens the window.
    window_.lo = {1.0e15f, 1.0e15f, 1.0e15f};
    window_.hi = {-1.0e15f, -1.0e15f, -1.0e15f};
    // The rock row starts at 1 because a seam project reads no rock model, and a 0 would drop the
    // block in the test below.
    std::vector<float> rock(store::kRowWidth, 1.0f), ext(store::kRowWidth);
    if (!seam_) {
        open_checked(kRockUnit, rock_model());
        open_checked(kExternalUnit, external_model(1));
    }
    for (int L = a_.IL1; L <= a_.IL2; ++L) {
        if (seam_) {
            if (seam_code(L) == 0) continue;
            open_checked(kExternalUnit, external_model(L));
        }
        for (int R = a_.IR1; R <= a_.IR2; ++R) {
            const std::int64_t rec = seam_ ? R : store::model_record(L, R, p_.NROW);
            if (!seam_) read_row(kRockUnit, rock, rec);
            read_row(kExternalUnit, ext, rec);
            for (int K = a_.IC1; K <= a_.IC2; ++K) {
                const auto k = static_cast<std::size_t>(K - 1);
                if (rock[k] == 0.0f || ext[k] == store::kMissing) continue;
                if (a_.NCODE != 0) {
                    // Adding a half rounds a positive code stored as a float: 2.9999 becomes 3 and
                    // not 2.
                    const auto code = static_cast<std::int32_t>(rock[k] + 0.5f);
                    bool in = false;
                    for (int c = 0; c < a_.NCODE; ++c) in = in || a_.ICODE[static_cast<std::size_t>(c)] == code;
                    if (!in) continue;
                }
                // Block centre: column 3 of width 20 lies at 2.5 * 20 = 50.
                float c[3] = {(static_cast<float>(K) - 0.5f) * p_.col_size,
                              (static_cast<float>(R) - 0.5f) * p_.row_size,
                              (static_cast<float>(L) - 0.5f) * p_.lev_size};
                geom::ROTATE3(FROT_, c[0], c[1], c[2]);
                // Replaced after the rotation, since the external value already stands for a
                // coordinate in search space. x is divided by AX[1] and y by AX[0]; search_row
                // pairs them the same way, and the two places must change together.
                if (a_.UKRIGE == 2) c[0] = ext[k] / a_.AX[1];
                if (a_.UKRIGE == 3) c[1] = ext[k] / a_.AX[0];
                if (a_.UKRIGE == 4) c[2] = ext[k] / a_.AX[2];
                for (int j = 0; j < 3; ++j) {
                    window_.lo[j] = std::min(window_.lo[j], c[j]);
                    window_.hi[j] = std::max(window_.hi[j], c[j]);
                }
            }
        }
    }
    // Frees both channels, which the level loop opens again for its own reading.
    fortio::channels().close(kRockUnit);
    fortio::channels().close(kExternalUnit);
}

// ----------------------------------------------------------------- points

bool Driver::load_points() {
    ReportWriter out(*report_);
    ctx_ = std::make_unique<presort::Context>(opt_.max_points, nholes_);
    ctx_->window = window_;
    presort::LoadInput in;
    in.point_channel = kPointUnit;
    in.hole_channel = kHoleUnit;
    in.ITSORT = a_.ITSORT;
    in.nlabels = nlabels_;
    // The same matrix that turns the block centres, so that points and blocks meet in one
    // coordinate system.
    in.FROT = FROT_;
    in.seam = seam_ ? 1 : 0;
    // A view of the driver's own seam list, not a copy. A negative count is taken as an empty
    // list.
    in.SCODES = std::span<const std::int32_t>(seams_.codes.data(), static_cast<std::size_t>(std::max(seams_.count, 0)));
    in.lev_size = p_.lev_size;
    in.IL1 = a_.IL1;
    in.IL2 = a_.IL2;
    in.AX = a_.AX;
    in.INPUTLABEL = a_.INPUTLABEL;
    in.INPUTROCKLABEL = a_.INPUTROCKLABEL;
    in.UKRIGE = a_.UKRIGE;
    in.UKLABNUM = a_.UKLABNUM;
    in.MCODE = a_.MCODE;
    in.JCODE = a_.JCODE;
    in.DOONTHEFLY = a_.DOONTHEFLY;
    in.DHBYNAME = a_.DHBYNAME;
    in.hole_count = nholes_;
    in.origin_east = p_.origin_east;
    in.origin_north = p_.origin_north;
    in.origin_elev = p_.origin_elev;
    in.rotation = p_.rotation;
    // The test is set only when classes were loaded; otherwise the loader gets an empty function.
    if (classes_.n_classes != 0)
        in.class_test = [this](std::int32_t hole_class, bool& error) {
            const store::ClassTest t = store::GETCLASS(classes_, hole_class);
            error = t.error != 0;
            return t.selected;
        };
    in.report = report_;
    const presort::LoadResult r = presort::PREP3D_NB(*ctx_, in);
    if (r.error != 0) {
        no_neighbours("no data was loaded");
        return false;
    }
    // The count has to be tested before the grid is built from the loaded points. Returning false
    // leaves the stream without any level, but closing still gives it its end mark.
    if (r.NPTS > opt_.max_points) {
        write_limit_text(out, r.NPTS, opt_.max_points);
        platform::ERRBOX("ERROR: Maximum sample limit exceeded");
        no_neighbours("more points than a run can hold");
        return false;
    }
    // Uses the widened reach and not RANGE, since a block's own ellipsoid may stretch beyond the
    // plain search range.
    presort::build_grid(*ctx_, grid_range_);

    // These settings must be in place before level_loop, where each worker builds its tables from
    // this context.
    presort::SearchSettings& s = ctx_->settings;
    s.DOONTHEFLY = a_.DOONTHEFLY;
    s.HICUTRANGE = a_.HICUTRANGE;
    s.HICUT = a_.HICUT;
    s.HIRANGE = a_.HIRANGE;
    s.ABOVE = a_.ABOVE;
    s.MAXPTHOLE = a_.MAXPTHOLE;
    s.seam = seam_ ? 1 : 0;
    return true;
}

// ------------------------------------------------------------- level loop

Model Driver::rock_model() const {
    // A label other than 0 selects a grid model as the source of rock codes; label 0 falls back to
    // the project's fixed rock model.
    if (a_.MODELROCKLABEL != 0) return Model{5, a_.MODELROCKTYPE, a_.MODELROCKLABEL, 0};
    return Model{3, 2, 0, 0};
}

Model Driver::external_model(int level) const {
    return Model{mtype_, a_.UKMODTYPE, a_.UKMODLAB, seam_ ? seam_code(level) : 0};
}

// Levels count from 1. A level outside the seam list gives 0, which callers take to mean that
// there is no seam to search.
int Driver::seam_code(int level) const {
    if (level < 1 || level > seams_.count || level > static_cast<int>(seams_.codes.size())) return 0;
    return seams_.codes[static_cast<std::size_t>(level - 1)];
}

// Stops the run when the check fails, so callers can read from the channel without a test of their
// own.
void Driver::open_checked(int unit, const Model& m) {
    if (store::DBCHECK(unit, m.type, m.sub, m.label, m.extra) != 0)
        platform::stop_run("model check failed: " + m.name());
    store::DBOPEN(unit, m.type, m.sub, m.label, m.extra, static_cast<int>(store::model_recl(p_.NCOL)));
}

void Driver::read_row(int unit, std::vector<float>& row, std::int64_t rec) {
    store::MODRREC(unit, row, p_.NCOL, rec, 1);
}

void Driver::write_row(int unit, const std::vector<float>& row, std::int64_t rec) {
    store::MODWREC(unit, row, p_.NCOL, rec);
}

// Names that a count model may not share. A grid model added to the row reads needs its name here
// as well, or check_count_models would not protect it.
std::vector<std::string> Driver::input_models(int level) const {
    std::vector<std::string> names;
    if (!seam_) names.push_back(rock_model().name());
    if (a_.UKRIGE >= 1) names.push_back(external_model(level).name());
    if (a_.DOONTHEFLY == 1) {
        const auto models = fly_models();
        for (const auto& m : models)
            if (m.use == 1) names.push_back(Model{5, m.type, m.label, 0}.name());
    }
    return names;
}

// The counts never overwrite a model the run reads, nor each other, nor a
// model of another size; all is checked before either count model is
// touched.
void Driver::check_count_models(int level) {
    const int extra = seam_ ? seam_code(level) : 0;
    // An empty name means that this count was not asked for, and the loop and the final comparison
    // skip it.
    const std::string dh = a_.CHECKSTORENUMDH == 1 ? Model{mtype_, a_.MODELNUMDH, a_.LABELNUMDH, extra}.name() : "";
    const std::string pt =
        a_.CHECKSTORENUMSAMP == 1 ? Model{mtype_, a_.MODELNUMSAMP, a_.LABELNUMSAMP, extra}.name() : "";
    const std::int64_t want = store::model_bytes(p_.NCOL, p_.NROW, seam_ ? 1 : p_.NLEV);
    for (const std::string& name : {dh, pt}) {
        if (name.empty()) continue;
        for (const std::string& input : input_models(level))
            if (fortio::same_field(input, name))
                platform::stop_with_error("ERROR: Count model " + name +
                                          " is also an input of this run.  Choose another label.");
        const std::int64_t size = store::FILESIZE(name);
        // A negative size means that the file does not exist yet, which is fine:
        // prepare_count_model creates it.
        if (size >= 0 && size != want)
            platform::stop_with_error(" ERROR: The file size for " + name +
                                      " is not compatible with the current project limits.");
    }
    if (!dh.empty() && fortio::same_field(dh, pt))
        platform::stop_with_error("ERROR: Drillhole and sample counts cannot be stored in the same model " + dh);
}

void Driver::prepare_count_model(int unit, int check, int model, int label, int init, int level) {
    if (check != 1) return;
    const Model m{mtype_, model, label, seam_ ? seam_code(level) : 0};
    // Must be asked before DBPREP, which creates a missing file and would make every model look
    // like an existing one.
    const bool exists = store::FILESIZE(m.name()) >= 0;
    // A new model is made pre-filled with no values; an existing one is
    // filled again only when asked.
    store::DBPREP(unit, m.type, m.sub, m.label, m.extra, p_.NCOL, p_.NROW, seam_ ? 1 : p_.NLEV, store::kMissing);
    if (exists && init == 1) {
        const std::vector<float> fill(static_cast<std::size_t>(p_.NCOL), store::kMissing);
        // A block model of 50 rows and 20 levels has 1000 records. A seam's file holds one level,
        // so 50.
        const std::int64_t records = static_cast<std::int64_t>(p_.NROW) * (seam_ ? 1 : p_.NLEV);
        for (std::int64_t rec = 1; rec <= records; ++rec) write_row(unit, fill, rec);
    }
}

// One row of blocks in flight: the model rows read for it, and what its
// search produced for the sort stream and the count models.
struct alignas(64) RowSlot {
    int L = 0, R = 0;  // the row's level and row number
    std::vector<float> ROCK, UKZONE, TOP, BOTTOM, DHNUMOUT, SAMPNUMOUT;
    std::array<std::vector<float>, 5> ROT;
    std::vector<std::int32_t> entries;  // the row's part of the sort stream
    bool cancelled = false;             // the user stopped the run before the row
    bool outside = false;               // nothing of the row is searched
    bool failed = false;                // a search ended the run after `entries`

    // Rows of `ncol` blocks.
    explicit RowSlot(int ncol) {
        const auto n = static_cast<std::size_t>(std::max(ncol, 1));
        for (auto* v : {&ROCK, &UKZONE, &TOP, &BOTTOM, &DHNUMOUT, &SAMPNUMOUT}) v->assign(n, 0.0f);
        std::fill(ROCK.begin(), ROCK.end(), 1.0f);
        // The rows of per-block models not in use are never read, so they keep the missing value
        // for the whole run.
        for (auto& r : ROT) r.assign(n, store::kMissing);
        // Room for a count and kNearMax points per block, so that the workers seldom or never have
        // to allocate while searching.
        entries.reserve(n * (presort::kNearMax + 1));
    }
};

// Appends each searched block's entry to a row's part of the stream.
class RowSink : public presort::EntrySink {
public:
    std::vector<std::int32_t>* out = nullptr;
    // An entry is the number of points followed by the points: three neighbours take four
    // integers, and an empty list is a single 0.
    void entry(std::span<const std::int32_t> points) override {
        out->push_back(static_cast<std::int32_t>(points.size()));
        out->insert(out->end(), points.begin(), points.end());
    }
};

// A searching thread's own tables.
struct alignas(64) SearchWorker {
    explicit SearchWorker(const presort::SearchWork& w) : work(w) {}
    presort::SearchWork work;
    RowSink sink;
};

// Each row passes through three steps in one slot: prepare reads its models on the calling thread,
// search_row fills its entries on a worker, and finish writes them in row order. The order of the
// stream therefore does not depend on which worker is done first.
void Driver::level_loop() {
    auto& ch = fortio::channels();
    auto& kit = platform::kit();
    const bool fly = a_.DOONTHEFLY == 1;
    const int ncol = p_.NCOL;
    const auto models = fly_models();
    std::array<int, 5> use{};
    for (std::size_t i = 0; i < 5; ++i) use[i] = models[i].use;

    BlockRotation br;
    br.AROT = a_.AROT;
    br.AX = a_.AX;
    br.use = use;
    br.TILTTYPE = a_.TILTTYPE;
    br.project_rotation = p_.rotation;
    br.DEFAULTROT = DEFAULTROT_;

    // Holds what all blocks share. Each row works on a copy, since position, external value and
    // reach change from block to block and several workers read this one.
    presort::BlockQuery q;
    q.ISECTPT = a_.ISECTPT;
    q.RANGE = a_.RANGE;
    q.UKRIGE = a_.UKRIGE;
    q.SQUARECHECK = a_.SQUARECHECK;
    q.xsize = p_.col_size;
    q.ysize = p_.row_size;
    q.zsize = p_.lev_size;
    const bool dh_counts = a_.CHECKSTORENUMDH == 1, pt_counts = a_.CHECKSTORENUMSAMP == 1;

    frame::WorkerPool pool(opt_.threads > 0 ? opt_.threads : frame::thread_count());
    std::vector<RowSlot> slots;
    slots.reserve(static_cast<std::size_t>(pool.slots()));
    for (int i = 0; i < pool.slots(); ++i) slots.emplace_back(ncol);
    // Each worker makes its own tables at its first row, on its own thread.
    std::vector<std::unique_ptr<SearchWorker>> workers(static_cast<std::size_t>(pool.threads()));
    // A run of the pool covers the levels first_level .. (a block model's
    // levels all at once, so that no thread waits at the end of a level;
    // a seam's surfaces are opened level by level); its item i is row
    // i % NROW + 1 of level first_level + i / NROW.
    int first_level = 0;
    bool no_seam = false;

    // The model rows of row R, read on the calling thread.
    const auto prepare = [&](std::int64_t i, int slot) {
        // With 50 rows and first_level 3, item 120 is row 120 % 50 + 1 = 21 of level 3 + 120 / 50
        // = 5.
        const int L = first_level + static_cast<int>(i / p_.NROW);
        const int R = static_cast<int>(i % p_.NROW) + 1;
        RowSlot& s = slots[static_cast<std::size_t>(slot)];
        s.L = L;
        s.R = R;
        if (R == 1 && run_.interactive) {
            kit.put_progress(platform::kStatusBar, L);
            kit.put_string(platform::kStatusCounter, fmt_i(L, 4));
        }
        // The slot still holds an earlier row, so its entries and flags must be reset before it is
        // used again.
        s.entries.clear();
        s.failed = false;
        s.cancelled = frame::user_aborted();
        // A row outside the window has no searched block: nothing of it
        // is read, and its count rows stay as they are.
        s.outside = no_seam || R < a_.IR1 || R > a_.IR2;
        // The stop itself is left to finish, so that the rows before this one are still written in
        // order.
        if (s.cancelled) return false;
        if (s.outside) return true;
        const std::int64_t rec = seam_ ? R : store::model_record(L, R, p_.NROW);
        if (seam_) {
            std::fill(s.ROCK.begin(), s.ROCK.end(), 1.0f);
            read_row(kTopUnit, s.TOP, rec);
            // The lowest seam has no seam below it to give a bottom surface, so its bottom is
            // taken as 0.
            if (L == seams_.count)
                std::fill(s.BOTTOM.begin(), s.BOTTOM.end(), 0.0f);
            else
                read_row(kBottomUnit, s.BOTTOM, rec);
        } else {
            read_row(kRockUnit, s.ROCK, rec);
        }
        if (a_.UKRIGE >= 1) read_row(kExternalUnit, s.UKZONE, rec);
        // Count rows are read first because finish writes whole rows back. Columns that are not
        // searched thereby keep the values they had.
        if (dh_counts) read_row(kDhCountUnit, s.DHNUMOUT, rec);
        if (pt_counts) read_row(kPtCountUnit, s.SAMPNUMOUT, rec);
        if (fly)
            for (int r = 0; r < 5; ++r)
                if (use[static_cast<std::size_t>(r)] == 1) read_row(kRotationUnit + r, s.ROT[static_cast<std::size_t>(r)], rec);
        return true;
    };

    // The searches of row R's blocks, on a worker.
    const auto search_row = [&](std::int64_t, int slot, int worker) {
        RowSlot& s = slots[static_cast<std::size_t>(slot)];
        const int L = s.L, R = s.R;
        if (s.cancelled || s.outside) return;
        std::unique_ptr<SearchWorker>& mine = workers[static_cast<std::size_t>(worker)];
        if (!mine) mine = std::make_unique<SearchWorker>(*ctx_);
        SearchWorker& me = *mine;
        presort::SearchWork& w = me.work;
        me.sink.out = &s.entries;
        presort::BlockQuery bq = q;
        for (int K = 1; K <= ncol; ++K) {
            const auto k = static_cast<std::size_t>(K - 1);
            bool searched = K >= a_.IC1 && K <= a_.IC2 && R >= a_.IR1 && R <= a_.IR2;
            // A seam without a top or bottom surface here has no thickness.
            if (searched && seam_)
                searched = s.TOP[k] != store::kMissing && s.BOTTOM[k] != store::kMissing && s.TOP[k] - s.BOTTOM[k] > 0.0f;
            if (searched) searched = s.ROCK[k] != 0.0f;
            if (searched && a_.UKSEARCH == 1) searched = s.UKZONE[k] != store::kMissing;
            if (searched && a_.NCODE != 0) {
                const auto code = static_cast<std::int32_t>(s.ROCK[k] + 0.5f);
                bool in = false;
                for (int c = 0; c < a_.NCODE; ++c) in = in || a_.ICODE[static_cast<std::size_t>(c)] == code;
                searched = in;
            }
            // Every block leaves something in the stream, here a -1, because entries carry no
            // column number and a block is known only by its position.
            if (!searched) {
                s.entries.push_back(-1);
                continue;
            }

            bq.reach = 0;
            if (fly) {
                std::array<float, 5> values;
                for (int r = 0; r < 5; ++r)
                    values[static_cast<std::size_t>(r)] = s.ROT[static_cast<std::size_t>(r)][k];
                std::array<float, 3> ratios{1, 1, 1};
                block_rotation(br, values, w.settings.MYROT, &ratios);
                // The longest axis of this block's ellipsoid: a range of 80 with ratios 1, 1.5 and
                // 0.5 gives a reach of 120.
                bq.reach = a_.RANGE * std::max({1.0f, ratios[1], ratios[2]});
            }
            float x = (static_cast<float>(K) - 0.5f) * p_.col_size;
            float y = (static_cast<float>(R) - 0.5f) * p_.row_size;
            float z = (static_cast<float>(L) - 0.5f) * p_.lev_size;
            // With per-block rotation the centre stays unrotated, as the block's own matrix was
            // just stored in this worker's settings.
            if (!fly) geom::ROTATE3(FROT_, x, y, z);
            if (a_.UKRIGE == 2) x = s.UKZONE[k] / a_.AX[1];
            if (a_.UKRIGE == 3) y = s.UKZONE[k] / a_.AX[0];
            if (a_.UKRIGE == 4) z = s.UKZONE[k] / a_.AX[2];
            bq.x = x;
            bq.y = y;
            bq.z = z;
            bq.u = s.UKZONE[k];
            const presort::SearchResult r = a_.IOPT == 1 ? presort::CLOSE_NB(*ctx_, w, bq, me.sink)
                                                         : presort::SECT3_NB(*ctx_, w, bq, me.sink);
            // Entries gathered so far stay in the slot; finish writes them and then stops the run
            // on the calling thread.
            if (r.abort) {
                s.failed = true;
                return;
            }
            s.DHNUMOUT[k] = static_cast<float>(r.holes);
            s.SAMPNUMOUT[k] = static_cast<float>(r.points);
        }
    };

    // Row R's part of the stream (after the level number at a level's
    // first row) and its count rows, in row order.
    const auto finish = [&](std::int64_t, int slot) {
        RowSlot& s = slots[static_cast<std::size_t>(slot)];
        const int L = s.L, R = s.R;
        // The level number goes out before the first row even if that row is outside the range or
        // cancelled. A full level of 2 rows by 3 columns is one level number and six block
        // entries.
        if (R == 1) stream_.SORTOUT(L);
        if (s.cancelled) platform::stop_run("aborted by the user");
        if (s.outside) {
            // One -1 per column keeps the row as long in blocks as any other.
            for (int K = 1; K <= ncol; ++K) stream_.SORTOUT(-1);
            return;
        }
        stream_.SORTOUT(s.entries);
        if (s.failed) platform::stop_run("search error");
        const std::int64_t rec = seam_ ? R : store::model_record(L, R, p_.NROW);
        if (dh_counts) write_row(kDhCountUnit, s.DHNUMOUT, rec);
        if (pt_counts) write_row(kPtCountUnit, s.SAMPNUMOUT, rec);
    };

    if (run_.interactive) {
        kit.put_string(platform::kStatusPhase, "Process Level");
        kit.put_string(platform::kStatusText, "Performing Fast Sort");
        kit.put_range(platform::kStatusBar, a_.IL1, a_.IL2);
    }
    // Runs on the calling thread before the pool starts, as the rows rely on its channels. A block
    // model needs it once, a seam project at each level.
    const auto open_level = [&](int L) {
        const bool first = L == a_.IL1;
        // A seam level beyond the seam list has no surfaces: nothing there
        // is searched.
        no_seam = seam_ && seam_code(L) == 0;
        if (!seam_ && first) {
            open_checked(kRockUnit, rock_model());
            // Without an external value the zone rows are set to 0 once and not read again, and
            // the limit is set to 1.0e10 for the query.
            if (a_.UKRIGE == 0) {
                a_.UKSLIM = 1.0e10f;
                for (RowSlot& s : slots) std::fill(s.UKZONE.begin(), s.UKZONE.end(), 0.0f);
            } else {
                open_checked(kExternalUnit, external_model(L));
            }
        }
        if (seam_ && !no_seam) {
            // A seam's bottom is the top of the next one. For level 2 of 3, the top comes from the
            // second code and the bottom from the third; level 1 takes its top from the separate
            // first surface.
            if (L == 1)
                open_checked(kTopUnit, Model{2, 2, 0, 0});
            else
                open_checked(kTopUnit, Model{13, 2, 0, seam_code(L)});
            if (L < seams_.count) open_checked(kBottomUnit, Model{13, 2, 0, seam_code(L + 1)});
            if (a_.UKRIGE >= 1) open_checked(kExternalUnit, external_model(L));
        }
        if ((first || seam_) && !no_seam) {
            // Checked before either model is prepared, since preparing may create or refill a
            // file.
            check_count_models(L);
            prepare_count_model(kDhCountUnit, a_.CHECKSTORENUMDH, a_.MODELNUMDH, a_.LABELNUMDH, a_.INITNUMDH, L);
            prepare_count_model(kPtCountUnit, a_.CHECKSTORENUMSAMP, a_.MODELNUMSAMP, a_.LABELNUMSAMP, a_.INITNUMSAMP,
                                L);
        }
        // Copied last, after the branch above may have changed the limit, and before the pool's
        // rows copy the query.
        q.UKSLIM = a_.UKSLIM;
    };
    if (seam_) {
        for (int L = a_.IL1; L <= a_.IL2; ++L) {
            open_level(L);
            first_level = L;
            pool.run(p_.NROW, prepare, search_row, finish);
            // The next level opens other surfaces on the same two channels, so both are closed
            // once all rows of this level are finished.
            ch.close(kTopUnit);
            ch.close(kBottomUnit);
        }
    } else if (a_.IL1 <= a_.IL2) {
        open_level(a_.IL1);
        first_level = a_.IL1;
        // All levels go into one run: levels 3 to 5 of 50 rows make 150 items.
        pool.run(static_cast<std::int64_t>(a_.IL2 - a_.IL1 + 1) * p_.NROW, prepare, search_row, finish);
    }
    wrote_lists_ = true;
}

// ---------------------------------------------------------------- closing

void Driver::no_neighbours(const std::string& why) {
    frame::log_line("WARNING: NBRBL wrote no neighbour lists: " + why);
}

void Driver::closing() {
    // Also reached when no points were loaded, so the stream gets its end mark either way. The
    // flag is set straight after, which keeps discard_stream from touching a complete stream.
    stream_.SORTEND();
    stream_ended_ = true;
    ReportWriter out(*report_);
    write_completion(out, platform::DATEGET(), platform::TIMEGET());
    save_project();
}

}  // namespace

bool run_presort(frame::Run& run, const Options& opt) {
    // Declared outside the try block so that the handler can still reach it. Its destructor closes
    // the rotation channels afterwards, when the exception moves on.
    Driver d(run, opt);
    try {
        return d.execute();
    } catch (...) {
        d.discard_stream();
        throw;
    }
}

int NBRBL(int argc, char** argv) {
    frame::ProgramInfo info{"NBRBL"};
    info.hooks = true;
    bool lists = false;
    const int rc = frame::run_program(argc, argv, info, [&](frame::Run& run) { lists = run_presort(run, Options{}); });
    // A failure code of the run itself takes precedence. kNoNeighbours is returned only when the
    // program ended normally but level_loop did not complete.
    return rc == 0 && !lists ? kNoNeighbours : rc;
}

}  // namespace nbrbl
