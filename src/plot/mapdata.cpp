/*
 * Moves one trace at a time between a map's two direct access files and the shared MapState,
 * removing the coordinate offsets on reading and adding them on writing. After OPNFIL has opened
 * the files and set the record counts, a caller sets ITRACE and calls TRXGET before TRXREAD,
 * because the first leaves in ITSTR and ITEND the record range that the second walks. For writing,
 * TRXPUT and TRXPUTA claim fresh records at the end of the point file, XYLGE1 writes the directory
 * entry, and XYLGE2 then writes the records themselves. An illegal map type stops the program, and
 * a slot outside 1 to 8 throws.
 */
#include "plot/mapdata.hpp"

#include <algorithm>
#include <stdexcept>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "platform/clock.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"

namespace plot {

namespace {

constexpr int kOpenTries = 100;
constexpr double kOpenWait = 0.1;  // seconds between attempts
constexpr int kWaitPasses = 21;

using Rec16 = std::array<std::byte, TracePointRecord::kLength>;
using Rec64 = std::array<std::byte, TraceRecord::kLength>;

void system_error_box(std::string_view message, std::string_view title) {
    platform::kit().message_box(platform::Buttons::OK, platform::Icon::Stop, platform::kOK, message, title);
}

// The base of a data file name: up to its first blank or ".", which must
// stand within the first 12 positions.
std::string name_base(std::string_view name) {
    // Padding to at least 16 gives a short name without "." a blank to stop at: "AB" gives p = 2.
    // "TSRX0001.TR1" gives p = 8 and the base "TSRX0001". The limit of 11 leaves room for "." and
    // three more characters within 16.
    const std::string padded = fortio::pad(name, std::max<std::size_t>(name.size(), 16));
    const std::size_t p = padded.find_first_of(" .");
    if (p == std::string::npos || p > 11)
        platform::stop_now(1, "map file name without room for its extension: " + padded);
    return padded.substr(0, p);
}

// Opens a data file, trying again after a wait; the box after the last
// failure names the place. Returns the file or null.
fortio::DirectFile* open_tries(int channel, const std::string& name, fortio::Status st, std::size_t recl,
                               const char* title) {
    fortio::Channels& ch = fortio::channels();
    // With 100 attempts and a 0.1 second sleep after each failure, a file that stays unavailable
    // holds the program for about 10 seconds before the box appears.
    for (int attempt = 1; attempt <= kOpenTries; ++attempt) {
        try {
            return &ch.open_direct(channel, fortio::rtrim(name), st, recl);
        } catch (const fortio::FileError&) {
            // The channel is closed after each failure, so that the next attempt starts from a
            // closed channel.
            ch.close(channel);
            platform::clock().sleep(kOpenWait);
        }
    }
    // The place of the failure goes into the title of the box; its message is just "ERROR".
    system_error_box("ERROR", title);
    return nullptr;
}

std::string field_text(const Field16& f) { return field16_text(f); }

}  // namespace

// X and Y start at the same size and are resized together; TRXPUT and TRXPUTA refuse to write when
// their sizes differ.
MapState::MapState() : X(static_cast<std::size_t>(kTracePoints)), Y(static_cast<std::size_t>(kTracePoints)) {}

// Guards the use of a slot as an index. The per-slot arrays have nine elements with element 0
// unused, so a slot still at its starting value of 0 throws here instead of reading that element.
int MapState::slot_of(std::int32_t s) const {
    if (s < 1 || s > kMapSlots) throw std::out_of_range("map slot " + std::to_string(s) + " not set");
    return s;
}

// ---------------------------------------------------------------- coordinates

double MapState::XTOGLOBAL(float x, std::int32_t mapt) const {
    // The offset is added after widening to 8 bytes, so the sum keeps digits that a 4-byte real
    // would lose. Types 2 and 3 shift x by YOFF, not XOFF. The four conversions must keep the same
    // grouping of types, or a trace would not come back where it was.
    switch (mapt) {
        case 1:
        case 4:
        case 5: return static_cast<double>(x) + XOFF;
        case 2:
        case 3: return static_cast<double>(x) + YOFF;
        case 6: return static_cast<double>(x);
        // MAPTERR never returns, so this branch needs no value.
        default: MAPTERR(mapt);
    }
}

double MapState::YTOGLOBAL(float y, std::int32_t mapt) const {
    switch (mapt) {
        case 1: return static_cast<double>(y) + YOFF;
        case 2:
        case 3:
        case 4:
        case 5:
        case 6: return static_cast<double>(y);
        default: MAPTERR(mapt);
    }
}

float MapState::XTOLOCAL(double x, std::int32_t mapt) const {
    switch (mapt) {
        case 1:
        case 4:
        // The subtraction is done in 8 bytes and only the small difference is narrowed: x =
        // 500123.25 with XOFF = 500000 gives 123.25. Narrowing first would round x to steps of
        // 1/32.
        case 5: return static_cast<float>(x - XOFF);
        case 2:
        case 3: return static_cast<float>(x - YOFF);
        case 6: return static_cast<float>(x);
        default: MAPTERR(mapt);
    }
}

float MapState::XYLOCGLOB(double y, std::int32_t mapt) const {
    switch (mapt) {
        // Only type 1 shifts y; types 2 to 6 just change its precision.
        case 1: return static_cast<float>(y - YOFF);
        case 2:
        case 3:
        case 4:
        case 5:
        case 6: return static_cast<float>(y);
        default: MAPTERR(mapt);
    }
}

void MAPTERR(std::int32_t mapt) {
    const std::string message = " X/Y LOCAL/GLOBAL FUNCTION ERROR.  ILLEGAL MAPTYPE" + fortio::fmt_i(mapt, 12);
    system_error_box(message, "SYSTEM Error");
    platform::stop_now(1, message);
}

// ---------------------------------------------------------------- files

void MapState::OPNFIL(std::string_view base, std::int32_t mode, std::string_view stem) {
    const std::string b = name_base(base);
    std::string st = fortio::pad(stem, 2);
    if (fortio::len_trim(st) == 0) st = "TR";
    const std::string tr1 = fortio::pad(b + "." + st + "1", 16);
    const std::string tr2 = fortio::pad(b + "." + st + "2", 16);

    int s = MAPSLOT;
    // With no slot chosen, slot 1 serves for opening, reading and writing. MAPSLOT itself stays 0,
    // so a later call takes this path again. When MAPSLOT is set, RDSLOT and WRSLOT are left as
    // the caller set them.
    if (s == 0) {
        s = 1;
        RDSLOT = 1;
        WRSLOT = 1;
    }
    s = slot_of(s);
    const std::size_t i = static_cast<std::size_t>(s);

    // Any older pair of files is deleted before each is opened as new. The counts return to zero
    // only once both files are open; after a failure they keep their former values.
    auto create = [&] {
        platform::delete_file(fortio::rtrim(tr1));
        if (!open_tries(TR1CH[i], tr1, fortio::Status::New, TraceRecord::kLength, "OPNFIL ERROR AT 4300.1")) return;
        platform::delete_file(fortio::rtrim(tr2));
        if (!open_tries(TR2CH[i], tr2, fortio::Status::New, TracePointRecord::kLength, "OPNFIL ERROR AT 4300.2"))
            return;
        NTRACE[i] = 0;
        NREC2[i] = 0;
        ITSTR = 0;
        ITEND = 0;
    };
    // One pass of opening the existing map; true when both files are open
    // and counted.
    auto open_old = [&](const char* t1, const char* t2) {
        fortio::DirectFile* f1 = open_tries(TR1CH[i], tr1, fortio::Status::Old, TraceRecord::kLength, t1);
        if (!f1) return false;
        fortio::DirectFile* f2 = open_tries(TR2CH[i], tr2, fortio::Status::Old, TracePointRecord::kLength, t2);
        if (!f2) return false;
        // The counts come from the file lengths. NREC2 is thus the last point file record in use,
        // and TRXPUT and TRXPUTA append right after it.
        NTRACE[i] = static_cast<std::int32_t>(f1->records());
        NREC2[i] = static_cast<std::int32_t>(f2->records());
        return true;
    };

    if (mode == 1) {
        create();
    } else if (mode == 2) {
        // Each pass may itself wait about 10 seconds per file and shows a box when it fails. The
        // existence test is repeated in every pass, so the wait also ends if the map disappears
        // meanwhile.
        for (int pass = 1; pass <= kWaitPasses; ++pass) {
            // A map that is not there is no error here.
            if (!fortio::exists_any_case(tr1)) return;
            if (open_old("OPNFIL ERROR AT 7000.1", "OPNFIL ERROR AT 7000.2")) return;
        }
    } else {
        // Here an existing map gets a single pass, without the repeated passes of mode 2.
        if (fortio::exists_any_case(tr1))
            open_old("OPNFIL ERROR AT 8100.1", "OPNFIL ERROR AT 8100.2");
        else
            create();
    }
}

std::int32_t MapState::TRXGET(float& xmin, float& xmax, float& ymin, float& ymax) {
    const std::size_t s = static_cast<std::size_t>(slot_of(RDSLOT));
    Rec64 r{};
    try {
        // A record that cannot be read returns 1 before the state is touched, so the previous
        // trace stays current. Callers can step ITRACE upwards until this happens.
        if (!fortio::channels().direct(TR1CH[s]).read(ITRACE[s], r)) return 1;
    } catch (const fortio::FileError&) {
        return 1;
    }
    const TraceEntry e = TraceRecord::decode(r);
    LABEL = e.label;
    // TRXREAD depends on these two for its record range, and on LABEL to tell an annotation from a
    // polyline.
    ITSTR = e.first;
    ITEND = e.last;
    ORGSTR = e.orig_first;
    ORGEND = e.orig_last;
    xmin = XTOLOCAL(e.xmin, MAPT[s]);
    xmax = XTOLOCAL(e.xmax, MAPT[s]);
    ymin = XYLOCGLOB(e.ymin, MAPT[s]);
    ymax = XYLOCGLOB(e.ymax, MAPT[s]);
    return 0;
}

void MapState::TRXREAD(Field16& header) {
    const std::size_t s = static_cast<std::size_t>(slot_of(RDSLOT));
    const std::int32_t mapt = MAPT[s];
    fortio::DirectFile* f = nullptr;
    try {
        f = &fortio::channels().direct(TR2CH[s]);
    } catch (const fortio::FileError&) {
    }
    // A channel that is not open leaves f null, which this treats as a failed read, so both cases
    // reach the same message boxes.
    auto read = [&](std::int64_t rec, Rec16& r) { return f && f->read(rec, r); };
    Rec16 r{};
    if (!read(ITSTR, r)) {
        system_error_box(" TR1/TR2 FILE READ ERROR 600: Read BTRACE Itstr= " + fortio::fmt_i(ITSTR, 7), "SYSTEM Error");
        return;
    }
    std::copy(r.begin(), r.end(), header.begin());
    BTRACE = header;
    if (!read(static_cast<std::int64_t>(ITSTR) + 1, r)) {
        system_error_box(" TR1/TR2 FILE READ ERROR 601: Read NPT", "SYSTEM Error");
        return;
    }
    NPT = TracePointRecord::decode_count(r);
    for (int k = 0; k < TracePointRecord::kAttributes; ++k) {
        // An unreadable attribute record is replaced by DEFATTR and does not end the read, unlike
        // a missing header or count.
        if (read(static_cast<std::int64_t>(ITSTR) + 2 + k, r))
            std::copy(r.begin(), r.end(), ATTR[static_cast<std::size_t>(2 + k)].begin());
        else
            ATTR[static_cast<std::size_t>(2 + k)] = DEFATTR;
    }
    const bool note = annotation();
    // Room for the points the file can hold.
    const std::int64_t held = std::min<std::int64_t>(ITEND, f ? f->records() : 0) - ITSTR - 5;
    if (held > static_cast<std::int64_t>(X.size())) {
        X.resize(static_cast<std::size_t>(held));
        Y.resize(static_cast<std::size_t>(held));
    }
    // The range ITSTR to ITEND decides how many points are loaded; NPT is not used here.
    for (std::int64_t rec = static_cast<std::int64_t>(ITSTR) + 6; rec <= ITEND; ++rec) {
        const std::size_t i = static_cast<std::size_t>(rec - ITSTR - 5);
        if (!read(rec, r) || i > X.size()) {
            system_error_box(note ? " TR1/TR2 FILE READ ERROR 603: Read X/Y Location"
                                  : " TR1/TR2 FILE READ ERROR 602: Read X/Y Trace",
                             "SYSTEM Error");
            return;
        }
        const double x = fortio::get_f64(r, TracePointRecord::kX);
        const double y = fortio::get_f64(r, TracePointRecord::kY);
        // In an annotation only point 1 is a shifted position. The later pairs are stored as they
        // stand, so applying an offset would corrupt them. XYLGE2 makes the same distinction when
        // writing.
        if (!note || i == 1) {
            X[i - 1] = XTOLOCAL(x, mapt);
            Y[i - 1] = XYLOCGLOB(y, mapt);
        } else {
            X[i - 1] = static_cast<float>(x);
            Y[i - 1] = static_cast<float>(y);
        }
    }
}

std::int32_t MapState::TRXATTR(std::int32_t first, Field16& attrv, std::int32_t k) {
    // A number above 4 is handed back as the result, with attrv untouched.
    if (k > TracePointRecord::kAttributes) return k;
    const std::size_t s = static_cast<std::size_t>(slot_of(RDSLOT));
    Rec16 r{};
    bool ok = false;
    try {
        // With first = 101, k = 1 to 4 reads records 103 to 106, past the header and the count.
        ok = fortio::channels().direct(TR2CH[s]).read(static_cast<std::int64_t>(first) + k + 1, r);
    } catch (const fortio::FileError&) {
    }
    if (!ok) {
        attrv = DEFATTR;
        return 1;
    }
    std::copy(r.begin(), r.end(), attrv.begin());
    return 0;
}

void MapState::TRXATTW(std::int32_t first, const Field16& attrv, std::int32_t k) {
    if (k > TracePointRecord::kAttributes) return;
    const std::size_t s = static_cast<std::size_t>(slot_of(WRSLOT));
    // Overwrites the record in place, in the write slot. File errors are not caught here, whereas
    // TRXATTR turns them into a result of 1.
    fortio::channels().direct(TR2CH[s]).write(static_cast<std::int64_t>(first) + k + 1, attrv);
}

void MapState::TRXPUT() {
    const std::size_t w = static_cast<std::size_t>(slot_of(WRSLOT));
    if (NPT < 0 || static_cast<std::size_t>(NPT) > X.size() || X.size() != Y.size())
        throw std::length_error("trace of " + std::to_string(NPT) + " points, room for " + std::to_string(X.size()));
    const std::int32_t first = NREC2[w] + 1;
    // Six leading records plus the points: NREC2 = 100 and NPT = 3 give records 101 to 109.
    // Advancing NREC2 at once reserves them.
    const std::int32_t last = NREC2[w] + NPT + 6;
    NREC2[w] = last;
    float xmin = 1.0e36f, xmax = -1.0e36f, ymin = 1.0e36f, ymax = -1.0e36f;
    for (std::size_t i = 0; i < static_cast<std::size_t>(NPT); ++i) {
        // Points whose X equals XNULL are left out of the extent, but they still count in NPT and
        // are written.
        if (X[i] == XNULL) continue;
        xmin = std::min(xmin, X[i]);
        xmax = std::max(xmax, X[i]);
        ymin = std::min(ymin, Y[i]);
        ymax = std::max(ymax, Y[i]);
    }
    // This call must come first: for a new trace it may reset the attributes that the next call
    // writes.
    MAPXYLG1(xmin, xmax, ymin, ymax, first, last);
    MAPXYLG2(first, last, 0);
}

void MapState::TRXPUTA() {
    const std::size_t w = static_cast<std::size_t>(slot_of(WRSLOT));
    // Room for three points is required whatever NPT is, because the extent uses the first two and
    // XYLGE2 stores the text length in the third.
    if (NPT < 0 || static_cast<std::size_t>(NPT) > X.size() || X.size() < 3 || X.size() != Y.size())
        throw std::length_error("annotation of " + std::to_string(NPT) + " points, room for " +
                                std::to_string(X.size()));
    const std::int32_t first = NREC2[w] + 1;
    const std::int32_t last = NREC2[w] + NPT + 6;
    NREC2[w] = last;
    float xmin = X[0], xmax = X[1], ymin = Y[0], ymax = Y[1];
    // Only for the label in ATTR[1] are the two corners put in order; otherwise they go into the
    // directory as given.
    if (LABEL == ATTR[1]) {
        xmin = std::min(X[0], X[1]);
        xmax = std::max(X[0], X[1]);
        ymin = std::min(Y[0], Y[1]);
        ymax = std::max(Y[0], Y[1]);
    }
    MAPXYLG1(xmin, xmax, ymin, ymax, first, last);
    // The directory entry has just been written with the reserved label, and the point file header
    // must hold the text from BTRACE instead, so the swap belongs between the two calls. LABEL
    // keeps the text afterwards, so the caller must set it again before the next annotation.
    LABEL = BTRACE;
    MAPXYLG2(first, last, 1);
}

void MapState::XYLGE1(float xmin, float xmax, float ymin, float ymax, std::int32_t first, std::int32_t last) {
    const std::size_t w = static_cast<std::size_t>(slot_of(WRSLOT));
    // A trace number beyond the known count is a new trace: its original range is its own range,
    // and its attributes become the default unless KEEPATTR is 1. For an existing number, ITSTR
    // and ITEND still hold the range set earlier, normally by TRXGET, and are saved as the
    // original one.
    if (ITRACE[w] > NTRACE[w]) {
        ITSTR = first;
        ITEND = last;
        if (KEEPATTR != 1)
            for (std::size_t k = 2; k <= 5; ++k) ATTR[k] = DEFATTR;
        NTRACE[w] = ITRACE[w];
    }
    TraceEntry e;
    e.label = LABEL;
    e.xmin = XTOGLOBAL(xmin, MAPT[w]);
    e.xmax = XTOGLOBAL(xmax, MAPT[w]);
    e.ymin = YTOGLOBAL(ymin, MAPT[w]);
    e.ymax = YTOGLOBAL(ymax, MAPT[w]);
    e.first = first;
    e.last = last;
    e.orig_first = ITSTR;
    e.orig_last = ITEND;
    Rec64 r{};
    TraceRecord::encode(e, r);
    fortio::channels().direct(TR1CH[w]).write(ITRACE[w], r);
}

void MapState::XYLGE2(std::int32_t first, std::int32_t last, std::int32_t mode) {
    const std::size_t w = static_cast<std::size_t>(slot_of(WRSLOT));
    const std::int32_t mapt = MAPT[w];
    try {
        fortio::DirectFile& f = fortio::channels().direct(TR2CH[w]);
        f.write(first, LABEL);
        Rec16 r{};
        TracePointRecord::encode_count(NPT, r);
        f.write(static_cast<std::int64_t>(first) + 1, r);
        for (int k = 0; k < TracePointRecord::kAttributes; ++k)
            f.write(static_cast<std::int64_t>(first) + 2 + k, ATTR[static_cast<std::size_t>(2 + k)]);
        // Point 3 of an annotation carries the length of its text without trailing blanks: "WELL
        // 7" gives 6. This overwrites X[2] in the state too.
        if (mode == 1 && X.size() >= 3) X[2] = static_cast<float>(fortio::len_trim(field_text(LABEL)));
        for (std::int64_t rec = static_cast<std::int64_t>(first) + 6; rec <= last; ++rec) {
            const std::size_t i = static_cast<std::size_t>(rec - first - 5);
            if (i > X.size()) break;
            double x, y;
            // The counterpart of the test in TRXREAD, but driven by mode instead of the label. An
            // annotation therefore needs a reserved label in its directory entry to be read back
            // unchanged.
            if (mode != 1 || i == 1) {
                x = XTOGLOBAL(X[i - 1], mapt);
                y = YTOGLOBAL(Y[i - 1], mapt);
            } else {
                x = X[i - 1];
                y = Y[i - 1];
            }
            TracePointRecord::encode_point(x, y, r);
            f.write(rec, r);
        }
    } catch (const fortio::FileError&) {
        // A failed write ends the routine.
    }
}

MapState& map_state() {
    // Built on the first call and shared by all callers, so settings made through one reference
    // are seen through every other.
    static MapState state;
    return state;
}

// ---------------------------------------------------------------- names

void TRXNAME(std::int32_t n, std::string& name) { name = map_file_stem(n); }

void TRXEXIST(std::string_view name, std::int32_t& istat) { istat = fortio::exists_any_case(name) ? 1 : 2; }

void TRXDEL(std::string_view name) {
    platform::delete_file(fortio::rtrim(name.substr(0, std::min<std::size_t>(16, name.size()))));
}

void TRXEXT(std::string_view namein, std::string& nameout, char c1, char c2, char c3) {
    // "TSRX0001.TR1" with T, M, P becomes "TSRX0001.TMP", blank-padded to 16 characters.
    nameout = fortio::pad(name_base(namein) + "." + std::string{c1, c2, c3}, 16);
}

void TRXTMP(std::string_view namein, std::string& nameout) { TRXEXT(namein, nameout, 'T', 'M', 'P'); }

void TRXFNAME(std::string_view a, std::string_view b, std::int32_t mode, std::string& name) {
    // Any other mode leaves name as it was.
    if (mode == 2) name = "T0000" + fortio::pad(a, 3) + "." + fortio::pad(b, 3);
}

}  // namespace plot
