// TITBLOCK.ANS: the title block answers of the plot frame.
//
// Direct-access binary file of 652-byte records. The first integer of
// record 1 is the number of the record with the current answers (1 = record
// 1 itself). Integers, reals and logicals are 4 bytes (a logical is true
// when non-zero), texts blank padded; the items take 650 bytes, the last 2
// are unused. Items the frame does not use are carried as stored.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "fortio/codec.hpp"

namespace plot {

inline constexpr std::size_t kTitBlockRecl = 652;
inline constexpr const char* kTitBlockFile = "TITBLOCK.ANS";

struct TitleBlock {
    static constexpr std::size_t kSize = 650;  // the items; the record is 652 bytes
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

// The fields of one record with their offsets (item numbers of the answer
// set in brackets).
template <class R, class F>
    requires std::same_as<std::remove_const_t<R>, TitleBlock>
void visit_fields(R& t, F&& f) {
    f(0, t.current);                        // [1] i32
    f(4, t.item2, 64);                      // [2] text 64
    f(68, t.item3);                         // [3] i32
    f(72, t.margin);                        // [4] real, world units
    f(76, t.item5);                         // [5] real
    f(80, t.frame_pen);                     // [6] i32
    f(84, t.item7);                         // [7] logical
    f(88, t.item8);                         // [8] i32
    f(92, t.title_on);                      // [9] logical
    f(96, t.title, 48);                     // [10] text 48
    f(144, t.right_upper, 80);              // [11] text 80 (2 x 40)
    f(224, t.right_lower, 120);             // [12] text 120 (3 x 40)
    f(344, t.designer, 3);                  // [13] text 3
    f(347, t.figure, 9);                    // [14] text 9
    f(356, t.project_no, 9);                // [15] text 9
    f(365, t.text_pen);                     // [16] i32
    f(369, t.title_box_h);                  // [17] real, inches
    f(373, t.row_h);                        // [18] real, inches
    f(377, t.right_w);                      // [19] real, inches
    f(381, t.left_w);                       // [20] real, inches
    f(385, t.title_frac);                   // [21] real
    f(389, t.right_upper_frac);             // [22] real
    f(393, t.right_lower_frac);             // [23] real
    f(397, t.date, 9);                      // [24] text 9
    f(406, t.left_frac);                    // [25] real
    f(410, t.item26);                       // [26] i32
    f(414, t.scale_pen);                    // [27] i32
    f(418, t.item28);                       // [28] i32
    f(422, t.item29);                       // [29] logical
    f(426, t.scale_count);                  // [30] i32
    f(430, t.scale_length);                 // [31] real, world units
    f(434, t.item32);                       // [32] i32
    f(438, t.item33);                       // [33] real
    f(442, t.item34);                       // [34] logical
    f(446, t.item35);                       // [35] i32
    f(450, t.item36, 200);                  // [36] text 200
}

TitleBlock decode_titblock(fortio::CBytes rec);
// Writes the 652 bytes of a record (the last 2 zero).
void encode_titblock(const TitleBlock& t, fortio::Bytes rec);

enum class TitBlockRead { Ok, Missing, Failed };
// The current answers of TITBLOCK.ANS, read on its channel (45) and closed
// again: Missing when there is no such file, Failed when it cannot be
// opened or the record cannot be read.
TitBlockRead read_titblock(TitleBlock& out);

}  // namespace plot
