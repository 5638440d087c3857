// The category sums of STGTAB: the ton files checked against KVR.ANS and
// indexed by level, their tonnage blocks added up by groups of LEVINC
// levels, the cumulative cut-off classes turned into classes of their own,
// and tonnage and one grade content summed per category of the matrix
// NCRPT (category 0 is the waste).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "programs/stgtab/stgtab_answers.hpp"
#include "reserves/pit_design.hpp"
#include "reserves/tonfile.hpp"

namespace stgtab {

constexpr int kMaxLevels = 2048;
constexpr int kFirstTonChannel = 21;  // ton file f on channel 20 + f

// Refuses, with an error box and the end of the run, answers the sums
// cannot use: NKVRFL outside 1..10, LEVINC below 1, NCAT outside 1..5, a
// LAB2RPT that is not a grade item of a process mapping classes to its
// category, and KVR.ANS or project counts beyond the tables.
void check_inputs(const reserves::PitDesign& kvr, const Answers& a, int nlev);

class CategorySums {
public:
    CategorySums(const reserves::PitDesign& kvr, const Answers& a, int nlev, double origin_elev, float lev_size);
    ~CategorySums();

    // Opens, checks and indexes the ton files, one after the other; a file
    // that cannot be opened, whose header cannot be read or does not match
    // KVR.ANS is an error box and the end of the run.
    void open_ton_files();
    // The level groups from the lowest up. `progress`: the status dialog
    // follows the levels and a cancel may end the run (only where a group
    // sums more than one level or file).
    void sum(bool progress);

    int NLEV() const { return nlev_; }
    // Category n 0..NCAT of the group starting at level J (0: all groups).
    double TCOMBO(int n, int J) const { return tcombo_[at(n, J)]; }
    double GTCOMBO(int n, int J) const { return gtcombo_[at(n, J)]; }
    double& TCOMBO(int n, int J) { return tcombo_[at(n, J)]; }
    double& GTCOMBO(int n, int J) { return gtcombo_[at(n, J)]; }
    bool DO_LEVEL(int J) const { return do_level_[static_cast<std::size_t>(J)] != 0; }
    float ELEVATION(int J) const { return elevation_[static_cast<std::size_t>(J)]; }

private:
    std::size_t at(int n, int J) const {
        return static_cast<std::size_t>(n) + static_cast<std::size_t>(kMaxCategories + 1) * static_cast<std::size_t>(J);
    }
    void add_level(int level);
    bool has_tonnage() const;
    void convert_classes();
    void add_categories(int J);

    const reserves::PitDesign& kvr_;
    const Answers& a_;
    reserves::ReserveCounts c_;
    int nlev_;
    double origin_elev_;
    float lev_size_;
    std::vector<std::unique_ptr<reserves::TonFileReader>> files_;
    std::vector<double> total_;  // TONTOTAL: one level record of the counts
    std::vector<double> tons_;   // TONS: the group's tonnages per class
    std::vector<double> block_;  // one record's tonnage block
    std::vector<double> tcombo_, gtcombo_;
    std::vector<char> do_level_;
    std::vector<float> elevation_;
};

}  // namespace stgtab
