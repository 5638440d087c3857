// HULDXF: the outer faces of selected model blocks, per output root, as
// 3DFACE entities in a DXF file and as local corners in a face file.
//
// For each root i = 1..NUMFILES the blocks of the window IC1..IC2,
// IR1..IR2, ISTARTL..ISTOPL are tested (MODEL 0 the rock codes, 1 the
// grade range MINVAL(i) <= g < MAXVAL(i), 2 both, any other value none);
// those that pass become the lines of the work file HULDXF.TMP, whose
// face search (face_search.hpp) writes the root's files. A root that fails
// a step ends there with its message and the next one starts. From the
// first completed root on, the flag file is written after every root with
// a single blank.
//
// Exit status 0 when every root completed; 1 (with a log line) when some
// root ended early, the flag file then as the completed roots left it, and
// when none completed or there is none, without a flag file.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "programs/huldxf/huldxf_answers.hpp"

namespace huldxf {

// The shared rock test and the grade test of a root.
class Selection {
public:
    explicit Selection(const Answers& a);
    // |v| is one of ROCKS(1..NUMROK), withdrawn for a negative value when
    // MINED is 0 and a positive one when UNMINED is 0.
    bool rock(float v) const;
    static bool grade(float g, float lo, float hi) { return lo <= g && g < hi; }

private:
    static constexpr int kTable = 10000;  // codes 0..9999 looked up
    std::vector<unsigned char> code_;     // kTable entries
    std::vector<float> other_;            // codes beyond the table, as reals
    bool mined_, unmined_;
};

// What is wrong with the answers before any root (a window outside the
// grid or beyond 9999, NUMROK or NUMFILES above 100), or "".
std::string answers_fault(const Answers& a, std::int32_t NCOL, std::int32_t NROW, std::int32_t NLEV);

// The program.
int HULDXF(int argc, char** argv);

}  // namespace huldxf
