// Neighbour lists of the two-dimensional presorts for tests: the entries of
// a sort stream node by node, and the lists the search rules give, found by
// measuring every point against every node.
//
//   std::vector<support::NodeList> got = support::read_node_lists("ROWBN.DAT", &ended);
//   EXPECT_EQ(got, support::brute_force_lists(X, Y, spec, rotation, NC, NR, XS, YS));
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "frame/answers.hpp"
#include "geom/rotation.hpp"
#include "search2d/search2d.hpp"
#include "store/sortstream.hpp"

namespace support {

// A node's entry: {-1}, or the listed point numbers.
using NodeList = std::vector<std::int32_t>;
constexpr std::int32_t kNotSearchedNode = -1;

// The stream's entries after its level value 1, up to the end mark;
// `ended` tells whether the end mark was found.
inline std::vector<NodeList> read_node_lists(const std::string& name, bool* ended = nullptr, int channel = 3) {
    store::SortStream s;
    std::vector<NodeList> nodes;
    if (s.BUFFINIT(store::SortStream::Read, name, channel) != 0) return nodes;
    EXPECT_EQ(s.Sortbuffer(), 1);
    bool end = false;
    try {
        for (;;) {
            const std::int32_t v = s.Sortbuffer();
            if (v == store::SortStream::kEnd) {
                end = true;
                break;
            }
            if (v == -1) {
                nodes.push_back({kNotSearchedNode});
                continue;
            }
            NodeList e(static_cast<std::size_t>(v));
            for (auto& id : e) id = s.Sortbuffer();
            nodes.push_back(e);
        }
    } catch (const fortio::FileError&) {
    }
    fortio::channels().close(channel);
    if (ended) *ended = end;
    return nodes;
}

// The search answers of a presort run.
struct GridSearchSpec {
    int iopt = 1, n = 8;
    float range = 30;
    int iso = 0;
    float ax1 = 1, ax2 = 1, arot = 0;
    int ic1 = 1, ic2 = 12, ir1 = 1, ir2 = 10;
};

// The spec's answers into a record of the shared search layout.
inline void set_grid_search(frame::AnswerRecord& r, const GridSearchSpec& s) {
    r.set_int("IOPT", s.iopt);
    r.set_int("ISECTPT", s.n);
    r.set_real("RANGE", s.range);
    r.set_int("IC1", s.ic1), r.set_int("IC2", s.ic2), r.set_int("IR1", s.ir1), r.set_int("IR2", s.ir2);
    r.set_int("ISO", s.iso);
    r.set_real("AX", s.ax1, 1, 1), r.set_real("AX", s.ax2, 2, 1);
    r.set_real("AROT", s.arot, 1);
}

// Every point within range of each node of the window (no box), nearest
// first, sector by sector for the octant search; point numbers from 1.
inline std::vector<NodeList> brute_force_lists(const std::vector<float>& X, const std::vector<float>& Y,
                                               const GridSearchSpec& s, float rotation, int NC, int NR, float XS,
                                               float YS) {
    float az = s.arot - rotation;
    if (az < 0) az += 360;
    geom::Mat3 m{}, minv{};
    geom::ROTMAT(az, 0, 0, 1, s.ax2 / s.ax1, 0.0f / s.ax1, m, minv);
    const int N = s.iopt == 1 ? s.n : std::min(s.n, 6);
    std::vector<NodeList> out;
    for (int r = 1; r <= NR; ++r)
        for (int c = 1; c <= NC; ++c) {
            if (r < s.ir1 || r > s.ir2 || c < s.ic1 || c > s.ic2) {
                out.push_back({kNotSearchedNode});
                continue;
            }
            const float x = c * XS - 0.5f * XS, y = r * YS - 0.5f * YS;
            struct Hit {
                float d2;
                int sector;
                std::int32_t id;
            };
            std::vector<Hit> hits;
            for (std::size_t j = 0; j < X.size(); ++j) {
                float dx = X[j] - x, dy = Y[j] - y, dz = 0;
                if (s.iso == 1) geom::ROTATE3(m, dx, dy, dz);
                const float d2 = dx * dx + dy * dy;
                if (d2 <= s.range * s.range)
                    hits.push_back({d2, s.iopt == 1 ? 1 : search2d::sector_of(dx, dy), static_cast<std::int32_t>(j + 1)});
            }
            std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
                return a.sector != b.sector ? a.sector < b.sector : a.d2 < b.d2;
            });
            NodeList e;
            std::vector<int> taken(9, 0);
            for (const Hit& h : hits)
                if (taken[static_cast<std::size_t>(h.sector)]++ < N) e.push_back(h.id);
            out.push_back(e);
        }
    return out;
}

}  // namespace support
