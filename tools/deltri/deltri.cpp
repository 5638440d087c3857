/*
 * Turns the text of a node file into the text of an element file. run finds and loads the input,
 * then passes one vector of nodes through read_nodes, merge_duplicates and triangulate, and
 * element_text formats the triangles. Merging must come before triangulating, since the node
 * numbers travel as vertex info and each place needs one settled number. Nothing reaches the final
 * file name until the whole text has been written and closed.
 */
#include "deltri.hpp"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>
#include <unistd.h>

namespace deltri {

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<std::int64_t, K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb>;
using Delaunay = CGAL::Delaunay_triangulation_2<K, Tds>;

// The line's items up to a "#", split at blanks and tabs.
std::vector<std::string_view> items(std::string_view line) {
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    // The views point into the caller's line, so they hold only until that line changes;
    // read_nodes uses them up before its next getline.
    std::vector<std::string_view> out;
    std::size_t i = 0;
    // isspace also matches a carriage return, so CRLF files leave no stray character on the last
    // item.
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        std::size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The whole string must be used, so "12a" and "3.0" fail, and errno catches values beyond 64 bits.
// v is left alone on failure. Pass a non-empty string, as items yields.
bool to_int(std::string_view s, std::int64_t& v) {
    std::string t(s);
    char* end = nullptr;
    errno = 0;
    long long r = std::strtoll(t.c_str(), &end, 10);
    if (errno != 0 || end != t.c_str() + t.size()) return false;
    v = r;
    return true;
}

// Works like to_int; the isfinite test is needed because strtod accepts "inf" and "nan", which
// would break the ordering and the geometry.
bool to_real(std::string_view s, double& v) {
    std::string t(s);
    char* end = nullptr;
    errno = 0;
    double r = std::strtod(t.c_str(), &end);
    if (errno != 0 || end != t.c_str() + t.size() || !std::isfinite(r)) return false;
    v = r;
    return true;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// `folder`/`name`, or the entry of the folder whose name equals it in
// another case; empty when there is none.
std::filesystem::path find_any_case(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    const std::filesystem::path exact = folder / name;
    // An exact match wins before the folder is scanned, so other spellings matter only when it is
    // absent.
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
    const std::string want = upper(name);
    // An empty folder means the current one, but the returned path stays without "./". A folder
    // that can't be opened gives an empty loop and so an empty path.
    for (const auto& e : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
        if (upper(e.path().filename().string()) == want && e.is_regular_file(ec)) return folder / e.path().filename();
    }
    return {};
}

}  // namespace

bool read_nodes(const std::string& text, std::vector<Node>& nodes, std::string& error) {
    nodes.clear();
    std::istringstream in(text);
    std::string line;
    // n doubles as the state: -1 means the header is still to come, and a parsed count is never
    // negative.
    std::int64_t n = -1, attributes = 0, markers = 0;
    std::int64_t line_no = 0;
    while (std::getline(in, line)) {
        ++line_no;
        const auto it = items(line);
        if (it.empty()) continue;
        if (n < 0) {
            std::int64_t dims = 0;
            if (it.size() < 2 || !to_int(it[0], n) || !to_int(it[1], dims) || n < 0 || dims != 2 ||
                (it.size() > 2 && (!to_int(it[2], attributes) || attributes < 0)) ||
                (it.size() > 3 && (!to_int(it[3], markers) || markers < 0 || markers > 1))) {
                error = "malformed header line";
                return false;
            }
            // Only a hint, capped so that a huge count in the header doesn't by itself demand the
            // memory; the vector still grows past it.
            nodes.reserve(static_cast<std::size_t>(std::min<std::int64_t>(n, 100'000'000)));
            continue;
        }
        // Whatever follows the nth node is ignored, even if malformed. With n = 0 this stops at
        // the first item line after the header.
        if (static_cast<std::int64_t>(nodes.size()) == n) break;
        Node p;
        // Attributes and marker are counted but not parsed: after the header "4 2 1 1" a node line
        // needs 3 + 1 + 1 = 5 items, and extra ones pass.
        if (static_cast<std::int64_t>(it.size()) < 3 + attributes + markers || !to_int(it[0], p.number) ||
            !to_real(it[1], p.x) || !to_real(it[2], p.y)) {
            error = "malformed node on line " + std::to_string(line_no);
            return false;
        }
        nodes.push_back(p);
    }
    if (n < 0) {
        error = "no header line";
        return false;
    }
    if (static_cast<std::int64_t>(nodes.size()) < n) {
        error = "the file ends after " + std::to_string(nodes.size()) + " of " + std::to_string(n) + " nodes";
        return false;
    }
    return true;
}

// Sorts indices rather than nodes, so that the survivors keep their file order. Numbers 5, 2, 3 at
// (0,0), (0,0), (1,0) give the order 1, 0, 2; index 0 is dropped and 2, 3 remain.
void merge_duplicates(std::vector<Node>& nodes) {
    std::vector<std::size_t> order(nodes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (nodes[a].x != nodes[b].x) return nodes[a].x < nodes[b].x;
        if (nodes[a].y != nodes[b].y) return nodes[a].y < nodes[b].y;
        return nodes[a].number < nodes[b].number;
    });
    std::vector<char> keep(nodes.size(), 1);
    for (std::size_t k = 1; k < order.size(); ++k) {
        const Node& p = nodes[order[k - 1]];
        const Node& q = nodes[order[k]];
        if (p.x == q.x && p.y == q.y) keep[order[k]] = 0;  // the lowest number of a place stays
    }
    // Compacts in place; w never passes i, so no unread node is overwritten.
    std::size_t w = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (keep[i]) nodes[w++] = nodes[i];
    nodes.resize(w);
}

std::vector<Triangle> triangulate(const std::vector<Node>& nodes) {
    std::vector<Triangle> out;
    if (nodes.size() < 3) return out;
    std::vector<std::pair<K::Point_2, std::int64_t>> pts;
    pts.reserve(nodes.size());
    for (const Node& p : nodes) pts.emplace_back(K::Point_2(p.x, p.y), p.number);
    Delaunay dt;
    dt.insert(pts.begin(), pts.end());  // spatially sorted range insertion
    // Below dimension 2 all points lie on one line and there are no faces to list.
    if (dt.dimension() < 2) return out;
    out.reserve(dt.number_of_faces());
    // Finite faces leave out those joined to CGAL's infinite vertex; a face's vertices 0, 1, 2 run
    // counter-clockwise.
    for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f)
        out.push_back({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()});
    return out;
}

std::string element_text(const std::vector<Triangle>& triangles) {
    std::string s;
    s.reserve(triangles.size() * 40 + 32);
    s += std::to_string(triangles.size()) + " 3 0\n";
    // Elements are numbered from 1, so a single triangle 4 7 9 gives "1 3 0" and then "1 4 7 9".
    std::int64_t j = 0;
    for (const Triangle& t : triangles) {
        s += std::to_string(++j);
        s += ' ';
        s += std::to_string(t.a);
        s += ' ';
        s += std::to_string(t.b);
        s += ' ';
        s += std::to_string(t.c);
        s += '\n';
    }
    return s;
}

int run(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty()) {
        std::cerr << "usage: deltri BASE   (reads BASE.NODE, writes BASE.1.ELE)\n";
        return 1;
    }
    const std::filesystem::path base(args[0]);
    const std::filesystem::path folder = base.parent_path();
    const std::string stem = base.filename().string();
    const std::filesystem::path ele = folder / (stem + ".1.ELE");
    // A failed run leaves no element file, not even one of an earlier run.
    auto fail = [&](const std::string& why) {
        std::error_code ec;
        std::filesystem::remove(ele, ec);
        std::cerr << "deltri: " << why << "\n";
        return 1;
    };
    const std::filesystem::path node_file = find_any_case(folder, stem + ".NODE");
    if (node_file.empty()) return fail("no node file " + (folder / (stem + ".NODE")).string());
    std::ifstream in(node_file, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    // Tests in rather than buf, because streaming an empty file sets failbit on buf; that case
    // goes on to read_nodes, which reports the missing header.
    if (!in.is_open() || in.bad()) return fail("cannot read " + node_file.string());
    std::vector<Node> nodes;
    std::string error;
    if (!read_nodes(buf.str(), nodes, error)) return fail(node_file.string() + ": " + error);
    merge_duplicates(nodes);
    const std::string text = element_text(triangulate(nodes));

    // Sharing the target's folder keeps the rename within one directory, and the process id keeps
    // simultaneous runs from writing to the same temporary file.
    const std::filesystem::path tmp = folder / (stem + ".1.ELE.part" + std::to_string(::getpid()));
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f != nullptr;
    if (f) {
        ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // fclose flushes buffered data and can fail on its own; it stands first so that the file
        // is closed even after a short write.
        ok = (std::fclose(f) == 0) && ok;
    }
    std::error_code ec;
    if (ok) std::filesystem::rename(tmp, ele, ec);
    if (!ok || ec) {
        std::filesystem::remove(tmp, ec);
        return fail("cannot write " + ele.string());
    }
    return 0;
}

}  // namespace deltri
