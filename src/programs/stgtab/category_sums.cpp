/*
 * Adds up tonnage blocks from ton files by groups of levels and sums tonnage and one grade content
 * per category. The caller checks the inputs, constructs the object, opens the files and then runs
 * the sum. For each group the blocks are added into total_, the cumulative cut-off classes are
 * separated into tons_, and those are distributed over the categories, both for the group and for
 * column 0, the total of all groups. Process, rock, class and item numbers count from 1.
 */
#include "programs/stgtab/category_sums.hpp"

#include <algorithm>
#include <string>

#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"

namespace stgtab {

void check_inputs(const reserves::PitDesign& kvr, const Answers& a, int nlev) {
    const int np = kvr.processes();
    bool counts_fit = np >= 1 && np <= reserves::kMaxProcesses && kvr.NRCKS() >= 0 &&
                      kvr.NRCKS() <= reserves::kMaxRocks && kvr.VARDENS() >= 0 && kvr.VARDENS() <= 1;
    // The loop ends at the first process whose counts fail, and is not entered if the overall
    // counts already did.
    for (int p = 1; counts_fit && p <= np; ++p)
        counts_fit = kvr.nmins(p) >= 0 && kvr.nmins(p) <= reserves::kMaxGradeItems && kvr.ncuts(p) >= 0 &&
                     kvr.ncuts(p) <= reserves::kMaxCutoffs;
    if (!counts_fit)
        platform::stop_with_error("ERROR: KVR.ANS counts outside the reserve tables (NUMPROC,NMINS,NCUTS,NRCKS)");
    if (nlev < 1 || nlev > kMaxLevels)
        platform::stop_with_error("ERROR: The project has " + std::to_string(nlev) + " levels; STGTAB sums 1 to " +
                                  std::to_string(kMaxLevels));
    if (a.NKVRFL < 1 || a.NKVRFL > kMaxTonFiles)
        platform::stop_with_error("ERROR: Number of ton files (NKVRFL) in STGTAB.ANS is " + std::to_string(a.NKVRFL) +
                                  "; it must be 1 to 10");
    if (a.LEVINC < 1)
        platform::stop_with_error("ERROR: Levels per group (LEVINC) in STGTAB.ANS is " + std::to_string(a.LEVINC) +
                                  "; it must be at least 1");
    if (a.NCAT < 1 || a.NCAT > kMaxCategories)
        platform::stop_with_error("ERROR: Number of categories (NCAT) in STGTAB.ANS is " + std::to_string(a.NCAT) +
                                  "; it must be 1 to 5");
    // The grade content of a category is item LAB2RPT + 1 of every process
    // that maps a class to it.
    for (int p = 1; p <= np; ++p)
        for (int i = 1; i <= kvr.NRCKS(); ++i)
            for (int k = 1; k <= kvr.ncuts(p); ++k) {
                // Only categories 1 to NCAT need a grade item: 0 is waste, and add_categories
                // matches no other number.
                const int n = a.category(p, i, k);
                if (n < 1 || n > a.NCAT) continue;
                const int g = a.lab2rpt(n);
                if (g < 1 || g > kvr.nmins(p))
                    platform::stop_with_error("ERROR: LAB2RPT(" + std::to_string(n) + ") = " + std::to_string(g) +
                                              " in STGTAB.ANS is not a grade item of process " + std::to_string(p));
            }
}

// kvr and a are kept as references and must outlive the object. The category tables hold 6
// entries, categories 0 to 5, for each J from 0 to nlev, all zero at first. J = 0 is the total,
// and its flag is set at once, with or without tonnage.
CategorySums::CategorySums(const reserves::PitDesign& kvr, const Answers& a, int nlev, double origin_elev,
                           float lev_size)
    : kvr_(kvr), a_(a), c_(kvr.counts()), nlev_(nlev), origin_elev_(origin_elev), lev_size_(lev_size),
      total_(c_.level_values()), tons_(c_.level_values()), block_(c_.block_values()),
      tcombo_(static_cast<std::size_t>(kMaxCategories + 1) * static_cast<std::size_t>(nlev + 1)),
      gtcombo_(tcombo_.size()), do_level_(static_cast<std::size_t>(nlev + 1)),
      elevation_(static_cast<std::size_t>(nlev + 1)) {
    do_level_[0] = 1;
}

CategorySums::~CategorySums() = default;

void CategorySums::open_ton_files() {
    using Kind = reserves::TonFileError::Kind;
    for (int f = 1; f <= a_.NKVRFL; ++f) {
        const std::string name(fortio::rtrim(a_.KVRFLNAM[static_cast<std::size_t>(f - 1)]));
        try {
            files_.push_back(std::make_unique<reserves::TonFileReader>(
                kFirstTonChannel + f - 1, name, c_, nlev_, reserves::TonFileReader::Outside::Skip));
        } catch (const reserves::TonFileError& e) {
            switch (e.kind) {
                case Kind::CannotOpen:
                    platform::stop_with_error("ERROR: Cannot open ton file " + name);
                case Kind::Header:
                    platform::stop_with_error("ERROR: Read error on ton file header " + name);
                case Kind::Count:
                    platform::stop_with_error("ERROR: KVR ton file not compatible with current\r"
                                              " settings (NMINS,NCUTS,NRCKS):\r" +
                                              name);
                default:
                    platform::stop_with_error(std::string("ERROR: ") + e.what());
            }
        }
    }
}

// Adds to total_ without clearing it, so the levels of a group and the ton files accumulate until
// sum() resets it. Each rock has n consecutive values, rock 3 starting at 2n; this must match the
// layout behind index(), through which the later steps read.
void CategorySums::add_level(int level) {
    const std::size_t n = c_.block_values();
    for (const auto& file : files_)
        for (const auto& e : file->level(level)) {
            file->read_block(e, block_);
            double* to = total_.data() + n * static_cast<std::size_t>(e.head.rock - 1);
            for (std::size_t v = 0; v < n; ++v) to[v] += block_[v];
        }
}

// Tests each rock on its own, with the all-material tonnage added over the processes: two rocks of
// 0.00006 each do not count, one of 0.0002 does.
bool CategorySums::has_tonnage() const {
    const int all = c_.classes();
    for (int i = 1; i <= c_.NRCKS; ++i) {
        double t = 0;
        for (int p = 1; p <= c_.NUMPROC; ++p) t += total_[c_.index(p, 1, all, i)];
        if (t > 0.0001) return true;
    }
    return false;
}

// Cumulative classes 1..Q of a process become the material between
// successive cut-offs; class Q + 1 receives the material below the first
// cut-off, from the writer's all-material class NCUTSMAX + 1.
void CategorySums::convert_classes() {
    const int all = c_.classes();
    for (int p = 1; p <= c_.NUMPROC; ++p) {
        const int q = kvr_.ncuts(p);
        for (int i = 1; i <= c_.NRCKS; ++i)
            for (int m = 1; m <= kvr_.nmins(p) + 1; ++m) {
                auto tt = [&](int k) { return total_[c_.index(p, m, k, i)]; };
                // With two cut-offs, cumulative tonnages 100 and 40 and 130 in all, the classes
                // become 100 - 40 = 60, 40 and 130 - 100 = 30. Without cut-offs class 1 takes all
                // 130.
                for (int k = 1; k < q; ++k) tons_[c_.index(p, m, k, i)] = tt(k) - tt(k + 1);
                if (q >= 1) tons_[c_.index(p, m, q, i)] = tt(q);
                tons_[c_.index(p, m, q + 1, i)] = tt(all) - (q >= 1 ? tt(1) : 0.0);
            }
    }
}

// The matrix places classes 1 to q, each in at most one category; a number outside 0 to NCAT
// leaves the class out of the sums. Waste gets tonnage only, so GTCOMBO(0, J) stays 0.
void CategorySums::add_categories(int J) {
    for (int p = 1; p <= c_.NUMPROC; ++p) {
        const int q = kvr_.ncuts(p);
        for (int i = 1; i <= c_.NRCKS; ++i)
            for (int n = 0; n <= a_.NCAT; ++n)
                for (int k = 1; k <= q + 1; ++k) {
                    // The class below the first cut-off is waste.
                    if (k == q + 1) {
                        if (n == 0) TCOMBO(0, J) += tons_[c_.index(p, 1, k, i)];
                        continue;
                    }
                    if (a_.category(p, i, k) != n) continue;
                    TCOMBO(n, J) += tons_[c_.index(p, 1, k, i)];
                    // Item 1 is the tonnage, so grade item g is found at g + 1.
                    if (n > 0) GTCOMBO(n, J) += tons_[c_.index(p, a_.lab2rpt(n) + 1, k, i)];
                }
    }
}

// Results are stored under the first level of each group: 10 levels by 4 give groups 1-4, 5-8 and
// 9-10 at J = 1, 5 and 9. The category sums are added to and not reset here, so this is to be
// called once.
void CategorySums::sum(bool progress) {
    const int inc = a_.LEVINC;
    const bool several = a_.NKVRFL > 1 || inc > 1;
    auto& kit = platform::kit();
    for (int J = 1; J <= nlev_; J += inc) {
        const int last = std::min(J + inc - 1, nlev_);
        // Set even if the group proves empty. The height above the origin is rounded to single
        // precision before the origin is added in double.
        elevation_[static_cast<std::size_t>(J)] =
            static_cast<float>(origin_elev_ + static_cast<double>(static_cast<float>(J - 1) * lev_size_));
        std::fill(total_.begin(), total_.end(), 0.0);
        const bool show = progress && several;
        if (show) {
            kit.put_string(platform::kStatusPhase, "Process Level");
            kit.put_string(platform::kStatusText, "Calculating Reserves");
            kit.put_range(platform::kStatusBar, J, last);
        }
        for (int l = J; l <= last; ++l) {
            if (show) {
                kit.put_progress(platform::kStatusBar, l);
                kit.put_string(platform::kStatusCounter, fortio::fmt_i(l, 4));
                if (frame::user_aborted()) platform::stop_run("aborted");
            }
            add_level(l);
        }
        // An empty group keeps its flag and sums at 0. tons_ may still hold an earlier group's
        // classes, but convert_classes rewrites those in use before they are read again.
        if (!has_tonnage()) continue;
        convert_classes();
        do_level_[static_cast<std::size_t>(J)] = 1;
        add_categories(J);
        for (int n = 0; n <= a_.NCAT; ++n) {
            TCOMBO(n, 0) += TCOMBO(n, J);
            GTCOMBO(n, 0) += GTCOMBO(n, J);
        }
    }
}

}  // namespace stgtab
