/*
 * Writes and reads block models as direct-access files of 4-byte reals, one row of columns to a
 * record. Surfaces and constant models pass through write_model, and model_value looks into the
 * array read_model returns, so one record order serves them all. Only the values are written, not
 * the grid, so a reader must give the column and row counts the writer used.
 */
#include "support/model_builder.hpp"

#include <fstream>
#include <stdexcept>

#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "store/modelfile.hpp"

namespace support {

void set_grid(store::Project& p, int ncol, int nrow, int nlev, float col_size, float row_size, float lev_size) {
    p.NCOL = ncol;
    p.NROW = nrow;
    p.NLEV = nlev;
    p.col_size = col_size;
    p.row_size = row_size;
    p.lev_size = lev_size;
}

void write_model(const std::string& name, int ncol, int nrow, int nlev, const ModelFn& value) {
    // Tested before the file is opened for replacing, so a bad count leaves an existing file as it
    // was.
    if (ncol < 1) throw std::invalid_argument("write_model: no columns");
    fortio::DirectFile f(std::string(fortio::rtrim(name)), fortio::Status::Replace,
                         static_cast<std::size_t>(store::model_recl(ncol)));
    std::vector<std::byte> rec(static_cast<std::size_t>(store::model_recl(ncol)));
    for (int l = 1; l <= nlev; ++l)
        for (int r = 1; r <= nrow; ++r) {
            for (int c = 1; c <= ncol; ++c) fortio::put_f32(rec, static_cast<std::size_t>(c - 1) * 4, value(c, r, l));
            f.write(store::model_record(l, r, nrow), rec);
        }
    f.close();
}

void write_surface(const std::string& name, int ncol, int nrow, const SurfaceFn& value) {
    write_model(name, ncol, nrow, 1, [&](int c, int r, int) { return value(c, r); });
}

void write_constant(const std::string& name, int ncol, int nrow, int nlev, float v) {
    write_model(name, ncol, nrow, nlev, [v](int, int, int) { return v; });
}

void write_bytes(const std::string& name, std::int64_t bytes) {
    std::ofstream out(std::string(fortio::rtrim(name)), std::ios::binary | std::ios::trunc);
    out << std::string(static_cast<std::size_t>(bytes), '\0');
    // The flush brings out a write error while it can still be reported; a failed open ends here
    // too.
    if (!out.flush()) throw std::runtime_error("write_bytes failed");
}

std::vector<float> read_model(const std::string& name, int ncol) {
    auto bytes = fortio::read_all_bytes(fortio::resolve_path(name));
    // Testing ncol first keeps the modulo from dividing by zero. An empty file passes and gives no
    // values.
    if (ncol < 1 || bytes.size() % (static_cast<std::size_t>(ncol) * 4) != 0)
        throw std::runtime_error("read_model: " + name + " is not a whole number of rows");
    std::vector<float> v(bytes.size() / 4);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = fortio::get_f32(bytes, i * 4);
    return v;
}

float model_value(const std::string& name, int ncol, int nrow, int col, int row, int level) {
    auto v = read_model(name, ncol);
    // With 4 columns and 3 rows, column 2, row 3, level 2 lies in record 6, so the index is 5 * 4
    // + 1 = 21.
    std::size_t i =
        static_cast<std::size_t>(store::model_record(level, row, nrow) - 1) * static_cast<std::size_t>(ncol) +
        static_cast<std::size_t>(col - 1);
    if (i >= v.size()) throw std::out_of_range("model_value past the end of " + name);
    return v[i];
}

std::vector<float> model_values(int ncol, int nrow, int nlev, const ModelFn& value) {
    std::vector<float> v;
    v.reserve(static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow) * static_cast<std::size_t>(nlev));
    // The same nesting as in write_model, so the result compares directly with what read_model
    // returns.
    for (int l = 1; l <= nlev; ++l)
        for (int r = 1; r <= nrow; ++r)
            for (int c = 1; c <= ncol; ++c) v.push_back(value(c, r, l));
    return v;
}

}  // namespace support
