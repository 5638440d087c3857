/*
 * Builds the printed heading of a report, the banner line of its pages, and the short texts and
 * number formats that go with model values. RPTHEAD writes its lines in a fixed order to the
 * channel it is given, with label_number, grid_axis_line and write_count_lines supplying parts of
 * them. LABCOPY reloads the project file into the shared store record; MODLABEL reads that record
 * without loading it, so the project must be loaded first. Columns line up by character count,
 * which is why the pieces are padded to fixed widths.
 */
#include "frame/report.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/freeunit.hpp"
#include "platform/boxes.hpp"
#include "platform/timetext.hpp"
#include "store/definitions.hpp"

namespace frame {

using fortio::fmt_f;
using fortio::fmt_i;
using fortio::pad;

namespace {

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// Keeps a label count within the label tables, so the loops below cannot index past them; a
// negative count becomes 0.
int count_of(std::int32_t n) { return std::clamp<std::int32_t>(n, 0, store::kMaxLabels); }


}  // namespace

// ---------------------------------------------------------------- heading

std::string label_number(int j) {
    // Right-aligned in two characters: 7 gives " 7", 42 gives "42", and 100 no longer fits.
    if (j >= 100) return "**";
    std::string s(2, ' ');
    if (j >= 10) s[0] = static_cast<char>('0' + j / 10);
    s[1] = static_cast<char>('0' + j % 10);
    return s;
}

// The copy matters when the caller passes the shared record: LABCOPY reloads that record halfway,
// and the names, counts and grid figures must come from one state.
void RPTHEAD(const store::Project& given, std::string_view run_title, int channel) {
    const store::Project p = given;  // the project file is read again below
    auto& out = fortio::channels().text(channel);
    const std::string version = fmt_f(kVersion, 4, 2);
    const std::string time = platform::QXTIME(64);

    out.write_line(blanks(55) + " *** STRATIVA ***");
    out.write_line("");
    out.write_line(blanks(55) + "DEPOSIT MODELLING AND ");
    out.write_line(blanks(55) + "MINE PLANNING SYSTEM  ");
    out.write_line(blanks(55) + "    (Version " + version + ") ");
    out.write_line("");
    out.write_line("");
    out.write_line(" CURRENT TIME  : " + time);
    out.write_line("");
    out.write_line(" PROJECT TITLE : " + pad(p.title, 64));
    out.write_line("");
    out.write_line(" RUNTIME TITLE : " + pad(run_title, 64));
    out.write_line("");
    out.write_line(blanks(29) + "LABELS");
    out.write_line(" SAMPLE    LABELS" + blanks(7) + "COMPOSITE LABELS" + blanks(7) + "GRADE     LABELS");
    out.write_line("");

    store::LabelTable desc;
    const int seam = LABCOPY(desc);
    const int ns = count_of(p.n_sample_labels), nc = count_of(p.n_composite_labels), ng = count_of(p.n_grade_labels);
    auto column = [](int j, int n, const store::LabelTable& names) {
        // The filler is as wide as a filled cell, 2 + 8 + 6 = 16 characters, so the columns to its
        // right stay aligned.
        if (j > n) return blanks(2) + blanks(8) + blanks(6);
        return label_number(j) + blanks(8) + pad(names[static_cast<std::size_t>(j - 1)], 6);
    };
    // The longest list sets the row count: with 3 sample, 1 composite and 5 grade labels, rows 4
    // and 5 carry just a grade label.
    for (int j = 1; j <= std::max({ns, nc, ng}); ++j) {
        const std::string d = j <= ng ? pad(desc[static_cast<std::size_t>(j - 1)], 64) : blanks(64);
        out.write_line(" " + column(j, ns, p.LABSNAM) + blanks(7) + column(j, nc, p.LABCNAM) + blanks(7) +
                       column(j, ng, p.LABGNAM) + " [" + d + "]");
    }
    if (seam == 1) {
        out.write_line("");
        out.write_line("");
        out.write_line(" SEAM MODELING MODE: " + BLANK64());
    }
    out.write_line("");
    out.write_line("");
    out.write_line(" ORIGIN IS LOCATED AT " + fmt_f(p.origin_east, 12, 2) + "  EAST  " + fmt_f(p.origin_north, 12, 2) +
                   "  NORTH  " + fmt_f(p.origin_elev, 12, 2) + "  ELEVATION");
    out.write_line(" ROTATION ANGLE FROM NORTH CLOCKWISE TO THE LEFT BOUNDARY IS : " + fmt_f(p.rotation, 7, 2));
    out.write_line("");
    out.write_line("");
    out.write_line(grid_axis_line("COLUMN", p.NCOL, p.col_size, p.unit));
    out.write_line(grid_axis_line("ROW", p.NROW, p.row_size, p.unit));
    out.write_line(grid_axis_line("LEVEL", p.NLEV, p.lev_size, p.unit));
    out.write_line("");
    out.write_line("");
    write_count_lines(channel, p);
}

// The padding puts the colons in the same columns for each axis, although COLUMNS, ROWS and LEVELS
// differ in length.
std::string grid_axis_line(std::string_view axis, std::int32_t count, float size, std::string_view unit) {
    const std::string a(axis);
    return " NUMBER OF " + pad(a + "S", 9) + ": " + fmt_i(count, 4) + blanks(44) + " " + pad(a + " DIMENSION", 19) +
           ": " + fmt_f(size, 8, 2) + blanks(2) + pad(unit, 6);
}

void write_count_lines(int channel, const store::Project& p) {
    auto& out = fortio::channels().text(channel);
    out.write_line(" NUMBER OF SAMPLE DRILLHOLES CURRENTLY ENTERED    : " + fmt_i(p.sample_holes, 9) + blanks(9) +
                   " NUMBER OF COMPOSITE DRILLHOLES CURRENTLY ENTERED : " + fmt_i(p.composite_holes, 9));
    out.write_line(" NUMBER OF SAMPLE ASSAY VALUES                    : " + fmt_i(p.sample_assays, 9) + blanks(9) +
                   " NUMBER OF COMPOSITE ASSAY VALUES                 : " + fmt_i(p.composite_assays, 9));
}

std::string page_banner() { return "\f Strativa Mine Planning Software  -  Version " + fmt_f(kVersion, 4, 2); }

void PRTHEAD(int channel, int& page) {
    // When the marker file exists, nothing is written and the page number stays put.
    if (fortio::exists_any_case(kNoPrintHeadFile)) return;
    auto& out = fortio::channels().text(channel);
    out.write_line(page_banner() + blanks(67) + "Page" + fmt_i(page, 8));
    out.write_line("");
    ++page;
}

// Refills the shared project record from the file as a side effect, so references to it see the
// new values. Entries past the grade label count become blanks, which leaves no slot of desc
// stale.
int LABCOPY(store::LabelTable& desc) {
    store::PROJLOAD();
    const store::Project& p = store::project();
    const int n = count_of(p.n_grade_labels);
    for (int i = 0; i < store::kMaxLabels; ++i)
        desc[static_cast<std::size_t>(i)] = i < n ? pad(p.grade_texts[static_cast<std::size_t>(i)], 64) : blanks(64);
    return p.seam_mode;
}

// ---------------------------------------------------------------- label texts

void MODLABEL(int type, int& label, int sub, std::string_view name, std::string& text) {
    // The label belongs to the caller, who sees the clamped number: -3 comes back as 0.
    label = std::clamp(label, 0, store::kMaxLabels);
    sub = std::clamp(sub, 1, 6);
    const store::Project& p = store::project();
    const bool seam = p.seam_mode == 1;
    // Label 0 has no name entry; mapping it to index 0 avoids a wrapped index, and the cases below
    // deal with 0 before using L.
    const auto L = static_cast<std::size_t>(std::max(label, 1) - 1);
    auto set = [&text](std::string_view s) { text = pad(s, 30); };
    text = pad(text, 30);  // where no text is defined it stays as it was

    switch (type) {
        case 1:
            if (label == 0) set(name);
            else set(label > p.n_sample_labels ? "??????" : pad(p.LABSNAM[L], 6));
            break;
        case 2: {
            if (sub >= 5) break;
            if (label == 0) {
                if (sub == 1) {
                    set("Original Topo Surface");
                    break;
                }
                // Label 0 means the original surface just for sub 1; the other kinds fall back to
                // label 1, and the caller's label changes too.
                label = 1;
            }
            if (sub == 1) {
                set("Surface Model Number " + fmt_i(label, 2));
            } else if (sub == 2) {
                set("Thickness Model Number " + fmt_i(label, 2));
            } else {
                store::SeamList seams;
                store::SEAMREAD(FREEUNIT(15), seams);
                const std::string code = fmt_i(seams.codes[static_cast<std::size_t>(label - 1)], 4);
                set((sub == 3 ? "Top of Seam Code " : "Adjusted Top of Seam Code ") + code);
            }
            break;
        }
        case 3: set(seam ? "FLTZON" : "ROCK"); break;
        case 4:
            if (label == 0) set(name);
            else set(label > p.n_composite_labels ? "??????" : pad(p.LABCNAM[L], 6));
            break;
        case 5: {
            // A project without seams ignores the name here; a seam project uses it unless it is
            // blank.
            if (label == 0) {
                if (!seam) set("ROCK");
                else set(fortio::len_trim(name) > 0 ? name : std::string_view("FLTZON"));
                break;
            }
            static constexpr const char* kGrade[6] = {"Kriged Grade ",    "Kriged Error ",  "Inv. Dist. Grade ",
                                                      "Inv. Dist. Error ", "Polygon Grade ", "Triang. Grade "};
            static constexpr const char* kQuality[6] = {"Kriged Quality ",   "Kriged Error ",    "Inv. Dist. Quality ",
                                                        "Inv. Dist. Error ", "Polygon Quality ", "Triang. Quality "};
            set(std::string((seam ? kQuality : kGrade)[sub - 1]) + pad(p.LABGNAM[L], 6));
            break;
        }
        case 6:
            if (label == 0) {
                set("Org. Topo");
            } else {
                // The caller's label is lowered too: 100 comes back as 99, which fits the two
                // digits.
                label = std::min(label, 99);
                set("Cone " + fmt_i(label, 2) + " Topo");
            }
            break;
        case 15:
            if (label > 0) set(pad(p.LABGNAM[L], 6));
            break;
        default: platform::ERRBOX("ILLEGAL ITYPE SENT TO MODLABEL"); break;
    }
}

std::string BLANK64() { return blanks(64); }

// ---------------------------------------------------------------- number format

std::string rfmt(float value) {
    // Picks a format by size: exponent form above 10,000,000, otherwise ten columns with a number
    // of decimals that follows the value. The sign plays no part, and the result is the format
    // text itself, blank-padded to 12 characters.
    const float a = std::fabs(value);
    if (a > 100000000.0f) return pad("(E11.1)", 12);
    if (a > 10000000.0f) return pad("(E11.2)", 12);
    if (a == 0.0f) return pad("(F10.0)", 12);

    const std::string text = fmt_f(a, 15, 6);
    int zeros = 0;
    for (std::size_t i = text.size(); i > 0 && zeros < 6 && text[i - 1] == '0'; --i) ++zeros;
    int lo = 1, hi = 1;  // 100000 to 10000000
    if (a < 1.0f) lo = 3, hi = 6;
    else if (a < 10.0f) lo = 2, hi = 5;
    else if (a < 100.0f) lo = 1, hi = 4;
    else if (a < 10000.0f) lo = 0, hi = 3;
    else if (a < 100000.0f) lo = 0, hi = 2;
    // Six minus the trailing zeros is the number of decimals in use, held to the range for the
    // size. 12.5 becomes 12.500000 with five zeros, giving (F10.1); 0.25 has four zeros and would
    // need 2 decimals, but the minimum of 3 gives (F10.3).
    const int d = std::clamp(6 - zeros, lo, hi);
    return pad("(F10." + std::to_string(d) + ")", 12);
}

}  // namespace frame
