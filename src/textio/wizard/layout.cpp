/*
 * Reads a text file line by line and turns it into column ends, preview rows or a one-line
 * description, as a layout record directs. The views share one path: open_for_view reports a
 * missing file, LineReader supplies the lines, and Preview writes them to the grid until the file
 * ends or the grid is full. AUTOBREAKS fills the column ends that FIXPREVIEW later draws, so for
 * automatic widths it has to run first. DELIMPREVIEW leaves the cutting to FINDDELIM and only
 * translates its marks for display.
 */
#include "textio/wizard/layout.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"

namespace textio {

namespace {

// The lines of a text file, each read whole and kept to its first
// kLineLength characters, without the line end (LF or CRLF).
class LineReader {
public:
    // A directory is ruled out first because on some platforms fopen opens one for reading and
    // only the reads fail. The handle then stays null, so is_open has to be asked before next,
    // which reads without a check.
    explicit LineReader(const std::string& path) {
        if (!platform::is_directory(path)) f_ = std::fopen(fortio::resolve_path(path).c_str(), "rb");
    }
    ~LineReader() {
        if (f_) std::fclose(f_);
    }
    // The reader owns its FILE; a copy would close the same handle a second time.
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    bool is_open() const { return f_ != nullptr; }

    // False only when no character is left: an empty line gives true with empty text, and a last
    // line without LF is still delivered. Characters beyond kLineLength are read and dropped, so
    // the next call starts on the next line. "A\rB\n" keeps its CR, "AB\r\n" loses it.
    bool next(std::string& line) {
        line.clear();
        int c = std::getc(f_);
        if (c == EOF) return false;
        bool cr = false;  // a CR held back: it ends the line only before LF
        for (; c != EOF && c != '\n'; c = std::getc(f_)) {
            if (cr && line.size() < kLineLength) line.push_back('\r');
            cr = c == '\r';
            if (!cr && line.size() < kLineLength) line.push_back(static_cast<char>(c));
        }
        return true;
    }

private:
    std::FILE* f_ = nullptr;
};

const char* const kMissing = "ERROR: Specified file does not exist:";

// Opens the record's file for a view; a missing file is reported, one that
// cannot be opened is not.
bool open_for_view(const std::string& path, std::optional<LineReader>& in, int& failed) {
    if (!platform::file_exists(path)) {
        platform::ERRBOX(kMissing + path);
        failed = 1;
        return false;
    }
    in.emplace(path);
    if (!in->is_open()) {
        failed = 1;
        return false;
    }
    return true;
}

// A preview grid being filled row by row, at most kPreviewRows rows.
class Preview {
public:
    // Constructed only after the file is open, so a view that fails leaves the grid's old rows
    // alone. The grid is sized to the maximum for filling, and the destructor cuts it back to the
    // rows written.
    explicit Preview(int grid) : k_(platform::kit()), grid_(grid) {
        k_.put_grid_size(grid_, 2, 0);  // no rows, no disabled rows left over
        k_.put_grid_size(grid_, 2, kPreviewRows);
    }
    ~Preview() { k_.put_grid_size(grid_, 2, rows_); }
    bool full() const { return rows_ >= kPreviewRows; }
    // A row; number 0 leaves the line-number cell empty.
    void add(int number, std::string_view text, bool enabled = true) {
        // Checked here as well as in the callers' loops, since FIXPREVIEW can add three rows for
        // one line.
        if (full()) return;
        ++rows_;
        if (number > 0) k_.put_cell(grid_, 1, rows_, std::to_string(number));
        k_.put_cell(grid_, 2, rows_, text);
        if (!enabled) k_.enable_grid_row(grid_, rows_, false);
    }

private:
    platform::Kit& k_;
    int grid_;
    int rows_ = 0;
};

// "----+---10----+---20" ... "----+--500".
std::string ruler() {
    // Each group is ten characters wide, so the last digit of a number stands in the column it
    // names: for 500, "----+", two dashes and "500". The whole ruler has 50 groups.
    std::string r;
    for (int g = 10; g <= 500; g += 10) {
        std::string n = std::to_string(g);
        r += "----+" + std::string(5 - n.size(), '-') + n;
    }
    return r;
}

// The column ends that can be shown in a line of kLineLength characters.
bool shown_end(std::int32_t e) { return e >= 1 && e <= kLineLength; }

}  // namespace

void set_path(TEXTLAYOUT& rec, std::string_view path) {
    rec.path.fill(' ');
    std::copy_n(path.begin(), std::min<std::size_t>(path.size(), kPathLength), rec.path.begin());
}

std::string path_of(const TEXTLAYOUT& rec) {
    return std::string(fortio::rtrim(std::string_view(rec.path.data(), rec.path.size())));
}

DelimiterStyle delimiter_style(const TEXTLAYOUT& rec) {
    DelimiterStyle s;
    s.tab = rec.tab;
    s.comma = rec.comma;
    s.blank = rec.space;
    s.semicolon = rec.semicolon;
    s.other = rec.other;
    s.merge = rec.merge;
    s.other_char = rec.other_char;
    return s;
}

// An end is one past a used column whose right neighbour is blank in every data line. With "AB
// 12" and "A   345", columns 1, 2, 5, 6 and 7 are used and L is 7, which gives the ends 3 and 8.
// If the file cannot be opened, the old ends stay.
void AUTOBREAKS(TEXTLAYOUT& rec, int& failed) {
    const std::string path = path_of(rec);
    if (!platform::file_exists(path)) {
        platform::ERRBOX(kMissing + path);
        failed = 1;
        return;
    }
    LineReader in(path);
    if (!in.is_open()) {
        platform::ERRBOX("ERROR: Could not open file " + path);
        failed = 1;
        return;
    }
    std::array<bool, kLineLength + 1> used{};  // by position, 1-based
    std::size_t L = 0;
    std::string line;
    for (int number = 1; in.next(line); ++number) {
        if (number < rec.first_line) continue;
        const std::size_t n = fortio::len_trim(line);
        L = std::max(L, n);
        // Only the blank counts as empty, so a tab marks its column as used.
        for (std::size_t p = 0; p < n; ++p)
            if (line[p] != ' ') used[p + 1] = true;
    }
    rec.ends.fill(0);
    std::size_t slot = 0;
    // The limit on slot keeps one place free for the end after the longest line. The test is
    // written k + 1 <= L because L - 1 would wrap around for a file without data, where the single
    // end becomes 1.
    for (std::size_t k = 1; k + 1 <= L && slot < kColumnEnds - 1; ++k)
        if (used[k] && !used[k + 1]) rec.ends[slot++] = static_cast<std::int32_t>(k + 1);
    rec.ends[slot] = static_cast<std::int32_t>(L + 1);
}

void FIXPREVIEW(const TEXTLAYOUT& rec, int grid, int& failed) {
    std::optional<LineReader> in;
    if (!open_for_view(path_of(rec), in, failed)) return;
    auto& k = platform::kit();
    k.put_grid_current(grid, 1, rec.first_line + 8);
    // Built once for the repeated marker rows. The ends may come from the user in any order, so
    // the string only grows, and values outside the line, such as 0 for an empty slot, are passed
    // over.
    std::string markers;
    for (std::int32_t e : rec.ends)
        if (shown_end(e)) {
            if (markers.size() < static_cast<std::size_t>(e)) markers.resize(static_cast<std::size_t>(e), ' ');
            markers[static_cast<std::size_t>(e - 1)] = '|';
        }
    const std::string rule = ruler();
    Preview view(grid);
    std::string line;
    for (int number = 1; !view.full() && in->next(line); ++number) {
        if (number < rec.first_line) {
            view.add(number, line, false);
            continue;
        }
        if (rec.kind == 3) {
            if ((number - std::max(rec.first_line, 1)) % 7 == 0) {
                view.add(0, rule);
                view.add(0, markers);
            }
            view.add(number, line);
            continue;
        }
        for (std::int32_t e : rec.ends)
            if (shown_end(e)) {
                // Short lines are widened so that the bar shows there too. It replaces the
                // character at that position in the displayed copy.
                if (line.size() < static_cast<std::size_t>(e)) line.resize(static_cast<std::size_t>(e), ' ');
                line[static_cast<std::size_t>(e - 1)] = '|';
            }
        view.add(number, line);
    }
}

void DELIMPREVIEW(const TEXTLAYOUT& rec, int grid, int& failed) {
    std::optional<LineReader> in;
    if (!open_for_view(path_of(rec), in, failed)) return;
    const DelimiterStyle style = delimiter_style(rec);
    // A "|" of the data stays as it is unless it is itself a delimiter.
    const bool bar_delimits = style.other == 1 && style.other_char == '|';
    Preview view(grid);
    std::string line, marked, shown;
    DelimiterTable at{};
    for (int number = 1; !view.full() && in->next(line); ++number) {
        FINDDELIM(style, line, marked, at);
        const std::string_view m = fortio::rtrim(marked);
        shown.clear();
        for (std::size_t p = 0; p < m.size(); ++p) {
            // FINDDELIM writes "|" over each delimiter it counts, so a bar that the line itself
            // has at that place is data. With comma as the delimiter, "a|b,c" is marked "a|b|c"
            // and shown as "a|b <> c".
            if (m[p] == '|' && (bar_delimits || p >= line.size() || line[p] != '|'))
                shown += " <> ";
            else
                shown += m[p];
        }
        view.add(number, shown, number >= rec.first_line);
    }
}

void RAWPREVIEW(std::string_view path, int grid, int& failed) {
    std::optional<LineReader> in;
    if (!open_for_view(std::string(fortio::rtrim(path)), in, failed)) return;
    Preview view(grid);
    std::string line;
    for (int number = 1; !view.full() && in->next(line); ++number) view.add(number, line);
}

std::string LAYOUTTEXT(const TEXTLAYOUT& rec) {
    std::string t;
    // Any kind other than 1 and 2 is described as user-defined.
    if (rec.kind == 1) {
        t = "File is";
        const std::string quoted = std::string("\"") + rec.other_char + "\"";
        const struct {
            std::int32_t on;
            std::string name;
        } flags[] = {{rec.tab, "Tab"}, {rec.comma, "Comma"}, {rec.space, "Space"}, {rec.semicolon, "Semicolon"},
                     {rec.other, ""}};
        bool first = true;
        // The entry with the empty name stands for the other character, shown in quotes. Tab and
        // comma together give "File is Tab+Comma delimited."
        for (const auto& f : flags) {
            if (f.on != 1) continue;
            if (f.name.empty())
                t += (first ? "" : "+") + quoted;
            else
                t += (first ? " " : "+") + f.name;
            first = false;
        }
        t += " delimited.";
        if (rec.merge != 0) t += "  Consecutive delimiters count as one.";
    } else if (rec.kind == 2) {
        t = "File is Fixed Width, with automatic column selection.";
    } else {
        t = "File is Fixed Width, with user-defined column selection.";
    }
    return fortio::pad(t, 128);
}

}  // namespace textio
