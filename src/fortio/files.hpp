// The three kinds of file the suite uses, each bound to a channel:
//  - DirectFile: fixed-length binary records, record n at byte (n-1)*recl;
//  - SeqFile:    sequential unformatted records, each framed by its 4-byte
//                little-endian length before and after;
//  - TextFile:   formatted sequential lines, written with CRLF and read
//                with CRLF or LF.
// Every failure is a FileError the caller sees (the IOSTAT of the stored
// programs); nothing here ends the program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fortio/codec.hpp"

namespace fortio {

enum class Status {
    Old,      // must exist
    New,      // must not exist
    Unknown,  // opened when present, else created
    Replace,  // created empty, an existing file replaced
    Append,   // Unknown, positioned at the end (text files)
    Scratch,  // created empty, deleted on close
};

class FileError : public std::runtime_error {
public:
    FileError(std::string path, const std::string& what)
        : std::runtime_error(what + ": " + path), path_(std::move(path)), reason_(what) {}
    const std::string& path() const { return path_; }
    // What went wrong, without the path.
    const std::string& reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

// Common part of every open file.
class Unit {
public:
    Unit(std::string path, Status st);
    virtual ~Unit();
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    const std::string& path() const { return path_; }
    // Writes buffered data; throws FileError when the system refuses it.
    void flush();
    // Flushes and closes; `remove` deletes the file afterwards. Throws
    // FileError when buffered data could not be written.
    void close(bool remove = false);
    bool is_open() const { return fp_ != nullptr; }
    std::int64_t size() const;  // current size in bytes
    // Why a file opened Old or Unknown could only be opened for reading
    // ("Permission denied"); empty when it can be written. Writing to it
    // is a FileError that says so.
    const std::string& read_only() const { return read_only_; }

protected:
    void check_writable() const;
    // Hands data a derived file holds back to the stream, before the stream
    // is flushed, sized or closed; the error number of the first failure
    // (then the data is lost), 0 when none.
    virtual int put_held() const { return 0; }
    std::FILE* fp_ = nullptr;
    std::string path_;
    bool scratch_ = false;
    std::string read_only_;
    std::vector<char> buf_;
};

class DirectFile : public Unit {
public:
    DirectFile(std::string path, Status st, std::size_t recl);
    std::size_t recl() const { return recl_; }
    // Reads record `rec` (1-based) into `out` (out.size() <= recl). Returns
    // false when the record is missing or short.
    bool read(std::int64_t rec, Bytes out);
    // Reads a whole record; throws FileError when missing or short.
    void read_or_throw(std::int64_t rec, Bytes out);
    // Reads the records from `rec` on that fill `out` (a whole number of
    // records) in one read. False when one of them is missing or short.
    bool read_records(std::int64_t rec, Bytes out);
    // Reads out.size() bytes from byte `offset` of record `rec` (one field
    // or slice of a long record). False when they lie outside the record or
    // the file.
    bool read_part(std::int64_t rec, std::size_t offset, Bytes out);
    // Writes record `rec`; `in` shorter than recl is padded with zero bytes.
    // Writing past the end extends the file.
    void write(std::int64_t rec, CBytes in);
    // Writes the records from `rec` on that `in` holds (a whole number of
    // records) in one write, as write() of each in turn would.
    void write_records(std::int64_t rec, CBytes in);
    std::int64_t records() const { return size() / static_cast<std::int64_t>(recl_); }

private:
    static constexpr std::size_t kWindow = 1 << 16, kPage = 1 << 12;
    bool in_window(std::int64_t off, std::size_t n) const;

    std::size_t recl_;
    std::vector<std::byte> pad_;
    // Where the stream that writes stands (-1: not known), and whether it
    // holds data not yet handed to the system.
    std::int64_t pos_ = -1;
    bool pending_ = false;
    // The read window: window_len_ bytes of the file from byte window_at_.
    std::vector<std::byte> window_;
    std::int64_t window_at_ = 0;
    std::size_t window_len_ = 0;
};

class SeqFile : public Unit {
public:
    SeqFile(std::string path, Status st);
    // Appends a record; a write after reading makes it the last record of
    // the file (Fortran sequential rule).
    void write_record(CBytes data);
    // Next record into `out`; false at the end of the file. A record whose
    // framing is broken is a FileError.
    bool read_record(std::vector<std::byte>& out);
    void rewind();

private:
    enum class Last { None, Read, Write } last_ = Last::None;
};

// The bytes one record takes in a sequential file: its length, its data and
// its length again.
std::string seq_record_bytes(CBytes data);

// The bytes the lines take in a text file, each followed by CRLF as
// TextFile::write_line writes it.
std::string text_file_bytes(std::span<const std::string> lines);

class TextFile : public Unit {
public:
    TextFile(std::string path, Status st);
    ~TextFile() override;
    // Next line without its CR/LF; false at the end of the file. A read
    // that fails is a FileError.
    bool read_line(std::string& line);
    // Writes the line followed by CRLF. The first write after reading or
    // opening at the start cuts the file there (Fortran sequential rule).
    void write_line(std::string_view line);
    // Writes text that holds whole lines, each already ended by CRLF: one
    // call for many lines formatted into a buffer.
    void write_lines(std::string_view text);
    void rewind();
    // Lines read so far (for messages).
    std::int64_t line_number() const { return lineno_; }

private:
    void start_writing();
    // Appends to the held lines, written to the stream in blocks.
    void hold(std::string_view text);
    int put_held() const override;
    bool writing_ = false;
    std::int64_t lineno_ = 0;
    // Lines written and not yet handed to the stream: one block copy per
    // line instead of a stream call.
    mutable std::unique_ptr<char[]> held_;
    mutable std::size_t held_len_ = 0;
    mutable int held_error_ = 0;
};

// Reads a whole file into memory (empty vector when absent): for small files
// and tests.
std::vector<std::byte> read_all_bytes(const std::string& path);
std::string read_all_text(const std::string& path);

}  // namespace fortio
