/*
 * Exports blocks of several grid models to a text file, one line per block, and reports minimum,
 * maximum and average per item. TXDUMP drives one TxdumpRun through its steps in a fixed order:
 * start reads and checks the answers, prepare opens the models, settings fills the headings and
 * flags that later steps use, and loop reads the files row by row and hands each column to block.
 * Block filters, computes, counts and writes. Failed model checks, a user abort or a column too
 * narrow still lead to the summary, but with exit status 1 instead of 0.
 */
#include "programs/txdump/txdump_run.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/txdump/line_writer.hpp"
#include "programs/txdump/txdump_answers.hpp"
#include "store/modelfile.hpp"
#include "store/polygon.hpp"
#include "store/project.hpp"

namespace txdump {

namespace {

using fortio::fmt_f;
using fortio::fmt_i;
using fortio::pad;

constexpr int kAnswerChannel = 1;
constexpr int kReportChannel = 2;
constexpr int kTextChannel = 3;
constexpr int kPolygonChannel = 4;
// With 48 items the channels run from 11 to 58, just below the fixed ones that start at 60. More
// items would collide with them.
constexpr int kFirstItemChannel = 11;  // item i on 10 + i
constexpr int kRockChannel = 60;
constexpr int kTopoChannel = 61;
constexpr int kStartChannel = 62;
constexpr int kEndChannel = 63;
constexpr const char* kReport = "TXDUMP.PRN";

// Item codes below 0.
enum Code : std::int32_t {
    // Items with these labels are computed from the block's position and the topography. Label 0
    // is the rock code, and 1 to 99 pick a grade model.
    Level = -1, Row = -2, Column = -3, Elev = -4, North = -5, East = -6, ZInt = -7, YInt = -8, XInt = -9,
    TopoPercent = -10,
};

constexpr double kMissing8 = static_cast<double>(store::kMissing);
// Starting point of the minimum and, negated, of the maximum, so the first valid value replaces
// both.
constexpr float kStart = 1.0e30f;
// Indexed by model type 1 to 6, which start() has checked; entry 0 is a filler.
const std::array<const char*, 7> kModLab = {"", " Kriged", "Krg-Err", "InvDist", "IDP-Err", "Polygon", "Triangl"};

// The end of the block loop that still gives the summary.
struct EndLoop {};

// State of one export. The row buffers hold the current row of the current level, and the
// statistics gather over the whole loop. value_ keeps the items' rows one after another, item i
// (from 0) starting at i * kRowWidth, so column c of item 2 is at 2 * kRowWidth + c - 1.
class TxdumpRun {
public:
    explicit TxdumpRun(frame::Run& run)
        : run_(run), value_(static_cast<std::size_t>(kMaxItems) * store::kRowWidth), topo_(store::kRowWidth),
          start_(store::kRowWidth), end_(store::kRowWidth), rock_(store::kRowWidth) {}

    void start();
    // Item checks and model files; false when the run goes to the summary.
    bool prepare();
    void settings();
    void open_surfaces();
    void order_notes();
    void open_text();
    void loop();
    void summary();
    // False after an early end of the loop, and also when the polygon limit could not be read,
    // although the export itself is then written.
    bool complete() const { return exported_ && limits_applied_; }

private:
    void out(const std::string& line) { fortio::channels().text(kReportChannel).write_line(line); }
    void refuse(const std::string& message);
    // True for items read from a model file, the rock code included; i counts from 0.
    bool model_item(int i) const { return A_.LABEL[static_cast<std::size_t>(i)] >= 0; }
    void read_row(int channel, std::span<float> row, std::int64_t rec, int r, int L);
    void level_rows(int L, int r);
    void block(int L, int r, int c);

    frame::Run& run_;
    store::Project P_;
    Answers A_;
    int n_ = 0;  // items
    // HOUT_ is the item's description in the summary, LOUT_ its column heading in the export;
    // settings() fills both.
    std::array<std::string, kMaxItems> HOUT_, LOUT_;
    // VAVG_ holds the running sum until summary() divides it by VCOUNT_. GVAL_ is overwritten for
    // each exported block.
    PerItem<double> GVAL_{}, VMIN_{}, VMAX_{}, VAVG_{}, VCOUNT_{};
    PerItem<std::int32_t> NMISS_{}, ICHAN_{};
    std::vector<float> value_, topo_, start_, end_, rock_;
    bool topo_used_ = false, surfaces_ = false, rock_extra_ = false;
    // Index of the item that shows the rock code, or -1. Duplicate items are refused, so there is
    // at most one.
    int rock_item_ = -1;
    int start_channel_ = kStartChannel, end_channel_ = kEndChannel;
    std::string poly_title_ = std::string(64, ' ');
    std::int32_t poly_status_ = store::PolygonStore::Missing;
    bool limits_applied_ = true;
    bool exported_ = false;
    std::int64_t written_ = 0;
    LineWriter writer_;
    int page_ = 1;
};

// Puts the message in the report before stopping, so the report channel must be open already. The
// callers rely on the stop: the code after a refusal uses the refused value as a bound or an
// index.
void TxdumpRun::refuse(const std::string& message) {
    out(" " + message);
    platform::stop_with_error(message);
}

// Loads the project and answers, opens the report and refuses unusable answers. The export name is
// checked before the old report is deleted, and the value checks come after the report's heading
// so that refuse() can write to it.
void TxdumpRun::start() {
    store::PROJLOAD();
    P_ = store::project();
    if (run_.interactive) platform::PROGOPEN(' ', "Output Multiple Models to ASCII");
    A_ = decode_answers(frame::load_answers(txdump_answers(), kAnswerChannel, "TXDUMP.ANS",
                                            "ERROR: Answerfile TXDUMP.ANS does not exist"));
    run_.title = A_.ANSNAME;
    // The export file never replaces the project's files or the polygon
    // that limits it: refused before the report is touched, without a flag.
    if (A_.IPOLY == 1) run_.inputs.push_back(A_.POLYFILE);
    // A scan writes no export file, so its name does not matter.
    if (A_.SCANONLY != 1 && !frame::output_name_allowed(A_.TXTFILE)) platform::stop_run("export file name refused");
    if (!frame::DELOLD(kReport)) platform::stop_run("cannot overwrite TXDUMP.PRN");
    fortio::channels().open_text(kReportChannel, kReport, fortio::Status::New);
    // From here the report tells how the run ended: the flag file names it.
    run_.flag_at_any_end = true;
    if (A_.IPOLY == 1) {
        std::array<float, 4> box{};
        store::RDPOLY(kPolygonChannel, A_.POLYFILE, P_.origin_east, P_.origin_north, P_.rotation, poly_title_,
                      poly_status_, box);
    }
    std::string printable;
    frame::STRIPAMP(A_.ANSNAME, printable);
    frame::RPTHEAD(P_, printable, kReportChannel);
    frame::PRTHEAD(kReportChannel, page_);

    // Answers the run cannot follow are refused before any file is written.
    if (A_.NITEMS < 1 || A_.NITEMS > kMaxItems)
        refuse("ERROR: Number of items " + std::to_string(A_.NITEMS) + " in TXDUMP.ANS must be 1 to 48");
    // Set only after the check, because n_ bounds the loops over arrays of 48 entries.
    n_ = A_.NITEMS;
    for (int i = 0; i < n_; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const std::string item = "item " + std::to_string(i + 1) + " in TXDUMP.ANS";
        // The upper limit also keeps the grade name lookup by label - 1 within 0 to 98. The model
        // type of a label 0 item is not checked, since prepare() sets it.
        if (A_.LABEL[k] < TopoPercent || A_.LABEL[k] > 99)
            refuse("ERROR: Label " + std::to_string(A_.LABEL[k]) + " of " + item + " must be -10 to 99");
        if (A_.LABEL[k] >= 1 && (A_.MODEL[k] < 1 || A_.MODEL[k] > 6))
            refuse("ERROR: Model type " + std::to_string(A_.MODEL[k]) + " of " + item + " must be 1 to 6");
        if (!valid_decimals(A_.NDIG[k])) VALOUT(0.0, A_.NDIG[k]);  // its box, and the stop
        if (A_.IDELIM == Fixed && A_.COLWIDTH[k] < 0)
            refuse("ERROR: Column width " + std::to_string(A_.COLWIDTH[k]) + " of " + item + " is below 0");
    }
    // Keeps the filter's loops inside IROK. A count of 0 is accepted and then lists no code, so no
    // block passes.
    if (A_.ROKFILTER == 1 && (A_.NROK < 0 || A_.NROK > kMaxRockCodes))
        refuse("ERROR: Number of rock codes " + std::to_string(A_.NROK) + " in TXDUMP.ANS must be 0 to 100");
}

// Refuses duplicate items, then checks the model files in one pass and opens them in a second, so
// nothing is opened if one check fails. The passes go on after a failure to bring up further ones.
// After false, settings() and loop() do not run, and the summary prints empty descriptions and
// zeros.
bool TxdumpRun::prepare() {
    bool duplicates = false;
    for (int i = 0; i < n_; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Gives rock code items one common model type, so two of them compare as duplicates
        // whatever types the answers hold.
        if (A_.LABEL[k] == 0) A_.MODEL[k] = 3;
        if (!model_item(i)) continue;
        for (int j = i + 1; j < n_; ++j) {
            const auto m = static_cast<std::size_t>(j);
            // The outer loop has not reached this item yet, so its type must be set before the
            // comparison below.
            if (A_.LABEL[m] == 0) A_.MODEL[m] = 3;
            // Label and type must both match: label 5 with types 1 and 2 is allowed, label 5 with
            // type 1 twice is not. Items below 0 may repeat.
            if (A_.LABEL[m] < 0 || A_.LABEL[m] != A_.LABEL[k] || A_.MODEL[m] != A_.MODEL[k]) continue;
            platform::ERRBOX("ERROR: Label and Model type for column " + fmt_i(i + 1, 3) + "\r" +
                             " Is the same as that for column " + fmt_i(j + 1, 3) + "\r" +
                             " Please change your responses and run again.");
            duplicates = true;
        }
    }
    if (duplicates) {
        platform::ERRBOX(" ERROR: One or more labels and model types have been duplicated.");
        return false;
    }

    bool failed = false;
    for (int i = 0; i < n_; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (!model_item(i)) continue;
        if (A_.LABEL[k] == 0) rock_item_ = i;
        const int type = A_.LABEL[k] == 0 ? 3 : 5, sub = A_.LABEL[k] == 0 ? 2 : A_.MODEL[k];
        ICHAN_[k] = kFirstItemChannel + i;
        if (store::DBCHECK(ICHAN_[k], type, sub, A_.LABEL[k], 0) != 0) failed = true;
    }
    // The filter needs the rock codes even when no item shows them; they are then read on a
    // channel of their own.
    rock_extra_ = A_.ROKFILTER == 1 && rock_item_ < 0;
    if (rock_extra_ && store::DBCHECK(kRockChannel, 3, 2, 0, 0) != 0) failed = true;
    if (failed) {
        platform::ERRBOX(" ERROR: One or more grade files could not be opened.");
        return false;
    }
    const int recl = static_cast<int>(store::model_recl(P_.NCOL));
    for (int i = 0; i < n_; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (!model_item(i)) continue;
        if (A_.LABEL[k] == 0)
            store::DBOPEN(ICHAN_[k], 3, 2, 0, 0, recl);
        else
            store::DBOPEN(ICHAN_[k], 5, A_.MODEL[k], A_.LABEL[k], 0, recl);
    }
    if (rock_extra_) store::DBOPEN(kRockChannel, 3, 2, 0, 0, recl);
    return true;
}

// Writes the chosen answers to the report and, on the way, sets state for later steps: topo_used_
// for open_surfaces(), the headings for open_text() and the descriptions for summary(). It must
// run before all three.
void TxdumpRun::settings() {
    out("");
    out(" Output File: " + std::string(fortio::rtrim(A_.TXTFILE)));
    out("");
    auto window = [&](const char* caption, std::int32_t a, std::int32_t b, std::int32_t n) {
        std::string line = caption + fmt_i(a, 5) + fmt_i(b, 5);
        // Rows 1 to 50 of a model with 100 rows get the warning; 1 to 100 do not.
        if (a != 1 || b != n) line += " ** Warning: Not Entire Model!";
        out(line);
    };
    window("    Starting and Ending Row for Export: ", A_.IROW1, A_.IROW2, P_.NROW);
    window(" Starting and Ending Column for Export: ", A_.ICOL1, A_.ICOL2, P_.NCOL);
    window("  Starting and Ending Level for Export: ", A_.ILEV1, A_.ILEV2, P_.NLEV);
    out("");
    if (A_.IDELIM == Space) out("Field Delimiter is SPACE");
    if (A_.IDELIM == Comma) out("Field Delimiter is COMMA");
    if (A_.IDELIM == Tab) out("Field Delimiter is TAB");
    if (A_.IPOLY == 1) {
        out("");
        if (poly_status_ == store::PolygonStore::Read) {
            out(" Output Limited to Blocks Inside Polygon");
            out(" Title: " + pad(poly_title_, 64));
        } else {
            // Every block is exported; the report, the log and the exit
            // status say that the limit asked for was not applied.
            const std::string text = poly_status_ == store::PolygonStore::Missing
                                         ? "ERROR: The polygon limit file does not exist"
                                         : "ERROR: Cannot read polygon limit file";
            out(" " + text);
            frame::log_line(text);
            limits_applied_ = false;
        }
    }
    if (A_.ROKFILTER == 1) {
        out("");
        out(" Output Limited to Blocks With the Following Rock Codes");
        std::string line;
        for (int k = 0; k < A_.NROK; ++k) {
            line += fmt_i(A_.IROK[static_cast<std::size_t>(k)], 5);
            // Prints 14 codes to a line and the rest on a last one: 30 codes give lines of 14, 14
            // and 2.
            if ((k + 1) % 14 == 0 || k + 1 == A_.NROK) {
                out(line);
                line.clear();
            }
        }
    } else {
        out("All Rock Codes were Written");
    }
    out("");

    for (int i = 0; i < n_; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const std::int32_t label = A_.LABEL[k];
        switch (label) {
            case Column: HOUT_[k] = "Column"; break;
            case Row: HOUT_[k] = "Row"; break;
            case Level: HOUT_[k] = "Level"; break;
            case East: HOUT_[k] = A_.IXYZ == 1 ? "X" : "Easting"; break;
            case North: HOUT_[k] = A_.IXYZ == 1 ? "Y" : "Northing"; break;
            case Elev: HOUT_[k] = A_.IXYZ == 1 ? "Z" : "Elevation"; break;
            case XInt: HOUT_[k] = "XINT"; break;
            case YInt: HOUT_[k] = "YINT"; break;
            case ZInt: HOUT_[k] = "ZINT"; break;
            case TopoPercent: HOUT_[k] = "Topo_Percent"; break;
            default: break;
        }
        if (label < 0) {
            LOUT_[k] = HOUT_[k];
        } else if (label == 0) {
            HOUT_[k] = "Rock Code";
            LOUT_[k] = A_.HEADTYPE == 2 ? "RockCode" : "R200";
        } else {
            // Model type 1 with label 7 gives "G107"; the label takes two digits.
            const std::string stem = "G" + fmt_i(A_.MODEL[k], 1) + fmt_i(label, 2, 2);
            const std::string name = pad(P_.LABGNAM[static_cast<std::size_t>(label - 1)], 6);
            HOUT_[k] = name + " " + kModLab[static_cast<std::size_t>(A_.MODEL[k])] + " (" + stem.substr(0, 4) + ")     " +
                       (A_.NOWRITEMISS[k] != 0  ? std::string("(Missings Excluded)")
                        : A_.BLANKMISS[k] != 0 ? std::string("(Missing = Blank)")
                                               : fmt_f(A_.VMISS[k], 10, 2));
            // With HEADTYPE 2 a grade named AU of type 1 is headed "AU_1", otherwise by its stem.
            LOUT_[k] = A_.HEADTYPE == 2 ? std::string(fortio::rtrim(name)) + "_" + fmt_i(A_.MODEL[k], 1) : stem;
        }
        // An elevation item alone does not bring in the topography. Next to one of these two it
        // does change its meaning, as block() shows.
        if (label == ZInt || label == TopoPercent) topo_used_ = true;
    }
}

// Opens the topography if an item needs it, and the two surfaces that bound the export if ISURF is
// odd. Failed checks stop the run here without a summary.
void TxdumpRun::open_surfaces() {
    const int recl = static_cast<int>(store::model_recl(P_.NCOL));
    if (topo_used_) {
        if (store::DBCHECK(kTopoChannel, 2, 2, 0, 0) != 0) platform::stop_run("topography check failed");
        store::DBOPEN(kTopoChannel, 2, 2, 0, 0, recl);
    }
    surfaces_ = A_.ISURF % 2 != 0;
    if (!surfaces_) return;
    // Equal surfaces enclose nothing: block() keeps centres from the end surface up to, but not
    // including, the start surface.
    if (A_.NSURF1 == A_.NSURF2) platform::stop_with_error("Starting and Ending Surface are the same!");
    // Surface 0 is the topography: an open T200 serves it.
    auto open = [&](int label, int channel) {
        // One channel can serve both uses because the rows are read by record number into separate
        // buffers.
        if (label == 0 && topo_used_) return kTopoChannel;
        if (store::DBCHECK(channel, 2, 2, label, 0) != 0) platform::stop_run("surface check failed");
        store::DBOPEN(channel, 2, 2, label, 0, recl);
        return channel;
    };
    start_channel_ = open(A_.NSURF1, kStartChannel);
    end_channel_ = open(A_.NSURF2, kEndChannel);
}

// Tells the reader of the report how rows and levels are numbered, if such items are exported, and
// which offsets are not 0.
void TxdumpRun::order_notes() {
    auto has = [&](std::int32_t code) {
        // The search stops at n_, since entries behind the items in use may hold leftover labels.
        return std::find(A_.LABEL.begin(), A_.LABEL.begin() + n_, code) != A_.LABEL.begin() + n_;
    };
    if (has(Row)) {
        out("");
        if (A_.REVROW == 1) {
            out(" WARNING: Row Order is Reversed from QX convention");
            out("          (Output has Row 1 = Top/North)");
        } else {
            out(" NOTE: Row Order is Standard QX convention");
            out("       (Output has Row 1 = Bottom/South)");
        }
    }
    if (has(Level)) {
        out("");
        if (A_.REVLEV == 1) {
            out(" WARNING: Level Order is Reversed from QX convention");
            out("          (Ouput has Level 1 = top of model)");
        } else {
            out(" NOTE: Level Order is Standard QX convention");
            out("       (Ouput has Level 1 = Bottom of model)");
        }
    }
    const std::array<std::pair<const char*, double>, 3> offsets{{{" NOTE: Easting/Column offset used  = ", A_.XOFF},
                                                                  {" NOTE: Northing/Row offset used    = ", A_.YOFF},
                                                                  {" NOTE: Elevation/Level offset used = ", A_.ZOFF}}};
    for (const auto& [text, v] : offsets)
        if (v != 0.0) {
            out("");
            out(text + fmt_f(v, 15, 3));
        }
}

// Creates the export file and, with IHEAD 1, its heading line. It does nothing for a scan, so the
// text channel stays closed and block() must return before writing.
void TxdumpRun::open_text() {
    if (A_.SCANONLY == 1) return;
    const std::string file(fortio::rtrim(A_.TXTFILE));
    store::DELFILE(file);
    try {
        fortio::channels().open_text(kTextChannel, file, fortio::Status::Replace);
    } catch (const fortio::FileError& e) {
        refuse("ERROR: Cannot create the output file " + file);
    }
    if (A_.IHEAD != 1) return;
    const char sep = A_.IDELIM == Space ? ' ' : A_.IDELIM == Tab ? '\t' : ',';
    std::string header;
    for (int i = 0; i < n_; ++i) {
        if (i > 0) header += sep;
        header += fortio::rtrim(LOUT_[static_cast<std::size_t>(i)]);
    }
    fortio::channels().text(kTextChannel).write_line(fortio::rtrim(header));
}

// Reads NCOL values of one record into row, which must have room for them. A short file (ISTAT -1)
// and a read error (ISTAT 1) both end the run, after the place has been noted in the report.
void TxdumpRun::read_row(int channel, std::span<float> row, std::int64_t rec, int r, int L) {
    fortio::DirectFile& f = fortio::channels().direct(channel);
    bool ok = false;
    int status = -1;  // end of the file
    try {
        ok = f.read(rec, std::as_writable_bytes(row.first(static_cast<std::size_t>(P_.NCOL))));
    } catch (const fortio::FileError&) {
        status = 1;
    }
    if (ok) return;
    out(" Error reading input model");
    out(" Channel: " + std::to_string(channel));
    out(" Row: " + std::to_string(r));
    out(" Level: " + std::to_string(L));
    out(" Record: " + std::to_string(rec));
    out(" ISTAT: " + std::to_string(status));
    // The message box sends the user to the report, so it is closed first.
    fortio::channels().close(kReportChannel);
    platform::stop_with_error("ERROR reading grid.  See print output");
}

// Fills the row buffers that block() reads, so it must run before the first column of a row.
// Surfaces have one record per row and are read by r; models have one per row and level, found
// through model_record.
void TxdumpRun::level_rows(int L, int r) {
    const std::int64_t rec = store::model_record(L, r, P_.NROW);
    if (topo_used_) read_row(kTopoChannel, topo_, r, r, L);
    if (surfaces_) {
        read_row(start_channel_, start_, r, r, L);
        read_row(end_channel_, end_, r, r, L);
    }
    for (int i = 0; i < n_; ++i)
        if (model_item(i))
            read_row(ICHAN_[static_cast<std::size_t>(i)],
                     std::span<float>(value_).subspan(static_cast<std::size_t>(i) * store::kRowWidth, store::kRowWidth),
                     rec, r, L);
    // Either way the codes end up in rock_, so block() need not know where they came from. Without
    // the extra channel rock_item_ is a valid index.
    if (A_.ROKFILTER == 1) {
        if (rock_extra_)
            read_row(kRockChannel, rock_, rec, r, L);
        else
            std::copy_n(value_.begin() + static_cast<std::ptrdiff_t>(rock_item_) * store::kRowWidth, P_.NCOL,
                        rock_.begin());
    }
}

// Exports one block or drops it. The filters come first, so a dropped block enters neither the
// missing counts nor the statistics. L, r and c count from 1.
void TxdumpRun::block(int L, int r, int c) {
    const auto col = static_cast<std::size_t>(c - 1);
    auto value = [&](int i) { return value_[static_cast<std::size_t>(i) * store::kRowWidth + col]; };
    // One missing grade marked this way drops the whole line, even if the other items have values.
    for (int i = 0; i < n_; ++i)
        if (A_.LABEL[static_cast<std::size_t>(i)] >= 1 && A_.NOWRITEMISS[static_cast<std::size_t>(i)] == 1 &&
            static_cast<double>(value(i)) == kMissing8)
            return;
    const float XINT = P_.col_size, YINT = P_.row_size, ZINT = P_.lev_size;
    // Local centre of the block: column 3 with a width of 10 gives 2 * 10 + 5 = 25.
    const float xc = static_cast<float>(c - 1) * XINT + XINT / 2.0f;
    const float yc = static_cast<float>(r - 1) * YINT + YINT / 2.0f;
    const float zc = static_cast<float>(L - 1) * ZINT + ZINT / 2.0f;
    // The start surface is the upper one. With start 120 and end 100, a centre at 100 is kept and
    // one at 120 is not, so zones that share a surface do not both export the block.
    if (surfaces_ && !(end_[col] <= zc && zc < start_[col])) return;
    if (A_.IPOLY == 1 && !store::INPOLY(xc, yc)) return;
    if (A_.ROKFILTER == 1) {
        // The sign of the stored code is ignored: -5 passes when 5 is listed.
        const float code = std::fabs(rock_[col]);
        bool listed = false;
        for (int k = 0; k < A_.NROK && !listed; ++k) listed = code == static_cast<float>(A_.IROK[static_cast<std::size_t>(k)]);
        if (!listed) return;
    }

    // The offsets are added before the conversion, so in a rotated model they act along the grid's
    // own axes. The polygon and surface tests above use the centre without them.
    double x = static_cast<double>(xc) + A_.XOFF, y = static_cast<double>(yc) + A_.YOFF,
           z = static_cast<double>(zc) + A_.ZOFF;
    geom::LOC2WLD(P_.origin_east, P_.origin_north, P_.origin_elev, P_.rotation, x, y, z);
    // Only the number shown is reversed: of 100 rows, row 1 is written as 100. The values still
    // come from row r.
    const int row_out = A_.REVROW == 1 ? P_.NROW - r + 1 : r;
    const int lev_out = A_.REVLEV == 1 ? P_.NLEV - L + 1 : L;
    // Percentage of the block's height below the topography. Level 3 with height 10 spans 20 to
    // 30, so a topography of 26 gives 60; below 20 it is 0 and above 30 it is 100.
    float tp = 0.0f;
    if (topo_used_) {
        const float t = topo_[col], base = static_cast<float>(L - 1) * ZINT;
        if (t < base)
            tp = 0.0f;
        else if (t > static_cast<float>(L) * ZINT)
            tp = 100.0f;
        else
            tp = (t - base) / ZINT * 100.0f;
    }
    for (int i = 0; i < n_; ++i) {
        const auto k = static_cast<std::size_t>(i);
        double& g = GVAL_[k];
        switch (A_.LABEL[k]) {
            case Level: g = lev_out; break;
            case Row: g = row_out; break;
            case Column: g = c; break;
            case Elev:
                // With topography this is the middle of the part below it. In the example above,
                // the centre 25 becomes 25 - 5 + 5 * 60 / 100 = 23, halfway between 20 and 26.
                g = topo_used_ ? z - static_cast<double>(ZINT / 2.0f) + static_cast<double>(ZINT / 2.0f * tp / 100.0f) : z;
                break;
            case North: g = y; break;
            case East: g = x; break;
            case ZInt: g = ZINT * tp / 100.0f; break;
            case YInt: g = YINT; break;
            case XInt: g = XINT; break;
            case TopoPercent: g = tp; break;
            default:
                g = value(i);
                if (g == kMissing8) {
                    ++NMISS_[k];
                    // With BLANKMISS set the stored missing value stays, because the line writer
                    // recognises an empty field by it.
                    if (A_.BLANKMISS[k] == 0) g = A_.VMISS[k];
                }
                break;
        }
    }
    ++written_;
    for (int i = 0; i < n_; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const double g = GVAL_[k];
        // Compared after the replacement above, so missing grades stay out of the statistics in
        // either form: 2, a missing one written as -1, and 4 average 3 over two values.
        if (g == static_cast<double>(A_.VMISS[k]) || g == kMissing8) continue;
        VMIN_[k] = std::min(VMIN_[k], g);
        VMAX_[k] = std::max(VMAX_[k], g);
        VAVG_[k] += g;
        VCOUNT_[k] += 1.0;
    }
    // A scan needs the statistics only, and no text file is open for it.
    if (A_.SCANONLY == 1) return;
    // The spans refer to the members without copying them, so the items serve for this call only.
    const LineItems items{GVAL_, A_.NDIG, A_.COLWIDTH, A_.BLANKMISS, n_};
    auto& ch = fortio::channels();
    // The line writer has already reported the narrow column. Leaving through EndLoop skips the
    // remaining blocks but still gives the summary.
    if (writer_.WRITEME_TX(items, A_.IDELIM, ch.text(kTextChannel), ch.text(kReportChannel)) != 0) throw EndLoop{};
}

// Walks levels, then rows, then columns, reading the row buffers once per row. The minimum and
// maximum get their starting values here, not in the constructor.
void TxdumpRun::loop() {
    VMIN_.fill(static_cast<double>(kStart));
    VMAX_.fill(static_cast<double>(-kStart));
    auto& k = platform::kit();
    if (run_.interactive) {
        k.put_string(platform::kStatusPhase, "Process Level");
        k.put_string(platform::kStatusText,
                     A_.SCANONLY == 1 ? "Scanning for Min/Max Values (not writing output)" : "Writing Values");
        k.put_range(platform::kStatusBar, 0, std::abs(A_.ILEV2 - A_.ILEV1));
    }
    // Reversed levels are walked from the top, so the numbers written still rise: with 10 levels
    // and a window of 2 to 4, levels 4, 3, 2 are written as 7, 8, 9.
    const int first = A_.REVLEV == 1 ? A_.ILEV2 : A_.ILEV1;
    const int last = A_.REVLEV == 1 ? A_.ILEV1 : A_.ILEV2;
    const int step = A_.REVLEV == 1 ? -1 : 1;
    // Rows and columns stay inside the model; so do levels.
    const int r1 = std::max(A_.IROW1, 1), r2 = std::min(A_.IROW2, P_.NROW);
    const int c1 = std::max(A_.ICOL1, 1), c2 = std::min(A_.ICOL2, P_.NCOL);
    try {
        for (int L = first; step > 0 ? L <= last : L >= last; L += step) {
            if (run_.interactive) {
                k.put_progress(platform::kStatusBar, std::abs(first - L));
                // An abort is noticed between levels, so a level that has begun is finished first.
                if (frame::user_aborted()) throw EndLoop{};
                k.put_string(platform::kStatusCounter, fmt_i(L, 4));
            }
            if (L < 1 || L > P_.NLEV) continue;
            for (int r = r1; r <= r2; ++r) {
                level_rows(L, r);
                for (int c = c1; c <= c2; ++c) block(L, r, c);
            }
        }
        // Reached only when no EndLoop was thrown; complete() depends on it.
        exported_ = true;
    } catch (const EndLoop&) {
    }
}

// Prints one line per item, under headings that differ between a scan and an export. It also
// serves runs that ended early, with the figures gathered so far.
void TxdumpRun::summary() {
    if (A_.SCANONLY == 1) {
        out("");
        out("");
        out("Results of Min/Max Scan are as follows: ");
        out(std::string("  Column #     Value") + "               Missing written as          " +
            "          Minval              Maxval  " + "      #Missing      #Valid      Average_Val");
        out("");
    } else {
        out("");
        out("");
        out("");
        out("Results of Model Output are as follows: ");
        out("");
        out("  Number of Blocks Written: " + fmt_i(written_, 12));
        out("");
        out(std::string("  Column #     Value") + "               Missing written as          " +
            "          Minval              Maxval  " + "   #Missing      #Valid         Average_Val");
        out("");
    }
    for (int i = 0; i < n_; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Turns the sum into the average in place, so summary() must run only once. An item
        // without valid values skips the division and keeps an average of 0.
        if (VCOUNT_[k] > 0.0) VAVG_[k] = VAVG_[k] / VCOUNT_[k];
        out("   " + fmt_i(i + 1, 2) + "     " + pad(HOUT_[k], 50) + fmt_f(VMIN_[k], 20, 7) + fmt_f(VMAX_[k], 20, 7) +
            fmt_i(NMISS_[k], 12) + fmt_i(static_cast<std::int64_t>(VCOUNT_[k]), 12) + fmt_f(VAVG_[k], 20, 7));
    }
}

}  // namespace

// Runs the steps in their required order. The summary is outside the condition so that it also
// follows a failed prepare().
int TXDUMP(int argc, char** argv) {
    bool complete = false;
    const int rc = frame::run_program(argc, argv, frame::ProgramInfo{"TXDUMP"}, [&](frame::Run& run) {
        run.output = kReport;
        TxdumpRun t(run);
        t.start();
        if (t.prepare()) {
            t.settings();
            t.open_surfaces();
            t.order_notes();
            t.open_text();
            t.loop();
        }
        t.summary();
        complete = t.complete();
    });
    // A run that ended normally but left the export incomplete or the polygon limit unapplied
    // returns 1; another status from run_program is passed on.
    return rc == 0 && !complete ? 1 : rc;
}

}  // namespace txdump
