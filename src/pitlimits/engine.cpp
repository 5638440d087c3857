/*
 * Finds a pit by trying upward-widening cones on a surface grid and lowering the surface where one
 * pays. APXSCX works in passes: it profiles the columns, takes the best apex from the queue, lets
 * cone() value and perhaps mine it, and returns the changed cells to the queue. Column state
 * (USED, MAXPRF, LEVMAX) is kept under the absolute model index, and the surface is shared and
 * altered in place. The surface and pit entry are written after the last pass.
 */
#include "pitlimits/engine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "frame/run.hpp"
#include "pitlimits/apex_queue.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "platform/timetext.hpp"
#include "store/modelfile.hpp"
#include "store/pitlist.hpp"
#include "store/polygon.hpp"

namespace pitlimits {

using fortio::fmt_f;
using fortio::fmt_i;

namespace {

constexpr int kPitChannel = 15;
constexpr float kRatioCap = 99.9f;

std::int32_t nearest(float x) { return static_cast<std::int32_t>(std::lround(x)); }
// trunc(w + a + b), the sum formed in 4-byte reals from the left.
std::int32_t trunc_sum(std::int32_t w, float a, float b = 0.0f) {
    // A 4-byte real is exact for whole numbers up to 16,777,216; beyond that the order of the
    // additions can change the result. The cast drops the fraction toward zero.
    float t = static_cast<float>(w) + a;
    t = t + b;
    return static_cast<std::int32_t>(t);
}

}  // namespace

// Gives side Q of the square ring N around (r0, c0), clipped to the grid. Each side has 2N cells
// before clipping and stops one short of a corner, so no cell comes twice: for N = 1, side 1 is
// rows r0 - 1 and r0 of column c0 - 1, and side 2 is columns c0 - 1 and c0 of row r0 + 1. The
// inside flag is false once the side lies on the border.
SideWindow SIDELIMITX(std::int32_t N, std::int32_t Q, std::int32_t r0, std::int32_t c0, std::int32_t nrow,
                      std::int32_t ncol) {
    std::int32_t rlo = 0, rhi = 0, clo = 0, chi = 0;
    SideWindow w;
    switch (Q) {
        case 1: rlo = -N; rhi = N - 1; clo = chi = -N; w.inside = c0 - N > 1; break;
        case 2: rlo = rhi = N; clo = -N; chi = N - 1; w.inside = r0 + N < nrow; break;
        case 3: rlo = 1 - N; rhi = N; clo = chi = N; w.inside = c0 + N < ncol; break;
        default: rlo = rhi = -N; clo = 1 - N; chi = N; w.inside = r0 - N > 1; break;
    }
    w.r1 = std::max(r0 + rlo, 1);
    w.r2 = std::min(r0 + rhi, nrow);
    w.c1 = std::max(c0 + clo, 1);
    w.c2 = std::min(c0 + chi, ncol);
    return w;
}

// Raises bench b until the cone's wall passes above each surface cell in the window. With surface
// 100, wall rise 35 and benches of 10, 65 / 10 gives 6 and the result is 8, whose base 70 puts the
// wall at 105; bench 7 would leave it at 95. The result is never below b.
std::int32_t NEWBOTTOMX(const Surface& topo, const ConeTemplate& cone, std::int32_t b, std::int32_t r0,
                        std::int32_t c0, const SideWindow& w, std::int32_t izblk) {
    std::int32_t result = b;
    for (std::int32_t i = w.r1; i <= w.r2; ++i)
        for (std::int32_t j = w.c1; j <= w.c2; ++j)
            result = std::max(result, (topo(i, j) - cone(i - r0, j - c0)) / izblk + 2);
    return result;
}

ConeEngine::ConeEngine(const ConeParams& p, PackedModel& model, const ExcludedCells& excluded, Surface& topo)
    : p_(p), model_(model), excluded_(excluded), topo_(topo), cone_(p.XBLK, p.YBLK, p.BOTRDR, p.slopes),
      CUT_(p.MINPRF / p.MONSCL) {
    const std::size_t keys =
        static_cast<std::size_t>(p.MAXMEM) + static_cast<std::size_t>(p.NROW) * static_cast<std::size_t>(p.NCOL) + 1;
    USED.assign(keys, 0);
    MAXPRF.assign(keys, 0);
    LEVMAX.assign(keys, 0);
    // Bench entries up to the bench of the highest surface, which a level
    // height rounded down to whole units can put above NLEV.
    start_run();
    // The highest surface comes from the start_run call just above, so that call has to stay ahead
    // of this sizing.
    const auto benches = static_cast<std::size_t>(std::max(p.NLEV, bench_of(top_max_, p.IZBLK))) + 2;
    CONE_VALUE.assign(benches, 0);
    CONE_ORE.assign(benches, 0.0f);
}

// Called again for each pass, because earlier cuts may have lowered the highest point. An empty
// grid gives 0.
void ConeEngine::start_run() {
    top_max_ = topo_.height.empty() ? 0 : *std::max_element(topo_.height.begin(), topo_.height.end());
}

namespace {

// A running profit W takes a value v as W + nearest(v) (run start) or as
// trunc(W + v) (after a cut).
std::int32_t add(std::int32_t W, float v, ConeEngine::Adding how) {
    return how == ConeEngine::Adding::Nearest ? W + nearest(v) : trunc_sum(W, v);
}

}  // namespace

// Starts a column's profile with its top layer. With ore, the best profit is noted before NEGVAL
// joins the running one: POSVAL 50 and NEGVAL -8 record 50 and carry 42 down. LEVMAX is not set
// here, so the caller must set it.
ConeEngine::Profile ConeEngine::profile_top(std::size_t K, const LayerValue& v, Adding how) {
    Profile f;
    if (v.POSFR > 0.0f) {
        f.W = add(0, v.POSVAL, how);
        MAXPRF[K] = f.B = f.W;
        f.O = v.POSFR;
        f.W = trunc_sum(f.W, v.NEGVAL);
    } else {
        f.W = add(0, v.NEGVAL, how);
        MAXPRF[K] = f.B = f.W;
    }
    return f;
}

// Carries a profile down through benches from and to, both included, and does nothing when from is
// below to. Apex chooses which of the two model reads supplies the layers.
template <bool Apex>
void ConeEngine::profile_down(std::size_t K, std::int32_t S, std::int32_t row, std::int32_t col, std::int32_t from,
                              std::int32_t to, Profile f, Adding how) {
    for (std::int32_t b = from; b >= to; --b) {
        const std::int32_t top = p_.IZBLK * b, bottom = p_.IZBLK * (b - 1);
        const LayerValue v = Apex ? model_.GETMODAPEX(top, bottom, S, 1.0f, col, row)
                                  : model_.GETMOD(top, bottom, S, 1.0f, col, row);
        if (v.POSFR > 0.0f) {
            f.W = add(f.W, v.POSVAL, how);
            f.O = f.O + v.POSFR;
            // The bench must pay CUT per ore block itself and on average,
            // and a deeper bench wins only with a strictly higher profit.
            if (v.POSVAL / v.POSFR >= CUT_ && static_cast<float>(f.W) >= f.O * CUT_ && f.W > f.B) {
                f.B = f.W;
                LEVMAX[K] = b;
                MAXPRF[K] = f.W;
            }
        }
        f.W = add(f.W, v.NEGVAL, how);
    }
}

void ConeEngine::profile_surface(std::size_t K, std::int32_t row, std::int32_t col, std::int32_t lowest,
                                 Adding how) {
    // Lifts a USED mark left by an earlier try, so a column lowered by a later cone can be an apex
    // again in the same pass.
    USED[K] = 0;
    const std::int32_t T = topo_(row, col);
    const std::int32_t E = bench_of(T, p_.IZBLK);
    if (E <= 0) {  // at or below the model base: never an apex
        USED[K] = 1;
        return;
    }
    const std::int32_t S = std::abs(model_.MINDEXX(row, col));
    const std::int32_t base = p_.IZBLK * (E - 1);
    const Profile f =
        profile_top(K, model_.GETMODAPEX(T, base, S, static_cast<float>(T - base) / p_.ZBLK, col, row), how);
    LEVMAX[K] = std::max(E, p_.LOWLEV);
    profile_down<true>(K, S, row, col, E - 1, lowest, f, how);
}

// Columns whose index is zero or negative get a profit of 0 rather than being left alone, since
// candidate() reads its neighbours' MAXPRF whatever the sign of their index.
void ConeEngine::profile_start(std::int32_t row, std::int32_t col) {
    const std::int32_t p = model_.INDEX(row, col);
    const auto K = static_cast<std::size_t>(std::abs(p));
    if (p <= 0) {
        MAXPRF[K] = 0;
        return;
    }
    profile_surface(K, row, col, p_.LOWLEV, Adding::Nearest);
}

// Profiles what is left under a freshly mined apex whose new surface is F. If F lies above the
// base of bench a, the rest of that bench starts the profile; otherwise the best profit starts at
// 0 one bench lower. USED stays set from cone(), so until the column is profiled from its surface
// again this result counts just in the neighbours' scores.
void ConeEngine::profile_apex(std::int32_t K, std::int32_t S, std::int32_t a, std::int32_t F, std::int32_t r0,
                              std::int32_t c0) {
    const auto k = static_cast<std::size_t>(K);
    const std::int32_t base = p_.IZBLK * (a - 1);
    Profile f;
    if (F > base) {
        f = profile_top(k, model_.GETMOD(F, base, S, static_cast<float>(F - base) / p_.ZBLK, c0, r0),
                        Adding::Nearest);
        LEVMAX[k] = a;
    } else {
        LEVMAX[k] = std::max(a - 1, p_.LOWLEV);
        MAXPRF[k] = 0;
    }
    profile_down<false>(k, S, r0, c0, a - 1, p_.LOWLEV, f, Adding::Truncated);
}

// LEVMAX[K] is passed by value, so the old apex bench remains the lower limit of the scan even
// though profile_surface overwrites LEVMAX[K] first. The surface cell must already be lowered when
// this is called.
void ConeEngine::profile_cut(std::int32_t row, std::int32_t col) {
    const auto K = static_cast<std::size_t>(std::abs(model_.INDEX(row, col)));
    // Benches below the column's apex bench before the cut are not scanned.
    profile_surface(K, row, col, LEVMAX[K], Adding::Truncated);
}

// Gives the bench and score that rank a cell as an apex; both are left untouched on false. The
// four neighbours are read, so the cell must not lie on the grid's border. Quarters are cut toward
// zero: a profit of 100 with neighbours 40, 7, 0 and -9 scores 100 + 10 + 1 + 0 - 2 = 109.
bool ConeEngine::candidate(std::int32_t row, std::int32_t col, std::int32_t& level, std::int32_t& score) const {
    const std::int32_t K = model_.INDEX(row, col);
    if (K <= 0) return false;
    const auto k = static_cast<std::size_t>(K);
    if (USED[k] || MAXPRF[k] <= 0) return false;
    auto q = [&](std::int32_t r, std::int32_t c) {
        return MAXPRF[static_cast<std::size_t>(std::abs(model_.INDEX(r, c)))] / 4;
    };
    level = LEVMAX[k];
    score = MAXPRF[k] + q(row - 1, col) + q(row, col - 1) + q(row + 1, col) + q(row, col + 1);
    return true;
}

void ConeEngine::NEXTAPEXX(std::int32_t& row, std::int32_t& col) const {
    row = col = 0;
    std::int32_t best = 0, level = 0;
    for (std::int32_t i = 2; i <= p_.NROW - 1; ++i)
        for (std::int32_t j = 2; j <= p_.NCOL - 1; ++j) {
            std::int32_t l = 0, c = 0;
            if (!candidate(i, j, l, c) || l < level) continue;
            if (c > best || l > level) {
                row = i;
                col = j;
                best = c;
                level = l;
            }
        }
}

void ConeEngine::add_slab(std::int32_t e, const LayerValue& v) {
    const auto k = static_cast<std::size_t>(e);
    CONE_VALUE[k] = trunc_sum(CONE_VALUE[k], v.POSVAL, v.NEGVAL);
    CONE_ORE[k] = CONE_ORE[k] + v.POSFR;
}

// Values the ground between the cone wall h and the surface R, where h < R, for several apex
// benches at once. With h = 63, R = 90 and IZBLK = 10 the slabs are 63 to 73, 73 to 83 and 83 to
// 90. Raising the apex one bench lifts the wall by one slab, so the third slab counts for b, b + 1
// and b + 2, the first for b alone.
void ConeEngine::value_cell(std::int32_t row, std::int32_t col, std::int32_t h, std::int32_t R, std::int32_t b,
                            std::int32_t Et) {
    const std::int32_t S2 = std::abs(model_.MINDEXX(row, col));
    const std::int32_t n = (R - h) / p_.IZBLK + 1;
    const float izblk = static_cast<float>(p_.IZBLK);
    for (std::int32_t L = 1; L <= n; ++L) {
        const std::int32_t Zb = h + p_.IZBLK * (L - 1);
        const std::int32_t Zt = std::min(R, h + p_.IZBLK * L);
        const float FACT = std::min(1.0f, static_cast<float>(Zt - Zb) / izblk);
        // When R - h is an exact multiple of IZBLK, the last slab has no thickness and is skipped
        // here.
        if (!(FACT > 0.0f)) continue;
        const LayerValue v = model_.GETMOD(Zt, Zb, S2, FACT, col, row);
        // Slab L belongs to the cones whose apex lies at most L - 1 benches
        // above b; benches above the apex surface have no cone.
        const std::int32_t top = std::min(b + L - 1, Et);
        for (std::int32_t e = b; e <= top; ++e) add_slab(e, v);
    }
}

// Values the cones of the benches from LEVMAX up, picks the best that passes the tests, then
// lowers the surface and returns true. Until the last return of false neither surface nor totals
// change, but the USED mark and the changed list do, so the caller has to process the changed
// cells in either case.
bool ConeEngine::cone(std::int32_t r0, std::int32_t c0) {
    const auto K = static_cast<std::size_t>(std::abs(model_.INDEX(r0, c0)));
    std::int32_t S = std::abs(model_.MINDEXX(r0, c0));
    const std::int32_t T = topo_(r0, c0);
    const std::int32_t Et = bench_of(T, p_.IZBLK);
    const std::int32_t Z0 = p_.IZBLK;
    const float izblk = static_cast<float>(Z0);
    USED[K] = 1;
    changed_.clear();
    changed_.emplace_back(r0, c0);
    if (p_.LAPXLM) {
        const float x = (static_cast<float>(c0) - 0.5f) * p_.XBLK * p_.TOPRND;
        const float y = (static_cast<float>(r0) - 0.5f) * p_.YBLK * p_.TOPRND;
        if (!store::INPOLY(x, y)) return false;
    }
    const std::int32_t a0 = LEVMAX[K];
    if (Et < a0) return false;
    std::fill(CONE_VALUE.begin(), CONE_VALUE.end(), 0);
    std::fill(CONE_ORE.begin(), CONE_ORE.end(), 0.0f);

    // The apex block, then the benches above it up to the surface: the cone
    // of bench e takes the apex column from bench e up.
    std::int32_t Z = Z0 * (a0 - 1);
    std::int32_t top = std::min(T, Z + Z0);
    LayerValue v = model_.GETMODAPEX(top, Z, S, static_cast<float>(top - Z) / izblk, c0, r0);
    Z = v.ILOW;
    const auto a0k = static_cast<std::size_t>(a0);
    if (v.POSFR > 0.0f) {
        CONE_VALUE[a0k] = nearest(v.POSVAL);
        CONE_ORE[a0k] = v.POSFR;
    } else {
        CONE_VALUE[a0k] = nearest(v.POSVAL + v.NEGVAL);
        CONE_ORE[a0k] = 0;
    }
    for (std::int32_t e = a0 + 1; Z0 * (e - 1) < T && e <= Et; ++e) {
        const std::int32_t Zb = Z0 * (e - 1);
        const std::int32_t Zt = std::min(T, Zb + Z0);
        const float FACT = static_cast<float>(Zt - Zb) / izblk;
        if (!(FACT > 0.0f)) continue;
        v = model_.GETMOD(Zt, Zb, S, FACT, c0, r0);
        const auto ek = static_cast<std::size_t>(e);
        CONE_VALUE[ek] = trunc_sum(0, v.POSVAL, v.NEGVAL);
        CONE_ORE[ek] = v.POSFR;
        // Entry e holds the column from bench e up, so this layer also belongs to each deeper
        // apex: with a0 = 3 the layer of bench 5 goes into entries 5, 3 and 4.
        for (std::int32_t m = a0; m < e; ++m) add_slab(m, v);
    }

    // Rings until one lies wholly above the surface on every side.
    std::int32_t b = a0;
    bool onedge[4] = {false, false, false, false};
    std::int32_t last_ring = 0;
    for (std::int32_t N = 1; N <= kConeRadius && last_ring == 0; ++N) {
        bool above[4] = {true, true, true, true};
        for (std::int32_t Q = 1; Q <= 4; ++Q) {
            if (onedge[Q - 1]) continue;
            const SideWindow w = SIDELIMITX(N, Q, r0, c0, p_.NROW, p_.NCOL);
            if (!w.inside) {
                // At the border the deepest bench may have to rise, and Z rises by the same number
                // of benches. Values gathered from inner rings stay valid, because entry e still
                // stands for the same floor; entries below the new b are not read again for this
                // cone.
                const std::int32_t bn = NEWBOTTOMX(topo_, cone_, b, r0, c0, w, Z0);
                Z = Z + Z0 * (bn - b);
                b = bn;
                onedge[Q - 1] = true;
                if (Z >= T) return false;
            }
            for (std::int32_t i = w.r1; i <= w.r2; ++i)
                for (std::int32_t j = w.c1; j <= w.c2; ++j) {
                    const std::int32_t h = Z + cone_(i - r0, j - c0);
                    const std::int32_t R = topo_(i, j);
                    if (h >= R) continue;
                    // One excluded cell inside the deepest cone rejects the whole apex, even if a
                    // shallower bench would not reach that cell.
                    if (excluded_.POISONX(j, i)) return false;
                    above[Q - 1] = false;
                    value_cell(i, j, h, R, b, Et);
                }
        }
        // A ring wholly above the surface closes the cone only once no
        // surface beyond it can reach the cone (an earlier pit can leave
        // unmined ground further out).
        if (above[0] && above[1] && above[2] && above[3] && clears(Z, N)) last_ring = N;
    }
    // A cone that does not close within the template cannot be mined
    // without leaving cells above its surface.
    if (last_ring == 0) return false;

    // Shell tests, deepest cone last.
    std::int32_t V = 0;
    float O = 0;
    for (std::int32_t e = Et; e >= b; --e) {
        const auto ek = static_cast<std::size_t>(e);
        // V and O hold the next shallower cone, so the differences are what deepening by one bench
        // adds. If bench 6 has value 100 on 10 ore and bench 5 has 130 on 16, the shell pays 30 /
        // 6 = 5; a CUT_ of 6 rejects bench 5 although it averages about 8.1.
        const std::int32_t shell_val = CONE_VALUE[ek] - V;
        const float shell_ore = CONE_ORE[ek] - O;
        const float blkvalc = CONE_ORE[ek] != 0.0f ? static_cast<float>(CONE_VALUE[ek]) / CONE_ORE[ek] : 0.0f;
        const float blkvals = shell_ore != 0.0f ? static_cast<float>(shell_val) / shell_ore : 0.0f;
        // Saved before the value may be set to -1, so a rejected cone still serves as the base for
        // the next shell.
        V = CONE_VALUE[ek];
        O = CONE_ORE[ek];
        S = std::abs(model_.MINDEXX(r0, c0));
        const std::int32_t itop = std::min(T, Z0 * e);
        v = model_.GETMODAPEX(itop, Z, S, static_cast<float>(itop - Z) / izblk, c0, r0);
        if (CUT_ > blkvalc || CUT_ > blkvals || CUT_ > v.POSVAL) CONE_VALUE[ek] = -1;
    }
    // Ties stay with the deeper bench, since a higher one must be strictly better.
    std::int32_t a = b;
    for (std::int32_t e = b + 1; e <= Et; ++e)
        if (CONE_VALUE[static_cast<std::size_t>(e)] > CONE_VALUE[static_cast<std::size_t>(a)]) a = e;
    Z = Z0 * (a - 1);
    top = std::min(T, Z + Z0);
    S = std::abs(model_.MINDEXX(r0, c0));
    v = model_.GETMODAPEX(top, Z, S, static_cast<float>(top - Z) / izblk, c0, r0);
    Z = v.ILOW;
    const auto ak = static_cast<std::size_t>(a);
    if (CONE_VALUE[ak] <= 0) return false;

    // Mining.
    mined_bench_ = a;
    mined_value_ = CONE_VALUE[ak];
    mined_ore_ = CONE_ORE[ak];
    total_value += CONE_VALUE[ak];
    total_ore = total_ore + CONE_ORE[ak];
    total_blocks = total_blocks + static_cast<float>(T - Z) / p_.ZBLK;
    topo_(r0, c0) = Z;
    mined.push_back({r0, c0, Z});
    profile_apex(static_cast<std::int32_t>(K), S, a, Z, r0, c0);
    for (bool& e : onedge) e = false;
    for (std::int32_t N = 1; N <= kConeRadius; ++N) {
        bool cut = false;
        for (std::int32_t Q = 1; Q <= 4; ++Q) {
            if (onedge[Q - 1]) continue;
            const SideWindow w = SIDELIMITX(N, Q, r0, c0, p_.NROW, p_.NCOL);
            onedge[Q - 1] = !w.inside;
            for (std::int32_t i = w.r1; i <= w.r2; ++i)
                for (std::int32_t j = w.c1; j <= w.c2; ++j) {
                    const std::int32_t h = Z + cone_(i - r0, j - c0);
                    std::int32_t& R = topo_(i, j);
                    if (h >= R) continue;
                    cut = true;
                    total_blocks = total_blocks + static_cast<float>(R - h) / p_.ZBLK;
                    // R refers to the surface cell itself and profile_cut reads that cell, so it
                    // must be lowered first.
                    R = h;
                    if (model_.INDEX(i, j) > 0) {
                        profile_cut(i, j);
                        changed_.emplace_back(i, j);
                    }
                }
        }
        // Cutting goes on past the valued rings until the new surface
        // stands above the cone all round.
        if (N >= last_ring && !cut && clears(Z, N)) break;
    }
    return true;
}

namespace {

std::string date_time() { return platform::DATEGET() + "  " + platform::TIMEGET(); }

void column_heading(ConeReport& report) {
    report.out("              Ore Blocks  Incr. Val.       Total   Avg. Value    Total     Strip");
    report.out("  Lvl/Row/Col This Cone   /Ore Block  Ore Blocks   /Ore Block      value   Ratio");
    report.out("");
}

float average_value(std::int32_t total_value, float monscl, float ore) {
    return ore > 0.0f ? static_cast<float>(total_value) * monscl / ore : 0.0f;
}

// The waste blocks per ore block: 40 blocks with 10 of ore give 3. A ratio computed from ore is
// not capped here; the report line does that itself.
float strip_ratio(float blocks, float ore) { return ore > 0.0f ? (blocks - ore) / ore : kRatioCap; }

void PITINFOX(const ConeParams& p, const ConeEngine& e) {
    store::PitEntry entry;
    entry.start = p.IPITST;
    entry.stamp = platform::pit_stamp();
    entry.rounding = p.TOPRND;
    entry.min_profit = p.MINPRF;
    entry.text = p.MONNAM;
    entry.title = p.PIT_TITLE;
    entry.total_blocks = e.total_blocks;
    entry.ore_blocks = e.total_ore;
    entry.avg_profit = average_value(e.total_value, p.MONSCL, e.total_ore);
    entry.strip_ratio = strip_ratio(e.total_blocks, e.total_ore);
    if (store::CONEPUT(p.IPITEN, entry, kPitChannel) != 0) platform::stop_run("pit list not written");
}

// The surface goes to a work file that takes the grid's place once every
// row is written; only then is the entry stored.
void write_surface(const ConeParams& p, const Surface& topo) {
    store::PitSurfaceWork work(p.IPITEN, kPitChannel, "CONE");
    work.open(p.NCOL);
    // Holds one row at a time; the whole-number heights are multiplied by TOPRND on the way out.
    std::vector<float> recout(static_cast<std::size_t>(p.NCOL));
    for (std::int32_t r = 1; r <= p.NROW; ++r) {
        for (std::int32_t c = 1; c <= p.NCOL; ++c)
            recout[static_cast<std::size_t>(c - 1)] = static_cast<float>(topo(r, c)) * p.TOPRND;
        store::MODWREC(kPitChannel, recout, p.NCOL, r);
    }
    work.commit();
}

}  // namespace

// Runs the main pass, then scour passes over the surface left by the one before, until a pass
// mines nothing or MAXSCR scour passes are done. On a user abort it returns false without writing
// the surface or the pit entry and without filling the output list, though topo already holds the
// cuts made so far.
bool APXSCX(const ConeParams& p, ConeReport& report, PackedModel& model, const ExcludedCells& excluded,
            Surface& topo, std::vector<MinedApex>* mined) {
    constexpr int P = ConeReport::kPageLines;
    auto& kit = platform::kit();
    // One engine serves all passes, so its totals and its list of mined apexes add up over the
    // whole job.
    ConeEngine engine(p, model, excluded, topo);
    ApexQueue apexes(engine, model);

    report.new_page();
    report.out("");
    report.out("  *** Starting main cone run at date/time: " + date_time());
    report.out("");
    column_heading(report);
    report.lines = 8;
    for (std::int32_t run = 0;; ) {
        // Hides the parameter of the same name inside this loop; after the loop, mined is the
        // output pointer again.
        bool mined = false;
        if (run > 0) {
            kit.put_string(platform::kStatusText, "Evaluating Scour run # " + fmt_i(run, 2));
            kit.put_string(platform::kStatusCounter, " ");
            report.new_page();
            report.out("");
            report.out(" *** Starting scour run number " + fmt_i(run, 2) + " at date/time: " + date_time());
            report.out("");
            column_heading(report);
            report.lines = 8;
        }
        engine.start_run();
        for (std::int32_t r = 1; r <= p.NROW; ++r)
            for (std::int32_t c = 1; c <= p.NCOL; ++c) engine.profile_start(r, c);
        // A score draws on the neighbours' profits, so the queue is built after the whole grid has
        // been profiled.
        apexes.rebuild();
        for (;;) {
            if (frame::user_aborted()) return false;
            std::int32_t r0 = 0, c0 = 0;
            apexes.top(r0, c0);
            if (r0 == 0) break;
            const bool mined_now = engine.cone(r0, c0);
            // Needed for a rejected cone too: top() leaves the winning entry in the heap, and
            // touching the apex, now marked USED, is what makes that entry stale. Without this the
            // same cell would come back for ever.
            for (const auto& [i, j] : engine.changed()) apexes.touch(i, j);
            if (!mined_now) continue;
            mined = true;
            if (report.lines > P) {
                report.new_page();
                column_heading(report);
                report.lines = 7;
            }
            const float ore = engine.mined_ore();
            const float per_block = ore != 0.0f ? static_cast<float>(engine.mined_value()) * p.MONSCL / ore : 0.0f;
            report.out(" " + fmt_i(engine.mined_bench(), 4) + fmt_i(r0, 4) + fmt_i(c0, 4) + fmt_f(ore, 11, 2) +
                       fmt_f(per_block, 13, 2) + fmt_f(engine.total_ore, 13, 2) +
                       fmt_f(average_value(engine.total_value, p.MONSCL, engine.total_ore), 11, 2) +
                       fmt_f(static_cast<float>(engine.total_value) * p.MONSCL, 14, 0) +
                       fmt_f(std::min(strip_ratio(engine.total_blocks, engine.total_ore), kRatioCap), 5, 1));
            kit.put_string(platform::kStatusCounter,
                           " " + fmt_i(engine.mined_bench(), 4) + fmt_i(r0, 4) + fmt_i(c0, 4));
            if (frame::user_aborted()) return false;
            report.lines += 1;
        }
        if (!mined) {
            report.make_room(1);
            report.out(std::string(25, ' ') + " *** No cones mined this pass ***");
            report.out("");
            report.lines += 1;
            break;
        }
        report.make_room(6);
        report.out("");
        report.out("");
        report.out("   Total blocks mined     = " + fmt_f(engine.total_blocks, 15, 1));
        report.out("   Total ore blocks       = " + fmt_f(engine.total_ore, 15, 1));
        report.out("   Total Profit           = " + fmt_f(static_cast<float>(engine.total_value) * p.MONSCL, 15, 2));
        report.out("   Avg. profit/ore block  = " +
                   fmt_f(average_value(engine.total_value, p.MONSCL, engine.total_ore), 15, 2));
        report.lines += 6;
        ++run;
        // With MAXSCR = 2 the passes are 0, 1 and 2; run is then 3, and the warning is printed
        // because the last pass still mined.
        if (run > p.MAXSCR) {
            report.make_room(4);
            report.out("");
            report.out("");
            report.out("        *** WARNING ***");
            report.out(" ORE BLOCKS STILL POPPED DURING LAST SCOUR RUN = " + fmt_i(p.MAXSCR, 2));
            report.lines += 4;
            break;
        }
    }
    report.make_room(2);
    report.out("");
    report.out(" Date/time cones finished: " + date_time());
    report.lines += 2;

    write_surface(p, topo);
    PITINFOX(p, engine);
    if (mined) *mined = engine.mined;
    return true;
}

}  // namespace pitlimits
