/*
 * Reads and writes fixed-length answer records through a table of named fields, and lets a text
 * template change those fields in an unattended run. The usual path opens the answer set, applies
 * the template to a copy of the current record in memory, writes that copy back only when no error
 * was counted, and then reads the current record again for the caller. AnswerTable maps names to
 * byte offsets, AnswerRecord holds the bytes, and BatchSetter joins the two for template lines.
 * Mistakes in a table or in a caller's field name throw, while trouble in a template goes to the
 * log.
 */
#include "frame/answers.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/cmdline.hpp"
#include "platform/stop.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace frame {

namespace {

constexpr std::size_t kLine = 128;       // template line and text value
constexpr std::size_t kNameLength = 30;  // VMATCH
// The template is open while the answer set is still open on its own channel, so a program must
// not use this number for its answer set.
constexpr int kTemplateChannel = 15;

std::string pad_to(std::string_view s, std::size_t n) { return fortio::pad(s, n); }
std::string trimmed(std::string_view s) { return std::string(fortio::rtrim(s)); }

// Reserved for mistakes in a table or in a call. Bad template input must not end up here; it is
// logged so that the remaining lines are still checked.
[[noreturn]] void programming_error(const std::string& what) { throw std::logic_error(what); }

// Turns a 0-based storage index into the spelling a template uses, first subscript fastest. For
// AX(3,5), element 4 gives i = 4 % 3 + 1 = 2 and j = 4 / 3 + 1 = 2, so "AX(2,2)".
std::string element_name(const AnswerField& f, int element) {
    std::string n(f.name);
    if (f.dim1 <= 0) return n;
    const int i = element % f.dim1 + f.first;
    if (f.dim2 <= 0) return n + "(" + std::to_string(i) + ")";
    const int j = element / f.dim1 + 1;
    return n + "(" + std::to_string(i) + "," + std::to_string(j) + ")";
}

// Numbers in log lines: integers right-aligned in 12 columns, reals in a
// general format of 15 columns with 7 significant digits.
std::string log_int(double rounded) {
    // A token can carry up to 29 digits before its point or blank, and a refused value is printed
    // before any narrowing, so values too large for a 64-bit integer do arrive here and are
    // printed from the double.
    if (std::fabs(rounded) < 9.0e18) return fortio::list_int(static_cast<std::int64_t>(rounded));
    char buf[400];
    std::snprintf(buf, sizeof buf, "%12.0f", rounded);
    return buf;
}

// The project's counts are looked up at each call, not when the table is built, so a table that
// lives for the whole run still checks against the current project.
double resolve(const AnswerBound& b, bool integer, bool is_max) {
    switch (b.source) {
        case AnswerBound::Source::Const: return b.value;
        case AnswerBound::Source::NCOL: return store::project().NCOL;
        case AnswerBound::Source::NROW: return store::project().NROW;
        case AnswerBound::Source::NLEV: return store::project().NLEV;
        case AnswerBound::Source::None: break;
    }
    // For integers this default also keeps the later narrowing to 32 bits in range.
    if (integer) return is_max ? 99999999.0 : -99999999.0;
    return is_max ? 1.0e8 : -1.0e8;
}

// Takes the line as it was before GETTOKEN cut tokens off it, so that the log shows all of it.
void decode_lines(std::string_view orig) {
    log_line(" Real Value Decode Error ");
    log_line("  =>" + trimmed(orig));
}

// Drops the folder for messages; a name without a slash is returned whole.
std::string file_name_of(int channel) {
    std::string n = fortio::channels().name(channel);
    auto slash = n.find_last_of('/');
    return slash == std::string::npos ? n : n.substr(slash + 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables and records

AnswerTable::AnswerTable(std::string_view program, std::size_t record_length,
                         std::initializer_list<AnswerField> fields)
    : AnswerTable(program, record_length, std::vector<AnswerField>(fields)) {}

// The fields keep string_views of their names and bound texts, so that storage must outlive the
// table; string literals do. The two maps hold indexes into fields_, which is not changed after
// construction.
AnswerTable::AnswerTable(std::string_view program, std::size_t record_length, std::vector<AnswerField> fields)
    : program_(program), record_length_(record_length), fields_(std::move(fields)) {
    bool has_reclen = false;
    for (std::size_t k = 0; k < fields_.size(); ++k) {
        const AnswerField& f = fields_[k];
        const std::string base(f.name);
        // Template names are cut to this length before the lookup, so a longer name could never be
        // matched.
        if (base.empty() || base.size() > kNameLength) programming_error("answer name of bad length: " + base);
        // The accessors move exactly 4 bytes for these kinds, whatever the field states, so
        // another length would make the extent check below meaningless.
        if ((f.kind == AnswerKind::Int || f.kind == AnswerKind::Real) && f.length != 4)
            programming_error("numeric answer not of 4 bytes: " + base);
        if (f.kind == AnswerKind::Logical && f.length != 4 && f.length != 1)
            programming_error("logical answer of bad width: " + base);
        // UPDATEINPUT has no branch for logicals; one with a batch name would fall through to the
        // branch that stores a 4-byte real.
        if (f.kind == AnswerKind::Logical && f.settable() != 0)
            programming_error("logical answer with batch name: " + base);
        if (f.kind == AnswerKind::Real8 && f.length != 8)
            programming_error("8-byte real answer of bad width: " + base);
        if (f.exact && f.kind != AnswerKind::Real8) programming_error("exact value of a field not an 8-byte real: " + base);
        if (f.kind == AnswerKind::Text && f.length == 0) programming_error("empty text answer: " + base);
        if (f.dim1 < 0 || f.dim2 < 0 || (f.dim2 > 0 && f.dim1 <= 0)) programming_error("bad dimensions: " + base);
        // Numbering from 0 makes sense only for an array; a scalar is always addressed as element
        // (1,1).
        if (f.first != 1 && (f.first != 0 || f.dim1 <= 0)) programming_error("first subscript not 0 or 1: " + base);
        if (f.settable() > f.elements()) programming_error("more batch names than elements: " + base);
        // One past the last byte of the last element, leaving out any gap after it. ICODE(20) at
        // 156 with 4-byte steps ends at 156 + 19 * 4 + 4 = 236.
        const std::size_t end = f.offset + static_cast<std::size_t>(f.elements() - 1) * f.element_step() + f.length;
        if (end > record_length_) programming_error("answer beyond the record: " + base);
        if (!by_base_.emplace(base, k).second) programming_error("answer named twice: " + base);
        // Only the settable elements are entered, so to a template the others look like unknown
        // names.
        for (int e = 0; e < f.settable(); ++e)
            if (!by_batch_.emplace(element_name(f, e), std::pair{k, e}).second)
                programming_error("batch name twice: " + element_name(f, e));
        // The word is recognised by place, kind and being a scalar, not by its name, so a table
        // may call it what it likes.
        if (f.offset == kRecordLengthOffset && f.kind == AnswerKind::Int && f.elements() == 1) {
            reclen_field_ = k;
            has_reclen = true;
        }
    }
    if (!has_reclen) programming_error("no record-length word at byte 68 in " + program_);
}

// The pointer leads into the table's own field list and is good for as long as the table is.
const AnswerField* AnswerTable::field(std::string_view base) const {
    auto it = by_base_.find(base);
    return it == by_base_.end() ? nullptr : &fields_[it->second];
}

// The match is on the exact text, upper case and without padding: "JCODE(3)" is found but
// "JCODE(03)" is not. `element` is left alone when nothing matches.
const AnswerField* AnswerTable::batch_name(std::string_view name, int& element) const {
    auto it = by_batch_.find(name);
    if (it == by_batch_.end()) return nullptr;
    element = it->second.second;
    return &fields_[it->second.first];
}

// The first subscript starts at the field's own first index, the second at 1. For AX(3,5) at 80,
// (2,4) is element (2-1) + (4-1)*3 = 10, byte 80 + 10 * 4 = 120. In an array numbered from 0 the
// accessors' default i = 1 is the second element, not the first.
std::size_t AnswerTable::offset_of(const AnswerField& f, int i, int j) const {
    const int n1 = f.dim1 > 0 ? f.dim1 : 1, n2 = f.dim2 > 0 ? f.dim2 : 1;
    const int base = f.dim1 > 0 ? f.first : 1;
    if (i < base || i > base + n1 - 1 || j < 1 || j > n2)
        programming_error("subscript out of range: " + std::string(f.name) + "(" + std::to_string(i) + "," +
                          std::to_string(j) + ")");
    const auto e = static_cast<std::size_t>((i - base) + (j - 1) * n1);
    return f.offset + e * f.element_step();
}

std::vector<std::string> AnswerTable::batch_names() const {
    std::vector<std::string> out;
    for (const auto& f : fields_)
        for (int e = 0; e < f.settable(); ++e) out.push_back(element_name(f, e));
    return out;
}

// The record keeps a pointer to the table, so the table must outlive it. The pointer word starts
// at 0, which read_current_answers refuses in record 1; call set_pointer before storing a new
// record there. Text fields start as zero bytes, not blanks.
AnswerRecord::AnswerRecord(const AnswerTable& table)
    : table_(&table), bytes_(table.record_length(), std::byte{0}) {
    fortio::put_i32(bytes(), AnswerTable::kRecordLengthOffset, static_cast<std::int32_t>(table.record_length()));
}

AnswerRecord::AnswerRecord(const AnswerTable& table, std::vector<std::byte> bytes)
    : table_(&table), bytes_(std::move(bytes)) {
    // Only the size is checked here; the record-length word inside the bytes is taken as it comes.
    if (bytes_.size() != table.record_length()) programming_error("answer record of the wrong length");
}

// Gate for all typed access: name, kind and subscripts are checked before an offset is handed out,
// so a getter cannot read one kind of field as another.
std::size_t AnswerRecord::at(std::string_view name, AnswerKind kind, int i, int j) const {
    const AnswerField* f = table_->field(name);
    if (!f) programming_error("no answer named " + std::string(name) + " in " + table_->program());
    if (f->kind != kind) programming_error("answer " + std::string(name) + " is of another kind");
    return table_->offset_of(*f, i, j);
}

std::int32_t AnswerRecord::get_int(std::string_view name, int i, int j) const {
    return fortio::get_i32(bytes(), at(name, AnswerKind::Int, i, j));
}
float AnswerRecord::get_real(std::string_view name, int i, int j) const {
    return fortio::get_f32(bytes(), at(name, AnswerKind::Real, i, j));
}
std::string AnswerRecord::get_text(std::string_view name, int i, int j) const {
    const std::size_t off = at(name, AnswerKind::Text, i, j);
    // The second lookup needs no null test, because at() has already thrown for an unknown name.
    return fortio::get_text(bytes(), off, table_->field(name)->length);
}
bool AnswerRecord::get_bool(std::string_view name, int i, int j) const {
    const std::size_t off = at(name, AnswerKind::Logical, i, j);
    return (std::to_integer<unsigned>(bytes_[off]) & 1u) != 0;  // little-endian: lowest bit in the first byte
}
double AnswerRecord::get_real8(std::string_view name, int i, int j) const {
    return fortio::get_f64(bytes(), at(name, AnswerKind::Real8, i, j));
}
void AnswerRecord::set_int(std::string_view name, std::int32_t v, int i, int j) {
    fortio::put_i32(bytes(), at(name, AnswerKind::Int, i, j), v);
}
void AnswerRecord::set_real(std::string_view name, float v, int i, int j) {
    fortio::put_f32(bytes(), at(name, AnswerKind::Real, i, j), v);
}
void AnswerRecord::set_real8(std::string_view name, double v, int i, int j) {
    fortio::put_f64(bytes(), at(name, AnswerKind::Real8, i, j), v);
}
void AnswerRecord::set_text(std::string_view name, std::string_view v, int i, int j) {
    const std::size_t off = at(name, AnswerKind::Text, i, j);
    fortio::put_text(bytes(), off, table_->field(name)->length, v);
}
void AnswerRecord::set_bool(std::string_view name, bool v, int i, int j) {
    const std::size_t off = at(name, AnswerKind::Logical, i, j);
    const std::size_t width = table_->field(name)->length;
    // Filling the whole width gives -1 in both the 1-byte and the 4-byte form, and leaves no old
    // bytes behind.
    for (std::size_t b = 0; b < width; ++b) bytes_[off + b] = v ? std::byte{0xFF} : std::byte{0};
}

// ---------------------------------------------------------------------------
// Opening and reading

void open_answer_set(const AnswerTable& table, int channel, std::string_view file, std::string_view missing_message) {
    // Checked ahead of the open so that a missing file gets the caller's own message, while a file
    // that exists but cannot be opened gets the general one below.
    if (!fortio::find_existing(file)) {
        platform::ERRBOX(missing_message);
        platform::stop_run("answer set missing");
    }
    try {
        fortio::channels().open_direct(channel, file, fortio::Status::Old, table.record_length());
    } catch (const fortio::FileError& e) {
        platform::ERRBOX("ERROR: Cannot open Answerfile " + std::string(file));
        platform::stop_run(e.what());
    }
}

// The second read replaces the bytes of record 1, so afterwards rec.pointer() is the first word of
// record n and no longer tells which record was read. A caller that wants to write back must
// therefore take the number from `current`. With 3 in record 1, record 3 is returned and `current`
// is 3.
AnswerRecord read_current_answers(const AnswerTable& table, int channel, std::int32_t* current) {
    auto& f = fortio::channels().direct(channel);
    AnswerRecord rec(table);
    // The code after each call counts on stop_run ending the run; otherwise it would go on with a
    // record that was not read.
    auto missing = [&](std::int32_t n) {
        platform::ERRBOX("ERROR: Answer record " + std::to_string(n) + " does not exist in " + file_name_of(channel));
        platform::stop_run("answer record missing");
    };
    if (!f.read(1, rec.bytes())) missing(1);
    std::int32_t n = rec.pointer();
    if (n != 1) {
        // Zero and negative pointers are refused before they reach the file as record numbers.
        if (n < 1 || !f.read(n, rec.bytes())) missing(n);
    }
    if (current) *current = n;
    return rec;
}

void write_current_answers(const AnswerRecord& rec, int channel, std::int32_t current) {
    auto& f = fortio::channels().direct(channel);
    try {
        f.write(current, rec.bytes());
        // Flushed inside the try so that a failure which shows only when the data goes out is
        // reported as well.
        f.flush();
    } catch (const fortio::FileError& e) {
        // A recorded reason for the file being read-only says more than the failed write does, so
        // it comes first.
        const std::string why = f.read_only().empty() ? e.reason() : f.read_only();
        platform::stop_with_error("ERROR: The answer set " + file_name_of(channel) + " cannot be written (" + why +
                                  "); the batch template was not applied");
    }
}

// A result of -1 means that no template was asked for, and neither log line is written. With
// errors the stored record is unchanged and the run ends here.
void apply_batch_override(const AnswerTable& table, int channel, const TemplateRules& rules) {
    if (run().interactive) return;
    int errors = -1;
    CHECKFLXX(errors, channel, table, rules);
    if (errors >= 1) {
        log_line("Batch Override Found one or more Errors ");
        platform::stop_now(1, "batch override errors");
    }
    if (errors == 0) log_line("Batch Override Successful");
}

// The order matters: the override works on the open file and writes to it, so the record must be
// read after it to include the template's values.
AnswerRecord load_answers(const AnswerTable& table, int channel, std::string_view file,
                          std::string_view missing_message) {
    open_answer_set(table, channel, file, missing_message);
    apply_batch_override(table, channel);
    AnswerRecord rec = read_current_answers(table, channel);
    fortio::channels().close(channel);
    return rec;
}

// ---------------------------------------------------------------------------
// Template tokens and numbers

bool VALIDCHR(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 33 && u <= 126;
}

// The rest of the line keeps the blanks that followed the token, which apply_template needs to
// rebuild quoted text. When no token is left, the line is only padded, and the result starts with
// a blank, which callers test through its first character.
std::string GETTOKEN(std::string& INLINE) {
    INLINE = pad_to(INLINE, kLine);
    std::size_t start = 0;
    while (start < kLine && !VALIDCHR(INLINE[start])) ++start;
    if (start == kLine) return std::string(kLine, ' ');
    std::size_t end = start;
    while (end < kLine && VALIDCHR(INLINE[end])) ++end;
    std::string token = pad_to(std::string_view(INLINE).substr(start, end - start), kLine);
    INLINE = pad_to(std::string_view(INLINE).substr(end), kLine);
    return token;
}

void NUMCVT(int& digit, char IVAL, int& cls) {
    // The same classes as the command-line digits.
    DIGCODE(digit, IVAL, cls);
}

// Reads sign, digits, point, digits up to the first blank. "-12.5" runs 1, 12, then 12 + 5/10, and
// the sign is applied last to give -12.5. `number` is written only at the end, so an error or an
// all-blank token leaves the earlier value in place.
void decode_batch_number(std::string_view ACHR, BatchNumber& number, int& error) {
    // The work array: the token's first 30 characters, blanks after them.
    char NIN[64];
    for (std::size_t k = 0; k < 64; ++k) NIN[k] = (k < kNameLength && k < ACHR.size()) ? ACHR[k] : ' ';
    error = 0;
    bool blank = true;
    for (std::size_t k = 0; k < kNameLength; ++k)
        if (NIN[k] != ' ') blank = false;
    if (blank) return;

    float acc = 0.0f, sign = 1.0f, p10 = 1.0f;
    double accd = 0.0, signd = 1.0, p10d = 1.0;
    bool fraction = false, ended = false;
    for (std::size_t pos = 0; pos < kNameLength && !ended; ++pos) {
        int d = 0, cls = 0;
        NUMCVT(d, NIN[pos], cls);
        // A minus counts only in the first position; in "1-2" it drops to the error branch.
        if (cls == 4 && pos == 0 && !fraction) {
            sign = -1.0f;
            signd = -1.0;
        } else if (cls == 0) {
            if (!fraction) {
                acc = acc * 10.0f + static_cast<float>(d);
                accd = accd * 10.0 + d;
            } else {
                p10 = p10 * 10.0f;
                p10d = p10d * 10.0;
                // Each digit is divided by its own power of ten and added in 4-byte steps. Summing
                // the digits first and dividing once could change the last bit of the stored
                // value.
                acc = acc + static_cast<float>(d) / p10;
                accd = accd + d / p10d;
            }
        } else if (cls == 1) {
            ended = true;
        } else if (cls == 2 && !fraction) {
            fraction = true;
        } else {
            error = 1;  // a second point, a later minus, anything else
            return;
        }
    }
    // A number that fills all 30 positions is refused while still in its integer part, since
    // cut-off digits would change its size. Once a point has been seen it is accepted, and only
    // further decimals are lost.
    if (!ended && !fraction) {  // integer part still running at position 30
        error = 1;
        return;
    }
    number.value = acc * sign + 0.0f;  // a lone minus gives 0
    number.exact = accd * signd + 0.0;
}

void REQUALQQ(std::string_view ACHR, float& value, int& error) {
    // Seeded with the caller's value so that an error or a blank token hands the same value back.
    BatchNumber n{value, value};
    decode_batch_number(ACHR, n, error);
    value = n.value;
}

// ---------------------------------------------------------------------------
// Setter

void BatchSetter::UPDATEINPUT(std::string& VMATCH, std::string_view STRINGIN, const BatchNumber& value, int type,
                              int& error) {
    VMATCH = fortio::upper_az(VMATCH);
    error = 0;
    const std::string name = trimmed(VMATCH);
    int element = 0;
    const AnswerField* f = table_.batch_name(name, element);
    if (!f) {
        log_line(" WARNING: Unknown Variable name = " + name);
        return;
    }
    // The type comes from how the value was written: a quoted value is text, anything else a
    // number, so a title without quotes never sets a text answer.
    if (f->kind == AnswerKind::Text && type != 1) {
        log_line(" Illegal type (number) for input variable " + name);
        error = 1;
        return;
    }
    if (f->kind != AnswerKind::Text && type == 1) {
        log_line(" Illegal type (string) for input variable " + name);
        error = 1;
        return;
    }
    const std::size_t off = f->offset + static_cast<std::size_t>(element) * f->element_step();
    fortio::Bytes rec = block_.bytes();

    if (f->kind == AnswerKind::Text) {
        const std::string text = trimmed(STRINGIN);
        log_line(name + " set to " + "\"" + text + "\"");
        fortio::put_text(rec, off, f->length, text);
        return;
    }

    const bool integer = f->kind == AnswerKind::Int;
    const double lo = resolve(f->min, integer, false), hi = resolve(f->max, integer, true);
    // Integers: the 8-byte value rounded, halves away from zero, checked
    // before it is narrowed. Reals: the 4-byte value as decoded.
    const double v = integer ? std::round(value.exact) + 0.0 : static_cast<double>(value.value);
    const std::string shown = integer ? log_int(v) : fortio::list_real(value.value);
    // Written as a negated "inside" test so that a value which compares false with everything is
    // refused too.
    if (!(v >= lo && v <= hi)) {
        error = 1;
        log_line(" Bounds error for " + name);
        log_line(" Entered as " + shown);
        log_line(pad_to(" Minimum Value = " + std::string(f->min.text), 32));
        log_line(pad_to(" Maximum Value = " + std::string(f->max.text), 32));
        log_line("");
        return;
    }
    if (integer)
        fortio::put_i32(rec, off, static_cast<std::int32_t>(v));
    else if (f->kind == AnswerKind::Real8)
        fortio::put_f64(rec, off, f->exact ? value.exact : static_cast<double>(value.value));
    else
        fortio::put_f32(rec, off, value.value);
    log_line(name + " set to " + shown);
}

void BatchSetter::MOREINPUT(std::string_view VMATCH, std::string& LINEIN, BatchNumber& value, int& errors,
                            std::string_view ORIGLINE, const TemplateRules& rules) {
    errors = 0;
    const std::string name = trimmed(VMATCH);
    const std::size_t open = name.find('(');
    // A scalar name takes one value; whatever follows it on the line is ignored.
    if (open == std::string::npos) return;
    const std::size_t close = name.find(')', open);
    const std::size_t comma = name.find(',', open);
    std::string suffix, first;
    bool ok = close != std::string::npos;
    if (ok && comma != std::string::npos && comma < close) {
        // The tail from the comma on is kept as it is and only the first subscript moves: for
        // "AX(1,2)" it is ",2)", and the next name is "AX(2,2)".
        suffix = name.substr(comma, close - comma + 1);
        first = name.substr(open + 1, comma - open - 1);
    } else if (ok) {
        suffix = ")";
        first = name.substr(open + 1, close - open - 1);
    }
    long long sub = 0;
    if (ok) {
        std::size_t k = (!first.empty() && (first[0] == '-' || first[0] == '+')) ? 1 : 0;
        // At most nine characters, sign included, so neither stoll nor the counting below can
        // overflow.
        ok = k < first.size() && first.size() <= 9;
        for (; ok && k < first.size(); ++k) ok = first[k] >= '0' && first[k] <= '9';
        if (ok) sub = std::stoll(first);
    }
    if (!ok && rules.index_error_ends_line) {
        ++errors;
        log_line(" Index value read error");
        log_line("  =>" + trimmed(ORIGLINE));
        return;
    }
    // For "JCODE(3) = 7 8 9" the caller has already set JCODE(3), and this loop sets JCODE(4) to 8
    // and JCODE(5) to 9. Counting does not carry into the second subscript: after AX(3,1) comes
    // AX(4,1), which is unknown and only gives a warning. A bounds error is counted and the loop
    // goes on, but a number that cannot be decoded ends the line.
    for (;;) {
        const std::string token = GETTOKEN(LINEIN);
        if (token[0] == ' ' || token[0] == '!') return;
        int err = 0;
        decode_batch_number(token, value, err);
        if (err) {
            ++errors;
            decode_lines(ORIGLINE);
            return;
        }
        // Tested after the token is decoded, so a bad subscript is reported only when the line
        // really holds a further number, and a bad number is reported first.
        if (!ok) {
            ++errors;
            log_line(" Illegal subscript in variable name " + name);
            log_line("  =>" + trimmed(ORIGLINE));
            return;
        }
        ++sub;
        std::string next = name.substr(0, open + 1) + std::to_string(sub) + suffix;
        next = pad_to(next, kNameLength);
        int flag = 0;
        UPDATEINPUT(next, "", value, 2, flag);
        errors += flag;
    }
}

// ---------------------------------------------------------------------------
// The override

int apply_template(const AnswerTable& table, AnswerRecord& block, const std::function<bool(std::string&)>& next_line,
                   const TemplateRules& rules) {
    int errors = 0;
    BatchSetter setter(table, block);
    BatchNumber value;  // carried from line to line, as one 4-byte real
    std::string raw;
    for (;;) {
        try {
            if (!next_line(raw)) break;
        } catch (const fortio::FileError&) {
            log_line(" Error reading Template file");
            // The rest of the template cannot be read, so the count must not be 0, or a partly
            // applied template would be stored.
            return errors + 1;
        }
        std::string line = pad_to(raw, kLine);
        // GETTOKEN eats the line from the left; this copy is for the log.
        const std::string orig = line;
        bool beyond = false;
        // Only visible characters past column 128 count, so trailing blanks do no harm.
        for (std::size_t k = kLine; k < raw.size(); ++k)
            if (VALIDCHR(raw[k])) beyond = true;
        if (beyond) {
            log_line(" Illegal Input line.  Longer than 128 characters");
            log_line("  =>" + trimmed(orig));
            ++errors;
            continue;
        }

        const std::string first = GETTOKEN(line);
        if (first[0] == '!') {
            log_line("!" + trimmed(line));
            continue;
        }
        std::string name = pad_to(trimmed(first).substr(0, kNameLength), kNameLength);
        const std::string eq = GETTOKEN(line);
        // The sign must stand alone between blanks: "ISO = 1" is accepted, while "ISO=1" is a
        // single token and is refused. A blank line has no second token and counts as an error as
        // well.
        if (trimmed(eq) != "=") {
            log_line(" Illegal Input line.  Second token must be \"=\" ");
            log_line("  =>" + trimmed(orig));
            ++errors;
            continue;
        }
        const std::string tok = GETTOKEN(line);
        if (tok[0] == '"') {
            // Joins the first word to the untouched rest of the line, so inner blanks survive: "My
            // run" in quotes arrives as the token "My with its quote and the rest run" with its
            // leading blank. The text is then cut at the closing quote; without one it runs to the
            // end of the line.
            std::string text = trimmed(std::string_view(tok).substr(1)) + trimmed(line);
            if (text.size() > kLine) text.resize(kLine);
            if (auto q = text.find('"'); q != std::string::npos) text.resize(q);
            int flag = 0;
            setter.UPDATEINPUT(name, pad_to(text, kLine), value, 1, flag);
            errors += flag;
            continue;
        }
        // A remark in place of the value leaves the answer as it is and is no error, unlike a line
        // that ends after the equals sign.
        if (tok[0] == '!') continue;
        int err = 0;
        if (tok[0] == ' ')
            err = 1;  // "NAME =" without a value
        else
            decode_batch_number(tok, value, err);
        if (err) {
            ++errors;
            decode_lines(orig);
            continue;
        }
        int flag = 0;
        setter.UPDATEINPUT(name, "", value, 2, flag);
        errors += flag;
        int more = 0;
        // Called even when the first value was refused, so the further elements of the line are
        // still checked and set.
        setter.MOREINPUT(name, line, value, more, orig, rules);
        errors += more;
    }
    return errors;
}

void CHECKFLXX(int& errors, int channel, const AnswerTable& table, const TemplateRules& rules) {
    errors = -1;
    const auto& args = platform::arguments();
    if (args.empty()) return;
    bool found = false, none = false;
    std::string name;
    // The loop does not stop at a match, so the last TF= argument counts, and a final TF=NONE
    // cancels an earlier one.
    for (const auto& a : args) {
        const std::string field = pad_to(a, kLine);
        if (fortio::upper_az(field.substr(0, 3)) == "TF=") {
            found = true;
            name = trimmed(std::string_view(field).substr(3));
            none = fortio::upper_az(name) == "NONE";
        }
    }
    if (!found || none) return;

    std::int32_t current = 1;
    // Works on a copy in memory; the file keeps its old answers until the whole template has gone
    // through.
    AnswerRecord block = read_current_answers(table, channel, &current);

    errors = 0;
    auto& ch = fortio::channels();
    fortio::TextFile* tpl = nullptr;
    try {
        tpl = &ch.open_text(kTemplateChannel, name, fortio::Status::Old);
    } catch (const fortio::FileError&) {
        log_line(" Batch Template File " + name + " Not Found");
        ch.close_range(kTemplateChannel, kTemplateChannel);
        errors = 1;  // the run does not go on with the stored answers
        return;
    }
    log_line(" Reading Template Input from file " + name);
    errors = apply_template(table, block, [tpl](std::string& l) { return tpl->read_line(l); }, rules);
    ch.close_range(kTemplateChannel, kTemplateChannel);
    // All or nothing: one error anywhere leaves the file unchanged. Unknown names are only
    // warnings and do not prevent the write. The record goes back to the number it was read from,
    // which need not be 1.
    if (errors == 0) write_current_answers(block, channel, current);
}

// The stated length is compared before the direct-access open, because that length sets where each
// record after the first begins. This path applies no template.
AnswerRecord read_sized_answers(const AnswerTable& table, int channel, std::string_view file) {
    const std::string size_error = "ERROR: Answerfile size error " + fortio::pad(file, 15);
    const store::OpenOldResult probe = store::OPENOLD(file, channel);
    if (probe.result != 0 || probe.third != static_cast<std::int32_t>(table.record_length()))
        platform::stop_with_error(size_error);
    open_answer_set(table, channel, file, size_error);
    AnswerRecord a = read_current_answers(table, channel);
    fortio::channels().close(channel);
    return a;
}

std::string window_fault(std::int32_t ic1, std::int32_t ic2, std::int32_t ir1, std::int32_t ir2, std::int32_t ncol,
                         std::int32_t nrow) {
    auto fault = [](const char* what, std::int32_t a, std::int32_t b, std::int32_t n) {
        if (a >= 1 && a <= n && b >= 1 && b <= n) return std::string();
        return std::string(what) + " " + std::to_string(a) + " to " + std::to_string(b) + " are not within 1 to " +
               std::to_string(n);
    };
    // Rows are looked at only when the columns are in order, so at most one fault is reported.
    // With a count of 0 no window passes.
    std::string f = fault("Columns", ic1, ic2, ncol);
    return f.empty() ? fault("Rows", ir1, ir2, nrow) : f;
}

}  // namespace frame
