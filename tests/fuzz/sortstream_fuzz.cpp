// The sort stream: any file read value by value ends in its end mark, the
// end of the file or a stop; any logical stream written reads back the same.
#include <cstring>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fuzz.hpp"
#include "platform/stop.hpp"
#include "store/sortstream.hpp"

namespace {

using store::SortStream;
constexpr int kChannel = 9;
constexpr std::size_t kMaxRead = 1 << 20;  // values read from one file (runs may repeat a marker 2^31 times)

void read_any(fuzz::Session& s, std::string_view bytes) {
    s.write("ANY.SRT", bytes);
    SortStream in;
    if (in.BUFFINIT(SortStream::Read, "ANY.SRT", kChannel) != 0) return;
    try {
        for (std::size_t n = 0; n < kMaxRead; ++n) {
            const std::int32_t v = in.Sortbuffer();
            FUZZ_CHECK(v >= -SortStream::kRepeatBase, "a repeat code came out as a value");
            if (v == SortStream::kEnd) break;
        }
    } catch (const fortio::FileError&) {  // past the last record
    }
}

void round_trip(fuzz::Input& in) {
    // A logical stream of levels, counts, point numbers and long runs of the
    // markers -1 and 0.
    std::vector<std::int32_t> values;
    while (!in.empty() && values.size() < 20000) {
        const unsigned k = in.byte();
        if (k < 96) {
            const auto n = static_cast<std::size_t>(in.range(1, k < 48 ? 5000 : 3));
            values.insert(values.end(), n, k & 1 ? SortStream::kNotSearched : SortStream::kEmpty);
        } else if (k < 128) {
            values.push_back(static_cast<std::int32_t>(in.range(-1000, SortStream::kMaxValue)));
            if (values.back() == SortStream::kEnd) values.back() = 3;
        } else {
            values.push_back(static_cast<std::int32_t>(in.range(1, 5000000)));
        }
    }
    SortStream out;
    FUZZ_CHECK(out.BUFFINIT(SortStream::Write, "RT.SRT", kChannel) == 0, "cannot write the stream");
    for (std::int32_t v : values) out.SORTOUT(v);
    out.SORTEND();
    fortio::channels().close(kChannel);
    SortStream back;
    FUZZ_CHECK(back.BUFFINIT(SortStream::Read, "RT.SRT", kChannel) == 0, "cannot read the stream written");
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::int32_t v = back.Sortbuffer();
        FUZZ_CHECK(v == values[i], "value " + std::to_string(i) + " reads back as " + std::to_string(v) + ", not " +
                                       std::to_string(values[i]));
    }
    FUZZ_CHECK(back.Sortbuffer() == SortStream::kEnd, "the end mark does not read back");
    fortio::channels().close(kChannel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Session& s = fuzz::session();
    fuzz::Input in(data, size);
    try {
        if (in.byte() & 1)
            round_trip(in);
        else
            read_any(s, in.rest());
    } catch (const platform::ProgramStop&) {
    }
    fortio::channels().close_all();
    return 0;
}
