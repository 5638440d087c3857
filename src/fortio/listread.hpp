// List-directed input (READ(u,*)).
//
// One ListRead is one READ statement: values are separated by blanks or
// commas, "r*v" repeats v r times, "r*" or an empty field between commas is
// a null value that leaves its target unchanged, "/" ends the statement
// leaving the remaining targets unchanged, a statement may continue over
// several lines, D exponents are accepted, and quoted texts or bare words
// are read into strings. When the statement is done the rest of its last
// line is discarded.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "fortio/format.hpp"

namespace fortio {

class TextFile;

// Source of lines: returns false at the end of the input.
using LineSource = std::function<bool(std::string&)>;
// The lines of a text in memory (LF or CRLF ends; a last line without one
// counts); the text must outlive the source.
LineSource lines_of(std::string_view text);

// Reads one statement's worth of values into the targets. Throws ReadError
// (end_of_file set) when the input ends before the targets are satisfied,
// and ReadError on a value that does not fit its target.
void list_read(TextFile& file, std::initializer_list<Target> targets);
void list_read(std::string_view text, std::initializer_list<Target> targets);
void list_read(const LineSource& next_line, std::initializer_list<Target> targets);

}  // namespace fortio
