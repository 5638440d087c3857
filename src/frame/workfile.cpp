#include "frame/workfile.hpp"

#include <cstdio>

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
    // The older file is set aside under a free name and deleted only once
    // the new one has its place: a rename over an existing file makes some
    // file systems (ext4) write the new file out at once, which costs more
    // than the whole run did, and deleting the older file first would lose
    // it when the rename then fails. The new file takes the older one's
    // name as it is spelt on disk.
    const std::string dst = fortio::resolve_path(target_);
    const std::string aside = dst + ".OLD";
    const bool had = fortio::find_existing(target_).has_value() && !platform::is_directory(target_);
    if (had && (platform::delete_file(aside) != platform::kOk || ::rename(dst.c_str(), aside.c_str()) != 0)) {
        platform::delete_file(work_);
        placed_ = true;
        return false;
    }
    const bool ok = platform::rename_file(work_, dst) == platform::kOk;
    if (!ok) {
        platform::delete_file(work_);
        if (had) ::rename(aside.c_str(), dst.c_str());
    } else if (had) {
        platform::delete_file(aside);
    }
    placed_ = true;
    return ok;
}

}  // namespace frame
