// Block presort outputs for tests: the point file, the hole file and the
// sort stream, written through the presort's record layouts and the
// frame's stream writer.
//
//   std::vector<support::PresortPoint> pts = {{5, 5, 5, 1.5f}, {15, 5, 5, 2.5f}};
//   support::SortEntries s;
//   s.level(1).block({1, 2}).not_searched(3).block({}).end();
//   support::write_presort(4, 1, pts, s.values, 0);  // NBRBL401S.DAT, .TMP, _DH.TMP
//
// The stream values are the logical stream (level numbers, counts, point
// numbers, -1 markers, -2 at the end); the writer codes the runs.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace support {

struct PresortPoint {
    float x = 0, y = 0, z = 0, v = 0;
    float u = 0;  // U.K. value, written only into 20-byte records
    std::string hole = "DH1";
    float from = 0, to = 1, rock = 1;
};

// The logical stream of a presort.
struct SortEntries {
    std::vector<std::int32_t> values;
    SortEntries& level(std::int32_t L) {
        values.push_back(L);
        return *this;
    }
    // A searched block with its point numbers (empty: count 0).
    SortEntries& block(std::initializer_list<std::int32_t> points) { return block(std::vector<std::int32_t>(points)); }
    SortEntries& block(const std::vector<std::int32_t>& points) {
        values.push_back(static_cast<std::int32_t>(points.size()));
        values.insert(values.end(), points.begin(), points.end());
        return *this;
    }
    SortEntries& not_searched(int count = 1) {
        values.insert(values.end(), static_cast<std::size_t>(count), -1);
        return *this;
    }
    SortEntries& end() {
        values.push_back(-2);
        return *this;
    }
};

// Point file records of 16 bytes (nuk 0) or 20 bytes (nuk 1).
void write_point_file(const std::string& path, const std::vector<PresortPoint>& points, int nuk);
// Hole file records (24 bytes), one per point.
void write_hole_file(const std::string& path, const std::vector<PresortPoint>& points);
// A sort stream holding the logical values; the last record is written
// when the values end with -2 (the writer's end), else the stream is cut
// after its full records.
void write_sort_stream(const std::string& path, const std::vector<std::int32_t>& values);
// The point presort's four files (NBRPTS<t><nn>S.DAT, .TMP with the rock
// code after the value, _DH.TMP of 56 bytes and the target list .REC with
// the point numbers 1..N) for the given points and logical stream. The
// stream holds one entry per point: use SortEntries::block for each.
void write_point_presort(int itsort, int label, const std::vector<PresortPoint>& points,
                         const std::vector<std::int32_t>& stream, int nuk);

// The logical values of a sort stream, through the stream reader, up to
// and including -2 (or all there are).
std::vector<std::int32_t> read_stream(const std::string& name);

// The three files of data type `itsort` and label `label` in the working
// folder: NBRBL<t><nn>S.DAT, NBRBL<t><nn>.TMP, NBRBL<t><nn>_DH.TMP.
void write_presort(int itsort, int label, const std::vector<PresortPoint>& points,
                   const std::vector<std::int32_t>& stream, int nuk = 0);

}  // namespace support
