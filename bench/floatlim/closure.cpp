#include "closure.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <utility>

#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/push_relabel_max_flow.hpp>
#include <boost/property_map/function_property_map.hpp>
#include <boost/range/iterator_range.hpp>

namespace floatlim_bench {

namespace {

// Nodes and edges counted in 32 bits.
using Graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, boost::no_property,
                                                 boost::no_property, std::uint32_t, std::uint32_t>;
using Vertex = Graph::vertex_descriptor;
using Edge = Graph::edge_descriptor;

using Offset = std::pair<int, int>;  // rows, columns

// Offsets whose cell a block requires k levels above its own: the centre
// of that block lies on or above the template's surface from the centre of
// the requiring block.
class Required {
public:
    Required(const pitlimits::ConeTemplate& cone, int k, float size, int reach)
        : reach_(reach), in_(static_cast<std::size_t>((2 * reach + 1) * (2 * reach + 1)), 0) {
        const float rise = size * static_cast<float>(k);
        for (int i = -reach; i <= reach; ++i)
            for (int j = -reach; j <= reach; ++j)
                if ((k > 0 || i != 0 || j != 0) && static_cast<float>(cone(i, j)) <= rise) {
                    in_[place(i, j)] = 1;
                    list_.push_back({i, j});
                }
    }
    bool has(int i, int j) const { return std::abs(i) <= reach_ && std::abs(j) <= reach_ && in_[place(i, j)]; }
    const std::vector<Offset>& list() const { return list_; }

private:
    std::size_t place(int i, int j) const {
        return static_cast<std::size_t>((i + reach_) * (2 * reach_ + 1) + (j + reach_));
    }
    int reach_;
    std::vector<std::uint8_t> in_;
    std::vector<Offset> list_;
};

// Whether x lies between 0 and y.
bool between(int x, int y) { return std::min(0, y) <= x && x <= std::max(0, y); }

}  // namespace

OptimalPit optimal_pit(const Blocks& m, const pitlimits::ConeTemplate& cone) {
    const int reach = std::min(pitlimits::kConeRadius, std::max(m.ncol, m.nrow));
    // Direct requirements by level offset, less those a path through a
    // lower one already brings in: d, k levels up, is implied when some arc
    // a, j levels up (0 < j < k), leaves d - a among the requirements k - j
    // levels up of the block it reaches. The block reached lies between the
    // two (a within the rows and columns from 0 to d), so it is in the grid
    // whenever they are. Same-level arcs (a bottom radius) are all kept.
    std::vector<Required> D;
    for (int k = 0; k < m.nlev; ++k) D.emplace_back(cone, k, m.rise, reach);
    std::vector<std::vector<Offset>> arcs(static_cast<std::size_t>(m.nlev));
    for (int k = 0; k < m.nlev; ++k)
        for (const Offset& d : D[static_cast<std::size_t>(k)].list()) {
            bool implied = false;
            for (int j = 1; j < k && !implied; ++j)
                for (const Offset& a : arcs[static_cast<std::size_t>(j)])
                    if (between(a.first, d.first) && between(a.second, d.second) &&
                        D[static_cast<std::size_t>(k - j)].has(d.first - a.first, d.second - a.second)) {
                        implied = true;
                        break;
                    }
            if (!implied) arcs[static_cast<std::size_t>(k)].push_back(d);
        }

    // Nodes: the blocks, then source and sink. A block of positive value
    // hangs from the source, one of negative value from the sink; every
    // requirement is an arc of unbounded capacity, and so is the arc that
    // holds a fixed block to the sink. Air is worth nothing but keeps its
    // requirements, which are those of the cones through it.
    const int blocks = m.ncol * m.nrow * m.nlev;
    const Vertex s = static_cast<Vertex>(blocks), t = s + 1;
    constexpr double kScale = 100.0;
    auto node = [&](int c, int r, int l) { return static_cast<Vertex>(((l - 1) * m.nrow + (r - 1)) * m.ncol + (c - 1)); };
    auto weight = [&](int c, int r, int l) {
        return static_cast<std::int64_t>(std::llround(m.money[node(c, r, l)] * kScale));
    };
    auto fixed = [&](Vertex b) { return !m.fixed.empty() && m.fixed[b]; };
    std::int64_t positive = 0;
    for (int l = 1; l <= m.nlev; ++l)
        for (int r = 1; r <= m.nrow; ++r)
            for (int c = 1; c <= m.ncol; ++c)
                if (!fixed(node(c, r, l))) positive += std::max<std::int64_t>(0, weight(c, r, l));
    const std::int64_t unbounded = positive + 1;  // more than any cut
    auto each_arc = [&](auto&& arc) {
        for (int l = 1; l <= m.nlev; ++l)
            for (int r = 1; r <= m.nrow; ++r)
                for (int c = 1; c <= m.ncol; ++c) {
                    const Vertex b = node(c, r, l);
                    const std::int64_t w = weight(c, r, l);
                    if (fixed(b)) arc(b, t, unbounded);
                    else if (w > 0) arc(s, b, w);
                    else if (w < 0) arc(b, t, -w);
                    for (int k = 0; k < m.nlev - l + 1; ++k)
                        for (const Offset& d : arcs[static_cast<std::size_t>(k)]) {
                            const int rr = r + d.first, cc = c + d.second;
                            if (rr < 1 || rr > m.nrow || cc < 1 || cc > m.ncol) continue;
                            arc(b, node(cc, rr, l + k), unbounded);
                        }
                }
    };

    // Every arc with its reverse of no capacity, placed by source so that
    // the graph takes them in this order and their places are the edge
    // indexes.
    const std::size_t nodes = static_cast<std::size_t>(blocks) + 2;
    std::vector<std::size_t> first(nodes + 1, 0);
    each_arc([&](Vertex from, Vertex to, std::int64_t) {
        ++first[from + 1];
        ++first[to + 1];
    });
    for (std::size_t v = 0; v < nodes; ++v) first[v + 1] += first[v];
    const std::size_t edges = first[nodes];
    if (edges > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("optimal_pit: too many arcs");
    std::vector<std::pair<Vertex, Vertex>> ends(edges);
    std::vector<std::int64_t> capacity(edges, 0), residual(edges, 0);
    std::vector<std::uint32_t> mate(edges);
    {
        std::vector<std::size_t> next(first.begin(), first.end() - 1);
        each_arc([&](Vertex from, Vertex to, std::int64_t cap) {
            const std::size_t e = next[from]++, back = next[to]++;
            ends[e] = {from, to};
            ends[back] = {to, from};
            capacity[e] = cap;
            mate[e] = static_cast<std::uint32_t>(back);
            mate[back] = static_cast<std::uint32_t>(e);
        });
    }
    const Graph g(boost::edges_are_sorted, ends.begin(), ends.end(), static_cast<Vertex>(nodes),
                  static_cast<std::uint32_t>(edges));
    std::vector<std::pair<Vertex, Vertex>>().swap(ends);
    const auto index = boost::get(boost::edge_index, g);
    auto residual_map = boost::make_iterator_property_map(residual.begin(), index);
    // The reverse of an edge starts where the edge ends, at its mate's place.
    const auto reverse = boost::make_function_property_map<Edge>(
        [&](const Edge& e) { return Edge(boost::target(e, g), mate[e.idx]); });
    boost::push_relabel_max_flow(g, s, t, boost::make_iterator_property_map(capacity.begin(), index), residual_map,
                                 reverse, boost::get(boost::vertex_index, g));

    // The pit: the blocks the source still reaches through arcs with
    // capacity left.
    std::vector<std::uint8_t> side(nodes, 0);
    std::vector<Vertex> stack{s};
    side[s] = 1;
    while (!stack.empty()) {
        const Vertex u = stack.back();
        stack.pop_back();
        for (const auto e : boost::make_iterator_range(boost::out_edges(u, g))) {
            const Vertex v = boost::target(e, g);
            if (residual_map[e] > 0 && !side[v]) {
                side[v] = 1;
                stack.push_back(v);
            }
        }
    }
    OptimalPit pit;
    pit.mined.assign(static_cast<std::size_t>(blocks), 0);
    for (std::size_t b = 0; b < static_cast<std::size_t>(blocks); ++b)
        if (side[b]) {
            pit.mined[b] = 1;
            pit.value += m.money[b];
        }
    return pit;
}

OptimalPit optimal_pit(const support::BlockModel& m, const pitlimits::ConeTemplate& cone) {
    Blocks b{m.ncol, m.nrow, m.nlev, m.size, std::vector<double>(m.value.size()), {}};
    for (int l = 1; l <= m.nlev; ++l)
        for (int r = 1; r <= m.nrow; ++r)
            for (int c = 1; c <= m.ncol; ++c) b.money[m.index(c, r, l)] = static_cast<double>(m.money(c, r, l));
    OptimalPit pit = optimal_pit(b, cone);
    for (int l = 1; l <= m.nlev; ++l)
        for (int r = 1; r <= m.nrow; ++r)
            for (int c = 1; c <= m.ncol; ++c)
                if (pit.mined[m.index(c, r, l)] && !m.air(c, r)) ++pit.blocks;  // air columns hold no blocks
    return pit;
}

}  // namespace floatlim_bench
