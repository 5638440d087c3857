/*
 * Lets the user pick a record of an answer file in a modal dialog and reports its number and
 * whether it already holds answers. The file is opened or created first, the head of each record
 * is read to check its length and collect its title, and the list is then shown until a button
 * settles the choice. After OK the file stays open on the unit, so that the caller can read or
 * write the chosen record. A result of 0 means nothing was chosen.
 */
#include "frame/anspick.hpp"

#include <cstdlib>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/record_layout.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"
#include "store/answer_set.hpp"

namespace frame {

namespace {

constexpr int kList = 7001;
constexpr int kReuse = 7002;
constexpr int kPreserve = 7003;
constexpr int kGroup = 7004;
constexpr int kHelp = 7005;
constexpr int kHeading = 7006;
constexpr int kMaxSets = 999;
// Largest record, in bytes, that is copied as the start of a new set; above it the user gets a new
// set without a copy.
constexpr std::size_t kCopyBuffer = 4200000;

const char* kNewSet = "   ( Enter a new set of answers starting with system defaults )";

// The prefix takes 2 + 3 + 3 = 8 characters and the title 64, which fills the 72 exactly.
std::string entry(int n, std::string_view text) {
    return fortio::pad("( " + fortio::fmt_i(n, 3) + " ) " + fortio::pad(text, 64), 72);
}

std::string quoted(std::string_view s) { return "\"" + std::string(fortio::trim(s)) + "\""; }

void problem_box(const std::string& name) {
    platform::INFOBOX("There is a problem with answer file " + name +
            "\r Please delete this file and rerun this program"
            "\r This could be a system error - be sure ANSLST.RC"
            "\r is included in the resource script.");
}

// A file whose records do not have the expected length: deleted only when
// the user answers OK.
void size_problem(int unit, const std::string& name) {
    // The unit is closed before the question is asked, so the file is no longer open here when it
    // is deleted, and it is closed after either answer.
    fortio::channels().close(unit);
    int b = platform::OKCANCEL(platform::kCancel, "There is a problem with answer file " + name +
                                            "\r Press \"OK\" to delete this file and exit this program."
                                            "\r Press \"CANCEL\" to exit without deleting the file."
                                            "\r The file size is not compatable with this version.");
    if (b == platform::kOK) platform::delete_file(name);
}

void help_box() {
    platform::INFOBOX(
        "Select the desired answer set from the choice box.\r"
        "The final choice will create a new answerset, using\r"
        "the default system responses.  If you choose a prior\r"
        "answer set, then it will either be reused (you may change\r"
        "any of the responses contained in the answer set; or, you\r"
        "may elect to use this answer set as the starting point for\r"
        "a new set of answers by selecting radio button \"Use this\r"
        "answerset as the starting point for a new set of answers\".");
}

// Reads the head part of one record; false means that the record could not be read, which the
// caller takes as the end of the sets. Records shorter than the head are read as far as they go
// and the rest of the buffer stays zero, because decode demands the full head size.
bool read_head(fortio::DirectFile& f, int rec, std::size_t reclen, store::AnswerSetHead& h) {
    std::vector<std::byte> buf(store::AnswerSetHead::kSize);
    std::size_t n = std::min(reclen, store::AnswerSetHead::kSize);
    if (!f.read(rec, fortio::Bytes(buf.data(), n))) return false;
    fortio::layout::decode(fortio::CBytes(buf.data(), buf.size()), h);
    return true;
}

}  // namespace

// One shared instance for the whole program. The texts must be set before ANSPICK is called, since
// it reads them while filling the dialog.
AnsPickTexts& anspick_texts() {
    static AnsPickTexts t;
    return t;
}

void ANSPICK(int channel, std::string_view file, int reclen, int& chosen, bool& existing, std::string_view title) {
    auto& k = platform::kit();
    auto& ch = fortio::channels();
    const bool choose_only = channel < 0;
    const int unit = std::abs(channel);
    const std::string name(fortio::rtrim(file));
    // Keeps the length valid for opening the file when reclen is zero or negative; the heads are
    // still compared with reclen itself.
    const std::size_t recl = reclen > 0 ? static_cast<std::size_t>(reclen) : 1;

    k.dialog_load(platform::kDlgAnswerSet);
    k.dialog_title("Select Strativa Answerset");
    chosen = 0;
    existing = false;
    // Each normal way out after loading goes through here, so the dialog is unloaded once. It is
    // selected again first, as hide and unload name no dialog themselves.
    auto finish = [&] {
        k.dialog_select(platform::kDlgAnswerSet);
        k.dialog_hide();
        k.dialog_unload();
    };

    // A second pass happens after an empty file has been deleted; the other paths return from
    // within the loop.
    for (;;) {
        if (!platform::file_exists(name)) {
            // Choose-only mode creates no file, so a missing one ends with chosen still 0.
            if (choose_only) return finish();
            try {
                ch.open_direct(unit, name, fortio::Status::New, recl);
            } catch (const fortio::FileError&) {
                problem_box(name);
                return finish();
            }
            // A file just created has no sets: the caller gets record 1 with existing false and
            // has to fill it.
            chosen = 1;
            return finish();
        }
        fortio::DirectFile* f = nullptr;
        try {
            f = &ch.open_direct(unit, name, fortio::Status::Old, recl);
        } catch (const fortio::FileError&) {
            problem_box(name);
            return finish();
        }

        store::AnswerSetHead head;
        if (!read_head(*f, 1, recl, head)) {
            std::int64_t size = platform::file_size(name);
            // An empty file is treated like a missing one: it is deleted and the loop starts again
            // at the existence test. A file that has bytes but no readable first record goes to
            // the size question instead.
            if (size == 0) {
                ch.close(unit);
                if (platform::delete_file(name) != platform::kOk) {
                    // Starting again would find the same empty file.
                    problem_box(name);
                    return finish();
                }
                continue;
            }
            platform::ERRBOX("file size is " + fortio::fmt_i(size, 5));
            size_problem(unit, name);
            return finish();
        }

        std::vector<std::string> entries;
        // Taken from record 1 now, because the loop below reads the later heads into the same
        // variable.
        int current = head.pointer < 1 ? 1 : head.pointer;
        for (int n = 1; n <= kMaxSets; ++n) {
            // Record 1 has been read already. The first record that cannot be read ends the list,
            // so the sets are numbered from 1 without gaps.
            if (n > 1 && !read_head(*f, n, recl, head)) break;
            // Each head stores the record length it was written with; one mismatch rejects the
            // whole file before anything is shown.
            if (head.reclen != reclen) {
                size_problem(unit, name);
                return finish();
            }
            entries.push_back(entry(n, head.title));
        }
        const int nsets = static_cast<int>(entries.size());
        // With 999 sets there is no free record for a new one.
        const bool room = nsets < kMaxSets;
        // The extra entry stands at nsets + 1, the number of the record a new set will take. With
        // 4 sets it is entry 5, and a selection above nsets is how the code below recognises it.
        if (!choose_only && room) entries.push_back(entry(nsets + 1, kNewSet));

        k.dialog_select(platform::kDlgAnswerSet);
        k.put_checked(kReuse, true);
        k.put_string(kHeading, "Choose Answer Set from List Below for " + quoted(title));
        k.dialog_title("Select Answer Set: " + quoted(title));
        for (int c : {kReuse, kPreserve, kGroup}) k.enable(c, !choose_only);
        // Copying needs a free record as well, so it is switched off when the file is full.
        if (!room) k.enable(kPreserve, false);
        const AnsPickTexts& texts = anspick_texts();
        if (fortio::len_trim(texts.files) == 0) {
            for (int c = 1001; c <= 1004; ++c) {
                k.put_string(c, "");
                k.enable(c, false);
            }
        } else {
            k.enable(1001, true);
            k.enable(1002, true);
            k.put_string(1003, fortio::rtrim(texts.files));
            k.put_string(1004, fortio::rtrim(texts.program));
        }
        // A stored pointer beyond the list falls back to the first entry: 9 with 5 entries selects
        // 1.
        int selected = current <= static_cast<int>(entries.size()) ? current : 1;
        k.put_list(kList, entries, selected);

        for (;;) {
            k.dialog_select(platform::kDlgAnswerSet);
            k.dialog_show(-1, -1, platform::kOK, platform::ShowType::Modal);
            int b = k.exit_button();
            if (b == platform::kOK) {
                int sel = k.get_list_selection(kList);
                // OK without a valid selection shows the dialog again.
                if (sel < 1 || sel > static_cast<int>(entries.size())) continue;
                if (sel > nsets) {
                    chosen = sel;
                    existing = false;
                } else if (!choose_only && room && k.get_checked(kPreserve)) {
                    if (recl > kCopyBuffer) {
                        chosen = nsets + 1;
                        existing = false;
                    } else {
                        std::vector<std::byte> rec(recl);
                        f->read_or_throw(sel, rec);
                        fortio::put_i32(rec, store::AnswerSetHead::kPointerOffset, nsets + 1);
                        f->write(nsets + 1, rec);
                        chosen = nsets + 1;
                        existing = true;
                    }
                } else {
                    chosen = sel;
                    existing = true;
                }
                // Record 1 is read whole and written back with a new pointer, so its answers are
                // kept. The next call will preselect this set.
                if (choose_only) {
                    std::vector<std::byte> rec(recl);
                    f->read_or_throw(1, rec);
                    fortio::put_i32(rec, store::AnswerSetHead::kPointerOffset, chosen);
                    f->write(1, rec);
                }
                // Pushes a copied set or changed pointer out before the caller goes on with the
                // still open file.
                f->flush();
                return finish();
            }
            // Cancel leaves chosen at 0 and, unlike closing the window, also closes the file.
            if (b == platform::kCancel) {
                ch.close(unit);
                return finish();
            }
            if (b == kHelp) {
                help_box();
                continue;
            }
            // The window was closed: nothing chosen, the file stays open.
            return finish();
        }
    }
}

}  // namespace frame
