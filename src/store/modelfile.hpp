// Labelled model and grid files of the project folder.
//
// A labelled file is a direct-access file of fixed-length records without
// header: each record one row of the model grid, NCOL 4-byte reals
// (little-endian, column 1 first). Surface grids hold record = row; block
// models record = (level - 1) * NROW + row, level 1 the lowest bench.
// -999.99 marks a missing value. Files are named by DBNAME from a file type,
// a sub-type, a label number and an extra number.
//
// Routines that stop the run show the error box first and then raise
// platform::ProgramStop (stop_run); the others report through their flags.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fortio/files.hpp"

namespace store {

// The missing value of model, grid and data files.
constexpr float kMissing = -999.99f;
// Row buffers are this wide; a project has at most this many columns.
constexpr int kRowWidth = 2048;

// ---- record layout of a labelled file ----------------------------------

// Record number of (level, row) in a file of `nrow` rows per level; surfaces
// use level 1.
constexpr std::int64_t model_record(std::int64_t level, std::int64_t row, std::int64_t nrow) {
    return (level - 1) * nrow + row;
}
// Record length in bytes of a file of `ncol` columns.
constexpr std::int64_t model_recl(std::int64_t ncol) { return ncol * 4; }
// Bytes of a file of `nlev` levels (1 for a surface).
constexpr std::int64_t model_bytes(std::int64_t ncol, std::int64_t nrow, std::int64_t nlev) {
    return ncol * nrow * 4 * nlev;
}

// ---- names and checks --------------------------------------------------

// Fills the 8-character name of a labelled file (type, sub-type, label
// number, extra number). Characters the type leaves alone keep the caller's
// text. A label outside 0..99 or a sub-type outside 1..10, where the type
// uses them, shows an error box and leaves a blank name.
void DBNAME(int itype, int isub, int label, int extra, std::string& name);
// The same starting from a blank name.
std::string DBNAME(int itype, int isub, int label, int extra);

// True when `name` (in any case) names a file of the project's data: the
// project file in its three forms, an answer set (".ANS"), the drill-hole
// database, the pit list, or a labelled model or grid file (a name of the
// forms DBNAME gives).
bool is_project_data_name(std::string_view name);

// Byte size of the named file, -1 when there is none (found in any case).
std::int64_t FILESIZE(std::string_view name);

// 0 when the named file exists, is not open on any channel and has the size
// the project grid (store::project()) gives its type; else 1 after an error
// box. A type it does not check: error box, 0.
int DBCHECK(int unit, int itype, int isub, int label, int extra);
// DBCHECK for a reader that takes a second, reading handle on a file this
// run may already hold open: the same checks and boxes, but an open file is
// not refused.
int DBCHECK_SHARED(int unit, int itype, int isub, int label, int extra);
// 1 after an error box when the named file exists with another size than
// expected; 0 otherwise (also when absent, and for types it does not check).
int DBCHECK2(int unit, int itype, int isub, int label, int extra);

// Opens the named file on `unit` for direct access with `recl`-byte records,
// old when it exists and new otherwise. A failing open stops the run.
fortio::DirectFile& DBOPEN(int unit, int itype, int isub, int label, int extra, int recl);

// ---- rows and levels ---------------------------------------------------

// Reads the `nrow` records of `level` into `buffer` (kRowWidth x nrow
// reals): row r into buffer[(r-1)*kRowWidth ...]. A read error stops the run.
void MODREAD(int unit, std::span<float> buffer, int ncol, int nrow, int level);
// Writes the buffer's rows as the level's records. A write error stops the run.
void MODWRITE(int unit, std::span<const float> buffer, int ncol, int nrow, int level);
// Writes the first `ncol` reals of `row` (little-endian) as record `rec` of
// the file open on `unit`. A failing write throws fortio::FileError.
void MODWREC(int unit, std::span<const float> row, int ncol, std::int64_t rec);
// Reads record `rec` into `row`. A missing or unreadable record becomes a
// row of -999.99 when `strict` is 0, else it stops the run.
void MODRREC(int unit, std::span<float> row, int ncol, std::int64_t rec, int strict);
// Reads the `count` records from `rec` on into `rows` (ncol reals each, one
// after another), in one read when the records are ncol reals long; a
// missing or unreadable record stops the run as MODRREC's strict read does.
void read_model_records(int unit, std::span<float> rows, int ncol, std::int64_t rec, int count);
// Sets the first `count` words to `value`.
void FILLW(std::span<float> words, int count, float value);
void FILLW(std::span<std::int32_t> words, int count, std::int32_t value);

// Elevation of the surface grid open on `unit` at local (x, y), plus
// `offset`: bilinear between cell centres, held constant within half a cell
// of the border. Outside the grid (or a non-finite coordinate), or with a
// missing corner, `no_value` is 1 and `elev` unchanged. A read error shows
// an error box and sets `error` to 1.
void TOPOZ(float& elev, float x, float y, int& no_value, int& error, int ncol, int nrow, float col_size,
           float row_size, double offset, int unit);

// A surface grid read once into memory for many TOPOZ look-ups along a
// line. Rows that could not be read are remembered: a look-up that needs
// one reports the read error as the file-based TOPOZ does.
class SurfaceGrid {
public:
    // Reads the `nrow` records of `ncol` reals of the grid open on `unit`.
    void load(int unit, int ncol, int nrow);
    // Reads only the records `first` .. `last` (held to 1 .. nrow) of a grid
    // of `nrow` rows: enough for the look-ups along a line whose rows
    // topoz_rows gives. A row outside them counts as unreadable. The cells
    // of an earlier load are reused.
    void load_rows(int unit, int ncol, int nrow, int first, int last);
    int ncol() const { return ncol_; }
    int nrow() const { return nrow_; }
    // Row r (1-based), or an empty span when it could not be read.
    std::span<const float> row(int r) const;

private:
    int ncol_ = 0, nrow_ = 0;
    int first_ = 1, loaded_ = 0;  // rows first_ .. first_ + loaded_ - 1 are held
    std::vector<float> cells_;
    std::vector<char> readable_;
};
// The rows TOPOZ reads for the points whose y lies from `y_lo` to `y_hi`:
// `first` .. `last`, or first > last when it reads none.
void topoz_rows(float y_lo, float y_hi, float row_size, int nrow, int& first, int& last);
// TOPOZ over a grid in memory: the same samples as the file form.
void TOPOZ(float& elev, float x, float y, int& no_value, int& error, const SurfaceGrid& grid, float col_size,
           float row_size, double offset);

// Opens "GT20" on `unit`; when it is new, every record of `levels` x `nrow`
// is written with `fill`. Returns 1 after the "Could not create" error box
// when a write fails (the new file is then closed and deleted), else 0.
int GRIDNEW(int unit, int ncol, int nrow, int levels, float fill);
// The same for a grid of another name: a work grid written beside GT20 and
// renamed over it once complete.
int GRIDNEW(int unit, std::string_view name, int ncol, int nrow, int levels, float fill);

// Opens the labelled file on `channel` (records of ncol x 4 bytes); a new
// file is first filled, level by level and row by row, with `fill`. An
// existing file of another size than ncol x nrow x nlev x 4 bytes is refused
// (error box, stop); a failing write while filling deletes the new file and
// stops the run.
fortio::DirectFile& SORTWRT(int channel, int itype, int isub, int label, int extra, int ncol, int nrow, int nlev,
                            float fill);

// ---- small helpers -----------------------------------------------------

// Rounded up to the next multiple of 4.
int RECL4(int recl);
// Deletes the named file (found in any case); nothing when absent or when
// this program holds it open.
void DELFILE(std::string_view name);

// Probe of an existing direct file and the head of its record 1.
struct OpenOldResult {
    int result = 0;  // 0 read; 1 no such file; 2 not listed in the folder; 3 open or read failed
    std::int32_t third = 0;  // the integer at bytes 68-71 of record 1
};
OpenOldResult OPENOLD(std::string_view name, int unit);

}  // namespace store
