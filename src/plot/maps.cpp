#include "plot/maps.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "plot/mapfiles.hpp"

namespace plot {

namespace {

constexpr int kNamesChannel = 2;     // names file in MAPCHOOSE
constexpr int kNamesListChannel = 15;  // names file in MAPNMS
constexpr int kTr1Channel = 58;
constexpr int kTr2Channel = 59;

const char* const kNoNamesFile = " Cannot find/open Tessaro Map Names Data File TSRX0000.NMS";
const char* const kCheckFolder = "Check to see that the Tessaro directory you chose is correct";

// Position (0-based) of the last "@" at positions 2..len of the field, or
// npos.
std::size_t last_at(std::string_view name, std::size_t len) {
    if (len < 2) return std::string_view::npos;
    std::size_t a = name.substr(0, len).rfind('@');
    return a == std::string_view::npos || a < 1 ? std::string_view::npos : a;
}

bool reserved_label(const Field16& label) {
    static const Field16 backslashes = to_field16(std::string(16, '\\'));
    static const Field16 bars = to_field16(std::string(16, '|'));
    static const Field16 pattern = empty_pattern();
    return label == backslashes || label == bars || label == pattern;
}

// A number too wide for its field is written whole: the readers are
// list-directed.
std::string widened_f(double v, int w, int d) {
    std::string s = fortio::fmt_f(v, w, d);
    if (s.find('*') == std::string::npos) return s;
    return std::string(fortio::trim(fortio::fmt_f(v, 60, d)));
}
std::string widened_i(std::int64_t v, int w) {
    std::string s = fortio::fmt_i(v, w);
    if (s.find('*') == std::string::npos) return s;
    return std::to_string(v);
}

// An 8-byte real at full precision: the shortest text that reads back as the
// same value, without exponent for map coordinates of ordinary size.
void append_real(std::string& s, double v) {
    char buf[400];
    const double a = v < 0 ? -v : v;
    const bool plain = a == 0 || (a >= 1e-5 && a < 1e16);
    auto r = std::to_chars(buf, buf + sizeof buf, v, plain ? std::chars_format::fixed : std::chars_format::scientific);
    s.append(buf, r.ptr);
}

// Whether a 4-byte real holds the value (false for NaN and infinities).
bool holds_real4(double v) { return std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max()); }

// Copies every trace of the map open on channels 58 and 59 whose label is a
// number to the scratch file, then closes the map and rewinds the scratch.
void copy_traces(fortio::DirectFile& tr1, fortio::DirectFile& tr2, fortio::TextFile& out) {
    std::array<std::byte, TraceRecord::kLength> r1{};
    std::array<std::byte, TracePointRecord::kLength> r2{};
    std::vector<std::array<double, 2>> points;
    std::string line;
    for (std::int64_t k = 1;; ++k) {
        if (!tr1.read(k, r1)) break;
        const TraceEntry t = TraceRecord::decode(r1);
        if (reserved_label(t.label)) continue;
        float value = 0;
        std::int32_t ierr = 0;
        LBLVAL(field16_text(t.label), value, ierr);
        if (ierr != 0) continue;
        // Header and count; a trace whose records disagree with its count
        // is not a trace we can trust.
        if (t.first < 1 || !tr2.read(t.first, r2) || !tr2.read(static_cast<std::int64_t>(t.first) + 1, r2)) continue;
        const std::int32_t npts = TracePointRecord::decode_count(r2);
        if (npts < 0 || static_cast<std::int64_t>(t.last) - t.first - (TracePointRecord::kHeaderRecords - 1) != npts)
            continue;
        points.clear();
        bool finite = true;
        for (std::int64_t r = static_cast<std::int64_t>(t.first) + TracePointRecord::kHeaderRecords; r <= t.last; ++r) {
            if (!tr2.read(r, r2)) break;
            const double x = fortio::get_f64(r2, TracePointRecord::kX), y = fortio::get_f64(r2, TracePointRecord::kY);
            // A coordinate written as "nan" or "inf" would stop every reader,
            // and so would one beyond the 4-byte reals the map's points are.
            finite = finite && holds_real4(x) && holds_real4(y);
            points.push_back({x, y});
        }
        if (!finite) continue;
        out.write_line(widened_f(value, 8, 1) + " 0.0  0.0  " +
                       widened_i(static_cast<std::int64_t>(points.size()), 5));
        for (const auto& p : points) {
            line.assign(" ");
            append_real(line, p[0]);
            line.push_back(' ');
            append_real(line, p[1]);
            out.write_line(line);
        }
    }
    fortio::channels().close_quietly(kTr1Channel);
    fortio::channels().close_quietly(kTr2Channel);
    out.rewind();
}

// Opens map `map` of `folder` and copies it to a scratch file on `iunit`.
// Returns 1 or -1.
std::int32_t copy_map(std::string_view folder, std::int32_t map, std::int32_t iunit) {
    // The map's own files are read on 58 and 59: a scratch file there would
    // close them under the copy.
    if (iunit == kTr1Channel || iunit == kTr2Channel) return -1;
    const std::string stem = std::string(folder) + "\\" + map_file_stem(map);
    const std::string tr1 = stem + ".TR1", tr2 = stem + ".TR2";
    if (!fortio::exists_any_case(tr1) || !fortio::exists_any_case(tr2)) return -1;
    fortio::Channels& ch = fortio::channels();
    try {
        fortio::DirectFile& f1 = ch.open_direct(kTr1Channel, tr1, fortio::Status::Old, TraceRecord::kLength);
        fortio::DirectFile& f2 = ch.open_direct(kTr2Channel, tr2, fortio::Status::Old, TracePointRecord::kLength);
        const std::string scratch =
            (std::filesystem::temp_directory_path() /
             ("strativa-map-" + std::to_string(::getpid()) + "-" + std::to_string(iunit) + ".tmp"))
                .string();
        fortio::TextFile& out = ch.open_text(iunit, scratch, fortio::Status::Scratch);
        copy_traces(f1, f2, out);
    } catch (const fortio::FileError&) {
        fortio::channels().close_quietly(kTr1Channel);
        fortio::channels().close_quietly(kTr2Channel);
        fortio::channels().close_quietly(iunit);
        return -1;
    }
    return 1;
}

// The names of a names file: the first 64 bytes of each record up to `max`,
// in capitals.
std::vector<std::string> read_names(fortio::DirectFile& f, int max) {
    std::vector<std::string> names;
    std::array<std::byte, MapNameRecord::kNameLen> r{};
    for (int j = 1; j <= max; ++j) {
        if (!f.read(j, r)) break;
        names.push_back(fortio::upper_az(fortio::get_text(r, 0, r.size())));
    }
    return names;
}

}  // namespace

void MAPCHOOSE(std::string_view name, std::int32_t iunit, std::int32_t& istat) {
    const std::size_t len = fortio::len_trim(name);
    fortio::Channels& ch = fortio::channels();
    if (name.empty() || name[0] != '@') {
        try {
            ch.open_text(iunit, name, fortio::Status::Old);
            istat = 0;
        } catch (const fortio::FileError&) {
            istat = -1;
        }
        return;
    }
    const std::size_t a = last_at(name, len);
    if (a == std::string_view::npos) {
        istat = -1;
        return;
    }
    const std::string_view folder = name.substr(1, a - 1);
    const std::string_view wanted = name.substr(a + 1, len - a - 1);
    const std::string nms = std::string(folder) + "\\" + kMapNamesFile;
    istat = -1;
    if (!fortio::exists_any_case(nms)) return;
    fortio::DirectFile* names = nullptr;
    try {
        names = &ch.open_direct(kNamesChannel, nms, fortio::Status::Old, MapNameRecord::kLength);
    } catch (const fortio::FileError&) {
        return;
    }
    // The names file stays open on its channel, as the callers expect.
    std::array<std::byte, MapNameRecord::kNameLen> r{};
    std::int32_t map = 0;
    for (std::int32_t j = 1; j <= kMapSearchMax; ++j) {
        if (!names->read(j, r)) return;
        if (fortio::same_field(wanted, fortio::upper_az(fortio::get_text(r, 0, r.size())))) {
            map = j;
            break;
        }
    }
    if (map == 0) return;
    istat = copy_map(folder, map, iunit);
}

void NMSPATH(std::string_view name, std::string& nmsfile, std::string& mapname) {
    const std::size_t a = name.empty() || name[0] != '@' ? std::string_view::npos : last_at(name, name.size());
    if (a == std::string_view::npos) {
        nmsfile = kMapNamesFile;
        mapname = std::string(64, ' ');
        return;
    }
    nmsfile = std::string(name.substr(1, a - 1)) + "\\" + kMapNamesFile;
    mapname = fortio::pad(name.substr(a + 1), 64);
}

void MAPNMS(std::string_view nmsfile, std::string& mapname, std::int32_t retdlg) {
    if (!fortio::exists_any_case(nmsfile)) {
        platform::INFOBOX(kNoNamesFile);
        return;
    }
    fortio::Channels& ch = fortio::channels();
    std::vector<std::string> names;
    try {
        fortio::DirectFile& f = ch.open_direct(kNamesListChannel, nmsfile, fortio::Status::Old, MapNameRecord::kLength);
        names = read_names(f, kMapListMax);
    } catch (const fortio::FileError&) {
        fortio::channels().close_quietly(kNamesListChannel);
        platform::INFOBOX(std::string(kNoNamesFile) + "\r" + kCheckFolder);
        return;
    }
    fortio::channels().close_quietly(kNamesListChannel);

    // Neighbouring pairs swapped until a pass swaps nothing.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 1; i < names.size(); ++i)
            if (names[i - 1] > names[i]) {
                std::swap(names[i - 1], names[i]);
                swapped = true;
            }
    }
    int preselect = 1;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (fortio::same_field(names[i], mapname)) {
            preselect = static_cast<int>(i) + 1;
            break;
        }

    platform::Kit& k = platform::kit();
    k.dialog_load(kDlgMapList);
    k.dialog_select(kDlgMapList);
    k.put_list(kMapListBox, names, preselect);
    k.dialog_show(k.window().x + 50, k.window().y + 50, kMapListBox, platform::ShowType::Modal);
    const int selected = k.get_list_selection(kMapListBox);
    const int button = k.exit_button();
    if (button == platform::kOK && selected >= 1 && selected <= static_cast<int>(names.size()))
        mapname = fortio::pad(names[static_cast<std::size_t>(selected - 1)], 64);
    platform::DLGFLUSH();
    k.dialog_select(retdlg);
    platform::DLGSHOW();
}

void MAPSPEC(std::string_view nmsfile, std::string_view mapname, std::string& name) {
    const std::size_t l = fortio::len_trim(nmsfile);
    const std::string_view folder = l <= 13 ? std::string_view() : nmsfile.substr(0, l - 13);
    std::string spec = "@" + std::string(folder) + "@" + std::string(fortio::rtrim(mapname.substr(0, 64)));
    if (spec.size() < name.size()) spec = fortio::pad(spec, name.size());
    name = std::move(spec);
}

void MAPCOPY(std::string_view dir, std::int32_t mapnum, std::int32_t iunit, std::int32_t& istat) {
    istat = copy_map(dir, mapnum, iunit);
}

void LBLVAL(std::string_view label, float& value, std::int32_t& ierr) {
    // A real number in the forms a Fortran reader takes: sign, digits with
    // an optional point, an optional exponent with E or D; blanks around.
    std::string_view s = fortio::trim(label);
    std::string text;
    bool ok = !s.empty();
    std::size_t i = 0;
    if (ok && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') text.push_back('-');
        ++i;
    }
    std::size_t digits = 0;
    while (ok && i < s.size() && s[i] >= '0' && s[i] <= '9') text.push_back(s[i++]), ++digits;
    if (ok && i < s.size() && s[i] == '.') {
        text.push_back(s[i++]);
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') text.push_back(s[i++]), ++digits;
    }
    if (digits == 0) ok = false;
    if (ok && i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        text.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) text.push_back(s[i++]);
        std::size_t exp_digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') text.push_back(s[i++]), ++exp_digits;
        if (exp_digits == 0) ok = false;
    }
    if (ok && i != s.size()) ok = false;
    float v = 0;
    if (ok) {
        if (text.front() == '.' || (text.size() > 1 && text[0] == '-' && text[1] == '.'))
            text.insert(text.front() == '-' ? 1 : 0, "0");
        auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        ok = r.ec == std::errc() && r.ptr == text.data() + text.size();
    }
    if (!ok) {
        value = 0;
        ierr = -1;
        return;
    }
    value = v;
    ierr = 0;
}

void MAPSHOW(std::string_view name, std::int32_t id1, std::int32_t id2) {
    platform::Kit& k = platform::kit();
    // The lines of a reference are built in 128-character fields.
    auto show = [&](int id, std::string text) {
        if (text.size() > 128) text.resize(128);
        k.put_string(id, fortio::rtrim(text));
    };
    if (name.empty() || name[0] != '@') {
        // No reference (also a name with an "@" further on: MAPCHOOSE opens
        // it as a file); the file name is shown whole.
        k.put_string(id1, "Data will come from ASCII file:");
        k.put_string(id2, fortio::rtrim(name));
        return;
    }
    const std::size_t second = name.find('@', 1);
    const std::string_view folder =
        fortio::rtrim(second == std::string_view::npos ? name.substr(1) : name.substr(1, second - 1));
    const std::string_view rest = second == std::string_view::npos ? std::string_view() : name.substr(second + 1);
    if (folder.size() <= 64)
        show(id1, "Tessaro Directory: " + std::string(folder));
    else
        show(id1, "Tessaro Directory: ..." + std::string(folder.substr(folder.size() - 64)));
    show(id2, "Map Name: " + std::string(rest));
}

}  // namespace plot
