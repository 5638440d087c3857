/*
 * Draws vertical sections through a block model or a stack of seams into one plot file, with a
 * scale file beside it. SLCVU() runs the steps of SlcvuRun in a fixed order: load the answers and
 * choose the sections, check the input files, replace the old outputs, draw, close. A section is
 * drawn in one pass, or in one pass for each plotted seam of a seam project. A pass opens its
 * files, cuts the model, reads the values of the cut cells into memory, fills the cells, and
 * writes the numbers; the last pass also draws the box, key, profile and scales. The passes share
 * the answers in A_, which are overwritten for the section in hand.
 */
#include "programs/slcvu/slcvu_run.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "cellplot/class_fill.hpp"
#include "cellplot/legend.hpp"
#include "cellplot/section_axes.hpp"
#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "plot/cells.hpp"
#include "plot/plot.hpp"
#include "programs/slcvu/slcvu_answers.hpp"
#include "sections/cut_cells.hpp"
#include "sections/section_choice.hpp"
#include "store/definitions.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace slcvu {

namespace {

constexpr int kSeamDefChannel = 16;  // SEAMDEF.ANS at the start
constexpr int kAnswerChannel = 2;    // SCOORD.ANS first, then SLCVU.ANS
constexpr int kPlotChannel = 3;
constexpr int kScaleChannel = 5;
constexpr int kItemChannel = cellplot::kSectionItemChannel;  // + item number
constexpr int kSeamTop = cellplot::kSeamTopChannel, kSeamBottom = cellplot::kSeamBottomChannel;
// GRID entries of the seam's upper and lower surface.
constexpr int kGridItems = kMaxItems + 2;

// Items, cells, seams and sections are numbered from 1 here, so callers subtract 1 before the
// cast. A negative argument would turn into a huge index.
std::size_t at(int k) { return static_cast<std::size_t>(k); }

// A labelled file as DBNAME names it.
struct FileId {
    // Type 0 means that there is no file; checking and opening both pass over it.
    int type = 0, digit = 0, label = 0, number = 0;
};

// The value of one cell of a model or grid file: from the record of its
// row, of which only that value is taken. A record that cannot be read
// stops the run as a row read does.
class CellReader {
public:
    // Must run before value(), because the fallback there reads into this row and takes its length
    // as the column count.
    void reset(int ncol) { row_.resize(at(ncol)); }
    float value(int channel, std::int64_t rec, int col) {
        std::array<std::byte, 4> b{};
        fortio::DirectFile* f = fortio::channels().direct_if(channel);
        try {
            // Columns are 4 bytes wide, so column 3 starts at byte 8. A channel without a direct
            // file, a short read and a FileError all fall through to the whole-row read below.
            if (f && f->read_part(rec, at(col - 1) * 4, b)) return fortio::get_f32(b, 0);
        } catch (const fortio::FileError&) {
        }
        store::MODRREC(channel, row_, static_cast<int>(row_.size()), rec, 1);
        return row_[at(col - 1)];
    }

private:
    std::vector<float> row_;
};

class SlcvuRun {
public:
    explicit SlcvuRun(frame::Run& run) : run_(run) {}
    void start();
    void check_inputs();
    void open_outputs();
    void draw_sections();
    void finish();

private:
    // The switch between the two kinds of run: with it on, passes go by seam and cell heights come
    // from surfaces; with it off, there is a single pass and heights come from levels.
    bool seam_mode() const { return P_.ITYPE == 5 && P_.seam_mode == 1; }
    int passes() const { return seam_mode() ? seams_.count : 1; }
    // The file of item i in pass k; type 0 when the item takes the seam code.
    FileId item_file(int i, int k) const;
    FileId seam_top_file(int k) const;
    FileId seam_bottom_file(int k) const;
    void clear_unplotted_seams();
    void open_file(int channel, const FileId& f) const;
    void draw_section(int n, const sections::SectionLine& s);
    void draw_pass(int k);
    void read_items(int k);
    void draw_level(int k, int L);
    void draw_cell(int j, int L);

    frame::Run& run_;
    store::Project P_;
    store::SeamList seams_;
    store::LabelTable LABNAM_;
    // Not constant after start(): draw_section() puts the current section's end points, levels and
    // elevations here, and draw_pass() moves ZBOT and ZTOP to level boundaries. The values of the
    // record itself are gone by then.
    Answers A_;
    std::vector<sections::SectionLine> list_;
    plot::Plot plot_;
    cellplot::ClassFill fill_;
    sections::CutCells cut_;

    // Per section and pass.
    int nitems_ = 0;     // items of the key and the values (the trim of a fill-only last item)
    int last_seam_ = 1;  // LASTSEAM
    // Text heights in model units, the answers LABHT and ELEVHT times the row size: H1_ for the
    // item values, H2_ for the elevation labels.
    float H1_ = 0, H2_ = 0;
    float slot_ = 0;  // S
    float SECLEN_ = 0;
    // Height of an item's number above the bottom of a seam cell, used when LABANG is 90.
    std::array<float, kMaxItems> YCHAR_{};
    std::array<bool, kMaxItems> seam_code_item_{};  // items of label 0 in a seam project
    CellReader cells_;
    // Levels of the model drawn in this pass, and the item values of their
    // cut cells, read once for the fill and the values.
    int first_level_ = 1, last_level_ = 0;
    std::vector<float> items_;  // ((L - first_level_) x NCUT + j - 1) x kMaxItems + i - 1
    std::vector<std::array<float, kGridItems>> grid_;  // GRID(j, i)
    // 1 while the values of the cell lie inside the cutoffs of the items looked at so far; a 0
    // suppresses its outline and its numbers.
    std::vector<char> shown_;                          // IUN
};

// ---------------------------------------------------------------- start

void SlcvuRun::start() {
    // Loads everything the run needs and settles what will be drawn, without touching the old
    // outputs. draw_section() counts the frames up from this zero.
    plot_.frame_counter = 0;
    // Read before the project: no seam message here in any project.
    store::SEAMREAD(kSeamDefChannel, seams_);
    store::PROJLOAD();
    P_ = store::project();
    const std::vector<store::defs::SectionRec> defs = store::SCOORDRD(kAnswerChannel);
    if (run_.interactive) platform::PROGOPEN(' ', "Plot Angled Block Section");
    if (P_.ITYPE == 5) {
        // Label names are copied for project type 5 alone; types 3 and 6 go on with the table as
        // it was constructed.
        for (std::size_t k = 0; k < LABNAM_.size(); ++k) LABNAM_[k] = P_.LABGNAM[k];
    } else if (P_.ITYPE != 3 && P_.ITYPE != 6) {
        platform::stop_with_error("ERROR: Itype must be Rock, Grade, or KVR");
    }
    const frame::AnswerRecord rec = frame::load_answers(slcvu_answers(), kAnswerChannel, "SLCVU.ANS",
                                                        "ERROR: Answerfile SLCVU.ANS does not exit");
    A_ = decode_answers(rec);
    run_.title = A_.ANSNAME;

    // The chooser turns the two end points, the levels and the section name into the list of
    // sections. From here on the run takes its geometry from list_.
    sections::SectionAnswers s;
    s.ISECMODE = A_.ISECMODE;
    s.PT1E = A_.EASTMIN, s.PT1N = A_.NORTHMIN, s.PT2E = A_.EASTMAX, s.PT2N = A_.NORTHMAX;
    s.ILEV1 = A_.ISTART, s.ILEV2 = A_.ISTOP;
    s.SECNAME = A_.SECNAME;
    s.INCSET = A_.INCSET;
    list_ = sections::choose_sections(s, P_, defs, sections::ChoiceModes::Blocks);

    // The item arrays hold ten entries and NITEMS bounds the loops over them, so this must come
    // before the span and the loop below.
    if (A_.NITEMS < 0 || A_.NITEMS > kMaxItems)
        platform::stop_with_error("ERROR: NITEMS in SLCVU.ANS is " + std::to_string(A_.NITEMS) +
                                  ", it must be 0 to 10");
    plot_.classes = A_.classes;
    plot::close_colour_classes(plot_.classes, std::span<const std::int32_t>(A_.NUMCUTS.data(), at(A_.NITEMS)));
    // In a seam project label 0 stands for the seam's own code, which is a known number and needs
    // no file.
    for (int i = 1; i <= A_.NITEMS; ++i) seam_code_item_[at(i - 1)] = seam_mode() && A_.ICLAB[at(i - 1)] == 0;
    if (seam_mode()) clear_unplotted_seams();
}

// Flags beyond the seam count are cleared, and last_seam_ becomes the highest seam still to be
// plotted: with five seams flagged 1, 0, 1, 0, 0 it is 3. It stays 1 when none is flagged, and
// then no pass runs.
void SlcvuRun::clear_unplotted_seams() {
    for (int k = seams_.count + 1; k <= kMaxSeams; ++k) A_.PLOTSEAM[at(k - 1)] = 0;
    last_seam_ = 1;
    for (int k = 1; k <= seams_.count; ++k)
        if (A_.PLOTSEAM[at(k - 1)] == 1) last_seam_ = k;
}

// A seam project names the file by label and by the code of seam k. Otherwise the pass number
// plays no part, and label 0 leads to one fixed file whatever IPLOTVAR holds.
FileId SlcvuRun::item_file(int i, int k) const {
    const int digit = A_.IPLOTVAR[at(i - 1)], label = A_.ICLAB[at(i - 1)];
    if (seam_mode()) {
        if (label == 0) return {};
        return {15, digit, label, seams_.codes[at(k - 1)]};
    }
    if (label == 0) return {3, 2, 0, 0};
    return {5, digit, label, 0};
}

// The first seam takes its top from a file of its own type; a lower seam takes it from the file of
// its own code.
FileId SlcvuRun::seam_top_file(int k) const {
    if (k == 1) return {2, 2, 0, 0};
    return {13, 0, 0, seams_.codes[at(k - 1)]};
}

// A seam reaches down to the top of the next one. codes counts from 0, so codes[k] belongs to seam
// k + 1: the bottom of seam 2 is the file that serves as the top of seam 3. The last seam has no
// file, and draw_level() puts 0 in its place.
FileId SlcvuRun::seam_bottom_file(int k) const {
    if (k >= seams_.count) return {};
    return {13, 0, 0, seams_.codes[at(k)]};
}

// Every file a pass opens is looked at before the old plot goes, so that a
// missing or wrong-sized file leaves the last plot as it was. Nothing is
// open yet, so the check of a file named twice is left to the pass.
void SlcvuRun::check_inputs() {
    const auto check = [](int channel, const FileId& f) {
        if (f.type != 0 && store::DBCHECK(channel, f.type, f.digit, f.label, f.number) != 0)
            platform::stop_run("input file");
    };
    for (int k = 1; k <= passes(); ++k) {
        // The flags count in a seam project only. Elsewhere draw_section() sets the first flag
        // itself, later than this check, so a 0 found here must not skip the files.
        if (A_.PLOTSEAM[at(k - 1)] != 1 && seam_mode()) continue;
        for (int i = 1; i <= A_.NITEMS; ++i) check(kItemChannel + i, item_file(i, k));
        if (seam_mode()) {
            check(kSeamTop, seam_top_file(k));
            check(kSeamBottom, seam_bottom_file(k));
        }
    }
    // Every plot ends with its frame.
    if (!list_.empty()) plot::require_titblock();
}

void SlcvuRun::open_outputs() {
    // Comes after check_inputs(), since the old plot is lost from here on. If either file cannot
    // be removed the run stops before a new one is opened.
    if (!frame::DELOLD(kPlotFile) || !frame::DELOLD(kScaleFile)) platform::stop_run("overwrite");
    plot_.PLTOPEN(kPlotChannel, kPlotFile);
    fortio::channels().open_text(kScaleChannel, kScaleFile, fortio::Status::Replace);
}

void SlcvuRun::open_file(int channel, const FileId& f) const {
    if (f.type == 0) return;
    // Checked again although check_inputs() has done so: the other files of the pass are open by
    // now, so a file named twice can show up.
    if (store::DBCHECK(channel, f.type, f.digit, f.label, f.number) != 0) platform::stop_run("input file");
    store::DBOPEN(channel, f.type, f.digit, f.label, f.number, static_cast<int>(store::model_recl(P_.NCOL)));
}

// ---------------------------------------------------------------- sections

void SlcvuRun::draw_sections() {
    const int count = static_cast<int>(list_.size());
    for (int n = 1; n <= count; ++n) {
        if (frame::user_aborted()) platform::stop_run("aborted");
        if (run_.interactive)
            platform::kit().put_string(platform::kStatusPhase,
                                       "Process Section" + fortio::fmt_i(n, 4) + " of " + fortio::fmt_i(count, 4));
        draw_section(n, list_[at(n - 1)]);
    }
}

void SlcvuRun::draw_section(int n, const sections::SectionLine& s) {
    // The section replaces the end points of the answers, because the steps below read them from
    // A_.
    A_.EASTMIN = s.start_east, A_.NORTHMIN = s.start_north;
    A_.EASTMAX = s.end_east, A_.NORTHMAX = s.end_north;
    const double zsize = static_cast<double>(P_.lev_size);
    // Levels count from 1 at the origin elevation, and the casts drop the fraction. With origin
    // 100 and level size 10, a section from 125 to 145 gives 3.5 and 4.5, so levels 3 to 4.
    // draw_pass() then moves the window to 120 and 140: the bottom level is kept whole and the
    // part level at the top is left out.
    A_.ISTART = static_cast<std::int32_t>((s.bottom - P_.origin_elev) / zsize + 1.0);
    A_.ISTOP = static_cast<std::int32_t>((s.top - P_.origin_elev) / zsize);
    A_.ZBOT = static_cast<float>(s.bottom);
    A_.ZTOP = static_cast<float>(s.top);
    H1_ = A_.LABHT * P_.row_size;
    H2_ = A_.ELEVHT * P_.row_size;
    if (seam_mode()) {
        for (int i = 1; i <= A_.NITEMS; ++i)
            YCHAR_[at(i - 1)] = 0.25f * H1_ + static_cast<float>(i - 1) * 1.25f * H1_;
        // Seam grids are read as a single level, so the levels just computed are replaced and the
        // level loop runs once. ZBOT and ZTOP stay as the section gave them.
        A_.ISTART = 1, A_.ISTOP = 1;
        clear_unplotted_seams();
    } else {
        A_.PLOTSEAM[0] = 1;
        last_seam_ = 1;
    }
    // The last pass of the section before may have trimmed this count, so it starts afresh.
    nitems_ = A_.NITEMS;
    plot_.PLTSECOR(kPlotChannel, A_.VSCALE, 0.0f);
    for (int k = 1; k <= passes(); ++k)
        if (A_.PLOTSEAM[at(k - 1)] == 1) draw_pass(k);
    // The frame closes the section after its last pass, even when no seam was plotted. The counter
    // goes up before PPFRAME is called.
    plot_.STRTMAIN(kPlotChannel, 0, 0, 0, 3);
    ++plot_.frame_counter;
    plot_.PPFRAME(kPlotChannel);
    // Called between sections, not after the last one, where finish() ends the plot.
    if (n < static_cast<int>(list_.size())) plot_.PLTNEXT(kPlotChannel);
}

void SlcvuRun::draw_pass(int k) {
    const bool seam = seam_mode();
    // The seams of a section share one picture, so the parts that belong to the whole section wait
    // for the last plotted seam.
    const bool last = k == last_seam_;
    // Files; the seam surfaces are opened whether or not item 1 has a file.
    for (int i = 1; i <= A_.NITEMS; ++i) {
        open_file(kItemChannel + i, item_file(i, k));
        if (seam && i == 1) {
            open_file(kSeamTop, seam_top_file(k));
            open_file(kSeamBottom, seam_bottom_file(k));
        }
    }
    // The loop above opens the surfaces along with item 1 and does not run without items, yet the
    // cells still need their tops and bottoms.
    if (seam && A_.NITEMS == 0) {
        open_file(kSeamTop, seam_top_file(k));
        open_file(kSeamBottom, seam_bottom_file(k));
    }

    // The conversion works in place, so it gets copies: SETINDX needs local coordinates, while the
    // corners, the profile and the elevation lines need the world coordinates kept in A_.
    double x1 = A_.EASTMIN, y1 = A_.NORTHMIN, z1 = 0, x2 = A_.EASTMAX, y2 = A_.NORTHMAX, z2 = 0;
    geom::WLD2LOC(P_.origin_east, P_.origin_north, P_.origin_elev, P_.rotation, x1, y1, z1);
    geom::WLD2LOC(P_.origin_east, P_.origin_north, P_.origin_elev, P_.rotation, x2, y2, z2);
    if (!seam) {
        A_.ZBOT = static_cast<float>(static_cast<double>(static_cast<float>(A_.ISTART - 1) * P_.lev_size) +
                                     P_.origin_elev);
        A_.ZTOP = static_cast<float>(static_cast<double>(static_cast<float>(A_.ISTOP) * P_.lev_size) +
                                     P_.origin_elev);
    }
    // Reads A_ at the time of the call, so the first call must follow the adjustment of ZBOT and
    // ZTOP above.
    const auto corners = [&] {
        plot_.PLTCORN(kPlotChannel, A_.EASTMIN, A_.NORTHMIN, static_cast<double>(A_.ZBOT), A_.EASTMAX, A_.NORTHMAX,
                      static_cast<double>(A_.ZTOP));
    };
    corners();
    sections::SETINDX(P_.NCOL, P_.col_size, P_.NROW, P_.row_size, x1, y1, x2, y2, cut_);
    // Without a cut cell there is nothing to draw, and the mean cell width further down would
    // divide by zero.
    if (cut_.NCUT == 0) platform::stop_with_error("ERROR: Section misses model.  Check endpoints!");
    // Levels outside the model stay empty; a window reaching far below or
    // above the model does not walk its empty levels one by one.
    first_level_ = seam ? A_.ISTART : std::max(A_.ISTART, 1);
    // A window of levels -3 to 40 in a model of 25 levels is walked from 1 to 25. A window wholly
    // outside leaves the last level below the first, and the loops over levels do nothing.
    last_level_ = seam ? A_.ISTOP : std::min(A_.ISTOP, P_.NLEV);
    // Must come before the fill, which takes its values from items_ and not from the files.
    read_items(k);

    const float level_height = A_.VSCALE * P_.lev_size;
    // Window limits as heights above the model origin, the measure the seam surfaces are compared
    // in: an elevation of 120 over an origin at 100 becomes 20.
    const float wbot = A_.ZBOT - static_cast<float>(P_.origin_elev);
    const float wtop = A_.ZTOP - static_cast<float>(P_.origin_elev);
    // Class fill by the first fill item.
    for (int a = 1; a <= A_.NITEMS; ++a) {
        // COLORS holds -1 for an item that fills its cells, 1 for one whose number is coloured by
        // class, and 0 for one that uses neither. The break below ends the search at the first -1,
        // so one item fills at most.
        if (A_.COLORS[at(a - 1)] != -1) continue;
        // Item a is classed by colour set a. draw_cell() moves this on later, so it has to be set
        // again in each pass.
        plot_.classes.current = a;
        corners();
        cellplot::SectionFill f;
        f.iunit = kPlotChannel;
        f.INDEXROW = cut_.INDEXROW, f.INDEXCOL = cut_.INDEXCOL, f.NCUT = cut_.NCUT;
        f.ISTART = A_.ISTART, f.ISTOP = A_.ISTOP;
        f.CELLW = cut_.CELLW, f.level_height = level_height;
        f.items.fill = a, f.items.count = A_.NITEMS;
        f.items.COGLOW = A_.COGLOW, f.items.COGUP = A_.COGUP;
        f.NROW = P_.NROW, f.NCOL = P_.NCOL, f.NLEV = P_.NLEV;
        f.XFIRST = cut_.XFIRST;
        f.seam = seam, f.seam_no = k, f.NSEAM = seams_.count;
        f.window_bottom = wbot, f.window_top = wtop;
        f.VSCALE = A_.VSCALE, f.IFIXTHK = A_.IFIXTHK, f.FIXTHK = A_.FIXTHK;
        f.seam_code = seam ? seams_.codes[at(k - 1)] : 0;
        // The values start at first_level_, which lies above ISTART when the window reaches below
        // the model, so the fill is told which level comes first.
        f.values = items_, f.values_level = first_level_;
        fill_.RECTFILL_SV(plot_, f);
        plot_.STRTMAIN(kPlotChannel, 0, 0, 0, 3);
        break;
    }

    const float box_height = A_.VSCALE * (A_.ZTOP - A_.ZBOT);
    if (last) {
        // Length from the world end points: 300 east and 400 north give 500.
        const double de = A_.EASTMAX - A_.EASTMIN, dn = A_.NORTHMAX - A_.NORTHMIN;
        SECLEN_ = static_cast<float>(std::sqrt(de * de + dn * dn));
        plot_.PLTPEN(kPlotChannel, A_.FRPENS[2]);
        plot_.PLANBOX(kPlotChannel, 1, 1, SECLEN_, box_height);
        // A last item that only fills is left out of the key and the values.
        if (A_.NITEMS > 1 && A_.COLORS[at(A_.NITEMS - 1)] == -1 && A_.LABPEN[at(A_.NITEMS - 1)] == 0)
            nitems_ = A_.NITEMS - 1;
        cellplot::KeyItems key;
        key.NITEMS = nitems_;
        key.IPLOTVAR = A_.IPLOTVAR, key.ICLAB = A_.ICLAB, key.IBTOP = A_.IBTOP, key.LABPEN = A_.LABPEN;
        key.COGLOW = A_.COGLOW, key.COGUP = A_.COGUP;
        // Spreads the offset of the first cell over all cells: XFIRST 5 with ten cells of width 20
        // gives 5 / 10 + 20 = 20.5.
        const float mean_cell = cut_.XFIRST / static_cast<float>(cut_.NCUT) + cut_.CELLW;
        cellplot::CELLOPT_SV(plot_, kPlotChannel, key, mean_cell, level_height, LABNAM_, A_.LABANG, A_.FRPENS[1],
                             A_.VSCALE, seam, SECLEN_);
    }
    corners();
    plot_.PLTSIZE(kPlotChannel, H1_);
    plot_.PLTPEN(kPlotChannel, 1);
    if (last) {
        if (A_.PENTOPO != 0 && A_.ITOPOPLT == 1) {
            plot_.PLTPEN(kPlotChannel, A_.PENTOPO);
            // Copies again, so that the end points in A_, used by the steps after this one, cannot
            // be changed by the call.
            double e1 = A_.EASTMIN, n1 = A_.NORTHMIN, e2 = A_.EASTMAX, n2 = A_.NORTHMAX;
            cellplot::PTOPO_SV(plot_, kPlotChannel, e1, n1, e2, n2, wbot, wtop, P_.NCOL, P_.NROW, P_.origin_east,
                               P_.origin_north, P_.rotation, P_.col_size, P_.row_size, cellplot::kTopoChannel,
                               A_.VSCALE);
        }
        plot_.STRTMAIN(kPlotChannel, 0, 0, 0, 3);
        plot_.PLTSIZE(kPlotChannel, H2_);
        // An interval of 0 or a pen of 0 turns the elevation lines off.
        if (A_.ELEVINT != 0 && A_.PENELEV != 0) {
            plot_.PLTPEN(kPlotChannel, A_.PENELEV);
            cellplot::PLTELEV_SV(plot_, kPlotChannel, A_.EASTMIN, A_.NORTHMIN, A_.ZBOT, A_.EASTMAX, A_.NORTHMAX,
                                 A_.ZTOP, A_.ELEVINT, H2_, A_.VSCALE);
        }
        if (A_.FRPENS[0] != 0)
            cellplot::PLTB_SV(plot_, A_.EASTMIN, A_.NORTHMIN, A_.EASTMAX, A_.NORTHMAX, H1_, A_.FRPENS, kPlotChannel,
                              A_.IFRAME);
        // Frame styles 2 and 3 both get ticks; style 3 also gets the cell outlines, which
        // draw_cell() adds.
        if (A_.IFRAME == 2 || A_.IFRAME == 3) {
            if (A_.FRPENS[4] != 0) plot_.PLTPEN(kPlotChannel, A_.FRPENS[4]);
            cellplot::SectionLevels lev;
            lev.ISTART = A_.ISTART, lev.ISTOP = A_.ISTOP, lev.level_height = level_height, lev.seam = seam;
            cellplot::TICPLTX_SV(plot_, kPlotChannel, cut_, lev, A_.FRPENS[3], SECLEN_, box_height, A_.FRPENS[4]);
        }
    }
    // At least 1, because the slot is a division by this count and a run may have no items.
    const int n_items = std::max(nitems_, 1);
    // The share of a cell that one item's number gets. At a LABANG of 90 the numbers are stacked
    // up the cell, otherwise they stand side by side across it: a level height of 12 with three
    // items gives slots of 4.
    slot_ = (A_.LABANG != 90.0f ? cut_.CELLW : level_height) / static_cast<float>(n_items);
    corners();
    // The last pass has switched to the height of the elevation labels, so the height for the
    // values is set again.
    plot_.PLTSIZE(kPlotChannel, H1_);
    platform::Kit& kit = platform::kit();
    if (run_.interactive) {
        kit.put_string(platform::kStatusText, "Plotting Values");
        kit.put_range(platform::kStatusBar, A_.ISTART, A_.ISTOP);
    }
    // The number of cut cells differs between sections, so both are resized before draw_level()
    // indexes them by cell.
    grid_.resize(at(cut_.NCUT));
    shown_.resize(at(cut_.NCUT));
    for (int L = first_level_; L <= last_level_; ++L) draw_level(k, L);
    // The next pass opens its own files on these same channels, so they are released here.
    for (int i = 1; i <= A_.NITEMS; ++i) fortio::channels().close(kItemChannel + i);
    fortio::channels().close(kSeamTop);
    fortio::channels().close(kSeamBottom);
}

// The values of every item in every cut cell of the levels drawn: of each
// record only the values of the cells in its row.
void SlcvuRun::read_items(int k) {
    const int ncut = cut_.NCUT;
    const int levels = std::max(last_level_ - first_level_ + 1, 0);
    // Layout by level, then cell, then item, with room for ten items whatever NITEMS is. With
    // three cut cells, the second level drawn, cell 2 and item 3 land at (1 x 3 + 1) x 10 + 2 =
    // 42.
    items_.resize(at(levels) * at(ncut) * at(kMaxItems));
    cells_.reset(P_.NCOL);
    const float code = static_cast<float>(seam_mode() ? seams_.codes[at(k - 1)] : 0);
    for (int L = first_level_; L <= last_level_; ++L) {
        float* level = items_.data() + at(L - first_level_) * at(ncut) * at(kMaxItems);
        for (int i = 1; i <= A_.NITEMS; ++i) {
            // Such an item has no open channel, so the seam code stands in for a value read from a
            // file.
            const bool coded = seam_code_item_[at(i - 1)];
            for (int j = 1; j <= ncut; ++j) {
                // A seam grid has one level, so its record depends on the row alone.
                const std::int64_t rec = store::model_record(seam_mode() ? 1 : L, cut_.INDEXROW[at(j - 1)], P_.NROW);
                level[at(j - 1) * at(kMaxItems) + at(i - 1)] =
                    coded ? code : cells_.value(kItemChannel + i, rec, cut_.INDEXCOL[at(j - 1)]);
            }
        }
    }
}

void SlcvuRun::draw_level(int k, int L) {
    // Draws one level in two steps: first the cutoffs decide which cells are shown, then the cells
    // left are drawn. Values come from items_; just the two seam surfaces are still read from file
    // here.
    if (run_.interactive) platform::kit().put_progress(platform::kStatusBar, L);
    if (frame::user_aborted()) platform::stop_run("aborted");
    if (run_.interactive) platform::kit().put_string(platform::kStatusCounter, "Process Level " + fortio::fmt_i(L, 4));
    const bool seam = seam_mode();
    const int ncut = cut_.NCUT;
    std::fill(shown_.begin(), shown_.end(), 1);
    const auto record = [&](int row) { return store::model_record(seam ? 1 : L, row, P_.NROW); };
    const float* level = items_.data() + at(L - first_level_) * at(ncut) * at(kMaxItems);
    for (int i = 1; i <= nitems_; ++i) {
        const float low = A_.COGLOW[at(i - 1)], up = A_.COGUP[at(i - 1)];
        for (int j = 1; j <= ncut; ++j) {
            const float v = level[at(j - 1) * at(kMaxItems) + at(i - 1)];
            grid_[at(j - 1)][at(i - 1)] = v;
            // Both bounds are exclusive: with cutoffs 0 and 5, a value of 0 or 5 hides the cell.
            // The negated tests also hide a value that is not a number. One item out of range is
            // enough to hide the whole cell.
            if (!(v > low) || !(v < up)) shown_[at(j - 1)] = 0;
        }
    }
    if (seam) {
        const bool bottom = k < seams_.count;
        for (int j = 1; j <= ncut; ++j) {
            const std::int64_t rec = record(cut_.INDEXROW[at(j - 1)]);
            const int col = cut_.INDEXCOL[at(j - 1)];
            // The two entries behind the ten items hold the seam's top and bottom. Under the last
            // seam the bottom is 0, the height of the model origin.
            grid_[at(j - 1)][kMaxItems] = cells_.value(kSeamTop, rec, col);
            grid_[at(j - 1)][kMaxItems + 1] = bottom ? cells_.value(kSeamBottom, rec, col) : 0.0f;
        }
    }
    for (int j = 1; j <= ncut; ++j)
        if (shown_[at(j - 1)] == 1) draw_cell(j, L);
}

void SlcvuRun::draw_cell(int j, int L) {
    const std::array<float, kGridItems>& g = grid_[at(j - 1)];
    const float cellw = cut_.CELLW, level_height = A_.VSCALE * P_.lev_size;
    // Left edge along the section: with XFIRST 5 and a width of 20, cell 3 starts at 45.
    const float XL = cut_.XFIRST + static_cast<float>(j - 1) * cellw;
    // Counted from ISTART and not from first_level_, so empty levels below the model keep their
    // space: with ISTART -1, level 1 sits two level heights up.
    const float YL = static_cast<float>(L - A_.ISTART) * level_height;
    const bool seam = seam_mode();
    float YB = YL, YT = YL + level_height;
    if (seam) {
        const float wbot = A_.ZBOT - static_cast<float>(P_.origin_elev);
        // The seam is cut to the window before anything else, so a surface beyond it does not draw
        // outside the box.
        float top = std::min(A_.ZTOP - static_cast<float>(P_.origin_elev), g[kMaxItems]);
        float bot = std::max(wbot, g[kMaxItems + 1]);
        if (A_.IFIXTHK == 1) {
            // A fixed thickness is laid about the middle of the part left after clipping: a seam
            // from 10 to 20 with FIXTHK 4 is drawn from 13 to 17.
            bot = (bot + top) / 2.0f - A_.FIXTHK / 2.0f;
            top = bot + A_.FIXTHK;
        }
        // Written so that a seam without thickness, with crossed surfaces, or with a height that
        // is not a number is left out, outline and values alike.
        if (!(top > bot)) return;
        // Heights become distances above the window bottom before the vertical scale is applied,
        // so the bottom of the box is 0.
        YT = (top - wbot) * A_.VSCALE;
        YB = (bot - wbot) * A_.VSCALE;
    }
    if (A_.IFRAME == 3 && A_.FRPENS[1] != 0) {
        plot_.PLTPEN(kPlotChannel, A_.FRPENS[1]);
        plot_.PLTMOVE(kPlotChannel, 3, XL, YB);
        plot_.PLTMOVE(kPlotChannel, 1, XL, YT);
        plot_.PLTMOVE(kPlotChannel, 2, XL + cellw, YT);
        plot_.PLTMOVE(kPlotChannel, 2, XL + cellw, YB);
        plot_.PLTMOVE(kPlotChannel, 2, XL, YB);
    }
    // Half the width of one character; a number of n characters is centred by stepping back n
    // times this.
    const float w = H1_ * (plot::CHRRAT / 2.0f);
    const bool along = A_.LABANG == 90.0f;
    for (int i = 1; i <= nitems_; ++i) {
        const std::size_t ii = at(i - 1);
        float v = g[ii];
        // An item with neither pen nor colour rule prints nothing, and neither does a missing
        // value, though the cell and its other items stay.
        if ((A_.LABPEN[ii] == 0 && A_.COLORS[ii] == 0) || v == store::kMissing) continue;
        int pen = A_.LABPEN[ii];
        if (A_.COLORS[ii] == 1) {
            // COLORIDX works on the current class set, so it is pointed at this item's own set
            // first.
            plot_.classes.current = i;
            pen = plot_.COLORIDX(v);
        }
        plot_.PLTPEN(kPlotChannel, pen);
        int nch = 0, iback = 0;
        // Gives the number of characters the value will take, which the centring below needs
        // before anything is printed.
        plot::GETCHR(v, nch, iback, A_.IBTOP[ii]);
        // Reached with pen 0 by an item that only fills, or by a value whose class has no pen.
        if (pen == 0) continue;
        // Slot centres lie at 0.5, 1.5, 2.5 and so on, in units of slot_.
        const float fi = static_cast<float>(i) - 0.5f;
        const float n = static_cast<float>(nch);
        float x = 0, y = 0;
        if (seam && along) {
            // Seam cells vary in height, so the numbers stand on fixed lines above the bottom and
            // are not fitted to slots.
            x = XL + cellw / 2.0f - n * w, y = YB + YCHAR_[ii];
        } else if (seam) {
            // Slots are counted from the right edge of the cell, so item 1 stands rightmost, and
            // the number is centred between the seam's top and bottom.
            x = XL + cellw - fi * slot_ + H1_ / 2.0f, y = (YT + YB) / 2.0f - n * w;
        } else if (along) {
            // With slots of 4 and a text height of 2, item 2 gets 1.5 x 4 - 1 = 5 above the bottom
            // of the level, which centres the text in its slot.
            x = XL + cellw / 2.0f - n * w, y = YL + fi * slot_ - H1_ / 2.0f;
        } else {
            x = XL + cellw - fi * slot_ + H1_ / 2.0f, y = YL + level_height / 2.0f - n * w;
        }
        // Just two directions are drawn: a LABANG other than 90 is passed on as 0, matching the
        // side-by-side placement above.
        plot_.pltnum(kPlotChannel, x, y, along ? 90.0f : 0.0f, A_.IBTOP[ii], v);
    }
}

void SlcvuRun::finish() {
    // Writes the scale file and then ends the plot, both on the channels that open_outputs()
    // opened.
    plot_.SCLOUT(kScaleChannel);
    plot_.PLTEND(kPlotChannel);
}

}  // namespace

int SLCVU(int argc, char** argv) {
    frame::ProgramInfo info{"SLCVU"};
    return frame::run_program(argc, argv, info, [](frame::Run& run) {
        // Names the plot file to the run before any step that may stop it. The object with all its
        // state lives inside this callback, and the result of run_program becomes the exit status.
        run.output = kPlotFile;
        SlcvuRun s(run);
        s.start();
        s.check_inputs();
        s.open_outputs();
        s.draw_sections();
        s.finish();
    });
}

}  // namespace slcvu
