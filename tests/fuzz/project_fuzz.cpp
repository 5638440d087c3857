// The project file reader on any PROJINFO.DAT or old binary PROJINFO: a
// project that reads is written and read back the same, its reals finite.
#include <cmath>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fuzz.hpp"
#include "platform/stop.hpp"
#include "store/project.hpp"

namespace {

bool finite(const store::Project& p) {
    return std::isfinite(p.origin_east) && std::isfinite(p.origin_north) && std::isfinite(p.origin_elev) &&
           std::isfinite(p.rotation) && std::isfinite(p.col_size) && std::isfinite(p.row_size) &&
           std::isfinite(p.lev_size);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// The text of a project as written, read back into a project.
store::Project reread(fuzz::Session& s, const std::vector<std::string>& lines) {
    s.write("BACK.DAT", joined(lines));
    store::Project q;
    try {
        store::read_project_file("BACK.DAT", q);
    } catch (const store::ProjectReadError& e) {
        fuzz::check_failed(__FILE__, __LINE__, "a written project does not read back: " + e.what);
    }
    return q;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Session& s = fuzz::session();
    fuzz::Input in(data, size);
    const bool binary = in.byte() & 1;
    s.remove("PROJINFO.DAT");
    s.remove("PROJINFO");
    s.remove("PROJINFO.V40");
    s.write(binary ? "PROJINFO" : "PROJINFO.DAT", in.rest());
    try {
        store::PROJLOAD();
    } catch (const platform::ProgramStop&) {
        fortio::channels().close_all();
        return 0;
    }
    const store::Project& p = store::project();
    FUZZ_CHECK(finite(p), "a project read with a real that is not finite");
    FUZZ_CHECK(p.NCOL >= 1 && p.NCOL <= store::kMaxCols && p.NROW >= 1 && p.NLEV >= 1, "counts out of range");
    // What reads writes the same text again, and that reads as the same.
    const std::vector<std::string> once = store::project_lines(p);
    for (const auto& l : once)
        if (l.find('*') != std::string::npos) return 0;  // too wide to write: PROJWRITE refuses it
    const store::Project q = reread(s, once);
    const std::vector<std::string> twice = store::project_lines(q);
    const store::Project r = reread(s, twice);
    FUZZ_CHECK(store::project_lines(r) == twice, "a project written twice differs");
    if (binary) FUZZ_CHECK(s.read("PROJINFO.DAT") == joined(once), "the converted project file differs from its record");
    return 0;
}
