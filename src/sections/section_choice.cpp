/*
 * Turns the answers into a list of section lines in world coordinates. choose_sections maps the
 * mode number to a kind through the table of the calling program, then fills the list from the
 * answers themselves, from a computed series along rows or columns, or from the definition
 * records. A choice that cannot be met stops the run, but a series with an empty range returns an
 * empty list. A series also writes its window back into the answers, so the caller's copy changes.
 */
#include "sections/section_choice.hpp"

#include <cstddef>
#include <span>
#include <string_view>

#include "fortio/text.hpp"
#include "geom/rotation.hpp"
#include "platform/stop.hpp"

namespace sections {

namespace {

// The braces fill SectionLine by position, north before east, so this order must follow the
// struct's.
SectionLine from_record(const store::defs::SectionRec& d) {
    return {d.start_north, d.start_east, d.end_north, d.end_east, d.z_low, d.z_high, d.strip_half};
}

// Local (x1, y1)-(x2, y2), 4-byte values, as a section in world coordinates.
SectionLine local_line(float x1, float y1, float x2, float y2, const store::Project& p) {
    // LOC2WLD turns each point in place; x is the east coordinate, hence the swap to north first
    // on return. Window and band stay 0 for the caller to fill in.
    double ax = x1, ay = y1, az = 0, bx = x2, by = y2, bz = 0;
    geom::LOC2WLD(p.origin_east, p.origin_north, 0.0, p.rotation, ax, ay, az);
    geom::LOC2WLD(p.origin_east, p.origin_north, 0.0, p.rotation, bx, by, bz);
    return {ay, ax, by, bx, 0, 0, 0};
}

void series(SectionAnswers& a, const store::Project& p, std::vector<SectionLine>& list) {
    // The step divides below, so 0 has to stop the run first.
    if (a.ISTEP == 0) platform::stop_with_error("ERROR: Section step must not be 0");
    a.ZBOT = static_cast<float>(level_elevation(a.ILEV1 - 1, p));
    a.ZTOP = static_cast<float>(level_elevation(a.ILEV2, p));
    const bool columns = a.IROWCOL != 0;
    const std::int64_t first = columns ? a.ICOL1 : a.IROW1, last = columns ? a.ICOL2 : a.IROW2;
    // Counted in 8 bytes so the sums cannot overflow: 1 to 10 by 2 gives 11 / 2 = 5 sections (1,
    // 3, 5, 7, 9), and 10 to 1 by -3 gives 4 (10, 7, 4, 1). A range running against the step gives
    // 0 or less, and the loop does nothing.
    const std::int64_t n = (last - first + a.ISTEP) / a.ISTEP;
    for (std::int64_t j = 0; j < n; ++j) {
        const float v = static_cast<float>(first + j * a.ISTEP);
        SectionLine s;
        if (columns) {
            // The column's centre line from the south edge of IROW1 to the
            // north edge of IROW2.
            const float x = v * p.col_size - 0.5f * p.col_size;
            s = local_line(x, static_cast<float>(a.IROW1 - 1) * p.row_size, x,
                           static_cast<float>(a.IROW2) * p.row_size, p);
        } else {
            // Row 3 of rows 10 high has its centre at 30 - 5 = 25.
            const float y = v * p.row_size - 0.5f * p.row_size;
            s = local_line(static_cast<float>(a.ICOL1 - 1) * p.col_size, y,
                           static_cast<float>(a.ICOL2) * p.col_size, y, p);
        }
        s.bottom = a.ZBOT, s.top = a.ZTOP, s.half_width = a.TOL;
        list.push_back(s);
    }
}

void named(const SectionAnswers& a, const std::vector<store::defs::SectionRec>& defs,
           std::vector<SectionLine>& list) {
    // Trailing blanks do not count, leading blanks and letter case do; the
    // last record of the name wins.
    const std::string_view want = fortio::rtrim(a.SECNAME);
    bool found = false;
    for (const auto& d : defs)
        if (fortio::rtrim(d.name) == want) {
            list.assign(1, from_record(d));
            found = true;
        }
    if (!found) platform::stop_with_error("Cannot Match Single Section Name!");
}

void include_set(const SectionAnswers& a, const std::vector<store::defs::SectionRec>& defs,
                 std::vector<SectionLine>& list) {
    const int set = a.INCSET;
    // A set number outside the range would index past the group array; it selects nothing and ends
    // in the stop below.
    if (set >= 1 && set <= store::defs::kSectionGroups)
        for (const auto& d : defs)
            if (d.group[static_cast<std::size_t>(set - 1)] == 1) list.push_back(from_record(d));
    if (list.empty()) platform::stop_with_error("Include Set Specified Contains no Sections!");
}

}  // namespace

double level_elevation(int lev, const store::Project& p) {
    return static_cast<double>(static_cast<float>(lev) * p.lev_size) + p.origin_elev;
}

std::vector<SectionLine> choose_sections(SectionAnswers& a, const store::Project& p,
                                         const std::vector<store::defs::SectionRec>& defs, ChoiceModes modes) {
    std::vector<SectionLine> list;
    enum class Kind { Bad, Answered, AnsweredLevels, Series, Named, Set };
    static constexpr Kind kProfiles[] = {Kind::Answered, Kind::Series, Kind::Named, Kind::Set};
    static constexpr Kind kBlocks[] = {Kind::AnsweredLevels, Kind::Named, Kind::Set};
    const std::span<const Kind> kinds = modes == ChoiceModes::Blocks ? std::span<const Kind>(kBlocks)
                                                                     : std::span<const Kind>(kProfiles);
    // Modes count from 1 in the chosen table: mode 2 is a series for the profiles but a named
    // section for the blocks, where 4 is already illegal.
    const Kind kind = a.ISECMODE >= 1 && a.ISECMODE <= static_cast<std::int32_t>(kinds.size())
                          ? kinds[static_cast<std::size_t>(a.ISECMODE - 1)]
                          : Kind::Bad;
    switch (kind) {
        case Kind::Answered:
            list.push_back({a.PT1N, a.PT1E, a.PT2N, a.PT2E, a.ZBOT, a.ZTOP, a.TOL});
            break;
        case Kind::AnsweredLevels:
            list.push_back({a.PT1N, a.PT1E, a.PT2N, a.PT2E, level_elevation(a.ILEV1 - 1, p),
                            level_elevation(a.ILEV2, p), 0});
            break;
        case Kind::Series:
            series(a, p, list);
            break;
        case Kind::Named:
            named(a, defs, list);
            break;
        case Kind::Set:
            include_set(a, defs, list);
            break;
        case Kind::Bad:
            platform::stop_with_error("ERROR: Illegal section choice mode");
    }
    return list;
}

}  // namespace sections
