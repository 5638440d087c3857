#include "platform/fileops.hpp"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/path.hpp"

namespace platform {

namespace {

bool lexists(const std::string& p, struct stat* sb = nullptr) {
    struct stat tmp {};
    return ::lstat(p.c_str(), sb ? sb : &tmp) == 0;
}

bool write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// A file's blocks go back to the file system when its name is gone and its
// last descriptor closes, and for a file of gigabytes (the sort stream or
// model of the previous run) that takes a while. Such a file is held open
// while its name is removed, and closed on a thread of its own; the program
// goes on at once. The thread is joined when the program ends, so no file
// outlives it half freed.
class Releaser {
public:
    ~Releaser() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        cv_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

    void close_later(int fd) {
        {
            std::lock_guard lock(m_);
            fds_.push_back(fd);
            if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
        }
        cv_.notify_one();
    }

private:
    void loop() {
        std::unique_lock lock(m_);
        for (;;) {
            cv_.wait(lock, [this] { return stop_ || !fds_.empty(); });
            if (fds_.empty()) return;
            const int fd = fds_.back();
            fds_.pop_back();
            lock.unlock();
            ::close(fd);
            lock.lock();
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::vector<int> fds_;
    bool stop_ = false;
    std::thread thread_;
};

Releaser& releaser() {
    static Releaser r;
    return r;
}

// Files from this size on are freed after their name is gone.
constexpr std::int64_t kFreeLater = std::int64_t{4} << 20;

// Removes the regular file `p` (lstat `sb`) by name and leaves the freeing of
// its blocks to the releaser. Only where the file system has room for a file
// of the same size besides it: the output that replaces it must not find the
// disk full while the old blocks are still being given back. False when the
// file was left for the plain unlink.
bool unlink_free_later(const std::string& p, const struct stat& sb) {
    if (!S_ISREG(sb.st_mode) || sb.st_size < kFreeLater || sb.st_nlink != 1) return false;
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat now {};
    struct statvfs fsb {};
    const bool same = ::fstat(fd, &now) == 0 && now.st_dev == sb.st_dev && now.st_ino == sb.st_ino;
    const bool room = ::fstatvfs(fd, &fsb) == 0 &&
                      static_cast<double>(fsb.f_bavail) * static_cast<double>(fsb.f_frsize) >= static_cast<double>(sb.st_size);
    if (!same || !room || ::unlink(p.c_str()) != 0) {
        ::close(fd);
        return false;
    }
    releaser().close_later(fd);
    return true;
}

}  // namespace

int delete_file(std::string_view name) {
    auto found = fortio::find_existing(name);
    if (!found) return kOk;
    const std::string& p = *found;
    // A file open on a channel would vanish under the program's feet.
    if (fortio::channels().find(p)) return kErrCannotDelete;
    struct stat sb {};
    if (!lexists(p, &sb)) return kOk;
    if (S_ISDIR(sb.st_mode)) return kErrCannotDelete;
    if (!unlink_free_later(p, sb)) ::unlink(p.c_str());
    if (lexists(p)) return kErrCannotDelete;
    return kOk;
}

int copy_file(std::string_view from, std::string_view to) {
    auto src = fortio::find_existing(from);
    if (!src) return kErrNotFound;
    std::string dst = fortio::resolve_path(to);
    struct stat sb {};
    if (::stat(src->c_str(), &sb) != 0 || S_ISDIR(sb.st_mode)) return kErrCopy;
    if (::stat(dst.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode)) return kErrCopy;

    int in = ::open(src->c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return kErrCopy;
    std::string tmpl = dst + ".XXXXXX";
    std::vector<char> tname(tmpl.begin(), tmpl.end());
    tname.push_back('\0');
    int out = ::mkstemp(tname.data());
    if (out < 0) {
        ::close(in);
        return kErrCopy;
    }
    bool ok = true;
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t r = ::read(in, buf.data(), buf.size());
        if (r < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (r == 0) break;
        if (!write_all(out, buf.data(), static_cast<std::size_t>(r))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    if (ok) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(out, 0666 & ~mask);
    }
    if (::close(out) != 0) ok = false;
    if (ok && ::rename(tname.data(), dst.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(tname.data());
        return kErrCopy;
    }
    return kOk;
}

int rename_file(std::string_view from, std::string_view to) {
    auto src = fortio::find_existing(from);
    if (!src) return kErrNotFound;
    std::string dst = fortio::resolve_path(to);
    if (::rename(src->c_str(), dst.c_str()) != 0) return kErrCopy;
    return kOk;
}

bool file_exists(std::string_view name) { return fortio::exists_any_case(name); }

bool is_directory(std::string_view name) {
    auto found = fortio::find_existing(name);
    struct stat sb {};
    return found && ::stat(found->c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

bool file_holds(std::string_view name, std::string_view bytes) {
    const auto found = fortio::find_existing(name);
    struct stat sb {};
    // A regular file of that size, and only then its bytes.
    return found && ::stat(found->c_str(), &sb) == 0 && S_ISREG(sb.st_mode) &&
           static_cast<std::uint64_t>(sb.st_size) == bytes.size() && fortio::read_all_text(*found) == bytes;
}

std::int64_t file_size(std::string_view name) {
    auto found = fortio::find_existing(name);
    struct stat sb {};
    if (!found || ::stat(found->c_str(), &sb) != 0) return -1;
    return static_cast<std::int64_t>(sb.st_size);
}

std::int64_t modified_time(std::string_view name) {
    auto found = fortio::find_existing(name);
    struct stat sb {};
    if (!found || ::stat(found->c_str(), &sb) != 0) return -1;
    return static_cast<std::int64_t>(sb.st_mtim.tv_sec) * 1000000000 + static_cast<std::int64_t>(sb.st_mtim.tv_nsec);
}

}  // namespace platform
