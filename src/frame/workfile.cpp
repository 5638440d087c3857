#include "frame/workfile.hpp"

#include "fortio/channels.hpp"
#include "fortio/path.hpp"
#include "platform/fileops.hpp"

namespace frame {

WorkFile::WorkFile(int channel, std::string_view target)
    : channel_(channel), target_(fortio::native_path(target)), work_(target_ + ".NEW") {}

WorkFile::~WorkFile() {
    if (!opened_ || placed_) return;
    auto& ch = fortio::channels();
    if (const auto held = ch.find(work_); held && *held == channel_) ch.close_quietly(channel_);
    platform::delete_file(work_);
}

fortio::DirectFile& WorkFile::open_direct(std::size_t recl) {
    opened_ = true;
    return fortio::channels().open_direct(channel_, work_, fortio::Status::Replace, recl);
}

fortio::TextFile& WorkFile::open_text() {
    opened_ = true;
    return fortio::channels().open_text(channel_, work_, fortio::Status::Replace);
}

void WorkFile::close() {
    auto& ch = fortio::channels();
    const auto held = ch.find(work_);
    if (held && *held == channel_) ch.close(channel_);
}

bool WorkFile::put_in_place() {
    close();
    // The older file goes first: a rename over an existing file makes some
    // file systems (ext4) write the new file out at once, which costs more
    // than the whole run did.
    platform::delete_file(target_);
    if (platform::rename_file(work_, target_) != platform::kOk) {
        platform::delete_file(work_);
        placed_ = true;
        return false;
    }
    placed_ = true;
    return true;
}

}  // namespace frame
