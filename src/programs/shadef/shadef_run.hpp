// SHADEF ("Create Grade Display File"): a grade model prepared for display
// in the sibling mapping product's pit design. Every block is classified
// by up to ten grade cut-offs and given a plot symbol (one for all blocks,
// by rock code, or by rock code and class); the classes and symbols go to
// TQGRADE.DAT with its header TQGRADE.PCF and the listing TQGRADE.TXT in
// the folder TSMPDIRECTORY names; the report SHADEF.PRN holds the listing
// too. No batch override: TF= is ignored and the run always shows its
// status dialog.
//
// The three TQGRADE files are written beside the older ones and put in
// their place only once the run has come to its end: an unknown rock code
// or an abort leaves the older set as it was.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "programs/shadef/shadef_answers.hpp"

namespace shadef {

// The program: 0 when the run completed, else 1.
int SHADEF(int argc, char** argv);

// The symbol of every (rock index, class) for the method: method 1 entry
// (0, 0) everywhere, 2 entry (k, 0) for every class of row k, 3 entry
// (k, c); an entry outside 0..10 becomes 0.
using SymbolTable = std::array<std::array<std::uint8_t, kMaxCuts + 1>, kMaxRocks + 1>;
SymbolTable effective_symbols(const Answers& a);

// Grade class of a value: the highest-numbered cut-off 1..NCUTS that the
// value reaches (greater than or equal), 0 when none.
int grade_class(float value, const Answers& a);
// The classes of `n` values, one cut-off at a time over all of them.
void classify(const float* values, std::size_t n, const Answers& a, std::int32_t* classes);

// Symbol names of symbols 0..10 (16 characters) and model type names of
// digits 1..5 (10 characters).
const std::string& SYMNAME(int symbol);
const std::string& FDESC(int type);
// The 24-character palette name of a colour index held to 0..100.
std::string NAME24(int index);

}  // namespace shadef
