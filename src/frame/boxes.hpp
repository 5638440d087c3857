// Message boxes, questions and the status (progress) dialog of a run.
// Everything the user sees goes through here; the backend (terminal,
// unattended, scripted) is chosen by the run frame.
#pragma once

#include <string_view>

namespace frame {

// Error box (dialog 10520): modal, shown in every kind of run.
void ERRBOX(std::string_view message);
// Information box (dialog 10521).
void INFOBOX(std::string_view message);

}  // namespace frame
