/*
 * Turns numbers and text into fixed-width fields and back, driven by Fortran-style format texts. A
 * constructor parses the text once into a flat list of items in which groups stay as bracket
 * pairs; write and read then walk that list, sharing the group counter, the column moves and a
 * work budget. Writing sends each value through one of the append functions and lays the field
 * into the current record. Reading cuts fields out of a single record and decodes them into typed
 * targets. The append and decode functions hold no state, so single fields can be made or decoded
 * without a parsed format.
 */
#include "fortio/format.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fortio {

// Rounds a * 10^d to an integer, half away from zero, working on the bits of the double so that no
// intermediate rounding occurs. For 0.125 and d = 2 the value is 1 * 2^-3, the product is 100, and
// 100 / 8 = 12.5 gives q = 13. On false, q is left as it was and the caller must convert another
// way.
bool scaled_round(double a, int d, std::uint64_t& q) {
    static constexpr std::uint64_t kScale[10] = {1,      10,      100,      1000,      10000,
                                                 100000, 1000000, 10000000, 100000000, 1000000000};
    // The range of d is tested before it indexes the table. The negated comparisons also turn away
    // NaN, which fails every comparison. The upper bound keeps the rounded product inside 64 bits.
    if (d < 0 || d > 9 || !(a >= 0) || !(a < 9.0e18 / static_cast<double>(kScale[d]))) return false;
    q = 0;
    if (a == 0) return true;
    // a = mant * 2^e with mant odd.
    const auto bits = std::bit_cast<std::uint64_t>(a);
    // With a negative already refused, the bits above the fraction are the exponent alone, with no
    // sign to mask off.
    const int biased = static_cast<int>(bits >> 52);
    std::uint64_t mant = bits & ((std::uint64_t(1) << 52) - 1);
    // A subnormal has exponent field 0 and no hidden leading bit, so it takes the fixed exponent
    // -1074 and its fraction as it stands.
    int e = biased == 0 ? -1074 : biased - 1075;
    if (biased != 0) mant |= std::uint64_t(1) << 52;
    // Dropping trailing zero bits makes the mantissa as small as possible, which lets more values
    // take the 64-bit path. The mantissa is not zero here, since zero returned above.
    const int tz = std::countr_zero(mant);
    mant >>= tz;
    e += tz;
    if (e < 0 && e > -64 && mant < (std::uint64_t(1) << 32)) {
        // A 4-byte real's digits: the product and the shift fit in 64 bits.
        const int s = -e;
        // The mantissa is below 2^32 and the scale at most 10^9, so the product stays below 2^62.
        const std::uint64_t p = mant * kScale[d];
        q = p >> s;
        // The highest bit shifted out is worth one half, so when it is set the remainder is at
        // least a half and the result goes up.
        if (((p >> (s - 1)) & 1) != 0) ++q;
        return true;
    }
    // 53 bits times 10^9 can reach about 2^83, hence the 128-bit product.
    const unsigned __int128 p = static_cast<unsigned __int128>(mant) * kScale[d];
    // A whole number needs no rounding, and the range check at the top ensures that the shifted
    // product fits q. For a shift of 128 or more neither branch runs: the value is then far below
    // one half and q stays 0.
    if (e >= 0) {
        q = static_cast<std::uint64_t>(p << e);
    } else if (-e < 128) {
        const int s = -e;
        q = static_cast<std::uint64_t>(p >> s);
        const unsigned __int128 r = p & ((static_cast<unsigned __int128>(1) << s) - 1);
        if (r >= (static_cast<unsigned __int128>(1) << (s - 1))) ++q;
    }
    return true;
}

// ------------------------------------------------------------ parsed items

struct Format::Item {
    // Open and Close bracket a group in the flat item list. The kinds from Lit on, and X and the T
    // family, consume no value.
    enum class K : std::uint8_t { I, F, E, D, A, X, T, TL, TR, Lit, Slash, Colon, Open, Close };
    explicit Item(K kind) : k(kind) {}
    K k;
    int rep = 1;     // repeat count (data items, "/" and groups)
    // X, T, TL and TR keep their count or column in this field too, so 3X is one item that moves
    // by 3 and not three items.
    int w = -1;      // field width; -1 for A without a width
    int d = -1;      // decimals (F, E, D) or minimum digits (I, -1 when absent)
    std::string lit; // literal text
    // The kinds that take one value or target per repeat. A format without any of them cannot be
    // run again for values left over.
    bool data() const { return k == K::I || k == K::F || k == K::E || k == K::D || k == K::A; }
};

namespace {

constexpr int kMaxWidth = 500;  // keeps every conversion inside a stack buffer
constexpr int kMaxDepth = 32;   // groups open at once

// What one write or read may cost. Repeat counts multiply through nested
// groups, so a short format could otherwise run for minutes or ask for
// gigabytes; beyond these it is a format error.
constexpr std::size_t kMaxSteps = std::size_t(1) << 24;         // items walked
constexpr std::size_t kMaxRecords = std::size_t(1) << 20;       // records written
constexpr std::size_t kMaxRecordLength = std::size_t(1) << 16;  // characters of one record
constexpr std::size_t kMaxOutput = std::size_t(1) << 26;        // characters of all records

using Item = Format::Item;
using K = Format::Item::K;

// Changes ASCII letters only, whatever the locale.
char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Marks a field whose value does not fit. Width 0 still gives one star, so the failure shows.
void put_stars(std::string& out, int w) { out.append(static_cast<std::size_t>(w < 1 ? 1 : w), '*'); }

// The parser limits widths already, but the single-field functions come here without it. The stack
// buffers of the conversions rely on this bound.
void check_wd(int w, int d) {
    if (w < 0 || w > kMaxWidth || d < 0 || d > kMaxWidth) throw FormatError("field width out of range");
}

// Number of binary fraction digits of a finite a >= 0 (0 for an integer).
// a = N / 2^k with N odd, so its exact decimal expansion has k fraction
// digits, the last of which is a 5.
int frac_bits(double a) {
    if (a == 0) return 0;
    int e = 0;
    double m = std::frexp(a, &e);  // a = m * 2^e, 0.5 <= m < 1
    // Scaling by 2^53 makes the whole mantissa an integer, so the conversion loses nothing.
    auto mant = static_cast<std::uint64_t>(std::ldexp(m, 53));
    // For 0.125, frexp gives 0.5 and e = -2, the scaled mantissa is 2^52 with 52 trailing zeros,
    // and k = 53 + 2 - 52 = 3, the three decimals of 0.125. A negative result means a whole
    // number.
    int k = 53 - e - std::countr_zero(mant);
    return k > 0 ? k : 0;
}

// Adds one unit in the last digit of the decimal text s[0, n), carrying over
// "." ; returns the new length (one more when a digit was prepended).
std::size_t increment_digits(char* s, std::size_t n) {
    std::size_t i = n;
    // Nines turn to 0 and carry to the left until another digit takes the one: "1.99" becomes
    // "2.00".
    while (i > 0) {
        --i;
        if (s[i] == '.') continue;
        if (s[i] == '9') {
            s[i] = '0';
            continue;
        }
        ++s[i];
        return n;
    }
    // The text was all nines: "9.99" is now "0.00" and becomes "10.00". The buffer must have room
    // for this extra character.
    std::memmove(s + 1, s, n);
    s[0] = '1';
    return n + 1;
}

// Picks the long or short name by the width: "-Infinity" takes 9 characters and "Infinity" 8. A
// width of 0 gets the long name, and a field too narrow even for the short one is filled with
// stars. NaN shows no sign.
void put_nonfinite(std::string& out, double v, int w) {
    const char* t;
    if (std::isnan(v))
        t = "NaN";
    else if (v < 0)
        t = w >= 9 || w == 0 ? "-Infinity" : "-Inf";
    else
        t = w >= 8 || w == 0 ? "Infinity" : "Inf";
    int n = static_cast<int>(std::strlen(t));
    if (w == 0) w = n;
    if (n > w) return put_stars(out, w);
    out.append(static_cast<std::size_t>(w - n), ' ');
    out.append(t);
}

// `a` (not negative) with `d` decimals, correctly rounded (ties to even,
// as the C library does), into `buf`; the length.
std::size_t fixed_digits(char* buf, std::size_t size, double a, int d) {
    // The longest text is about 309 whole digits, the point and 501 decimals, which the callers'
    // buffers hold.
    const auto r = std::to_chars(buf, buf + size, a, std::chars_format::fixed, d);
    return static_cast<std::size_t>(r.ptr - buf);
}

// `a` (not negative) rounded to `d` decimals, half away from zero, in the
// digits the C library's "%.*f" would show; exact integer arithmetic on the
// binary value. False (nothing written) outside the range it covers:
// d > 9, or a * 10^d of 9e18 or more.
constexpr std::uint64_t kPow10[10] = {1,      10,      100,      1000,      10000,
                                      100000, 1000000, 10000000, 100000000, 1000000000};

// Splits the scaled integer into whole part and fraction and writes both without floating-point
// work. For 2.045 and d = 2 the binary value decides whether q is 204 or 205, not the decimal text
// a reader sees.
bool exact_fixed(char* buf, std::size_t& n, double a, int d) {
    std::uint64_t q = 0;  // a * 10^d rounded
    if (!scaled_round(a, d, q)) return false;
    const std::uint64_t whole = q / kPow10[d], frac = q % kPow10[d];
    char digits[24];
    int k = 0;
    std::uint64_t w = whole;
    // Digits come out lowest first and are reversed below. The do loop gives a whole part of 0 its
    // "0".
    do {
        digits[k++] = static_cast<char>('0' + w % 10);
        w /= 10;
    } while (w != 0);
    n = 0;
    while (k > 0) buf[n++] = digits[--k];
    if (d > 0) {
        buf[n++] = '.';
        // Each position is computed from its own power of ten, which keeps leading zeros: a
        // fraction of 45 with d = 3 gives "045".
        for (int i = d - 1; i >= 0; --i) {
            buf[n + static_cast<std::size_t>(i)] = static_cast<char>('0' + frac / kPow10[d - 1 - i] % 10);
        }
        n += static_cast<std::size_t>(d);
    }
    return true;
}

// The powers up to 10^22 are exact doubles and come from a table built on first use; larger ones
// come from pow.
double power_of_ten(int w) {
    static const auto table = [] {
        std::array<double, 23> p{};
        double v = 1.0;
        for (double& e : p) {
            e = v;
            v *= 10.0;  // exact up to 10^22
        }
        return p;
    }();
    return w < static_cast<int>(table.size()) ? table[static_cast<std::size_t>(w)] : std::pow(10.0, w);
}

}  // namespace

// Iw and Iw.m, where a negative m means no minimum digit count. For v = -7, w = 6, m = 3 there is
// one digit, padded to three, and the sign makes the length 4, so the field is "  -007". Width 0
// takes just the length needed.
void append_i(std::string& out, std::int64_t v, int w, int m) {
    check_wd(w, m < 0 ? 0 : m);
    char dig[24];
    int n = 0;
    // Negating as unsigned keeps the most negative 64-bit value from overflowing.
    std::uint64_t u = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    while (u != 0) {
        dig[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    }
    if (m < 0 && n == 0) dig[n++] = '0';  // Iw of 0 prints "0"; Iw.0 prints blanks
    // Only the real digits go into the small buffer; the zeros that m asks for are counted here
    // and appended directly.
    int digits = n > m ? n : m;
    int len = digits + (v < 0 ? 1 : 0);
    // With w = 0 and m = 0, the value 0 has no characters at all and becomes a single blank.
    if (w == 0) w = len > 0 ? len : 1;
    if (len > w) return put_stars(out, w);
    out.append(static_cast<std::size_t>(w - len), ' ');
    if (v < 0) out.push_back('-');
    out.append(static_cast<std::size_t>(digits - n), '0');
    while (n > 0) out.push_back(dig[--n]);
}

// Fw.d, rounded half away from zero. The integer path serves the usual cases; the rest goes to the
// library, with exact ties handled by hand since the library rounds them to even. The field always
// shows a decimal point, also for d = 0.
void append_f(std::string& out, double v, int w, int d) {
    check_wd(w, d);
    if (!std::isfinite(v)) return put_nonfinite(out, v, w);
    bool neg = std::signbit(v);
    double a = std::fabs(v);
    // Values of w or more integer digits never fit: skip converting them.
    if (w > 0 && w < 300 && a >= power_of_ten(w)) return put_stars(out, w);
    char buf[2 * kMaxWidth + 340];
    std::size_t n;
    if (!exact_fixed(buf, n, a, d)) {
        // For 2^-11 = 0.00048828125 and d = 10 there are 11 binary fraction digits, so it is a
        // tie. The 11-decimal text loses its last 5, and raising the rest gives 0.0004882813.
        if (frac_bits(a) == d + 1) {
            // An exact tie: the expansion with d+1 decimals is exact and ends
            // in 5; round half away from zero (the C library would round to
            // even).
            n = fixed_digits(buf, sizeof buf, a, d + 1);
            --n;
            if (d == 0) --n;  // drop the "." too: "1234.5" -> "1234"
            n = increment_digits(buf, n);
        } else {
            n = fixed_digits(buf, sizeof buf, a, d);
        }
    }
    // Appended after the rounding because neither conversion writes a point when d is 0.
    if (d == 0) buf[n++] = '.';
    // Minus sign only when a nonzero digit shows.
    if (neg) {
        // With d = 1, -0.04 rounds to "0.0" and is shown without a sign.
        bool nonzero = false;
        for (std::size_t i = 0; i < n; ++i)
            if (buf[i] >= '1' && buf[i] <= '9') nonzero = true;
        neg = nonzero;
    }
    const char* s = buf;
    // The "0" before the point is optional (kept when d == 0: "0.").
    bool optional_zero = n >= 2 && buf[0] == '0' && buf[1] == '.' && d > 0;
    int len = static_cast<int>(n) + (neg ? 1 : 0);
    // 0.25 in F3.2 makes "0.25", one character too many, and is shown as ".25". The zero goes only
    // when the width demands it, and so never for width 0.
    if (optional_zero && w > 0 && len > w) {
        ++s;
        --n;
        --len;
    }
    if (w == 0) w = len;
    if (len > w) return put_stars(out, w);
    out.append(static_cast<std::size_t>(w - len), ' ');
    if (neg) out.push_back('-');
    out.append(s, n);
}

namespace {

// Ew.d / Dw.d: optional sign, "0.", d digits, then "E+xx", or "+xxx" when
// the exponent needs three digits.
void append_e(std::string& out, double v, int w, int d, char letter) {
    // The digits are found first, as a fraction 0.ddd with its power of ten, and laid out
    // afterwards. Exact ties are looked for separately so that they round away from zero, as in F
    // fields.
    check_wd(w, d);
    if (!std::isfinite(v)) return put_nonfinite(out, v, w);
    // Without a digit after the point the form has nothing to show, so the field is stars.
    if (d < 1) return put_stars(out, w);
    bool neg = std::signbit(v) && v != 0;
    double a = std::fabs(v);
    char buf[2 * kMaxWidth + 340];
    char digits[kMaxWidth + 2];
    int exp10 = 0;  // value = 0.digits * 10^exp10
    if (a == 0) {
        std::memset(digits, '0', static_cast<std::size_t>(d));
    } else {
        bool tie = false;
        int k = frac_bits(a);
        // A value with a binary fraction. For 0.125 and d = 2, k is 3 and the print is "1.25e-01":
        // x = -1 equals d - k and the last digit is 5, so it is a tie. The digits "12" then become
        // "13".
        if (k > 0) {
            // With d+1 significant digits the print is exact exactly when
            // the last of them sits at the k-th decimal.
            int n = std::snprintf(buf, sizeof buf, "%.*e", d, a);
            const char* e = std::strchr(buf, 'e');
            int x = std::atoi(e + 1);
            if (x == d - k && e[-1] == '5') {
                tie = true;
                // mantissa digits: buf[0], buf[2..2+d-1) -> first d digits
                digits[0] = buf[0];
                std::memcpy(digits + 1, buf + 2, static_cast<std::size_t>(d - 1));
                // The library writes one digit before the point and this form writes none, so the
                // exponent is one higher.
                exp10 = x + 1;
            }
            (void)n;
        } else {
            // A whole number is a tie when the digit after the first d is 5 and only zeros follow.
            // 1250 with d = 2 has the digits "12" and then "50", and becomes 0.13E+04.
            int n = std::snprintf(buf, sizeof buf, "%.0f", a);  // exact integer digits
            if (n > d && buf[d] == '5') {
                bool rest_zero = true;
                for (int i = d + 1; i < n; ++i)
                    if (buf[i] != '0') rest_zero = false;
                if (rest_zero) {
                    tie = true;
                    std::memcpy(digits, buf, static_cast<std::size_t>(d));
                    exp10 = n;
                }
            }
        }
        if (tie) {
            // A carry out of the first digit turns "99" into "100". Only the first d digits are
            // used, so raising the exponent makes up for the one dropped.
            if (increment_digits(digits, static_cast<std::size_t>(d)) > static_cast<std::size_t>(d)) ++exp10;
        } else {
            // No tie, so the library's rounding to the nearest is the wanted one.
            std::snprintf(buf, sizeof buf, "%.*e", d - 1, a);
            digits[0] = buf[0];
            const char* e = std::strchr(buf, 'e');
            if (d > 1) std::memcpy(digits + 1, buf + 2, static_cast<std::size_t>(d - 1));
            exp10 = std::atoi(e + 1) + 1;
        }
    }
    int ax = exp10 < 0 ? -exp10 : exp10;
    if (ax > 999) return put_stars(out, w);
    char ex[6];
    // Both forms are four characters long, because the letter gives way to the third exponent
    // digit: "E+05" but "-199". The length count and the final append depend on this.
    if (ax <= 99)
        std::snprintf(ex, sizeof ex, "%c%c%02d", letter, exp10 < 0 ? '-' : '+', ax);
    else
        std::snprintf(ex, sizeof ex, "%c%03d", exp10 < 0 ? '-' : '+', ax);
    int len = (neg ? 1 : 0) + 1 + d + 4;  // without the optional "0"
    // The leading zero is printed when there is room for it. 12.5 in E10.3 needs 8 characters
    // without it, so the field is " 0.125E+02".
    bool zero = w == 0 || len + 1 <= w;
    if (zero) ++len;
    if (w == 0) w = len;
    if (len > w) return put_stars(out, w);
    out.append(static_cast<std::size_t>(w - len), ' ');
    if (neg) out.push_back('-');
    if (zero) out.push_back('0');
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(d));
    out.append(ex, 4);
}

// Text wider than the field keeps its first w characters; shorter text is moved to the right edge.
// A negative width takes the text as it is.
void append_a(std::string& out, std::string_view s, int w) {
    if (w < 0) {
        out.append(s);
        return;
    }
    auto uw = static_cast<std::size_t>(w);
    if (s.size() >= uw) {
        out.append(s.substr(0, uw));
    } else {
        out.append(uw - s.size(), ' ');
        out.append(s);
    }
}

// ------------------------------------------------------------ parser

struct Parser {
    // Reads a format text from left to right and appends to the caller's item list. p is the next
    // character to look at, and errors report it as a column counted from 1.
    std::string_view s;
    std::size_t p = 0;
    std::vector<Item>& items;
    // Index of the group a write goes back to when values remain after the last item; 0, the start
    // of the format, when there is no group at the top level.
    std::size_t reversion = 0;

    [[noreturn]] void fail(const std::string& why) const {
        throw FormatError("format " + std::string(s) + ": " + why + " at column " + std::to_string(p + 1));
    }
    void blanks() {
        while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
    }
    bool digit() const { return p < s.size() && s[p] >= '0' && s[p] <= '9'; }
    int number() {
        blanks();
        if (!digit()) fail("number expected");
        long n = 0;
        while (digit()) {
            n = n * 10 + (s[p++] - '0');
            // Checked after every digit, so a long run of digits cannot overflow.
            if (n > 100000) fail("number too large");
        }
        return static_cast<int>(n);
    }
    int width() {
        int w = number();
        if (w > kMaxWidth) fail("field too wide");
        return w;
    }

    // Parses items up to the matching ")" (or the end when top level).
    void list(int depth) {
        for (;;) {
            blanks();
            if (p >= s.size()) {
                if (depth > 0) fail("missing )");
                return;
            }
            char c = s[p];
            // Commas are just skipped, which makes them optional wherever the descriptors can be
            // told apart without them.
            if (c == ',') {
                ++p;
                continue;
            }
            if (c == ')') {
                if (depth == 0) fail("unbalanced )");
                ++p;
                return;
            }
            // -1 stands for no count, which differs from a written 0: a missing count mostly means
            // 1, and some descriptors allow none.
            int n = -1;
            if (digit()) {
                n = number();
                blanks();
                if (p >= s.size()) fail("descriptor expected");
                c = s[p];
            }
            if (c == '\'' || c == '"') {
                if (n >= 0) fail("count before a literal");
                ++p;
                Item it{K::Lit};
                for (;;) {
                    if (p >= s.size()) fail("unterminated literal");
                    // The quote that opened the literal, doubled, stands for itself, so 'it''s'
                    // gives it's. The other kind of quote is ordinary text.
                    if (s[p] == c) {
                        if (p + 1 < s.size() && s[p + 1] == c) {
                            it.lit.push_back(c);
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    it.lit.push_back(s[p++]);
                }
                items.push_back(std::move(it));
                continue;
            }
            ++p;
            switch (up(c)) {
                case '(': {
                    // Bounds the recursion here and keeps the open groups within the fixed stack
                    // used when the items are walked.
                    if (depth + 1 >= kMaxDepth) fail("groups nested too deeply");
                    std::size_t open = items.size();
                    // Each top-level group overwrites this, so the last one counts. In
                    // (I3,2(F5.1)) it is item 1, the opening bracket, and the count 2 applies
                    // again on every return.
                    if (depth == 0) reversion = open;
                    Item it{K::Open};
                    it.rep = n < 0 ? 1 : n;
                    items.push_back(it);
                    list(depth + 1);
                    items.push_back(Item{K::Close});
                    break;
                }
                case 'I': {
                    Item it{K::I};
                    it.rep = n < 0 ? 1 : n;
                    it.w = width();
                    blanks();
                    if (p < s.size() && s[p] == '.') {
                        ++p;
                        it.d = width();
                    }
                    items.push_back(it);
                    break;
                }
                case 'F':
                case 'E':
                case 'D': {
                    Item it{up(c) == 'F' ? K::F : up(c) == 'E' ? K::E : K::D};
                    it.rep = n < 0 ? 1 : n;
                    it.w = width();
                    blanks();
                    if (p >= s.size() || s[p] != '.') fail("decimals expected");
                    ++p;
                    it.d = width();
                    items.push_back(it);
                    break;
                }
                case 'A': {
                    Item it{K::A};
                    it.rep = n < 0 ? 1 : n;
                    blanks();
                    if (digit()) it.w = width();
                    items.push_back(it);
                    break;
                }
                case 'X': {
                    Item it{K::X};
                    // The count is stored as a distance, not as a repeat.
                    it.w = n < 0 ? 1 : n;
                    items.push_back(it);
                    break;
                }
                case 'T': {
                    if (n >= 0) fail("count before T");
                    Item it{K::T};
                    blanks();
                    if (p < s.size() && up(s[p]) == 'L') {
                        it.k = K::TL;
                        ++p;
                    } else if (p < s.size() && up(s[p]) == 'R') {
                        it.k = K::TR;
                        ++p;
                    }
                    it.w = number();
                    // Columns count from 1, and the move subtracts 1 from an unsigned number,
                    // which would wrap for 0.
                    if (it.k == K::T && it.w < 1) fail("T0");
                    items.push_back(it);
                    break;
                }
                case 'H': {
                    if (n < 1) fail("Hollerith count expected");
                    if (p + static_cast<std::size_t>(n) > s.size()) fail("Hollerith text too short");
                    Item it{K::Lit};
                    // The n characters are taken as they stand, so blanks, commas and quotes among
                    // them are text.
                    it.lit = std::string(s.substr(p, static_cast<std::size_t>(n)));
                    p += static_cast<std::size_t>(n);
                    items.push_back(std::move(it));
                    break;
                }
                case '/': {
                    Item it{K::Slash};
                    it.rep = n < 0 ? 1 : n;
                    items.push_back(it);
                    break;
                }
                case ':':
                    if (n >= 0) fail("count before :");
                    items.push_back(Item{K::Colon});
                    break;
                default:
                    // Steps back so that the reported column is that of the descriptor.
                    --p;
                    fail(std::string("unsupported descriptor '") + c + "'");
            }
        }
    }
};

// The record position after an X, T, TL or TR item (others leave it).
std::size_t moved(std::size_t pos, const Item& it) {
    const auto w = static_cast<std::size_t>(it.w);
    switch (it.k) {
        case K::X:
        case K::TR:
            return pos + w;
        case K::TL:
            // A move to the left stops at the start of the record.
            return pos > w ? pos - w : 0;
        case K::T:
            return w - 1;
        default:
            return pos;
    }
}

// The repeat counts of the groups open while the items are walked.
struct Groups {
    // An open group: the index of its opening item, and how many passes are left including the
    // current one.
    struct Level {
        std::size_t open;
        int left;
    };
    Level stack[kMaxDepth];
    int depth = 0;
    // Steps over the group bracket items[i] (repeating the group while its
    // count lasts); false, and i kept, when the item is no bracket.
    bool step(const Item& it, std::size_t& i) {
        if (it.k == K::Open) {
            if (depth == kMaxDepth) throw FormatError("format groups nested too deeply");
            stack[depth++] = {i, it.rep};
            ++i;
            return true;
        }
        if (it.k != K::Close) return false;
        // For 2(I3) the count goes from 2 to 1 at the first closing bracket and the group runs
        // again; at the second it reaches 0 and the level is dropped.
        if (depth > 0 && --stack[depth - 1].left > 0) {
            // Goes on behind the opening item, since meeting that again would push a second level
            // for the same group.
            i = stack[depth - 1].open + 1;
        } else {
            if (depth > 0) --depth;
            ++i;
        }
        return true;
    }
};

// Puts text at the current position of a record, blank-filling a gap left
// by X or T and overwriting what a T to the left passes over.
struct Record {
    // pos may lie beyond the end of text: moves change pos alone, and the gap becomes blanks only
    // when something is put there. A record that ends in X therefore gets no trailing blanks.
    std::string text;
    std::size_t pos = 0;
    void put(std::string_view s) {
        std::size_t end = pos + s.size();
        // Tested before the text grows, so that a far column such as T65537 is refused without
        // allocating for it.
        if (end > kMaxRecordLength)
            throw FormatError("format makes a record longer than " + std::to_string(kMaxRecordLength) +
                              " characters");
        if (pos > text.size()) text.resize(pos, ' ');
        if (end > text.size()) text.resize(end);
        if (!s.empty()) std::memcpy(text.data() + pos, s.data(), s.size());
        pos = end;
    }
    void move(const Item& it) { pos = moved(pos, it); }
};

// Counts the work of one write or read against the limits above.
struct Budget {
    std::size_t steps = 0, records = 0, output = 0;
    void step() {
        if (++steps > kMaxSteps)
            throw FormatError("format repeats too often: more than " + std::to_string(kMaxSteps) +
                              " items in one operation");
    }
    void record(const std::string& text) {
        // The size is added first, so a record that goes past the total is refused before it is
        // stored.
        output += text.size();
        if (++records > kMaxRecords || output > kMaxOutput)
            throw FormatError("format writes too much: more than " + std::to_string(kMaxRecords) + " records or " +
                              std::to_string(kMaxOutput) + " characters in one operation");
    }
};

const char* kind_name(const Value& v) {
    switch (v.kind) {
        case Value::Kind::Int:
            return "an integer";
        case Value::Kind::Real:
            return "a real";
        default:
            return "a text";
    }
}

}  // namespace

// ------------------------------------------------------------ Format

Format::Format(std::string_view spec) {
    // The format may come with or without its outer parentheses. The parser fills the item list
    // directly through its reference.
    Parser ps{spec, 0, items_};
    ps.blanks();
    std::size_t close = spec.size();
    if (ps.p < spec.size() && spec[ps.p] == '(') {
        // Outer parentheses: parse their contents as the top level.
        while (close > 0 && (spec[close - 1] == ' ' || spec[close - 1] == '\t')) --close;
        if (close == 0 || spec[close - 1] != ')') throw FormatError("format " + std::string(spec) + ": missing )");
        // The closing parenthesis is cut off because the top level takes any ")" as unbalanced.
        ps.s = spec.substr(0, close - 1);
        ++ps.p;
    }
    ps.list(0);
    ps.s = spec;
    reversion_ = ps.reversion;
    for (const auto& it : items_) has_data_ = has_data_ || it.data();
}

// The special members are defined here because Item is a complete type only in this file, and a
// vector of items needs that to copy, move or destroy them.
Format::~Format() = default;
Format::Format(const Format&) = default;
Format::Format(Format&&) noexcept = default;
Format& Format::operator=(const Format&) = default;
Format& Format::operator=(Format&&) noexcept = default;

// Walks the items, taking one value per data item and repeat. When the items run out with values
// left, the record ends and the walk goes on from the last top-level group: (I3) with 1 and 2
// gives the two records "  1" and "  2". The result has at least one record, even without values.
std::vector<std::string> Format::write(std::span<const Value> values) const {
    std::vector<std::string> out;
    Record rec;
    std::string field;
    std::size_t vi = 0;
    Groups groups;
    std::size_t i = 0;
    std::size_t vi_at_end = SIZE_MAX;  // values used when the format last ran out
    Budget budget;
    auto end_record = [&] {
        budget.record(rec.text);
        out.push_back(std::move(rec.text));
        rec = Record{};
    };
    for (;;) {
        budget.step();
        if (i >= items_.size()) {
            // All values are used, so the walk stops and the record in hand is stored after the
            // loop.
            if (vi >= values.size()) break;
            // A pass that used no value (no data descriptor in the part the
            // format reverts to, or only zero repeats) would never end.
            if (!has_data_ || vi == vi_at_end) throw FormatError("format has no data descriptor for the values");
            vi_at_end = vi;
            budget.record(rec.text);
            out.push_back(std::move(rec.text));
            rec = Record{};
            i = reversion_;
            groups.depth = 0;
            continue;
        }
        const Item& it = items_[i];
        if (groups.step(it, i)) continue;
        switch (it.k) {
            case K::Lit:
                rec.put(it.lit);
                break;
            case K::X:
            case K::T:
            case K::TL:
            case K::TR:
                rec.move(it);
                break;
            case K::Slash:
                // Each repeat ends one record, so of two slashes in a row the second stores an
                // empty record.
                for (int r = 0; r < it.rep; ++r) end_record();
                break;
            case K::Colon:
                // Stops here when no value is left, so that literals behind the colon are not
                // printed.
                if (vi >= values.size()) goto done;
                break;
            default:
                for (int r = 0; r < it.rep; ++r) {
                    // Without a colon the walk stops only at a data item that finds no value.
                    // Literals after the last value are still printed: (I3,' m',I3) with the value
                    // 1 gives "  1 m".
                    if (vi >= values.size()) goto done;
                    // The first repeat was counted at the top of the loop.
                    if (r > 0) budget.step();
                    const Value& v = values[vi++];
                    field.clear();
                    bool ok = true;
                    switch (it.k) {
                        case K::I:
                            // No conversion between kinds: an integer given to F, or a real given
                            // to I, is an error.
                            ok = v.kind == Value::Kind::Int;
                            if (ok) append_i(field, v.i, it.w, it.d);
                            break;
                        case K::F:
                            ok = v.kind == Value::Kind::Real;
                            if (ok) append_f(field, v.r, it.w, it.d);
                            break;
                        case K::E:
                        case K::D:
                            ok = v.kind == Value::Kind::Real;
                            if (ok) append_e(field, v.r, it.w, it.d, it.k == K::E ? 'E' : 'D');
                            break;
                        default:
                            ok = v.kind == Value::Kind::Text;
                            if (ok) append_a(field, v.s, it.w);
                            break;
                    }
                    // vi has already moved on, so it is the value's number counted from 1.
                    if (!ok)
                        throw FormatError(std::string("value ") + std::to_string(vi) + " is " + kind_name(v) +
                                          ", which its edit descriptor cannot print");
                    rec.put(field);
                }
                break;
        }
        ++i;
    }
done:
    // Every way out of the loop, other than an exception, leads here, and the unfinished record is
    // stored even when empty.
    end_record();
    return out;
}

// For formats that must give exactly one record; a slash or leftover values that make more is an
// error.
std::string Format::line(std::initializer_list<Value> values) const {
    auto recs = write(std::span<const Value>(values.begin(), values.size()));
    if (recs.size() != 1) throw FormatError("format produced " + std::to_string(recs.size()) + " records, not one");
    return std::move(recs.front());
}

// ------------------------------------------------------------ reading

namespace {

[[noreturn]] void bad_field(std::string_view field, const char* what) {
    throw ReadError(std::string("bad ") + what + " field \"" + std::string(field) + "\"");
}

// The field's characters with the blanks removed (blanks are ignored).
std::size_t squeeze(std::string_view field, char* out) {
    // out must have room for the whole field. The callers' buffers hold the widest field the
    // parser lets through.
    std::size_t n = 0;
    for (char c : field)
        if (c != ' ' && c != '\t') out[n++] = c;
    return n;
}

std::int64_t read_int(std::string_view field) {
    char buf[kMaxWidth + 1];
    std::size_t n = squeeze(field, buf);
    // An all-blank field reads as 0, and blanks between digits vanish, so "1 2" is 12.
    if (n == 0) return 0;
    std::int64_t v = 0;
    if (!decode_integer(std::string_view(buf, n), v)) bad_field(field, "integer");
    return v;
}

}  // namespace

// Takes an optional sign and then digits only; blanks must be removed beforehand. Empty text, a
// lone sign or any other character gives false, and v then keeps its value.
bool decode_integer(std::string_view t, std::int64_t& v) {
    std::size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    if (i == t.size()) return false;
    std::uint64_t u = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        // refused before the step that would pass the 8-byte range (and wrap)
        const auto d = static_cast<std::uint64_t>(t[i] - '0');
        if (u > (static_cast<std::uint64_t>(INT64_MAX) - d) / 10) return false;
        u = u * 10 + d;
    }
    // The magnitude is at most INT64_MAX, so the negation cannot overflow. The most negative
    // 64-bit value is refused for the same reason.
    v = neg ? -static_cast<std::int64_t>(u) : static_cast<std::int64_t>(u);
    return true;
}

// Checks the field by hand and rebuilds it in a form strtod accepts. When there is no decimal
// point, the last `implied` digits count as decimals: "1234" with 2 becomes "1234e-2", which is
// 12.34. Either target pointer may be null.
bool decode_real(std::string_view text, int implied, double* dv, float* fv) {
    char buf[2 * kMaxWidth + 40];
    if (text.size() > kMaxWidth) return false;
    std::size_t i = 0, n = text.size(), o = 0;
    if (i < n && (text[i] == '+' || text[i] == '-')) buf[o++] = text[i++];
    std::size_t digits = 0;
    bool point = false;
    while (i < n && text[i] >= '0' && text[i] <= '9') buf[o++] = text[i++], ++digits;
    if (i < n && text[i] == '.') {
        point = true;
        buf[o++] = text[i++];
        while (i < n && text[i] >= '0' && text[i] <= '9') buf[o++] = text[i++], ++digits;
    }
    if (digits == 0) return false;
    long exp = 0;
    if (i < n) {
        // The exponent may begin with E, D or Q, or with just its sign, so "1.5+3" is 1500. The
        // letter is not copied, since strtod does not know D or Q.
        char c = up(text[i]);
        if (c == 'E' || c == 'D' || c == 'Q') ++i;
        else if (c != '+' && c != '-') return false;
        bool eneg = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) eneg = text[i++] == '-';
        if (i == n) return false;
        for (; i < n; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            exp = exp * 10 + (text[i] - '0');
            // Held at a limit far beyond the range of a double, so long exponents neither overflow
            // nor change the outcome.
            if (exp > 100000) exp = 100000;
        }
        if (eneg) exp = -exp;
    }
    // The implied decimals go into the exponent, so a written exponent adds to them: "125E1" with
    // 2 becomes "125e-1", which is 12.5.
    if (!point) exp -= implied;
    o += static_cast<std::size_t>(std::snprintf(buf + o, sizeof buf - o, "e%ld", exp));
    buf[o] = 0;
    // A value beyond the range of its target is a bad field, as in READ;
    // the targets keep what they held.
    const float f = fv ? std::strtof(buf, nullptr) : 0.0f;
    const double d = dv ? std::strtod(buf, nullptr) : 0.0;
    // Only values too large are refused; one too small to represent reads as 0.
    if (std::isinf(f) || std::isinf(d)) return false;
    if (fv) *fv = f;
    if (dv) *dv = d;
    return true;
}

namespace {

void read_real_field(std::string_view field, int d, const Target& t) {
    char buf[kMaxWidth + 1];
    std::size_t n = squeeze(field, buf);
    double dv = 0;
    float fv = 0;
    // A blank field leaves both values at 0. A float target is converted straight to float, so the
    // value is rounded once and checked against the range of a float.
    if (n > 0) {
        bool want_f = std::holds_alternative<float*>(t);
        if (!decode_real(std::string_view(buf, n), d, want_f ? nullptr : &dv, want_f ? &fv : nullptr))
            bad_field(field, "real");
    }
    if (auto p = std::get_if<float*>(&t))
        **p = fv;
    else if (auto q = std::get_if<double*>(&t))
        **q = dv;
    else
        throw FormatError("real edit descriptor for a non-real target");
}

}  // namespace

void Format::read(std::string_view record, std::initializer_list<Target> targets) const {
    read(record, std::span<const Target>(targets.begin(), targets.size()));
}

// Reads one record only and never goes back to a group for more. Having fewer targets than items
// is fine, while targets left at the end are an error. Targets filled before a failing field keep
// their new values.
void Format::read(std::string_view record, std::span<const Target> targets) const {
    auto tv = targets.begin();
    auto tend = targets.end();
    std::size_t pos = 0;
    Groups groups;
    std::size_t i = 0;
    Budget budget;
    // The position moves by the full width even past the end of the record, so later fields keep
    // their columns.
    auto field_at = [&](std::size_t w) -> std::string_view {
        std::size_t at = pos;
        pos += w;
        if (at >= record.size()) return {};
        return record.substr(at, w);  // short line: the missing part reads as blanks
    };
    for (;;) {
        budget.step();
        if (i >= items_.size()) {
            if (tv == tend) return;
            throw ReadError("more values than one record of the format holds");
        }
        const Item& it = items_[i];
        if (groups.step(it, i)) continue;
        switch (it.k) {
            case K::Lit:
                // A literal is skipped by its length and not compared with the record.
                pos += it.lit.size();
                break;
            case K::X:
            case K::T:
            case K::TL:
            case K::TR:
                pos = moved(pos, it);
                break;
            case K::Slash:
                // A slash would begin another record, so it ends the read.
                if (tv != tend) throw ReadError("more values than one record of the format holds");
                return;
            case K::Colon:
                if (tv == tend) return;
                break;
            default:
                for (int r = 0; r < it.rep; ++r) {
                    if (tv == tend) return;
                    const Target& t = *tv++;
                    switch (it.k) {
                        case K::I: {
                            std::string_view f = field_at(static_cast<std::size_t>(it.w));
                            std::int64_t v = read_int(f);
                            if (auto p = std::get_if<std::int32_t*>(&t)) {
                                // The field is decoded in 64 bits, so a number too large for this
                                // target is reported instead of being cut. Real targets take an
                                // integer field as well.
                                if (v < INT32_MIN || v > INT32_MAX) bad_field(f, "integer");
                                **p = static_cast<std::int32_t>(v);
                            } else if (auto q = std::get_if<std::int64_t*>(&t)) {
                                **q = v;
                            } else if (auto fp = std::get_if<float*>(&t)) {
                                **fp = static_cast<float>(v);
                            } else if (auto dp = std::get_if<double*>(&t)) {
                                **dp = static_cast<double>(v);
                            } else {
                                throw FormatError("I edit descriptor for a text target");
                            }
                            break;
                        }
                        case K::F:
                        case K::E:
                        case K::D:
                            read_real_field(field_at(static_cast<std::size_t>(it.w)), it.d, t);
                            break;
                        default: {
                            auto s = std::get_if<std::string*>(&t);
                            if (!s) throw FormatError("A edit descriptor for a numeric target");
                            // After this the position is at the end of the record, so a further A
                            // without a width gets an empty text.
                            if (it.w < 0) {
                                // A without a width: the rest of the record.
                                std::string_view f = pos < record.size() ? record.substr(pos) : std::string_view();
                                pos = record.size();
                                (*s)->assign(f);
                            } else {
                                // The text is filled with blanks to the full width, so a short
                                // record still gives w characters.
                                std::string_view f = field_at(static_cast<std::size_t>(it.w));
                                (*s)->assign(f);
                                (*s)->resize(static_cast<std::size_t>(it.w), ' ');
                            }
                            break;
                        }
                    }
                }
                break;
        }
        ++i;
    }
}

// ------------------------------------------------------------ single fields

std::string fmt_i(std::int64_t v, int w, int m) {
    // The single-field functions use the same conversions as a whole format, so a field made here
    // matches one made there, stars included.
    std::string s;
    append_i(s, v, w, m);
    return s;
}

std::string fmt_f(double v, int w, int d) {
    std::string s;
    append_f(s, v, w, d);
    return s;
}

std::string fmt_e(double v, int w, int d) {
    std::string s;
    // The exponent letter is E here; D comes only from a D descriptor in a format.
    append_e(s, v, w, d, 'E');
    return s;
}

std::string fmt_a(std::string_view s, int w) {
    std::string r;
    append_a(r, s, w);
    return r;
}

}  // namespace fortio
