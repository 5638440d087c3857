// Fortran-style formatted output and input.
//
// A Format is parsed once from an edit-descriptor list such as
//   "(1X,I5,2F10.3,' label ',A,T40,E12.4)"
// and applied many times. Supported: Iw, Iw.m, Fw.d, Ew.d, Aw, A, nX, Tn,
// quoted literals ('..' or ".."), Hollerith nH, repeat counts, nested groups,
// "/" (record break) and format reversion to the last top-level group when
// values remain. A number too wide for its field prints as w asterisks; Fw.d
// rounds exact ties half away from zero (F10.0 of 1234.5 gives "1235."); a
// "0" goes before the point when there is room.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fortio {

// One output value. Reals are held as double: a 4-byte real converts exactly.
struct Value {
    enum class Kind { Int, Real, Text } kind;
    std::int64_t i = 0;
    double r = 0;
    std::string_view s;
    Value(int v) : kind(Kind::Int), i(v) {}
    Value(long v) : kind(Kind::Int), i(v) {}
    Value(long long v) : kind(Kind::Int), i(v) {}
    Value(unsigned v) : kind(Kind::Int), i(v) {}
    Value(unsigned long v) : kind(Kind::Int), i(static_cast<std::int64_t>(v)) {}
    Value(unsigned long long v) : kind(Kind::Int), i(static_cast<std::int64_t>(v)) {}
    Value(float v) : kind(Kind::Real), r(v) {}
    Value(double v) : kind(Kind::Real), r(v) {}
    Value(std::string_view v) : kind(Kind::Text), s(v) {}
    Value(const char* v) : kind(Kind::Text), s(v) {}
    Value(const std::string& v) : kind(Kind::Text), s(v) {}
};

// Where formatted or list-directed input stores a field.
using Target = std::variant<std::int32_t*, std::int64_t*, float*, double*, std::string*>;

class FormatError : public std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// A field that cannot be decoded (the IOSTAT > 0 of a READ).
class ReadError : public std::runtime_error {
public:
    explicit ReadError(const std::string& what, bool end_of_file = false)
        : std::runtime_error(what), end_of_file(end_of_file) {}
    bool end_of_file;
};

class Format {
public:
    explicit Format(std::string_view spec);  // throws FormatError
    ~Format();
    Format(const Format&);
    Format(Format&&) noexcept;
    Format& operator=(const Format&);
    Format& operator=(Format&&) noexcept;

    // The records (lines, without line ends) produced for these values.
    std::vector<std::string> write(std::span<const Value> values) const;
    // Convenience for a format that produces exactly one record.
    std::string line(std::initializer_list<Value> values) const;

    // Fixed-column reading of one record: Iw, Fw.d (implied decimal point when
    // the field has none), Ew.d, Aw, nX, Tn. Blanks inside a numeric field are
    // ignored and a blank field reads as 0; a short line is padded with
    // blanks. Aw stores its w characters; A without a width stores the rest of
    // the record. Throws ReadError on a malformed field or when the targets
    // need more than one record; FormatError when a descriptor does not suit
    // its target.
    void read(std::string_view record, std::initializer_list<Target> targets) const;
    // The same for a list of targets built at run time.
    void read(std::string_view record, std::span<const Target> targets) const;

    struct Item;  // parsed descriptor (opaque)
private:
    std::vector<Item> items_;
    std::size_t reversion_ = 0;
    bool has_data_ = false;
};

// Single-descriptor formatting, the building blocks of Format.
std::string fmt_i(std::int64_t v, int w, int m = -1);
// The same appended to `out`, for writers that reuse one buffer.
void append_i(std::string& out, std::int64_t v, int w, int m = -1);
void append_f(std::string& out, double v, int w, int d);
std::string fmt_f(double v, int w, int d);
// `a` (finite, not negative) times 10^d rounded half away from zero, in
// exact integer arithmetic on the binary value: the digits Fw.d shows. False
// (q unset) for d outside 0..9, a negative or not finite, or a * 10^d of
// 9e18 or more.
bool scaled_round(double a, int d, std::uint64_t& q);
std::string fmt_e(double v, int w, int d);
std::string fmt_a(std::string_view s, int w);

// Decodes a real written in Fortran input form, without blanks:
// [sign] digits [. digits] [exponent], the exponent being E, D or Q with an
// optional sign, or a bare sign, followed by digits. Without a point the
// last `implied` digits are decimals. Stores into *d and/or *f (each rounded
// once from the decimal text). False, nothing stored, when malformed or out
// of range.
bool decode_real(std::string_view text, int implied, double* d, float* f);

// Decodes an integer without blanks: [sign] digits. False when malformed or
// beyond the 8-byte range (refused before it could wrap).
bool decode_integer(std::string_view text, std::int64_t& v);

}  // namespace fortio
