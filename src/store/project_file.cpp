// PROJINFO.DAT (fixed-column text), the old binary PROJINFO and the
// PROJINFO.V40 copy.
#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <system_error>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/stop.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace store {

namespace {

// Box text for a failed read of PROJINFO.DAT in PROJLOAD; the precise reason goes to stop_run
// instead.
constexpr const char* kReadErrorText = "Unexpected error reading project information file";

// ---------------------------------------------------------------------------
// Fixed columns. Every line starts with one blank column; reals take 15
// columns with 4 decimals, integers 8 columns (5 for INTYPE), texts their
// full width.

std::string put_real(double v) { return fortio::fmt_f(v, 15, 4); }
// A value that does not fit in w columns comes back as asterisks, which LineWriter::number looks
// for.
std::string put_int(std::int32_t v, int w) { return fortio::fmt_i(v, w); }

// Field text of columns [pos, pos+w) with blanks where the line is short.
std::string field(std::string_view line, std::size_t pos, std::size_t w) {
    // Starting from blanks lets a line that lost its trailing blanks read the same as a full one:
    // 11 characters read at pos 1 with w 64 give 10 characters and 54 blanks.
    std::string f(w, ' ');
    for (std::size_t i = 0; i < w && pos + i < line.size(); ++i) f[i] = line[pos + i];
    return f;
}

// Blanks inside a numeric field are ignored; an all-blank field is 0.
std::string squeeze(std::string_view f) {
    std::string s;
    for (char c : f)
        if (c != ' ') s += c;
    return s;
}

// Accepts an optional sign and digits only: " + 12" gives 12, while "12.0" and "1E3" are refused.
// On false v keeps its old value.
bool get_int(std::string_view f, std::int32_t& v) {
    std::string s = squeeze(f);
    if (s.empty()) {
        v = 0;
        return true;
    }
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    // A sign with no digits after it is not a number.
    if (i == s.size()) return false;
    for (std::size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    // strtoll reports overflow through errno and does not reset it on success, so an old error
    // would otherwise be taken for one of this call. The fields read here are at most 8 columns
    // wide, so the range test matters only for longer text.
    errno = 0;
    long long x = std::strtoll(s.c_str(), nullptr, 10);
    if (errno != 0 || x < INT32_MIN || x > INT32_MAX) return false;
    v = static_cast<std::int32_t>(x);
    return true;
}

// A real field of 4 decimals: a field without a decimal point has the last
// four digits as its fraction.
bool get_real(std::string_view f, double& v) {
    // Squeezed first, so blanks between digits do not end the number. "200000" then reads as 20,
    // its last four digits being the fraction, and "20.0" also reads as 20.
    std::string s = squeeze(f);
    if (s.empty()) {
        v = 0;
        return true;
    }
    return fortio::decode_real(s, 4, &v, nullptr);
}
// The 4-byte fields, rotation and the three block sizes, come through this overload, which gives
// the decoder the float target in place of the double.
bool get_real(std::string_view f, float& v) {
    std::string s = squeeze(f);
    if (s.empty()) {
        v = 0;
        return true;
    }
    return fortio::decode_real(s, 4, nullptr, &v);
}

// ---------------------------------------------------------------------------
// The layout of PROJINFO.DAT, written once: the writer and the reader run
// the same visit.

class LineWriter {
public:
    // Opens a line with the blank first column that LineReader skips by starting at position 1.
    LineWriter& line() {
        lines.emplace_back(" ");
        return *this;
    }
    // Floats are widened to double on the way in, so both precisions share the 15-column form.
    // Only four decimals survive a save: 12.34567 is written as 12.3457.
    LineWriter& real(double v) {
        too_wide = too_wide || !std::isfinite(v);  // "NaN" and "Infinity" read back as nothing
        return number(put_real(v));
    }
    LineWriter& i8(std::int32_t v) { return number(put_int(v, 8)); }
    LineWriter& i5(std::int32_t v) { return number(put_int(v, 5)); }
    // A line end inside a text (an old binary file may hold any bytes)
    // would split its line and shift every later field: written as a blank.
    LineWriter& text(const std::string& s, std::size_t w) {
        std::string t = fortio::pad(s, w);
        for (char& c : t)
            if (c == '\r' || c == '\n') c = ' ';
        return add(t);
    }
    std::vector<std::string> lines;
    // Once set it stays set, so a single test after the whole visit covers every number.
    bool too_wide = false;  // a number came out as asterisks or no number: the file would not read back

private:
    // Only numbers are searched for asterisks; text() goes straight to add, so a title may contain
    // one.
    LineWriter& number(const std::string& s) {
        too_wide = too_wide || s.find('*') != std::string::npos;
        return add(s);
    }
    // Needs an earlier line(), because back() of an empty vector is undefined.
    LineWriter& add(const std::string& s) {
        lines.back() += s;
        return *this;
    }
};

// The reading counterpart of LineWriter. Its methods have the same names and widths so that
// visit_lines can drive either one. Lines come from a callback, and a missing line or a bad number
// leaves by ProjectReadError, with the fields before it already stored.
class LineReader {
public:
    explicit LineReader(std::function<bool(std::string&)> next) : next_(std::move(next)) {}
    LineReader& line() {
        if (!next_(cur_)) throw ProjectReadError{"missing line " + std::to_string(lineno_ + 1)};
        ++lineno_;
        pos_ = 1;
        return *this;
    }
    LineReader& real(double& v) { return num(get_real(take(15), v)); }
    LineReader& real(float& v) { return num(get_real(take(15), v)); }
    LineReader& i8(std::int32_t& v) { return num(get_int(take(8), v)); }
    LineReader& i5(std::int32_t& v) { return num(get_int(take(5), v)); }
    LineReader& text(std::string& s, std::size_t w) {
        // A text cannot fail: columns the line does not have come back as blanks.
        s = take(w);
        return *this;
    }

private:
    std::string take(std::size_t w) {
        std::string f = field(cur_, pos_, w);
        // Moves on by the full width even when the line was shorter, so later fields keep their
        // columns.
        pos_ += w;
        return f;
    }
    LineReader& num(bool ok) {
        if (!ok) throw ProjectReadError{"bad field on line " + std::to_string(lineno_)};
        return *this;
    }
    std::function<bool(std::string&)> next_;
    std::string cur_;
    std::size_t pos_ = 1;
    int lineno_ = 0;
};

// The order and widths here are the file format itself, so a change alters reading and writing
// together and shifts the fields of existing files. P is const Project for the writer and Project
// for the reader. The visit makes 711 lines: 11 single ones, 300 names, 100 rows of INTYPE and 300
// texts.
template <class IO, class P>
void visit_lines(IO& io, P& p) {
    io.line().text(p.title, 64);
    io.line().real(p.origin_east).real(p.origin_north).real(p.origin_elev).real(p.rotation);
    // One blank column and five fields of 8 make 41 characters.
    io.line().i8(p.NCOL).i8(p.NROW).i8(p.NLEV).i8(p.seam_mode).i8(p.reserved);
    io.line().real(p.col_size).real(p.row_size).real(p.lev_size);
    io.line().text(p.unit, 6);
    io.line().i8(p.n_sample_labels);
    // All 100 names are visited whatever the count says, which keeps every later line at a fixed
    // number.
    for (auto& s : p.LABSNAM) io.line().text(s, 6);
    io.line().i8(p.sample_holes).i8(p.sample_assays).i8(p.composite_assays);
    io.line().i8(p.ITYPE);
    io.line().i8(p.cur_sample_label).i8(p.cur_composite_label).i8(p.cur_grade_label);
    io.line().i8(p.n_composite_labels);
    for (auto& s : p.LABCNAM) io.line().text(s, 6);
    io.line().i8(p.composite_holes).i8(p.n_grade_labels);
    for (auto& s : p.LABGNAM) io.line().text(s, 6);
    for (auto& g : p.INTYPE) {
        // line() returns the object itself, so the six values of one label go on a single line of
        // 31 characters.
        auto& l = io.line();
        for (auto& v : g) l.i5(v);
    }
    for (auto& s : p.sample_texts) io.line().text(s, 64);
    for (auto& s : p.composite_texts) io.line().text(s, 64);
    for (auto& s : p.grade_texts) io.line().text(s, 64);
}

// Counts that later code uses as table bounds.
void check_bounds(const Project& p) {
    // Zero labels is an accepted count; PROJLOAD then sets the current label to 1.
    auto label_count = [](std::int32_t n) { return n >= 0 && n <= kMaxLabels; };
    if (p.NCOL < 1 || p.NCOL > kMaxCols || p.NROW < 1 || p.NLEV < 1 || !label_count(p.n_sample_labels) ||
        !label_count(p.n_composite_labels) || !label_count(p.n_grade_labels))
        throw ProjectReadError{"count out of range"};
    // Every model size (NCOL x NROW x NLEV x 4 bytes) must be a number.
    const std::int64_t per_row = model_bytes(p.NCOL, 1, p.NLEV);
    // Dividing the limit avoids the overflow that multiplying by NROW could cause. per_row is
    // above zero because NCOL and NLEV were tested first. With NCOL 2048 and NLEV 2147483647 a row
    // takes about 1.76e13 bytes, which allows NROW up to 524288.
    if (p.NROW > std::numeric_limits<std::int64_t>::max() / per_row) throw ProjectReadError{"model size too large"};
}

// ---------------------------------------------------------------------------
// The binary layouts: the old PROJINFO (4-byte origin) and PROJINFO.V40
// (8-byte origin, every later field 12 bytes on). One visit names the
// offsets of the old file; `wide` moves them for the V40 copy.

struct BinaryLayout {
    bool wide;
    // The last field, INTYPE, starts at 1954 and holds 600 integers of 4 bytes, which ends at
    // 4354; the wide form adds 12.
    std::size_t size() const { return wide ? 4366 : 4354; }
    // The title and three 4-byte origins fill the first 76 bytes. With 8-byte origins they take
    // 88, so what follows moves by 12: rotation goes from 76 to 88.
    std::size_t at(std::size_t old_offset) const { return old_offset < 76 || !wide ? old_offset : old_offset + 12; }
};
constexpr BinaryLayout kOldLayout{false};
constexpr BinaryLayout kV40Layout{true};

// Serves reading and writing alike, with f either a BinReader or a BinWriter. Fields follow one
// another without alignment: the unit takes 6 bytes at 104 and the next integer sits at 110. Seam
// mode, the reserved integer and the label texts have no place in this record.
template <class F, class P>
void visit_binary(const BinaryLayout& L, P& p, F&& f) {
    f.text(0, p.title, 64);
    if (L.wide) {
        // The wide origins use their own offsets, not L.at(), which would move 80 to 92, the place
        // of NCOL.
        f.f64(64, p.origin_east);
        f.f64(72, p.origin_north);
        f.f64(80, p.origin_elev);
    } else {
        f.f32w(64, p.origin_east);
        f.f32w(68, p.origin_north);
        f.f32w(72, p.origin_elev);
    }
    f.f32(L.at(76), p.rotation);
    f.i32(L.at(80), p.NCOL);
    f.i32(L.at(84), p.NROW);
    f.i32(L.at(88), p.NLEV);
    f.f32(L.at(92), p.col_size);
    f.f32(L.at(96), p.row_size);
    f.f32(L.at(100), p.lev_size);
    f.text(L.at(104), p.unit, 6);
    f.i32(L.at(110), p.n_sample_labels);
    // Name 100 starts at 114 + 594 = 708 and ends at 714, where sample_holes begins. The two other
    // name tables likewise run 600 bytes up to the next field.
    for (std::size_t i = 0; i < kMaxLabels; ++i) f.text(L.at(114) + 6 * i, p.LABSNAM[i], 6);
    f.i32(L.at(714), p.sample_holes);
    f.i32(L.at(718), p.sample_assays);
    f.i32(L.at(722), p.composite_assays);
    f.i32(L.at(726), p.ITYPE);
    f.i32(L.at(730), p.cur_sample_label);
    f.i32(L.at(734), p.cur_composite_label);
    f.i32(L.at(738), p.cur_grade_label);
    f.i32(L.at(742), p.n_composite_labels);
    for (std::size_t i = 0; i < kMaxLabels; ++i) f.text(L.at(746) + 6 * i, p.LABCNAM[i], 6);
    f.i32(L.at(1346), p.composite_holes);
    f.i32(L.at(1350), p.n_grade_labels);
    for (std::size_t i = 0; i < kMaxLabels; ++i) f.text(L.at(1354) + 6 * i, p.LABGNAM[i], 6);
    // Stored label by label, six entries each: label 2, entry 6 (l = 1, k = 5) lies at 1954 + 4 *
    // 11 = 1998 in the old layout.
    for (std::size_t l = 0; l < kMaxLabels; ++l)
        for (std::size_t k = 0; k < 6; ++k) f.i32(L.at(1954) + 4 * (6 * l + k), p.INTYPE[l][k]);
}

// Copies fields out of a record that must already have the full size of its layout;
// convert_old_project tests that before the visit.
struct BinReader {
    fortio::CBytes r;
    void text(std::size_t o, std::string& s, std::size_t n) { s = fortio::get_text(r, o, n); }
    void f64(std::size_t o, double& v) { v = fortio::get_f64(r, o); }
    // Widening brings back no lost digits: an origin of 1234567.89 kept in 4 bytes reads as
    // 1234567.875.
    void f32w(std::size_t o, double& v) { v = static_cast<double>(fortio::get_f32(r, o)); }
    void f32(std::size_t o, float& v) { v = fortio::get_f32(r, o); }
    void i32(std::size_t o, std::int32_t& v) { v = fortio::get_i32(r, o); }
};

// Mirrors BinReader but takes the values by const reference, and fills a buffer that the caller
// owns and has sized to the layout.
struct BinWriter {
    fortio::Bytes r;
    void text(std::size_t o, const std::string& s, std::size_t n) { fortio::put_text(r, o, n, s); }
    void f64(std::size_t o, const double& v) { fortio::put_f64(r, o, v); }
    void f32w(std::size_t o, const double& v) { fortio::put_f32(r, o, static_cast<float>(v)); }
    void f32(std::size_t o, const float& v) { fortio::put_f32(r, o, v); }
    void i32(std::size_t o, const std::int32_t& v) { fortio::put_i32(r, o, v); }
};

// ---------------------------------------------------------------------------

// The lines of the file, the empty last line included.
LineWriter lines_of(const Project& p) {
    LineWriter w;
    visit_lines(w, p);
    // Brings the 711 visited lines to 712. read_project_file does not ask for this last one.
    w.lines.emplace_back();
    return w;
}

// Shows the box, then ends the run with the reason. Callers depend on its not returning: the code
// after a call takes the failed step as done.
[[noreturn]] void fail(const std::string& box, const std::string& reason) {
    platform::ERRBOX(box);
    platform::stop_run(reason);
}

// Writes `p` to PROJINFO.DAT through a temporary file on the project
// channel, renamed over the project file once it is complete.
void write_project_dat(const Project& p) {
    // The whole file is formatted in memory first, so an unusable value is found before anything
    // on disk is touched.
    const LineWriter w = lines_of(p);
    // A number too large for its columns would be written as asterisks (a
    // value that is no number as "NaN") and no program could read the
    // project again: the old file stays.
    if (w.too_wide)
        fail("ERROR writing project information file " + std::string(kProjectFile) +
                 ": a value is too large for its field or not a number; the file was not changed",
             "project value too large for its field or not a number");
    // A project saved again unchanged (every run saves it at its start and
    // end) keeps its file: replacing it would cost a write-out of the same
    // bytes on rename.
    if (platform::file_holds(kProjectFile, fortio::text_file_bytes(w.lines))) return;
    const std::string target = fortio::resolve_path(kProjectFile);
    // The temporary file lies beside its target, which keeps the rename within one folder.
    const std::string temp = target + ".NEW";
    auto& ch = fortio::channels();
    try {
        auto& f = ch.open_text(kProjectChannel, temp, fortio::Status::Replace);
        for (const auto& l : w.lines) f.write_line(l);
        // Closed inside the try and before the rename, so an error that shows only at the close
        // still leaves the old project file in place.
        ch.close(kProjectChannel);
    } catch (const fortio::FileError& e) {
        // The channel is released before the removal, because Windows may refuse to delete a file
        // that is still open.
        ch.close_range(kProjectChannel, kProjectChannel);
        std::error_code ec;
        // The error_code form does not throw, so a failed removal cannot hide the write error
        // reported next.
        std::filesystem::remove(temp, ec);
        fail("ERROR writing project information file " + std::string(kProjectFile), e.what());
    }
    std::error_code ec;
    // An existing project file is replaced by this rename; until then it keeps its old contents.
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        fail("ERROR writing project information file " + std::string(kProjectFile), "rename failed");
    }
}

// The old binary project file: converted into PROJINFO.DAT, then kept as
// PROJINFO.V40.
void convert_old_project(const std::string& old_path) {
    auto& ch = fortio::channels();
    std::vector<std::byte> rec;
    bool ok = false;
    try {
        auto& f = ch.open_seq(kProjectChannel, old_path, fortio::Status::Old);
        // A longer record is accepted and its extra bytes are ignored; a shorter one would leave
        // fields without data.
        ok = f.read_record(rec) && rec.size() >= kOldLayout.size();
        ch.close(kProjectChannel);
    } catch (const fortio::FileError&) {
        ch.close_quietly(kProjectChannel);
        ok = false;
    }
    if (!ok) fail("ERROR reading old project file " + std::string(kOldProjectFile), "old project file unreadable");

    Project p;  // seam mode, reserved integer and texts: 0, 0, blanks
    // Decoded into a local project, so project() changes only once the counts have passed
    // check_bounds.
    visit_binary(kOldLayout, p, BinReader{fortio::CBytes(rec.data(), rec.size())});
    try {
        check_bounds(p);
    } catch (const ProjectReadError&) {
        fail("ERROR reading old project file " + std::string(kOldProjectFile), "old project counts out of range");
    }
    project() = p;
    write_project_dat(p);
    std::error_code ec;
    // Done last: if the write before it fails, PROJINFO is still there to convert on the next run.
    // An error here is ignored, since later loads look for PROJINFO.DAT first.
    std::filesystem::rename(old_path, fortio::resolve_path(kV40ProjectFile), ec);
}

}  // namespace

std::string label_name(const LabelTable& names, int label) {
    if (label < 1 || label > kMaxLabels) return std::string(6, ' ');
    // Labels count from 1 and the table from 0, so label 100 reads element 99.
    return fortio::pad(names[static_cast<std::size_t>(label - 1)], 6);
}

std::vector<std::string> project_lines(const Project& p) { return lines_of(p).lines; }

void read_project_file(const std::string& path, Project& p, int channel) {
    auto& ch = fortio::channels();
    try {
        auto& f = ch.open_text(channel, path, fortio::Status::Old);
        // The lambda holds a reference to the open file, so the reader must not be used after the
        // close below.
        LineReader r([&f](std::string& l) { return f.read_line(l); });
        visit_lines(r, p);
        ch.close(channel);
    } catch (const fortio::FileError& e) {
        ch.close_range(channel, channel);
        throw ProjectReadError{e.what()};
    } catch (const ProjectReadError&) {
        // Frees the channel for the next open, then passes the same error on to the caller.
        ch.close_range(channel, channel);
        throw;
    }
    // Runs after the file is closed, so a count out of range needs no clean-up. By then p already
    // holds the refused values.
    check_bounds(p);
}

// Tries three sources in order: PROJINFO.DAT, the old binary file, the default project. When
// PROJINFO.DAT exists it is read again on each call, so changes made to project() and not yet
// written are lost.
void PROJLOAD() {
    Project& p = project();
    if (auto dat = fortio::find_existing(kProjectFile)) {
        try {
            read_project_file(*dat, p);
        } catch (const ProjectReadError& e) {
            fail(kReadErrorText, e.what);
        }
        // A current label outside 1 to its count falls back to 1: with 3 sample labels, a stored 5
        // becomes 1. The change is made in memory only and reaches the file with the next write.
        if (p.cur_sample_label < 1 || p.cur_sample_label > p.n_sample_labels) p.cur_sample_label = 1;
        if (p.cur_composite_label < 1 || p.cur_composite_label > p.n_composite_labels) p.cur_composite_label = 1;
        if (p.cur_grade_label < 1 || p.cur_grade_label > p.n_grade_labels) p.cur_grade_label = 1;
        return;
    }
    if (auto old = fortio::find_existing(kOldProjectFile)) {
        // Fills project() itself, so nothing is left to copy here.
        convert_old_project(*old);
        return;
    }
    // Resets the shared record, which may still hold values from earlier in the run.
    p = Project();
    write_project_dat(p);
    // The programs that refuse this project say why; this says first where
    // it came from.
    platform::INFOBOX("WARNING: No project file " + std::string(kProjectFile) +
                      " was found in this folder; a default project of one block was written");
}

void PROJGET(std::string& title, double& origin_east, double& origin_north, double& origin_elev,
             float& rotation, std::int32_t& NCOL, std::int32_t& NROW, std::int32_t& NLEV,
             float& col_size, float& row_size, float& lev_size, std::string& unit,
             std::int32_t& n_sample_labels, LabelTable& LABSNAM, std::int32_t& sample_holes,
             std::int32_t& sample_assays, std::int32_t& composite_assays, std::int32_t& ITYPE,
             std::int32_t& cur_sample_label, std::int32_t& cur_composite_label,
             std::int32_t& cur_grade_label, std::int32_t& n_composite_labels, LabelTable& LABCNAM,
             std::int32_t& composite_holes, std::int32_t& n_grade_labels, LabelTable& LABGNAM,
             IntypeTable& INTYPE, std::int32_t& seam_mode, std::int32_t& reserved) {
    // Loads on every call, so the caller gets the state of the file and not what the record held
    // before.
    PROJLOAD();
    const Project& p = project();
    title = p.title;
    origin_east = p.origin_east;
    origin_north = p.origin_north;
    origin_elev = p.origin_elev;
    rotation = p.rotation;
    NCOL = p.NCOL;
    NROW = p.NROW;
    NLEV = p.NLEV;
    col_size = p.col_size;
    row_size = p.row_size;
    lev_size = p.lev_size;
    unit = p.unit;
    n_sample_labels = p.n_sample_labels;
    // Tables and strings are copied, so a caller that edits its own does not change project().
    LABSNAM = p.LABSNAM;
    sample_holes = p.sample_holes;
    sample_assays = p.sample_assays;
    composite_assays = p.composite_assays;
    ITYPE = p.ITYPE;
    cur_sample_label = p.cur_sample_label;
    cur_composite_label = p.cur_composite_label;
    cur_grade_label = p.cur_grade_label;
    n_composite_labels = p.n_composite_labels;
    LABCNAM = p.LABCNAM;
    composite_holes = p.composite_holes;
    n_grade_labels = p.n_grade_labels;
    LABGNAM = p.LABGNAM;
    INTYPE = p.INTYPE;
    // Seam mode and the reserved integer come after the 27 values that PROJCONV takes back. The
    // label texts are not handed out; they are reached through project().
    seam_mode = p.seam_mode;
    reserved = p.reserved;
}

// Saves whatever the shared record holds, so it must have been loaded or filled first.
void PROJWRITE() { write_project_dat(project()); }

void PROJCONV(const std::string& title, double origin_east, double origin_north, double origin_elev,
              float rotation, std::int32_t NCOL, std::int32_t NROW, std::int32_t NLEV, float col_size,
              float row_size, float lev_size, const std::string& unit, std::int32_t n_sample_labels,
              const LabelTable& LABSNAM, std::int32_t sample_holes, std::int32_t sample_assays,
              std::int32_t composite_assays, std::int32_t ITYPE, std::int32_t cur_sample_label,
              std::int32_t cur_composite_label, std::int32_t cur_grade_label,
              std::int32_t n_composite_labels, const LabelTable& LABCNAM, std::int32_t composite_holes,
              std::int32_t n_grade_labels, const LabelTable& LABGNAM, const IntypeTable& INTYPE) {
    // 1. The version-4 style copy of the caller's values.
    Project c;
    c.title = title;
    c.origin_east = origin_east;
    c.origin_north = origin_north;
    c.origin_elev = origin_elev;
    c.rotation = rotation;
    c.NCOL = NCOL;
    c.NROW = NROW;
    c.NLEV = NLEV;
    c.col_size = col_size;
    c.row_size = row_size;
    c.lev_size = lev_size;
    c.unit = unit;
    c.n_sample_labels = n_sample_labels;
    c.LABSNAM = LABSNAM;
    c.sample_holes = sample_holes;
    c.sample_assays = sample_assays;
    c.composite_assays = composite_assays;
    c.ITYPE = ITYPE;
    c.cur_sample_label = cur_sample_label;
    c.cur_composite_label = cur_composite_label;
    c.cur_grade_label = cur_grade_label;
    c.n_composite_labels = n_composite_labels;
    c.LABCNAM = LABCNAM;
    c.composite_holes = composite_holes;
    c.n_grade_labels = n_grade_labels;
    c.LABGNAM = LABGNAM;
    c.INTYPE = INTYPE;
    // 4366 bytes, the size of the wide layout; the writer below fills this buffer in place through
    // a view.
    std::vector<std::byte> rec(kV40Layout.size(), std::byte{0});
    visit_binary(kV40Layout, c, BinWriter{fortio::Bytes(rec.data(), rec.size())});
    auto& ch = fortio::channels();
    const fortio::CBytes record(rec.data(), rec.size());
    // The comparison uses the bytes as the sequential file stores them, not the bare record, and
    // an identical copy is not written again.
    if (!platform::file_holds(kV40ProjectFile, fortio::seq_record_bytes(record))) {
        try {
            auto& f = ch.open_seq(kProjectChannel, kV40ProjectFile, fortio::Status::Replace);
            f.write_record(record);
            ch.close(kProjectChannel);
        } catch (const fortio::FileError& e) {
            ch.close_range(kProjectChannel, kProjectChannel);
            fail("ERROR writing project file " + std::string(kV40ProjectFile), e.what());
        }
    }

    // 2. The project file's current contents.
    PROJLOAD();

    // 3. The caller's label state over it.
    Project& p = project();
    p.title = title;
    p.n_sample_labels = n_sample_labels;
    p.sample_holes = sample_holes;
    p.sample_assays = sample_assays;
    p.composite_assays = composite_assays;
    p.ITYPE = ITYPE;
    p.cur_sample_label = cur_sample_label;
    p.cur_composite_label = cur_composite_label;
    p.cur_grade_label = cur_grade_label;
    p.n_composite_labels = n_composite_labels;
    p.composite_holes = composite_holes;
    p.n_grade_labels = n_grade_labels;
    auto copy_names = [](LabelTable& to, const LabelTable& from, std::int32_t n) {
        // Only names within the count are replaced: a count of 3 sets elements 0 to 2 and leaves 3
        // to 99 as the file had them. The second test keeps a count above 100 inside the table.
        for (std::int32_t i = 0; i < n && i < kMaxLabels; ++i) to[i] = from[i];
    };
    copy_names(p.LABSNAM, LABSNAM, n_sample_labels);
    copy_names(p.LABCNAM, LABCNAM, n_composite_labels);
    copy_names(p.LABGNAM, LABGNAM, n_grade_labels);
    // Unlike the names, this table is taken whole, including labels beyond the counts.
    p.INTYPE = INTYPE;

    // 4. Back to the file.
    PROJWRITE();
}

// Seam mode, the reserved integer and the label texts of p are not passed on; PROJINFO.DAT keeps
// the ones it has.
void PROJCONV(const Project& p) {
    PROJCONV(p.title, p.origin_east, p.origin_north, p.origin_elev, p.rotation, p.NCOL, p.NROW, p.NLEV, p.col_size,
             p.row_size, p.lev_size, p.unit, p.n_sample_labels, p.LABSNAM, p.sample_holes, p.sample_assays,
             p.composite_assays, p.ITYPE, p.cur_sample_label, p.cur_composite_label, p.cur_grade_label,
             p.n_composite_labels, p.LABCNAM, p.composite_holes, p.n_grade_labels, p.LABGNAM, p.INTYPE);
}

}  // namespace store
