// The answer-set choice dialog (dialog 20001): lists the sets of an answer
// file by run title and lets the user take one, start a new one from the
// program's defaults, or copy one as the start of a new set.
//
//   frame::anspick_texts() = {"GAMFIT.ANS", "GAMFITTER"};   // shown read-only
//   int rec; bool existing;
//   frame::ANSPICK(4, "GAMPLT.ANS", 2048, rec, existing, "Variogram Fitting");
//   if (rec == 0) ...nothing chosen...
//   else if (existing) ...read record rec from channel 4...
//   else ...write the defaults into record rec on channel 4...
//
// A negative channel is the choose-only mode: no new set; the choice is
// written into record 1 as the current set.
#pragma once

#include <string>
#include <string_view>

namespace frame {

// The two read-only texts of the dialog (32 characters each): the answer
// file name(s) and the program name. A blank first text hides both.
struct AnsPickTexts {
    std::string files = std::string(32, ' ');
    std::string program = std::string(32, ' ');
};
AnsPickTexts& anspick_texts();

void ANSPICK(int channel, std::string_view file, int reclen, int& chosen, bool& existing, std::string_view title);

}  // namespace frame
