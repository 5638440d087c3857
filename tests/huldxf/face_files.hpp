// The two files of an output root as the tests read them: the face
// records of a face file (its framing checked), the lines of a DXF file,
// and what ezdxf's strict reader (readback.py) makes of it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/record_layout.hpp"
#include "programs/huldxf/faces.hpp"
#include "support/process.hpp"
#include "support/scratch_dir.hpp"

namespace huldxf_test {

inline std::vector<std::string> crlf_lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            out.push_back(text.substr(at) + "<no CRLF>");
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// The face records of a face file, its framing checked on the way.
inline std::vector<huldxf::FaceRecord> face_records(const std::string& file) {
    const std::vector<std::byte> b = fortio::read_all_bytes(file);
    std::vector<huldxf::FaceRecord> out;
    EXPECT_GE(b.size(), 12u);
    if (b.size() < 12) return out;
    EXPECT_EQ(fortio::get_i32(b, 0), 4);
    EXPECT_EQ(fortio::get_i32(b, 4), 4);
    EXPECT_EQ(fortio::get_i32(b, 8), 4);
    EXPECT_EQ((b.size() - 12) % 56, 0u) << file;
    for (std::size_t at = 12; at + 56 <= b.size(); at += 56) {
        EXPECT_EQ(fortio::get_i32(b, at), 48);
        EXPECT_EQ(fortio::get_i32(b, at + 52), 48);
        huldxf::FaceRecord r;
        fortio::layout::decode(fortio::CBytes(b).subspan(at + 4, 48), r);
        out.push_back(r);
    }
    return out;
}

inline std::vector<std::string> folder_files(const support::ScratchDir& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// What the strict reader makes of a DXF file.
struct Readback {
    int status = -1;
    std::vector<std::string> lines;  // its output
    double volume = NAN;
};

inline bool have_reader() { return std::string(HULDXF_PYTHON).size() > 0; }

inline Readback read_back(const support::ScratchDir& dir, const std::string& file,
                          const huldxf::Grid& g = huldxf::Grid{}) {
    auto num = [](double v) {
        char b[64];
        std::snprintf(b, sizeof b, "%.17g", v);
        return std::string(b);
    };
    const support::ProcessResult p = support::run_process(
        HULDXF_PYTHON, {"-I", HULDXF_READBACK, file, num(g.XORIG), num(g.YORIG), num(g.ZORIG)}, dir.path());
    Readback r;
    r.status = p.status;
    std::istringstream in(p.out);
    for (std::string l; std::getline(in, l);) {
        r.lines.push_back(l);
        if (l.rfind("volume ", 0) == 0) r.volume = std::stod(l.substr(7));
    }
    if (p.status != 0 && p.status != 1) ADD_FAILURE() << "readback: " << p.err;
    return r;
}

#define REQUIRE_READER() \
    if (!have_reader()) GTEST_SKIP() << "no ezdxf under /usr/bin/python3 (scripts/setup installs python3-ezdxf)"

}  // namespace huldxf_test
