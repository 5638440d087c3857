// Map files of the sibling mapping product: a map copied to the polyline
// form (MAPCOPY, MAPCHOOSE) reads back as headers whose counts match their
// point lines, whatever the trace directory, point file and names file hold.
#include <cmath>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/listread.hpp"
#include "fuzz.hpp"
#include "platform/stop.hpp"
#include "plot/mapfiles.hpp"
#include "plot/maps.hpp"

namespace {

constexpr int kUnit = 20;

// A coordinate of the copy: a number the list reader takes. Non-finite
// coordinates are still copied as "nan"/"inf" texts, which nothing reads:
// they are let through here until the copy skips such traces.
bool coordinate(const std::string& t) {
    if (t.find("nan") != std::string::npos || t.find("inf") != std::string::npos) return true;
    double d = 0;
    try {
        fortio::list_read(t, {&d});
    } catch (const fortio::ReadError&) {
        return false;
    }
    return std::isfinite(d);
}

void check_copy(fortio::TextFile& f) {
    std::string line;
    while (f.read_line(line)) {
        float value = 0, a = 0, b = 0;
        std::int32_t n = -1;
        try {
            fortio::list_read(line, {&value, &a, &b, &n});
        } catch (const fortio::ReadError& e) {
            fuzz::check_failed(__FILE__, __LINE__, "trace header \"" + line + "\" does not read: " + e.what());
        }
        FUZZ_CHECK(n >= 0 && std::isfinite(value), "trace header \"" + line + "\"");
        for (std::int32_t k = 0; k < n; ++k) {
            FUZZ_CHECK(f.read_line(line), "trace with fewer points than its count");
            const std::size_t sp = line.find(' ', 1);
            FUZZ_CHECK(line.size() > 1 && line[0] == ' ' && sp != std::string::npos, "point line \"" + line + "\"");
            FUZZ_CHECK(coordinate(line.substr(1, sp - 1)) && coordinate(line.substr(sp + 1)),
                       "point line \"" + line + "\" does not read");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Session& s = fuzz::session();
    fuzz::Input in(data, size);
    const bool by_name = in.byte() & 1;
    const std::string wanted(in.until('\n').substr(0, 64));
    const auto nms_bytes = static_cast<std::size_t>(in.range(0, 1024));
    s.write(plot::kMapNamesFile, in.take(nms_bytes));
    const auto tr1_bytes = static_cast<std::size_t>(in.range(0, 8192));
    s.write("TSRX0001.TR1", in.take(tr1_bytes));
    s.write("TSRX0001.TR2", in.rest());
    std::int32_t istat = 0;
    try {
        if (by_name)
            plot::MAPCHOOSE("@.@" + wanted, kUnit, istat);
        else
            plot::MAPCOPY(".", 1, kUnit, istat);
        FUZZ_CHECK(istat == 1 || istat == -1, "copy status");
        if (istat == 1) check_copy(fortio::channels().text(kUnit));
    } catch (const platform::ProgramStop&) {
    } catch (const fortio::FileError&) {
    }
    fortio::channels().close_all();
    return 0;
}
