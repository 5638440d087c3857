/*
 * Holds the one project record shared by its callers, built on first use with blank texts and
 * INTYPE at -1.
 */
#include "store/project.hpp"

namespace store {

Project::Project() {
    for (auto* t : {&LABSNAM, &LABCNAM, &LABGNAM}) t->fill(std::string(6, ' '));
    for (auto* t : {&sample_texts, &composite_texts, &grade_texts}) t->fill(std::string(64, ' '));
    for (auto& g : INTYPE) g.fill(-1);
}

Project& project() {
    static Project p;
    return p;
}

}  // namespace store
