// Field help of the options screen: HELPGD composes the text of the field
// that had the focus; FLDHELP serves the generic texts by number. Both show
// it in the information box, then show the current dialog again.
#pragma once

#include <string>

namespace gamfitter {

void HELPGD(int field);
void FLDHELP(int number);
// The texts themselves ("\r" between lines).
std::string field_help_text(int field);
std::string generic_help_text(int number);

}  // namespace gamfitter
