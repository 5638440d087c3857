// PLJOIN.ANS: the plot merge's answer record (14208 bytes), with the batch
// names a template may set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"
#include "programs/pljoin/merge_state.hpp"

namespace pljoin {

constexpr std::size_t kAnswerRecordLength = 14208;

const frame::AnswerTable& pljoin_answers();

struct Answers {
    std::string ANSNAME;  // 64 characters
    float PSCALE = 0;     // world units per plot inch, as entered
    std::int32_t NUMPLOTS = 0;
    std::array<std::string, kMaxPlots> PLOTNAME;  // 512 characters each
    std::array<float, kMaxPlots> PLOTXOFF{}, PLOTYOFF{};
    std::array<std::int32_t, kMaxPlots> SHOWGRID{};
    std::int32_t NUMANNOT = 0;
    std::array<std::string, kMaxPlots> ANNOTNAME;
    std::array<float, kMaxPlots> ANNOTXOFF{}, ANNOTYOFF{};
    std::string SCALENAME;
    std::int32_t OVERRIDE = 0;
    float PXMIN = 0, PXMAX = 0, PYMIN = 0, PYMAX = 0;
    std::array<bool, 4> SHOWITEM{};
    std::array<std::int32_t, kMaxPlots> AUTOOFFSET{};
    std::int32_t MAINPLOT = 0;
};

Answers decode_answers(const frame::AnswerRecord& r);
void encode_answers(const Answers& a, frame::AnswerRecord& r);

}  // namespace pljoin
