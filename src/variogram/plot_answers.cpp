/*
 * Describes the answer records of the variogram plot and print programs, creates, stores and
 * decodes plot sets, and brings files of two older layouts up to date. An update runs from
 * CHECKVN, which recognises the old marker and makes a verified backup, through UpdateVn to
 * convert, which reads the backup and writes a fresh file. Fields are matched by name between
 * layouts, so a renamed field would break the conversion. Record 1 is both the first answer set
 * and the holder of the pointer to the current set.
 */
#include "variogram/plot_answers.hpp"

#include <cstring>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "frame/freeunit.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"

namespace variogram {

namespace ans = frame::ans;
using frame::AnswerField;
using frame::AnswerRecord;
using frame::AnswerTable;

namespace {

constexpr int kV1Directions = 9;
constexpr std::size_t kPrintFieldsEnd = 4824;  // GAMPRT.ANS shares the fields before this byte

// The fields of the current layout in storage order.
std::vector<AnswerField> plot_fields() {
    // Each array must end where the next field starts: AUTOHZ has 32 words from 200 and ends at
    // 328, and RANGE has 320 from 980 and ends at 2260. Three tables are built from this list, so
    // moving a field before byte 4824 also changes the print layout and the second plot layout.
    return {
        ans::text("ANSNAME", 4, 64),
        ans::integer("IRECL", 68),
        ans::integer("IOPT", 72).array(32),
        ans::integer("AUTOHZ", 200).array(32),
        ans::integer("AUTOVR", 328).array(32),
        ans::real("VSCLHZ", 456).array(32),
        ans::real("VSCLVR", 584).array(32),
        ans::integer("IAUTOVAR", 712),
        ans::real("VARIANCE", 716),
        ans::integer("PRINTVAR", 720).array(32),
        ans::real("NUGGET", 848),
        ans::integer("NVNEST", 852).array(32),
        ans::real("RANGE", 980).array(10, 32),
        ans::integer("VXTYPE", 2260).array(10, 32),
        ans::real("SILL", 3540).array(10, 32),
        ans::integer("IRELAT", 4820),
        ans::text("PROJTITL", 4824, 40),
        ans::integer("ICOLLINE", 4864),
        ans::integer("ICOLPAIR", 4868),
        ans::real("PAIRSIZE", 4872),
        ans::text("RES4876", 4876, 12),
        ans::integer("ICOLPLOT", 4888).array(7),
        ans::integer("ISYMOPT", 4916),
        ans::real("CIRCDIAM", 4920),
        ans::real("TXTHGT", 4924),
        ans::real("TXTANG", 4928),
        ans::text("RES4932", 4932, 1000),
    };
}

// A field is taken whole if it starts before `end`, so `end` has to be a field boundary.
std::vector<AnswerField> fields_before(std::size_t end) {
    std::vector<AnswerField> out;
    for (const AnswerField& f : plot_fields())
        if (f.offset < end) out.push_back(f);
    return out;
}

// The record's file name as the channel knows it, without its folder.
std::string file_of(int channel) {
    std::string n = fortio::channels().name(channel);
    const auto slash = n.find_last_of('/');
    return slash == std::string::npos ? n : n.substr(slash + 1);
}

// Record `r` of the old layout in the current one: every field of the old
// layout keeps its value (by name and subscripts), the rest takes the
// defaults of a new set; the marker becomes current and the reserved tail
// blank.
AnswerRecord converted(const AnswerRecord& old) {
    // Starting from a complete default set gives values to what the old layout lacks, such as
    // directions 10 to 32 of a nine-direction record. The old pointer is kept, so record 1 still
    // names the current set.
    AnswerRecord rec = new_plot_answers(old.pointer());
    const AnswerTable& from = old.table();
    const AnswerTable& to = rec.table();
    for (const AnswerField& f : from.fields()) {
        // Each old field must exist in the current table with the same element length and at least
        // as many elements, because neither the pointer nor the sizes are tested. AUTOHZ(2), for
        // example, moves from byte 112 of the first layout to byte 204.
        const AnswerField* t = to.field(f.name);
        const int n1 = f.dim1 > 0 ? f.dim1 : 1, n2 = f.dim2 > 0 ? f.dim2 : 1;
        for (int j = 1; j <= n2; ++j)
            for (int i = 1; i <= n1; ++i)
                std::memcpy(rec.bytes().data() + to.offset_of(*t, i, j), old.bytes().data() + from.offset_of(f, i, j),
                            f.length);
    }
    // The copy above has brought the old marker along; without this line the new file would be
    // taken for an old one again.
    rec.set_int("IRECL", static_cast<std::int32_t>(kPlotRecordLength));
    rec.set_text("RES4932", "");
    return rec;
}

// Rewrites `file` in the current layout from `backup`, which must already hold a full copy, since
// `file` is deleted on the way. The backup is only read, so it survives any failure here.
void convert(std::string_view file, std::string_view backup, const AnswerTable& old) {
    auto& ch = fortio::channels();
    const std::string target(fortio::rtrim(file));
    const int in = frame::FREEUNIT(60);
    fortio::DirectFile* src = nullptr;
    try {
        src = &ch.open_direct(in, backup, fortio::Status::Old, old.record_length());
    } catch (const fortio::FileError&) {
        platform::ERRBOX("ERROR: Cannot open " + std::string(backup));
        return;
    }
    // Deleted only once the backup has been opened, so an unreadable backup leaves the target
    // untouched.
    if (platform::delete_file(target) != platform::kOk) {
        ch.close_quietly(in);
        platform::ERRBOX("ERROR: Cannot overwrite File " + target);
        return;
    }
    const int out = frame::FREEUNIT(70);
    try {
        fortio::DirectFile& dst = ch.open_direct(out, target, fortio::Status::Replace, kPlotRecordLength);
        AnswerRecord rec(old);
        // Stops at the first record that cannot be read, normally the one past the end. Record
        // numbers stay the same, so the pointers remain valid.
        for (std::int64_t r = 1; src->read(r, rec.bytes()); ++r) dst.write(r, converted(rec).bytes());
        ch.close(out);
    } catch (const fortio::FileError&) {
        ch.close_quietly(out);
        ch.close_quietly(in);
        platform::ERRBOX("ERROR: Could not write " + target + "\rThe old answers are kept in " + std::string(backup));
        return;
    }
    ch.close_quietly(in);
}

}  // namespace

const AnswerTable& gamdrw_answers() {
    static const AnswerTable t{"GAMDRW", kPlotRecordLength, plot_fields()};
    return t;
}

const AnswerTable& gamdrw_answers_v2() {
    // The second layout is the current one cut short, with the same offsets, so it needs no field
    // list of its own.
    static const AnswerTable t{"GAMDRW", kPlotV2Length, fields_before(kPlotV2Length)};
    return t;
}

const AnswerTable& gamdrw_answers_v1() {
    // Nine slots per direction array shift everything after IOPT: AUTOHZ starts at 72 + 9 * 4 =
    // 108 instead of 200. RES4876 is named after its current offset, not its place here, so that
    // the conversion finds it.
    static const AnswerTable t{"GAMDRW", kPlotV1Length, {
        ans::text("ANSNAME", 4, 64),
        ans::integer("IRECL", 68),
        ans::integer("IOPT", 72).array(kV1Directions),
        ans::integer("AUTOHZ", 108).array(kV1Directions),
        ans::integer("AUTOVR", 144).array(kV1Directions),
        ans::real("VSCLHZ", 180).array(kV1Directions),
        ans::real("VSCLVR", 216).array(kV1Directions),
        ans::integer("IAUTOVAR", 252),
        ans::real("VARIANCE", 256),
        ans::integer("PRINTVAR", 260).array(kV1Directions),
        ans::real("NUGGET", 296),
        ans::integer("NVNEST", 300).array(kV1Directions),
        ans::real("RANGE", 336).array(10, kV1Directions),
        ans::integer("VXTYPE", 696).array(10, kV1Directions),
        ans::real("SILL", 1056).array(10, kV1Directions),
        ans::integer("IRELAT", 1416),
        ans::text("PROJTITL", 1420, 40),
        ans::integer("ICOLLINE", 1460),
        ans::integer("ICOLPAIR", 1464),
        ans::real("PAIRSIZE", 1468),
        ans::text("RES4876", 1472, 12),
        ans::integer("ICOLPLOT", 1484).array(7),
    }};
    return t;
}

const AnswerTable& gamprt_answers() {
    // ZTITL takes the place where the plot record has PROJTITL; everything before it is shared.
    static const AnswerTable t{"GAMPRT", kPrintRecordLength, [] {
                                   std::vector<AnswerField> f = fields_before(kPrintFieldsEnd);
                                   f.push_back(ans::text("ZTITL", kPrintFieldsEnd, 64));
                                   return f;
                               }()};
    return t;
}

AnswerRecord new_plot_answers(std::int32_t n) {
    AnswerRecord r(gamdrw_answers());
    r.set_pointer(n);
    r.set_text("ANSNAME", "Plot Variogram");
    r.set_int("IRECL", static_cast<std::int32_t>(kPlotRecordLength));
    // All directions and structures get usable values although NVNEST is 0, so raising NVNEST
    // later finds a spherical structure of range 100 and sill 1 instead of zeros.
    for (int d = 1; d <= kMaxDirections; ++d) {
        r.set_int("IOPT", 2, d);
        r.set_int("AUTOHZ", 1, d);
        r.set_int("AUTOVR", 1, d);
        r.set_real("VSCLHZ", 10.0f, d);
        r.set_real("VSCLVR", 0.1f, d);
        r.set_int("PRINTVAR", 0, d);
        r.set_int("NVNEST", 0, d);
        for (int s = 1; s <= kMaxStructures; ++s) {
            r.set_real("RANGE", 100.0f, s, d);
            r.set_int("VXTYPE", 1, s, d);
            r.set_real("SILL", 1.0f, s, d);
        }
    }
    r.set_int("IAUTOVAR", 1);
    r.set_real("VARIANCE", 0.0f);
    r.set_real("NUGGET", 0.0f);
    r.set_int("IRELAT", 1);
    r.set_text("PROJTITL", "");
    r.set_int("ICOLLINE", 1);
    r.set_int("ICOLPAIR", 1);
    r.set_real("PAIRSIZE", 0.0f);
    r.set_text("RES4876", "");
    for (int k = 1; k <= 7; ++k) r.set_int("ICOLPLOT", 1, k);
    r.set_int("ISYMOPT", 0);
    r.set_real("CIRCDIAM", 0.075f);
    r.set_real("TXTHGT", 0.001f);
    r.set_real("TXTANG", 0.0f);
    return r;
}

// Stores the buffer as set n and makes n the current set. On success the buffer holds set n again;
// after a failure it may hold record 1 instead, so the caller should not go on using it as set n.
bool write_plot_set(int channel, AnswerRecord& buffer, std::int32_t n) {
    try {
        fortio::DirectFile& f = fortio::channels().direct(channel);
        buffer.set_pointer(n);
        f.write(n, buffer.bytes());
        // Set n is written before the pointer in record 1, so a failed first write leaves the
        // pointer as it was. The buffer is borrowed to change record 1, which keeps its other
        // answers, and is then read back. For n = 1 the first write has already stored the
        // pointer.
        if (n > 1) {
            if (!f.read(1, buffer.bytes())) throw fortio::FileError(f.path(), "record 1 missing");
            buffer.set_pointer(n);
            f.write(1, buffer.bytes());
            if (!f.read(n, buffer.bytes())) throw fortio::FileError(f.path(), "record missing");
        }
        f.flush();
    } catch (const fortio::FileError&) {
        platform::ERRBOX("ERROR: Could not write answer set " + std::to_string(n) + " to " + file_of(channel));
        return false;
    }
    return true;
}

void CHECKVN(std::string_view program, std::string_view file, std::int32_t marker,
             const std::array<std::string_view, 5>& backups, const std::array<std::int32_t, 5>& old_markers,
             std::int32_t current) {
    if (marker == current) return;
    std::size_t k = 0;
    while (k < old_markers.size() && old_markers[k] != marker) ++k;
    // An unknown marker leaves the file alone, without a message.
    if (k == old_markers.size()) return;
    const std::string backup(fortio::rtrim(backups[k]));
    auto& kit = platform::kit();
    kit.beep_switch(true);
    kit.beep();
    platform::INFOBOX("Current answerset is not current.  Copying old to " + fortio::pad(backups[k], 12) +
                      "\rand updating " + fortio::pad(file, 12) +
                      "\r\rYour old answers will be retained, but updated to new version.\r\r"
                      "(Please note that this is NOT an error)");
    const std::string name(fortio::rtrim(file));
    const std::int64_t size = platform::file_size(name);
    // The conversion deletes the original, so the copy must have succeeded and match it in size
    // first. A negative size means that the original could not be measured.
    if (platform::copy_file(name, backup) != platform::kOk || size < 0 || platform::file_size(backup) != size) {
        platform::INFOBOX("ERROR: Could not backup old answerset");
        return;
    }
    // The position in old_markers selects the conversion, counted from 1, so markers and backups
    // must be listed oldest layout first.
    UpdateVn(static_cast<int>(k + 1), program, file);
}

// Accepts the fitter's name only. Steps 1 and 2 have a conversion; any other k changes nothing.
void UpdateVn(int k, std::string_view program, std::string_view file) {
    if (fortio::rtrim(program) != kFitterName) {
        platform::ERRBOX(" BAD PROGRAM NAME PASSED TO S/R UpdateVn ");
        return;
    }
    if (k == 1) UPDV1(file);
    if (k == 2) UPDV2(file);
}

// Goes straight to the current layout, not by way of the second one. The backup name comes from
// kPlotBackups, so CHECKVN must have been given the same names.
void UPDV1(std::string_view file) { convert(file, kPlotBackups[0], gamdrw_answers_v1()); }
void UPDV2(std::string_view file) { convert(file, kPlotBackups[1], gamdrw_answers_v2()); }

DisplayAnswers decode_display_answers(const AnswerRecord& r) {
    DisplayAnswers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.IAUTOVAR = r.get_int("IAUTOVAR");
    a.VARIANCE = r.get_real("VARIANCE");
    a.IRELAT = r.get_int("IRELAT");
    const float nugget = r.get_real("NUGGET");
    for (int d = 1; d <= kMaxDirections; ++d) {
        const auto i = static_cast<std::size_t>(d - 1);
        a.IOPT[i] = r.get_int("IOPT", d);
        a.AUTOHZ[i] = r.get_int("AUTOHZ", d);
        a.AUTOVR[i] = r.get_int("AUTOVR", d);
        a.PRINTVAR[i] = r.get_int("PRINTVAR", d);
        a.VSCLHZ[i] = r.get_real("VSCLHZ", d);
        a.VSCLVR[i] = r.get_real("VSCLVR", d);
        NestedModel& m = a.model[i];
        const std::int32_t n = r.get_int("NVNEST", d);
        // Limited so that loops over NVNEST stay inside the ten-element arrays; a stored 12
        // becomes 10.
        m.NVNEST = n < 0 ? 0 : (n > kMaxStructures ? kMaxStructures : n);
        // The record has a single nugget per set, repeated here so that each direction's model can
        // be evaluated alone.
        m.nugget = nugget;
        for (int s = 1; s <= kMaxStructures; ++s) {
            const auto k = static_cast<std::size_t>(s - 1);
            m.VXTYPE[k] = r.get_int("VXTYPE", s, d);
            m.SILL[k] = r.get_real("SILL", s, d);
            m.RANGE[k] = r.get_real("RANGE", s, d);
        }
    }
    return a;
}

}  // namespace variogram
