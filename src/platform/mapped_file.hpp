// A read-only view of a whole file through a memory map, for work files
// that a program reads at random many times over.
//
//   platform::MappedFile map;
//   if (!map.open("WORK.DAT")) ...;          // cannot be opened or mapped
//   std::span<const std::byte> all = map.bytes();
//
// The view shows the file as it was when mapped; write and flush the file
// before mapping it. An empty file maps to an empty view.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace platform {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the named file (found in any case); false when it cannot be
    // opened or mapped. An earlier view is released first.
    bool open(const std::string& name);
    void close();
    std::span<const std::byte> bytes() const { return {data_, size_}; }

private:
    const std::byte* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace platform
