/*
 * Names, checks, creates, reads and writes the grid files of a project, and samples surface grids
 * by position. DBNAME turns a type, sub-type, label and extra number into a file name; the checks
 * compare that file's size with the project's column, row and level limits; DBOPEN, GRIDNEW and
 * SORTWRT attach it to a unit, through which the row routines then work, so opening comes before
 * row access. Both TOPOZ versions share one interpolation, fed either from the file or from rows
 * held in a SurfaceGrid.
 */
#include "store/modelfile.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/stop.hpp"
#include "store/pitlist.hpp"
#include "store/project.hpp"

namespace store {

namespace {

constexpr char kCR = '\r';

// Digit character of k = 1..10 (10 writes 0).
char digit(int k) { return static_cast<char>('0' + k % 10); }

// Formatted write of `v` in `width` digits with leading zeros (Iw.w): a
// number that does not fit gives asterisks.
void put_digits(std::string& s, std::size_t at, int width, long long v) {
    // The smallest number that no longer fits. In width 4, 120 gives 0120, while 12345 and any
    // negative number give four asterisks.
    long long limit = 1;
    for (int i = 0; i < width; ++i) limit *= 10;
    if (v < 0 || v >= limit) {
        s.replace(at, static_cast<std::size_t>(width), static_cast<std::size_t>(width), '*');
        return;
    }
    for (int i = width - 1; i >= 0; --i) {
        s[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

bool is_surface_type(int t) { return t == 2 || t == 7 || t == 8 || t == 12 || t == 13 || t == 15 || t == 16; }
bool is_model_type(int t) { return t == 3 || t == 5; }

std::int64_t expected_bytes(int itype) {
    const Project& p = project();
    return model_bytes(p.NCOL, p.NROW, is_model_type(itype) ? p.NLEV : 1);
}

std::string join(std::initializer_list<std::string_view> lines) {
    std::string s;
    for (auto l : lines) {
        if (!s.empty()) s += kCR;
        s += l;
    }
    return s;
}

std::string size_message_dbcheck2(std::string_view name) {
    return join({" ERROR: The file size for " + std::string(fortio::rtrim(name)) + " is zero, or not",
                 " compatible with the current project limits.  This is",
                 " a fatal error, and the program will now terminate.",
                 " Check your input choices and be sure you have selected", " the correct label and file type."});
}

const char* const kCouldNotCreate = "ERROR: Could not create grid file.  Check disk space";

// Opens the named file for direct access, old when it exists and new
// otherwise; a failing open stops the run.
fortio::DirectFile& open_grid(int unit, const std::string& shown, int recl) {
    // Refused before the cast to an unsigned size, which would turn a negative length into a huge
    // one.
    if (recl < 1) platform::stop_with_error("Error opening file " + shown + ": record length " + std::to_string(recl));
    const bool exists = fortio::exists_any_case(shown);
    try {
        return fortio::channels().open_direct(unit, shown, exists ? fortio::Status::Old : fortio::Status::New,
                                              static_cast<std::size_t>(recl));
    } catch (const fortio::FileError&) {
        platform::stop_with_error("Error opening file " + shown);
    }
}

std::string unit_name(int unit) { return std::string(fortio::rtrim(fortio::channels().name(unit))); }

// Writes every record of a new file with `fill`; false on the first failure.
bool fill_records(fortio::DirectFile& f, int ncol, int nrow, int nlev, float fill) {
    std::vector<float> row(static_cast<std::size_t>(std::max(ncol, 0)), fill);
    auto bytes = std::as_bytes(std::span<const float>(row));
    try {
        for (int level = 1; level <= nlev; ++level)
            for (int r = 1; r <= nrow; ++r) f.write(model_record(level, r, nrow), bytes);
        // Flushed inside the try, so that a failure reported only at this point also counts as a
        // failed fill.
        f.flush();
    } catch (const fortio::FileError&) {
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- names

void DBNAME(int itype, int isub, int label, int extra, std::string& name) {
    // Made exactly 8 characters long, which the fixed positions below rely on. A type without a
    // case keeps the caller's first character.
    name.resize(8, ' ');
    // Names that are not built from sub-type and label digits, so the range test skips them.
    const bool fixed_name = (itype == 1 && (isub == 1 || isub == 2)) || itype == 4 || itype == 8 ||
                            itype == 12 || itype == 13;
    // The name has one digit for the sub-type, with 10 written as 0, and two for the label; a
    // larger value would spell a wrong name. Out of range gives blanks.
    if (!fixed_name && (isub < 1 || isub > 10 || label < 0 || label > 99)) {
        platform::ERRBOX("ERROR: Label number or sub-type out of range (DBNAME)");
        name.assign(8, ' ');
        return;
    }
    // Clears whatever an earlier, longer name left in characters 5 to 8.
    name.replace(4, 4, "    ");
    switch (itype) {
        case 1:
            if (isub == 1) { name = "SHED    "; return; }
            if (isub == 2) { name = "SAMP    "; return; }
            name[0] = 'S';
            break;
        case 2: name[0] = 'T'; break;
        case 3: name[0] = 'R'; break;
        case 4:
            if (isub == 1) name = "CHED    ";
            if (isub == 2) name = "COMP    ";
            return;
        case 5: name[0] = 'G'; break;
        case 7: name[0] = 'W'; break;
        case 8: name = "GT20    "; return;
        case 12:
        case 13:
            name = "        ";
            name[0] = itype == 12 ? 'S' : 'A';
            // Type 12 with extra 120 gives S0120, type 13 gives A0120.
            put_digits(name, 1, 4, extra);
            return;
        case 15:
            name = "Q       ";
            // Sub-type 3, label 5 and extra 120 give Q3050120.
            put_digits(name, 2, 2, label);
            put_digits(name, 4, 4, extra);
            name[1] = digit(isub);
            return;
        case 16: name[0] = 'Z'; break;
        default: break;  // character 1 stays as the caller had it
    }
    // Type 3, sub-type 10 and label 7 give R007.
    name[1] = digit(isub);
    name[2] = static_cast<char>('0' + label / 10);
    name[3] = static_cast<char>('0' + label % 10);
}

std::string DBNAME(int itype, int isub, int label, int extra) {
    std::string name(8, ' ');
    DBNAME(itype, isub, label, extra, name);
    return name;
}

bool is_project_data_name(std::string_view name) {
    // Case and surrounding blanks do not count: r205 with trailing blanks is recognised as R205.
    const std::string n = fortio::upper_az(fortio::trim(name));
    for (const char* fixed : {kProjectFile, kOldProjectFile, kV40ProjectFile, kPitListFile, "SHED", "SAMP", "CHED",
                              "COMP", "DBINFO", "GT20"})
        if (n == fixed) return true;
    if (n.size() > 4 && n.ends_with(".ANS")) return true;
    auto digits = [&n](std::size_t from) {
        return n.find_first_not_of("0123456789", from) == std::string::npos;
    };
    const char first = n.empty() ? ' ' : n[0];
    const bool letter = first >= 'A' && first <= 'Z';
    // A type letter and sub-type and label digits; seam grids (a letter and
    // four code digits) and seam models (Q, sub-type, label, code).
    return (n.size() == 4 && letter && digits(1)) || (n.size() == 5 && (first == 'A' || first == 'S') && digits(1)) ||
           (n.size() == 8 && first == 'Q' && digits(1));
}

// The result tells a missing file (-1) from an empty one (0); DBCHECK2 and SORTWRT need the
// difference. A folder, or a size that cannot be read, also gives -1.
std::int64_t FILESIZE(std::string_view name) {
    auto path = fortio::find_existing(name);
    if (!path) return -1;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec)) return -1;
    auto n = std::filesystem::file_size(*path, ec);
    return ec ? -1 : static_cast<std::int64_t>(n);
}

// ---------------------------------------------------------------- checks

namespace {

int check_labelled(int itype, int isub, int label, int extra, bool shared) {
    if (!is_surface_type(itype) && !is_model_type(itype)) {
        platform::ERRBOX("System Error: Bad ITYPE passed to DBCHECK");
        return 0;
    }
    const std::int64_t expected = expected_bytes(itype);
    const std::string name = DBNAME(itype, isub, label, extra);
    const std::int64_t size = FILESIZE(name);
    // Tested before the size, because a file already on a channel is refused even when its size is
    // right. A missing file skips this and gets the message below.
    if (!shared && size >= 0 && fortio::channels().find(name)) {
        platform::ERRBOX(join({" ERROR: File " + name + " is already opened",
                     " This error is caused by specifying the same file",
                     " for multiple uses by the same program.  For example,",
                     " using a file as a DENSITY model for KVR and trying to",
                     " also report the same file (label) as a mineral.  Check", " your input parameters."}));
        return 1;
    }
    if (size >= 0 && size == expected) return 0;
    platform::ERRBOX(join({" ERROR: The file size for " + std::string(fortio::rtrim(name)) + " is zero, or not",
                 " compatible with the current project limits, or the file does",
                 " not exist. This is a fatal error, and the program will now",
                 " terminate.  Check your input choices and be sure you have",
                 " selected the correct label and file type."}));
    return 1;
}

}  // namespace

int DBCHECK(int /*unit*/, int itype, int isub, int label, int extra) {
    return check_labelled(itype, isub, label, extra, false);
}

// For a file that may be open already; only the type and the size are checked.
int DBCHECK_SHARED(int /*unit*/, int itype, int isub, int label, int extra) {
    return check_labelled(itype, isub, label, extra, true);
}

int DBCHECK2(int /*unit*/, int itype, int isub, int label, int extra) {
    if (itype != 2 && itype != 3 && itype != 5 && itype != 7 && itype != 8) return 0;
    const std::string name = DBNAME(itype, isub, label, extra);
    const std::int64_t size = FILESIZE(name);
    // A missing file passes, unlike in DBCHECK, so a grid that SORTWRT or GRIDNEW has still to
    // create is no error.
    if (size < 0 || size == expected_bytes(itype)) return 0;
    platform::ERRBOX(size_message_dbcheck2(name));
    return 1;
}

fortio::DirectFile& DBOPEN(int unit, int itype, int isub, int label, int extra, int recl) {
    return open_grid(unit, std::string(fortio::rtrim(DBNAME(itype, isub, label, extra))), recl);
}

// ---------------------------------------------------------------- rows

void MODREAD(int unit, std::span<float> buffer, int ncol, int nrow, int level) {
    // Leaves before nrow - 1 is converted to an unsigned size below.
    if (nrow < 1) return;
    const int n = std::max(ncol, 0);
    // Rows lie kRowWidth cells apart in the buffer, whatever ncol is, and the last one needs only
    // its n cells: 50 columns and 3 rows need 2 x kRowWidth + 50.
    if (n > kRowWidth || buffer.size() < static_cast<std::size_t>(nrow - 1) * kRowWidth + static_cast<std::size_t>(n))
        throw std::invalid_argument("MODREAD: buffer smaller than kRowWidth x NROW");
    fortio::DirectFile* f = fortio::channels().direct_if(unit);
    for (int r = 1; r <= nrow; ++r) {
        auto row = buffer.subspan(static_cast<std::size_t>(r - 1) * kRowWidth, static_cast<std::size_t>(n));
        if (!f || !f->read(model_record(level, r, nrow), std::as_writable_bytes(row)))
            platform::stop_with_error("Error reading file " + unit_name(unit));
    }
}

void MODWRITE(int unit, std::span<const float> buffer, int ncol, int nrow, int level) {
    if (nrow < 1) return;
    const int n = std::max(ncol, 0);
    if (n > kRowWidth || buffer.size() < static_cast<std::size_t>(nrow - 1) * kRowWidth + static_cast<std::size_t>(n))
        throw std::invalid_argument("MODWRITE: buffer smaller than kRowWidth x NROW");
    if (!fortio::channels().direct_if(unit)) platform::stop_with_error("Error writing file on unit " + std::to_string(unit));
    // MODWREC lets a file error through; here it becomes a stop, and rows written before it are
    // not taken back.
    try {
        for (int r = 1; r <= nrow; ++r)
            MODWREC(unit, buffer.subspan(static_cast<std::size_t>(r - 1) * kRowWidth), n, model_record(level, r, nrow));
    } catch (const fortio::FileError&) {
        platform::stop_with_error("Error writing file " + unit_name(unit));
    }
}

// Unlike MODWRITE, it leaves a fortio::FileError from the write to the caller.
void MODWREC(int unit, std::span<const float> row, int ncol, std::int64_t rec) {
    const std::size_t n = static_cast<std::size_t>(std::max(ncol, 0));
    if (n > static_cast<std::size_t>(kRowWidth) || row.size() < n)
        throw std::invalid_argument("MODWREC: row shorter than NCOL or wider than kRowWidth");
    std::array<std::byte, 4 * kRowWidth> bytes;
    for (std::size_t c = 0; c < n; ++c) fortio::put_f32(bytes, 4 * c, row[c]);
    fortio::channels().direct(unit).write(rec, fortio::CBytes(bytes.data(), 4 * n));
}

void MODRREC(int unit, std::span<float> row, int ncol, std::int64_t rec, int strict) {
    const int n = std::max(ncol, 0);
    if (row.size() < static_cast<std::size_t>(n)) throw std::invalid_argument("MODRREC: row shorter than NCOL");
    fortio::DirectFile* f = fortio::channels().direct_if(unit);
    bool ok = false;
    if (f) {
        try {
            ok = f->read(rec, std::as_writable_bytes(row.first(static_cast<std::size_t>(n))));
        } catch (const fortio::FileError&) {
            ok = false;
        }
    }
    if (ok) return;
    // With strict 0 an unreadable row counts as a row without values; otherwise the run stops.
    if (strict == 0) {
        FILLW(row, n, kMissing);
        return;
    }
    platform::stop_with_error("Error reading file " + unit_name(unit));
}

void read_model_records(int unit, std::span<float> rows, int ncol, std::int64_t rec, int count) {
    const std::size_t n = static_cast<std::size_t>(std::max(ncol, 0)), c = static_cast<std::size_t>(std::max(count, 0));
    if (rows.size() < n * c) throw std::invalid_argument("read_model_records: rows shorter than NCOL x count");
    fortio::DirectFile* f = fortio::channels().direct_if(unit);
    // One large read works only when a record is exactly one row long, since longer records would
    // put other bytes between the rows. A single record goes straight to the loop below.
    if (f && n > 0 && c > 1 && f->recl() == 4 * n) {
        try {
            // A failure here is not final: the loop reads the rows again and stops at the record
            // at fault.
            if (f->read_records(rec, std::as_writable_bytes(rows.first(n * c)))) return;
        } catch (const fortio::FileError&) {
        }
    }
    // Record by record: the first that fails stops the run.
    for (std::size_t i = 0; i < c; ++i)
        MODRREC(unit, rows.subspan(i * n, n), ncol, rec + static_cast<std::int64_t>(i), 1);
}

// The count is held between 0 and the span's length, so too large a count fills what is there and
// a negative one nothing.
void FILLW(std::span<float> words, int count, float value) {
    std::fill_n(words.begin(), std::min<std::size_t>(words.size(), static_cast<std::size_t>(std::max(count, 0))),
                value);
}

void FILLW(std::span<std::int32_t> words, int count, std::int32_t value) {
    std::fill_n(words.begin(), std::min<std::size_t>(words.size(), static_cast<std::size_t>(std::max(count, 0))),
                value);
}

// ---------------------------------------------------------------- surfaces

namespace {

// The arithmetic of TOPOZ, whatever holds the grid: `corners(rec, cl, ch,
// lo, hi)` gives the values of columns cl and ch of row rec, false when the
// row cannot be read.
template <class Corners>
void topoz_sample(float& elev, float x, float y, int& no_value, int& error, int ncol, int nrow, float col_size,
                  float row_size, double offset, Corners&& corners) {
    error = 0;
    // A grid without a usable cell size has no inside either.
    const bool cells = col_size > 0.0f && row_size > 0.0f && std::isfinite(col_size) && std::isfinite(row_size);
    // Points exactly on the outer edge still belong to the grid. Outside it, elev keeps the
    // caller's value, so no_value must be looked at before elev is used.
    if (!cells || !std::isfinite(x) || !std::isfinite(y) || x < 0.0f || x > static_cast<float>(ncol) * col_size ||
        y < 0.0f || y > static_cast<float>(nrow) * row_size) {
        no_value = 1;
        return;
    }
    no_value = 0;
    // Column c has its centre at (c - 0.5) x col_size, and this finds the last centre at or before
    // x. With cells of 10, x = 27 gives (27 + 5) / 10 = 3, between the centres 25 and 35.
    const int c = static_cast<int>((x + 0.5f * col_size) / col_size);
    const int r = static_cast<int>((y + 0.5f * row_size) / row_size);
    // In the outer half cell both columns become the same one, so the surface runs level to the
    // edge: x = 3 gives c = 0 and columns 1 and 1.
    const int cl = std::max(c, 1), ch = std::min(c + 1, ncol);
    const int rl = std::max(r, 1), rh = std::min(r + 1, nrow);
    const float xl = (static_cast<float>(cl) - 0.5f) * col_size;
    const float xh = (static_cast<float>(ch) - 0.5f) * col_size;
    const float yl = (static_cast<float>(rl) - 0.5f) * row_size;
    const float yh = (static_cast<float>(rh) - 0.5f) * row_size;

    float z11 = 0, z12 = 0, z21 = 0, z22 = 0;
    // An unreadable row raises error while no_value stays 0, so callers need to look at both.
    if (!corners(rl, cl, ch, z11, z12) || !corners(rh, cl, ch, z21, z22)) {
        platform::ERRBOX("ERROR: Error reading topo grid");
        error = 1;
        return;
    }
    // One missing corner leaves the point without a value, even a corner of weight zero, because
    // the marker -999.99 must not be blended with real elevations.
    if (z11 == kMissing || z12 == kMissing || z21 == kMissing || z22 == kMissing) {
        no_value = 1;
        return;
    }
    // Along y first, then along x. Equal centres, as at the edges, are skipped because the
    // division would be by zero. At x = 27 above, the second column weighs (27 - 25) / 10 = 0.2.
    if (yh > yl) {
        const float t = (y - yl) / (yh - yl);
        z11 = z11 + (z21 - z11) * t;
        z12 = z12 + (z22 - z12) * t;
    }
    if (xh > xl) z11 = z11 + (x - xl) / (xh - xl) * (z12 - z11);
    elev = static_cast<float>(static_cast<double>(z11) + offset);
}

}  // namespace

void TOPOZ(float& elev, float x, float y, int& no_value, int& error, int ncol, int nrow, float col_size,
           float row_size, double offset, int unit) {
    std::array<float, kRowWidth> row;
    fortio::DirectFile* f = fortio::channels().direct_if(unit);
    auto corners = [&](int rec, int cl, int ch, float& lo, float& hi) {
        // Reads the row only as far as the farther column. Each point costs up to two such reads,
        // which a loaded SurfaceGrid avoids.
        const int need = std::max(cl, ch);
        if (!f || ch < 1 || need > kRowWidth) return false;
        auto part = std::span<float>(row).first(static_cast<std::size_t>(need));
        if (!f->read(rec, std::as_writable_bytes(part))) return false;
        lo = row[static_cast<std::size_t>(cl - 1)];
        hi = row[static_cast<std::size_t>(ch - 1)];
        return true;
    };
    topoz_sample(elev, x, y, no_value, error, ncol, nrow, col_size, row_size, offset, corners);
}

void SurfaceGrid::load(int unit, int ncol, int nrow) { load_rows(unit, ncol, nrow, 1, nrow); }

void SurfaceGrid::load_rows(int unit, int ncol, int nrow, int first, int last) {
    ncol_ = std::clamp(ncol, 0, kRowWidth);
    nrow_ = std::max(nrow, 0);
    // The range is cut to the rows the grid has: 0 to 12 on a grid of 10 rows loads 1 to 10, and a
    // reversed range loads none.
    first_ = std::max(first, 1);
    loaded_ = std::max(std::min(last, nrow_) - first_ + 1, 0);
    const auto n = static_cast<std::size_t>(ncol_);
    cells_.resize(n * static_cast<std::size_t>(loaded_));
    // Rows start as unreadable, so without an open file, or where a read returns false, row()
    // gives an empty span and TOPOZ reports an error only for points that use the row.
    readable_.assign(static_cast<std::size_t>(loaded_), 0);
    fortio::DirectFile* f = fortio::channels().direct_if(unit);
    if (!f || ncol_ < 1) return;
    for (int k = 0; k < loaded_; ++k) {
        auto part = std::span<float>(cells_).subspan(static_cast<std::size_t>(k) * n, n);
        readable_[static_cast<std::size_t>(k)] = f->read(first_ + k, std::as_writable_bytes(part)) ? 1 : 0;
    }
}

std::span<const float> SurfaceGrid::row(int r) const {
    const int k = r - first_;
    if (k < 0 || k >= loaded_ || !readable_[static_cast<std::size_t>(k)]) return {};
    return std::span<const float>(cells_).subspan(static_cast<std::size_t>(k) * static_cast<std::size_t>(ncol_),
                                                  static_cast<std::size_t>(ncol_));
}

// Gives the rows TOPOZ needs for points between y_lo and y_hi, in the form load_rows takes. With
// rows of 10 on a 20-row grid, 12 to 48 gives (12 + 5) / 10 = 1 and (48 + 5) / 10 + 1 = 6, so rows
// 1 to 6.
void topoz_rows(float y_lo, float y_hi, float row_size, int nrow, int& first, int& last) {
    // An empty range, which stands when the points lie off the grid or a limit is not a number.
    first = 1, last = 0;
    const float top = static_cast<float>(nrow) * row_size;
    if (nrow < 1 || !(row_size > 0.0f) || !(y_lo <= y_hi) || y_hi < 0.0f || y_lo > top) return;
    // The row arithmetic of TOPOZ at the two ends; it grows with y.
    const float lo = std::max(y_lo, 0.0f), hi = std::min(y_hi, top);
    first = std::max(static_cast<int>((lo + 0.5f * row_size) / row_size), 1);
    last = std::min(static_cast<int>((hi + 0.5f * row_size) / row_size) + 1, nrow);
}

void TOPOZ(float& elev, float x, float y, int& no_value, int& error, const SurfaceGrid& grid, float col_size,
           float row_size, double offset) {
    auto corners = [&](int rec, int cl, int ch, float& lo, float& hi) {
        const std::span<const float> row = grid.row(rec);
        if (ch < 1 || std::max(cl, ch) > static_cast<int>(row.size())) return false;
        lo = row[static_cast<std::size_t>(cl - 1)];
        hi = row[static_cast<std::size_t>(ch - 1)];
        return true;
    };
    topoz_sample(elev, x, y, no_value, error, grid.ncol(), grid.nrow(), col_size, row_size, offset, corners);
}

int GRIDNEW(int unit, int ncol, int nrow, int levels, float fill) {
    // Type 8 has the fixed name GT20, so the other arguments do not matter.
    return GRIDNEW(unit, DBNAME(8, 1, 0, 0), ncol, nrow, levels, fill);
}

int GRIDNEW(int unit, std::string_view name, int ncol, int nrow, int levels, float fill) {
    const std::string shown(fortio::rtrim(name));
    // Asked before the open, which creates the file. A file that was there keeps its contents and
    // gets no fill.
    const bool existed = fortio::exists_any_case(shown);
    fortio::DirectFile& f = open_grid(unit, shown, static_cast<int>(model_recl(ncol)));
    if (existed) return 0;
    if (!fill_records(f, ncol, nrow, levels, fill)) {
        // Half a file would be refused by every later run: none is left.
        fortio::channels().close_quietly(unit, true);
        platform::ERRBOX(kCouldNotCreate);
        return 1;
    }
    return 0;
}

fortio::DirectFile& SORTWRT(int channel, int itype, int isub, int label, int extra, int ncol, int nrow, int nlev,
                            float fill) {
    const std::string name = DBNAME(itype, isub, label, extra);
    const std::int64_t size = FILESIZE(name);
    const bool existed = size >= 0;
    // Checked before the file is opened, so a grid of another size stops the run untouched.
    if (existed && size != model_bytes(std::max(ncol, 0), std::max(nrow, 0), std::max(nlev, 0))) {
        const std::string message = size_message_dbcheck2(name);
        platform::stop_with_error(message);
    }
    fortio::DirectFile& f = DBOPEN(channel, itype, isub, label, extra, static_cast<int>(model_recl(ncol)));
    if (existed) return f;
    if (!fill_records(f, ncol, nrow, nlev, fill)) {
        // Half a file would be refused by every later run: none is left.
        fortio::channels().close_quietly(channel, true);
        platform::stop_with_error(kCouldNotCreate);
    }
    return f;
}

// ---------------------------------------------------------------- helpers

int RECL4(int recl) {
    // Rounds up to a multiple of 4: 10 gives 8, which is too short, and so 12, while 12 stays 12.
    const int q = (recl / 4) * 4;
    return q < recl ? q + 4 : recl;
}

void DELFILE(std::string_view name) { platform::delete_file(name); }

// Result 1 means no such file, 2 something other than a regular file, and 3 a file that could not
// be opened or whose first record could not be read.
OpenOldResult OPENOLD(std::string_view name, int unit) {
    OpenOldResult out;
    auto path = fortio::find_existing(name);
    if (!path) {
        out.result = 1;
        return out;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec)) {
        out.result = 2;
        return out;
    }
    // Each try asks for a record 4 bytes longer; the tries are bounded.
    constexpr int kOpenTries = 8;
    auto& ch = fortio::channels();
    fortio::DirectFile* f = nullptr;
    // The lengths tried run from 72 to 100 bytes, and the first that opens ends the loop.
    for (int i = 0; i < kOpenTries && !f; ++i) {
        try {
            f = &ch.open_direct(unit, *path, fortio::Status::Old, static_cast<std::size_t>(72 + 4 * i));
        } catch (const fortio::FileError&) {
            f = nullptr;
        }
    }
    if (!f) {
        out.result = 3;
        return out;
    }
    std::array<std::byte, 72> head{};
    const bool ok = f->read(1, head);
    // Closed before the result is judged, so the unit is given up whether or not the read returned
    // true.
    ch.close_quietly(unit);
    if (!ok) {
        out.result = 3;
        return out;
    }
    out.third = fortio::get_i32(head, 68);
    return out;
}

}  // namespace store
