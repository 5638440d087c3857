// The cut-off matrix file: for each rock the cut-off at which each ore type
// begins, checked against the phases' cut-offs and turned into the class
// map.
#include <cmath>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/listread.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "programs/stepplan/schedule.hpp"

namespace stepplan {

namespace {

// Exactly 500 entries are accepted, since the count is tested only after a further entry has been
// read.
constexpr int kMaxRows = 500;

// One entry: the rock code and `nore` values, read as one statement.
void read_entry(fortio::TextFile& f, int nore, int& code, std::array<float, kMaxOre + 1>& v) {
    // The list of targets is fixed in each call, so the number of types picks the call. Values go
    // to v[1] upwards to match the type numbers, and any count above 4 reads five values.
    switch (nore) {
        case 0: fortio::list_read(f, {&code}); break;
        case 1: fortio::list_read(f, {&code, &v[1]}); break;
        case 2: fortio::list_read(f, {&code, &v[1], &v[2]}); break;
        case 3: fortio::list_read(f, {&code, &v[1], &v[2], &v[3]}); break;
        case 4: fortio::list_read(f, {&code, &v[1], &v[2], &v[3], &v[4]}); break;
        default: fortio::list_read(f, {&code, &v[1], &v[2], &v[3], &v[4], &v[5]}); break;
    }
}

// A value that says the type does not occur in the rock.
bool exempt(float v) { return v < 0.0f || (v > 998.99f && v < 999.9999f); }

// Drops the padding of a fixed-width number so that it reads naturally inside a message.
std::string left(const std::string& field) { return std::string(fortio::trim(field)); }

}  // namespace

// Fills rows, slot_row and each phase's CMROW and CLASSMAP from the file. IERRFL is set to 1 on
// failure and otherwise left as it was, so the caller must clear it beforehand.
void Schedule::READCUTMAT(const std::string& name_field, int& IERRFL) {
    const std::string name(fortio::rtrim(name_field));
    auto& ch = fortio::channels();
    const auto found = fortio::find_existing(name);
    try {
        if (!found) throw fortio::FileError(name, "not found");
        ch.open_text(kCutUnit, *found, fortio::Status::Old);
    } catch (const fortio::FileError&) {
        platform::ERRBOX("ERROR: Cutoff matrix file " + name + " not found");
        IERRFL = 1;
        return;
    }
    // The maps are rebuilt from nothing at each reading. A class that no ore type claims stays 0,
    // which is waste, and a CMROW still 0 at the end marks a rock the file did not name.
    for (Phase& ph : phases) {
        std::fill(ph.CLASSMAP.begin(), ph.CLASSMAP.end(), 0);
        std::fill(ph.CMROW.begin(), ph.CMROW.end(), 0);
    }
    rows.clear();
    slot_row.assign(slot_code.size(), 0);
    fortio::TextFile& f = ch.text(kCutUnit);
    // Remembered rather than acted on at once, so that the user sees a box for each unmatched
    // value before the reading fails at the end of the file.
    bool mismatch = false;
    for (int j = 1;; ++j) {
        MatrixRow row;
        try {
            read_entry(f, NORE, row.CMROCK, row.CMCUT);
        } catch (const fortio::ReadError& e) {
            // Reaching the end of the file is the normal way out of the loop; any other read error
            // gives up at once.
            if (!e.end_of_file) {
                platform::ERRBOX("ERROR: Read error for cutoff matrix file " + name);
                IERRFL = 1;
                return;
            }
            if (mismatch) {
                platform::ERRBOX(
                    "No match for one or more cutoffs in cutoff matrix definition file. Values in this file must "
                    "match exactly with the cutoffs used in generating the phase reserve (*.TON) files");
                IERRFL = 1;
                return;
            }
            ch.close(kCutUnit);
            // Row numbers start at 1, so a 0 means that this phase rock had no entry. Rocks in the
            // file that a given phase lacks do no harm.
            for (const Phase& ph : phases)
                for (int row_of : ph.CMROW)
                    if (row_of == 0) {
                        platform::ERRBOX("One or more rock codes not found in CUTMAT file that are in phases");
                        IERRFL = 1;
                        return;
                    }
            return;
        }
        if (j > kMaxRows) {
            platform::ERRBOX("ERROR: Cutoff matrix file " + name + " holds more than 500 rocks");
            IERRFL = 1;
            return;
        }
        // The binary search needs slot_code in ascending order. It returns the first code not
        // below the wanted one, so equality still has to be tested.
        const auto slot = std::lower_bound(slot_code.begin(), slot_code.end(), row.CMROCK);
        if (slot == slot_code.end() || *slot != row.CMROCK) {
            platform::ERRBOX(" Unmatched Rock in cutoff matrix file!");
            IERRFL = 1;
            return;
        }
        row.slot = static_cast<int>(slot - slot_code.begin());

        for (int k = 1; k <= NORE; ++k) {
            const float v = row.CMCUT[static_cast<std::size_t>(k)];
            if (exempt(v)) continue;
            // The value is compared with the cut-offs of the process this type belongs to, in each
            // phase. The tolerance is 0.0005: a value of 0.3 matches 0.3004 but not 0.301.
            const int m = OTPROC[static_cast<std::size_t>(k)];
            for (Phase& ph : phases) {
                bool match = false;
                for (int c = 1; c <= ph.NCUTS_PROC[static_cast<std::size_t>(m)]; ++c)
                    if (std::fabs(ph.CUTOFF_PROC[static_cast<std::size_t>(m)][static_cast<std::size_t>(c)] - v) <
                        0.0005f)
                        match = true;
                if (!match) {
                    platform::ERRBOX("No cutoff match for value " + left(fortio::fmt_f(v, 12, 4)) +
                                     " for rock code " + left(fortio::fmt_i(row.CMROCK, 6)) +
                                     " Cutoff File: " + name);
                    mismatch = true;
                }
            }
        }

        for (Phase& ph : phases)
            for (int m = 1; m <= ph.NUMPROC; ++m) {
                std::vector<int> types;
                for (int k = 1; k <= NORE; ++k)
                    if (OTPROC[static_cast<std::size_t>(k)] == m) types.push_back(k);
                auto value = [&](int k) { return row.CMCUT[static_cast<std::size_t>(k)]; };
                // Sorts the types of this process by rising cut-off, so that the type with the
                // higher cut-off is written last below and wins. Types with equal cut-offs keep
                // their order, so the higher type number wins.
                for (bool swapped = true; swapped;) {
                    swapped = false;
                    for (std::size_t t = 0; t + 1 < types.size(); ++t)
                        if (value(types[t]) > value(types[t + 1])) {
                            std::swap(types[t], types[t + 1]);
                            swapped = true;
                        }
                }
                const int ncuts = ph.NCUTS_PROC[static_cast<std::size_t>(m)];
                for (int r = 1; r <= ph.NRCKS; ++r) {
                    if (ph.RCODE[static_cast<std::size_t>(r - 1)] != row.CMROCK) continue;
                    ph.CMROW[static_cast<std::size_t>(r - 1)] = j;
                    // A type claims the class where its cut-off lies and all classes above it.
                    // With cut-offs 0.2, 0.3 and 0.5, type 2 at 0.2 and type 1 at 0.5, type 2
                    // fills classes 1 to 3, then type 1 takes class 3, giving 2, 2, 1. Class 0 is
                    // not written and stays waste.
                    for (int k : types) {
                        const float v = value(k);
                        // A negative value claims nothing. One near 999 passes this test but
                        // claims classes only if the phase has a cut-off within the tolerance of
                        // it.
                        if (v < 0.0f) continue;
                        for (int c = 1; c <= ncuts; ++c)
                            if (std::fabs(ph.CUTOFF_PROC[static_cast<std::size_t>(m)][static_cast<std::size_t>(c)] -
                                          v) < 0.0005f)
                                for (int c2 = c; c2 <= ncuts; ++c2) ph.CLASSMAP[ph.cl(m, c2, r)] = k;
                    }
                }
            }
        rows.push_back(row);
        // j counts from 1 while rows counts from 0, so entry j is rows[j - 1]. A slot left at 0
        // has no entry, and a rock listed twice ends up with its later entry.
        slot_row[static_cast<std::size_t>(row.slot)] = j;
    }
}

}  // namespace stepplan
