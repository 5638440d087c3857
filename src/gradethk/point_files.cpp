/*
 * Turns the per-hole results into the direct-access point file and its text listing, and formats
 * the report summary. entry_of makes the table rows, write_point_files writes both files under the
 * .NEW suffix in one pass and closes them, and replace_pair renames them into place. An error on
 * the way goes through fail, which discards the .NEW files and ends the run. The extremes and mean
 * gathered while writing feed summary_lines.
 */
#include "gradethk/point_files.hpp"

#include <algorithm>
#include <array>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/record_layout.hpp"
#include "fortio/text.hpp"
#include "platform/fileops.hpp"
#include "platform/stop.hpp"
#include "presort/point_files.hpp"

namespace gradethk {

using fortio::fmt_f;

// The name is brought to the listing's 12 characters, the same width as kExcludedName, with which
// write_point_files compares it.
HoleEntry entry_of(const std::string& name, const HoleResult& r) {
    HoleEntry e;
    e.NAME = fortio::pad(name, 12);
    e.XCENT = static_cast<float>(r.XC);
    e.YCENT = static_cast<float>(r.YC);
    e.THICK = r.THICK;
    e.LXCNT = static_cast<float>(r.LX);
    e.LYCNT = static_cast<float>(r.LY);
    return e;
}

namespace {

const std::string kNewSuffix = ".NEW";
const std::string kOldSuffix = ".OLD";

void discard(const std::string& name) { platform::delete_file(name); }

// Does not return, so callers must close the channels and undo their own renames first.
[[noreturn]] void fail(const std::string& what) {
    discard(std::string(kPointFile) + kNewSuffix);
    discard(std::string(kListingFile) + kNewSuffix);
    platform::stop_with_error("ERROR: " + what);
}

// Moves the new pair in place: the old listing is set aside until the
// point file has been replaced, so that either both or neither change.
void replace_pair() {
    const std::string asc(kListingFile), tmp(kPointFile);
    const bool had_listing = fortio::exists_any_case(asc);
    if (had_listing && platform::rename_file(asc, asc + kOldSuffix) != platform::kOk)
        fail("Could not replace " + asc);
    // From here on a failure must put the old listing back before fail ends the run; the point
    // file has not been touched yet.
    if (platform::rename_file(asc + kNewSuffix, asc) != platform::kOk) {
        if (had_listing) platform::rename_file(asc + kOldSuffix, asc);
        fail("Could not replace " + asc);
    }
    if (platform::rename_file(tmp + kNewSuffix, tmp) != platform::kOk) {
        // The new listing already holds the final name, so it has to go before the old one can
        // return to it.
        discard(asc);
        if (had_listing) platform::rename_file(asc + kOldSuffix, asc);
        fail("Could not replace " + tmp);
    }
    if (had_listing) discard(asc + kOldSuffix);
}

}  // namespace

PointSummary write_point_files(const std::vector<HoleEntry>& holes, int listing_channel, int point_channel) {
    auto& ch = fortio::channels();
    PointSummary s;
    float sum = 0;
    try {
        auto& asc = ch.open_text(listing_channel, std::string(kListingFile) + kNewSuffix, fortio::Status::Replace);
        auto& tmp = ch.open_direct(point_channel, std::string(kPointFile) + kNewSuffix, fortio::Status::Replace,
                                   presort::SurfacePointRec::kSize);
        std::array<std::byte, presort::SurfacePointRec::kSize> rec{};
        for (const HoleEntry& h : holes) {
            // Skipped before the count goes up, so excluded holes leave no gap: if the second of
            // three is excluded, the third becomes record 2.
            if (h.NAME == kExcludedName) continue;
            const float thick = std::max(h.THICK, 0.0f);
            asc.write_line(" " + fortio::pad(h.NAME, 12) + " " + fmt_f(h.XCENT, 20, 5) + fmt_f(h.YCENT, 20, 5) +
                           fmt_f(thick, 20, 5));
            ++s.n;
            fortio::layout::encode(presort::SurfacePointRec{h.LXCNT, h.LYCNT, thick}, rec);
            tmp.write(s.n, rec);
            s.minimum = std::min(s.minimum, thick);
            s.maximum = std::max(s.maximum, thick);
            sum += thick;
        }
        // Both files are closed before replace_pair renames them, and inside the try so that a
        // FileError raised here also ends in fail.
        ch.close(listing_channel);
        ch.close(point_channel);
    } catch (const fortio::FileError& e) {
        ch.close_quietly(listing_channel);
        ch.close_quietly(point_channel);
        fail("Could not write the point files: " + e.reason());
    }
    replace_pair();
    s.mean = s.n > 0 ? sum / static_cast<float>(s.n) : 0.0f;
    return s;
}

std::vector<std::string> summary_lines(const PointSummary& s, const RunTotals& t) {
    return {"",
            " SUMMARY OF GRADE-THICKNESS VALUES: ",
            "     MINIMUM VALUE: " + fmt_f(s.minimum, 10, 3),
            "     MAXIMUM VALUE: " + fmt_f(s.maximum, 10, 3),
            "     AVERAGE VALUE: " + fmt_f(s.mean, 10, 3),
            "",
            "",
            "",
            "",
            " TOTAL VERTICAL LENGTH MEETING ROCK CRITERIA: " + fmt_f(t.rock, 15, 1),
            "    TOTAL VERTICAL LENGTH BELOW GRADE CUTOFF: " + fmt_f(t.below_cutoff, 15, 1)};
}

}  // namespace gradethk
