// The detailed reserve statement KVRDET.PRN: every level from the top, each
// rock by cut-off class and process, the rock totals, the all-rocks rows and
// the level total.
#include <algorithm>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "programs/shlton/resrpt.hpp"
#include "store/project.hpp"

namespace shlton {

// Does nothing without a detail file, so detailed_pass can call it on every page change without a
// test of its own.
void Resrpt::detail_page_head(int level, bool continued) {
    if (!detail_open_) return;
    auto& o = fortio::channels().text(kDetailChannel);
    PAGEHEAD(kDetailChannel, det_page_);
    project_title_lines(kDetailChannel);
    o.write_line("");
    o.write_line(std::string("  DETAILED RESERVE STATEMENT -") +
                 (seam_ ? " BY SEAM CODE, CUTOFF, AND LEVEL" : " BY ROCK TYPE, CUTOFF, AND LEVEL"));
    o.write_line("");
    o.write_line(" " + title64_);
    o.write_line("");
    o.write_line("       LEVEL NUMBER " + fortio::fmt_i(level, 4) + ",       BENCH TOE ELEVATION = " +
                 fortio::fmt_f(toe(level), 7, 1) + fortio::pad(continued ? " (Continued)" : "", 20));
    o.write_line("");
    o.write_line("      NOTE: " + itemlab(1, kvr_->IBASE()) + " WAS USED AS THE BASIS FOR CLASSIFYING");
    o.write_line("            RESERVES BY CUTOFF GRADE");
    thousands_line(kDetailChannel, 13);
    o.write_line("");
    o.write_line("");
    write_heading_lines(kDetailChannel);
}

// Walks the levels from the top, forms each row once, and gives it both to the printed statement
// and to the hooks. Rows that are not printed still reach the hooks, with printed false. With
// NODETAIL it returns before begin, so the hooks stay unprepared.
void Resrpt::detailed_pass(std::initializer_list<DetailHooks*> hooks) {
    if (kvr_->NODETAIL()) return;
    // Must come before any row: begin sizes the sums and opens the CSV file.
    for (DetailHooks* h : hooks) h->begin(*this);
    // Null when the detail file is switched off. The text is then dropped, but the amounts are
    // still worked out for the hooks.
    fortio::TextFile* det = detail_open_ ? &fortio::channels().text(kDetailChannel) : nullptr;
    auto emit = [det](std::string_view line) {
        if (det) det->write_line(fortio::rtrim(line));
    };
    if (det) {
        frame::RPTHEAD(store::project(), shl_->get_text("ANSNAME"), kDetailChannel);
        pit_pair_block(kDetailChannel);
        polygon_line(kDetailChannel);
        no_tonnage_notes(kDetailChannel);
        BASISNOTE(kDetailChannel);
    }
    const int np = NUMPROC();
    const int NC = counts_.classes();
    const int NK = counts_.NCUTSMAX;
    const int NM = counts_.NMINSMAX;
    // Item 1 is tonnage, items 2 to NM + 1 are contents, and the stored volume follows when
    // VARDENS is 1. With NM 3 the volume is item 5.
    const int vol_item = NM + 2;
    const bool vardens = counts_.VARDENS == 1;
    const int start = kvr_->ITHOU() ? 21 : 20;
    std::array<double, reserves::kMaxProcesses> rowvol{}, zero{};
    std::array<double, reserves::kMaxGradeItems> grades{};
    std::string line;

    // Sends the classes in the same order as a printed rock, NK down to 1 and then the total, so
    // the hooks see one fixed row sequence.
    auto zero_rock = [&](int level, int r) {
        for (DetailHooks* h : hooks) {
            for (int j = NK; j >= 1; --j) h->rock_row(*this, level, r, j, zero, false);
            h->rock_row(*this, level, r, NC, zero, false);
        }
    };

    for (int level = nlev_; level >= 1; --level) {
        read_level(level);
        double S = 0;
        for (int r = 1; r <= counts_.NRCKS; ++r)
            for (int p = 1; p <= np; ++p) S += T(p, 1, NC, r);
        // Too little tonnage in the total class: the level gets no page, and the hooks get a full
        // set of unprinted rows in its place.
        if (S < kMinTonnage) {
            for (int r = 1; r <= counts_.NRCKS; ++r) zero_rock(level, r);
            for (DetailHooks* h : hooks) {
                for (int j = NK; j >= 1; --j) h->all_row(*this, level, j, false);
                h->all_row(*this, level, NC, false);
            }
            continue;
        }
        detail_page_head(level, false);
        det_lines_ = start;
        // The accumulators are per level. They are cleared only for levels that are printed, which
        // is why hooks must not read them when printed is false.
        std::fill(levvol_.begin(), levvol_.end(), 0.0);
        std::fill(levton_.begin(), levton_.end(), 0.0);
        std::fill(levcont_.begin(), levcont_.end(), 0.0);

        // Fills rowvol and also adds the row to the level accumulators. It must run exactly once
        // per rock and class; a second call would count the rock twice in the all-rocks rows.
        auto form_rock = [&](int r, int j) {
            for (int p = 1; p <= np; ++p) {
                const double ton = T(p, 1, j, r);
                // With variable density the volume was stored with the level. Otherwise it is
                // tonnage times the rock's factor: 1000 tons at 0.4 give 400.
                rowvol[idx(p)] = vardens ? T(p, vol_item, j, r) : static_cast<double>(volfac(r)) * ton;
                levvol_[lj(p, j)] += rowvol[idx(p)];
                levton_[lj(p, j)] += ton;
                for (int m = 1; m <= NM; ++m)
                    levcont_[lj(p, j) * reserves::kMaxGradeItems + idx(m)] += T(p, 1 + m, j, r);
            }
        };
        auto rock_grades = [&](int p, int j, int r) {
            const double ton = T(p, 1, j, r);
            for (int m = 1; m <= NM; ++m) grades[idx(m)] = ton > 0.0 ? T(p, 1 + m, j, r) / ton : 0.0;
        };
        auto level_grades = [&](int p, int j) {
            const double ton = lev_ton(p, j);
            for (int m = 1; m <= NM; ++m) grades[idx(m)] = ton > 0.0 ? lev_cont(p, m, j) / ton : 0.0;
        };

        for (int r = 1; r <= counts_.NRCKS; ++r) {
            double Tr = 0;
            for (int p = 1; p <= np; ++p) Tr += T(p, 1, NC, r);
            // The rock has nothing in any process. It is passed on as zero rows and adds nothing
            // to the level.
            if (Tr == 0.0) {
                zero_rock(level, r);
                continue;
            }
            const int code = pass_.IRPT[static_cast<std::size_t>(r - 1)];
            emit(" ");
            for (int j = NK; j >= 1; --j) {
                form_rock(r, j);
                ++det_lines_;
                // Tested before the row is written, so a continued head stands above it. From a
                // start of 20, the 39th cut-off row makes the count 59 and turns the page.
                if (det_lines_ > 58 && !noheading_) {
                    detail_page_head(level, true);
                    det_lines_ = start;
                }
                line.clear();
                row_code(line, Row::Rock, code);
                for (int p = 1; p <= np; ++p) {
                    // Only the printed block is skipped; form_rock has already set rowvol for this
                    // process, so the hooks get all of them.
                    if (j > ncuts(p)) continue;
                    rock_grades(p, j, r);
                    row_group(line, Row::Rock, p, code, cutoff(p, j), rowvol[idx(p)], T(p, 1, j, r), grades);
                }
                emit(line);
                for (DetailHooks* h : hooks) h->rock_row(*this, level, r, j, rowvol, true);
            }
            // The total class is formed from its own stored values, not by adding up the cut-off
            // rows.
            form_rock(r, NC);
            line.clear();
            for (int p = 1; p <= np; ++p) {
                rock_grades(p, NC, r);
                row_group(line, Row::RockTotal, p, code, 0, rowvol[idx(p)], T(p, 1, NC, r), grades);
            }
            emit(line);
            for (DetailHooks* h : hooks) h->rock_row(*this, level, r, NC, rowvol, true);
        }

        emit(" ");
        // The all-rocks rows can start only here, when form_rock has added the last rock to the
        // accumulators.
        for (int j = NK; j >= 1; --j) {
            line.clear();
            row_code(line, Row::All, 0);
            for (int p = 1; p <= np; ++p) {
                if (j > ncuts(p)) continue;
                level_grades(p, j);
                row_group(line, Row::All, p, 0, cutoff(p, j), lev_vol(p, j), lev_ton(p, j), grades);
            }
            emit(line);
            for (DetailHooks* h : hooks) h->all_row(*this, level, j, true);
        }
        line.clear();
        for (int p = 1; p <= np; ++p) {
            level_grades(p, NC);
            row_group(line, Row::LevelTotal, p, 0, 0, lev_vol(p, NC), lev_ton(p, NC), grades);
        }
        emit(line);
        for (DetailHooks* h : hooks) h->all_row(*this, level, NC, true);
    }
}

}  // namespace shlton
