// The summary reserve statement KVRSUM.PRN: one bench table per rock with
// material, from the top bench down, and the all-rock level sums that the
// abridged statement prints.
#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "programs/shlton/resrpt.hpp"
#include "store/project.hpp"

namespace shlton {

namespace {

void add_band(BandSums& a, const BandSums& b) {
    a.volume += b.volume;
    a.tonnage += b.tonnage;
    for (std::size_t m = 0; m < a.content.size(); ++m) a.content[m] += b.content[m];
}

}  // namespace

// Adds the four waste and total sums as well as both bands of each process, so the same call
// builds a rock's TOTAL row from its levels and a level's sums from its rocks.
void LevelSums::add(const LevelSums& o) {
    for (std::size_t p = 0; p < ore.size(); ++p) {
        add_band(ore[p], o.ore[p]);
        add_band(low[p], o.low[p]);
    }
    TW += o.TW;
    VW += o.VW;
    TT += o.TT;
    VT += o.VT;
}

// Ore of the first nproc processes only; the low-grade band is left out, so bench_values counts it
// as stripping.
double LevelSums::ore_tonnage(int nproc) const {
    double s = 0;
    for (int p = 0; p < nproc; ++p) s += ore[static_cast<std::size_t>(p)].tonnage;
    return s;
}

// Turns sums into printable values. Sums hold grade times tonnage, which can be added across
// levels and rocks, so the division comes only here: content 250 over 100 tons gives grade 2.5,
// and a band without tonnage gets 0.
BenchValues Resrpt::bench_values(const LevelSums& s, float toe) const {
    BenchValues b;
    b.toe = toe;
    auto band = [](const BandSums& in, Band& out) {
        out.volume = in.volume;
        out.tonnage = in.tonnage;
        for (std::size_t m = 0; m < in.content.size(); ++m)
            out.grade[m] = in.tonnage > 0.0 ? in.content[m] / in.tonnage : 0.0;
    };
    for (int p = 1; p <= NUMPROC(); ++p) {
        band(s.ore[idx(p)], b.ore[idx(p)]);
        band(s.low[idx(p)], b.low[idx(p)]);
    }
    b.waste_volume = s.VW;
    b.waste_tonnage = s.TW;
    b.total_volume = s.VT;
    b.total_tonnage = s.TT;
    b.strip = strip_ratio(s.TT, s.ore_tonnage(NUMPROC()));
    return b;
}

LevelSums Resrpt::rock_quantities(int r, std::span<const double> block) const {
    // block: rock r's tonnage block, (p, i, c) at index(p, i, c, 1).
    const reserves::ReserveCounts& c = counts_;
    auto Tb = [&](int p, int i, int k) { return block[c.index(p, i, k, 1)]; };
    // Item 1 is tonnage, items 2 to NM + 1 are the grade products and item NM + 2 is volume, which
    // is read only with variable density.
    const int NC = c.classes(), NM = c.NMINSMAX, vol = NM + 2;
    const bool vardens = c.VARDENS == 1;
    const double vf = volfac(r);
    LevelSums q;
    for (int p = 1; p <= NUMPROC(); ++p) {
        const int I = ore_cut(p), L = low_cut(p);
        BandSums& o = q.ore[idx(p)];
        BandSums& w = q.low[idx(p)];
        o.tonnage = Tb(p, 1, I);
        w.tonnage = Tb(p, 1, L) - Tb(p, 1, I);
        for (int m = 1; m <= NM; ++m) {
            o.content[idx(m)] = Tb(p, 1 + m, I);
            w.content[idx(m)] = Tb(p, 1 + m, L) - Tb(p, 1 + m, I);
        }
        o.volume = vardens ? Tb(p, vol, I) : o.tonnage * vf;
        w.volume = vardens ? Tb(p, vol, L) - Tb(p, vol, I) : w.tonnage * vf;
        q.TW += Tb(p, 1, NC) - Tb(p, 1, L);
        q.TT += Tb(p, 1, NC);
        if (vardens) {
            q.VW += Tb(p, vol, NC) - Tb(p, vol, L);
            q.VT += Tb(p, vol, NC);
        }
    }
    // One factor serves the whole rock at fixed density, so waste and total volumes can wait for
    // the tonnages summed over the processes.
    if (!vardens) {
        q.VW = q.TW * vf;
        q.VT = q.TT * vf;
    }
    return q;
}

void Resrpt::summary_section_head(int r, bool continued) {
    auto& o = fortio::channels().text(kSummaryChannel);
    PAGEHEAD(kSummaryChannel, sum_page_);
    project_title_lines(kSummaryChannel);
    // Both forms are 20 characters wide; the density appears only on the first page of a rock.
    const std::string tail = continued ? fortio::pad(" (Continued)", 20) : density_text(r);
    o.write_line("");
    o.write_line(std::string(36, ' ') + "     SUMMARY RESERVE STATEMENT  -  BY LEVEL AND " +
                 (seam_ ? "SEAM CODE" : "ROCK TYPE"));
    o.write_line("");
    o.write_line(title132_);
    o.write_line("");
    o.write_line(std::string(48, ' ') + (seam_ ? "   SEAM CODE " : "   ROCK TYPE ") +
                 fortio::fmt_i(pass_.IRPT[static_cast<std::size_t>(r - 1)], 4) + " " + tail);
    o.write_line("");
    o.write_line(std::string(40, ' ') + "NOTE:  " + itemlab(1, kvr_->IBASE()) + " WAS USED AS THE BASIS FOR CLASSIFYING");
    o.write_line(std::string(40, ' ') + "       RESERVES BY CUTOFF GRADE");
    thousands_line(kSummaryChannel, 46);
    BENCHHEAD(kSummaryChannel);
}

void Resrpt::summary_statement() {
    frame::RPTHEAD(store::project(), shl_->get_text("ANSNAME"), kSummaryChannel);
    pit_pair_block(kSummaryChannel);
    polygon_line(kSummaryChannel);
    no_tonnage_notes(kSummaryChannel);
    BASISNOTE(kSummaryChannel);
    const int np = NUMPROC();
    const int NC = counts_.classes();
    const bool thou = kvr_->ITHOU();
    std::vector<double> block(counts_.block_values());
    for (int r = 1; r <= counts_.NRCKS; ++r) {
        if (!rock_found(r)) continue;
        LevelSums totals;
        summary_section_head(r, false);
        // Lines already used by the heading; the thousands note adds one.
        sum_lines_ = thou ? 21 : 20;
        for (int level = nlev_; level >= 1; --level) {
            read_rock(level, r, block);
            double TT = 0;
            for (int p = 1; p <= np; ++p) TT += block[counts_.index(p, 1, NC, 1)];
            // Skipped levels reach neither the totals nor level_sums_, so the TOTAL row agrees
            // with the rows printed above it.
            if (TT < kMinTonnage) continue;
            lowest_ = std::min(lowest_, level);
            highest_ = std::max(highest_, level);
            const LevelSums q = rock_quantities(r, block);
            totals.add(q);
            // Gathers all rocks of the level, so this statement has to run before level_sums_ is
            // printed.
            level_sums_[static_cast<std::size_t>(level - 1)].add(q);
            ++sum_lines_;
            if (sum_lines_ > 58 && !noheading_) {
                summary_section_head(r, true);
                sum_lines_ = thou ? 22 : 21;
            }
            BENCHROW(kSummaryChannel, bench_values(q, toe(level)), false, false);
        }
        // The toe of 0 is not printed, since a total row shows TOTAL in its place.
        BENCHROW(kSummaryChannel, bench_values(totals, 0.0f), true, false);
    }
}

}  // namespace shlton
