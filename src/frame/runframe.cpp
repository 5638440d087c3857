/*
 * Turns command-line arguments into the option fields of a run and does the file work at its two
 * ends. Old outputs are deleted before the work; afterwards the report or plot is copied to a
 * second name, the flag file is written and the channels are closed. The second name comes from
 * marks in the run title and passes the same clash check as names taken from answers. That check
 * compares resolved files, not spellings, and reads run().inputs, so inputs must be listed there
 * before an output name is tested.
 */
#include "frame/runframe.hpp"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

#include "fortio/channels.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "platform/boxes.hpp"
#include "platform/cmdline.hpp"
#include "platform/fileops.hpp"
#include "store/modelfile.hpp"

namespace frame {

using fortio::len_trim;
using fortio::pad;
using fortio::rtrim;

namespace {

// Room for a three-character key such as "TF=" and the longest value, 128 characters. Padding to
// it also lets the fixed-position cuts work on arguments shorter than a key.
constexpr std::size_t kArgField = 132;

// Characters 4 onward of an argument field, trailing blanks removed, cut.
std::string option_text(const std::string& field, std::size_t n) {
    std::string v(rtrim(std::string_view(field).substr(3)));
    return pad(v.substr(0, std::min(v.size(), n)), n);
}

// Positions of the two marks when the title names a second output.
bool marks(std::string_view title, std::size_t& i, std::size_t& j) {
    // In "Phase 2 &PIT2&" the marks stand at 8 and 13, so the name has 13 - 8 - 1 = 4 characters.
    std::string t = pad(title, 64);
    i = t.find('&');
    j = t.rfind('&');
    if (i == std::string::npos || j == i) return false;
    // The closing mark must be the last non-blank character, so that ampersands in ordinary text,
    // as in "A & B & C", do not name a file.
    if (j + 1 != len_trim(t)) return false;
    std::size_t n = j - i - 1;
    if (n < 3 || n > 32) return false;
    return t.substr(i + 1, n).find(' ') == std::string::npos;
}

// A second output must stay in the project folder.
bool plain_file_name(const std::string& name) {
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

// Where a stored name leads: the folder of the file it resolves to (links
// followed) and its last part in capitals, for names are found in any case.
struct FileKey {
    std::filesystem::path folder;
    std::string leaf;
    bool operator==(const FileKey&) const = default;
};

// Links are resolved before the last part is put in capitals. The folder keeps its case, so names
// that differ only in the case of a folder get different keys.
FileKey file_key(std::string_view stored) {
    std::error_code ec;
    const std::filesystem::path p(
        fortio::canonical_key(std::filesystem::absolute(fortio::resolve_path(stored), ec).string()));
    return {p.parent_path(), fortio::upper_az(p.filename().string())};
}

// The file system is asked first, which also finds two hard links to one file. It cannot answer
// when a file does not exist yet, as is usual for an output, and then the keys decide.
bool same_file(std::string_view a, std::string_view b) {
    std::error_code ec;
    if (std::filesystem::equivalent(fortio::resolve_path(a), fortio::resolve_path(b), ec)) return true;
    return file_key(a) == file_key(b);
}

void copy_one(const std::string& from, const std::string& to) {
    std::string src = fortio::resolve_path(from);
    std::string dst = fortio::resolve_path(to);
    if (fortio::canonical_key(src) == fortio::canonical_key(dst)) {
        log_line("WARNING: Second output " + to + " is the output itself; not copied");
        return;
    }
    // A failed copy is only logged; nothing is returned, so the caller cannot take it for a failed
    // run.
    if (platform::copy_file(from, to) != platform::kOk) log_line("WARNING: Could not copy " + from + " to " + to);
}

}  // namespace

// The codes steer the switch in DECINT: 0 adds a digit, 1 ends the number and the rest are errors.
// A point or an inner minus is therefore refused, as in "12.5" or "1-2"; a leading minus is taken
// before this is called.
void DIGCODE(int& digit, char c, int& code) {
    digit = -1;
    if (c >= '0' && c <= '9') {
        digit = c - '0';
        code = 0;
    } else if (c == ' ') {
        code = 1;
    } else if (c == '.') {
        code = 2;
    } else if (c == '-') {
        code = 4;
    } else {
        code = 3;
    }
}

// Reads up to the first blank: "-12" sets the sign, builds 1 and then 12, and stores -12. Whatever
// follows that blank is not looked at.
void DECINT(int& value, std::string& text, int& error) {
    std::string t = pad(text, 64);
    error = 0;
    bool blank = len_trim(t) == 0;
    std::int64_t number = 0;
    int sign = 1;
    bool ended = blank;
    if (!blank) {
        std::size_t k = 0;
        if (t[0] == '-') {
            sign = -1;
            k = 1;
        }
        for (; k < 64 && !ended && !error; ++k) {
            int digit, code;
            DIGCODE(digit, t[k], code);
            switch (code) {
                case 0:
                    number = number * 10 + digit;
                    // A value a 32-bit integer cannot hold is refused.
                    if (number > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) error = 1;
                    break;
                case 1: ended = true; break;
                default: error = 1; break;
            }
        }
        // Digits that fill all 64 characters, even zeros, meet no closing blank and count as an
        // error.
        if (!ended) error = 1;
        // The loop lets 2147483648 through because with a minus it is the smallest 32-bit integer;
        // without one it is refused here. Since the loop stops at the first error, the 64-bit
        // number cannot overflow.
        std::int64_t v = sign * number;
        if (!error && (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min()))
            error = 1;
        if (!error) value = static_cast<int>(v);
    }
    text = std::string(64, ' ');
}

void GETOPTS(int& IX, int& IY, std::string& FL, std::string& TF, std::string& BO, std::size_t fl_length) {
    IX = 0;
    IY = 0;
    FL = std::string(fl_length, ' ');
    TF = std::string(128, ' ');
    BO = std::string(128, ' ');
    for (const std::string& arg : platform::arguments()) {
        std::string field = pad(arg, kArgField);
        std::string_view key = std::string_view(field).substr(0, 3);
        // The error code is not passed on: an IX or IY that does not decode keeps its earlier
        // value, which is 0 or that of an earlier argument.
        int err = 0;
        if (key == "IX=") {
            std::string t = field.substr(3, 64);
            DECINT(IX, t, err);
        } else if (key == "IY=") {
            std::string t = field.substr(3, 64);
            DECINT(IY, t, err);
        } else if (key == "FL=") {
            FL = option_text(field, fl_length);
        } else if (key == "TF=") {
            TF = option_text(field, 128);
        } else if (key == "BO=") {
            BO = option_text(field, 128);
        }
    }
}

int ISMINIM() {
    for (const std::string& arg : platform::arguments())
        if (rtrim(pad(arg, kArgField)) == "MINIMIZED") return -1;
    return 0;
}

// A file that does not exist counts as success. Names are not checked for clashes here, so a name
// taken from answers must go through output_name_allowed first.
bool DELOLD(std::string_view name) {
    std::string n(rtrim(name));
    if (!platform::file_exists(n)) return true;
    if (platform::delete_file(n) != platform::kOk) {
        platform::ERRBOX("ERROR: Cannot overwrite File " + n);
        return false;
    }
    return true;
}

// An empty result means no clash, and a blank name gives it too, so a caller that needs a name
// must test for blanks itself.
std::string output_name_clash(std::string_view name) {
    if (fortio::trim(name).empty()) return {};
    const FileKey key = file_key(name);
    std::error_code ec;
    // Resolved in the same way as the key's folder, otherwise a working folder reached through a
    // link would not match.
    const std::filesystem::path project = std::filesystem::weakly_canonical(std::filesystem::current_path(ec), ec);
    if (key.folder == project && store::is_project_data_name(key.leaf)) return "it names a data file of the project";
    for (const std::string& input : run().inputs)
        if (!fortio::trim(input).empty() && same_file(name, input)) return "it names an input of the run";
    return {};
}

bool output_name_allowed(std::string_view name) {
    const std::string why = output_name_clash(name);
    if (why.empty()) return true;
    platform::ERRBOX("ERROR: Output file " + std::string(fortio::trim(name)) + " refused: " + why);
    return false;
}

std::string second_output(std::string_view title) {
    std::size_t i, j;
    // The positions are meaningful only when marks() returns true; on its early returns they may
    // hold npos.
    if (!marks(title, i, j)) return {};
    return pad(title, 64).substr(i + 1, j - i - 1);
}

void STRIPAMP(std::string_view title, std::string& printable) {
    printable = pad(title, 64);
    std::size_t i, j;
    // Blanks replace the name and both marks instead of removing them, so the title keeps its
    // length.
    if (marks(title, i, j))
        for (std::size_t k = i; k <= j; ++k) printable[k] = ' ';
}

// The extension, in capitals and within the first 12 characters, decides what is copied; an output
// with neither one is left alone. For a report the second name is used as it stands, while for a
// plot it is a stem that gets both extensions.
void COPYOUT(std::string_view output, std::string_view title) {
    std::string name = second_output(title);
    if (name.empty()) return;
    std::string out12 = pad(output, 12);
    std::string out(rtrim(out12));
    bool prn = out12.find(".PRN") != std::string::npos;
    std::size_t k = out12.find(".PLT");
    if (!prn && k == std::string::npos) return;
    if (!plain_file_name(name)) {
        log_line("WARNING: Second output name " + name + " refused: not a plain file name");
        return;
    }
    // A copy over the project's data or the run's inputs would lose them.
    auto refused = [&](const std::string& target) {
        const std::string why = output_name_clash(target);
        if (!why.empty()) log_line("WARNING: Second output name " + target + " refused: " + why);
        return !why.empty();
    };
    if (prn) {
        if (!refused(name)) copy_one(out, name);
    } else {
        // For "PLAN.PLT" k is 4, so the stem is "PLAN" and its .PLT and .SCL files are copied.
        std::string stem = out12.substr(0, k);
        // Both targets are tested before the first copy, so a refusal cannot leave half of the
        // pair.
        if (refused(name + ".PLT") || refused(name + ".SCL")) return;
        copy_one(stem + ".PLT", name + ".PLT");
        copy_one(stem + ".SCL", name + ".SCL");
    }
}

// A blank name means that no flag file was asked for and counts as success.
bool FLAGOUT(std::string_view FL, std::string_view output) {
    std::string name(rtrim(FL));
    if (name.empty()) return true;
    auto& ch = fortio::channels();
    try {
        ch.open_text(15, name, fortio::Status::Replace);
    } catch (const fortio::FileError&) {
        platform::ERRBOX("CANNOT OPEN FLAG FILE " + name);
        ch.close(15);
        return false;
    }
    // Taken while the channel is open, because the error branch needs the path after closing it.
    std::string path = ch.name(15);
    try {
        ch.text(15).write_line(" " + std::string(rtrim(output)));
        // Closing belongs to the guarded part: a failure here is treated like a failed write, and
        // the file is deleted.
        ch.close(15);
    } catch (const fortio::FileError&) {
        ch.close_quietly(15);
        // A partial flag file must not name anything.
        platform::delete_file(path);
        platform::ERRBOX("ERROR writing to flag file " + name);
        return false;
    }
    return true;
}

// Each range has its own handler, so a failed close in the first does not keep the second from
// being closed.
void CLOSEALL() {
    auto& ch = fortio::channels();
    for (auto [a, b] : kClosedChannelRanges) {
        try {
            ch.close_range(a, b);
        } catch (const fortio::FileError& e) {
            platform::ERRBOX(std::string("ERROR: ") + e.what());
        }
    }
}

void INITHOOK(int&) {}
void DONEHOOK(int&) {}

}  // namespace frame
