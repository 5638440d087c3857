// Seam hierarchy, drill-hole classes and section coordinates: readers of
// the definition files (layouts in store/defs_layout.hpp). Each routine
// opens its file on the given unit and closes it again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "store/defs_layout.hpp"

namespace store {

// Seams as SEAMREAD lists them.
struct SeamList {
    std::array<std::string, defs::kMaxSeams> names;  // 70-character display names
    std::array<std::int32_t, defs::kMaxSeams> codes{};
    int count = 0;
};

// Reads the current seam hierarchy of SEAMDEF.ANS into `seams` (entries the
// file does not reach keep the caller's values). Without a hierarchy every
// entry is "N/A (No Seam Defined)" with code 0 and the count is 100; in a
// seam project the error box asks for one. A file shorter than one record
// is renamed to SEAMDEF.ANS.BAD (error box) and counts as absent.
void SEAMREAD(int unit, SeamList& seams);
// Display name of one seam: "Code# ", code in 4, blank, name in 16, blank,
// "[Waste Seam]" (kind 0) or "[Ore Seam]" (kind 1), blank-padded to 70.
// Empty for any other kind.
std::string seam_display_name(std::int32_t code, std::int32_t kind, const std::string& name);

// Class selection and class definitions of a run.
struct ClassState {
    int n_classes = 0;  // 0: no class filter, every hole selected
    std::array<std::int32_t, defs::kMaxClasses> flag{};
    std::array<std::string, defs::kMaxClasses> name;
    std::array<std::int32_t, defs::kMaxClasses> value1{}, value2{};
    std::int32_t mode = 0;
    std::string title = std::string(64, ' ');
};

// Loads the class state from SETCLASS.ANS and DHCLASS.ANS, writes the
// selection and the counts of selected holes and values to the report on
// `report_unit`, and announces the selection (mode 1). A SETCLASS.ANS that
// cannot be read is renamed to SETCLASS.ANS.BAD after an error box; the run
// goes on without a class filter.
ClassState CLASSLOAD(int unit, int report_unit, int n_sample_holes, int n_composite_holes);

// The current class definition of DHCLASS.ANS, read through `unit` (opened
// and closed here); false when the file cannot be opened or read.
bool read_dh_class_definition(int unit, defs::DhClassRec& out);

// Result of the class test of one hole.
struct ClassTest {
    bool selected = true;
    int error = 0;
    std::int32_t value1 = 1, value2 = 1;
};
// Class test; `hole_class` is clamped to 1..30 when classes are loaded.
ClassTest GETCLASS(const ClassState& cs, std::int32_t& hole_class);

// Title of the class selection for headings: result 0 without the two
// class files (blank title), 1 with a selection in force (its title), 2
// when it is switched off ("Class: (n/a)").
struct ClassTitle {
    int result = 0;
    std::string title = std::string(64, ' ');
};
ClassTitle CLASSTTL(int unit);

// All sections of SCOORD.ANS in file order (none when it is absent).
std::vector<defs::SectionRec> SCOORDRD(int unit);

}  // namespace store
