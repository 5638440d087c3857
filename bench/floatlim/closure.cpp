#include "closure.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <set>
#include <utility>

namespace floatlim_bench {

namespace {

class MaxFlow {
public:
    explicit MaxFlow(int n) : head_(static_cast<std::size_t>(n), -1), level_(static_cast<std::size_t>(n)), it_(static_cast<std::size_t>(n)) {}
    void arc(int from, int to, std::int64_t cap) {
        edges_.push_back({to, head_[static_cast<std::size_t>(from)], cap});
        head_[static_cast<std::size_t>(from)] = static_cast<int>(edges_.size()) - 1;
        edges_.push_back({from, head_[static_cast<std::size_t>(to)], 0});
        head_[static_cast<std::size_t>(to)] = static_cast<int>(edges_.size()) - 1;
    }
    std::int64_t run(int s, int t) {
        std::int64_t flow = 0;
        while (bfs(s, t)) {
            for (std::size_t i = 0; i < head_.size(); ++i) it_[i] = head_[i];
            while (std::int64_t f = dfs(s, t, std::numeric_limits<std::int64_t>::max())) flow += f;
        }
        return flow;
    }
    // Nodes reachable from s in the residual graph (the source side).
    std::vector<std::uint8_t> source_side(int s) const {
        std::vector<std::uint8_t> seen(head_.size(), 0);
        std::vector<int> stack{s};
        seen[static_cast<std::size_t>(s)] = 1;
        while (!stack.empty()) {
            const int u = stack.back();
            stack.pop_back();
            for (int e = head_[static_cast<std::size_t>(u)]; e >= 0; e = edges_[static_cast<std::size_t>(e)].next) {
                const Edge& ed = edges_[static_cast<std::size_t>(e)];
                if (ed.cap > 0 && !seen[static_cast<std::size_t>(ed.to)]) {
                    seen[static_cast<std::size_t>(ed.to)] = 1;
                    stack.push_back(ed.to);
                }
            }
        }
        return seen;
    }

private:
    struct Edge {
        int to, next;
        std::int64_t cap;
    };
    bool bfs(int s, int t) {
        std::fill(level_.begin(), level_.end(), -1);
        std::queue<int> q;
        level_[static_cast<std::size_t>(s)] = 0;
        q.push(s);
        while (!q.empty()) {
            const int u = q.front();
            q.pop();
            for (int e = head_[static_cast<std::size_t>(u)]; e >= 0; e = edges_[static_cast<std::size_t>(e)].next) {
                const Edge& ed = edges_[static_cast<std::size_t>(e)];
                if (ed.cap > 0 && level_[static_cast<std::size_t>(ed.to)] < 0) {
                    level_[static_cast<std::size_t>(ed.to)] = level_[static_cast<std::size_t>(u)] + 1;
                    q.push(ed.to);
                }
            }
        }
        return level_[static_cast<std::size_t>(t)] >= 0;
    }
    // Augmenting paths along the level graph, without recursion.
    std::int64_t dfs(int s, int t, std::int64_t limit) {
        std::vector<int> path;  // edges
        int u = s;
        for (;;) {
            if (u == t) {
                std::int64_t f = limit;
                for (int e : path) f = std::min(f, edges_[static_cast<std::size_t>(e)].cap);
                for (int e : path) {
                    edges_[static_cast<std::size_t>(e)].cap -= f;
                    edges_[static_cast<std::size_t>(e ^ 1)].cap += f;
                }
                return f;
            }
            int& e = it_[static_cast<std::size_t>(u)];
            while (e >= 0) {
                const Edge& ed = edges_[static_cast<std::size_t>(e)];
                if (ed.cap > 0 && level_[static_cast<std::size_t>(ed.to)] == level_[static_cast<std::size_t>(u)] + 1) break;
                e = ed.next;
            }
            if (e >= 0) {
                path.push_back(e);
                u = edges_[static_cast<std::size_t>(e)].to;
                continue;
            }
            if (path.empty()) return 0;
            level_[static_cast<std::size_t>(u)] = -1;  // a dead end
            const int back = path.back();
            path.pop_back();
            u = edges_[static_cast<std::size_t>(back ^ 1)].to;
            it_[static_cast<std::size_t>(u)] = edges_[static_cast<std::size_t>(it_[static_cast<std::size_t>(u)])].next;
        }
    }

    std::vector<int> head_;
    std::vector<Edge> edges_;
    std::vector<int> level_, it_;
};

using Offset = std::pair<int, int>;  // rows, columns

// Offsets whose cell a block requires k levels above its own: the centre
// of that block lies on or above the template's surface from the centre of
// the requiring block.
std::set<Offset> required(const pitlimits::ConeTemplate& cone, int k, float size, int reach) {
    std::set<Offset> d;
    const float rise = size * static_cast<float>(k);
    for (int i = -reach; i <= reach; ++i)
        for (int j = -reach; j <= reach; ++j)
            if ((k > 0 || i != 0 || j != 0) && static_cast<float>(cone(i, j)) <= rise) d.insert({i, j});
    return d;
}

}  // namespace

OptimalPit optimal_pit(const support::BlockModel& m, const pitlimits::ConeTemplate& cone) {
    const int reach = std::min(pitlimits::kConeRadius, std::max(m.ncol, m.nrow));
    // Direct requirements by level offset, less those the next level up
    // already brings in through its own requirements (D1 + D(k-1)).
    std::vector<std::set<Offset>> D;
    for (int k = 0; k < m.nlev; ++k) D.push_back(required(cone, k, m.size, reach));
    std::vector<std::vector<Offset>> arcs(static_cast<std::size_t>(m.nlev));
    arcs[0].assign(D[0].begin(), D[0].end());
    if (m.nlev > 1) arcs[1].assign(D[1].begin(), D[1].end());
    for (int k = 2; k < m.nlev; ++k)
        for (const Offset& d : D[static_cast<std::size_t>(k)]) {
            bool implied = false;
            for (const Offset& a : D[1]) {
                if (D[static_cast<std::size_t>(k) - 1].count({d.first - a.first, d.second - a.second})) {
                    implied = true;
                    break;
                }
            }
            if (!implied) arcs[static_cast<std::size_t>(k)].push_back(d);
        }

    const int blocks = m.ncol * m.nrow * m.nlev;
    const int s = blocks, t = blocks + 1;
    MaxFlow g(blocks + 2);
    constexpr double kScale = 100.0;
    const std::int64_t infinite = std::numeric_limits<std::int64_t>::max() / 4;
    auto node = [&](int c, int r, int l) { return ((l - 1) * m.nrow + (r - 1)) * m.ncol + (c - 1); };
    for (int l = 1; l <= m.nlev; ++l)
        for (int r = 1; r <= m.nrow; ++r)
            for (int c = 1; c <= m.ncol; ++c) {
                const int b = node(c, r, l);
                const auto w = static_cast<std::int64_t>(std::llround(static_cast<double>(m.at(c, r, l)) * kScale));
                if (w > 0) g.arc(s, b, w);
                if (w < 0) g.arc(b, t, -w);
                for (int k = 0; k < m.nlev - l + 1 && k < m.nlev; ++k)
                    for (const Offset& d : arcs[static_cast<std::size_t>(k)]) {
                        const int rr = r + d.first, cc = c + d.second;
                        if (rr < 1 || rr > m.nrow || cc < 1 || cc > m.ncol) continue;
                        g.arc(b, node(cc, rr, l + k), infinite);
                    }
            }
    g.run(s, t);
    OptimalPit pit;
    const auto side = g.source_side(s);
    pit.mined.assign(static_cast<std::size_t>(blocks), 0);
    for (int b = 0; b < blocks; ++b)
        if (side[static_cast<std::size_t>(b)]) {
            pit.mined[static_cast<std::size_t>(b)] = 1;
            pit.value += static_cast<double>(m.value[static_cast<std::size_t>(b)]);
            const int c = b % m.ncol + 1, r = b / m.ncol % m.nrow + 1;
            if (!m.air(c, r)) ++pit.blocks;  // air columns hold no blocks
        }
    return pit;
}

}  // namespace floatlim_bench
