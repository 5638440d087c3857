/*
 * Turns logged depth intervals into one value per database interval, in two separate steps. CODCHK
 * reads the text file block by block: GETDHNAME gives the hole, an IntervalReader its intervals,
 * and gaps are filled so that an accepted hole runs from 0 without a break before it goes to the
 * work file. From those records the caller builds the boundary lists for Overlay::run, which
 * sweeps them side by side and adds up covered lengths per code. Errors in single intervals are
 * gathered and reading goes on, while an unreadable line ends the check at once.
 */
#include "programs/holith/rock_intervals.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/listread.hpp"
#include "fortio/text.hpp"
#include "store/definitions.hpp"

namespace holith {

namespace {

using fortio::fmt_f;
using fortio::fmt_i;

// Text beyond these columns is not looked at: a star in column 50 ends a hole in a delimited file
// but not in a free-format one.
constexpr std::size_t kLineWidth = 128;  // name and delimited lines
constexpr std::size_t kTestWidth = 40;   // free-format tests
constexpr int kSeamChannel = 15;
// Also sets the size of the rock_used table, so a code must be tested against it before it is used
// as an index.
constexpr int kMaxCode = 9999;

// The result points into the caller's line and is good only as long as that string is unchanged.
std::string_view head(std::string_view line, std::size_t n) { return line.substr(0, std::min(n, line.size())); }
bool has_star(std::string_view line, std::size_t n) { return head(line, n).find('*') != std::string_view::npos; }
// The free layout, 0, falls to the comma as well; it matters there for the hole-name line.
char separator(std::int32_t fileform) { return fileform == 2 ? '\t' : ','; }

// A name of 12 characters.
std::string a12(std::string_view name) { return fortio::pad(head(name, 12), 12); }

// Trimmed field to a 4-byte real.
bool to_real(std::string_view field, float& v) {
    // A blank field fails instead of passing as zero, so "10,,3" is a read error.
    const std::string_view t = fortio::trim(field);
    return !t.empty() && fortio::decode_real(t, 0, nullptr, &v);
}

// Next line that is not a comment; false at the end of the file.
LineRead next_data_line(fortio::TextFile& in, std::string& line) {
    // Only a "!" in the first column makes a comment. A blank line is handed on as data: GETDHNAME
    // skips it, whereas GETFTR finds no separator in it and reports a read error. File errors
    // become a result here, so callers need no handler of their own.
    try {
        while (in.read_line(line))
            if (line.empty() || line[0] != '!') return LineRead::Ok;
    } catch (const fortio::FileError&) {
        line.clear();
        return LineRead::ReadError;
    }
    line.clear();
    return LineRead::EndOfFile;
}

// NINT of a default code.
std::int64_t nearest(float v) { return static_cast<std::int64_t>(std::clamp(std::round(v), -1.0e9f, 1.0e9f)); }

// The interval reader of one layout.
class IntervalReader {
public:
    // The file is not owned and must outlive the reader. GETDHNAME reads from the same position,
    // so the reader must not take lines beyond the end of a hole.
    IntervalReader(fortio::TextFile& in, std::int32_t fileform) : in_(in), fileform_(fileform) {}

    // The three values count only when the result is Ok. The star test has to come before the
    // conversion, since an end-of-hole line holds no numbers.
    LineRead next(float& from, float& to, float& code) {
        if (fileform_ != 0) return GETFTR(in_, from, to, code, fileform_);
        const LineRead r = next_data_line(in_, line_);
        if (r != LineRead::Ok) return r;
        if (has_star(line_, kTestWidth)) return LineRead::EndOfHole;
        // The line read again as three numbers, continued on following lines.
        bool first = true;
        // Gives back the line already taken for the star test, then goes on in the file: "0 10"
        // followed by "3" reads as 0, 10, 3. Such following lines are not tested for "!" or "*".
        const fortio::LineSource source = [&](std::string& out) {
            if (first) {
                first = false;
                out = line_;
                return true;
            }
            return in_.read_line(out);
        };
        try {
            fortio::list_read(source, {&from, &to, &code});
        } catch (const fortio::ReadError& e) {
            // A file that ends inside the three numbers counts as ended: the incomplete interval
            // is dropped and the hole closes with those before it.
            return e.end_of_file ? LineRead::EndOfFile : LineRead::ReadError;
        } catch (const fortio::FileError&) {
            return LineRead::ReadError;
        }
        return LineRead::Ok;
    }

private:
    fortio::TextFile& in_;
    std::int32_t fileform_;
    std::string line_;
};

// Lines up to and including the next one holding "*"; false at the end.
bool skip_block(fortio::TextFile& in) {
    // Used after an unknown hole name, so that its interval lines are not taken for hole names. A
    // read error counts as the end of the file.
    std::string line;
    try {
        while (in.read_line(line))
            if (has_star(line, kTestWidth)) return true;
    } catch (const fortio::FileError&) {
    }
    return false;
}

// Kept in memory until the hole is complete, because its count has to be written ahead of the
// intervals.
struct Prepared {
    float from, to, code;
};

}  // namespace

// The size test keeps a single quote mark, which is both first and last character, from being cut
// as a pair. Blanks inside the quotes stay, so "  DH1" in quotes does not match a hole DH1.
std::string STRIPQUOTES(std::string_view text) {
    std::string_view t = fortio::trim(text);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    return a12(t);
}

// The name is set only when the result is Ok. Only this reader passes over blank lines, so they
// may stand between blocks.
LineRead GETDHNAME(fortio::TextFile& in, std::string& name, std::int32_t fileform) {
    std::string line;
    LineRead r;
    do {
        r = next_data_line(in, line);
    } while (r == LineRead::Ok && fortio::trim(line).empty());
    if (r != LineRead::Ok) return r;
    const std::string_view l = head(line, kLineWidth);
    // Without a separator find gives npos, and the minimum takes the whole line: both "DH1" and
    // "DH1,collar" give DH1.
    name = STRIPQUOTES(l.substr(0, std::min(l.find(separator(fileform)), l.size())));
    return LineRead::Ok;
}

// For "10,20,3" the separators are at 2 and 5, giving the fields 10, 20 and 3. The last field is
// all that follows the second separator within the 128 characters.
LineRead GETFTR(fortio::TextFile& in, float& from, float& to, float& code, std::int32_t fileform) {
    std::string line;
    const LineRead r = next_data_line(in, line);
    if (r != LineRead::Ok) return r;
    if (has_star(line, kLineWidth)) return LineRead::EndOfHole;
    const std::string_view l = head(line, kLineWidth);
    const char sep = separator(fileform);
    const std::size_t a = l.find(sep);
    if (a == std::string_view::npos) return LineRead::ReadError;
    const std::size_t b = l.find(sep, a + 1);
    if (b == std::string_view::npos) return LineRead::ReadError;
    // Converted into locals first, so a bad field leaves the caller's three values as they were.
    float f, t, c;
    if (!to_real(l.substr(0, a), f) || !to_real(l.substr(a + 1, b - a - 1), t) || !to_real(l.substr(b + 1), c))
        return LineRead::ReadError;
    from = f, to = t, code = c;
    return LineRead::Ok;
}

// Nothing in a record tells its kind: the reader relies on exactly count interval records
// following this one. The third word is a filler that gives both kinds 12 bytes.
void write_hole_record(fortio::SeqFile& work, std::int32_t hole, std::int32_t count) {
    std::array<std::byte, 12> b{};
    fortio::put_i32(b, 0, hole);
    fortio::put_i32(b, 4, count);
    fortio::put_f32(b, 8, 0.0f);
    work.write_record(b);
}

void write_interval_record(fortio::SeqFile& work, float from, float to, float code) {
    std::array<std::byte, 12> b{};
    fortio::put_f32(b, 0, from);
    fortio::put_f32(b, 4, to);
    fortio::put_f32(b, 8, code);
    work.write_record(b);
}

// Returns early, without the closing lists or the rewind, when the file can't be opened or a line
// can't be read. In the other fatal cases the work file still gets the faulty intervals, so the
// caller must drop it whenever the result is true.
bool CODCHK(const CheckInput& in, fortio::TextFile& report, int input_channel, fortio::SeqFile& work) {
    bool fatal = false;
    auto line = [&](const std::string& s) { report.write_line(s); };
    // A layout ending in a slash: its lines, then an empty one.
    auto slash = [&](const std::string& s) {
        report.write_line(s);
        report.write_line("");
    };

    store::SeamList seams;
    if (in.seam_mode == 1) store::SEAMREAD(kSeamChannel, seams);
    const int nseams = in.seam_mode == 1 ? seams.count : 0;

    const std::size_t nholes = in.names.size();
    std::vector<char> found(nholes, 0);
    std::vector<char> rock_used(kMaxCode + 1, 0);
    // MATCH: the last hole of a name.
    std::unordered_map<std::string, std::int32_t> match;
    match.reserve(nholes);
    // Trailing blanks are trimmed here and at the lookup, so padding does not matter. If holes 4
    // and 9 share a name, 9 gets the data and 4 is listed at the end as having none.
    for (std::size_t j = 0; j < nholes; ++j) match[std::string(fortio::rtrim(in.names[j]))] = static_cast<std::int32_t>(j);

    const bool codes = in.valtype == 0;
    const std::int64_t default_code = nearest(in.defval);
    // A gap filled with a code outside the list would have no place in it.
    if (codes && (default_code < 0 || default_code > kMaxCode)) {
        slash(" FATAL ERROR:  Default rock code " + fmt_f(in.defval, 7, 0) + " is outside 0 to 9999");
        fatal = true;
    }
    // Codes are filled with the rounded default, so 2.6 fills with 3, while values take the
    // default unrounded.
    const float fill = codes ? static_cast<float>(default_code) : in.defval;
    // The range is tested again because reading goes on after a bad default, which would index
    // outside the table.
    auto mark_default = [&] {
        if (codes && default_code >= 0 && default_code <= kMaxCode) rock_used[static_cast<std::size_t>(default_code)] = 1;
    };

    fortio::TextFile* file = nullptr;
    try {
        file = &fortio::channels().open_text(input_channel, std::string(fortio::rtrim(in.infile)), fortio::Status::Old);
    } catch (const fortio::FileError&) {
        line(" Could not open data file " + fortio::fmt_a(in.infile, 52));
        return true;
    }
    IntervalReader reader(*file, in.fileform);

    std::vector<Prepared> out;  // the current hole's prepared intervals
    std::string name;
    // Set when the file ends without a star. The hole in progress is still filled and written
    // before the loop stops.
    bool ended = false;
    while (!ended) {
        float prior_seam = -1.0f;
        const LineRead got = GETDHNAME(*file, name, in.fileform);
        if (got == LineRead::EndOfFile) break;
        if (got == LineRead::ReadError) return true;
        const auto m = match.find(std::string(fortio::rtrim(name)));
        if (m == match.end()) {
            slash(" FATAL ERROR: No match for drill hole: " + a12(name));
            fatal = true;
            if (!skip_block(*file)) break;
            continue;
        }
        const std::size_t j = static_cast<std::size_t>(m->second);
        // Not fatal: both blocks go to the work file under one hole number, and the later one
        // overwrites the earlier when they are applied in order.
        if (found[j])
            slash(" Multiple entry in data file for hole: " + a12(name));
        else
            found[j] = 1;

        out.clear();
        // Starting at 0 makes a first interval of 5-10 leave a gap of 0-5, which is filled, and
        // makes a negative start fatal.
        float old_to = 0.0f;
        float from = 0, to = 0, code = 0;
        for (;;) {
            const LineRead r = reader.next(from, to, code);
            if (r == LineRead::EndOfHole) break;
            if (r == LineRead::EndOfFile) {
                slash(" End-of-file detected at bottom of hole: " + a12(name));
                ended = true;
                break;
            }
            if (r == LineRead::ReadError) return true;
            const std::string hole_part = " hole = " + a12(name);
            // After 0-10 a start of 8 overlaps and is fatal, 10 follows on, and 12 leaves a gap
            // for the filling below. The comparison is exact. Equal from and to pass here;
            // Overlay::run only warns of them.
            if (from < old_to) {
                slash(" FATAL ERROR:  From .LT. old_to at from = " + fmt_f(from, 8, 1) + hole_part);
                fatal = true;
            }
            if (to < from) {
                slash(" FATAL ERROR:  To .LT. from at from-to = " + fmt_f(from, 8, 1) + fmt_f(to, 8, 1) + hole_part);
                fatal = true;
            }
            if (codes) {
                if (code < 0.0f || code > static_cast<float>(kMaxCode)) {
                    slash(" FATAL ERROR:  Bad rock code " + fmt_f(code, 7, 0) + " from = " + fmt_f(from, 8, 1) + hole_part);
                    fatal = true;
                } else {
                    // The cast drops decimals, so 3.7 is listed as 3, though the interval keeps
                    // the value it was read with.
                    rock_used[static_cast<std::size_t>(code)] = 1;
                }
            }
            if (in.seam_mode != 0) {
                const std::string where = "from/to/seam " + fmt_f(from, 8, 1) + fmt_f(to, 8, 1) + fmt_f(code, 8, 0) + hole_part;
                bool known = false;
                // Codes are compared exactly, so 3.5 does not pass as seam 3. Below, codes may
                // repeat but not fall down the hole: 2, 2, 5 passes and 5, 2 is fatal.
                for (int s = 0; s < nseams; ++s) known = known || static_cast<float>(seams.codes[static_cast<std::size_t>(s)]) == code;
                if (!known) {
                    slash(" FATAL ERROR:  Seam Code does not match valid seam code " + where);
                    fatal = true;
                }
                if (prior_seam != -1.0f && prior_seam > code) {
                    slash(" FATAL ERROR:  Seam Code is less than prior seam code " + where);
                    fatal = true;
                }
            }
            prior_seam = code;
            if (from > old_to) {
                // Goes in ahead of the interval itself to keep depth order. Only starts and the
                // last end are used later, so an unfilled gap would go to the code above it: 0-10
                // and 15-20 need 10-15 between them.
                out.push_back({old_to, from, fill});
                line(" Warning: gap in input between " + fmt_f(old_to, 8, 1) + " and" + fmt_f(from, 8, 1));
                if (codes) {
                    slash(" in hole " + a12(name) + " ... using default rock code of " + fmt_i(default_code, 6));
                    mark_default();
                } else {
                    slash(" in hole " + a12(name) + " ... using default value of " + fmt_f(in.defval, 12, 4));
                }
            }
            out.push_back({from, to, code});
            old_to = to;
        }
        // With data to 90 and a bottom of 100.5, the default covers 90-100.5. A hole without any
        // interval line gets no filling, so the default is not spread over all of it.
        const float bottom = in.bottoms[j];
        if (!out.empty() && bottom > out.back().to) {
            const float last = out.back().to;
            line((codes ? " Warning: Filling in default rock code " + fmt_i(default_code, 6)
                        : " Warning: Filling in default value " + fmt_f(in.defval, 12, 4)) +
                 " From " + fmt_f(last, 10, 2));
            slash(" to bottom (" + fmt_f(bottom, 10, 2) + ")  for hole: " + a12(name));
            mark_default();
            out.push_back({last, bottom, fill});
        }
        // An empty hole is left out because the reader of the work file refuses a count below 1;
        // its stored values stay as they are.
        if (out.empty()) {
            slash(" Warning: No interval data for hole: " + a12(name));
        } else {
            write_hole_record(work, static_cast<std::int32_t>(j + 1), static_cast<std::int32_t>(out.size()));
            for (const Prepared& p : out) write_interval_record(work, p.from, p.to, p.code);
        }
    }
    fortio::channels().close(input_channel);
    for (std::size_t j = 0; j < nholes; ++j)
        if (!found[j]) slash(" NOTE:  No rock data entered for hole: " + a12(in.names[j]));
    if (codes) {
        line("");
        line("");
        line(nseams > 0 ? " The following seam codes were used: " : " The following rock codes were used: ");
        line("");
        for (int c = 0; c <= kMaxCode; ++c)
            if (rock_used[static_cast<std::size_t>(c)]) line("     " + fmt_i(c, 5));
    }
    work.rewind();
    return fatal;
}

// Positions follow the order in which values are first met in the hole, which decides ties later.
// A NaN is not equal to itself and could not be found again in the index, so each piece of one
// gets its own entry.
std::size_t Overlay::type_of(float value) {
    if (value == value) {
        const auto [it, added] = index_.try_emplace(value, types_.size());
        if (!added) return it->second;
    }
    types_.push_back(value);
    lengths_.push_back(0.0f);
    return types_.size() - 1;
}

// Needs one more boundary than values in both lists, as each loop reads entry i + 1.
bool Overlay::run(std::span<float> cmpval, std::span<const float> cmpint, std::span<const float> assay,
                  std::span<const float> assint, std::string_view hole, fortio::TextFile& report) {
    const std::size_t nasy = assay.size(), ncmp = cmpval.size();
    bool error = false;
    for (std::size_t i = 0; i < nasy; ++i) {
        // Equal boundaries only bring a warning: such an interval adds no length to any code.
        if (assint[i] > assint[i + 1]) error = true;
        if (assint[i] == assint[i + 1])
            report.write_line(" WARNING:  Zero length assay interval in hole " + a12(hole) + " at " + fmt_f(assint[i], 12, 2));
    }
    for (std::size_t k = 0; k < ncmp; ++k) {
        if (cmpint[k] > cmpint[k + 1]) error = true;
        if (cmpint[k] == cmpint[k + 1])
            report.write_line(" WARNING:  Zero length composite interval in hole " + fortio::pad(head(hole, 6), 6) + " at " +
                              fmt_f(cmpint[k], 12, 2));
    }
    if (error) {
        report.write_line("");
        report.write_line("");
        report.write_line(" *** INTERVAL ERROR ***");
        report.write_line(" HOLE = " + fortio::pad(head(hole, 6), 6));
        report.write_line("");
        report.write_line(" COMPROCK:  NASYINT = " + fmt_i(static_cast<std::int64_t>(nasy), 5));
        for (std::size_t i = 0; i <= nasy; ++i) report.write_line(" " + fmt_f(assint[i], 10, 2));
        report.write_line(" COMPROCK:  NCMP = " + fmt_i(static_cast<std::int64_t>(ncmp), 5));
        for (std::size_t k = 0; k <= ncmp; ++k) report.write_line(" " + fmt_f(cmpint[k], 10, 2));
    }

    // An interval the sweep does not reach keeps this 0. The tables are emptied because one
    // Overlay serves many holes, and codes of an earlier hole must not decide ties in this one.
    std::fill(cmpval.begin(), cmpval.end(), 0.0f);
    types_.clear();
    lengths_.clear();
    index_.clear();
    if (ncmp == 0) return error;

    // The sweep: k over the database intervals, i over the rock intervals
    // (1-based, 0 before the first), at the cursor.
    std::size_t k = 0, i = 0;
    // ct and cb are top and bottom of the database interval, at and ab the cursor and bottom of
    // the rock interval. Starting with ab below at makes the first turn load rock interval 1.
    float ct = cmpint[0], cb = cmpint[1];
    float at = 0.0f, ab = -1.0f;
    // The comparison is strict, so with 5 m each of codes 3 and 7 the one met first in the hole
    // stays. Lengths restart for the next interval, but the types are kept to hold that order.
    auto finish = [&] {
        float best = -999.0f;
        for (std::size_t m = 0; m < types_.size(); ++m)
            if (lengths_[m] > best) {
                cmpval[k] = types_[m];
                best = lengths_[m];
            }
        std::fill(lengths_.begin(), lengths_.end(), 0.0f);
        ++k;
        if (k < ncmp) ct = cmpint[k], cb = cmpint[k + 1];
    };
    // Each turn uses up the rock interval or the database interval, whichever ends first. With
    // rock 0-4 code 1, 4-16 code 2, 16-20 code 3 and database intervals 0-10 and 10-20, the first
    // gets 4 of code 1 and 6 of code 2, the second 6 of code 2 and 4 of code 3; both take code 2.
    while (k < ncmp && i <= nasy) {
        if (ab <= at || ab <= ct) {
            ++i;
            if (i > nasy) {
                // No cover left: the interval in progress ends with what it has.
                finish();
                break;
            }
            at = assint[i - 1];
            ab = assint[i];
        }
        at = std::max(at, ct);
        // Negative when the rock interval ends above the database interval: for rock 10-20 and a
        // top of 50 it is 20 - 50 = -30. It is not added, and the cursor goes back to 20, which
        // equals ab and so brings in the next rock interval.
        const float len = std::min(cb, ab) - at;
        if (len > 0.0f) lengths_[type_of(assay[i - 1])] += len;
        at = at + len;
        if (at >= cb) finish();
    }
    return error;
}

}  // namespace holith
