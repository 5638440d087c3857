/*
 * Maps stored file names to names on the local file system and finds existing files whose case
 * differs. Names are first brought to native form; the exact name is then tried before the folder
 * is searched, and resolve_path falls back to the native name when nothing matches.
 */
#include "fortio/path.hpp"

#include <filesystem>
#include <system_error>

#include "fortio/text.hpp"

namespace fs = std::filesystem;

namespace fortio {

std::string native_path(std::string_view stored) {
    std::string p(rtrim(stored));
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

static bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::optional<std::string> find_existing(std::string_view stored) {
    std::string p = native_path(stored);
    if (p.empty()) return std::nullopt;
    std::error_code ec;
    // The link itself is tested, so a symbolic link whose target is gone still counts as existing.
    if (fs::exists(fs::symlink_status(p, ec))) return p;
    fs::path fp(p);
    fs::path dir = fp.parent_path();
    std::string leaf = fp.filename().string();
    if (leaf.empty()) return std::nullopt;
    fs::path scan = dir.empty() ? fs::path(".") : dir;
    // Of several names differing only in case, the smallest is taken, so the
    // choice does not depend on the order the folder lists them in.
    std::optional<std::string> best;
    // A folder that cannot be opened or read sets ec and ends the loop, which leads to "not found"
    // rather than an exception.
    for (fs::directory_iterator it(scan, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (iequal(name, leaf) && (!best || name < *best)) best = name;
    }
    if (!best) return std::nullopt;
    // A bare name comes back bare, without the "." used for the scan.
    return (dir.empty() ? fs::path(*best) : dir / *best).string();
}

std::string resolve_path(std::string_view stored) {
    if (auto e = find_existing(stored)) return *e;
    return native_path(stored);
}

bool exists_any_case(std::string_view stored) { return find_existing(stored).has_value(); }

std::string canonical_key(std::string_view path) {
    std::error_code ec;
    // Works for a file that does not exist yet: the existing leading part is resolved and the rest
    // is normalised as text.
    fs::path c = fs::weakly_canonical(fs::path(std::string(path)), ec);
    if (ec) return fs::absolute(fs::path(std::string(path)), ec).lexically_normal().string();
    return c.string();
}

std::string path_in_folder(std::string_view folder, std::string_view name) {
    std::size_t L = folder.size();
    while (L > 0 && (folder[L - 1] == ' ' || folder[L - 1] == '\0')) --L;
    if (L > 0 && folder[L - 1] == '\\') --L;
    if (L < 1) return std::string(name);
    return std::string(folder.substr(0, L)) + "\\" + std::string(name);
}

}  // namespace fortio
