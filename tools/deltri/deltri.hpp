// deltri: the two-dimensional Delaunay triangulation of a node file.
//
//   deltri BASE
//
// reads BASE.NODE (the name's last part found in any case): a first line
// "n 2 a m" (n nodes, two dimensions, a attributes, m = 0 or 1 boundary
// markers), then n lines "number x y [attributes] [marker]"; blank lines
// and lines beginning with "#" are passed over, as is anything after "#".
// Nodes at the same (x, y) are one node, the one of the lowest number.
// It writes BASE.1.ELE: "T 3 0", then T lines "j a b c", the corners by
// their node numbers, counter-clockwise. Fewer than three distinct nodes,
// or all on one line, give T = 0. The element file is written under a
// temporary name and renamed when complete.
//
// Exit status 0 on success; 1 (with a line on stderr, and no element file)
// on a missing or malformed node file or a failed write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace deltri {

struct Node {
    double x = 0, y = 0;
    std::int64_t number = 0;
};

struct Triangle {
    std::int64_t a = 0, b = 0, c = 0;  // counter-clockwise
};

// The node file's nodes in file order; false with `error` set when the
// file is malformed.
bool read_nodes(const std::string& text, std::vector<Node>& nodes, std::string& error);

// Keeps, of the nodes at one (x, y), the one of the lowest number.
void merge_duplicates(std::vector<Node>& nodes);

// The Delaunay triangles of distinct nodes.
std::vector<Triangle> triangulate(const std::vector<Node>& nodes);

// The element file's text.
std::string element_text(const std::vector<Triangle>& triangles);

int run(const std::vector<std::string>& args);

}  // namespace deltri
