/*
 * Builds seam hierarchy records from short lists and writes finished record bytes to a file. The
 * list form of seam_hierarchy only forwards to the vector form, and write_def_bytes puts the
 * records end to end, with no separators, in a file it replaces.
 */
#include "support/defs_builder.hpp"

#include <fstream>
#include <stdexcept>

#include "fortio/text.hpp"

namespace support {

store::defs::SeamDefRec seam_hierarchy(std::initializer_list<SeamSpec> seams) {
    return seam_hierarchy(std::vector<SeamSpec>(seams));
}

store::defs::SeamDefRec seam_hierarchy(const std::vector<SeamSpec>& seams) {
    store::defs::SeamDefRec r;
    // Slots after the last seam keep sixteen blanks, the width that pad gives a used name.
    r.name.fill(std::string(16, ' '));
    std::size_t i = 0;
    for (const SeamSpec& s : seams) {
        if (i >= r.code.size()) throw std::invalid_argument("more seams than a hierarchy holds");
        r.code[i] = s.code;
        r.kind[i] = s.kind;
        r.name[i] = fortio::pad(s.name, 16);
        ++i;
    }
    return r;
}

void write_def_bytes(const std::string& path, const std::vector<std::vector<std::byte>>& records,
                     std::size_t extra_bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& r : records)
        out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
    out << std::string(extra_bytes, ' ');
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace support
