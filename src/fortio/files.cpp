#include "fortio/files.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "fortio/path.hpp"

namespace fortio {

namespace {

// The end of every line a text file is written with.
constexpr std::string_view kLineEnd = "\r\n";

constexpr std::size_t kBuffer = 1 << 16;

std::FILE* open_for(const std::string& path, Status st, bool& scratch, std::string& read_only) {
    scratch = st == Status::Scratch;
    struct stat sb {};
    bool present = ::stat(path.c_str(), &sb) == 0;
    if (present && S_ISDIR(sb.st_mode)) throw FileError(path, "is a directory");
    const char* mode = nullptr;
    switch (st) {
        case Status::Old:
            if (!present) throw FileError(path, "file does not exist");
            mode = "r+b";
            break;
        case Status::New:
            if (present) throw FileError(path, "file already exists");
            mode = "w+b";
            break;
        case Status::Unknown:
        case Status::Append:
            mode = present ? "r+b" : "w+b";
            break;
        case Status::Replace:
        case Status::Scratch:
            mode = "w+b";
            break;
    }
    std::FILE* fp = std::fopen(path.c_str(), mode);
    // A file we may only read (read-only media, shared project folders) is
    // still readable.
    if (!fp && present && (st == Status::Old || st == Status::Unknown)) {
        const std::string why = std::strerror(errno);
        fp = std::fopen(path.c_str(), "rb");
        if (fp) read_only = why;
    }
    if (!fp) throw FileError(path, std::strerror(errno));
    return fp;
}
}  // namespace

Unit::Unit(std::string path, Status st) : path_(resolve_path(path)) {
    fp_ = open_for(path_, st, scratch_, read_only_);
    buf_.resize(kBuffer);
    std::setvbuf(fp_, buf_.data(), _IOFBF, buf_.size());
}

Unit::~Unit() {
    if (fp_) {
        std::fclose(fp_);
        fp_ = nullptr;
        if (scratch_) std::remove(path_.c_str());
    }
}

void Unit::check_writable() const {
    if (!read_only_.empty()) throw FileError(path_, "cannot be written (" + read_only_ + ")");
}

void Unit::flush() {
    if (!fp_) return;
    if (const int held = put_held(); held != 0) throw FileError(path_, std::strerror(held));
    if (std::fflush(fp_) != 0) throw FileError(path_, std::strerror(errno));
}

void Unit::close(bool remove) {
    if (!fp_) return;
    int err = put_held();
    bool ok = err == 0;
    std::FILE* fp = fp_;
    fp_ = nullptr;
    if (std::fflush(fp) != 0 && ok) ok = false, err = errno;
    if (std::fclose(fp) != 0 && ok) ok = false, err = errno;
    if (scratch_ || remove) std::remove(path_.c_str());
    if (!ok) throw FileError(path_, std::strerror(err));
}

std::int64_t Unit::size() const {
    if (!fp_) return 0;
    put_held();
    std::fflush(fp_);
    struct stat sb {};
    if (::fstat(fileno(fp_), &sb) != 0) return 0;
    return static_cast<std::int64_t>(sb.st_size);
}

// ---------------------------------------------------------------- direct

DirectFile::DirectFile(std::string path, Status st, std::size_t recl)
    : Unit(std::move(path), st), recl_(recl), pad_(recl) {
    if (recl == 0) throw FileError(path_, "record length 0");
}

namespace {

// Reads up to out.size() bytes at `off` of the descriptor, fewer only at the
// end of the file; the count read, or -1 when the system refuses.
std::int64_t read_upto(int fd, std::int64_t off, Bytes out) {
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(off) + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(got);
}

}  // namespace

bool DirectFile::read(std::int64_t rec, Bytes out) { return read_part(rec, 0, out); }

bool DirectFile::in_window(std::int64_t off, std::size_t n) const {
    return off >= window_at_ && off + static_cast<std::int64_t>(n) <= window_at_ + static_cast<std::int64_t>(window_len_);
}

// Reads are served from a window of the file read with pread, so that a
// record read never moves the stream that writes, and records read one
// after another (or a part of each) cost no call to the system until the
// window is used up. Data still in the write buffer is handed over before
// the system is asked, and every write is copied into the window as well,
// so a read sees the file as written so far.
bool DirectFile::read_part(std::int64_t rec, std::size_t offset, Bytes out) {
    if (rec < 1 || offset > recl_ || out.size() > recl_ - offset) return false;
    if (out.empty()) return rec <= records();
    const std::int64_t off = (rec - 1) * static_cast<std::int64_t>(recl_) + static_cast<std::int64_t>(offset);
    if (!in_window(off, out.size())) {
        if (pending_) {
            if (std::fflush(fp_) != 0) return false;
            pending_ = false;
        }
        if (out.size() >= kWindow) return read_upto(fileno(fp_), off, out) == static_cast<std::int64_t>(out.size());
        // A read that goes on forward from the window takes a whole window;
        // one elsewhere only a page, so that records read here and there
        // cost little more than they are long.
        const std::int64_t end = window_at_ + static_cast<std::int64_t>(window_len_);
        const bool onward = window_len_ > 0 && off >= window_at_ && off < end + static_cast<std::int64_t>(kWindow);
        const std::size_t want = onward ? kWindow : std::max(out.size(), kPage);
        window_.resize(kWindow);
        const std::int64_t got = read_upto(fileno(fp_), off, std::span(window_).first(want));
        window_at_ = off;
        window_len_ = got > 0 ? static_cast<std::size_t>(got) : 0;
        if (!in_window(off, out.size())) return false;
    }
    std::memcpy(out.data(), window_.data() + (off - window_at_), out.size());
    return true;
}

bool DirectFile::read_records(std::int64_t rec, Bytes out) {
    if (out.size() % recl_ != 0 || rec < 1) return false;
    if (out.size() <= recl_) return read_part(rec, 0, out);
    if (pending_) {
        if (std::fflush(fp_) != 0) return false;
        pending_ = false;
    }
    const std::int64_t off = (rec - 1) * static_cast<std::int64_t>(recl_);
    return read_upto(fileno(fp_), off, out) == static_cast<std::int64_t>(out.size());
}

void DirectFile::read_or_throw(std::int64_t rec, Bytes out) {
    if (!read(rec, out)) throw FileError(path_, "record " + std::to_string(rec) + " missing or short");
}

void DirectFile::write(std::int64_t rec, CBytes in) {
    check_writable();
    if (rec < 1) throw FileError(path_, "record number " + std::to_string(rec));
    if (in.size() > recl_) throw FileError(path_, "record longer than its length");
    const std::int64_t off = (rec - 1) * static_cast<std::int64_t>(recl_);
    // Records written one after another stay in the stream's buffer.
    if (pos_ != off && fseeko(fp_, static_cast<off_t>(off), SEEK_SET) != 0) {
        pos_ = -1;
        throw FileError(path_, std::strerror(errno));
    }
    pos_ = -1;  // unknown until the record is written whole
    pending_ = true;
    if (!in.empty() && std::fwrite(in.data(), 1, in.size(), fp_) != in.size()) throw FileError(path_, std::strerror(errno));
    if (in.size() < recl_) {
        std::size_t rest = recl_ - in.size();
        if (std::fwrite(pad_.data(), 1, rest, fp_) != rest) throw FileError(path_, std::strerror(errno));
    }
    pos_ = off + static_cast<std::int64_t>(recl_);
    // The part of the record inside the read window, padding included.
    const std::int64_t from = std::max(off, window_at_);
    const std::int64_t to = std::min(pos_, window_at_ + static_cast<std::int64_t>(window_len_));
    if (from < to) {
        const auto data_end = std::min(to, off + static_cast<std::int64_t>(in.size()));
        std::byte* w = window_.data() + (from - window_at_);
        if (from < data_end) std::memcpy(w, in.data() + (from - off), static_cast<std::size_t>(data_end - from));
        const std::int64_t zeros_from = std::max(from, data_end);
        if (zeros_from < to)
            std::memset(window_.data() + (zeros_from - window_at_), 0, static_cast<std::size_t>(to - zeros_from));
    }
}

void DirectFile::write_records(std::int64_t rec, CBytes in) {
    if (in.size() % recl_ != 0) throw FileError(path_, "records not a whole number of records long");
    if (in.size() <= recl_) {
        if (!in.empty()) write(rec, in);
        return;
    }
    check_writable();
    if (rec < 1) throw FileError(path_, "record number " + std::to_string(rec));
    const std::int64_t off = (rec - 1) * static_cast<std::int64_t>(recl_);
    if (pos_ != off && fseeko(fp_, static_cast<off_t>(off), SEEK_SET) != 0) {
        pos_ = -1;
        throw FileError(path_, std::strerror(errno));
    }
    pos_ = -1;
    pending_ = true;
    // The stream hands whole buffers of it to the system without copying.
    if (std::fwrite(in.data(), 1, in.size(), fp_) != in.size()) throw FileError(path_, std::strerror(errno));
    pos_ = off + static_cast<std::int64_t>(in.size());
    const std::int64_t from = std::max(off, window_at_);
    const std::int64_t to = std::min(pos_, window_at_ + static_cast<std::int64_t>(window_len_));
    if (from < to)
        std::memcpy(window_.data() + (from - window_at_), in.data() + (from - off), static_cast<std::size_t>(to - from));
}

namespace {

// Makes byte `here` the end of the file. A file that does not reach past it
// is left as it is: on some file systems (ext4) cutting a file to its own
// length marks it as rewritten after a truncation, which they write out
// when it is closed, and deleting it later waits for that write.
bool end_file_at(std::FILE* fp, off_t here) {
    struct stat sb {};
    if (::fstat(fileno(fp), &sb) != 0) return false;
    return sb.st_size <= here || ::ftruncate(fileno(fp), here) == 0;
}

}  // namespace

// ---------------------------------------------------------------- sequential

SeqFile::SeqFile(std::string path, Status st) : Unit(std::move(path), st) {
    if (st == Status::Append) {
        std::fseek(fp_, 0, SEEK_END);
        last_ = Last::Write;
    }
}

void SeqFile::write_record(CBytes data) {
    check_writable();
    if (data.size() > static_cast<std::size_t>(INT32_MAX)) throw FileError(path_, "record too long");
    if (last_ != Last::Write) {
        // stdio needs a positioning call between reading and writing; the
        // records after this one are gone.
        off_t here = ftello(fp_);
        if (here < 0 || fseeko(fp_, here, SEEK_SET) != 0 || !end_file_at(fp_, here))
            throw FileError(path_, std::strerror(errno));
        last_ = Last::Write;
    }
    std::int32_t n = static_cast<std::int32_t>(data.size());
    std::byte len[4];
    std::memcpy(len, &n, 4);
    if (std::fwrite(len, 1, 4, fp_) != 4 ||
        (!data.empty() && std::fwrite(data.data(), 1, data.size(), fp_) != data.size()) ||
        std::fwrite(len, 1, 4, fp_) != 4)
        throw FileError(path_, std::strerror(errno));
}

std::string seq_record_bytes(CBytes data) {
    const auto n = static_cast<std::int32_t>(data.size());
    std::string out(data.size() + 8, '\0');
    std::memcpy(out.data(), &n, 4);
    if (!data.empty()) std::memcpy(out.data() + 4, data.data(), data.size());
    std::memcpy(out.data() + 4 + data.size(), &n, 4);
    return out;
}

bool SeqFile::read_record(std::vector<std::byte>& out) {
    if (last_ == Last::Write) {
        if (fseeko(fp_, 0, SEEK_CUR) != 0) throw FileError(path_, std::strerror(errno));
    }
    last_ = Last::Read;
    std::int32_t n1 = 0, n2 = 0;
    std::size_t got = std::fread(&n1, 1, 4, fp_);
    if (got == 0) return false;
    if (got != 4 || n1 < 0) throw FileError(path_, "broken record framing");
    // A length beyond the end of the file is broken framing, not a request
    // for a huge buffer. Short records are checked by reading them (a
    // short read is broken framing too), so the usual record costs no
    // system call; only a long one is measured against the file first.
    // (fstat, not size(): flushing a read stream would drop its buffer.)
    constexpr std::int32_t kCheckedLength = 1 << 16;
    if (n1 > kCheckedLength) {
        struct stat sb {};
        off_t here = ftello(fp_);
        if (here < 0 || ::fstat(fileno(fp_), &sb) != 0 ||
            static_cast<std::int64_t>(n1) + 4 > static_cast<std::int64_t>(sb.st_size) - static_cast<std::int64_t>(here))
            throw FileError(path_, "broken record framing");
    }
    out.resize(static_cast<std::size_t>(n1));
    if ((!out.empty() && std::fread(out.data(), 1, out.size(), fp_) != out.size()) ||
        std::fread(&n2, 1, 4, fp_) != 4 || n1 != n2)
        throw FileError(path_, "broken record framing");
    return true;
}

void SeqFile::rewind() {
    std::rewind(fp_);
    last_ = Last::None;
}

// ---------------------------------------------------------------- text

TextFile::TextFile(std::string path, Status st) : Unit(std::move(path), st), held_(new char[kBuffer]) {
    if (st == Status::Append) {
        std::fseek(fp_, 0, SEEK_END);
        writing_ = true;
    }
}

// The held lines go to the stream before the base closes it.
TextFile::~TextFile() { put_held(); }

int TextFile::put_held() const {
    if (held_len_ != 0 && fp_ && held_error_ == 0 && std::fwrite(held_.get(), 1, held_len_, fp_) != held_len_)
        held_error_ = errno != 0 ? errno : EIO;
    held_len_ = 0;
    return held_error_;
}

void TextFile::hold(std::string_view text) {
    if (held_len_ + text.size() > kBuffer) {
        if (const int err = put_held(); err != 0) throw FileError(path_, std::strerror(err));
        if (text.size() > kBuffer) {
            if (std::fwrite(text.data(), 1, text.size(), fp_) != text.size())
                throw FileError(path_, std::strerror(errno));
            return;
        }
    }
    std::memcpy(held_.get() + held_len_, text.data(), text.size());
    held_len_ += text.size();
}

bool TextFile::read_line(std::string& line) {
    line.clear();
    if (writing_) return false;
    int c;
    bool any = false;
    while ((c = getc_unlocked(fp_)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (c == EOF && std::ferror(fp_)) {
        // A failed read is not the end of the file.
        const int err = errno;
        std::clearerr(fp_);
        throw FileError(path_, std::strerror(err));
    }
    if (!any) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++lineno_;
    return true;
}

void TextFile::start_writing() {
    check_writable();
    if (!writing_) {
        // A sequential write makes this record the last one of the file.
        off_t here = ftello(fp_);
        std::fflush(fp_);
        if (here >= 0 && !end_file_at(fp_, here)) throw FileError(path_, std::strerror(errno));
        fseeko(fp_, here < 0 ? 0 : here, SEEK_SET);
        writing_ = true;
    }
}

void TextFile::write_line(std::string_view line) {
    // Only a file that can be written is ever writing.
    if (!writing_) start_writing();
    if (held_len_ + line.size() + kLineEnd.size() <= kBuffer) {
        char* p = held_.get() + held_len_;
        std::memcpy(p, line.data(), line.size());
        std::memcpy(p + line.size(), kLineEnd.data(), kLineEnd.size());
        held_len_ += line.size() + kLineEnd.size();
        return;
    }
    hold(line);
    hold(kLineEnd);
}

void TextFile::write_lines(std::string_view text) {
    start_writing();
    hold(text);
}

std::string text_file_bytes(std::span<const std::string> lines) {
    std::string out;
    for (const std::string& l : lines) (out += l) += kLineEnd;
    return out;
}

void TextFile::rewind() {
    put_held();
    std::fflush(fp_);
    std::rewind(fp_);
    writing_ = false;
    lineno_ = 0;
}

namespace {

// The whole file in a buffer of bytes or characters (empty when absent).
template <class Buffer>
Buffer read_whole(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    in.seekg(0, std::ios::end);
    std::streamoff len = in.tellg();
    if (len <= 0) return {};
    Buffer v(static_cast<std::size_t>(len), typename Buffer::value_type{});
    in.seekg(0);
    in.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(v.size()));
    v.resize(static_cast<std::size_t>(in.gcount()));
    return v;
}

}  // namespace

std::vector<std::byte> read_all_bytes(const std::string& path) { return read_whole<std::vector<std::byte>>(path); }

std::string read_all_text(const std::string& path) { return read_whole<std::string>(path); }

}  // namespace fortio
