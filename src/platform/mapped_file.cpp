/*
 * Gives read-only access to a regular file's bytes through a private map; open drops the former
 * view before anything else, so a failed open leaves the object empty.
 */
#include "platform/mapped_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fortio/path.hpp"

namespace platform {

MappedFile::~MappedFile() { close(); }

void MappedFile::close() {
    if (data_ && size_ > 0) ::munmap(const_cast<std::byte*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

bool MappedFile::open(const std::string& name) {
    close();
    const auto found = fortio::find_existing(name);
    if (!found) return false;
    const int fd = ::open(found->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat sb {};
    bool ok = ::fstat(fd, &sb) == 0 && S_ISREG(sb.st_mode);
    if (ok && sb.st_size > 0) {
        // mmap refuses a zero length, hence the size test above; the map outlives the descriptor
        // closed below.
        void* p = ::mmap(nullptr, static_cast<std::size_t>(sb.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        ok = p != MAP_FAILED;
        if (ok) {
            data_ = static_cast<const std::byte*>(p);
            size_ = static_cast<std::size_t>(sb.st_size);
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace platform
