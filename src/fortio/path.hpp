// File names as the suite stores them, mapped onto a Linux file system.
//
// Stored paths may use "\" and carry trailing blanks; project folders copied
// from other systems may hold names in another case. Existing files are found
// under the exact name first, then by a case-insensitive match of the last
// component in the same folder; a new file takes the name of an existing
// case-insensitive match so that no two files differ only in case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fortio {

// Trailing blanks removed and every "\" read as "/".
std::string native_path(std::string_view stored);
// The existing file the name refers to (exact or case-insensitive), if any.
std::optional<std::string> find_existing(std::string_view stored);
// The name to open: an existing match when there is one, else the native name.
std::string resolve_path(std::string_view stored);
// True when a file (or directory) of this name exists, in any case.
bool exists_any_case(std::string_view stored);
// Canonical form used to tell whether two names denote the same file.
std::string canonical_key(std::string_view path);
// A file in a folder named by a stored folder field: the field's trailing
// blanks and NUL bytes cut and one trailing "\" dropped, then "\" and the
// name; the name alone (the working folder) when the field is empty.
std::string path_in_folder(std::string_view folder, std::string_view name);

}  // namespace fortio
