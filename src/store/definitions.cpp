/*
 * Reads the definition files for seams, drill-hole classes and sections, each opened on the
 * caller's unit and closed before the routine returns. Seam and class files can hold several
 * definitions, and the first word of record 1 points to the current one. What happens on failure
 * depends on the file and the routine: some files are moved aside with an error box, some end the
 * run, and some just yield an empty result. GETCLASS reads no file and tests a hole against the
 * state CLASSLOAD returned.
 */
#include "store/definitions.hpp"

#include <algorithm>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/stop.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace store {

using namespace defs;

namespace {

// Reads whole record `rec` (a partial record fails) and decodes it.
template <class Rec>
bool read_rec(fortio::DirectFile& f, std::int64_t rec, Rec& out) {
    std::vector<std::byte> buf(Rec::kRecl);
    // Decoding waits for a complete read, so out keeps its earlier values when this fails.
    if (!f.read(rec, buf)) return false;
    fortio::layout::decode(buf, out);
    return true;
}

// The current definition: record 1, or the record its first word names
// when that is above 1.
template <class Rec>
bool read_current(fortio::DirectFile& f, Rec& out) {
    if (!read_rec(f, 1, out)) return false;
    // A first word of 3 leads to record 3, while 1, 0 or a negative value keeps record 1. When the
    // second read fails, out still holds record 1, so only the return value tells whether it is
    // the current definition.
    if (out.current > 1) return read_rec(f, out.current, out);
    return true;
}

// Opens `file` on `unit`, reads its current definition and closes it again;
// false when it cannot be opened or read.
template <class Rec>
bool read_current_file(int unit, const char* file, Rec& out) {
    bool ok = false;
    try {
        // The open and the read share one try block, so a FileError from either ends in false and
        // the unit is still closed below.
        ok = read_current(fortio::channels().open_direct(unit, file, fortio::Status::Old, Rec::kRecl), out);
    } catch (const fortio::FileError&) {
        ok = false;
    }
    fortio::channels().close_quietly(unit);
    return ok;
}

// User data that cannot be read is moved aside, never deleted.
void set_aside(const char* file) { platform::rename_file(file, std::string(file) + ".BAD"); }

std::string blanks(std::size_t n) { return std::string(n, ' '); }

}  // namespace

// ---------------------------------------------------------------- seams

std::string seam_display_name(std::int32_t code, std::int32_t kind, const std::string& name) {
    const char* tag = kind == 0 ? "[Waste Seam]" : kind == 1 ? "[Ore Seam]" : nullptr;
    if (!tag) return {};
    return fortio::pad("Code# " + fortio::fmt_i(code, 4) + " " + fortio::pad(name, 16) + " " + tag, 70);
}

void SEAMREAD(int unit, SeamList& seams) {
    auto no_hierarchy = [&seams] {
        seams.names.fill(fortio::pad("N/A (No Seam Defined)", 70));
        seams.codes.fill(0);
        seams.count = kMaxSeams;
    };
    const std::int64_t size = FILESIZE(kSeamFile);
    // A size of 0 is caught here as well; a negative size skips this branch and leaves the
    // decision to the existence test below.
    if (size >= 0 && size < static_cast<std::int64_t>(SeamDefRec::kRecl)) {
        platform::ERRBOX(std::string("ERROR: ") + kSeamFile +
                         " is shorter than one seam definition and has been renamed to " + kSeamFile + ".BAD");
        set_aside(kSeamFile);
        if (FILESIZE(kSeamFile) >= 0) {  // could not be moved: not read either
            no_hierarchy();
            return;
        }
    }
    if (!fortio::exists_any_case(kSeamFile)) {
        if (project().seam_mode == 1) platform::ERRBOX("ERROR: You must Define Seam Hierarchy");
        no_hierarchy();
        return;
    }
    auto& ch = fortio::channels();
    fortio::DirectFile* f = nullptr;
    try {
        f = &ch.open_direct(unit, kSeamFile, fortio::Status::Old,
                            static_cast<std::size_t>(RECL4(static_cast<int>(SeamDefRec::kRecl))));
    } catch (const fortio::FileError&) {
        fortio::channels().close_quietly(unit);
        no_hierarchy();
        return;
    }
    SeamDefRec rec;
    bool ok = read_rec(*f, 1, rec);
    if (ok && rec.current != 1) ok = read_rec(*f, rec.current, rec);
    fortio::channels().close_quietly(unit);
    // A hierarchy that opens but cannot be read ends the run, whereas one that cannot be opened
    // was treated above as none.
    if (!ok) platform::stop_with_error(std::string("Error reading file ") + kSeamFile);

    int n = 0;
    // The first code of 0 or less ends the list; the bound is tested first so that the index stays
    // inside the array when all 100 entries are filled.
    while (n < kMaxSeams && rec.code[static_cast<std::size_t>(n)] > 0) {
        const auto i = static_cast<std::size_t>(n);
        std::string shown = seam_display_name(rec.code[i], rec.kind[i], rec.name[i]);
        // For a kind other than 0 or 1 the caller's name stays, but the code is still taken and
        // the entry still counts.
        if (!shown.empty()) seams.names[i] = shown;
        seams.codes[i] = rec.code[i];
        ++n;
    }
    seams.count = n;
    // Blanks the entry after the last seam and leaves those beyond it alone: with three seams,
    // names[3] is blanked.
    if (n < kMaxSeams) seams.names[static_cast<std::size_t>(n)] = blanks(70);
}

// ---------------------------------------------------------------- classes

bool read_dh_class_definition(int unit, DhClassRec& out) { return read_current_file(unit, kDhClassFile, out); }

ClassState CLASSLOAD(int unit, int report_unit, int n_sample_holes, int n_composite_holes) {
    ClassState cs;
    cs.name.fill(blanks(50));
    // Returning here leaves n_classes at 0, which GETCLASS takes as every hole selected.
    if (!fortio::exists_any_case(kSetClassFile) || !fortio::exists_any_case(kDhClassFile)) return cs;

    auto& ch = fortio::channels();
    SetClassRec sel;
    if (!read_current_file(unit, kSetClassFile, sel)) {
        platform::ERRBOX(std::string("ERROR: Could not read ") + kSetClassFile);
        set_aside(kSetClassFile);
        return cs;
    }
    if (sel.mode == 2 || sel.mode == 3) return cs;

    DhClassRec def;
    // From here a selection is in force, so an unreadable class definition stops the run instead
    // of dropping the filter.
    if (!read_current_file(unit, kDhClassFile, def))
        platform::stop_with_error(std::string("Error reading file ") + kDhClassFile);

    // The report loop and the index checks rely on this bound, as the class arrays hold
    // kMaxClasses entries.
    cs.n_classes = std::clamp(def.n_classes, 0, kMaxClasses);
    cs.flag = sel.flag;
    cs.name = def.name;
    cs.value1 = def.value1;
    cs.value2 = def.value2;
    cs.mode = sel.mode;
    cs.title = sel.title;

    auto& rep = ch.text(report_unit);
    rep.write_line("");
    rep.write_line("");
    rep.write_line(" NOTE: DH CLASS LIMITED BY ");
    rep.write_line(blanks(8) + cs.title);
    for (int k = 1; k <= cs.n_classes; ++k)
        if (cs.flag[static_cast<std::size_t>(k - 1)] == 1)
            rep.write_line(" " + fortio::fmt_i(k, 2) + " = " + cs.name[static_cast<std::size_t>(k - 1)]);
    if (cs.mode == 1) platform::INFOBOX("NOTE: DH Class Limited by " + cs.title);

    // Selected holes and their intervals of one database; false when a hole
    // has a class beyond the defined ones.
    // The interval counts come from the hole headers: summed in 8 bytes, a
    // negative count adds nothing.
    auto count = [&](int data_type, int n_holes, std::int32_t& holes, std::int64_t& values) {
        holes = values = 0;
        // Fewer than one hole or a nonzero DBEXIST gives zero counts and no error.
        if (n_holes < 1 || DBEXIST(data_type) != 0) return true;
        DBOPEN(unit, data_type, 1, 0, 0, static_cast<int>(dh::kHeaderRecl));
        DhReadState st;
        for (int h = 0; h < n_holes; ++h) {
            HoleHeader head = Readhead(st, unit);
            // A class of 0 or less counts as class 1. With 5 classes defined, class 7 is refused
            // below, and so is 45, which the clamp first turns into 30.
            const std::int32_t c = std::clamp(head.hole_class, 1, kMaxClasses);
            if (cs.n_classes > 0 && c > cs.n_classes) {
                platform::ERRBOX("ERROR: DH Class exceeds number of classes");
                platform::ERRBOX("DH CLASS ERROR");
                fortio::channels().close_quietly(unit);
                return false;
            }
            if (cs.n_classes == 0 || cs.flag[static_cast<std::size_t>(c - 1)] == 1) {
                ++holes;
                values += std::max<std::int64_t>(head.n_intervals, 0);
            }
        }
        fortio::channels().close_quietly(unit);
        return true;
    };
    std::int32_t sample_holes, comp_holes;
    std::int64_t sample_values, comp_values;
    if (!count(1, n_sample_holes, sample_holes, sample_values)) return cs;
    if (!count(4, n_composite_holes, comp_holes, comp_values)) return cs;

    rep.write_line("");
    rep.write_line(" NUMBER OF SAMPLE DRILLHOLES CURRENTLY USED       : " + fortio::fmt_i(sample_holes, 9) + blanks(9) +
                   " NUMBER OF COMPOSITE DRILLHOLES CURRENTLY USED    : " + fortio::fmt_i(comp_holes, 9));
    rep.write_line(" NUMBER OF SAMPLE ASSAY VALUES USED               : " + fortio::fmt_i(sample_values, 9) +
                   blanks(9) + " NUMBER OF COMPOSITE ASSAY VALUES USED            : " + fortio::fmt_i(comp_values, 9));
    return cs;
}

ClassTest GETCLASS(const ClassState& cs, std::int32_t& hole_class) {
    // Without classes hole_class is left as it is and both values are 1.
    if (cs.n_classes == 0) return {true, 0, 1, 1};
    // The clamped class is written back to the caller: 0 becomes 1 and is then tested against
    // flag[0].
    hole_class = std::clamp(hole_class, 1, kMaxClasses);
    if (hole_class > cs.n_classes) {
        platform::ERRBOX("ERROR: DH Class exceeds number of classes");
        // Error 1 separates a class beyond the defined ones from a hole that is merely not
        // selected, which returns error 0.
        return {false, 1, 1, 1};
    }
    const auto k = static_cast<std::size_t>(hole_class - 1);
    if (cs.flag[k] == 1) return {true, 0, cs.value1[k], cs.value2[k]};
    return {false, 0, 1, 1};
}

ClassTitle CLASSTTL(int unit) {
    ClassTitle out;
    if (!fortio::exists_any_case(kSetClassFile) || !fortio::exists_any_case(kDhClassFile)) return out;
    SetClassRec sel;
    // The file stays in place here when it cannot be read; CLASSLOAD is the one that moves it
    // aside.
    if (!read_current_file(unit, kSetClassFile, sel)) {
        platform::ERRBOX(std::string("ERROR: Could not read ") + kSetClassFile);
        return out;
    }
    if (sel.mode < 2) {
        out.result = 1;
        out.title = sel.title;
    } else {
        out.result = 2;
        out.title = fortio::pad("Class: (n/a)", 64);
    }
    return out;
}

// ---------------------------------------------------------------- sections

std::vector<SectionRec> SCOORDRD(int unit) {
    std::vector<SectionRec> sections;
    if (!fortio::exists_any_case(kSectionFile)) return sections;
    fortio::DirectFile* f = nullptr;
    try {
        f = &fortio::channels().open_direct(unit, kSectionFile, fortio::Status::Old, SectionRec::kRecl);
    } catch (const fortio::FileError&) {
        platform::ERRBOX(std::string("ERROR: Cannot open section data file ") + kSectionFile);
        fortio::channels().close_quietly(unit);
        return sections;
    }
    SectionRec s;
    // The first read that fails ends the list, so an incomplete last record is dropped.
    for (std::int64_t rec = 1; read_rec(*f, rec, s); ++rec) sections.push_back(s);
    fortio::channels().close_quietly(unit);
    return sections;
}

}  // namespace store
