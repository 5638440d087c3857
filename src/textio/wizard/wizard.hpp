// The text file layout wizard: pages on which the user chooses how a text
// file is laid out, each with a preview of the file as that choice reads
// it.
//
//   textio::TEXTLAYOUT rec;                  // the caller's layout
//   textio::set_path(rec, "BLOCKS.TXT");
//   textio::TEXTWIZ(rec, "Import Blocks");   // rec changed only by Finish
//
// Page 1 chooses the method and the first data line; Next> leads to the
// delimiters (kind 1), the automatic widths (2) or the user widths (3);
// Back returns to page 1; Finish takes the working copy, Cancel drops it.
#pragma once

#include <string>
#include <string_view>

#include "textio/wizard/layout.hpp"

namespace textio {

enum class WizardState { Method = 1, Delimiters, AutoWidths, UserWidths, Finished, Cancelled };

// Buttons of the pages.
constexpr int kWizNext = 1007;
constexpr int kWizBack = 1008;
constexpr int kWizHelp = 1009;
constexpr int kWizRefresh = 7004;

// The help text of page 1..4 as the information box shows it.
std::string wizard_help(int page);

void TEXTWIZ(TEXTLAYOUT& rec, std::string_view title);

}  // namespace textio
