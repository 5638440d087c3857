// Answer sets and the batch override of answers.
//
// An answer set (NAME.ANS in the project folder) is a direct-access file of
// fixed-length records, one complete set of answers per record. The first
// word of record 1 is the number of the record that holds the current set
// (1 = record 1 itself); bytes 4..67 hold, as a rule, the 64-character run
// title ANSNAME. A program declares its record ONCE as an AnswerTable; the
// same table drives the batch override (CHECKFLXX / UPDATEINPUT) and gives
// the program typed access to its fields, so no offset is written twice.
//
// 1. Declaring a table (in the program's batch-override unit, e.g. NBRBLIN):
//
//     namespace ans = frame::ans;
//     const frame::AnswerTable& nbrbl_answers() {
//         static const frame::AnswerTable t{"NBRBL", 2328, {
//             ans::text("ANSNAME", 4, 64),
//             ans::integer("RECLEN", 68).no_batch(),          // read, not settable
//             ans::real("RANGE", 72, ans::lim(0, "0."), ans::NONE),
//             ans::integer("ISO", 76, ans::lim(0, "0"), ans::lim(1, "1")),
//             // AX(3,5) stored column by column; only AX(1,1)..AX(3,1) settable
//             ans::real("AX", 80, ans::lim(0, "0."), ans::NONE).array(3, 5).batch(3),
//             ans::integer("ICODE", 156, ans::lim(1, "1"), ans::lim(9999, "9999")).array(20),
//             ans::integer("IC2", 336, ans::lim(1, "1"), ans::NCOL),
//             ans::text("UNUSED396", 396, 20).no_batch(),
//             ans::logical("IMATCH", 1400),                     // 4-byte logical
//             ans::logical("MATCH", 1404, 1).array(20, 20),     // 1-byte logicals
//             ...
//         }};
//         return t;
//     }
//
//   - text(name, offset, length); integer/real(name, offset, min, max);
//     logical(name, offset, bytes = 4); real8(name, offset) an 8-byte real
//     without batch name, real8(name, offset, min, max) one a template sets
//     from its 4-byte value widened; .keep_exact() makes such a field store
//     the template's digits in 8-byte precision instead (the bounds are
//     still checked on the 4-byte value). Bounds: ans::lim(value, "text as
//     printed"), ans::NCOL / NROW / NLEV (the project's counts when the
//     template is applied), ans::NONE (the default; checked against
//     +-99,999,999 for integers and +-1.0E8 for reals).
//   - .array(n) gives the batch names NAME(1)..NAME(n); .array(n, m) gives
//     NAME(i,j), first subscript fastest. .first_index(0) numbers the
//     first subscript from 0 instead (NAME(0)..NAME(n-1)), in batch names
//     and in the accessors alike. .stride(bytes) when elements are
//     not packed. .batch(k): only the first k elements (storage order) have
//     batch names; .no_batch(): none (logicals never have one).
//   - Every field named in the table is accessible by its base name; bytes
//     not covered by any field are carried unchanged.
//   The constructor checks the table (extents inside the record, unique
//   names) and throws std::logic_error on a mistake.
//
// 2. Reading the current record (the program's main unit):
//
//     frame::AnswerRecord rec = frame::load_answers(nbrbl_answers(), 2, "NBRBL.ANS",
//                                                   "ERROR: Answerfile NBRBL.ANS does not exist");
//
//   load_answers: a missing file is an error box with the given message and
//   the end of the run; the file is opened on the channel; in an unattended
//   run (frame::run().interactive false) CHECKFLXX applies the template and
//   logs "Batch Override Successful" or "Batch Override Found one or more
//   Errors " (then stops at once, platform::stop_now); record 1 is read and,
//   when its pointer is not 1, the record it names (a pointer that names no
//   record is an error box and the end of the run); the channel is closed.
//   Programs that need their own steps use open_answer_set, CHECKFLXX and
//   read_current_answers one by one.
//
// 3. Field access:
//
//     rec.get_text("ANSNAME")          // 64 characters, blanks kept
//     rec.get_int("NLEVS")
//     rec.get_real("AX", 2, 1)         // subscripts as in templates (1-based unless first_index)
//     rec.get_int("JCODE", 3)
//     rec.get_bool("MATCH", i, j)      // true when the lowest bit is set
//     rec.set_int("IC2", 40); rec.set_bool("IMATCH", true);   // true stored as -1
//     rec.pointer()                    // first word (current-set pointer in record 1)
//     rec.bytes()                      // the whole record
//
//   A name not in the table, a subscript out of range or a kind mismatch is
//   a programming error: std::logic_error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fortio/codec.hpp"
#include "store/answer_set.hpp"

namespace frame {

enum class AnswerKind { Int, Real, Text, Logical, Real8 };

// One bound of a number: a constant, one of the project's counts, or none.
struct AnswerBound {
    enum class Source { None, Const, NCOL, NROW, NLEV };
    Source source = Source::None;
    double value = 0;
    std::string_view text = "None";  // as printed in the bounds message
};

// One field of an answer record (scalar or array).
struct AnswerField {
    std::string_view name;   // base name, upper case: "ANSNAME", "JCODE", "AX"
    AnswerKind kind = AnswerKind::Int;
    std::size_t offset = 0;  // byte offset of the first element
    std::size_t length = 4;  // bytes of one element (text length; 4; 1 or 4 for logicals)
    int dim1 = 0, dim2 = 0;  // 0, 0 scalar; n, 0 NAME(i); n, m NAME(i,j)
    std::size_t step = 0;    // bytes from one element to the next; 0 = length
    int batch_count = -1;    // elements with batch names; -1 all
    AnswerBound min{}, max{};
    bool exact = false;      // 8-byte reals: a template's value kept in 8-byte precision
    int first = 1;           // the first subscript of NAME(i): 1, or 0 for a table numbered from 0

    constexpr AnswerField array(int n, int m = 0) const {
        AnswerField f = *this;
        f.dim1 = n;
        f.dim2 = m;
        return f;
    }
    constexpr AnswerField stride(std::size_t bytes) const {
        AnswerField f = *this;
        f.step = bytes;
        return f;
    }
    constexpr AnswerField batch(int k) const {
        AnswerField f = *this;
        f.batch_count = k;
        return f;
    }
    constexpr AnswerField no_batch() const { return batch(0); }
    constexpr AnswerField keep_exact() const {
        AnswerField f = *this;
        f.exact = true;
        return f;
    }
    constexpr AnswerField first_index(int i) const {
        AnswerField f = *this;
        f.first = i;
        return f;
    }

    int elements() const { return (dim1 > 0 ? dim1 : 1) * (dim2 > 0 ? dim2 : 1); }
    std::size_t element_step() const { return step ? step : length; }
    int settable() const { return batch_count < 0 ? elements() : batch_count; }
};

namespace ans {
constexpr AnswerBound NONE{};
constexpr AnswerBound NCOL{AnswerBound::Source::NCOL, 0, "NCOL"};
constexpr AnswerBound NROW{AnswerBound::Source::NROW, 0, "NROW"};
constexpr AnswerBound NLEV{AnswerBound::Source::NLEV, 0, "NLEV"};
constexpr AnswerBound lim(double value, std::string_view text) {
    return AnswerBound{AnswerBound::Source::Const, value, text};
}
constexpr AnswerField text(std::string_view name, std::size_t offset, std::size_t length) {
    return AnswerField{name, AnswerKind::Text, offset, length};
}
constexpr AnswerField integer(std::string_view name, std::size_t offset, AnswerBound min = NONE,
                              AnswerBound max = NONE) {
    return AnswerField{name, AnswerKind::Int, offset, 4, 0, 0, 0, -1, min, max};
}
constexpr AnswerField real(std::string_view name, std::size_t offset, AnswerBound min = NONE,
                           AnswerBound max = NONE) {
    return AnswerField{name, AnswerKind::Real, offset, 4, 0, 0, 0, -1, min, max};
}
constexpr AnswerField logical(std::string_view name, std::size_t offset, std::size_t bytes = 4) {
    return AnswerField{name, AnswerKind::Logical, offset, bytes, 0, 0, 0, 0};
}
// An 8-byte real without a batch name.
constexpr AnswerField real8(std::string_view name, std::size_t offset) {
    return AnswerField{name, AnswerKind::Real8, offset, 8, 0, 0, 0, 0};
}
// An 8-byte real that a template sets: the template's 4-byte value, checked
// against the bounds, is stored widened (or, with .keep_exact(), the same
// digits decoded in 8-byte arithmetic).
constexpr AnswerField real8(std::string_view name, std::size_t offset, AnswerBound min, AnswerBound max) {
    return AnswerField{name, AnswerKind::Real8, offset, 8, 0, 0, 0, -1, min, max};
}
}  // namespace ans

class AnswerTable {
public:
    // `program` names the program in messages ("NBRBL"); `record_length` is
    // the record length in bytes.
    AnswerTable(std::string_view program, std::size_t record_length, std::initializer_list<AnswerField> fields);
    // The same from a field list built elsewhere (a record whose leading
    // fields are those of another table).
    AnswerTable(std::string_view program, std::size_t record_length, std::vector<AnswerField> fields);

    const std::string& program() const { return program_; }
    std::size_t record_length() const { return record_length_; }
    // Every record states its own length in the word at byte 68, which the
    // answer-set chooser checks; each table names that word (the constructor
    // insists), and a new record carries the table's length there.
    static constexpr std::size_t kRecordLengthOffset = store::AnswerSetHead::kReclenOffset;
    const AnswerField& record_length_field() const { return fields_[reclen_field_]; }
    const std::vector<AnswerField>& fields() const { return fields_; }

    // The field of a base name (nullptr when absent).
    const AnswerField* field(std::string_view base) const;
    // A batch name ("JCODE(3)", "AX(2,1)", "ANSNAME") resolved to its field
    // and element index (0-based, storage order); nullptr when the table has
    // no such batch name.
    const AnswerField* batch_name(std::string_view name, int& element) const;
    // Byte offset of element (i, j) of a field, subscripts 1-based.
    std::size_t offset_of(const AnswerField& f, int i, int j) const;
    // The batch names in table order (ANSNAME, ..., JCODE(1), ..., AX(3,1)).
    std::vector<std::string> batch_names() const;

private:
    std::string program_;
    std::size_t record_length_;
    std::vector<AnswerField> fields_;
    std::size_t reclen_field_ = 0;
    std::map<std::string, std::size_t, std::less<>> by_base_;
    std::map<std::string, std::pair<std::size_t, int>, std::less<>> by_batch_;
};

// One answer record in the layout of its table.
class AnswerRecord {
public:
    explicit AnswerRecord(const AnswerTable& table);  // all bytes zero but the record-length word
    AnswerRecord(const AnswerTable& table, std::vector<std::byte> bytes);

    const AnswerTable& table() const { return *table_; }
    fortio::Bytes bytes() { return {bytes_.data(), bytes_.size()}; }
    fortio::CBytes bytes() const { return {bytes_.data(), bytes_.size()}; }

    std::int32_t pointer() const { return fortio::get_i32(bytes(), store::AnswerSetHead::kPointerOffset); }
    void set_pointer(std::int32_t rec) { fortio::put_i32(bytes(), store::AnswerSetHead::kPointerOffset, rec); }

    std::int32_t get_int(std::string_view name, int i = 1, int j = 1) const;
    float get_real(std::string_view name, int i = 1, int j = 1) const;
    std::string get_text(std::string_view name, int i = 1, int j = 1) const;
    bool get_bool(std::string_view name, int i = 1, int j = 1) const;
    double get_real8(std::string_view name, int i = 1, int j = 1) const;
    void set_int(std::string_view name, std::int32_t v, int i = 1, int j = 1);
    void set_real(std::string_view name, float v, int i = 1, int j = 1);
    void set_text(std::string_view name, std::string_view v, int i = 1, int j = 1);  // cut/padded
    void set_bool(std::string_view name, bool v, int i = 1, int j = 1);
    void set_real8(std::string_view name, double v, int i = 1, int j = 1);

private:
    std::size_t at(std::string_view name, AnswerKind kind, int i, int j) const;
    const AnswerTable* table_;
    std::vector<std::byte> bytes_;
};

// Movers between a record and a program's answers, so that one list of
// the named answers serves both directions:
//
//     template <class Rec, class A, class F> void each_answer(Rec& r, A& a, F&& f) {
//         f(r, "RANGE", a.RANGE);  f(r, "ICODE", a.ICODE[0], 1);  f(r, "AX", a.AX[1], 2, 1);
//     }
//     each_answer(rec, answers, frame::AnswerGet{});   // record to answers
//     each_answer(rec, answers, frame::AnswerPut{});   // answers to record
struct AnswerGet {
    void operator()(const AnswerRecord& r, std::string_view n, std::int32_t& v, int i = 1, int j = 1) const {
        v = r.get_int(n, i, j);
    }
    void operator()(const AnswerRecord& r, std::string_view n, float& v, int i = 1, int j = 1) const {
        v = r.get_real(n, i, j);
    }
};
struct AnswerPut {
    void operator()(AnswerRecord& r, std::string_view n, const std::int32_t& v, int i = 1, int j = 1) const {
        r.set_int(n, v, i, j);
    }
    void operator()(AnswerRecord& r, std::string_view n, const float& v, int i = 1, int j = 1) const {
        r.set_real(n, v, i, j);
    }
};

// ---------------------------------------------------------------------------
// Opening and reading an answer set.

// Opens `file` on `channel` as an existing direct-access file with the
// table's record length. A missing file shows `missing_message` and ends the
// run (stop_run).
void open_answer_set(const AnswerTable& table, int channel, std::string_view file, std::string_view missing_message);
// Record 1 and, when its pointer is not 1, the record it names, from the
// open channel; `current` receives the number of the record read. A record
// that does not exist is an error box and the end of the run.
AnswerRecord read_current_answers(const AnswerTable& table, int channel, std::int32_t* current = nullptr);
// Answer sets whose record 1 states the record length (bytes 68-71):
// OPENOLD, then open_answer_set and read_current_answers. A set that is
// missing or unreadable, or states a length other than the table's, is the
// error box "ERROR: Answerfile size error " + the name in 15 characters and
// the end of the run. The set is closed again.
AnswerRecord read_sized_answers(const AnswerTable& table, int channel, std::string_view file);
// How a program's template reader departs from the frame's (the default).
struct TemplateRules {
    // A subscript of NAME(i) that does not read as a decimal integer ends
    // its line right after the first value was set: " Index value read
    // error" and the line, one error. The frame's reader notices it only
    // at a further value of the line.
    bool index_error_ends_line = false;
};

// In an unattended run: CHECKFLXX on the open answer set, then the log line
// of its result; errors stop the program at once (stop_now). Nothing in an
// interactive run.
void apply_batch_override(const AnswerTable& table, int channel, const TemplateRules& rules = {});
// Writes `rec` back to record `current` of the answer set open on `channel`
// (the record read_current_answers reported). A set that cannot be written
// ends the run with an error box that says why.
void write_current_answers(const AnswerRecord& rec, int channel, std::int32_t current);
// The whole start-of-run sequence (open, override when unattended, read,
// close); see the top of this file.
AnswerRecord load_answers(const AnswerTable& table, int channel, std::string_view file,
                          std::string_view missing_message);

// What is wrong with a grid window of columns ic1..ic2 and rows ir1..ir2
// that must lie within 1..ncol and 1..nrow ("Columns 1 to 13 are not within
// 1 to 12"), or "" when nothing is.
std::string window_fault(std::int32_t ic1, std::int32_t ic2, std::int32_t ir1, std::int32_t ir2, std::int32_t ncol,
                         std::int32_t nrow);

// ---------------------------------------------------------------------------
// The batch override.

// Applies the template named by TF= on the command line to the current
// record of the answer set open on `channel`. `errors`: -1 no template
// (none named, or "NONE" in any case), else the number of errors (0: the
// record was written back with the changes).
void CHECKFLXX(int& errors, int channel, const AnswerTable& table, const TemplateRules& rules = {});

// True for character codes 33 to 126.
bool VALIDCHR(char c);
// Cuts the first token off the 128-character line (see the batch template
// rules); returns it padded to 128, or blanks when the line holds none.
std::string GETTOKEN(std::string& INLINE);
// Character classes: digit 0 (digit 0..9), blank 1, point 2, other 3,
// minus 4; digit -1 for every class but 0.
void NUMCVT(int& digit, char IVAL, int& cls);
// Decodes the number of a token (first 30 characters). On error the value
// is kept and `error` is 1. All-blank: value kept, no error.
void REQUALQQ(std::string_view ACHR, float& value, int& error);

// A decoded template number: the 4-byte value of REQUALQQ's decoding and
// the same digits accumulated in 8-byte arithmetic (integer answers are
// rounded and bounds-checked from that one).
struct BatchNumber {
    float value = 0;
    double exact = 0;
};
// REQUALQQ with the 8-byte accumulation beside it.
void decode_batch_number(std::string_view ACHR, BatchNumber& number, int& error);

// The table-driven setter over one answer block (the record being changed).
class BatchSetter {
public:
    BatchSetter(const AnswerTable& table, AnswerRecord& block) : table_(table), block_(block) {}
    // Sets one answer. VMATCH is upper-cased in place; type 1 text
    // (STRINGIN), 2 number. Logs each setting or refusal; `error` 1 on a type or
    // bounds error, 0 otherwise (unknown names only warn).
    void UPDATEINPUT(std::string& VMATCH, std::string_view STRINGIN, const BatchNumber& value, int type, int& error);
    // The further numbers of an array line after NAME(i) (or NAME(i,j)).
    void MOREINPUT(std::string_view VMATCH, std::string& LINEIN, BatchNumber& value, int& errors,
                   std::string_view ORIGLINE, const TemplateRules& rules = {});

private:
    const AnswerTable& table_;
    AnswerRecord& block_;
};

// Applies the lines of a template to `block` (steps 7 to 11 of the
// override, without the file handling): the error count. The log lines go
// to frame::log_line. `next_line` returns false at the end of the input.
int apply_template(const AnswerTable& table, AnswerRecord& block, const std::function<bool(std::string&)>& next_line,
                   const TemplateRules& rules = {});

}  // namespace frame
