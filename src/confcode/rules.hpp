// The class rules of the confidence codes: how the composites kept around a
// block surround its centre in plan.
//
// Each class a (1 proven, 2 probable, 3 possible) has an interpolation limit
// RINT(a), the largest spacing allowed between surrounding composites, and
// an extrapolation limit REXT(a), the distance from the centre within which
// a single composite, or the line through two, counts. Offsets are plan
// offsets of the kept composites from the block centre, nearest first. All
// arithmetic is in 4-byte reals.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace confcode {

// Longest kept list of one search.
inline constexpr int kMaxKept = 64;
// Plan position given for a missing second and third point.
inline constexpr float kFar = 9999999.0f;

// RINT(a), REXT(a) of class a at index a-1.
struct Limits {
    std::array<float, 3> RINT{0, 0, 0};
    std::array<float, 3> REXT{0, 0, 0};
};

// The coverage test of one point, pair or triple (plan offsets) with one
// limit pair.
bool INLIMIT(float x1, float y1, float x2, float y2, float x3, float y3, float RI, float RE);

// The rules exactly as stated: every triple through INLIMIT, class by
// class. Sets `code` to 1, 2 or 3, or leaves it. n >= 1 offsets.
void assigncat_literal(std::span<const float> XC, std::span<const float> YC, int n, const Limits& lim, int& code);

// The same rules with the distances, pair lengths and cross products of a
// block computed once (the pairs row by row as the triples come to them)
// and shared by every triple and class, and the
// triples that the spacing or the first-point tests decide, or whose area
// is exactly zero, cut short. Gives exactly the codes of assigncat_literal. One per thread;
// allocates nothing.
class Rules {
public:
    void ASSIGNCAT(std::span<const float> XC, std::span<const float> YC, int n, const Limits& lim, int& code);

private:
    bool covered(int n, float RI, float RE);
    void fill_row(int i);
    bool same(int a, int b) const {
        return x_[static_cast<std::size_t>(a)] == x_[static_cast<std::size_t>(b)] &&
               y_[static_cast<std::size_t>(a)] == y_[static_cast<std::size_t>(b)];
    }

    std::array<float, kMaxKept> x_{}, y_{}, d_{};
    // Per pair (i, j) at i * kMaxKept + j: squared length (i < j), cross
    // product; row i (the pairs of i with the points after it, both
    // orders) filled for the block's n_ points when a triple needs it.
    std::array<float, kMaxKept * kMaxKept> s_{}, c_{};
    std::array<bool, kMaxKept> row_ready_{};
    int n_ = 0;
};

// Window [LO, HI] (1-based) over the ascending values Z(1..N) around
// ZC +- DZ; both ends only move forward between calls.
void ZSORT(std::span<const float> Z, float ZC, int& LO, int& HI, int N, float DZ);

}  // namespace confcode
