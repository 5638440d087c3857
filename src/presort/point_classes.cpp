/*
 * Fills the caller's fixed table of class names from the answer file, putting the empty result in
 * place first so that each early return leaves a complete table.
 */
#include "presort/point_classes.hpp"

#include <algorithm>

#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "store/definitions.hpp"

namespace presort {

void CLASSNAMES(int channel, int& count, std::array<std::string, kMaxHoleClasses>& names) {
    count = 0;
    names.fill(std::string(50, ' '));
    if (!fortio::exists_any_case(store::defs::kDhClassFile)) return;
    store::defs::DhClassRec rec;
    if (!store::read_dh_class_definition(channel, rec)) {
        platform::kit().beep();
        platform::INFOBOX("ERROR: Cannot read DH CLASS answerfile " + fortio::pad(store::defs::kDhClassFile, 64));
        return;
    }
    // Clamping keeps the loop inside `names`: a stored count of 35 gives 30, a negative one 0.
    count = std::clamp(rec.n_classes, 0, kMaxHoleClasses);
    for (int k = 0; k < count; ++k) names[static_cast<std::size_t>(k)] = fortio::pad(rec.name[static_cast<std::size_t>(k)], 50);
}

}  // namespace presort
