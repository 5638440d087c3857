// The list of sections a section program draws (TEMPANS), chosen from its
// answers and the section definitions of SCOORD.ANS.
//
// Modes of the profile programs (ChoiceModes::Profiles):
//   1  one section from the end points, window and band in the answers;
//   2  a series along model rows (IROWCOL 0, west to east) or columns
//      (south to north) every ISTEP rows or columns, on their centre
//      lines, the window from the levels ILEV1 .. ILEV2, the band TOL;
//   3  the section of SCOORD.ANS named SECNAME (the last of that name);
//   4  the sections of include set INCSET, in file order.
// The block section program (ChoiceModes::Blocks) has no series:
//   1  the end points of the answers, the window from the levels ILEV1 ..
//      ILEV2 (its ISTART, ISTOP), band 0;
//   2  the named section; 3  the include set.
//
// A named section that is not there, an include set without sections, a
// mode outside the program's range and a series step of 0 show their error
// box and end the run (its end sequence, no flag file). A series that
// ends before it starts chooses no section and is no failure.
//
//   sections::SectionAnswers a;
//   a.ISECMODE = 2; a.IROW1 = 1; a.IROW2 = 10; a.ISTEP = 2; ...
//   std::vector<sections::SectionLine> list = sections::choose_sections(a, project, defs);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/definitions.hpp"
#include "store/project.hpp"

namespace sections {

// One chosen section: the seven coordinate fields of a section record,
// north before east as stored (PT1N, PT1E, PT2N, PT2E, ZBOT, ZTOP, TOL).
struct SectionLine {
    double start_north = 0, start_east = 0, end_north = 0, end_east = 0;
    double bottom = 0, top = 0, half_width = 0;
};

// The answers a choice reads; each program copies its own fields in.
struct SectionAnswers {
    std::int32_t ISECMODE = 1;
    double PT1E = 0, PT1N = 0, PT2E = 0, PT2N = 0;  // mode 1, world
    float ZBOT = 0, ZTOP = 0, TOL = 0;              // mode 1 window; TOL modes 1 and 2
    std::int32_t ICOL1 = 1, ICOL2 = 1, IROW1 = 1, IROW2 = 1;
    std::int32_t ILEV1 = 1, ILEV2 = 1;  // series window; ISTART, ISTOP of the block variant
    std::int32_t IROWCOL = 0, ISTEP = 1;
    std::string SECNAME;
    std::int32_t INCSET = 1;
};

// The choice answers of a program whose record names them as the choice
// does (ISECMODE, PT1E ... INCSET).
template <class Answers>
SectionAnswers section_answers_of(const Answers& a) {
    SectionAnswers s;
    s.ISECMODE = a.ISECMODE;
    s.PT1E = a.PT1E, s.PT1N = a.PT1N, s.PT2E = a.PT2E, s.PT2N = a.PT2N;
    s.ZBOT = a.ZBOT, s.ZTOP = a.ZTOP, s.TOL = a.TOL;
    s.ICOL1 = a.ICOL1, s.ICOL2 = a.ICOL2, s.IROW1 = a.IROW1, s.IROW2 = a.IROW2;
    s.ILEV1 = a.ILEV1, s.ILEV2 = a.ILEV2;
    s.IROWCOL = a.IROWCOL, s.ISTEP = a.ISTEP;
    s.SECNAME = a.SECNAME;
    s.INCSET = a.INCSET;
    return s;
}

enum class ChoiceModes { Profiles, Blocks };

// The chosen sections in drawing order. A series (mode 2) also replaces
// the answers' ZBOT and ZTOP by its window.
std::vector<SectionLine> choose_sections(SectionAnswers& a, const store::Project& p,
                                         const std::vector<store::defs::SectionRec>& defs,
                                         ChoiceModes modes = ChoiceModes::Profiles);

// The top of level `lev` (the bottom of level `lev` + 1): the product
// `lev` x level height in 4-byte reals, the origin elevation added in
// 8-byte reals. A series keeps it as a 4-byte window value; the block
// sections' end points keep it as it is.
double level_elevation(int lev, const store::Project& p);

}  // namespace sections
