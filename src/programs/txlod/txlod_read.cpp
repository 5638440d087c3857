// The reading stage of TXLOD: every data line of the input file turned into
// field values, its block found, its values counted and stored, straight
// into the model files (one line per block) or into the work file and the
// block index (sub-blocked input).
//
// Read status numbers of the report line " FATAL ERROR: Fortran Read Error #":
//   1  a field that does not fit its descriptor (letters in a number field)
//   2  a descriptor that does not suit its field (a real descriptor among
//      the three integers of column, row and level, a text descriptor)
//   3  the line could not be read from the file
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/text.hpp"
#include "frame/runframe.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/txlod/txlod_state.hpp"
#include "textio/freefields.hpp"

namespace txlod {

namespace {

using fortio::fmt_i;

constexpr int kReadBadField = 1, kReadBadDescriptor = 2, kReadFailed = 3;
// Applied to both the bottom and the top of a level in locate(), in the length unit of the model.
constexpr float kBenchTolerance = 0.01f;

// Truncation toward zero of an index computed in 8 bytes; NaN and values
// beyond the integer range become 0 (outside every model).
std::int64_t checked_index(double q) {
    // The range test is negated because NaN fails both comparisons. A plain test for too small or
    // too large would let NaN through to the cast, whose result is then undefined.
    if (!(q > -2147483648.0 && q < 2147483648.0)) return 0;
    return static_cast<std::int64_t>(q);
}

// NINT of an 8-byte offset, halves away from zero, checked as above.
std::int64_t nearest(double v) { return checked_index(std::round(v)); }

[[noreturn]] void index_failed(const char* what, const fortio::FileError& e) {
    platform::stop_with_error(std::string("ERROR: Cannot ") + what + " block index " + kIndexFile + " (" + e.reason() +
                              ")");
}

}  // namespace

void Txlod::read() {
    // Any other value skips the whole stage: no work file is made and no line is read.
    if (A_.SUBBLOCKED != 0 && A_.SUBBLOCKED != 1) return;
    const bool sub = A_.SUBBLOCKED == 1;
    auto& ch = fortio::channels();
    const int K = static_cast<int>(outputs_.size());

    if (!frame::DELOLD(kWorkFile)) platform::stop_run("cannot overwrite the work file");
    // A work record holds one value per output entry, then the weight, then the volume if it is
    // stored and is not already the weight. Three outputs with VOLSTORE 2 and WEIGHTING 2 give 3 +
    // 1 + 1 = 5 values, or 20 bytes. store_work() derives its layout from the same number.
    NV = K + 1 + ((A_.VOLSTORE == 2 || A_.VOLSTORE == 3) && A_.WEIGHTING != 1 ? 1 : 0);
    // Both channels lie just above the last one model_files() took, so the start stage must have
    // run. channel_ itself is not advanced.
    index_channel_ = channel_ + 1;
    work_channel_ = channel_ + 2;
    try {
        ch.open_direct(work_channel_, kWorkFile, fortio::Status::New, static_cast<std::size_t>(4 * NV));
    } catch (const fortio::FileError& e) {
        platform::stop_with_error(std::string("ERROR: Cannot create work file ") + kWorkFile + " (" + e.reason() + ")");
    }
    auto& k = platform::kit();
    if (run_.interactive) {
        k.put_string(platform::kStatusPhase, " ");
        k.put_string(platform::kStatusText, "Reading Values");
        k.put_range(platform::kStatusBar, 1, 10000);
    }
    // The first factor is widened so that the whole product is formed in 8 bytes.
    const std::int64_t blocks = static_cast<std::int64_t>(P_.NCOL) * P_.NROW * P_.NLEV;
    step_ = blocks / 10000;
    if (sub && A_.XSUBSIZE > 0 && A_.YSUBSIZE > 0 && A_.ZSUBSIZE > 0) {
        // The count of sub-blocks the model holds, each product truncated.
        auto times = [](std::int64_t n, float ratio) {
            const double v = std::trunc(static_cast<double>(static_cast<float>(n) * ratio));
            // The cap keeps a huge ratio, from a tiny sub-block size, from overflowing the cast to
            // an integer.
            return v < 9.0e18 ? static_cast<std::int64_t>(v) : std::numeric_limits<std::int64_t>::max();
        };
        // With blocks of 10 by 10 by 10 and sub-blocks of 5 by 5 by 5 each ratio is 2, so 1000
        // blocks become 2000, 4000 and then 8000 sub-blocks, and the step is 80.
        std::int64_t n = blocks;
        n = times(n, P_.row_size / A_.YSUBSIZE);
        n = times(n, P_.col_size / A_.XSUBSIZE);
        n = times(n, P_.lev_size / A_.ZSUBSIZE);
        step_ = n / 100;
    }
    // A small model gives a step of 0, which progress() would use as a divisor.
    if (step_ < 2) step_ = 1;

    // Output k owns the cells from k * kRowWidth on. The stride is fixed, and only the first NCOL
    // cells of each row are read or written.
    GRIDOUT.assign(static_cast<std::size_t>(K) * store::kRowWidth, 0.0f);
    rowbytes_.assign(static_cast<std::size_t>(P_.NCOL) * 4, std::byte{0});
    VWORK.assign(static_cast<std::size_t>(NV), 0.0f);
    held_ = 0;
    VIN.fill(kUnset);
    if (sub) {
        platform::delete_file(kIndexFile);
        try {
            ch.open_text(index_channel_, kIndexFile, fortio::Status::Replace);
        } catch (const fortio::FileError& e) {
            index_failed("create", e);
        }
        // Direct input has no restart here. It relies on the start stage having left the file at
        // the first data line, either after column_names() or after the restart that ends
        // check_lines().
        restart_input();
    }

    for (;;) {
        const int status = read_line(line_);
        if (status == -1) break;
        if (status != 0) {
            // The rows of the lines before it go to the models, as at an abort.
            if (!sub) flush_rows();
            read_error(status, (A_.HEADERLINE == 1 ? 2 : 1) + lines_read_, false);
        }
        ++lines_read_;
        progress();
        // The order of these calls matters. extents() compares the density with its missing value
        // before statistics() replaces missing fields in VIN, and the stores below rely on that
        // replacement. orient() changes the indices locate() has set, so it must run once per line
        // and before the limit test. Lines outside the model still count in the statistics.
        locate();
        if (sub) extents();
        statistics();
        orient();
        // The stores use col_ - 1 as an array index and row_ and lev_ for a record number without
        // testing them again, so nothing may reach them except through this test.
        if (col_ < 1 || col_ > P_.NCOL || row_ < 1 || row_ > P_.NROW || lev_ < 1 || lev_ > P_.NLEV)
            outside();
        else if (sub)
            store_work();
        else
            store_direct();
    }
    // store_direct() writes a row only when another one is needed, so the last row is still in
    // memory when the input ends.
    if (!sub) flush_rows();
    if (sub) {
        try {
            // Buffered index lines may reach the disk only at the close, so a failure here is
            // reported as a failed write.
            ch.close(index_channel_);
        } catch (const fortio::FileError& e) {
            index_failed("write", e);
        }
    }
}

// Besides testing the lines, this prepares format_ and targets_, which read_line() uses for every
// fixed-format line. Fixed-format input therefore cannot be read in read() unless this ran first.
void Txlod::check_lines() {
    if (A_.DELIMITER != 3) return;
    try {
        format_ = fortio::Format(fortio::rtrim(A_.INPUTFORMAT));
    } catch (const fortio::FormatError&) {
        platform::stop_with_error("ERROR: The input format " + std::string(fortio::trim(A_.INPUTFORMAT)) +
                                  " is not valid");
    }
    targets_.clear();
    // For grid input the first three descriptors fill integers and the rest start at field 4. With
    // NCOLIN 5 the targets are the three ints_, VIN[4] and VIN[5]; for world input they are VIN[1]
    // to VIN[5]. The targets are addresses inside this object, so it must not be moved afterwards.
    const int first = A_.OTYPE == 1 ? 4 : 1;
    if (A_.OTYPE == 1)
        for (auto& v : ints_) targets_.emplace_back(&v);
    for (int f = first; f <= NCOLIN; ++f) targets_.emplace_back(&VIN[static_cast<std::size_t>(f)]);
    // The file is left after the header line by the column names.
    for (std::int64_t line = A_.HEADERLINE == 1 ? 2 : 1;; ++line) {
        // The values of this pass are discarded; only the status counts.
        const int status = read_line(line_);
        if (status == -1) break;
        if (status != 0) read_error(status, line, true);
    }
    restart_input();
}

void Txlod::restart_input() {
    fortio::TextFile& in = fortio::channels().text(kInputChannel);
    try {
        in.rewind();
        std::string header;
        if (A_.HEADERLINE == 1) in.read_line(header);
    } catch (const fortio::FileError&) {
        platform::stop_with_error("ERROR: Cannot read header line of input file " + input_path_);
    }
}

// The wording depends on the caller's state. In direct input the caller must flush the held row
// first, because the text says that the models hold the lines before the bad one. models_untouched
// is true only for the check made before the model files are opened.
void Txlod::read_error(int status, std::int64_t line, bool models_untouched) {
    out("");
    out(fortio::FreeLine().text(" FATAL ERROR: Fortran Read Error #").num(status).str());
    const std::string text = "ERROR: Line " + std::to_string(line) + " of the input file " + input_path_ +
                             " cannot be read; " +
                             (models_untouched      ? "no model file was changed"
                              : A_.SUBBLOCKED == 1 ? "no value was consolidated into the models"
                                                   : "the models hold the lines before it");
    out(" " + text);
    platform::ERRBOX(std::string(" Your Input file contains a line \r") + "that cannot be read with the input\r" +
                     " format specified:\r" + std::string(fortio::rtrim(line_)));
    frame::log_line(text);
    platform::stop_run("input line " + std::to_string(line) + " cannot be read");
}

// Returns 0 for a line taken into VIN, -1 at the end of the file, or one of the read status
// numbers. The status is not acted on here, because the callers differ in what they must save
// before the run ends.
int Txlod::read_line(std::string& line) {
    try {
        if (!fortio::channels().text(kInputChannel).read_line(line)) return -1;
    } catch (const fortio::FileError&) {
        // Keeps read_error() from showing the text of an earlier line as the bad one.
        line.clear();
        return kReadFailed;
    }
    if (A_.DELIMITER != 3) {
        // Clears what the line before left, so that a short line cannot inherit its values.
        std::fill(VIN.begin(), VIN.begin() + NCOLIN + 1, kUnset);
        // Field numbers start at 1, so the span begins at VIN[1] and leaves VIN[0] alone.
        textio::read_free_fields(line, std::span<double>(VIN.data() + 1, static_cast<std::size_t>(NCOLIN)));
        return 0;
    }
    try {
        format_.read(line, targets_);
    } catch (const fortio::ReadError&) {
        return kReadBadField;
    } catch (const fortio::FormatError&) {
        return kReadBadDescriptor;
    }
    VIN[0] = kUnset;
    // The integers are copied to fields 1 to 3 so that locate() finds them through the column
    // index, as with delimited input.
    if (A_.OTYPE == 1)
        for (std::size_t f = 0; f < 3; ++f) VIN[f + 1] = ints_[f];
    return 0;
}

// Runs after the line is counted but before it is stored. An abort in direct input therefore saves
// the rows of the earlier lines and drops the current one.
void Txlod::progress() {
    if (lines_read_ % step_ != 0) return;
    auto& k = platform::kit();
    if (run_.interactive)
        k.put_progress(platform::kStatusBar,
                       static_cast<int>(static_cast<float>(lines_read_) / static_cast<float>(step_)));
    // The abort question in an interactive run; a stop signal in any run.
    if (frame::user_aborted()) {
        if (A_.SUBBLOCKED == 0) flush_rows();
        platform::stop_run("aborted");
    }
    if (run_.interactive)
        k.put_string(platform::kStatusCounter, fortio::pad("Records Read:" + fmt_i(lines_read_, 12), 64));
}

// Sets col_, row_ and lev_ from the fields named by the entry codes. World coordinates get their
// offsets here, before the rotation. Grid indices are only truncated, and orient() adds their
// reversal and offsets.
void Txlod::locate() {
    const bool world = A_.OTYPE != 1;
    if (world) {
        X = Y = Z = 0;
        for (int i = 1; i <= entries(); ++i) {
            const double v = VIN[static_cast<std::size_t>(field_of(i))];
            switch (A_.LABEL[at(i)]) {
                case Column: X = v + A_.XOFFSET; break;
                case Row: Y = v + A_.YOFFSET; break;
                case Level: Z = v + A_.ZOFFSET; break;
                default: break;
            }
        }
        // The conversion works on copies, since outside() prints X, Y and Z as world coordinates.
        double x = X, y = Y, z = Z;
        geom::WLD2LOC(P_.origin_east, P_.origin_north, P_.origin_elev, P_.rotation, x, y, z);
        // A local x of 25 with blocks of 10 gives 3.5 and so column 3. A point on a border belongs
        // to the higher block: 20 gives 3.0, also column 3. A point at -5 gives 0.5, which
        // truncates to 0 and falls outside.
        col_ = checked_index(x / static_cast<double>(P_.col_size) + 1.0);
        row_ = checked_index(y / static_cast<double>(P_.row_size) + 1.0);
        lev_ = checked_index(z / static_cast<double>(P_.lev_size) + 1.0);
        // Counts points lying on a level boundary, for direct input only. With levels 10 high, z =
        // 20.004 is in level 3 and within 0.01 of its bottom at 20; z = 29.995 is near its top at
        // 30. Points outside the model are counted too.
        if (A_.SUBBLOCKED == 0) {
            const double bottom = static_cast<float>(lev_ - 1) * P_.lev_size;
            const double top = static_cast<float>(lev_) * P_.lev_size;
            if (std::abs(z - bottom) < static_cast<double>(kBenchTolerance)) ++bench_;
            if (std::abs(z - top) < static_cast<double>(kBenchTolerance)) ++bench_;
        }
        return;
    }
    col_ = row_ = lev_ = 0;
    for (int i = 1; i <= entries(); ++i) {
        // An unset field gives -999 here, and a fraction is dropped, so 3.7 becomes 3.
        const double v = VIN[static_cast<std::size_t>(field_of(i))];
        switch (A_.LABEL[at(i)]) {
            case Column: col_ = checked_index(v); break;
            case Row: row_ = checked_index(v); break;
            case Level: lev_ = checked_index(v); break;
            default: break;
        }
    }
}

void Txlod::extents() {
    dx_ = A_.XSUBSIZE, dy_ = A_.YSUBSIZE, dz_ = A_.ZSUBSIZE;
    // Without a usable density the weight stays missing, unless it is the volume alone.
    w_ = store::kMissing;
    for (int i = 1; i <= entries(); ++i) {
        const std::size_t e = at(i);
        const float u = static_cast<float>(VIN[static_cast<std::size_t>(field_of(i))]);
        switch (A_.LABEL[e]) {
            case XExtent: dx_ = u; break;
            case YExtent: dy_ = u; break;
            case ZExtent: dz_ = u; break;
            default: break;
        }
        // If several entries are marked as density, the last one in entry order decides.
        if (A_.ISDENSITY[e] == 1 && A_.WEIGHTING != 1) w_ = u == A_.VMISS[e] ? store::kMissing : u;
    }
    const float volume = (dx_ * dy_) * dz_;
    // A sub-block of 5 by 5 by 2 has volume 50. With a density entry of 2.5 the weight is 50 under
    // WEIGHTING 1, 20 under 2 and 125 under 3. The tests for w_ > 0 prevent a division by zero and
    // leave a missing weight as it is, since -999.99 is negative.
    if (A_.WEIGHTING == 1)
        w_ = volume;
    else if (A_.WEIGHTING == 2 && w_ > 0)
        w_ = volume / w_;
    else if (A_.WEIGHTING == 3 && w_ > 0)
        w_ = volume * w_;
    if (A_.VOLSTORE == 2 || A_.VOLSTORE == 3) v_ = volume;
}

// Counts each entry's value and normalizes missing ones in VIN itself, through the reference, so
// that the stores can copy fields without testing them. Entries with negative codes have no
// missing test and are always counted.
void Txlod::statistics() {
    for (int i = 1; i <= entries(); ++i) {
        const std::size_t e = at(i);
        double& field = VIN[static_cast<std::size_t>(field_of(i))];
        const double v = field;
        EntryStats& s = stats_[e];
        if (A_.LABEL[e] >= 0) {
            // Compared in 4 bytes because -999.99 read in 8 bytes is not equal to the 4-byte
            // constant until it is narrowed.
            const float v4 = static_cast<float>(v);
            if (v4 == A_.VMISS[e] || v4 == store::kMissing) {
                // A missing grade becomes -999.99 and a missing rock code 9999, whichever marker
                // the input used.
                field = A_.LABEL[e] >= 1 ? kUnset : static_cast<double>(kRockMissing);
                ++s.missing;
                continue;
            }
        }
        s.min = std::min(s.min, v);
        s.max = std::max(s.max, v);
        ++s.count;
        s.sum += v;
    }
    VIN[0] = kUnset;  // the field no line gives stays unset
}

void Txlod::orient() {
    // Reversal counts from the input's own number of levels and comes before the offset, so the
    // offset shifts in model order. With NLEVIN 20 and an offset of 5, level 3 becomes 18 and then
    // 23.
    if (A_.REVLEV == 1) lev_ = A_.NLEVIN - lev_ + 1;
    if (A_.REVROW == 1) row_ = A_.NROWIN - row_ + 1;
    if (A_.OTYPE == 1) {
        lev_ += nearest(A_.ZOFFSET);
        row_ += nearest(A_.YOFFSET);
        col_ += nearest(A_.XOFFSET);
    }
}

void Txlod::outside() {
    // Takes the count before this line. Counts 0 to 100 print a message, 101 prints the
    // suppression note, and later lines are only counted. The indices printed are those after
    // orient(), not those in the input.
    const std::int64_t c = input_errors_++;
    const bool grid = A_.OTYPE == 1, sub = A_.SUBBLOCKED == 1;
    if (c <= 100) {
        const char* text = grid ? " ERROR: Illegal Row-Column-Level value (outside model limits) "
                                : " ERROR: Illegal X-Y-Z value (outside model limits) ";
        if (sub && grid)
            out(text + fmt_i(row_, 5) + fmt_i(col_, 5) + fmt_i(lev_, 5));
        else if (sub)
            out(text + fortio::fmt_f(X, 10, 1) + fortio::fmt_f(Y, 10, 1) + fortio::fmt_f(Z, 10, 1));
        else if (grid)
            out(fortio::FreeLine().text(text).num(row_).num(col_).num(lev_).str());
        else
            out(fortio::FreeLine().text(text).real8(X).real8(Y).real8(Z).str());
    } else if (c == 101) {
        out(fortio::FreeLine()
                .text(grid ? " (Remaining Row-Column-Level Errors suppressed)" : " (Remaining X-Y-Z Errors suppressed)")
                .str());
    }
}

// Loads the record for every output entry, so that blocks no line mentions keep their values when
// the row is written back. The record must exist already, which model_files() ensures by filling
// new files completely.
void Txlod::read_rows(std::int64_t rec) {
    std::vector<std::byte>& bytes = rowbytes_;
    for (std::size_t k = 0; k < outputs_.size(); ++k) {
        const std::size_t e = at(outputs_[k]);
        if (!fortio::channels().direct(ICOUT[e]).read(rec, bytes))
            platform::stop_with_error("ERROR: Cannot read record " + std::to_string(rec) + " of model file " +
                 std::string(fortio::rtrim(FILEOUT[e])));
        float* row = GRIDOUT.data() + k * store::kRowWidth;
        for (int c = 0; c < P_.NCOL; ++c) row[c] = fortio::get_f32(bytes, static_cast<std::size_t>(c) * 4);
    }
    // Set only after every output has been read, so a partly loaded row never counts as held.
    held_ = rec;
}

void Txlod::flush_rows() {
    // Makes a second call harmless and lets the first line of a run call this with no row loaded.
    if (held_ == 0) return;
    const std::int64_t rec = held_;
    held_ = 0;  // a failure below does not write it twice
    for (std::size_t k = 0; k < outputs_.size(); ++k) {
        const std::size_t e = at(outputs_[k]);
        const float* row = GRIDOUT.data() + k * store::kRowWidth;
        for (int c = 0; c < P_.NCOL; ++c) fortio::put_f32(rowbytes_, static_cast<std::size_t>(c) * 4, row[c]);
        try {
            fortio::channels().direct(ICOUT[e]).write(rec, rowbytes_);
        } catch (const fortio::FileError& err) {
            platform::stop_with_error("ERROR: Cannot write record " + std::to_string(rec) + " of model file " +
                 std::string(fortio::rtrim(FILEOUT[e])) + " (" + err.reason() + ")");
        }
    }
}

// Lines of one row change only memory; a change of row costs a write and a read for every output.
// Input ordered by row is therefore much faster, while any order gives the same result for
// distinct blocks. If a block occurs twice, the last line wins.
void Txlod::store_direct() {
    const std::int64_t rec = store::model_record(lev_, row_, P_.NROW);
    if (held_ != rec) {
        flush_rows();
        read_rows(rec);
    }
    for (std::size_t k = 0; k < outputs_.size(); ++k)
        GRIDOUT[k * store::kRowWidth + static_cast<std::size_t>(col_ - 1)] =
            static_cast<float>(VIN[static_cast<std::size_t>(field_of(outputs_[k]))]);
}

// Appends one work record and one index line that ties it to its block. Nothing is combined here,
// so several lines for one block give several records.
void Txlod::store_work() {
    const std::size_t K = outputs_.size();
    for (std::size_t k = 0; k < K; ++k)
        VWORK[k] = static_cast<float>(VIN[static_cast<std::size_t>(field_of(outputs_[k]))]);
    VWORK[K] = w_;
    if (static_cast<std::size_t>(NV) == K + 2) VWORK[K + 1] = v_;
    // Raised before the write, so records start at 1 and the index line below carries the same
    // number.
    ++work_records_;
    // Large enough because check_answers() limits the entries to kMaxEntries; the two extra places
    // are the weight and the volume.
    std::byte bytes[4 * (kMaxEntries + 2)];
    for (std::size_t k = 0; k < VWORK.size(); ++k) fortio::put_f32(fortio::Bytes(bytes, sizeof bytes), 4 * k, VWORK[k]);
    auto& ch = fortio::channels();
    try {
        ch.direct(work_channel_).write(work_records_, fortio::CBytes(bytes, VWORK.size() * 4));
    } catch (const fortio::FileError&) {
        platform::stop_with_error("ERROR: Write to IWORK failed!");
    }
    // The index line is written after its record, so it never points to a record that failed to be
    // written. It gives column, row and level in four places each and the record number in twelve.
    index_line_.clear();
    fortio::append_i(index_line_, col_, 4);
    fortio::append_i(index_line_, row_, 4);
    fortio::append_i(index_line_, lev_, 4);
    fortio::append_i(index_line_, work_records_, 12);
    try {
        ch.text(index_channel_).write_line(index_line_);
    } catch (const fortio::FileError& e) {
        index_failed("write", e);
    }
}

}  // namespace txlod
