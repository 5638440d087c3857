// What the fuzz targets share.
//
// Each target is one file defining LLVMFuzzerTestOneInput. Built with
// STRATIVA_FUZZ (clang) it links libFuzzer's driver; in every other build
// it links replay.cpp, which runs the target once over each file or folder
// named on its command line, so the targets compile everywhere and the
// seed corpus is replayed by CTest.
//
//   extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
//       fuzz::Session& s = fuzz::session();   // scratch folder, quiet kit, fresh state
//       fuzz::Input in(data, size);
//       const int mode = in.byte();
//       ...
//       FUZZ_CHECK(back == written, "record read back differs");
//       return 0;
//   }
//
// FUZZ_CHECK aborts with the message, so that the fuzzer keeps the input.
// The first input moves the target into its scratch folder (under TMPDIR):
// corpus folders and artifact prefixes given to libFuzzer must be absolute.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

[[noreturn]] void check_failed(const char* file, int line, const std::string& what);

#define FUZZ_CHECK(cond, what)                                       \
    do {                                                             \
        if (!(cond)) ::fuzz::check_failed(__FILE__, __LINE__, what); \
    } while (0)

// Per-process setting of a target: a scratch folder as the working
// directory (removed at exit) and a kit backend that shows nothing.
// session() also resets what one input may leave behind: the channel
// table, the project record and the run record.
class Session {
public:
    // Writes `bytes` to `name` in the scratch folder (replacing it).
    void write(const std::string& name, std::string_view bytes) const;
    // The bytes of a file of the scratch folder (empty when absent).
    std::string read(const std::string& name) const;
    // Removes a file of the scratch folder if present.
    void remove(const std::string& name) const;
};
Session& session();

// Consumes the input from the front: a byte, a bounded integer, a text up to
// a separator, the rest.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : s_(reinterpret_cast<const char*>(data), size) {}
    bool empty() const { return s_.empty(); }
    std::size_t size() const { return s_.size(); }
    unsigned byte() {
        if (s_.empty()) return 0;
        const auto b = static_cast<unsigned char>(s_.front());
        s_.remove_prefix(1);
        return b;
    }
    // An integer of lo..hi from the next four bytes (fewer at the end).
    std::int64_t range(std::int64_t lo, std::int64_t hi) {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = (v << 8) | byte();
        return lo + static_cast<std::int64_t>(v % static_cast<std::uint64_t>(hi - lo + 1));
    }
    // Bytes up to (without) the next `sep`, or the rest.
    std::string_view until(char sep) {
        const std::size_t k = s_.find(sep);
        std::string_view t = s_.substr(0, k);
        s_.remove_prefix(k == std::string_view::npos ? s_.size() : k + 1);
        return t;
    }
    // The bits of the next eight or four bytes (zeros past the end) as a
    // real: any value, NaN and infinities included.
    double f64() {
        std::uint64_t u = 0;
        const std::string_view b = take(8);
        std::memcpy(&u, b.data(), b.size());
        return std::bit_cast<double>(u);
    }
    float f32() {
        std::uint32_t u = 0;
        const std::string_view b = take(4);
        std::memcpy(&u, b.data(), b.size());
        return std::bit_cast<float>(u);
    }
    std::string_view take(std::size_t n) {
        std::string_view t = s_.substr(0, n);
        s_.remove_prefix(t.size());
        return t;
    }
    std::string_view rest() {
        std::string_view t = s_;
        s_ = {};
        return t;
    }

private:
    std::string_view s_;
};

}  // namespace fuzz
