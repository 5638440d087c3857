// The start of a TXLOD run: answers and their checks, the report head, the
// input file and its column names, the settings lines and the output model
// files.
#include <algorithm>
#include <cmath>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/report.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/txlod/txlod_state.hpp"
#include "textio/delimiter.hpp"

namespace txlod {

using fortio::fmt_f;
using fortio::fmt_i;
using fortio::pad;

void Txlod::out(std::string_view line) { fortio::channels().text(kReportChannel).write_line(line); }

// The order is binding. The checked answers supply NCOLIN, which column_names() and check_lines()
// use, and the report must be open before anything calls out(). column_names() consumes the
// header, so check_lines() begins at the first data line. model_files() comes last because it is
// the first step that deletes or fills model files.
void Txlod::start() {
    store::PROJLOAD();
    P_ = store::project();
    if (run_.interactive) platform::PROGOPEN(' ', "Input Model from ASCII File");
    A_ = decode_answers(frame::load_answers(txlod_answers(), kAnswerChannel, "TXLOD.ANS",
                                            "ERROR: Answerfile TXLOD.ANS does not exist"));
    run_.title = A_.ANSNAME;
    check_answers();
    open_report();
    open_input();
    column_names();
    settings_lines();
    check_lines();
    model_files();
}

// Validates the answers and also adjusts them for the later stages, which use the values without
// testing them again. It runs before the report is open, so its errors go only through the stop
// routine.
void Txlod::check_answers() {
    // Reversal applies to grid input only. orient() looks at the flags alone, so they must be
    // cleared here for world coordinates.
    if (A_.OTYPE != 1) A_.REVLEV = 0, A_.REVROW = 0;
    // The entry tables hold 100 entries.
    if (A_.NMODELS < 0 || A_.NMODELS + 3 > kMaxEntries)
        platform::stop_with_error("ERROR: Number of models " + std::to_string(A_.NMODELS) +
                                  " in TXLOD.ANS must be 0 to " + std::to_string(kMaxEntries - 3));
    // These modes combine the volume with a density, so at least one grade entry must supply it;
    // otherwise the run stops before any file is touched.
    if (A_.WEIGHTING >= 2) {
        bool density = false;
        for (int i = 1; i <= entries(); ++i)
            if (A_.LABEL[at(i)] >= 1 && A_.ISDENSITY[at(i)] == 1) density = true;
        if (!density) platform::stop_with_error("ERROR: No Density Model Specified!");
    }
    // A grade label names its file by two digits: one above 99 would alias
    // another label's file.
    for (int i = 1; i <= entries(); ++i)
        if (A_.LABEL[at(i)] > 99)
            platform::stop_with_error("ERROR: Grade label " + std::to_string(A_.LABEL[at(i)]) + " of entry " +
                                      std::to_string(i) + " in TXLOD.ANS must be 1 to 99");
    if (A_.VOLSTORE >= 2 && (A_.VOLLABEL < 1 || A_.VOLLABEL > 99))
        platform::stop_with_error("ERROR: Volume model label " + std::to_string(A_.VOLLABEL) +
                                  " in TXLOD.ANS must be 1 to 99");
    // The highest field any entry uses, and at least 1. Entries fed by fields 1, 2, 3 and 7 give
    // 7, and delimited input is then parsed up to field 7. An entry without a valid column counts
    // as 0 and does not raise it.
    NCOLIN = 1;
    for (int i = 1; i <= entries(); ++i) NCOLIN = std::max(NCOLIN, field_of(i));
    // From here on VINT alone holds the fill value, whichever way the answers expressed it.
    for (int i = 1; i <= entries(); ++i)
        if (A_.VINTISMISSING[at(i)] == 1) A_.VINT[at(i)] = store::kMissing;
}

void Txlod::open_report() {
    // The old report is removed first because the file is opened as new.
    if (!frame::DELOLD(kReport)) platform::stop_run("cannot overwrite TXLOD.PRN");
    try {
        fortio::channels().open_text(kReportChannel, kReport, fortio::Status::New);
    } catch (const fortio::FileError& e) {
        platform::stop_with_error(std::string("ERROR: Cannot create report file ") + kReport + " (" + e.reason() +
                                  ")");
    }
    std::string printable;
    frame::STRIPAMP(A_.ANSNAME, printable);
    frame::RPTHEAD(P_, printable, kReportChannel);
    frame::PRTHEAD(kReportChannel, page_);
}

void Txlod::open_input() {
    input_path_ = std::string(fortio::rtrim(A_.IFILE));
    try {
        // A blank name is thrown into the handler below, so it ends with the same message as a
        // file that cannot be opened.
        if (input_path_.empty()) throw fortio::FileError(input_path_, "no file named");
        fortio::channels().open_text(kInputChannel, input_path_, fortio::Status::Old);
    } catch (const fortio::FileError&) {
        platform::stop_with_error("ERROR: Could not open specified input file " + input_path_);
    }
}

// Names the input columns and, if there is a header, leaves the file just after it. Without a
// header nothing is read, so the first line remains available as data.
void Txlod::column_names() {
    COLUMNINNAME.fill(std::string(32, ' '));
    if (A_.HEADERLINE != 1) {
        // Names run from "Column  1" to the highest field in use, but not beyond the size of the
        // table.
        for (int i = 1; i <= std::min(NCOLIN, kMaxNames); ++i)
            COLUMNINNAME[at(i)] = pad("Column " + fmt_i(i, 2), 32);
        return;
    }
    std::string header;
    bool got = false;
    try {
        got = fortio::channels().text(kInputChannel).read_line(header);
    } catch (const fortio::FileError&) {
        platform::stop_with_error("ERROR: Cannot read header line of input file " + input_path_);
    }
    if (!got) return;  // an empty file: no names
    if (header.size() > static_cast<std::size_t>(textio::kLineLength)) header.resize(textio::kLineLength);
    textio::DelimiterStyle style;
    switch (A_.DELIMITER) {
        case 0: style.blank = 1, style.merge = 1; break;
        case 1: style.comma = 1; break;
        case 2: style.tab = 1; break;
        default: break;  // the whole line is one name
    }
    // This table hides the member function at() for the rest of the method, which is why the loop
    // below indexes the names directly with k. The name of field 1 goes to element 0, the same
    // place at(1) would give.
    textio::DelimiterTable at{};
    std::string marked;
    const int n = textio::FINDDELIM(style, header, marked, at);
    const std::vector<std::string_view> names = textio::delimited_fields(fortio::rtrim(header), at, n);
    for (std::size_t k = 0; k < names.size() && k < COLUMNINNAME.size(); ++k)
        COLUMNINNAME[k] = pad(fortio::adjustl(pad(names[k], 32)), 32);
}

void Txlod::settings_lines() {
    out("");
    out(" Input File: " + input_path_);
    out("");
    switch (A_.DELIMITER) {
        case 0: out(" Field Delimiter is SPACE"); break;
        case 1: out(" Field Delimiter is COMMA"); break;
        case 2: out(" Field Delimiter is TAB"); break;
        case 3: out(" Input is fixed format FORTRAN: " + pad(A_.INPUTFORMAT, 64)); break;
        default: break;
    }
    if (A_.REVROW == 1) {
        out("");
        out(" WARNING: Row Order Reversed from Strativa convention");
    }
    if (A_.REVLEV == 1) {
        out("");
        out(" WARNING: Level Order Reversed from Strativa convention");
    }
    // Held in the order X, Y, Z to match the texts below: X is easting or column, Y northing or
    // row, and Z elevation or level.
    const double offsets[3] = {A_.XOFFSET, A_.YOFFSET, A_.ZOFFSET};
    const char* world[3] = {" NOTE: Easting offset used   = ", " NOTE: Northing offset used  = ",
                            " NOTE: Elevation offset used = "};
    const char* grid[3] = {" NOTE: Column offset used = ", " NOTE: Row offset used    = ",
                           " NOTE: Level offset used  = "};
    for (int k = 0; k < 3; ++k) {
        if (offsets[k] == 0.0) continue;
        out("");
        // Grid offsets are rounded the same way as in orient(), so the report shows the shift
        // really applied: 2.5 is printed and used as 3. An offset of 0.4 still gets a line,
        // showing 0.
        if (A_.OTYPE == 1)
            out(grid[k] + fmt_i(static_cast<std::int64_t>(std::round(offsets[k])), 5));
        else
            out(world[k] + fmt_f(offsets[k], 15, 3));
    }
}

// Writes the same value to every block. The row is encoded once and written to each record, so 150
// rows and 50 levels mean 7500 writes of one buffer. This also makes every record exist, which
// read_rows() depends on.
void Txlod::fill(int channel, float value, int entry, bool progress) {
    std::vector<float> row(static_cast<std::size_t>(P_.NCOL), value);
    fortio::DirectFile& f = fortio::channels().direct(channel);
    const std::int64_t records = static_cast<std::int64_t>(P_.NROW) * P_.NLEV;
    std::vector<std::byte> bytes(row.size() * 4);
    for (std::size_t c = 0; c < row.size(); ++c) fortio::put_f32(bytes, c * 4, row[c]);
    auto& k = platform::kit();
    for (std::int64_t rec = 1; rec <= records; ++rec) {
        // Progress is shown only every 100 records, to keep the display from slowing the fill.
        if (progress && run_.interactive && rec % 100 == 0)
            k.put_string(platform::kStatusCounter,
                         "Initialize model" + fmt_i(entry, 12) + " record " + fmt_i(rec, 12));
        f.write(rec, bytes);
    }
}

// Opens one file per output entry and decides whether its old contents survive. Channels are
// handed out in entry order from 51 on, with the volume model last: three outputs take 51 to 53
// and the volume model 54, so read() uses 55 and 56 for its own files.
void Txlod::model_files() {
    auto& k = platform::kit();
    if (run_.interactive) {
        k.put_string(platform::kStatusPhase, " ");
        k.put_string(platform::kStatusText, "Initializing Models");
        k.put_range(platform::kStatusBar, 1, 100);
    }
    const int recl = static_cast<int>(store::model_recl(P_.NCOL));
    for (int i = 1; i <= entries(); ++i) {
        const std::size_t e = at(i);
        int label = A_.LABEL[e];
        stats_[e] = EntryStats{};
        // Position and extent codes only feed the calculation. They get no file and no channel,
        // and they stay out of outputs_, but their statistics are still kept.
        if (label < 0) {
            LABOUT[e] = pad("(Input Only)", 30);
            FILEOUT[e] = pad("n/a", 8);
            continue;
        }
        // The rock model has a fixed type and sub-type; a grade takes its sub-type from the
        // answers. The same values must go to the name, the check and the open, or they would
        // refer to different files.
        const int type = label == 0 ? 3 : 5, sub = label == 0 ? 2 : A_.MODEL[e];
        if (label == 0) {
            LABOUT[e] = pad("Rock Model", 30);
        } else {
            LABOUT[e] = std::string(30, ' ');
            frame::MODLABEL(5, label, A_.MODEL[e], "", LABOUT[e]);
        }
        FILEOUT[e] = store::DBNAME(type, sub, label, 0);
        if (fortio::rtrim(FILEOUT[e]).empty()) platform::stop_run("no model file name");
        // The position in outputs_ is also the row number in GRIDOUT and the place of the value in
        // a work record, so its order must not change afterwards.
        outputs_.push_back(i);
        ICOUT[e] = ++channel_;
        const std::string name(fortio::rtrim(FILEOUT[e]));
        // Without initialization an existing file that passes the check is opened as it is, and
        // blocks the input does not mention keep their values. A file that fails the check is
        // deleted, and then, as when there was none, a new one is created and filled.
        if (A_.INITIALIZE[e] != 1) {
            if (store::FILESIZE(name) >= 0) {
                if (store::DBCHECK(ICOUT[e], type, sub, label, 0) == 0) {
                    store::DBOPEN(ICOUT[e], type, sub, label, 0, recl);
                    continue;
                }
                if (!frame::DELOLD(name)) platform::stop_run("cannot overwrite " + name);
            }
            store::DBOPEN(ICOUT[e], type, sub, label, 0, recl);
            fill(ICOUT[e], A_.VINT[e], i, false);
            continue;
        }
        // Initialization discards the old file even if it is valid.
        if (!frame::DELOLD(name)) platform::stop_run("cannot overwrite " + name);
        store::DBOPEN(ICOUT[e], type, sub, label, 0, recl);
        // Values written close to the missing marker are taken as the marker itself: -999.9
        // becomes -999.99. This precedes the report line, so the report shows the value that is
        // really stored.
        if (A_.VINT[e] >= -999.999f && A_.VINT[e] <= -999.0f) A_.VINT[e] = store::kMissing;
        out(" Initialized File " + name.substr(0, std::min<std::size_t>(4, name.size())) + " to value " +
            fmt_f(A_.VINT[e], 15, 3));
        fill(ICOUT[e], A_.VINT[e], i, true);
    }
    // The volume model is always rebuilt and starts as missing everywhere. It is not added to
    // outputs_, so the reading stage never writes to it.
    if (A_.VOLSTORE >= 2) {
        volume_channel_ = ++channel_;
        const std::string name(fortio::rtrim(store::DBNAME(5, A_.VOLMODEL, A_.VOLLABEL, 0)));
        if (name.empty()) platform::stop_run("no volume model name");
        if (!frame::DELOLD(name)) platform::stop_run("cannot overwrite " + name);
        store::DBOPEN(volume_channel_, 5, A_.VOLMODEL, A_.VOLLABEL, 0, recl);
        fill(volume_channel_, store::kMissing, 0, false);
    }
}

}  // namespace txlod
