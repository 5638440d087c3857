// The answer record of STGTAB.ANS (105408-byte records): the run title, the
// categories and their matrix over process, rock index and cut-off class,
// the level grouping and the ton files. Batch names: IRUN, NKVRFL and
// KVRFLNAM(1) to KVRFLNAM(10).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/answers.hpp"

namespace stgtab {

constexpr std::size_t kAnswerRecordLength = 105408;
inline constexpr const char* kAnswerFile = "STGTAB.ANS";

constexpr int kMaxCategories = 5;
constexpr int kMaxTonFiles = 10;
constexpr int kMatrixProcesses = 5;
constexpr int kMatrixRocks = 500;
constexpr int kMatrixClasses = 20;

// Fields: ANSNAME, IRUN, NCAT, CATNAME(5), NOCUM, LEVINC, INCW2O(5),
// LAB2RPT(5), NCRPT (the 2-byte category matrix, read through
// category_offset), NKVRFL, KVRFLNAM(10); the spares RES68, RES105387,
// RES105388(5).
const frame::AnswerTable& stgtab_answers();

// Byte offset in the record of NCRPT(p, i, k): process p 1..5 fastest, then
// rock index i 1..500, then cut-off class k 1..20.
std::size_t category_offset(int p, int i, int k);

struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    std::string IRUN = std::string(64, ' ');
    std::int32_t NCAT = 0;
    std::array<std::string, kMaxCategories> CATNAME;
    std::int32_t NOCUM = 0;
    std::int32_t LEVINC = 1;
    std::array<std::int32_t, kMaxCategories> INCW2O{};
    std::array<std::int32_t, kMaxCategories> LAB2RPT{};
    std::vector<std::int16_t> NCRPT;  // kMatrixProcesses x kMatrixRocks x kMatrixClasses, as stored
    std::int32_t NKVRFL = 0;
    std::array<std::string, kMaxTonFiles> KVRFLNAM;

    // NCRPT(p, i, k), all 1-based.
    int category(int p, int i, int k) const {
        return NCRPT[static_cast<std::size_t>((p - 1) + kMatrixProcesses * ((i - 1) + kMatrixRocks * (k - 1)))];
    }
    int incw2o(int n) const { return INCW2O[static_cast<std::size_t>(n - 1)]; }
    int lab2rpt(int n) const { return LAB2RPT[static_cast<std::size_t>(n - 1)]; }
};

Answers decode_answers(const frame::AnswerRecord& rec);
// The matrix element NCRPT(p, i, k) written into a record (tests, editors).
void set_category(frame::AnswerRecord& rec, int p, int i, int k, int n);

}  // namespace stgtab
