// One codec for every packed record layout of the suite's stored files.
//
// A layout is a record struct plus one `visit_fields(rec, f)` overload that
// names each field with its byte offset:
//
//     template <class R, class F>
//         requires same_record<R, CollarRec>
//     void visit_fields(R& r, F&& f) { f(0, r.east); f(24, r.azimuth); f(32, r.name, 12); }
//
// `decode` runs the visit with a reader, `encode` with a writer, so the
// offsets are written down once and shared by every reader, writer and test.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "fortio/codec.hpp"

namespace fortio::layout {

template <class R, class Rec>
concept same_record = std::same_as<std::remove_const_t<R>, Rec>;

class Reader {
public:
    explicit Reader(fortio::CBytes rec) : rec_(rec) {}
    void operator()(std::size_t off, std::int32_t& v) const { v = fortio::get_i32(rec_, off); }
    void operator()(std::size_t off, float& v) const { v = fortio::get_f32(rec_, off); }
    void operator()(std::size_t off, double& v) const { v = fortio::get_f64(rec_, off); }
    void operator()(std::size_t off, std::string& s, std::size_t len) const { s = fortio::get_text(rec_, off, len); }

private:
    fortio::CBytes rec_;
};

class Writer {
public:
    explicit Writer(fortio::Bytes rec) : rec_(rec) {}
    void operator()(std::size_t off, const std::int32_t& v) const { fortio::put_i32(rec_, off, v); }
    void operator()(std::size_t off, const float& v) const { fortio::put_f32(rec_, off, v); }
    void operator()(std::size_t off, const double& v) const { fortio::put_f64(rec_, off, v); }
    void operator()(std::size_t off, const std::string& s, std::size_t len) const {
        fortio::put_text(rec_, off, len, s);
    }

private:
    fortio::Bytes rec_;
};

// Every layout declares `static constexpr std::size_t kSize`, the bytes its
// fields span (the stored record may be longer).
template <class Rec>
void decode(fortio::CBytes in, Rec& r) {
    if (in.size() < Rec::kSize) throw std::invalid_argument("record shorter than its layout");
    visit_fields(r, Reader{in});
}

template <class Rec>
void encode(const Rec& r, fortio::Bytes out) {
    if (out.size() < Rec::kSize) throw std::invalid_argument("record shorter than its layout");
    visit_fields(r, Writer{out});
}

}  // namespace fortio::layout
