/*
 * Reads the values of one statement from a stream of lines into typed targets. A scanner splits
 * the lines into values, nulls and the ending slash, pulling a further line whenever the current
 * one is used up; list_read hands each item to as many targets as its repeat count covers, and
 * store converts the text to the target's type. The file and in-memory forms differ just in the
 * line source they supply. Targets are filled in order, so an error leaves the earlier ones
 * already changed.
 */
#include "fortio/listread.hpp"

#include <climits>

#include "fortio/files.hpp"

namespace fortio {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool ends_token(char c) { return blank(c) || c == ',' || c == '/'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Scans the values of one statement. A value followed by blanks and one
// comma is one separator (the end of a line counts as a blank); a comma that
// follows no value, or a second comma, gives a null value.
class Scanner {
public:
    // The line and value buffers of the thread's last statement are taken
    // over and handed back, so that reading a statement allocates nothing
    // once lines as long have been read.
    explicit Scanner(const LineSource& next) : next_(next) {
        line_.swap(spare().line);
        text_.swap(spare().text);
    }
    ~Scanner() {
        line_.swap(spare().line);
        text_.swap(spare().text);
    }
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    struct Item {
        enum class Kind { Value, Null, Slash } kind;
        long count = 1;
    };

    // The next value, null or "/"; the text of a value is in text()/quoted().
    Item next() {
        for (;;) {
            if (!have_ || p_ >= line_.size()) {
                fetch();
                continue;
            }
            char c = line_[p_];
            if (blank(c)) {
                ++p_;
                continue;
            }
            // need_sep_ is set once an item has been read, and the first comma after it merely
            // closes that item. In "1,,2" the first comma is used up this way and the second
            // yields a null, so the items are 1, null, 2; a leading comma yields a null at once.
            if (c == ',') {
                ++p_;
                if (need_sep_) {
                    need_sep_ = false;
                    continue;
                }
                return {Item::Kind::Null};
            }
            if (c == '/') return {Item::Kind::Slash};
            need_sep_ = true;
            long count = 1;
            std::size_t q = p_;
            while (q < line_.size() && is_digit(line_[q])) ++q;
            // Digits count as a repeat only when a star follows directly; otherwise p_ has not
            // moved and the same digits are read as the value. "3*7" gives count 3 and leaves p_
            // on the 7.
            if (q > p_ && q < line_.size() && line_[q] == '*') {
                count = 0;
                for (std::size_t i = p_; i < q; ++i) {
                    count = count * 10 + (line_[i] - '0');
                    // Tested after each digit, so a long run of digits is refused before the count
                    // can grow further.
                    if (count > INT_MAX) throw ReadError("repeat count too large in \"" + line_ + "\"");
                }
                if (count == 0) throw ReadError("repeat count 0 in \"" + line_ + "\"");
                p_ = q + 1;
                // "2*" before a blank, comma, slash or line end is two nulls. need_sep_ is already
                // set, so a comma that follows closes this item and adds no third null.
                if (p_ >= line_.size() || ends_token(line_[p_])) return {Item::Kind::Null, count};
            }
            if (line_[p_] == '\'' || line_[p_] == '"')
                quoted_string();
            else
                bare_token();
            return {Item::Kind::Value, count};
        }
    }

    const std::string& text() const { return text_; }
    bool quoted() const { return quoted_; }

private:
    struct Buffers {
        std::string line, text;
    };
    // One pair of buffers per thread. A scanner holds them from construction to destruction, so a
    // second scanner alive on the same thread would start with empty strings, which is still
    // correct.
    static Buffers& spare() {
        thread_local Buffers b;
        return b;
    }

    // Held by reference, so the line source must outlive the scanner.
    const LineSource& next_;
    std::string line_;
    std::size_t p_ = 0;
    bool have_ = false;
    bool need_sep_ = false;
    std::string text_;
    bool quoted_ = false;

    void fetch() {
        // Running out of lines is an error even inside a quoted text; the true flag marks it as
        // end of file, unlike a bad value.
        if (!next_(line_)) throw ReadError("end of file", true);
        have_ = true;
        p_ = 0;
    }

    void bare_token() {
        std::size_t q = p_;
        while (q < line_.size() && !ends_token(line_[q])) ++q;
        text_.assign(line_, p_, q - p_);
        quoted_ = false;
        p_ = q;
    }

    // A quoted text, a doubled quote standing for one; it may go on over
    // the next lines (the line ends are not part of it).
    void quoted_string() {
        char quote = line_[p_++];
        text_.clear();
        quoted_ = true;
        for (;;) {
            if (p_ >= line_.size()) {
                fetch();
                continue;
            }
            char c = line_[p_++];
            if (c == quote) {
                // 'it''s' gives it's. The second quote must stand on the same line: a quote that
                // ends a line closes the text.
                if (p_ < line_.size() && line_[p_] == quote) {
                    text_.push_back(quote);
                    ++p_;
                    continue;
                }
                return;
            }
            text_.push_back(c);
        }
    }
};

[[noreturn]] void bad_value(const std::string& text, const char* what) {
    throw ReadError(std::string("bad ") + what + " value \"" + text + "\"");
}

std::int64_t to_integer(const std::string& t, std::int64_t lo, std::int64_t hi) {
    std::int64_t v = 0;
    if (!decode_integer(t, v) || v < lo || v > hi) bad_value(t, "integer");
    return v;
}

void store(const Target& target, const Scanner& sc) {
    const std::string& t = sc.text();
    if (auto s = std::get_if<std::string*>(&target)) {
        **s = t;
        return;
    }
    // A quoted "12" is refused for a numeric target, although a bare 12 is accepted.
    if (sc.quoted()) bad_value(t, "numeric");
    if (auto p = std::get_if<std::int32_t*>(&target)) {
        **p = static_cast<std::int32_t>(to_integer(t, INT32_MIN, INT32_MAX));
    } else if (auto q = std::get_if<std::int64_t*>(&target)) {
        **q = to_integer(t, INT64_MIN, INT64_MAX);
    } else if (auto f = std::get_if<float*>(&target)) {
        if (!decode_real(t, 0, nullptr, *f)) bad_value(t, "real");
    } else if (auto d = std::get_if<double*>(&target)) {
        if (!decode_real(t, 0, *d, nullptr)) bad_value(t, "real");
    }
}

}  // namespace

// With "2*5 7" and three targets, the first item sets repeat to 2, the scanner's text stays 5 for
// two targets, and the third target fetches 7. A repeat count left over at the end is dropped, and
// an empty target list reads no line at all.
void list_read(const LineSource& next_line, std::initializer_list<Target> targets) {
    Scanner sc(next_line);
    long repeat = 0;
    bool null = false;
    for (const Target& t : targets) {
        if (repeat == 0) {
            Scanner::Item it = sc.next();
            if (it.kind == Scanner::Item::Kind::Slash) return;
            repeat = it.count;
            null = it.kind == Scanner::Item::Kind::Null;
        }
        --repeat;
        if (!null) store(t, sc);
    }
}

void list_read(TextFile& file, std::initializer_list<Target> targets) {
    LineSource src = [&file](std::string& line) { return file.read_line(line); };
    list_read(src, targets);
}

LineSource lines_of(std::string_view text) {
    // The position lives inside the returned function, so successive calls walk through the text.
    // After a last line without a line end p passes the size and the next call reports the end;
    // "a\n" likewise gives one line, not an extra empty one.
    return [text, p = std::size_t(0)](std::string& line) mutable {
        if (p >= text.size()) return false;
        std::size_t e = text.find('\n', p);
        if (e == std::string_view::npos) e = text.size();
        line.assign(text.substr(p, e - p));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        p = e + 1;
        return true;
    };
}

// The temporary source lasts until the call returns, which covers the scanner's reference to it.
void list_read(std::string_view text, std::initializer_list<Target> targets) { list_read(lines_of(text), targets); }

}  // namespace fortio
