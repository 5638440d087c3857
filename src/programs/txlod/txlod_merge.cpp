// The end of a TXLOD run: the sort of the block index and the passes that
// combine the sub-blocks of every block into one value per output entry
// (sub-blocked input), then the closing report of every run.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/text.hpp"
#include "frame/sortrun.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/mapped_file.hpp"
#include "platform/stop.hpp"
#include "programs/txlod/txlod_state.hpp"

namespace txlod {

namespace {

using fortio::fmt_f;
using fortio::fmt_i;
using fortio::pad;

constexpr int kCountEvery = 10000;
// Values are 4-byte floats, so a value this close to the missing mark counts as missing instead of
// being tested for equality.
constexpr float kPresentTolerance = 0.00001f;

// One integer field of a line read in the form Iw: blanks are ignored, an
// all-blank field (or one beyond the end of the line) is 0. False when the
// field holds anything else than a sign and digits.
bool int_field(std::string_view line, std::size_t from, std::size_t width, std::int64_t& v) {
    v = 0;
    bool neg = false, sign = false, digits = false;
    for (std::size_t p = from; p < from + width && p < line.size(); ++p) {
        const char c = line[p];
        // Blanks are skipped between digits too, so "1 2" reads as 12.
        if (c == ' ') continue;
        if ((c == '-' || c == '+') && !sign && !digits) {
            sign = true;
            neg = c == '-';
        } else if (c >= '0' && c <= '9') {
            digits = true;
            v = v * 10 + (c - '0');
            // Stops the growth of v long before 64 bits overflow; a number above eleven nines is
            // refused even though the record field is 12 wide.
            if (v > 99999999999LL) return false;
        } else {
            return false;
        }
    }
    if (sign && !digits) return false;
    if (neg) v = -v;
    return true;
}

// A line of the block index, "(3I4,I12)".
struct IndexLine {
    // For example "  12   3   1           7" gives column 12, row 3, level 1 and work record 7. A
    // blank line reads as four zeros and succeeds; pass then stops on record 0.
    std::int64_t col = 0, row = 0, lev = 0, rec = 0;
    bool read(std::string_view line) {
        return int_field(line, 0, 4, col) && int_field(line, 4, 4, row) && int_field(line, 8, 4, lev) &&
               int_field(line, 12, 12, rec);
    }
};

// The majority code of a block: the code with the largest gathered volume,
// ties to the smaller code, -1 without any code.
std::int32_t majority(const std::vector<std::pair<std::int32_t, float>>& codes) {
    // Traced for (7, 2.0), (3, 2.0), (5, 1.5): 7 is taken with best 2.0, the tie lowers the code
    // to 3, and 5 is skipped, so the result is 3.
    float best = 0;
    std::int32_t code = -1;
    for (const auto& [c, size] : codes) {
        // Written as a negation so that a NaN size is skipped as well.
        if (!(size >= best)) continue;
        if (size > best)
            code = c;
        else
            code = code == -1 ? c : std::min(code, c);
        best = size;
    }
    return code;
}

// NINT of a 4-byte value: halves away from zero.
std::int32_t nint(float x) { return static_cast<std::int32_t>(std::lround(x)); }

// The row buffer of one model file during a pass: the record it holds, read
// when a block of another record is set, written back when left.
class RowBuffer {
public:
    // There is no destructor that saves the row: the owner must call write_back after the last
    // put, or the changes to the last record are lost.
    RowBuffer(int channel, int ncol, std::string name)
        : channel_(channel), name_(std::move(name)), row_(static_cast<std::size_t>(ncol)),
          bytes_(static_cast<std::size_t>(ncol) * 4) {}

    // Sets column `col` of record `rec` to `value`; then makes `next` the
    // record held (the record of the line that closed the block).
    void put(std::int64_t rec, std::int64_t col, float value, std::int64_t next) {
        // Within a pass this loads for the first block only, because each put already leaves the
        // record of the following block in the buffer.
        if (held_ != rec) {
            write_back();
            load(rec);
        }
        // Columns count from 1, and the caller must keep col within 1 to ncol.
        row_[static_cast<std::size_t>(col - 1)] = value;
        // The old row has to be written before load overwrites the shared buffers. Blocks in the
        // same row skip both steps, so a row costs one read and one write however many of its
        // blocks change.
        if (next != rec) {
            write_back();
            load(next);
        }
    }
    void write_back() {
        if (held_ == 0) return;
        for (std::size_t c = 0; c < row_.size(); ++c) fortio::put_f32(bytes_, 4 * c, row_[c]);
        const std::int64_t rec = held_;
        // Cleared once the row is encoded, so a second write_back does nothing and the next put
        // loads afresh.
        held_ = 0;
        try {
            fortio::channels().direct(channel_).write(rec, bytes_);
        } catch (const fortio::FileError& e) {
            platform::stop_with_error("ERROR: Cannot write record " + std::to_string(rec) + " of model file " + name_ +
                                      " (" + e.reason() + ")");
        }
    }

private:
    // Reads the existing record first, so columns that receive no sub-blocks keep the values they
    // have in the file.
    void load(std::int64_t rec) {
        if (!fortio::channels().direct(channel_).read(rec, bytes_))
            platform::stop_with_error("ERROR: Cannot read record " + std::to_string(rec) + " of model file " + name_);
        for (std::size_t c = 0; c < row_.size(); ++c) row_[c] = fortio::get_f32(bytes_, 4 * c);
        held_ = rec;
    }

    int channel_;
    std::string name_;
    std::vector<float> row_;
    std::vector<std::byte> bytes_;
    // 0 means that no record is held.
    std::int64_t held_ = 0;
};

}  // namespace

// The sort must come first: consolidate closes a block whenever the indices change, so all lines
// of a block have to be adjacent.
void Txlod::finish() {
    if (A_.SUBBLOCKED == 1) {
        sort_index();
        consolidate();
    }
    report();
}

void Txlod::sort_index() {
    auto& k = platform::kit();
    frame::WAITCLOSE(kIndexFile);
    if (run_.interactive) k.put_string(platform::kStatusCounter, "SORTING TEMP FILE...");
    // The keys are the character positions of the index line: level at 9, row at 5, column at 1,
    // each 4 wide. Level varies slowest, which keeps the blocks of one model row together for
    // RowBuffer.
    const std::string command =
        pad(std::string("cmsort /N=9,4 /N=5,4 /N=1,4 ") + kIndexFile + " " + kSortedFile, 128);
    int err = 0;
    frame::RUNSORT(command, 0, err);
    if (err != 0) platform::stop_run("the sort failed");
    frame::WAITOPEN(index_channel_, kSortedFile, err);
    if (err != 0) platform::stop_run("the sorted file cannot be opened");
    // A sorted file that does not hold every index line once is not used.
    fortio::TextFile& sorted = fortio::channels().text(index_channel_);
    std::int64_t lines = 0;
    std::string line;
    try {
        while (sorted.read_line(line)) ++lines;
    } catch (const fortio::FileError&) {
        // No count of records equals -1, so a failed read ends in the same stop as a wrong number
        // of lines.
        lines = -1;
    }
    if (lines != work_records_) platform::stop_with_error("ERROR: Could Not run CMSort on Output");
}

void Txlod::consolidate() {
    // Pending writes must reach the file before it is mapped, or the passes could miss the last
    // work records.
    fortio::channels().direct(work_channel_).flush();
    platform::MappedFile work;
    if (!work.open(kWorkFile)) platform::stop_with_error("ERROR: Cannot read record from IWORK");
    work_ = work.bytes();
    codes_.reserve(kMaxEntries);
    // k counts the entries that have an output, and is the position of their value in a work
    // record. Labels 5, -1, 8 give pass(1, 0) and pass(3, 1).
    int k = 0;
    for (int i = 1; i <= entries(); ++i) {
        if (A_.LABEL[at(i)] < 0) continue;
        pass(i, k++);
    }
    // The mapping belongs to the local object and ends with this method, so work_ must not outlive
    // it.
    work_ = {};
}

// Reads the whole sorted index once for one entry, adds up the sub-blocks of the current block,
// and writes the block when its indices change. Every entry needs its own pass because the sums
// and the row buffer serve one output at a time.
void Txlod::pass(int entry, int k) {
    const std::size_t e = at(entry);
    auto& kit = platform::kit();
    fortio::TextFile& sorted = fortio::channels().text(index_channel_);
    // The line count in sort_index and each earlier pass leave the file at its end.
    sorted.rewind();
    const std::size_t K = outputs_.size(), recl = static_cast<std::size_t>(NV) * 4;
    const std::int64_t records = static_cast<std::int64_t>(work_.size() / recl);
    const bool majority_coded = A_.MAJORITYCODE[e] == 1;
    const bool by_volume = A_.ISDENSITY[e] == 1 && A_.WEIGHTING != 1;
    // The volume model is written in the first pass only, so its volumes cover the sub-blocks
    // where the first output has a value.
    const bool volume_model = k == 0 && (A_.VOLSTORE == 2 || A_.VOLSTORE == 3);
    const float block_volume = P_.col_size * P_.row_size * P_.lev_size;

    RowBuffer rows(ICOUT[e], P_.NCOL, std::string(fortio::rtrim(FILEOUT[e])));
    // Channel 0 is a placeholder: without a volume model nothing is ever loaded or written through
    // this buffer.
    RowBuffer volumes(volume_model ? volume_channel_ : 0, P_.NCOL, "of the volume model");
    std::int64_t pcol = -1, prow = -1, plev = -1;
    bool started = false;
    double Svw = 0, Sw = 0, Sv = 0;
    codes_.clear();

    // Closes the block (pcol, prow, plev); `next` is the record of the line
    // that follows it (its own record at the end of the pass).
    auto close_block = [&](std::int64_t next) {
        float value;
        // Values 2 and 4 with weights 1 and 3 give Svw 14 and Sw 4, so 3.5 is stored. A block
        // whose values are all missing has Sw 0 and gets the missing mark, or -1 when majority
        // coded.
        if (majority_coded)
            value = static_cast<float>(majority(codes_));
        else
            value = Sw > 0 ? static_cast<float>(Svw / Sw) : store::kMissing;
        const std::int64_t rec = store::model_record(plev, prow, P_.NROW);
        rows.put(rec, pcol, value, next);
        if (volume_model) {
            // VOLSTORE 3 stores a fraction of the full block and 2 the volume itself: 125 gathered
            // in a block of 10 by 10 by 5 gives 0.25 or 125.
            const double v = A_.VOLSTORE == 3 ? Sv / static_cast<double>(block_volume) : Sv;
            volumes.put(rec, pcol, static_cast<float>(v), next);
        }
    };

    std::int64_t count = 0;
    std::string line;
    IndexLine at_line;
    for (;;) {
        ++count;
        if (run_.interactive && count % kCountEvery == 0)
            kit.put_string(platform::kStatusCounter, "Consolidating values " + std::to_string(count));
        bool got = false;
        try {
            got = sorted.read_line(line) && at_line.read(line);
        } catch (const fortio::FileError&) {
            got = false;
        }
        if (!got) break;
        // Record numbers count from 1 and must lie inside the mapped file before a pointer is
        // formed. With NV 4 a record is 16 bytes, so record 3 starts at byte 32.
        if (at_line.rec < 1 || at_line.rec > records) platform::stop_with_error("ERROR: Cannot read record from IWORK");
        const auto* rec = work_.data() + static_cast<std::size_t>(at_line.rec - 1) * recl;
        auto word = [&](std::size_t n) { return fortio::get_f32(fortio::CBytes(rec, recl), 4 * n); };

        // The finished block is written under the old indices before the sums are cleared and the
        // new indices taken over. The line in hand is then added to the new block below.
        if (started && (at_line.col != pcol || at_line.row != prow || at_line.lev != plev)) {
            close_block(store::model_record(at_line.lev, at_line.row, P_.NROW));
            Svw = Sw = Sv = 0;
            codes_.clear();
            pcol = at_line.col, prow = at_line.row, plev = at_line.lev;
        }
        float w, v;
        // A work record holds K output values, then either a weight and a volume or one word that
        // serves as both. With K 3 and NV 5 the weight is word 3 and the volume word 4.
        if (static_cast<std::size_t>(NV) == K + 2)
            w = word(K), v = word(K + 1);
        else
            w = v = word(K);
        const float x = word(static_cast<std::size_t>(k));
        // A missing value adds neither weight nor volume, so it does not dilute the average.
        if (std::abs(x - store::kMissing) > kPresentTolerance) {
            if (w <= 0) {
                const fortio::Format form("(A,3I5)");
                platform::stop_with_error(pad(
                    form.line({"ERROR: Density value negative/missing r/c/l ", at_line.row, at_line.col, at_line.lev}),
                    64));
            }
            // The products are formed from 4-byte values and widened before they are summed;
            // widening the factors first would change the last digits of results.
            if (by_volume) {
                Svw += static_cast<double>(x * v);
                Sw += static_cast<double>(v);
            } else {
                Svw += static_cast<double>(x * w);
                Sw += static_cast<double>(w);
            }
            if (majority_coded) {
                // Codes are compared after rounding, so 2.9999 and 3 gather under code 3. They
                // compete by volume, whatever weight the average uses.
                const std::int32_t c = nint(x);
                auto it = std::find_if(codes_.begin(), codes_.end(), [c](const auto& p) { return p.first == c; });
                if (it != codes_.end())
                    it->second += v;
                else
                    codes_.emplace_back(c, v);
            }
            Sv += static_cast<double>(v);
        }
        if (!started) {
            started = true;
            pcol = at_line.col, prow = at_line.row, plev = at_line.lev;
        }
    }
    // No later line closes the last block, so it is closed here with its own record as next, which
    // avoids loading another row. An empty index leaves started false and writes nothing.
    if (started) close_block(store::model_record(plev, prow, P_.NROW));
    rows.write_back();
    if (volume_model) volumes.write_back();
}

void Txlod::report() {
    if (input_errors_ > 0) {
        out(fortio::FreeLine().text(" There were ").num(input_errors_).text(" Input Errors").str());
    } else {
        out("");
        out(fortio::FreeLine().text(" *** NO INPUT ERRORS ***").str());
    }
    out("");
    out("");
    out("Results of Model Input are as follows: ");
    out("");
    out("  Number of Blocks Read: " + fmt_i(lines_read_, 12));
    out("");
    out("Column   Column_Name      File      Model_Name" + std::string(21, ' ') +
        "#Missing     #Valid       Average        Minimum" + "        Maximum");
    for (int i = 1; i <= entries(); ++i) {
        const std::size_t e = at(i);
        const EntryStats& s = stats_[e];
        // An entry without valid values shows an average of 0 instead of dividing by zero. The
        // merge does not touch stats_, so these figures describe the values gathered before it,
        // not the combined blocks.
        const double average = s.count >= 1 ? s.sum / static_cast<double>(s.count) : 0.0;
        const std::int32_t f = A_.COLINDEX[e];
        // COLINDEX counts from 1; a number outside the known names leaves the name blank.
        const std::string name = f >= 1 && f <= kMaxNames ? COLUMNINNAME[static_cast<std::size_t>(f - 1)] : "";
        out(fmt_i(f, 3) + " " + pad(name, 20) + " " + pad(FILEOUT[e], 8) + " " + pad(LABOUT[e], 30) +
            fmt_i(s.missing, 11) + fmt_i(s.count, 11) + fmt_f(average, 15, 3) + fmt_f(s.min, 15, 3) +
            fmt_f(s.max, 15, 3));
    }
    if (bench_ >= 1)
        platform::ERRBOX(std::string("WARNING: One or more Z Centroids in the input fall on a bench boundary.  This "
                                     "could indicate") +
                         " a mismatch in bench elevations between modeling systems.");
}

}  // namespace txlod
