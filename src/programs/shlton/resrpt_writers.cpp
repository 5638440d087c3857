// The pieces the reserve statements share: page line, heading blocks, basis
// notes, bench tables, CSV rows, the volume conversion and the copies.
#include <algorithm>
#include <map>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "platform/fileops.hpp"
#include "programs/shlton/resrpt.hpp"

namespace shlton {

namespace {

fortio::TextFile& out(int channel) { return fortio::channels().text(channel); }

// Appends `text` and fills the group begun at `start` to `width` characters.
void fill_to(std::string& line, std::size_t start, std::size_t width) {
    // Only lengthens: a group already wider than `width` keeps its full text.
    if (line.size() < start + width) line.resize(start + width, ' ');
}

std::string model_name(int label, int subtype) {
    std::string text(30, ' ');
    frame::MODLABEL(5, label, subtype, "", text);
    return fortio::pad(text, 30);
}


}  // namespace

// Waste and low grade per unit of ore: total 400 with ore 100 gives 3.00. No ore, or a ratio above
// the limit, gives 99.99, which still fits the six-character field of BENCHROW.
float strip_ratio(double total, double ore) {
    if (!(ore > 0.0)) return 99.99f;
    const float sr = static_cast<float>(total / ore - 1.0);
    return sr > 99.99f ? 99.99f : sr;
}

// ---------------------------------------------------------------------------
// Page line and heading blocks

void Resrpt::PAGEHEAD(int channel, int& page) const {
    // Without headings the page number does not advance either. The caller owns the counter, so
    // each statement can number its own pages.
    if (noheading_) return;
    out(channel).write_line(frame::page_banner() + std::string(41, ' ') + fortio::pad(stamp_, 20) + "Page" +
                            fortio::fmt_i(page, 8));
    ++page;
}

void Resrpt::pit_pair_block(int channel) const {
    auto& o = out(channel);
    o.write_line("");
    o.write_line("");
    o.write_line(" PIT RESERVES FOR MATERIAL BETWEEN: ");
    o.write_line("    UPPER PIT (" + fortio::fmt_i(shl_->get_int("ITOP"), 3) + "): " + fortio::pad(upper_, 64));
    o.write_line("    LOWER PIT (" + fortio::fmt_i(shl_->get_int("IBOTTOM"), 3) + "): " + fortio::pad(lower_, 64));
}

void Resrpt::polygon_line(int channel, bool right_aligned) const {
    // The line appears only for run status 2; otherwise not even the blank line is written.
    if (run_.status != 2) return;
    std::string title = fortio::pad(run_.title, 64);
    if (right_aligned) {
        // Moves the trailing blanks to the front: a 20-character title gets 44 leading blanks. The
        // view points into title, which is safe to reassign because the new string is complete
        // before the assignment.
        const std::string_view cut = fortio::rtrim(title);
        title = std::string(64 - cut.size(), ' ') + std::string(cut);
    }
    out(channel).write_line("");
    out(channel).write_line(" POLYGON LIMIT FILE TITLE: " + title);
}

void Resrpt::no_tonnage_notes(int channel) const {
    for (int r = 1; r <= counts_.NRCKS; ++r)
        if (!rock_found(r))
            out(channel).write_line(std::string(" *** NOTE:  No tonnage of ") + (seam_ ? "Seam Code" : "Rock Type") + " " +
                                    fortio::fmt_i(pass_.IRPT[static_cast<std::size_t>(r - 1)], 4) + " was found.");
}

// States what the tonnages rest on. The density part is written in either case, as a model name or
// as one factor per rock; the void, ore indicator and sub-category parts appear only when the pass
// used them.
void Resrpt::BASISNOTE(int channel) const {
    auto& o = out(channel);
    o.write_line("");
    if (pass_.counts.VARDENS == 1) {
        o.write_line(" NOTE: Reserves are based on variable density model " +
                     model_name(pass_.density.label, pass_.density.subtype));
    } else {
        o.write_line(" Fixed Density Factors were Used for each Rock Code");
        for (int r = 1; r <= counts_.NRCKS; ++r)
            o.write_line(" Rock Code " + fortio::fmt_i(pass_.IRPT[static_cast<std::size_t>(r - 1)], 4) +
                         " Density Factor: " + fortio::fmt_f(pass_.MYDENS[static_cast<std::size_t>(r - 1)], 10, 4));
    }
    if (pass_.void_model.used) {
        o.write_line("");
        o.write_line(" NOTE: Void Fraction model " + model_name(pass_.void_model.label, pass_.void_model.subtype) +
                     " was used in calculating reserves.");
    }
    if (pass_.ore_indicator.used) {
        o.write_line("");
        o.write_line(" NOTE: Ore Indicator model " +
                     model_name(pass_.ore_indicator.label, pass_.ore_indicator.subtype) +
                     " was used in calculating reserves.");
    }
    if (pass_.SUBCATEGORY == 1) {
        o.write_line("");
        o.write_line(" NOTE: Reserves have been classified based on Sub-Category model " +
                     model_name(pass_.CATLABEL, pass_.CATMODEL));
        // The pass counts the blocks of other categories as waste only for
        // LTYPE 1; for any other value it leaves them out.
        if (pass_.LTYPE == 1)
            o.write_line(" Ore tonnages for Subcategories NOT matching the following codes were converted to waste:");
        else
            o.write_line(" All tonnages for Subcategories NOT matching the following codes were ignored:");
        // Lists only the codes switched on in USESUB, as these are the ones that count as
        // matching.
        for (std::size_t i = 0; i < pass_.SUBROCK.size(); ++i)
            if (pass_.USESUB[i] == 1)
                o.write_line("     " + fortio::fmt_i(pass_.SUBROCK[i], 5) + " " + fortio::pad(pass_.NAMESUB[i], 32));
    }
}

void Resrpt::project_title_lines(int channel) const {
    auto& o = out(channel);
    o.write_line(" PROJECT TITLE : " + fortio::pad(store::project().title, 64));
    o.write_line("");
    o.write_line("");
}

void Resrpt::thousands_line(int channel, int indent) const {
    // Writes nothing when thousands are off, which is why the line counts of the callers differ by
    // one. In volume mode 2 the note names tonnages only, because VOLCONV turns volumes into plain
    // block counts.
    if (!kvr_->ITHOU()) return;
    out(channel).write_line(std::string(static_cast<std::size_t>(indent), ' ') +
                            (kvr_->IVOLMODE() == 2 ? " ALL TONNAGES ARE IN THOUSANDS"
                                                   : " ALL VOLUMES AND TONNAGES ARE IN THOUSANDS"));
}

// The returned text is 20 characters wide in each form as long as the factor fits its
// five-character field, so it lines up with the padded continuation mark in summary_section_head.
std::string Resrpt::density_text(int r) const {
    if (pass_.counts.VARDENS == 1) return imperial_ ? " ( T.F. = Variable )" : " ( S.G. = Variable )";
    const float d = kvr_->density(r);
    return imperial_ ? " ( T.F. = " + fortio::fmt_f(d, 5, 2) + " )   " : " ( S.G. = " + fortio::fmt_f(d, 5, 3) + " )   ";
}

// ---------------------------------------------------------------------------
// Bench tables

void Resrpt::BENCHHEAD(int channel) const {
    // Columns are counted from 1 and the ends are inclusive, so a group covers W + 1 characters.
    // With volumes and two items W is 7 + 14 + 9 = 30, that is 31 characters: 9 for volume, 8 for
    // tonnage and 7 per item. The first group starts at 11, after the ten-character bench column.
    // Each start needs the end of the group before it, so processes must be taken in ascending
    // order.
    auto& o = out(channel);
    const int np = NUMPROC();
    const int v = kvr_->IVOLMODE() != 0 ? 1 : 0;
    std::array<int, reserves::kMaxProcesses> S{}, E{}, W{}, LS{}, END{};
    for (int p = 1; p <= np; ++p) {
        const std::size_t i = idx(p);
        S[i] = p == 1 ? 11 : END[i - 1] + 3;
        W[i] = std::max(23, 7 + 7 * nitems(p) + 9 * v);
        E[i] = S[i] + W[i];
        LS[i] = E[i] + 3;
        END[i] = has_low(p) ? LS[i] + W[i] : E[i];
    }
    // Waste and total have no grade items: 8 characters for tonnage, plus 9 when volumes are
    // shown, with two blanks before each group.
    const int WS = END[idx(np)] + 3, WE = END[idx(np)] + 10 + 9 * v;
    const int TS = WE + 3, TE = WE + 10 + 9 * v;

    o.write_line("");
    // Stands in for the line of process names, so the heading has the same height for one process
    // as for several and the callers' line counts hold.
    if (np <= 1) o.write_line("");
    if (np > 1) {
        std::string names;
        for (int p = 1; p <= np; ++p) {
            const std::size_t i = idx(p);
            const std::string name = centred(kvr_->process_name(p).substr(0, 24), 24);
            // Centres a 24-character text in W + 1 columns. The minimum of 23 for W keeps the
            // shift from going negative.
            put_at(names, S[i] + (W[i] - 23) / 2, name);
            if (has_low(p)) put_at(names, LS[i] + (END[i] - LS[i] - 23) / 2, name);
        }
        o.write_line(fortio::rtrim(names));
    }
    std::string titles, dashes;
    for (int p = 1; p <= np; ++p) {
        const std::size_t i = idx(p);
        put_at(titles, S[i] + (W[i] - 23) / 2, "ORE ( >= " + orecutlab(p) + " CUTOFF )");
        put_at(dashes, S[i], std::string(static_cast<std::size_t>(E[i] - S[i] + 1), '-'));
        if (has_low(p)) {
            put_at(titles, LS[i] + (END[i] - LS[i] - 23) / 2, "LOWGRD ( " + rangelab(p) + " )");
            put_at(dashes, LS[i], std::string(static_cast<std::size_t>(END[i] - LS[i] + 1), '-'));
        }
    }
    put_at(titles, WS + (WE - WS - 4) / 2, "WASTE");
    put_at(titles, TS + (TE - TS - 4) / 2, "TOTAL");
    put_at(dashes, WS, std::string(static_cast<std::size_t>(WE - WS + 1), '-'));
    put_at(dashes, TS, std::string(static_cast<std::size_t>(TE - TS + 1), '-'));
    o.write_line(fortio::rtrim(titles));
    o.write_line(fortio::rtrim(dashes));

    // Column names, units and their dashes: one text per group.
    auto line = [&](const std::string& lead, const std::string& vol, const std::string& ton,
                    const std::string& pre, bool names, const std::string& last) {
        // Built by appending instead of by column number, so its widths must agree with S, E, LS
        // and END above: groups are filled to 24 characters and followed by two blanks, which
        // matches the + 3 between an end and the next start.
        std::string s = lead;
        for (int p = 1; p <= np; ++p)
            for (int band = 0; band < (has_low(p) ? 2 : 1); ++band) {
                const std::size_t start = s.size();
                if (v) s += vol;
                s += ton;
                for (int m = 1; m <= nitems(p); ++m) s += pre + (names ? itemlab(p, m) : itemtype(p, m));
                fill_to(s, start, 24);
                s += "  ";
            }
        if (v) s += vol;
        s += ton;
        s += "  ";
        if (v) s += vol;
        s += ton;
        s += last;
        o.write_line(fortio::rtrim(s));
    };
    line("  BENCH   ", " VOLUME  ", "TONNAGE ", " ", true, " STRIP");
    line("  LEVEL   ", " " + vol_word() + "  ", " " + ton_word() + " ", " ", false, " RATIO");
    // Dashes: the item fields are " ------".
    {
        // Repeats the field widths of the two lines above it; a change to one has to be made in
        // all three and in BENCHROW.
        std::string s = " -------  ";
        for (int p = 1; p <= np; ++p)
            for (int band = 0; band < (has_low(p) ? 2 : 1); ++band) {
                const std::size_t start = s.size();
                if (v) s += "-------- ";
                s += "--------";
                for (int m = 1; m <= nitems(p); ++m) s += " ------";
                fill_to(s, start, 24);
                s += "  ";
            }
        if (v) s += "-------- ";
        s += "--------  ";
        if (v) s += "-------- ";
        s += "-------- -----";
        o.write_line(fortio::rtrim(s));
    }
    o.write_line("");
}

// Writes one table row and, when asked and the bench CSV is in use, the same values as a CSV row.
// Numbers are right-aligned in fields that begin one column before the heading's groups: the level
// takes 9 characters here against 10 there, and the first field of a group is 9 wide over 8
// dashes. The ends of numbers and dashes thus meet.
void Resrpt::BENCHROW(int channel, const BenchValues& b, bool total, bool csv) {
    auto& o = out(channel);
    const int np = NUMPROC();
    const bool v = kvr_->IVOLMODE() != 0;
    std::vector<CsvField> fields;
    // Both the caller's request and an active bench CSV are needed; otherwise `fields` stays
    // empty.
    const bool to_csv = csv && bench_csv_;
    std::string s;
    if (total) {
        o.write_line("");
        s = "   TOTAL";
        if (to_csv) fields.push_back(csv_text("TOTAL"));
    } else {
        s = fortio::fmt_f(b.toe, 8, 1);
        if (to_csv) fields.push_back(csv_num(b.toe));
    }
    s += ' ';
    auto band = [&](int p, const Band& q) {
        const std::size_t start = s.size();
        if (v) {
            // The converted volume goes to both outputs, so table and CSV use the same unit.
            const double vol = VOLCONV(q.volume);
            s += fortio::fmt_f(vol, 9, 0);
            if (to_csv) fields.push_back(csv_num(vol));
        }
        s += fortio::fmt_f(q.tonnage, 9, 0);
        if (to_csv) fields.push_back(csv_num(q.tonnage));
        for (int m = 1; m <= nitems(p); ++m) {
            const double g = q.grade[static_cast<std::size_t>(m - 1)];
            // Six decimals and the point fill the seven-character field, hence the limit. The CSV
            // gets the unrounded grade.
            s += fortio::fmt_f(g, 7, std::min(decimals(p, m), 6));
            if (to_csv) fields.push_back(csv_num(g));
        }
        // 25 plus one blank equals the heading's 24 plus two, so the next group stays aligned even
        // when this one has few items.
        fill_to(s, start, 25);
        s += ' ';
    };
    for (int p = 1; p <= np; ++p) {
        band(p, b.ore[idx(p)]);
        if (has_low(p)) band(p, b.low[idx(p)]);
    }
    auto pair = [&](double vol, double ton) {
        if (v) {
            s += fortio::fmt_f(VOLCONV(vol), 9, 0);
            if (to_csv) fields.push_back(csv_num(VOLCONV(vol)));
        }
        s += fortio::fmt_f(ton, 9, 0);
        if (to_csv) fields.push_back(csv_num(ton));
    };
    pair(b.waste_volume, b.waste_tonnage);
    s += ' ';
    pair(b.total_volume, b.total_tonnage);
    s += fortio::fmt_f(b.strip, 6, 2);
    if (to_csv) fields.push_back(csv_num(b.strip));
    o.write_line(fortio::rtrim(s));
    if (to_csv) CSVROW(kBenchCsvChannel, fields);
}

// ---------------------------------------------------------------------------
// CSV rows, volumes, copies

std::string csv_line(std::span<const CsvField> fields) {
    // Keeps each format after its first use, so a specification is parsed once however many rows
    // are written.
    static std::map<std::string, fortio::Format> formats;
    std::string row;
    for (const CsvField& f : fields) {
        // A text field adds at least its two quotes, so an empty text in first place is still
        // followed by a comma.
        if (!row.empty()) row += ',';
        if (!f.number) {
            row += "\"" + std::string(fortio::rtrim(f.text)) + "\"";
            continue;
        }
        // Values above 100000 are written without decimals; 100000 itself and anything lower get a
        // format chosen by rfmt from the value. Padding is trimmed off afterwards.
        std::string spec = f.value > 100000.0 ? "(F15.0)" : std::string(fortio::rtrim(frame::rfmt(static_cast<float>(f.value))));
        auto it = formats.find(spec);
        if (it == formats.end()) it = formats.emplace(spec, fortio::Format(spec)).first;
        row += std::string(fortio::trim(it->second.line({f.value})));
    }
    return row;
}

void Resrpt::CSVROW(int channel, std::span<const CsvField> fields) const {
    out(channel).write_line(csv_line(fields));
}

// Mode 2 expresses volume as a number of model blocks; other modes return it unchanged. Blocks of
// 50 x 50 x 20 feet hold 50000 cubic feet, or 1851.85 cubic yards after the division by 27. A
// volume of 18.5185 thousand is first restored to 18518.5 and gives 10 blocks.
double Resrpt::VOLCONV(double volume) const {
    if (kvr_->IVOLMODE() != 2) return volume;
    float b = pass_.XSIZE * pass_.YSIZE * pass_.ZSIZE;
    if (imperial_) b = b / 27.0f;
    if (kvr_->ITHOU()) volume = volume * 1000.0;
    return volume / static_cast<double>(b);
}

void Resrpt::RPTCOPY() const {
    std::string prefix = shl_->get_text("PREFIX");
    std::replace(prefix.begin(), prefix.end(), '\0', ' ');  // a field never written
    // A prefix that is empty or begins with a blank means no copies are wanted, even if text
    // follows the blank.
    if (prefix.empty() || prefix[0] == ' ') return;
    const std::string root(fortio::rtrim(prefix));
    platform::copy_file(kAbridgedFile, root + ".ABR");
    platform::copy_file(kSummaryFile, root + ".SUM");
    // The detail statement is copied only if it was opened in this run.
    if (detail_open_) platform::copy_file(kDetailFile, root + ".DET");
}

}  // namespace shlton
