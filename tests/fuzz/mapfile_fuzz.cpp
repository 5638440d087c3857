// Map files of the sibling mapping product: a map copied to the polyline
// form (MAPCOPY, MAPCHOOSE) reads back as headers whose counts match their
// point lines, whatever the trace directory, point file and names file hold;
// the trace reader (TRXGET, TRXREAD) takes every trace of any map.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/listread.hpp"
#include "fuzz.hpp"
#include "platform/stop.hpp"
#include "plot/mapdata.hpp"
#include "plot/mapfiles.hpp"
#include "plot/maps.hpp"

namespace {

constexpr int kUnit = 20;

// A coordinate of the copy: a finite number the list reader takes (the
// copy skips traces with non-finite coordinates).
bool coordinate(const std::string& t) {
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

// Every trace of the map through the trace reader, as the drawing programs
// read maps (map type from the input, offsets of a project).
void read_traces(std::int32_t mapt) {
    plot::MapState m;
    m.TR1CH[1] = 50;
    m.TR2CH[1] = 51;
    m.MAPT[1] = mapt;
    m.XOFF = 1000;
    m.YOFF = -5000;
    m.DEFATTR = plot::empty_pattern();
    m.OPNFIL("TSRX0001", 2, "TR");
    m.RDSLOT = 1;
    for (std::int32_t k = 1; k <= std::min(m.NTRACE[1], 64); ++k) {
        m.ITRACE[1] = k;
        float xmin, xmax, ymin, ymax;
        if (m.TRXGET(xmin, xmax, ymin, ymax) != 0) break;
        plot::Field16 header{};
        m.TRXREAD(header);
        FUZZ_CHECK(m.X.size() == m.Y.size() && m.X.size() >= static_cast<std::size_t>(plot::kTracePoints),
                   "point arrays shrank");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Session& s = fuzz::session();
    fuzz::Input in(data, size);
    const unsigned mode = in.byte() % 3;
    const std::string wanted(in.until('\n').substr(0, 64));
    const auto nms_bytes = static_cast<std::size_t>(in.range(0, 1024));
    s.write(plot::kMapNamesFile, in.take(nms_bytes));
    const auto tr1_bytes = static_cast<std::size_t>(in.range(0, 8192));
    s.write("TSRX0001.TR1", in.take(tr1_bytes));
    s.write("TSRX0001.TR2", in.rest());
    std::int32_t istat = 0;
    try {
        if (mode == 2) {
            read_traces(static_cast<std::int32_t>(wanted.size() % 6 + 1));
        } else {
            if (mode == 1)
                plot::MAPCHOOSE("@.@" + wanted, kUnit, istat);
            else
                plot::MAPCOPY(".", 1, kUnit, istat);
            FUZZ_CHECK(istat == 1 || istat == -1, "copy status");
            if (istat == 1) check_copy(fortio::channels().text(kUnit));
        }
    } catch (const platform::ProgramStop&) {
    } catch (const fortio::FileError&) {
    }
    fortio::channels().close_all();
    return 0;
}
