// The scheduling dialog: periods, commands, the journal and undo.
//
// A command is up to three tokens: the phase (F finishes the period, S the
// stockpile, or a phase number), the ore type (A every type, all
// available; R every type, what each still needs; or a type number) and,
// after a type number, the tons (A, R or a number). "3 A", "3 2 1500",
// "S 1 500", "S A", "F". Commands come from the journal of an earlier run,
// from the command field and the menu, or are F once "Finished With Total
// Schedule" was chosen; each typed or chosen command is appended to the
// journal, and "Oops!" drops the last one and replays the rest from the
// first period.
#pragma once

#include <string>

#include "programs/stepplan/schedule.hpp"

namespace stepplan {

// Runs the periods; IERRFL becomes 1 on QUIT, CANCEL at the journal
// question, a journal failure or a cut-off matrix failure.
void SCHEDDLG(Schedule& s, int& IERRFL);

// The next token (letters, digits and ".", at most 20 characters, upper
// case) cut off the line; blank when the line holds none.
std::string NEXTTOKEN(std::string& line);
// A real from a 64-character field: [-]digits[.digits] ended by a blank.
// error 1 (value unchanged) on anything else; a blank field leaves the
// value unchanged. The field is blanked.
void DECREAL(float& value, std::string& field, int& error);

}  // namespace stepplan
