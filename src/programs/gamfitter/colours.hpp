// Colours of the fitter from the screen palette (indexes 0..100, 0 " Do Not
// Plot "): the drawing colour, swatches and names in dialog fields, and
// the "Pick Pen Color" dialog.
#pragma once

#include <string>
#include <string_view>

namespace gamfitter {

inline constexpr std::string_view kDoNotPlot = " Do Not Plot ";

// The palette entry as the kit's colour and line style; nothing when it is
// the entry set last.
void SETCOLOR(int index);
// The entry's swatch painted into bitmap field `field` of the current dialog.
void COLSWATCH(int field, int index);
// The entry's name into text field `field` of the current dialog.
void COLNAME(int field, int index);
std::string colour_name(int index);
// The user chooses an entry for `item`: `index` is clamped to 0..100, and
// on OK becomes the choice, shown in the caller's name and swatch fields.
// Cancelling keeps it.
void PICKCOLOR(int& index, int caller, int name_field, int swatch_field, std::string_view item);

}  // namespace gamfitter
