// Column blocks, heading lines and row layouts of the detailed statements.
//
// Process p's block spans columns start(p)..end(p): start(1) = 6,
// end(1) = 8 n(1) + 39; start(p) = end(p - 1) + 1, end(p) = end(p - 1) +
// 8 n(p) + 34. Columns 1..5 carry the rock code or "  ALL"; a block is 34
// columns of cut-off, volume and tonnage, then 8 per grade item.
#include <algorithm>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "programs/shlton/resrpt.hpp"

namespace shlton {

// Columns count from 1, and col must not be less. A short line is filled with blanks up to the
// text, a long one is overwritten in place and keeps its length: "X" at column 5 of "AB" gives "AB
// X".
void put_at(std::string& line, int col, std::string_view text) {
    const auto at = static_cast<std::size_t>(col - 1);
    if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
    line.replace(at, text.size(), text);
}

// The result is exactly width characters; longer text is cut at the right. An odd blank goes to
// the right: "ABC" in 8 gets 2 blanks before and 3 after.
std::string centred(std::string_view text, std::size_t width) {
    const std::string_view t = fortio::trim(text);
    if (t.size() >= width) return std::string(t.substr(0, width));
    return fortio::pad(std::string((width - t.size()) / 2, ' ') + std::string(t), width);
}

namespace {

// Gives eight fields whatever the item count, such as "F8.2,F8.3,...". As in Fortran formats,
// fields without a value are not written, so row_group may pass fewer grades.
std::string grades_spec(const std::array<int, 8>& d) {
    std::string s;
    for (int k = 0; k < 8; ++k) s += (k ? ",F8." : "F8.") + std::to_string(d[static_cast<std::size_t>(k)]);
    return s;
}

}  // namespace

void Resrpt::build_layouts() {
    const int np = NUMPROC();
    // Must run in process order, as each block starts after the one before. With 3 and 2 items the
    // blocks are columns 6 to 63 and 64 to 113.
    for (int p = 1; p <= np; ++p) {
        const std::size_t i = idx(p);
        const int n = nitems(p);
        colstart_[i] = p == 1 ? 6 : colend_[i - 1] + 1;
        colend_[i] = p == 1 ? 8 * n + 39 : colend_[i - 1] + 8 * n + 34;
    }

    // Five heading lines.
    const int base = kvr_->IBASE();
    heads_.fill(std::string());
    put_at(heads_[2], 1, seam_ ? " SEAM" : " ROCK");
    put_at(heads_[3], 1, seam_ ? " CODE" : " TYPE");
    put_at(heads_[4], 1, " ----");
    for (int p = 1; p <= np; ++p) {
        const int s = colstart(p), e = colend(p);
        // A single process gets no name, and its first heading line stays empty.
        if (np >= 2) {
            const std::string name(fortio::rtrim(kvr_->process_name(p)));
            const int m = static_cast<int>(name.size());
            // Centres the name on the block: columns 6 to 63 and a name of 4 give column 32. The
            // lower limit of 1 keeps a long name within what put_at accepts.
            put_at(heads_[0], std::max(static_cast<int>((s + e) * 0.5) - m / 2, 1), name);
        }
        // The rule ends exactly at the last column of the block: from 9, 55 dashes reach 63.
        put_at(heads_[1], s + 3, std::string(static_cast<std::size_t>(e - s - 2), '-'));
        put_at(heads_[2], s, "    CUTOFF     VOLUME     TONNAGE ");
        put_at(heads_[3], s + 4, itemlab(p, base) + "     " + vol_word() + "     " + ton_word());
        put_at(heads_[4], s, "   --------   --------   --------");
        for (int k = 1; k <= nitems(p); ++k) {
            // Two blanks and a six-character label fill the 8 columns of an item, in step with the
            // F8 fields of the rows.
            const int c = s + 34 + 8 * (k - 1);
            put_at(heads_[2], c, "  " + itemlab(p, k));
            put_at(heads_[3], c, "  " + itemtype(p, k));
            put_at(heads_[4], c, "  ------");
        }
    }

    // Row layouts with the decimals inserted; cut-offs of the all-rocks rows
    // take process 1's decimals in every block.
    const int d0_1 = decimals(1, base);
    for (int p = 1; p <= np; ++p) {
        std::array<int, 8> d{};
        for (int k = 1; k <= 8; ++k) d[static_cast<std::size_t>(k - 1)] = decimals(p, k);
        const std::string g = grades_spec(d);
        const std::string d0 = std::to_string(decimals(p, base));
        Layouts& L = rows_[idx(p)];
        // Process 1's layouts start at column 1 and include the code or ALL; the others start at
        // their own block. Past that, each kind takes 34 columns before the grades: 11 for the
        // cut-off or TOTAL, 22 for volume and tonnage, 1 blank.
        if (p == 1) {
            L.rock.emplace("(1X,I4,F11." + d0 + ",2(1X,F10.0),1X," + g + ")");
            L.rock_total.emplace("(1X,I4,6X,'TOTAL',2F11.0,1X," + g + ")");
            L.all.emplace("('  ALL',F11." + d0 + ",2F11.0,1X," + g + ")");
            L.level_total.emplace("('  ALL',6X,'TOTAL',2F11.0,1X," + g + ")");
        } else {
            L.rock.emplace("(F11." + d0 + ",2(1X,F10.0),1X," + g + ")");
            L.rock_total.emplace("(6X,'TOTAL',2F11.0,1X," + g + ")");
            L.all.emplace("(F11." + std::to_string(d0_1) + ",2F11.0,1X," + g + ")");
            L.level_total.emplace("(6X,'TOTAL',2F11.0,1X," + g + ")");
        }
    }
}

// Writes one process's cells into line at their fixed columns, so blocks can be skipped. The
// volume comes in unconverted and goes through VOLCONV here; the caller works out the grades.
void Resrpt::row_group(std::string& line, Row kind, int p, int code, double cutoff, double volume, double tonnage,
                       std::span<const double> grades) const {
    const Layouts& L = rows_[idx(p)];
    std::vector<fortio::Value> v;
    v.reserve(12);
    // The values must follow the order of the layout's fields. The all-rocks layouts hold ALL as
    // fixed text and take no code, and the total layouts take no cut-off.
    if (p == 1 && (kind == Row::Rock || kind == Row::RockTotal)) v.emplace_back(code);
    if (kind == Row::Rock || kind == Row::All) v.emplace_back(cutoff);
    v.emplace_back(VOLCONV(volume));
    v.emplace_back(tonnage);
    for (int k = 0; k < nitems(p); ++k) v.emplace_back(grades[static_cast<std::size_t>(k)]);
    const fortio::Format& f = kind == Row::Rock        ? *L.rock
                              : kind == Row::RockTotal ? *L.rock_total
                              : kind == Row::All       ? *L.all
                                                       : *L.level_total;
    const std::vector<std::string> out = f.write(v);
    // Process 1 starts at column 1 and so writes over what row_code put there, with the same text.
    put_at(line, p == 1 ? 1 : colstart(p), out.empty() ? std::string() : out.front());
}

// Fills columns 1 to 5 on its own, for rows in which process 1 may have no block.
void Resrpt::row_code(std::string& line, Row kind, int code) const {
    put_at(line, 1, kind == Row::Rock || kind == Row::RockTotal ? " " + fortio::fmt_i(code, 4) : "  ALL");
}

void Resrpt::write_heading_lines(int channel) const {
    auto& out = fortio::channels().text(channel);
    // All five lines are written, an empty one too, so the page head has the same height for any
    // number of processes.
    for (const std::string& h : heads_) out.write_line(fortio::rtrim(h));
}

}  // namespace shlton
