// TITBLOCK.ANS: the title block answers of the plot frame.
//
// Direct-access binary file of 652-byte records. The first integer of
// record 1 is the number of the record with the current answers (1 = record
// 1 itself). Integers, reals and logicals are 4 bytes (a logical is true
// when non-zero), texts blank padded; the items take 650 bytes, the last 2
// are unused. Items the frame does not use are carried as stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fortio/codec.hpp"

namespace plot {

inline constexpr std::size_t kTitBlockRecl = 652;
inline constexpr const char* kTitBlockFile = "TITBLOCK.ANS";

// Field offsets of one record (item numbers of the answer set in brackets).
namespace tb {
inline constexpr std::size_t CURRENT = 0;            // [1] i32
inline constexpr std::size_t ITEM2 = 4;              // [2] text 64
inline constexpr std::size_t ITEM3 = 68;             // [3] i32
inline constexpr std::size_t MARGIN = 72;            // [4] real, world units
inline constexpr std::size_t ITEM5 = 76;             // [5] real
inline constexpr std::size_t FRAME_PEN = 80;         // [6] i32
inline constexpr std::size_t ITEM7 = 84;             // [7] logical
inline constexpr std::size_t ITEM8 = 88;             // [8] i32
inline constexpr std::size_t TITLE_ON = 92;          // [9] logical
inline constexpr std::size_t TITLE = 96;             // [10] text 48
inline constexpr std::size_t RIGHT_UPPER = 144;      // [11] text 80 (2 x 40)
inline constexpr std::size_t RIGHT_LOWER = 224;      // [12] text 120 (3 x 40)
inline constexpr std::size_t DESIGNER = 344;         // [13] text 3
inline constexpr std::size_t FIGURE = 347;           // [14] text 9
inline constexpr std::size_t PROJECT_NO = 356;       // [15] text 9
inline constexpr std::size_t TEXT_PEN = 365;         // [16] i32
inline constexpr std::size_t TITLE_BOX_H = 369;      // [17] real, inches
inline constexpr std::size_t ROW_H = 373;            // [18] real, inches
inline constexpr std::size_t RIGHT_W = 377;          // [19] real, inches
inline constexpr std::size_t LEFT_W = 381;           // [20] real, inches
inline constexpr std::size_t TITLE_FRAC = 385;       // [21] real
inline constexpr std::size_t RIGHT_UPPER_FRAC = 389; // [22] real
inline constexpr std::size_t RIGHT_LOWER_FRAC = 393; // [23] real
inline constexpr std::size_t DATE = 397;             // [24] text 9
inline constexpr std::size_t LEFT_FRAC = 406;        // [25] real
inline constexpr std::size_t ITEM26 = 410;           // [26] i32
inline constexpr std::size_t SCALE_PEN = 414;        // [27] i32
inline constexpr std::size_t ITEM28 = 418;           // [28] i32
inline constexpr std::size_t ITEM29 = 422;           // [29] logical
inline constexpr std::size_t SCALE_COUNT = 426;      // [30] i32
inline constexpr std::size_t SCALE_LENGTH = 430;     // [31] real, world units
inline constexpr std::size_t ITEM32 = 434;           // [32] i32
inline constexpr std::size_t ITEM33 = 438;           // [33] real
inline constexpr std::size_t ITEM34 = 442;           // [34] logical
inline constexpr std::size_t ITEM35 = 446;           // [35] i32
inline constexpr std::size_t ITEM36 = 450;           // [36] text 200
inline constexpr std::size_t END = 650;
}  // namespace tb

struct TitleBlock {
    std::int32_t current = 1;
    std::string item2 = std::string(64, ' ');
    std::int32_t item3 = 0;
    float margin = 0;
    float item5 = 0;
    std::int32_t frame_pen = 1;
    std::int32_t item7 = 0;
    std::int32_t item8 = 0;
    std::int32_t title_on = 0;  // logical
    std::string title = std::string(48, ' ');
    std::string right_upper = std::string(80, ' ');
    std::string right_lower = std::string(120, ' ');
    std::string designer = std::string(3, ' ');
    std::string figure = std::string(9, ' ');
    std::string project_no = std::string(9, ' ');
    std::int32_t text_pen = 1;
    float title_box_h = 0;  // T
    float row_h = 0;        // r
    float right_w = 0;      // G
    float left_w = 0;       // W
    float title_frac = 0;
    float right_upper_frac = 0;
    float right_lower_frac = 0;
    std::string date = std::string(9, ' ');
    float left_frac = 0;
    std::int32_t item26 = 0;
    std::int32_t scale_pen = 1;
    std::int32_t item28 = 0;
    std::int32_t item29 = 0;
    std::int32_t scale_count = 0;
    float scale_length = 0;
    std::int32_t item32 = 0;
    float item33 = 0;
    std::int32_t item34 = 0;
    std::int32_t item35 = 0;
    std::string item36 = std::string(200, ' ');

    bool title_block() const { return title_on != 0; }
};

TitleBlock decode_titblock(fortio::CBytes rec);
// Writes the 652 bytes of a record (the last 2 zero).
void encode_titblock(const TitleBlock& t, fortio::Bytes rec);

enum class TitBlockRead { Ok, Missing, Failed };
// The current answers of TITBLOCK.ANS, read on its channel (45) and closed
// again: Missing when there is no such file, Failed when it cannot be
// opened or the record cannot be read.
TitBlockRead read_titblock(TitleBlock& out);

}  // namespace plot
