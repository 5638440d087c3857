// The annotation interpreter: lines of an annotation file decoded into the
// merge's drawing primitives.
#include "programs/pljoin/annotate.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/listread.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"

namespace pljoin {

namespace {

// Runs a text file of drawing commands, one line at a time, and turns it into calls of the merge's
// plot primitives. DOANNOT opens the file and loops: next_line puts a record into CMLINE, and
// interpret strips its comment, splits it and picks the handler by the command word. Handlers
// fetch parameters through param_f, param_i and param_c, which go through PFDCOD; it relies on the
// positions stored by split_fields, so the split must come first. Scale, offsets, pen and text
// state persist from line to line, across a nested file too. A faulty command leaves a record in
// the error list and the loop goes on.
constexpr std::size_t kCharValueLength = 50;
constexpr std::size_t kIntegerWidth = 10;
constexpr std::size_t kRealWidth = 15;
constexpr std::size_t kCharWidth = 10;

// The characters of a field that count, its blanks taken out.
std::string_view without_blanks(std::string_view field, std::size_t width, std::string& buffer) {
    // The width is cut before the blanks are taken out, so leading blanks use it up: at width 10,
    // nine blanks followed by "12" give "1". The result is a view of buffer and holds until buffer
    // changes.
    buffer.clear();
    for (char c : field.substr(0, std::min(width, field.size())))
        if (c != ' ') buffer.push_back(c);
    return buffer;
}

}  // namespace

// CMLINE and CHAR_VALU start, and are kept by the reader and the decoder, at fixed lengths padded
// with blanks, so code may index them without asking for their size.
Annotator::Annotator(MergeRun& r)
    : CMLINE(kLineLength, ' '),
      CHAR_VALU(kCharValueLength, ' '),
      r_(r),
      XA(kMaxPoints + 1, 0.0f),
      YA(kMaxPoints + 1, 0.0f) {}

void Annotator::PFINIT() {
    r_.text = TextState{};
    reset_pen_ = 1;
    separator_ = '\\';
}

// Writes to the plot on iunit_, so DOANNOT sets that first. command_pen_ is left alone: after a
// RESET line the reset pen lasts until the next line whose command word decodes selects the
// command pen again.
void Annotator::PFRESET() {
    PFINIT();
    pen_selection(reset_pen_);
}

void Annotator::pen_selection(std::int32_t pen) { r_.plot.PLTPEN(iunit_, pen); }

void Annotator::error(std::string_view message) { fortio::channels().text(kErrorChannel).write_line(message); }

// Quotes CMLINE as it stands by now: the comment is blanked, each "|" is a "!", and F fields
// already decoded may have gained a point.
void Annotator::error_with_line(std::string_view message) {
    std::string record(message);
    record.append(fortio::rtrim(CMLINE));
    error(record);
}

// Positions are 1-based and index 0 of the tables is unused. "LINE\0\0\10\10\" has backslashes in
// columns 5, 7, 9, 12 and 15, giving fields 1-4, 6-6, 8-8, 10-11 and 13-14; a sixth field starts
// at 16 with last position 0 because nothing ends it. An empty field ends one before it starts.
int Annotator::split_fields() {
    NDX1.fill(0);
    NDX2.fill(0);
    backslashes_ = 0;
    int f = 1;
    NDX1[1] = 1;
    for (int c = 1; c <= static_cast<int>(CMLINE.size()); ++c) {
        if (CMLINE[static_cast<std::size_t>(c - 1)] != separator_) continue;
        ++backslashes_;
        // Counting goes on past the table, but positions are stored for the first kMaxFields
        // fields alone; interpret refuses such a line by its backslash count.
        if (f <= kMaxFields) NDX2[static_cast<std::size_t>(f)] = c - 1;
        ++f;
        if (f <= kMaxFields) NDX1[static_cast<std::size_t>(f)] = c + 1;
    }
    fields_ = backslashes_ + 1;
    return fields_;
}

void Annotator::PFDCOD(char TYPE, bool& DECERR, int N) {
    DECERR = true;
    if (N < 1 || N > std::min(fields_, kMaxFields)) return;
    const std::size_t k = static_cast<std::size_t>(N);
    const int first = NDX1[k];
    if (NDX2[k] < first) return;
    DECERR = false;
    // Evaluated anew at each call, so it sees the longer NDX2 after the F case has added a point.
    const auto field = [&] {
        return std::string_view(CMLINE).substr(static_cast<std::size_t>(first - 1),
                                               static_cast<std::size_t>(NDX2[k] - first + 1));
    };
    std::string digits;
    bool read = true;
    switch (TYPE) {
        case 'I': {
            const std::string_view t = without_blanks(fortio::rtrim(field()), kIntegerWidth, digits);
            std::int64_t v = 0;
            // Decoded in 64 bits and checked against the 32-bit range before the cast, so a number
            // that is too large is a decode error instead of a wrapped value.
            read = t.empty() || (fortio::decode_integer(t, v) && v >= std::numeric_limits<std::int32_t>::min() &&
                                 v <= std::numeric_limits<std::int32_t>::max());
            if (read) INT_VALU = static_cast<std::int32_t>(v);
            break;
        }
        case 'F': {
            // A whole number gets its point, in the line, so that it reads
            // as a whole number.
            const std::string_view f = field();
            // The point goes right after the last nonblank character. In "LINE\0\0\10\10\" the
            // field in columns 10-11 has no blank to spare, so the point replaces the backslash in
            // column 12 and NDX2 grows to 12. Stored positions stay right, but the line must not
            // be split again afterwards. A second decoding finds the point and changes nothing.
            if (f.find('.') == std::string_view::npos) {
                const std::size_t last = f.find_last_not_of(' ');
                if (last != std::string_view::npos) {
                    const std::size_t at = static_cast<std::size_t>(first - 1) + last + 1;
                    CMLINE[at] = '.';
                    if (last + 1 == f.size()) ++NDX2[k];
                }
            }
            const std::string_view t = without_blanks(field(), kRealWidth, digits);
            float v = 0.0f;
            read = t.empty() || fortio::decode_real(t, 0, nullptr, &v);
            if (read) REAL_VALU = v;
            break;
        }
        default: {  // 'C'
            const std::string_view f = field();
            // At most kCharWidth characters are kept. Longer parameters, such as file names and
            // the text of TEXT, are therefore taken from CMLINE directly.
            CHAR_VALU.assign(f.substr(0, std::min(kCharWidth, f.size())));
            CHAR_VALU.resize(kCharValueLength, ' ');
            break;
        }
    }
    if (read) return;
    DECERR = true;
    std::string record(" Error decoding ");
    record.append(field());
    record.append(" as ");
    record.push_back(TYPE);
    error(record);
}

// Parameter k is field k + 1 because field 1 holds the command word. On failure v keeps its value,
// which lets callers preset a default; param_i and param_c work alike.
bool Annotator::param_f(int k, float& v) {
    bool bad = false;
    PFDCOD('F', bad, k + 1);
    if (!bad) v = REAL_VALU;
    return !bad;
}

bool Annotator::param_i(int k, std::int32_t& v) {
    bool bad = false;
    PFDCOD('I', bad, k + 1);
    if (!bad) v = INT_VALU;
    return !bad;
}

bool Annotator::param_c(int k, std::string& v) {
    bool bad = false;
    PFDCOD('C', bad, k + 1);
    if (!bad) v = CHAR_VALU;
    return !bad;
}

// n must lie between 0 and kMaxPoints: XA and YA are not checked here, and a negative n would
// become a huge count in the cast. Points are scaled and offset as they are stored. After a
// failure the lines already read stay consumed.
bool Annotator::read_points(int n) {
    fortio::TextFile& in = fortio::channels().text(second_level_ ? kSecondLevelChannel : kAnnotationChannel);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        float x = 0.0f, y = 0.0f;
        try {
            fortio::list_read(in, {&x, &y});
        } catch (const fortio::ReadError&) {
            return false;
        } catch (const fortio::FileError&) {
            return false;
        }
        XA[i] = wx(x);
        YA[i] = wy(y);
    }
    return true;
}

Annotator::Read Annotator::next_line() {
    fortio::TextFile& in = fortio::channels().text(second_level_ ? kSecondLevelChannel : kAnnotationChannel);
    try {
        if (!in.read_line(raw_)) return Read::end;
    } catch (const fortio::FileError&) {
        // A file that cannot be read further ends as at its end.
        return Read::failed;
    }
    // Cut or padded to exactly kLineLength, the length that interpret's scan indexes without a
    // check.
    CMLINE.assign(raw_, 0, std::min(raw_.size(), kLineLength));
    CMLINE.resize(kLineLength, ' ');
    return Read::line;
}

void Annotator::DOANNOT(std::string_view ANNOTNAME, float PSCALE, int IUNIT, float& XOFF, float& YOFF) {
    const std::string_view name = fortio::rtrim(ANNOTNAME);
    if (name.empty()) return;
    r_.out = iunit_ = IUNIT;
    pscale_ = PSCALE;
    fortio::Channels& ch = fortio::channels();
    // The error list holds this run's messages only.
    if (!errors_open_) {
        ch.open_text(kErrorChannel, kErrorFile, fortio::Status::Replace);
        errors_open_ = true;
    } else if (!ch.is_open(kErrorChannel)) {
        // Appending keeps the records written earlier in the run when the channel was closed in
        // between.
        ch.open_text(kErrorChannel, kErrorFile, fortio::Status::Append);
    }
    // When the open fails, the return leaves XOFF and YOFF as the caller passed them, and nothing
    // has been written to the plot yet.
    try {
        ch.open_text(kAnnotationChannel, fortio::resolve_path(name), fortio::Status::Old);
    } catch (const fortio::FileError&) {
        error(" %DOANNOT-F-FOPEN Could not open input file");
        return;
    }
    xoff_ = XOFF;
    yoff_ = YOFF;
    // Scale, command pen and offsets are set here and not in FILE, so a second-level file starts
    // with the current ones and hands its changes back.
    scale_ = 1.0f;
    command_pen_ = 1;
    second_level_ = false;
    PFINIT();
    PFRESET();
    for (;;) {
        // The end of a second-level file drops back to the annotation file, which is still open
        // and continues with the line after its FILE command. A read failure is handled like an
        // end.
        if (next_line() != Read::line) {
            if (second_level_) {
                ch.close_quietly(kSecondLevelChannel);
                second_level_ = false;
                continue;
            }
            ch.close_quietly(kAnnotationChannel);
            break;
        }
        interpret();
    }
    XOFF = xoff_;
    YOFF = yoff_;
}

void Annotator::interpret() {
    // Comments: the last "!" starts one; a "|" stands for a "!" kept.
    std::size_t last = 0;
    for (std::size_t i = 0; i < kLineLength; ++i) {
        char& c = CMLINE[i];
        if (c == '!')
            last = i + 1;
        else if (c == '|')
            c = '!';
    }
    if (last >= 1 && last <= 6) return;
    if (last > 6) std::fill(CMLINE.begin() + static_cast<std::ptrdiff_t>(last - 1), CMLINE.end(), ' ');

    split_fields();
    bool bad = backslashes_ >= kMaxFields;  // more fields than the table holds
    if (!bad) {
        CHAR_VALU.assign(kCharValueLength, ' ');
        PFDCOD('C', bad, 1);
    }
    // A line without a backslash, a blank one included, has no terminated first field and ends
    // here.
    if (bad) {
        error_with_line(" Command decode error ");
        return;
    }
    // Six characters decide, in capitals, so shorter words are compared with their padding. This
    // is a view into CHAR_VALU, which SCALE and SETTXT overwrite through param_c; the handlers of
    // the first group decode no C field, so the second chain can still compare it.
    const std::string_view word = std::string_view(CHAR_VALU).substr(0, 6);
    bool known = true;
    if (word == "LINE  ")
        LINE();
    else if (word == "BOX   ")
        BOX();
    else if (word == "RECTA ")
        RECTA_();
    else if (word == "PEN   ")
        PEN();
    else
        known = false;
    // LINE, BOX and RECTA have already drawn by now, while PEN has just changed command_pen_ and
    // takes effect with this selection.
    pen_selection(command_pen_);
    if (known) return;
    known = true;
    if (word == "PFILL ")
        PFILL();
    else if (word == "POLY  ")
        POLY();
    else if (word == "BOXFIL")
        BOXFIL();
    else if (word == "SCALE ")
        SCALE();
    else if (word == "OFFSET")
        OFFSET();
    else if (word == "TEXT  ")
        TEXT();
    else if (word == "FILE  ")
        FILE();
    else if (word == "SETTXT")
        SETTXT();
    else if (word == "RESET ") {
        // The offsets and command_pen_ are not part of a reset.
        scale_ = 1.0f;
        PFRESET();
    } else
        known = false;
    if (!known) error_with_line(" Command matches *NOTHING!* ");
}

// ---- the commands -------------------------------------------------------
// Every parameter is decoded before a command is judged, so that the
// decoding records come before the command's own message.

void Annotator::LINE() {
    float v[4] = {0, 0, 0, 0};
    bool ok = true;
    // param_f stands before ok in the conjunction; the other way round, the first bad parameter
    // would short-circuit the decoding of the rest.
    for (int k = 1; k <= 4; ++k) ok = param_f(k, v[k - 1]) && ok;
    // The first backslash ends the command word, so one less than their count is the number of
    // terminated parameters.
    if (backslashes_ - 1 < 4 || !ok) {
        error_with_line(" Bad LINE parameters ");
        return;
    }
    XA[0] = wx(v[0]), YA[0] = wy(v[1]);
    XA[1] = wx(v[2]), YA[1] = wy(v[3]);
    r_.GPL(2, XA, YA);
}

void Annotator::BOX() {
    float v[4] = {0, 0, 0, 0};
    bool ok = true;
    for (int k = 1; k <= 4; ++k) ok = param_f(k, v[k - 1]) && ok;
    float d = 0.0f;
    if (!param_f(5, d)) d = 0.0f;
    std::int32_t n = 1;
    if (!param_i(6, n)) n = 1;
    if (backslashes_ - 1 < 4 || !ok) {
        error_with_line(" Bad BOX parameters ");
        return;
    }
    // The order is both x values, then both y values, unlike LINE, which takes x and y in pairs.
    float x1 = wx(v[0]), x2 = wx(v[1]), y1 = wy(v[2]), y2 = wy(v[3]);
    const auto outline = [&] {
        XA[0] = x1, YA[0] = y1;
        XA[1] = x1, YA[1] = y2;
        XA[2] = x2, YA[2] = y2;
        XA[3] = x2, YA[3] = y1;
        XA[4] = x1, YA[4] = y1;
        r_.GPL(5, XA, YA);
    };
    outline();
    if (d == 0.0f) return;
    // A length is scaled but not offset. With scale 1 and no offsets, "BOX\0\10\0\10\1\2\" draws
    // 0-10, then 1-9, then 2-8; without a count one inset outline is drawn.
    const float inset = d * scale_;
    for (std::int32_t k = 1; k <= n; ++k) {
        x1 += inset, x2 -= inset, y1 += inset, y2 -= inset;
        outline();
    }
}

void Annotator::RECTA_() {
    float v[4] = {0, 0, 0, 0};
    bool ok = true;
    for (int k = 1; k <= 4; ++k) ok = param_f(k, v[k - 1]) && ok;
    std::int32_t pen = 1;
    const bool pen_ok = param_i(5, pen);
    const int params = backslashes_ - 1;
    if (params < 3) {
        error_with_line(" Bad RECTA parameters ");
        return;
    }
    // The pen outlives this command: later lines select it as if PEN had set it.
    command_pen_ = pen_ok ? pen : 1;
    if (params >= 5 && ok && pen_ok) r_.RECTA(wx(v[0]), wy(v[2]), wx(v[1]), wy(v[3]), pen);
}

void Annotator::PEN() {
    std::int32_t pen = 1;
    command_pen_ = param_i(1, pen) ? pen : 1;
}

void Annotator::PFILL() {
    std::int32_t n = 0, outline_pen = 0;
    const bool n_ok = param_i(1, n);
    // The outline pen counts with exactly two parameters, as in "PFILL\4\2\", which has three
    // backslashes.
    const bool pen_ok = backslashes_ == 3 && param_i(2, outline_pen);
    // A count the point table cannot hold reads no point lines.
    if (!n_ok || n > kMaxPoints || !read_points(std::max(n, 0))) {
        error_with_line(" Bad PFILL parameters ");
        return;
    }
    r_.GPLFILL(n, XA, YA);
    if (pen_ok && outline_pen > 0) {
        pen_selection(outline_pen);
        r_.GPL(n, XA, YA);
        // Puts the command pen back, since a LINE on the next line draws before any new selection.
        pen_selection(command_pen_);
    }
}

void Annotator::POLY() {
    std::int32_t n = 0;
    // The count is tested before read_points, which does not check it. Point lines left unread
    // after a bad count go through interpret as commands and are recorded as decode errors.
    if (!param_i(1, n) || n > kMaxPoints || !read_points(std::max(n, 0))) {
        error_with_line(" Bad POLY parameters ");
        return;
    }
    r_.GPL(n, XA, YA);
}

void Annotator::BOXFIL() {
    float step = 0.0f;
    std::int32_t count = 0;
    const bool step_ok = param_f(1, step);
    const bool count_ok = param_i(2, count) && count == 4;
    // The step is judged last, so a bad one still takes the four point lines off the file.
    if (!count_ok || !read_points(4) || !step_ok) {
        error_with_line(" Bad BOXFIL parameters ");
        return;
    }
    int n = 4;
    r_.BFILL(n, XA, YA, step * scale_);
}

void Annotator::SCALE() {
    std::string kind;
    const char c = param_c(1, kind) ? kind[0] : ' ';
    if (c == 'I' || c == 'i') {
        scale_ = pscale_;
    } else if (c == 'U' || c == 'u') {
        scale_ = 1.0f;
    } else if (c == 'X' || c == 'x') {
        float f = 0.0f;
        if (param_f(2, f))
            scale_ *= f;
        else
            error_with_line(" BAD SCALE COMMAND");
    } else {
        error_with_line(" Bad SCALE parameters ");
    }
}

void Annotator::OFFSET() {
    float dx = 0.0f, dy = 0.0f;
    const bool x_ok = param_f(1, dx);
    const bool y_ok = param_f(2, dy);
    if (!x_ok || !y_ok) {
        error_with_line(" Bad OFFSET parameters ");
        return;
    }
    // Two zeros clear the offsets, the caller's starting ones included. Other values add up,
    // scaled by the factor in force: at scale 0.5, "OFFSET\2\0\" moves x by 1.
    if (dx == 0.0f && dy == 0.0f) {
        xoff_ = 0.0f, yoff_ = 0.0f;
    } else {
        xoff_ += dx * scale_;
        yoff_ += dy * scale_;
    }
}

void Annotator::TEXT() {
    float x = 0.0f, y = 0.0f, h = 0.0f;
    const bool x_ok = param_f(1, x);
    const bool y_ok = param_f(2, y);
    const bool h_ok = param_f(3, h);
    // The text is the fourth parameter as written; the text buffer holds
    // kTextLength characters.
    const int nchar = NDX2[5] - NDX1[5] + 1;
    if (backslashes_ != 5 || !x_ok || !y_ok || nchar > kTextLength) {
        error_with_line(" TEXT parameter error ");
        return;
    }
    if (h_ok) r_.text.height = h;  // else the last height
    const std::string_view text =
        nchar > 0 ? std::string_view(CMLINE).substr(static_cast<std::size_t>(NDX1[5] - 1), static_cast<std::size_t>(nchar))
                  : std::string_view();
    // The height is stored unscaled and multiplied here, so a later SCALE also affects text that
    // reuses the last height.
    r_.GTX(wx(x), wy(y), r_.text.angle, text, std::max(nchar, 0), r_.text.height * scale_);
}

void Annotator::FILE() {
    if (second_level_) {
        error(" Second level file already open ");
        return;
    }
    std::string name;
    if (fields_ >= 2 && NDX2[2] >= NDX1[2])
        name = fortio::rtrim(std::string_view(CMLINE).substr(static_cast<std::size_t>(NDX1[2] - 1),
                                                             static_cast<std::size_t>(NDX2[2] - NDX1[2] + 1)));
    try {
        // Thrown so that a missing name ends in the same record as a file that does not open.
        if (name.empty()) throw fortio::FileError(name, "no file named");
        fortio::channels().open_text(kSecondLevelChannel, fortio::resolve_path(name), fortio::Status::Old);
    } catch (const fortio::FileError&) {
        error(" DOANNOT Could not open secondary input file");
        return;
    }
    // Set after the open has succeeded; from here next_line and read_points read the second
    // channel.
    second_level_ = true;
}

// An empty parameter keeps its setting: "SETTXT\45\\T\" sets the angle to 45 and the vertical code
// to 1 and leaves the horizontal one. A field of blanks is not empty and is recorded as an unknown
// code.
void Annotator::SETTXT() {
    float angle = 0.0f;
    if (param_f(1, angle)) r_.text.angle = angle;
    std::string code;
    if (param_c(2, code)) {
        switch (code[0]) {
            case '1': case 'L': case 'l': r_.text.horizontal = 1; break;
            case '2': case 'C': case 'c': r_.text.horizontal = 2; break;
            case '3': case 'R': case 'r': r_.text.horizontal = 3; break;
            default: error(std::string(" Unknown horizontal aligment code ") + code[0]);
        }
    }
    if (param_c(3, code)) {
        switch (code[0]) {
            case '1': case 'T': case 't': r_.text.vertical = 1; break;
            case '2': case 'M': case 'm': r_.text.vertical = 2; break;
            case '3': case 'B': case 'b': r_.text.vertical = 3; break;
            default: error(std::string(" Unknown vertical aligment code ") + code[0]);
        }
    }
}

}  // namespace pljoin
