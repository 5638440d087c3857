// Names of the drill-hole classes of the current class set, for the point
// presort's report.
#pragma once

#include <array>
#include <string>

namespace presort {

inline constexpr int kMaxHoleClasses = 30;

// CLASSNAMES: `count` the number of classes of DHCLASS.ANS's current set
// (0 when the file is absent or unreadable; an unreadable file beeps and
// shows an information box), `names` 1..count their 50-character names,
// the rest blanks. The file is read through `channel`.
void CLASSNAMES(int channel, int& count, std::array<std::string, kMaxHoleClasses>& names);

}  // namespace presort
