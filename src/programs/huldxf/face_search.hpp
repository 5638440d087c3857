// The outer faces of one output root's selection.
//
// The work file HULDXF.TMP holds one line per selected block, "(3I4)":
// column (characters 1-4), row (5-8), level (9-12), written level by level,
// row by row, by ascending column. The search reads it three times:
//
//   pass    side  key of a line     along   order of the file
//   column  1     row, level        column  as written
//   row     2     column, level     row     after cmsort /S=1,4 /S=9,4 /S=5,4
//   level   3     column, row       level   after cmsort /S=1,4 /S=5,4 /S=9,4
//
// Within a line every run of consecutive coordinates m..n gives its low
// face on boundary m - 1 (high-side flag true) and then its high face on
// boundary n (false); faces between two selected blocks never come up, and
// a run at the window's edge gets its face there. A line may be of any
// length. Each sort writes HULDXF2.TMP, which is copied over HULDXF.TMP
// and deleted; the sort tool has exited by then, so nothing is waited for
// but a channel of this program that still holds the work file.
//
//   if (huldxf::face_search(files)) ... root completed: work file gone,
//                                       DONEHOOK called, files finished
#pragma once

#include <cstdint>
#include <string_view>

#include "programs/huldxf/faces.hpp"

namespace huldxf {

constexpr int kWorkChannel = 8;
inline constexpr std::string_view kWorkFile = "HULDXF.TMP";
inline constexpr std::string_view kSortedFile = "HULDXF2.TMP";

// The faces of the lines of one pass: feed the work-file lines in their
// order, then end(). Each face goes to `files` (side, column, row, level,
// high-side flag); false once a face could not be written.
class LinePass {
public:
    LinePass(int side, RootFiles& files) : side_(side), files_(files) {}
    bool block(int col, int row, int lev);
    bool end();

private:
    bool face(int boundary, bool high);

    int side_;
    RootFiles& files_;
    bool in_line_ = false;
    int key_[2] = {-1, -1};  // the two fixed indices of the current line
    int last_ = 0;           // its last coordinate so far
};

// Reads a work-file line "(3I4)": blank fields are 0, a line shorter than
// 12 characters reads as blank-padded. False when a field is no integer.
bool read_work_line(std::string_view line, int& col, int& row, int& lev);

// The whole search of a root (the work file closed, holding `blocks`
// lines): true when it reached its end. A failed step has shown its
// message; a sorted file without the lines of the work file is a failed
// sort.
bool face_search(RootFiles& files, std::int64_t blocks);

}  // namespace huldxf
