/*
 * Loads a stroke font into a table of start indexes and one list of points, and steps the text
 * position along a line. read_charset walks the file entry by entry, with read_pair delivering two
 * integers at a time; READCHAR supplies the path of the user's own file.
 */
#include "programs/orbvue/charset.hpp"

#include <cmath>
#include <optional>

#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/userfiles.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"

namespace orbvue {

namespace {

constexpr char kTitle[] = "CHARSET Error";

void box(const std::string& text) {
    platform::kit().message_box(platform::Buttons::OK, platform::Icon::Exclamation, platform::kOK, text, kTitle);
}

// The two fixed-column integers of a line; nullopt at the end of the file
// or when the line cannot be read.
std::optional<std::array<std::int32_t, 2>> read_pair(fortio::TextFile& file, std::string& line) {
    static const fortio::Format pair("(2I4)");
    if (!file.read_line(line)) return std::nullopt;
    std::int32_t a = 0, b = 0;
    try {
        pair.read(line, {&a, &b});
    } catch (const fortio::ReadError&) {
        return std::nullopt;
    }
    return std::array<std::int32_t, 2>{a, b};
}

}  // namespace

CharSet read_charset(const std::string& path) {
    CharSet set;
    std::optional<fortio::TextFile> file;
    try {
        file.emplace(path, fortio::Status::Old);
    } catch (const fortio::FileError&) {
        // The empty set has loaded 0, so points_of gives 0 for any position and text simply has no
        // strokes.
        platform::kit().beep();
        platform::kit().message_box(platform::Buttons::OKCancel, platform::Icon::Exclamation, platform::kOK,
                                    "Bad Character Set File Specified: \r" + path, kTitle);
        return set;
    }
    std::string line;
    std::int32_t p = 1;
    int j = 1;
    // A null pointer means the read failed. Between entries that ends the loading normally, but
    // inside one the character would be cut short, so the run stops.
    auto inside_entry = [&](const std::array<std::int32_t, 2>* got) {
        if (got) return;
        const std::string text = "Character set file " + path + " ends or cannot be read in line " +
                                 std::to_string(file->line_number());
        box(text);
        platform::stop_run(text);
    };
    while (auto head = read_pair(*file, line)) {
        const std::int32_t code = (*head)[0], n = (*head)[1];
        const int k = code - 31;
        // Codes must rise from entry to entry. Code 530 gives k = 499, the highest accepted, so k
        // + 1 still fits in start.
        if (k < j || k > kCharPositions - 1) {
            box("Character code " + std::to_string(code) + " in line " + std::to_string(file->line_number()) +
                " of " + path + " is out of order or above 530; the characters before it are loaded.");
            break;
        }
        // Codes left out of the file get the same start as the next one present, and so no points.
        // If the first code is 65, k is 34 and positions 1 to 34 all start at 1.
        for (int pos = j; pos <= k; ++pos) set.start[pos] = p;
        auto skip = read_pair(*file, line);
        inside_entry(skip ? &*skip : nullptr);
        // N also counts the line skipped above, hence the start at 1: N = 5 reads 4 points. p
        // stays the index of the next point to be stored.
        for (std::int32_t i = 1; i < n; ++i) {
            auto pt = read_pair(*file, line);
            inside_entry(pt ? &*pt : nullptr);
            set.strokes.push_back(*pt);
            ++p;
        }
        j = k + 1;
    }
    // Closes the last character; this also runs after the break above, so the characters kept have
    // their ends.
    set.start[j] = p;
    set.loaded = j;
    return set;
}

CharSet READCHAR() {
    std::string path;
    frame::PAppData("CHARSET.ASC", path, "GEN");
    return read_charset(std::string(fortio::trim(path)));
}

void CHRSTEP(float& x, float& y, float /*spare*/, float height, float angle) {
    // A height of 7 gives a step of 6; at 0 degrees it all goes to x, at 90 degrees to y.
    const float width = height * 0.857143f;
    x += width * std::cos(angle / 57.29578f);
    y += width * std::sin(angle / 57.29578f);
}

}  // namespace orbvue
