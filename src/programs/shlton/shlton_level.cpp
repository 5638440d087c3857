// The reserves of one level: every block of the window cut by the two
// surfaces (and the seam surfaces), turned into volume and tonnage, weighed
// by the void, process, ore-fraction and category models, classified by the
// cut-offs of its process (or, with NODETFILE, as ore where its category is
// positive), and added to the level's record.
//
// Level k spans M = (k - 1) ZSIZE to N = M + ZSIZE above the model base;
// the block of column j, row r has its centre at x = XSIZE (j - 0.5),
// y = YSIZE (r - 0.5). A first pass over the rows forms each block's
// tonnage, volume, ore fraction, class, rock entry and process; a second
// pass per grade item adds the grade products. Block quantities are 4-byte
// reals, the sums 8-byte reals (reserves::Tons).
#include <algorithm>
#include <cmath>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "platform/boxes.hpp"
#include "programs/shlton/shlton_pass.hpp"
#include "reserves/services.hpp"
#include "store/modelfile.hpp"
#include "store/polygon.hpp"

namespace shlton {

namespace {

constexpr float M_ = store::kMissing;

// Rows of one model row, 2048 wide.
struct Rows {
    std::vector<float> topo, pit, rock, voids, proc, oreind, dens, cat, seamtop, seambot;
    std::array<std::vector<float>, reserves::kMaxProcesses> grade, owncat;
    explicit Rows(int ncol) {
        const auto n = static_cast<std::size_t>(ncol);
        for (auto* v : {&topo, &pit, &rock, &voids, &proc, &oreind, &dens, &cat, &seamtop, &seambot}) v->assign(n, 0.0f);
        for (auto& v : grade) v.assign(n, 0.0f);
        for (auto& v : owncat) v.assign(n, 0.0f);
    }
};

void read_row(int channel, std::vector<float>& row, int ncol, std::int64_t rec) {
    store::MODRREC(channel, row, ncol, rec, 1);
}

// The nearest whole number, halves away from zero.
int nint(float v) { return static_cast<int>(std::round(v)); }

}  // namespace

int CRTEST(const reserves::ReservePass& pass, int code, int& error) {
    error = 0;
    if (code == 0) return 0;
    for (int i = 1; i <= pass.counts.NRCKS; ++i)
        if (pass.IRPT[static_cast<std::size_t>(i - 1)] == code) return i;
    platform::ERRBOX(fortio::Format("(A,A1,A,I12)")
                         .line({"ERROR: Rock code from current model does not match any", "\r",
                                " codes for current pit initialization: ", code}));
    error = 1;
    return 0;
}

int CRRESERV(PassInputs& in, int k) {
    const reserves::ReservePass& ps = in.pass;
    const reserves::PitDesign& kvr = *in.kvr;
    const reserves::ReserveCounts& c = ps.counts;
    const int np = c.NUMPROC, NM = c.NMINSMAX;
    const bool seam = in.seam_count > 0;
    const bool proc_flag = kvr.processes_used();
    const bool void_flag = ps.void_model.used;
    const bool ore_flag = ps.ore_indicator.used;
    const bool vardens = c.VARDENS == 1;
    const bool category = ps.SUBCATEGORY == 1;
    const bool marker = kvr.NODETFILE();
    const float xs = ps.XSIZE, ys = ps.YSIZE, zs = ps.ZSIZE;
    // Report volume of a full block: cubic yards or cubic metres, thousands.
    float V = xs * ys * zs;
    if (ps.imperial) V = V / 27.0f;
    if (ps.ITHOU) V = V * 0.001f;
    const float Vb = xs * ys * zs;  // the full-block volume TONFAC scales
    const float Mlo = static_cast<float>(k - 1) * zs, Nhi = Mlo + zs;

    reserves::Tons tons(c);
    tons.load(*in.levels, k);
    Rows row(in.NCOL);
    const int NCOL = in.NCOL, NROW = in.NROW;
    auto cell = [NCOL](int j, int r) { return static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(NCOL) * (r - 1); };
    auto grade_file_channel = [&](int p, int m) {
        return grade_channel(in.grade_ptr[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(m - 1)]);
    };
    if (seam) {
        in.thickness.fill(0.0f);
        in.ncells.fill(0);
    }
    const int layers = seam ? in.seam_count : 1;
    for (int A = 1; A <= layers; ++A) {
        const int L = seam ? A : k;
        // ---- first pass
        for (int r = in.row_first; r <= in.row_last; ++r) {
            const std::int64_t R = static_cast<std::int64_t>(L - 1) * NROW + r;
            for (int p = 1; p <= np; ++p) read_row(grade_file_channel(p, 1), row.grade[static_cast<std::size_t>(p - 1)], NCOL, R);
            if (!seam) read_row(kRockChannel, row.rock, NCOL, R);
            read_row(kStartSurfaceChannel, row.topo, NCOL, r);
            read_row(kEndSurfaceChannel, row.pit, NCOL, r);
            if (void_flag) read_row(in.void_channel, row.voids, NCOL, R);
            if (proc_flag) read_row(kProcessChannel, row.proc, NCOL, R);
            if (ore_flag) read_row(in.oreind_channel, row.oreind, NCOL, R);
            if (vardens) read_row(in.density_channel, row.dens, NCOL, R);
            if (category) {
                read_row(kCategoryChannel, row.cat, NCOL, R);
                for (int p = 2; p <= np; ++p)
                    if (kvr.own_category(p))
                        read_row(own_category_channel(p), row.owncat[static_cast<std::size_t>(p - 1)], NCOL, R);
            }
            if (seam) {
                read_row(kSeamElevChannel, row.seamtop, NCOL, R);
                if (A < in.seam_count)
                    read_row(kSeamElevChannel, row.seambot, NCOL, NROW + R);
                else
                    std::fill(row.seambot.begin(), row.seambot.end(), 0.0f);
            }
            const float y = ys * (static_cast<float>(r) - 0.5f);
            for (int j = in.col_first; j <= in.col_last; ++j) {
                const std::size_t b = cell(j, r);
                const std::size_t jj = static_cast<std::size_t>(j - 1);
                in.blkton[b] = 0.0f;
                in.blkvol[b] = 0.0f;
                in.logore[b] = 0;
                float top = row.topo[jj], bot = row.pit[jj];
                if (top == M_ || bot == M_) top = bot = 0.0f;
                const float x = xs * (static_cast<float>(j) - 0.5f);
                if (!store::INPOLY(x, y)) continue;
                float v = 0.0f;
                if (!seam) {
                    v = std::fabs(row.rock[jj]);
                    // Below 0.5 no rock code rounds to an entry: air.
                    if (v < 0.5f) continue;
                } else {
                    top = std::min(row.seamtop[jj], top);
                    bot = std::max(row.seambot[jj], bot);
                }
                if (bot >= top) {
                    if (seam) ++in.ncells[static_cast<std::size_t>(A - 1)];
                    continue;
                }
                if (top <= Mlo) continue;
                if (bot >= Nhi - 0.001f) continue;
                const float t = std::min(top, Nhi) - std::max(bot, Mlo);
                int i = A;
                if (!seam) {
                    int err = 0;
                    i = CRTEST(ps, static_cast<int>(v + 0.5f), err);
                    if (err) return 1;
                }
                in.rocka[b] = static_cast<std::int16_t>(i);
                float f = std::min(t / zs, 1.0f);
                if (void_flag) {
                    float vv = row.voids[jj];
                    if (vv == M_) vv = 0.0f;
                    vv = std::clamp(vv, 0.0f, 100.0f);
                    f = f * vv / 100.0f;
                }
                int q = 1;
                bool no_process = false;
                if (proc_flag) {
                    q = nint(row.proc[jj]);
                    if (q < 1 || q > np + 1) {
                        platform::ERRBOX("ERROR: Process Type out of range (must be 1 to NUMPROC)");
                        return 1;
                    }
                    if (q == np + 1) {
                        q = 1;
                        no_process = true;
                    }
                }
                float e = 1.0f;
                if (ore_flag && row.oreind[jj] != M_) {
                    const float o = row.oreind[jj];
                    if (o < -0.00001f || o > 1.00001f) {
                        auto& lg = fortio::channels().text(kLogChannel);
                        lg.write_line("");
                        lg.write_line("");
                        lg.write_line(" *** ORE INDICATOR VALUE IS NOT BETWEEN 0 AND 1 AT:");
                        lg.write_line("       ELEVATION  =  " + fortio::fmt_f(Mlo, 10, 2));
                        lg.write_line("       LEVEL NO.  =  " + fortio::fmt_i(k, 5));
                        lg.write_line("       ROW NO.    =  " + fortio::fmt_i(r, 5));
                        lg.write_line("       COLUMN NO. =  " + fortio::fmt_i(j, 5));
                        lg.write_line("");
                        platform::ERRBOX("ERROR: Ore Indicator value is not between 0 and 1");
                        return 1;
                    }
                    e = std::clamp(o, 0.0f, 1.0f);
                }
                const auto ii = static_cast<std::size_t>(i - 1);
                const float T = vardens ? reserves::TONFAC(ps.DENS[ii], row.dens[jj], ps.ITHOU, ps.imperial, Vb)
                                        : ps.DENS[ii];
                in.blkvol[b] = f * V;
                in.blkton[b] = f * T;
                // The block's category: its process's own model, else the category model.
                const float s = !category ? 0.0f
                                : (q >= 2 && kvr.own_category(q)) ? row.owncat[static_cast<std::size_t>(q - 1)][jj]
                                                                  : row.cat[jj];
                int cls = 0;
                if (marker) {
                    // Ore by category (the input stage asks for the category
                    // model): a positive value is ore, class 1 of a process
                    // with a cut-off; the higher classes stay empty.
                    cls = s > 0.0f ? std::min(1, kvr.ncuts(q)) : 0;
                } else if (!no_process) {
                    float g = row.grade[static_cast<std::size_t>(q - 1)][jj];
                    if (g == M_) g = 0.0f;
                    for (int F = 1; F <= kvr.ncuts(q); ++F)
                        if (g >= kvr.cutoff(q, F)) cls = F;
                }
                if (category) {
                    if (!reserves::SUBCHK(s, ps)) {
                        if (ps.LTYPE == 1) {
                            cls = 0;
                        } else {
                            in.blkton[b] = 0.0f;
                            in.blkvol[b] = 0.0f;
                            continue;
                        }
                    }
                }
                if (no_process) cls = 0;
                in.logore[b] = static_cast<std::int16_t>(cls);
                in.procq[b] = static_cast<std::int16_t>(q);
                in.blkore[b] = e;
                tons.add_tonnage(q, i, cls, in.blkton[b], in.blkvol[b], e);
                if (seam) {
                    in.thickness[static_cast<std::size_t>(A - 1)] += t;
                    ++in.ncells[static_cast<std::size_t>(A - 1)];
                }
            }
        }
        // ---- second pass: grade products, item by item
        for (int m = 1; m <= NM; ++m)
            for (int r = in.row_first; r <= in.row_last; ++r) {
                const std::int64_t R = static_cast<std::int64_t>(L - 1) * NROW + r;
                for (int p = 1; p <= np; ++p)
                    if (kvr.nmins(p) >= m)
                        read_row(grade_file_channel(p, m), row.grade[static_cast<std::size_t>(p - 1)], NCOL, R);
                for (int j = in.col_first; j <= in.col_last; ++j) {
                    const std::size_t b = cell(j, r);
                    if (!(in.blkton[b] > 0.0f)) continue;
                    const int q = in.procq[b];
                    if (m > kvr.nmins(q)) continue;
                    float g = row.grade[static_cast<std::size_t>(q - 1)][static_cast<std::size_t>(j - 1)];
                    if (g == M_) g = 0.0f;
                    tons.add_grade(q, in.rocka[b], in.logore[b], m, in.blkton[b] * g * in.blkore[b]);
                }
            }
        // The block grids belong to this layer only.
        std::fill(in.blkton.begin(), in.blkton.end(), 0.0f);
    }
    if (seam) {
        auto& lg = fortio::channels().text(kLogChannel);
        lg.write_line(" Thickness of Seams");
        lg.write_line("");
        lg.write_line("  SEAM   THICKNESS AREA(CELLS)");
        const fortio::Format line("(1X,I6,F12.3,I12)");
        for (int A = 1; A <= in.seam_count; ++A) {
            const auto a = static_cast<std::size_t>(A - 1);
            const float avg = in.ncells[a] == 0 ? in.thickness[a] : in.thickness[a] / static_cast<float>(in.ncells[a]);
            lg.write_line(line.line({A, avg, in.ncells[a]}));
        }
    }
    tons.save(*in.levels, k);
    return 0;
}

}  // namespace shlton
