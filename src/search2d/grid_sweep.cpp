/*
 * Turns the answers of a two-dimensional presort into a stream of neighbour lists for the nodes of
 * a plan grid. The answers need to pass search_refusal before setup_search, which divides by the
 * first axis and hands on a list length that the node searches' fixed arrays must hold. sweep_grid
 * then works from the matrix, box and length found there. Its entries carry no node number, so
 * their count and order alone tie them to nodes. PresortStream guards the output file from a
 * successful open until the end mark.
 */
#include "search2d/grid_sweep.hpp"

#include <algorithm>
#include <numeric>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "frame/answers.hpp"
#include "geom/isort.hpp"
#include "geom/rotation.hpp"

namespace search2d {

PresortStream::~PresortStream() {
    if (open_ && !ended_) fortio::channels().close_quietly(channel_, true);
}

std::int32_t PresortStream::open(std::string_view name) {
    const std::int32_t rc = stream.BUFFINIT(store::SortStream::Write, name, channel_);
    // A failed open leaves this false, so the destructor does not touch the channel.
    open_ = rc == 0;
    return rc;
}

void PresortStream::end() {
    stream.SORTEND();
    // Set after SORTEND returns: if that throws, the destructor still discards the file.
    ended_ = true;
}

std::string search_refusal(const GridSearchAnswers& a, std::int32_t NCOL, std::int32_t NROW) {
    if (a.IOPT == 1 && (a.ISECTPT < 1 || a.ISECTPT > kMaxNearest))
        return "Number of nearest points " + std::to_string(a.ISECTPT) + " is not 1 to 64";
    // No upper limit here: setup_search cuts a larger number down instead of refusing it.
    if (a.IOPT != 1 && a.ISECTPT < 1) return "Number of points per sector " + std::to_string(a.ISECTPT) + " is below 1";
    if (std::string f = frame::window_fault(a.IC1, a.IC2, a.IR1, a.IR2, NCOL, NROW); !f.empty()) return f;
    // Written as a negated test so that a NaN is refused too.
    if (a.ISO == 1 && !(a.AX[0] > 0.0f)) return "Answer AX(1,1) must be above 0 for an anisotropic search";
    return {};
}

std::vector<std::string> search_report_lines(const GridSearchAnswers& a, bool octant_for_other) {
    using fortio::fmt_f;
    using fortio::fmt_i;
    std::vector<std::string> out;
    if (a.IOPT == 1) {
        out.insert(out.end(), {"", " Search type:  Nearest " + fmt_i(a.ISECTPT, 3) + " points."});
    } else if (a.IOPT == 2 || octant_for_other) {
        out.insert(out.end(),
                   {"", " Search type:  Octant search, maximum of " + fmt_i(a.ISECTPT, 3) + " points" + " per sector."});
    }
    if (a.IOPT != 1 && a.ISECTPT > kMaxPerSector)
        out.push_back(" WARNING: The octant search holds at most " + std::to_string(kMaxPerSector) +
                      " points per sector; " + std::to_string(kMaxPerSector) + " are used.");
    out.insert(out.end(), {"", " Range specified  : " + fmt_f(a.RANGE, 10, 2), ""});
    if (a.ISO == 0) {
        out.push_back(" Search specified is ISOTROPIC");
    } else {
        out.insert(out.end(), {" Search anisotropies specified as: ", "", "     Primary axis = " + fmt_f(a.AX[0], 10, 2),
                               "   Secondary axis = " + fmt_f(a.AX[1], 10, 2), "",
                               " Rotation angle to primary axis = " + fmt_f(a.AROT[0], 7, 1)});
    }
    out.insert(out.end(), {"", " Interpolate rows    " + fmt_i(a.IR1, 4) + " to " + fmt_i(a.IR2, 4), "",
                           " Interpolate columns " + fmt_i(a.IC1, 4) + " to " + fmt_i(a.IC2, 4)});
    return out;
}

SearchSetup setup_search(const GridSearchAnswers& a, float project_rotation) {
    SearchSetup s;
    s.HX = s.HY = s.HZ = a.RANGE;
    float azimuth = a.AROT[0] - project_rotation;
    // An azimuth of 30 in a project rotated by 45 gives -15, which becomes 345.
    if (azimuth < 0.0f) azimuth += 360.0f;
    std::array<float, 3> ax = a.AX;
    // Axes 200, 100, 50 become 1, 0.5, 0.25; AX(1,1) is overwritten last because both ratios
    // divide by it. With ISO 0 a zero axis does no harm, as neither matrix is then used.
    ax[1] = ax[1] / ax[0];
    ax[2] = ax[2] / ax[0];
    ax[0] = 1.0f;
    geom::Mat3 minv{};
    geom::ROTMAT(azimuth, a.AROT[1], a.AROT[2], ax[0], ax[1], ax[2], s.search.M, minv);
    s.search.RANGE = a.RANGE;
    s.search.rotate = a.ISO;
    if (a.ISO == 1) SRCHBOX(s.HX, s.HY, s.HZ, minv, a.RANGE);
    s.IOPT = a.IOPT;
    s.N = a.ISECTPT;
    // Keeps SECT2 within its 8 x 6 slots.
    if (a.IOPT != 1) s.N = std::min(s.N, kMaxPerSector);
    return s;
}

void sweep_grid(const SweepGrid& g, const SearchSetup& s, std::span<const float> X, std::span<const float> Y,
                store::SortStream& out, const SweepHooks& hooks) {
    const std::int32_t ncol = g.NCOL, nrow = g.NROW;
    const auto npts = static_cast<std::int32_t>(X.size());
    // Must return early: with 10 rows, IR1 = 5 and IR2 = 2, the leading and trailing fills below
    // would write 4 + 8 rows.
    if (g.IR1 > g.IR2) {
        for (std::int64_t n = 0; n < std::int64_t{nrow} * ncol; ++n) out.SORTOUT(-1);
        return;
    }
    for (std::int64_t n = 0; n < std::int64_t{g.IR1 - 1} * ncol; ++n) out.SORTOUT(-1);
    std::vector<std::int32_t> IRY(static_cast<std::size_t>(npts));
    std::iota(IRY.begin(), IRY.end(), 1);
    geom::ISORT(Y, 1, npts, IRY);
    // An empty window, kept across rows because the row centres rise and its ends never move back.
    std::int32_t YLO = 1, YHI = 0;

    // The row's candidates in x order: point numbers and their coordinates.
    std::vector<std::int32_t> IRX(static_cast<std::size_t>(npts));
    std::vector<float> cx(static_cast<std::size_t>(npts)), cy(static_cast<std::size_t>(npts));
    NodeSearch node;
    const Candidates cand{cx, cy, IRX};

    for (std::int32_t row = g.IR1; row <= g.IR2; ++row) {
        if (hooks.row) hooks.row(row);
        const float y = static_cast<float>(row) * g.YSIZE - 0.5f * g.YSIZE;
        WINSRCH(Y, y, YLO, YHI, npts, s.HY, IRY);
        const std::int32_t m = YHI - YLO + 1;
        if (m > 0) {
            // Sorts a copy, since IRY must stay in y order for later rows.
            std::copy(IRY.begin() + (YLO - 1), IRY.begin() + YHI, IRX.begin());
            geom::ISORT(X, 1, m, IRX);
            for (std::int32_t p = 0; p < m; ++p) {
                const auto j = static_cast<std::size_t>(IRX[static_cast<std::size_t>(p)] - 1);
                cx[static_cast<std::size_t>(p)] = X[j];
                cy[static_cast<std::size_t>(p)] = Y[j];
            }
        }
        // Restarted for each row, as x begins again at the first column and the candidates have
        // changed.
        std::int32_t XLO = 1, XHI = 0;
        for (std::int32_t col = 1; col <= ncol; ++col) {
            // A node passed over leaves the x window behind; the next WINSRCH catches up.
            if (col < g.IC1 || col > g.IC2 || (hooks.skip && hooks.skip(col))) {
                out.SORTOUT(-1);
                continue;
            }
            const float x = static_cast<float>(col) * g.XSIZE - 0.5f * g.XSIZE;
            if (m > 0) WINSRCH(cx, x, XLO, XHI, m, s.HX);
            if (m <= 0 || XHI < XLO) {
                out.SORTOUT(0);
                continue;
            }
            // Both searches write the entry themselves, a count of 0 included, so nothing is added
            // here.
            const bool none = s.IOPT == 1 ? node.CLOSE(x, y, s.N, XLO, XHI, s.search, cand, out)
                                          : node.SECT2(x, y, s.N, XLO, XHI, s.search, cand, out);
            if (none && hooks.none) hooks.none(row, col);
        }
    }
    for (std::int64_t n = 0; n < std::int64_t{nrow - g.IR2} * ncol; ++n) out.SORTOUT(-1);
}

}  // namespace search2d
