// The layout of a text file (delimited, or fixed width with automatic or
// user-defined column ends, and the line its data begin on), and the views
// of the file under a layout that fill the layout pages' preview grids.
//
//   textio::TEXTLAYOUT rec;
//   textio::set_path(rec, "BLOCKS.TXT");
//   rec.kind = 2;
//   int failed = 0;
//   textio::AUTOBREAKS(rec, failed);               // rec.ends from the file
//   platform::kit().dialog_load(platform::kDlgTextAutoWidths);
//   textio::FIXPREVIEW(rec, 1001, failed);         // grid 1001 of that page
//   std::string d = textio::LAYOUTTEXT(rec);       // 128 characters
//
// Grids are controls of the kit's current dialog; their rows hold the line
// number in column 1 and the text in column 2. Failures are shown in error
// boxes and leave `failed` 1; a success leaves it as it was.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "textio/delimiter.hpp"

namespace textio {

constexpr int kPathLength = 512;
constexpr int kColumnEnds = 104;
// Rows a preview fills at most, also counting ruler and marker rows.
constexpr int kPreviewRows = 1028;

struct TEXTLAYOUT {
    std::array<char, kPathLength> path;  // blank-padded
    std::int32_t kind = 1;  // 1 delimited, 2 fixed width automatic, 3 fixed width user-defined
    std::int32_t tab = 0, comma = 0, space = 0, semicolon = 0, other = 0;  // 1: a delimiter
    std::int32_t merge = 0;  // 1: a run of delimiters counts as one
    std::array<std::int32_t, kColumnEnds> ends{};  // column end positions, 0 an empty slot
    std::int32_t first_line = 1;  // lines before it are headers
    char other_char = ' ';

    TEXTLAYOUT() { path.fill(' '); }
    bool operator==(const TEXTLAYOUT&) const = default;
};

void set_path(TEXTLAYOUT& rec, std::string_view path);
// The path without its trailing blanks.
std::string path_of(const TEXTLAYOUT& rec);
// The record's delimiter flags as FINDDELIM reads them.
DelimiterStyle delimiter_style(const TEXTLAYOUT& rec);

// The column ends found in the file's data lines: after every column that
// is blank in all of them, and one after the longest line. At most 103
// ends are kept before that last one.
void AUTOBREAKS(TEXTLAYOUT& rec, int& failed);
// Fixed-width view: header rows disabled; for kind 3 a ruler and a marker
// row before every seventh data line starting with the first, for the
// other kinds "|" over the character at each column end.
void FIXPREVIEW(const TEXTLAYOUT& rec, int grid, int& failed);
// Delimited view: each line cut by FINDDELIM, its delimiters shown as
// " <> "; header rows disabled.
void DELIMPREVIEW(const TEXTLAYOUT& rec, int grid, int& failed);
// The lines as they are, every row enabled.
void RAWPREVIEW(std::string_view path, int grid, int& failed);
// One line describing the layout, blank-padded to 128 characters.
std::string LAYOUTTEXT(const TEXTLAYOUT& rec);

}  // namespace textio
