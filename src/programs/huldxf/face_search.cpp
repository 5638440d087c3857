#include "programs/huldxf/face_search.hpp"

#include <cstdint>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "frame/sortrun.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"

namespace huldxf {

namespace {

constexpr std::string_view kRowSort = "cmsort /S=1,4 /S=9,4 /S=5,4 ";
constexpr std::string_view kLevelSort = "cmsort /S=1,4 /S=5,4 /S=9,4 ";

// One I4 field: blanks, an optional sign, digits, blanks.
bool read_i4(std::string_view line, std::size_t at, int& v) {
    const std::string_view f = at < line.size() ? line.substr(at, 4) : std::string_view();
    std::size_t k = 0;
    while (k < f.size() && f[k] == ' ') ++k;
    bool minus = false;
    if (k < f.size() && (f[k] == '-' || f[k] == '+')) minus = f[k++] == '-';
    v = 0;
    for (; k < f.size() && f[k] >= '0' && f[k] <= '9'; ++k) v = 10 * v + (f[k] - '0');
    while (k < f.size() && f[k] == ' ') ++k;
    if (minus) v = -v;
    return k == f.size();
}

// The work file is never read while a channel of this program holds it:
// it is waited for only then.
void wait_closed() {
    if (fortio::channels().find(kWorkFile)) frame::WAITCLOSE(kWorkFile);
}

// One pass over the work file, which must hold the `blocks` lines the
// scan wrote: a pass without them would leave faces out.
bool run_pass(int side, RootFiles& files, std::int64_t blocks) {
    auto& ch = fortio::channels();
    fortio::TextFile* f = nullptr;
    try {
        f = &ch.open_text(kWorkChannel, kWorkFile, fortio::Status::Old);
    } catch (const fortio::FileError&) {
        ch.close_quietly(kWorkChannel);
        tell("ERROR: Cannot open File " + std::string(kWorkFile) + " for read.");
        return false;
    }
    LinePass pass(side, files);
    std::string line;
    std::int64_t lines = 0;
    try {
        while (f->read_line(line)) {
            ++lines;
            int c = 0, r = 0, l = 0;
            if (!read_work_line(line, c, r, l)) {
                tell("ERROR: Cannot read line " + std::to_string(f->line_number()) + " of File " +
                     std::string(kWorkFile));
                return false;
            }
            if (!pass.block(c, r, l)) return false;
        }
    } catch (const fortio::FileError&) {
        tell("ERROR: Cannot read File " + std::string(kWorkFile));
        return false;
    }
    if (!pass.end()) return false;
    ch.close(kWorkChannel);
    // A sort that lost or added lines failed, whatever its exit status.
    if (lines != blocks) {
        platform::ERRBOX("ERROR: Could Not run CMSort on Output");
        return false;
    }
    return true;
}

// The sorted copy of the work file put in its place.
bool sort_work_file(std::string_view keys) {
    int err = 0;
    frame::RUNSORT(fortio::pad(std::string(keys) + std::string(kWorkFile) + " " + std::string(kSortedFile), 128),
                   0, err);
    if (err != 0) return false;
    // The tool has exited: its output is complete and closed, unless it
    // wrote none. An unsorted work file would make the faces between
    // selected blocks outer faces.
    if (!platform::file_exists(kSortedFile)) {
        platform::ERRBOX("ERROR: Could Not run CMSort on Output");
        return false;
    }
    if (platform::copy_file(kSortedFile, kWorkFile) != platform::kOk) {
        tell("ERROR: Cannot copy File " + std::string(kSortedFile) + " over " + std::string(kWorkFile));
        return false;
    }
    return frame::DELOLD(kSortedFile);
}

}  // namespace

bool LinePass::face(int boundary, bool high) {
    switch (side_) {
        case 1: return files_.GETFACE(1, boundary, key_[0], key_[1], high);
        case 2: return files_.GETFACE(2, key_[0], boundary, key_[1], high);
        default: return files_.GETFACE(3, key_[0], key_[1], boundary, high);
    }
}

bool LinePass::block(int col, int row, int lev) {
    const int k0 = side_ == 1 ? row : col, k1 = side_ == 3 ? row : lev;
    const int m = side_ == 1 ? col : side_ == 2 ? row : lev;
    if (in_line_ && k0 == key_[0] && k1 == key_[1]) {
        // A gap ends one run and starts the next.
        if (m > last_ + 1 && (!face(last_, false) || !face(m - 1, true))) return false;
        last_ = m;
        return true;
    }
    if (!end()) return false;
    in_line_ = true;
    key_[0] = k0, key_[1] = k1;
    last_ = m;
    return face(m - 1, true);
}

bool LinePass::end() {
    if (!in_line_) return true;
    in_line_ = false;
    return face(last_, false);
}

bool read_work_line(std::string_view line, int& col, int& row, int& lev) {
    return read_i4(line, 0, col) && read_i4(line, 4, row) && read_i4(line, 8, lev);
}

bool face_search(RootFiles& files, std::int64_t blocks) {
    auto& k = platform::kit();
    if (!run_pass(1, files, blocks)) return false;
    wait_closed();
    k.put_progress(platform::kStatusBar, 3);
    k.put_string(platform::kStatusCounter, "Sorting for Row Assignment");
    if (!sort_work_file(kRowSort)) return false;
    k.put_string(platform::kStatusCounter, "Writing Row Values");
    if (!run_pass(2, files, blocks)) return false;
    wait_closed();
    k.put_string(platform::kStatusCounter, "Sorting for Level Assignment");
    if (!sort_work_file(kLevelSort)) return false;
    k.put_progress(platform::kStatusBar, 4);
    k.put_string(platform::kStatusCounter, "Writing Level Values");
    if (!run_pass(3, files, blocks)) return false;

    fortio::channels().close(kWorkChannel, true);
    platform::delete_file(kWorkFile);
    frame::DONEHOOK(frame::run().first_channel);
    return files.finish();
}

}  // namespace huldxf
