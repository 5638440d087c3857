// ANGSET.ANS: the slope template's answer record (4,116,716 bytes, nearly
// all of it the catch bench table). ANGSET has no batch override, so no
// field has a batch name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/answers.hpp"

namespace angset {

constexpr std::size_t kAnswerRecordLength = 4116716;
constexpr int kMaxAzimuths = 40;
constexpr int kMaxEntries = 500;  // rock list entries or sectors: indices 0..500
constexpr int kMaxLevels = 2048;

const frame::AnswerTable& angset_answers();

struct Answers {
    std::string ANSNAME;          // 64 characters
    std::int32_t NTEMPL = 0;      // template slot 1..5
    std::int32_t ICATCH = 0;      // 0 none, 1 one face and catch set, 2 one per entry
    std::string TSMPDIRECTORY;    // 512 characters
    std::int32_t IAZMODE = 0;     // 0 rock mode, 1 azimuth mode
    std::int32_t NAZM = 0;        // azimuth entries; sectors 1..NAZM-1
    std::array<float, kMaxAzimuths> MYAZM{}, MYSLOPE{};  // (1..40)
    std::array<float, kMaxEntries + 1> FACEANGLE{};       // (0..500)
    // CATCH(level 1..2048, 0..500), the level fastest.
    std::vector<float> CATCH;
    float catch_width(int level, int k) const {
        return CATCH[static_cast<std::size_t>(level - 1) + static_cast<std::size_t>(kMaxLevels) * static_cast<std::size_t>(k)];
    }
};

Answers decode_answers(const frame::AnswerRecord& r);

}  // namespace angset
