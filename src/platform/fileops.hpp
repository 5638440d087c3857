// File operations of the suite (delete, copy, rename, existence, size,
// modification time).
// Names are found case-insensitively as fortio::resolve_path does.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Result codes of the file operations (the kit's last-error codes).
constexpr int kOk = 0;
constexpr int kErrNotFound = 2;
constexpr int kErrCannotDelete = 13;  // the file could not be deleted
constexpr int kErrCopy = 14;          // copy or rename failed

// Deletes a file. Returns kOk when it is gone (or was never there) and
// kErrCannotDelete when this program holds it open on any channel, when it
// is a directory, or when it is still there after the delete.
int delete_file(std::string_view name);

// Copies `from` to `to`, replacing `to`: written to a temporary file in the
// target's folder and renamed into place when complete, so a failed copy
// leaves any earlier `to` untouched. kOk, kErrNotFound or kErrCopy.
int copy_file(std::string_view from, std::string_view to);

// Renames `from` to `to` (replacing `to`). kOk, kErrNotFound or kErrCopy.
int rename_file(std::string_view from, std::string_view to);

// True when the file (or a directory) exists under any case of its name.
bool file_exists(std::string_view name);
bool is_directory(std::string_view name);

// True when the file exists and holds exactly `bytes`: a writer that would
// put the same bytes back can leave it as it is.
bool file_holds(std::string_view name, std::string_view bytes);

// Size in bytes, -1 when absent.
std::int64_t file_size(std::string_view name);
// Time of the last change of the file's contents, in nanoseconds since
// 1970; -1 when absent.
std::int64_t modified_time(std::string_view name);

}  // namespace platform
