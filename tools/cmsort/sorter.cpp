/*
 * Sorts the lines of a text file by column keys, keeping the input order of lines with equal keys,
 * in limited memory. Lines gather in a chunk; when it reaches the memory limit it is sorted and
 * spilled to a run file beside the output, and the runs are merged at the end. Input that fits is
 * sorted in memory without runs. Either way the result goes to a temporary file that is renamed to
 * the output name only once it is complete, so a failed sort leaves an existing output as it was.
 */
#include "sorter.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <queue>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace cmsort {

namespace {

// Largest number of runs merged at once. Each one is an open file, so this bounds the file
// descriptors in use.
constexpr std::size_t kFanIn = 64;

// Accepts digits only, without sign or blanks. The limit of 9 digits keeps the result at or below
// 999999999, so it cannot overflow an int. On failure v may already have been changed.
bool parse_int(std::string_view s, int& v) {
    if (s.empty() || s.size() > 9) return false;
    v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

// The number in a key field: blanks around it ignored; nothing readable is 0.
double parse_number(std::string_view field) {
    std::size_t a = field.find_first_not_of(' ');
    if (a == std::string_view::npos) return 0;
    std::size_t b = field.find_last_not_of(' ');
    field = field.substr(a, b - a + 1);
    // strtod needs a terminated string, which a view into the line is not. Characters beyond the
    // first 63 are ignored.
    char buf[64];
    std::size_t n = std::min(field.size(), sizeof buf - 1);
    for (std::size_t i = 0; i < n; ++i) {
        char c = field[i];
        // Stops at the first character that cannot belong to a decimal number, so "12AB" is 12. It
        // also keeps words such as "nan" from strtod: a NaN compares neither below nor above
        // anything and would break the ordering.
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) {
            if (c == 'd' || c == 'D') {
                c = 'E';  // Fortran exponent letter
            } else {
                n = i;
                break;
            }
        }
        buf[i] = c;
    }
    buf[n] = '\0';
    char* end = nullptr;
    double v = std::strtod(buf, &end);
    // Text such as "-" passes the filter but is no number, so it counts as 0 like a blank field.
    if (end == buf) return 0;
    return v;
}

// The columns of a key, blank-padded past the end of the line.
int compare_text(std::string_view a, std::string_view b, int start, int length) {
    // Key columns count from 1, and parse_args rejects a start below 1, so the subtraction cannot
    // wrap.
    std::size_t s = static_cast<std::size_t>(start - 1);
    // Past the end of the longer line both sides are blanks.
    const std::size_t longer = std::max(a.size(), b.size());
    // A key may be given as up to 999999999 columns long; limiting it to the longer line avoids
    // comparing blanks with blanks.
    const std::size_t n = s >= longer ? 0 : std::min(static_cast<std::size_t>(length), longer - s);
    for (std::size_t k = 0; k < n; ++k) {
        // Compared as unsigned bytes, so characters above 127 sort after ASCII. The padding makes
        // "AB" equal to "AB  ".
        unsigned char x = s + k < a.size() ? static_cast<unsigned char>(a[s + k]) : ' ';
        unsigned char y = s + k < b.size() ? static_cast<unsigned char>(b[s + k]) : ' ';
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// A line that ends before the key starts gives an empty field, which parse_number reads as 0; one
// that ends inside it gives the part that is there.
std::string_view field_of(std::string_view line, const Key& k) {
    std::size_t s = static_cast<std::size_t>(k.start - 1);
    if (s >= line.size()) return {};
    return line.substr(s, static_cast<std::size_t>(k.length));
}

// Holds the state of one sort: the options, the line ending and the names of the run files.
class Sorter {
public:
    // Counts the numeric keys, which is the number of doubles stored for each line. The options
    // are kept by reference and must outlive the sorter.
    explicit Sorter(const Options& o) : opt_(o) {
        for (const auto& k : o.keys)
            if (k.kind == Key::Kind::Number) ++nnum_;
    }

    // Wraps sort() so that the runs still listed in runs_ are deleted on whichever path it
    // returns.
    int run(std::string& error) {
        int rc = sort(error);
        for (const auto& r : runs_) ::unlink(r.c_str());
        runs_.clear();
        return rc;
    }

private:
    // Lines held in memory: one byte buffer, offsets, parsed numeric keys.
    struct Chunk {
        std::string data;
        // Offsets rather than pointers, because data may move when it grows. For the same reason a
        // view from line() is good only until the next append.
        std::vector<std::size_t> off, len;
        // Line i owns the nnum_ values from i * nnum_ on, in the order of the numeric keys.
        std::vector<double> nums;
        std::size_t size() const { return off.size(); }
        std::string_view line(std::size_t i) const { return std::string_view(data).substr(off[i], len[i]); }
        void clear() {
            data.clear();
            off.clear();
            len.clear();
            nums.clear();
        }
    };

    // A run file being merged: its current line and numeric keys.
    struct Source {
        std::FILE* f = nullptr;
        std::string line;
        std::vector<double> nums;
        // False once the run has no further line.
        bool live = false;
    };

    // Goes through the keys in the order given, and the first difference decides. n advances on
    // numeric keys only, matching the way parse_keys fills the arrays.
    int compare(std::string_view a, const double* na, std::string_view b, const double* nb) const {
        std::size_t n = 0;
        for (const auto& k : opt_.keys) {
            if (k.kind == Key::Kind::Text) {
                int c = compare_text(a, b, k.start, k.length);
                if (c) return c;
            } else {
                double x = na[n], y = nb[n];
                ++n;
                if (x < y) return -1;
                if (x > y) return 1;
            }
        }
        return 0;
    }

    // The caller provides room for nnum_ values. Parsing once per line spares a conversion at
    // every comparison.
    void parse_keys(std::string_view line, double* out) const {
        std::size_t n = 0;
        for (const auto& k : opt_.keys)
            if (k.kind == Key::Kind::Number) out[n++] = parse_number(field_of(line, k));
    }

    // Returns false so that a caller can set the message and its own flag in one expression. Where
    // errno is 0 the message reports a general I/O error.
    bool fail(std::string& error, const std::string& what, const std::string& path) {
        error = what + " " + path + ": " + std::strerror(errno ? errno : EIO);
        return false;
    }

    // Creates the file in the directory of base, so that the final rename stays within one file
    // system. On failure f is null, which is what callers test.
    std::string temp_name(const std::string& base, std::FILE*& f, std::string& error) {
        std::string t = base + ".XXXXXX";
        int fd = ::mkstemp(t.data());
        if (fd < 0) {
            fail(error, "cannot create temporary file beside", base);
            f = nullptr;
            return {};
        }
        f = ::fdopen(fd, "w+b");
        if (!f) {
            ::close(fd);
            ::unlink(t.c_str());
            fail(error, "cannot open temporary file", t);
        }
        return t;
    }

    // Sorts line numbers instead of moving the text. The stable sort leaves equal lines in input
    // order.
    void sort_chunk(Chunk& c, std::vector<std::size_t>& order) const {
        order.resize(c.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
            return compare(c.line(i), c.nums.data() + i * nnum_, c.line(j), c.nums.data() + j * nnum_) < 0;
        });
    }

    // Each output line gets the line ending of the input's first line, including a last line that
    // had none.
    bool write_line(std::FILE* f, std::string_view line) {
        return std::fwrite(line.data(), 1, line.size(), f) == line.size() &&
               std::fwrite(eol_.data(), 1, eol_.size(), f) == eol_.size();
    }

    // Runs store the length before the text rather than a line ending, so any byte in a line comes
    // back unchanged. They are read by the same process, so the byte order does not matter.
    static bool write_record(std::FILE* f, std::string_view line) {
        std::uint32_t n = static_cast<std::uint32_t>(line.size());
        return std::fwrite(&n, 4, 1, f) == 1 && std::fwrite(line.data(), 1, line.size(), f) == line.size();
    }

    bool read_record(Source& s) {
        std::uint32_t n;
        // The end of the run returns true with live off; false is kept for read errors, so callers
        // must look at both.
        if (std::fread(&n, 4, 1, s.f) != 1) {
            s.live = false;
            return !std::ferror(s.f);
        }
        s.line.resize(n);
        if (n && std::fread(s.line.data(), 1, n, s.f) != n) {
            s.live = false;
            return false;
        }
        // Numeric keys are not stored in the run and are parsed again from the text.
        s.nums.resize(nnum_);
        parse_keys(s.line, s.nums.data());
        s.live = true;
        return true;
    }

    // Writes a sorted chunk as a new run.
    bool spill(Chunk& c, std::vector<std::size_t>& order, std::string& error) {
        sort_chunk(c, order);
        std::FILE* f;
        std::string name = temp_name(opt_.output, f, error);
        if (!f) return false;
        // Listed before anything is written, so that run() also deletes a run that could not be
        // completed.
        runs_.push_back(name);
        bool ok = true;
        for (std::size_t i : order) ok = ok && write_record(f, c.line(i));
        // fclose comes first in the expression so that the file is closed even after a failed
        // write. Buffered data may fail to reach the disk only at this point.
        ok = (std::fclose(f) == 0) && ok;
        if (!ok) return fail(error, "cannot write temporary file", name);
        c.clear();
        return true;
    }

    // Merges runs [first, last) into `out`: as lines when final, else as
    // records of a new run. Ties go to the earlier run, which keeps the
    // sort stable.
    bool merge(std::size_t first, std::size_t last, std::FILE* out, bool final, std::string& error) {
        std::vector<Source> src(last - first);
        bool ok = true;
        for (std::size_t i = 0; i < src.size() && ok; ++i) {
            src[i].f = std::fopen(runs_[first + i].c_str(), "rb");
            if (!src[i].f) ok = fail(error, "cannot read temporary file", runs_[first + i]);
            else ok = read_record(src[i]) || fail(error, "cannot read temporary file", runs_[first + i]);
        }
        // The queue puts its largest element on top, so the order is reversed to bring up the
        // smallest line. On equal keys the lower index, the earlier run, comes first.
        auto later = [&](std::size_t a, std::size_t b) {
            int c = compare(src[a].line, src[a].nums.data(), src[b].line, src[b].nums.data());
            return c > 0 || (c == 0 && a > b);
        };
        std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heap(later);
        // A run without lines is not live and never enters the heap.
        for (std::size_t i = 0; ok && i < src.size(); ++i)
            if (src[i].live) heap.push(i);
        while (ok && !heap.empty()) {
            // The index leaves the heap before its line is replaced, since the comparison reads
            // the current lines and a change underneath it would spoil the heap order.
            std::size_t i = heap.top();
            heap.pop();
            bool w = final ? write_line(out, src[i].line) : write_record(out, src[i].line);
            if (!w) {
                ok = fail(error, "cannot write", final ? opt_.output : std::string("temporary file"));
                break;
            }
            if (!read_record(src[i])) ok = fail(error, "cannot read temporary file", runs_[first + i]);
            else if (src[i].live) heap.push(i);
        }
        for (auto& s : src)
            if (s.f) std::fclose(s.f);
        return ok;
    }

    int sort(std::string& error) {
        std::FILE* in = std::fopen(opt_.input.c_str(), "rb");
        if (!in) {
            fail(error, "cannot open input", opt_.input);
            return 1;
        }
        struct stat sb {};
        // Opening a directory for reading can succeed, so it is turned away here with a clear
        // message.
        if (::fstat(fileno(in), &sb) == 0 && S_ISDIR(sb.st_mode)) {
            std::fclose(in);
            errno = EISDIR;
            fail(error, "cannot read input", opt_.input);
            return 1;
        }
        Chunk c;
        std::vector<std::size_t> order;
        char* buf = nullptr;
        std::size_t cap = 0;
        ssize_t n;
        bool first = true, ok = true;
        // Cleared so that a later message does not show an error from before the reading.
        errno = 0;
        while ((n = ::getline(&buf, &cap, in)) >= 0) {
            std::size_t len = static_cast<std::size_t>(n);
            // Strips "\n" or "\r\n". A "\r" at the end of a last line without newline stays part
            // of the text.
            bool nl = len && buf[len - 1] == '\n';
            if (nl) --len;
            bool cr = nl && len && buf[len - 1] == '\r';
            if (cr) --len;
            if (first) {
                // The first line decides the ending for the whole output, so a file with mixed
                // endings comes out uniform.
                eol_ = cr ? "\r\n" : "\n";
                first = false;
            }
            c.off.push_back(c.data.size());
            c.len.push_back(len);
            c.data.append(buf, len);
            // Makes room for this line's numbers at the end of nums and fills them, in step with
            // off and len.
            c.nums.resize(c.nums.size() + nnum_);
            parse_keys(std::string_view(buf, len), c.nums.data() + c.nums.size() - nnum_);
            // Counts the text plus a fixed amount per line for its offset, length, place in order
            // and numeric keys. With one numeric key, 1000 lines of 80 bytes count as 80000 +
            // 32000 = 112000. The test follows the append, so even a tiny limit takes in one line
            // per run.
            if (c.data.size() + c.size() * (24 + 8 * nnum_) >= opt_.memory_limit) {
                if (!(ok = spill(c, order, error))) break;
            }
        }
        // getline returns -1 both at the end and on an error, so the stream is asked which it was,
        // before it is closed.
        bool read_error = std::ferror(in) != 0;
        std::free(buf);
        std::fclose(in);
        if (ok && read_error) ok = fail(error, "cannot read input", opt_.input);
        if (!ok) return 1;
        // Once there are runs, the remaining lines become the last one; without runs they stay in
        // memory.
        if (!runs_.empty() && c.size() && !spill(c, order, error)) return 1;

        // Fewer runs than the fan-in before the final merge.
        while (runs_.size() > kFanIn) {
            std::vector<std::string> next;
            for (std::size_t a = 0; a < runs_.size(); a += kFanIn) {
                std::size_t b = std::min(runs_.size(), a + kFanIn);
                std::FILE* f;
                std::string name = temp_name(opt_.output, f, error);
                if (!f) return 1;
                next.push_back(name);
                bool m = merge(a, b, f, false, error);
                m = (std::fclose(f) == 0) && m;
                if (!m) {
                    // The new files are not in runs_ yet, so run() would not delete them; the old
                    // ones are still listed there.
                    for (const auto& r : next) ::unlink(r.c_str());
                    // merge may have set a more exact message already, which is kept.
                    if (error.empty()) fail(error, "cannot write temporary file", name);
                    return 1;
                }
            }
            // The old runs go only after the whole pass has succeeded.
            for (const auto& r : runs_) ::unlink(r.c_str());
            runs_ = std::move(next);
        }

        std::FILE* out;
        std::string tmp = temp_name(opt_.output, out, error);
        if (!out) return 1;
        bool w = true;
        // Everything fitted in memory. An empty input also comes this way and gives an empty
        // output.
        if (runs_.empty()) {
            sort_chunk(c, order);
            for (std::size_t i : order) {
                if (!write_line(out, c.line(i))) {
                    w = false;
                    break;
                }
            }
            if (!w) fail(error, "cannot write", opt_.output);
        } else {
            w = merge(0, runs_.size(), out, true, error);
        }
        // The data is forced to disk before the rename, so that the output name does not come to
        // stand for unwritten data after a crash. When w is already false, fail is not called and
        // the first message stays.
        if (std::fflush(out) != 0 || ::fsync(fileno(out)) != 0) w = w && fail(error, "cannot write", opt_.output);
        // mkstemp makes the file accessible to its owner alone, so it gets the mode of an ordinary
        // new file: with a umask of 022 that is 0644. The umask can be read only by setting it,
        // hence the second call to restore it.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fileno(out), 0666 & ~mask);
        if (std::fclose(out) != 0) w = w && fail(error, "cannot write", opt_.output);
        // Replaces an existing output in one step. The input was read to its end and closed before
        // this, so both names may be the same file.
        if (w && std::rename(tmp.c_str(), opt_.output.c_str()) != 0) w = fail(error, "cannot create", opt_.output);
        if (!w) {
            ::unlink(tmp.c_str());
            return 1;
        }
        return 0;
    }

    const Options& opt_;
    std::size_t nnum_ = 0;
    // Stands until the first line has been read.
    std::string eol_ = "\n";
    // In input order; merge relies on this to settle ties.
    std::vector<std::string> runs_;
};

}  // namespace

// Fills in the keys and file names and leaves the other options as they are. On failure it returns
// false with the reason in error, and opt may be partly filled.
bool parse_args(const std::vector<std::string>& args, Options& opt, std::string& error) {
    opt.keys.clear();
    std::vector<std::string> names;
    for (const auto& a : args) {
        if (a.size() >= 3 && a[0] == '/' && a[2] == '=' &&
            (a[1] == 'S' || a[1] == 's' || a[1] == 'N' || a[1] == 'n')) {
            std::string_view v = std::string_view(a).substr(3);
            std::size_t comma = v.find(',');
            Key k;
            k.kind = (a[1] == 'S' || a[1] == 's') ? Key::Kind::Text : Key::Kind::Number;
            // "/N=11,8" takes the number in columns 11 to 18. A missing comma, a start of 0 or a
            // length of 0 is refused.
            if (comma == std::string_view::npos || !parse_int(v.substr(0, comma), k.start) ||
                !parse_int(v.substr(comma + 1), k.length) || k.start < 1 || k.length < 1) {
                error = "bad key " + a + " (expected /S=start,length or /N=start,length)";
                return false;
            }
            if (!names.empty()) {
                error = "key " + a + " after the file names";
                return false;
            }
            // The order on the command line is the order of importance: later keys matter only
            // where earlier ones are equal.
            opt.keys.push_back(k);
        } else if (a.size() >= 3 && a[0] == '/' && std::isalpha(static_cast<unsigned char>(a[1])) && a[2] == '=') {
            // Only "/X=..." is an option: other names starting with "/" are
            // absolute paths.
            error = "unknown option " + a;
            return false;
        } else {
            names.push_back(a);
        }
    }
    if (names.size() != 2) {
        error = "usage: cmsort /S=start,length|/N=start,length ... INPUT OUTPUT";
        return false;
    }
    if (opt.keys.empty()) {
        error = "no sort key given";
        return false;
    }
    opt.input = names[0];
    opt.output = names[1];
    return true;
}

// Returns 0 on success and 1 on failure, with the reason in error.
int sort_file(const Options& opt, std::string& error) {
    Sorter s(opt);
    return s.run(error);
}

// Exit status 2 means that the arguments were wrong and nothing was read, 1 that the sort itself
// failed. The reason goes to stderr in both cases.
int run(const std::vector<std::string>& args) {
    Options opt;
    std::string error;
    if (!parse_args(args, opt, error)) {
        std::fprintf(stderr, "cmsort: %s\n", error.c_str());
        return 2;
    }
    if (sort_file(opt, error) != 0) {
        std::fprintf(stderr, "cmsort: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace cmsort
