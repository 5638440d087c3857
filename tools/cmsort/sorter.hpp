// Column-key sort of text files.
//
//   cmsort KEY... INPUT OUTPUT
//
// KEY is /S=start,length (text: the bytes of those columns, blank-padded
// when a line is shorter, compared as unsigned bytes) or /N=start,length
// (number: the columns read as a signed decimal number, blank or
// unreadable fields as 0). Columns count from 1; the keys are in priority
// order. The sort is stable: lines with equal keys keep their input order.
// Lines end with LF or CRLF; the output uses the line end of the input's
// first line. Input larger than the memory limit is sorted in runs that are
// merged. The output is written under a temporary name in its folder and
// renamed when complete. Exit status 0 on success, 1 on a file error, 2 on
// a bad command line; messages go to stderr.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace cmsort {

struct Key {
    enum class Kind { Text, Number } kind = Kind::Text;
    int start = 1;   // first column, 1-based
    int length = 1;  // columns
};

struct Options {
    std::vector<Key> keys;
    std::string input, output;
    std::size_t memory_limit = std::size_t(64) << 20;  // bytes of lines held at once
};

// Parses the arguments after the program name. False with `error` set on
// a bad command line.
bool parse_args(const std::vector<std::string>& args, Options& opt, std::string& error);

// Sorts opt.input into opt.output. 0 on success, else 1 with `error` set.
int sort_file(const Options& opt, std::string& error);

// The whole tool: parse, sort, report. Returns the exit status.
int run(const std::vector<std::string>& args);

}  // namespace cmsort
