// The column-key sort tool: key orders, stability, short lines, numbers,
// the merge of runs for input larger than memory, and its failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "sorter.hpp"
#include "support/process.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

void write_file(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

std::string join(const std::vector<std::string>& lines, const char* eol = "\r\n") {
    std::string s;
    for (const auto& l : lines) s += l + eol;
    return s;
}

std::string sorted(const std::vector<std::string>& args, const std::string& input, std::size_t limit = 64 << 20) {
    write_file("in.txt", input);
    std::vector<std::string> a = args;
    a.push_back("in.txt");
    a.push_back("out.txt");
    cmsort::Options o;
    std::string err;
    EXPECT_TRUE(cmsort::parse_args(a, o, err)) << err;
    o.memory_limit = limit;
    EXPECT_EQ(cmsort::sort_file(o, err), 0) << err;
    return fortio::read_all_text("out.txt");
}

TEST(Cmsort, KeyOrdersTable) {
    support::ScratchDir dir;
    // Fixed columns as the text import writes them: column, row, level in
    // I4 at 1, 5 and 9.
    std::vector<std::string> in{
        "   2   1   1 a", "   1   2   1 b", "   1   1   2 c", "   1   1   1 d", "   2   2   1 e",
        "  -1   1   1 f", "   1   1   1 g",  // equal keys to "d": stays after it
    };
    struct Case {
        std::vector<std::string> keys;
        std::vector<std::string> out;
    } cases[] = {
        {{"/N=9,4", "/N=5,4", "/N=1,4"},
         {"  -1   1   1 f", "   1   1   1 d", "   1   1   1 g", "   2   1   1 a", "   1   2   1 b", "   2   2   1 e",
          "   1   1   2 c"}},
        {{"/S=1,4", "/S=9,4", "/S=5,4"},
         // text order: "  -1" < "   1" < "   2" (blank before "-" before digits)
         {"   1   1   1 d", "   1   1   1 g", "   1   2   1 b", "   1   1   2 c", "   2   1   1 a", "   2   2   1 e",
          "  -1   1   1 f"}},
        {{"/S=14,1"}, {"   2   1   1 a", "   1   2   1 b", "   1   1   2 c", "   1   1   1 d", "   2   2   1 e",
                       "  -1   1   1 f", "   1   1   1 g"}},
    };
    for (const auto& c : cases) EXPECT_EQ(sorted(c.keys, join(in)), join(c.out)) << c.keys.front();
}

TEST(Cmsort, ShortLinesNumbersAndLineEnds) {
    support::ScratchDir dir;
    // Short lines are blank-padded: "b" sorts before "ba" on a 2-column key.
    EXPECT_EQ(sorted({"/S=1,2"}, join({"ba", "b", "a", ""})), join({"", "a", "b", "ba"}));
    // Numbers: signs, decimals, exponents, blank and unreadable fields as 0.
    EXPECT_EQ(sorted({"/N=1,8"}, join({"  10", "  -2.5", "   1e1x", "", " abc", "   -10", "  3.25"}, "\n")),
              join({"   -10", "  -2.5", "", " abc", "  3.25", "  10", "   1e1x"}, "\n"));
    // The input's first line end is the output's; a last line without one gets it.
    EXPECT_EQ(sorted({"/S=1,1"}, "b\na\r\nc"), "a\nb\nc\n");
    // Empty input, empty output.
    EXPECT_EQ(sorted({"/S=1,1"}, ""), "");
}

TEST(Cmsort, MergesRunsStably) {
    support::ScratchDir dir;
    // About 400 KB against a limit of 4 KB: some hundred runs, merged in
    // more than one pass.
    std::mt19937 rng(7);
    std::vector<std::string> lines;
    for (int i = 0; i < 12000; ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%4d%4d %06d", static_cast<int>(rng() % 50), static_cast<int>(rng() % 7), i);
        lines.push_back(buf);
    }
    std::vector<std::string> want = lines;
    std::stable_sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) {
        int ka = std::stoi(a.substr(4, 4)), kb = std::stoi(b.substr(4, 4));
        if (ka != kb) return ka < kb;
        return std::stoi(a.substr(0, 4)) < std::stoi(b.substr(0, 4));
    });
    EXPECT_EQ(sorted({"/N=5,4", "/N=1,4"}, join(lines), 4096), join(want));
    // No run files left beside the output.
    int files = 0;
    for (auto& e : fs::directory_iterator(".")) files += e.exists();
    EXPECT_EQ(files, 2);
}

TEST(Cmsort, CommandLineAndFailures) {
    support::ScratchDir dir;
    write_file("in.txt", "b\r\na\r\n");
    auto run = [&](std::vector<std::string> a) { return support::run_process(support::bin("cmsort"), a, dir.path()); };
    auto r = run({"/S=1,1", "in.txt", "out.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fortio::read_all_text(dir.file("out.txt")), "a\r\nb\r\n");
    // Sorting a file onto itself.
    r = run({"/S=1,1", "out.txt", "out.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"/S=1,1", "missing.txt", "out2.txt"}, 1},
        {{"/S=1,1", "in.txt", "nofolder/out2.txt"}, 1},
        {{"/S=0,1", "in.txt", "out2.txt"}, 2},
        {{"/S=1", "in.txt", "out2.txt"}, 2},
        {{"/X=1,1", "in.txt", "out2.txt"}, 2},
        {{"in.txt", "out2.txt"}, 2},
        {{"/S=1,1", "in.txt"}, 2},
        {{"/S=1,1", "in.txt", "out2.txt", "/N=1,1"}, 2},
    };
    for (const auto& c : cases) {
        r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1];
        EXPECT_NE(r.err.find("cmsort: "), std::string::npos);
        EXPECT_FALSE(fs::exists(dir.path() / "out2.txt"));
    }
    // Absolute paths are file names, not options.
    r = run({"/S=1,1", fs::absolute(dir.file("in.txt")).string(), fs::absolute(dir.file("abs.txt")).string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fortio::read_all_text(dir.file("abs.txt")), "a\r\nb\r\n");
    // A key far longer than the lines compares only what the lines hold.
    r = run({"/S=1,999999999", "/S=999999999,999999999", "in.txt", "long.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fortio::read_all_text(dir.file("long.txt")), "a\r\nb\r\n");
    // A failed sort leaves an earlier output alone.
    write_file("out3.txt", "old");
    fs::create_directory("in_dir");
    EXPECT_EQ(run({"/S=1,1", "in_dir", "out3.txt"}).status, 1);
    EXPECT_EQ(fortio::read_all_text(dir.file("out3.txt")), "old");
}

}  // namespace
