// The column-key sort: any keys on any lines give the same lines, in key
// order, equal keys in input order, whether sorted in memory or in merged
// runs.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz.hpp"
#include "sorter.hpp"

namespace {

// The number of a numeric key as the sort reads it: blanks around ignored,
// the longest readable start, D as exponent, nothing readable 0.
double number_of(std::string_view f) {
    std::string t;
    for (char c : f) t.push_back(c == 'd' || c == 'D' ? 'E' : c);
    const std::size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return 0;
    t = t.substr(a, std::min<std::size_t>(63, t.size() - a));
    const std::size_t bad = t.find_first_not_of("0123456789+-.eE");
    if (bad != std::string::npos) t.resize(bad);
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    return end == t.c_str() ? 0 : v;
}

int compare(std::string_view a, std::string_view b, const std::vector<cmsort::Key>& keys) {
    for (const auto& k : keys) {
        const auto s = static_cast<std::size_t>(k.start - 1), n = static_cast<std::size_t>(k.length);
        auto field = [&](std::string_view l) { return s >= l.size() ? std::string_view() : l.substr(s, n); };
        if (k.kind == cmsort::Key::Kind::Text) {
            for (std::size_t i = 0; i < n; ++i) {
                const unsigned char x = s + i < a.size() ? static_cast<unsigned char>(a[s + i]) : ' ';
                const unsigned char y = s + i < b.size() ? static_cast<unsigned char>(b[s + i]) : ' ';
                if (x != y) return x < y ? -1 : 1;
                if (s + i >= a.size() && s + i >= b.size()) break;
            }
        } else {
            const double x = number_of(field(a)), y = number_of(field(b));
            if (x != y) return x < y ? -1 : 1;
        }
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Session& s = fuzz::session();
    fuzz::Input in(data, size);
    // First line: the keys (words split at blanks); the rest: the input.
    std::vector<std::string> args;
    for (std::string_view w : {in.until('\n')}) {
        std::size_t p = 0;
        while (p < w.size()) {
            std::size_t e = w.find(' ', p);
            if (e == std::string_view::npos) e = w.size();
            if (e > p) args.emplace_back(w.substr(p, e - p));
            p = e + 1;
        }
    }
    const std::size_t limit = static_cast<std::size_t>(in.range(64, 1 << 16));
    const std::string text(in.rest());
    s.write("IN.TXT", text);
    s.remove("OUT.TXT");
    args.emplace_back("IN.TXT");
    args.emplace_back("OUT.TXT");
    cmsort::Options opt;
    std::string error;
    if (!cmsort::parse_args(args, opt, error)) return 0;
    for (const auto& k : opt.keys) FUZZ_CHECK(k.start >= 1 && k.length >= 1, "key accepted with an empty range");
    opt.memory_limit = limit;
    FUZZ_CHECK(cmsort::sort_file(opt, error) == 0, "sort failed: " + error);

    // The lines as the sort takes them: LF or CRLF ends; a last line
    // without its end counts whole. The output ends its lines as the
    // input's first line.
    std::vector<std::string> lines, out;
    for (std::size_t p = 0; p < text.size();) {
        const std::size_t e = text.find('\n', p);
        if (e == std::string::npos) {
            lines.emplace_back(text.substr(p));
            break;
        }
        std::string l = text.substr(p, e - p);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(std::move(l));
        p = e + 1;
    }
    const std::size_t e1 = text.find('\n');
    const std::string eol = e1 != std::string::npos && e1 > 0 && text[e1 - 1] == '\r' ? "\r\n" : "\n";
    const std::string sorted = s.read("OUT.TXT");
    for (std::size_t p = 0; p < sorted.size();) {
        const std::size_t e = sorted.find(eol, p);
        FUZZ_CHECK(e != std::string::npos, "output line without its end");
        out.push_back(sorted.substr(p, e - p));
        p = e + eol.size();
    }
    FUZZ_CHECK(out.size() == lines.size(), "the sort lost or added lines");
    std::vector<std::size_t> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t i, std::size_t j) { return compare(lines[i], lines[j], opt.keys) < 0; });
    for (std::size_t i = 0; i < order.size(); ++i)
        FUZZ_CHECK(out[i] == lines[order[i]], "line " + std::to_string(i + 1) + " of the output out of order");
    return 0;
}
