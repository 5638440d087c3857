// STEPPLAN.ANS: the scheduling answer set, one 175,428-byte record per set
// (record 1 names the current one). The record is written by the answer-set
// editor; STEPPLAN reads it and has no batch names.
//
// Arrays are stored first subscript fastest. CUTOFF_PROC(m, p, c) has three
// subscripts and is declared as CUTOFF_PROC(m, p + 32 x (c - 1)).
#pragma once

#include <array>
#include <string>

#include "frame/answers.hpp"

namespace stepplan {

inline constexpr const char* kAnswerFile = "STEPPLAN.ANS";
constexpr std::size_t kAnswerRecordLength = 175428;

constexpr int kMaxPhases = 32;
constexpr int kMaxProcesses = 5;
constexpr int kMaxCuts = 20;
constexpr int kMaxRocks = 500;
constexpr int kMaxOre = 5;
constexpr int kMaxPeriods = 100;
constexpr int kMaxCutFiles = 16;
// Grade items a phase's ton file may carry (items per class: tonnage,
// grades, volume) and those the answer set names and the reports show.
constexpr int kMaxGrades = 8;
constexpr int kShownGrades = 7;

const frame::AnswerTable& stepplan_answers();

// One phase as the answer set describes it; processes m = 1..5 at [m-1].
struct PhaseAnswers {
    std::string TONFILE;  // 512
    std::string PHNAME;   // 12
    int NUMPROC = 0;
    std::array<int, kMaxProcesses> NCUTS_PROC{}, NMINS_PROC{};
    std::array<std::array<float, kMaxCuts>, kMaxProcesses> CUTOFF_PROC{};
    int NRCKS = 0, VARDENS = 0, NBENCH = 0;
    float TOEELEV = 0, BENCHHT = 0;
    std::array<int, kMaxRocks> RCODE{};
    std::array<float, kMaxRocks> ROCKFACT{};
};

struct Answers {
    std::string ANSNAME;  // 64
    std::string BENFILE, RCKFILE, BENVFILE, RCKVFILE, JOUFILE;  // 512 each
    int NPH = 0, NPER = 0, NORE = 0, ICOMMON = 0;
    std::array<PhaseAnswers, kMaxPhases> phase{};
    std::array<int, kMaxOre + 1> IGOALNO{};                              // k = 0..5
    std::array<std::array<float, kMaxPeriods>, kMaxOre + 1> PERTARG{};  // [k][j-1]
    std::array<std::string, kMaxCutFiles> CUTFILE{};
    std::array<int, kMaxCutFiles> CUTLAST{};
    std::array<std::string, kMaxOre> ORENAME{};  // k = 1..5 at [k-1], 20 characters
    std::array<std::string, kMaxPeriods> PERNAME{};
    int NDIGTON = 0;
    std::array<std::array<int, kShownGrades>, kMaxProcesses> NDIGGRD{};  // [m-1][i-1]
    std::array<std::array<std::string, kShownGrades>, kMaxProcesses> GRDNAME{};
    int IVOLRPT = 0, IUNITS = 0;
    std::array<int, kMaxOre + 1> OTPROC{};  // k = 1..5 from the record; [0] = OTPROC(1)
};

Answers decode_answers(const frame::AnswerRecord& r);

// The first count of the record that STEPPLAN's tables cannot hold, as a
// message ("" when the record is usable): NPH 1..32, NPER at most 100,
// NORE 0..5, ICOMMON 0..1, per phase NUMPROC 1..5, NCUTS_PROC 0..20,
// NMINS_PROC 0..8, NRCKS 0..500, NBENCH not negative, VARDENS 0..1; for
// each ore type OTPROC 1..5 and, with common goals, IGOALNO 0..5.
std::string check_answers(const Answers& a);

}  // namespace stepplan
